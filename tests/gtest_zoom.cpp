// The zoom arithmetic against the factors and sizes of the x87 80-bit
// arithmetic it reproduces: a table frozen from that arithmetic on x86-64, and,
// where long double is that format, a comparison over many factors.
#include "picture/Extended80.h"
#include "picture/PictureError.h"
#include "picture/Zoom.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Factors are kept as the bit patterns of 32-bit floats, so a check is exact to the last bit. Each
// entry of after is the outcome of a step taken from the entry before it, so rounding errors build
// up along the list and its order matters. The length of after also sets how many steps the test
// takes.
struct Walk {
    std::uint32_t start;
    int direction;
    std::vector<std::uint32_t> after; // the factor after each step
};
// Only the end of the round trip is pinned. It shows how much of the rounding on the way up is
// left after the way down.
struct UpDown {
    int steps; // from 1.0, this many enlarging steps and as many shrinking ones
    std::uint32_t result;
};
// One step on its own, for starting factors that a short walk from 0 or 1 does not reach: tiny,
// negative or huge ones.
struct Single {
    std::uint32_t factor;
    int direction;
    std::uint32_t result;
};
// The expected sides are not always two independent products, since a side that comes to 0 takes
// the other with it. The sign of zoomedWidth alone decides whether the test expects a size or an
// exception.
struct Sized {
    int width, height;
    std::uint32_t factor;
    int zoomedWidth, zoomedHeight; // -1: beyond the limits
};

// Reinterprets the bits without converting the number: 0x3f800000 becomes 1.0 and 0x40200000
// becomes 2.5.
float Float(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}
// The way back, for comparing results. Unlike == on floats it tells -0.0 from 0.0, which matters
// where a step has to end at plain zero.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Frozen from the 80-bit arithmetic (long double on x86-64).
const Walk Walks[] = {
    {0x3f800000u,
     +1,
     {
         0x3f8ccccdu, 0x3f99999au, 0x3fa66667u, 0x3fb33334u, 0x3fc00001u, 0x3fccccceu, 0x3fd9999bu,
         0x3fe66668u, 0x3ff33335u, 0x40000001u, 0x40066667u, 0x400ccccdu, 0x40133333u, 0x40199999u,
         0x401fffffu, 0x40266665u, 0x402ccccbu, 0x40333331u, 0x40399997u, 0x403ffffdu, 0x40466663u,
         0x404cccc9u, 0x4053332fu, 0x40599995u, 0x405ffffbu, 0x40666661u, 0x406cccc7u, 0x4073332du,
         0x40799993u, 0x407ffff9u, 0x40833330u, 0x40866663u, 0x40899996u, 0x408cccc9u, 0x408ffffcu,
         0x4093332fu, 0x40966662u, 0x40999995u, 0x409cccc8u, 0x409ffffbu,
     }},
    {0x3f800000u,
     -1,
     {
         0x3f666666u,
         0x3f4cccccu,
         0x3f333332u,
         0x3f199998u,
         0x3efffffdu,
         0x3ecccccau,
         0x3e999997u,
         0x3e4cccc8u,
         0x3dccccc3u,
         0x00000000u,
         0x00000000u,
         0x00000000u,
     }},
    {0x00000000u,
     +1,
     {
         0x3dcccccdu, 0x3e4ccccdu, 0x3e99999au, 0x3ecccccdu, 0x3f000000u, 0x3f19999au, 0x3f333334u,
         0x3f4cccceu, 0x3f666668u, 0x3f800001u, 0x3f8cccceu, 0x3f99999bu, 0x3fa66668u, 0x3fb33335u,
         0x3fc00002u, 0x3fcccccfu, 0x3fd9999cu, 0x3fe66669u, 0x3ff33336u, 0x40000001u, 0x40066667u,
         0x400ccccdu, 0x40133333u, 0x40199999u, 0x401fffffu, 0x40266665u, 0x402ccccbu, 0x40333331u,
         0x40399997u, 0x403ffffdu, 0x40466663u, 0x404cccc9u, 0x4053332fu, 0x40599995u, 0x405ffffbu,
         0x40666661u, 0x406cccc7u, 0x4073332du, 0x40799993u, 0x407ffff9u,
     }},
};

// Thirty steps up end at 0x407ffff9, just under 4.0, and the way down returns to exactly 1.0. The
// 31st step passes 4.0, where neighbouring floats lie twice as far apart. The bits rounded off
// there do not come back, so the trip ends two floats above 1.0, at 0x3f800002.
const UpDown UpsAndDowns[] = {
    {29, 0x3f800000u}, {30, 0x3f800000u}, {31, 0x3f800002u},
    {32, 0x3f800002u}, {45, 0x3f800002u}, {60, 0x3f800002u},
};

// A step is 0.1, rounded to the nearest float. At 1000000 (0x49742400) floats lie 0.0625 apart, so
// a step up lands two floats on, at 1000000.125. At about 3e10 (0x50df8476) they lie 2048 apart
// and the step vanishes, leaving the factor as it was. A result below zero becomes 0: -0.5 stepped
// up gives 0, not -0.4. Stepping down from 0x3dcccccd leaves 0x30cccccd, about 1.5e-9, because the
// float nearest to 0.1 is slightly more than 0.1.
const Single Singles[] = {
    {0x43480000u, +1, 0x4348199au}, {0x43480000u, -1, 0x4347e666u}, {0x49742400u, +1, 0x49742402u},
    {0x49742400u, -1, 0x497423feu}, {0x50df8476u, +1, 0x50df8476u}, {0x50df8476u, -1, 0x50df8476u},
    {0x60ad78ecu, +1, 0x60ad78ecu}, {0x60ad78ecu, -1, 0x60ad78ecu}, {0x5e7f59efu, +1, 0x5e7f59efu},
    {0x5e7f59efu, -1, 0x5e7f59efu}, {0x5dff59efu, +1, 0x5dff59efu}, {0x5dff59efu, -1, 0x5dff59efu},
    {0x0da24260u, +1, 0x3dcccccdu}, {0x0da24260u, -1, 0x00000000u}, {0x00000001u, +1, 0x3dcccccdu},
    {0x00000001u, -1, 0x00000000u}, {0x1ce2ac70u, +1, 0x3dcccccdu}, {0x1ce2ac70u, -1, 0x00000000u},
    {0x1e0439ecu, +1, 0x3dcccccdu}, {0x1e0439ecu, -1, 0x00000000u}, {0xbd4ccccdu, +1, 0x3d4ccccdu},
    {0xbd4ccccdu, -1, 0x00000000u}, {0xbf000000u, +1, 0x00000000u}, {0xbf000000u, -1, 0x00000000u},
    {0x3dcccccdu, +1, 0x3e4ccccdu}, {0x3dcccccdu, -1, 0x30cccccdu}, {0x3d4ccccdu, +1, 0x3e19999au},
    {0x3d4ccccdu, -1, 0x00000000u}, {0x3e19999au, +1, 0x3e800000u}, {0x3e19999au, -1, 0x3d4cccceu},
    {0x449a522bu, +1, 0x449a555eu}, {0x449a522bu, -1, 0x449a4ef8u}, {0x3e99999au, +1, 0x3ecccccdu},
    {0x3e99999au, -1, 0x3e4cccceu}, {0x7f7fc99eu, +1, 0x7f7fc99eu}, {0x7f7fc99eu, -1, 0x7f7fc99eu},
};

// Exact halves go to the even number: 105 x 0.5 = 52.5 gives 52, and 105 x 1.5 = 157.5 gives 158.
// Factors a few bits apart check that nothing is rounded too early: 7 x 1.5 = 10.5 gives 10, but 7
// x 0x3fc00001 is just above it and gives 11. Likewise 5 x 0x3dcccccd is a little over 0.5 and
// gives 1; cut to a float first, it would be 0.5 and give 0. Where one side comes to 0, both do: 3
// x 1 at 0.5 is 0 x 0, although 1.5 alone would give 2.
const Sized Sizes[] = {
    {105, 105, 0x3f800000u, 105, 105},
    {105, 105, 0x3f000000u, 52, 52},
    {105, 105, 0x3fc00000u, 158, 158},
    {105, 105, 0x40200000u, 262, 262},
    {105, 105, 0x3f8ccccdu, 116, 116},
    {105, 105, 0x3fc00001u, 158, 158},
    {105, 105, 0x3ff33335u, 200, 200},
    {105, 105, 0x40133333u, 241, 241},
    {105, 105, 0x402ccccbu, 283, 283},
    {105, 105, 0x40466663u, 325, 325},
    {105, 105, 0x405ffffbu, 367, 367},
    {105, 105, 0x40799993u, 409, 409},
    {105, 105, 0x40899996u, 451, 451},
    {105, 105, 0x40966662u, 493, 493},
    {105, 105, 0x3f666666u, 94, 94},
    {105, 105, 0x3efffffdu, 52, 52},
    {105, 105, 0x3dccccc3u, 10, 10},
    {105, 105, 0x3dcccccdu, 11, 11},
    {105, 105, 0x3f000000u, 52, 52},
    {105, 105, 0x3f666668u, 95, 95},
    {105, 105, 0x3fa66668u, 137, 137},
    {105, 105, 0x3fd9999cu, 179, 179},
    {105, 105, 0x40066667u, 221, 221},
    {105, 105, 0x401fffffu, 262, 262},
    {105, 105, 0x40399997u, 304, 304},
    {105, 105, 0x4053332fu, 346, 346},
    {105, 105, 0x406cccc7u, 388, 388},
    {5, 7, 0x3f800000u, 5, 7},
    {5, 7, 0x3f000000u, 2, 4},
    {5, 7, 0x3fc00000u, 8, 10},
    {5, 7, 0x40200000u, 12, 18},
    {5, 7, 0x3f8ccccdu, 6, 8},
    {5, 7, 0x3fc00001u, 8, 11},
    {5, 7, 0x3ff33335u, 10, 13},
    {5, 7, 0x40133333u, 11, 16},
    {5, 7, 0x402ccccbu, 13, 19},
    {5, 7, 0x40466663u, 15, 22},
    {5, 7, 0x405ffffbu, 17, 24},
    {5, 7, 0x40799993u, 19, 27},
    {5, 7, 0x40899996u, 21, 30},
    {5, 7, 0x40966662u, 23, 33},
    {5, 7, 0x3f666666u, 4, 6},
    {5, 7, 0x3efffffdu, 2, 3},
    {5, 7, 0x3dccccc3u, 0, 0},
    {5, 7, 0x3dcccccdu, 1, 1},
    {5, 7, 0x3f000000u, 2, 4},
    {5, 7, 0x3f666668u, 5, 6},
    {5, 7, 0x3fa66668u, 7, 9},
    {5, 7, 0x3fd9999cu, 9, 12},
    {5, 7, 0x40066667u, 11, 15},
    {5, 7, 0x401fffffu, 12, 17},
    {5, 7, 0x40399997u, 14, 20},
    {5, 7, 0x4053332fu, 16, 23},
    {5, 7, 0x406cccc7u, 18, 26},
    {1, 1, 0x3f800000u, 1, 1},
    {1, 1, 0x3f000000u, 0, 0},
    {1, 1, 0x3fc00000u, 2, 2},
    {1, 1, 0x40200000u, 2, 2},
    {1, 1, 0x3f8ccccdu, 1, 1},
    {1, 1, 0x3fc00001u, 2, 2},
    {1, 1, 0x3ff33335u, 2, 2},
    {1, 1, 0x40133333u, 2, 2},
    {1, 1, 0x402ccccbu, 3, 3},
    {1, 1, 0x40466663u, 3, 3},
    {1, 1, 0x405ffffbu, 3, 3},
    {1, 1, 0x40799993u, 4, 4},
    {1, 1, 0x40899996u, 4, 4},
    {1, 1, 0x40966662u, 5, 5},
    {1, 1, 0x3f666666u, 1, 1},
    {1, 1, 0x3efffffdu, 0, 0},
    {1, 1, 0x3dccccc3u, 0, 0},
    {1, 1, 0x3dcccccdu, 0, 0},
    {1, 1, 0x3f000000u, 0, 0},
    {1, 1, 0x3f666668u, 1, 1},
    {1, 1, 0x3fa66668u, 1, 1},
    {1, 1, 0x3fd9999cu, 2, 2},
    {1, 1, 0x40066667u, 2, 2},
    {1, 1, 0x401fffffu, 2, 2},
    {1, 1, 0x40399997u, 3, 3},
    {1, 1, 0x4053332fu, 3, 3},
    {1, 1, 0x406cccc7u, 4, 4},
    {640, 480, 0x3f800000u, 640, 480},
    {640, 480, 0x3f000000u, 320, 240},
    {640, 480, 0x3fc00000u, 960, 720},
    {640, 480, 0x40200000u, 1600, 1200},
    {640, 480, 0x3f8ccccdu, 704, 528},
    {640, 480, 0x3fc00001u, 960, 720},
    {640, 480, 0x3ff33335u, 1216, 912},
    {640, 480, 0x40133333u, 1472, 1104},
    {640, 480, 0x402ccccbu, 1728, 1296},
    {640, 480, 0x40466663u, 1984, 1488},
    {640, 480, 0x405ffffbu, 2240, 1680},
    {640, 480, 0x40799993u, 2496, 1872},
    {640, 480, 0x40899996u, 2752, 2064},
    {640, 480, 0x40966662u, 3008, 2256},
    {640, 480, 0x3f666666u, 576, 432},
    {640, 480, 0x3efffffdu, 320, 240},
    {640, 480, 0x3dccccc3u, 64, 48},
    {640, 480, 0x3dcccccdu, 64, 48},
    {640, 480, 0x3f000000u, 320, 240},
    {640, 480, 0x3f666668u, 576, 432},
    {640, 480, 0x3fa66668u, 832, 624},
    {640, 480, 0x3fd9999cu, 1088, 816},
    {640, 480, 0x40066667u, 1344, 1008},
    {640, 480, 0x401fffffu, 1600, 1200},
    {640, 480, 0x40399997u, 1856, 1392},
    {640, 480, 0x4053332fu, 2112, 1584},
    {640, 480, 0x406cccc7u, 2368, 1776},
    {2000, 2000, 0x3f800000u, 2000, 2000},
    {2000, 2000, 0x3f000000u, 1000, 1000},
    {2000, 2000, 0x3fc00000u, 3000, 3000},
    {2000, 2000, 0x40200000u, 5000, 5000},
    {2000, 2000, 0x3f8ccccdu, 2200, 2200},
    {2000, 2000, 0x3fc00001u, 3000, 3000},
    {2000, 2000, 0x3ff33335u, 3800, 3800},
    {2000, 2000, 0x40133333u, 4600, 4600},
    {2000, 2000, 0x402ccccbu, 5400, 5400},
    {2000, 2000, 0x40466663u, 6200, 6200},
    {2000, 2000, 0x405ffffbu, 7000, 7000},
    {2000, 2000, 0x40799993u, 7800, 7800},
    {2000, 2000, 0x40899996u, 8600, 8600},
    {2000, 2000, 0x40966662u, 9400, 9400},
    {2000, 2000, 0x3f666666u, 1800, 1800},
    {2000, 2000, 0x3efffffdu, 1000, 1000},
    {2000, 2000, 0x3dccccc3u, 200, 200},
    {2000, 2000, 0x3dcccccdu, 200, 200},
    {2000, 2000, 0x3f000000u, 1000, 1000},
    {2000, 2000, 0x3f666668u, 1800, 1800},
    {2000, 2000, 0x3fa66668u, 2600, 2600},
    {2000, 2000, 0x3fd9999cu, 3400, 3400},
    {2000, 2000, 0x40066667u, 4200, 4200},
    {2000, 2000, 0x401fffffu, 5000, 5000},
    {2000, 2000, 0x40399997u, 5800, 5800},
    {2000, 2000, 0x4053332fu, 6600, 6600},
    {2000, 2000, 0x406cccc7u, 7400, 7400},
    {3, 1, 0x3f800000u, 3, 1},
    {3, 1, 0x3f000000u, 0, 0},
    {3, 1, 0x3fc00000u, 4, 2},
    {3, 1, 0x40200000u, 8, 2},
    {3, 1, 0x3f8ccccdu, 3, 1},
    {3, 1, 0x3fc00001u, 5, 2},
    {3, 1, 0x3ff33335u, 6, 2},
    {3, 1, 0x40133333u, 7, 2},
    {3, 1, 0x402ccccbu, 8, 3},
    {3, 1, 0x40466663u, 9, 3},
    {3, 1, 0x405ffffbu, 10, 3},
    {3, 1, 0x40799993u, 12, 4},
    {3, 1, 0x40899996u, 13, 4},
    {3, 1, 0x40966662u, 14, 5},
    {3, 1, 0x3f666666u, 3, 1},
    {3, 1, 0x3efffffdu, 0, 0},
    {3, 1, 0x3dccccc3u, 0, 0},
    {3, 1, 0x3dcccccdu, 0, 0},
    {3, 1, 0x3f000000u, 0, 0},
    {3, 1, 0x3f666668u, 3, 1},
    {3, 1, 0x3fa66668u, 4, 1},
    {3, 1, 0x3fd9999cu, 5, 2},
    {3, 1, 0x40066667u, 6, 2},
    {3, 1, 0x401fffffu, 7, 2},
    {3, 1, 0x40399997u, 9, 3},
    {3, 1, 0x4053332fu, 10, 3},
    {3, 1, 0x406cccc7u, 11, 4},
    {32767, 1, 0x3f800000u, 32767, 1},
    {32767, 1, 0x3f000000u, 0, 0},
    {32767, 1, 0x3fc00000u, 49150, 2},
    {32767, 1, 0x40200000u, 81918, 2},
    {32767, 1, 0x3f8ccccdu, 36044, 1},
    {32767, 1, 0x3fc00001u, 49151, 2},
    {32767, 1, 0x3ff33335u, 62257, 2},
    {32767, 1, 0x40133333u, 75364, 2},
    {32767, 1, 0x402ccccbu, 88471, 3},
    {32767, 1, 0x40466663u, 101578, 3},
    {32767, 1, 0x405ffffbu, 114684, 3},
    {32767, 1, 0x40799993u, 127791, 4},
    {32767, 1, 0x40899996u, 140898, 4},
    {32767, 1, 0x40966662u, 154005, 5},
    {32767, 1, 0x3f666666u, 29490, 1},
    {32767, 1, 0x3efffffdu, 0, 0},
    {32767, 1, 0x3dccccc3u, 0, 0},
    {32767, 1, 0x3dcccccdu, 0, 0},
    {32767, 1, 0x3f000000u, 0, 0},
    {32767, 1, 0x3f666668u, 29490, 1},
    {32767, 1, 0x3fa66668u, 42597, 1},
    {32767, 1, 0x3fd9999cu, 55704, 2},
    {32767, 1, 0x40066667u, 68811, 2},
    {32767, 1, 0x401fffffu, 81917, 2},
    {32767, 1, 0x40399997u, 95024, 3},
    {32767, 1, 0x4053332fu, 108131, 3},
    {32767, 1, 0x406cccc7u, 121238, 4},
    {4001, 2999, 0x3f800000u, 4001, 2999},
    {4001, 2999, 0x3f000000u, 2000, 1500},
    {4001, 2999, 0x3fc00000u, 6002, 4498},
    {4001, 2999, 0x40200000u, 10002, 7498},
    {4001, 2999, 0x3f8ccccdu, 4401, 3299},
    {4001, 2999, 0x3fc00001u, 6002, 4499},
    {4001, 2999, 0x3ff33335u, 7602, 5698},
    {4001, 2999, 0x40133333u, 9202, 6898},
    {4001, 2999, 0x402ccccbu, 10803, 8097},
    {4001, 2999, 0x40466663u, 12403, 9297},
    {4001, 2999, 0x405ffffbu, 14003, 10496},
    {4001, 2999, 0x40799993u, 15604, 11696},
    {4001, 2999, 0x40899996u, 17204, 12896},
    {4001, 2999, 0x40966662u, 18805, 14095},
    {4001, 2999, 0x3f666666u, 3601, 2699},
    {4001, 2999, 0x3efffffdu, 2000, 1499},
    {4001, 2999, 0x3dccccc3u, 400, 300},
    {4001, 2999, 0x3dcccccdu, 400, 300},
    {4001, 2999, 0x3f000000u, 2000, 1500},
    {4001, 2999, 0x3f666668u, 3601, 2699},
    {4001, 2999, 0x3fa66668u, 5201, 3899},
    {4001, 2999, 0x3fd9999cu, 6802, 5098},
    {4001, 2999, 0x40066667u, 8402, 6298},
    {4001, 2999, 0x401fffffu, 10002, 7497},
    {4001, 2999, 0x40399997u, 11603, 8697},
    {4001, 2999, 0x4053332fu, 13203, 9897},
    {4001, 2999, 0x406cccc7u, 14804, 11096},
};

// The three tables put the same function through accumulated steps, round trips and single steps.
// The checks are EXPECT, so one run reports every row that differs.
TEST(ZoomArithmetic, StepsGiveTheFrozenFactors) {
    for (const Walk& walk : Walks) {
        float factor = Float(walk.start);
        for (size_t i = 0; i < walk.after.size(); ++i) {
            // The rounded result is the next input, as it is when a user zooms repeatedly. Ten
            // steps up from 1.0 therefore give 0x40000001, not 2.0, and ten from 0 give
            // 0x3f800001, not 1.0. After one wrong step the later ones may differ as well, so the
            // first failure of a walk is the one to look at.
            factor = StepZoom(factor, walk.direction);
            EXPECT_EQ(Bits(factor), walk.after[i])
                << "step " << i + 1 << " from " << Float(walk.start) << " by " << walk.direction;
        }
    }
    for (const UpDown& row : UpsAndDowns) {
        float factor = 1.0f;
        // The way down starts from the factor this loop leaves, so the two loops must stay in this
        // order and share the variable.
        for (int i = 0; i < row.steps; ++i)
            factor = StepZoom(factor, +1);
        for (int i = 0; i < row.steps; ++i)
            factor = StepZoom(factor, -1);
        EXPECT_EQ(Bits(factor), row.result) << row.steps << " up and down";
    }
    for (const Single& row : Singles)
        EXPECT_EQ(Bits(StepZoom(Float(row.factor), row.direction)), row.result)
            << Float(row.factor) << " by " << row.direction;
}

// Every row names its size and factor in the failure message, since the table is too long to find
// a row by its result alone.
TEST(ZoomArithmetic, SizesAreTheFrozenOnes) {
    for (const Sized& row : Sizes) {
        const QSize natural(row.width, row.height);
        const float factor = Float(row.factor);
        if (row.zoomedWidth < 0) {
            EXPECT_THROW(ZoomedSize(natural, factor), PictureError)
                << row.width << " x " << row.height << " at " << factor;
        } else {
            // QSize compares both sides at once, so a row fails if either its width or its height
            // is off by one.
            EXPECT_EQ(ZoomedSize(natural, factor), QSize(row.zoomedWidth, row.zoomedHeight))
                << row.width << " x " << row.height << " at " << factor;
        }
    }
}

TEST(ZoomArithmetic, SpecialFactors) {
    // NaN compares unequal to everything, itself included, so neither EXPECT_EQ on the floats nor
    // a fixed bit pattern would do here.
    EXPECT_TRUE(std::isnan(StepZoom(NAN, +1)));
    // Steps have no upper bound: infinity plus a tenth stays infinity and is refused only when a
    // size is asked for, as the last ZoomedSize check shows.
    EXPECT_EQ(StepZoom(INFINITY, +1), INFINITY);
    // The sum is still below zero and so becomes 0. Comparing bits makes sure that it is +0.0,
    // because -0.0 == 0.0 holds for floats.
    EXPECT_EQ(Bits(StepZoom(-INFINITY, +1)), Bits(0.0f));
    // Negative zero counts as zero: a step up gives the float nearest to 0.1, the same as the
    // first step of the walk from 0.
    EXPECT_EQ(Bits(StepZoom(-0.0f, +1)), 0x3dcccccdu);
    EXPECT_EQ(Bits(StepZoom(-0.0f, -1)), Bits(0.0f));
    // A negative factor is no error. It gives an empty picture of 0 x 0, which differs from a
    // default QSize of -1 x -1.
    EXPECT_EQ(ZoomedSize(QSize(105, 105), -1.0f), QSize(0, 0));
    // NaN and infinity yield no usable number of pixels, so they must throw rather than be
    // converted to an int.
    EXPECT_THROW(ZoomedSize(QSize(105, 105), NAN), PictureError);
    EXPECT_THROW(ZoomedSize(QSize(105, 105), INFINITY), PictureError);
    // A product's halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4.
    EXPECT_EQ(Extended80RoundedProduct(5, 0.5f), 2.0);
    EXPECT_EQ(Extended80RoundedProduct(7, 0.5f), 4.0);
    // For a negative value the even neighbour of -3.5 is -4. Rounding halves upwards would give
    // -3, so this tells the two rules apart.
    EXPECT_EQ(Extended80RoundedProduct(-7, 0.5f), -4.0);
}

#if LDBL_MANT_DIG == 64
// Where long double is the 80-bit format, the emulation agrees with it over
// factors of every size, including the ones a long session of zooming reaches.
TEST(ZoomArithmetic, AgreesWithLongDouble) {
    // The fixed seed makes a failure repeatable. The standard fixes the generator's numbers but
    // not what the distributions make of them, so another standard library may test other values.
    // Adding or removing a draw in the loop shifts all the values after it.
    std::mt19937 random(2024);
    // Without arguments the range is 0 to the largest 32-bit value, so every float pattern can
    // come up: subnormal, negative and huge ones, as well as infinities and NaNs.
    std::uniform_int_distribution<std::uint32_t> anyBits;
    std::uniform_real_distribution<float> usual(0.0f, 40.0f);
    std::uniform_int_distribution<int> side(0, 50000);
    for (int i = 0; i < 200000; ++i) {
        // Odd rounds take a factor from 0 up to 40 and even rounds take arbitrary bits. Arbitrary
        // bits alone would seldom fall within the usual zoom range.
        float factor = i % 2 ? usual(random) : Float(anyBits(random));
        // Infinities and NaNs are left to SpecialFactors; the bits of a NaN need not match between
        // two ways of computing it.
        if (!std::isfinite(factor))
            continue;
        for (const bool up : {true, false}) {
            // The L suffix matters: a plain 0.1 would have only the 53 bits of a double and give
            // another sum. The sum is rounded to 64 bits here and to a float in the cast below,
            // and the emulation has to match the outcome of both roundings.
            const long double sum = static_cast<long double>(factor) + (up ? 0.1L : -0.1L);
            // This is the bare step, which does not stop at zero: 0.05 stepped down must give
            // about -0.05 here, where StepZoom gives 0. ASSERT ends the test at the first
            // difference instead of reporting up to several hundred thousand, and hexfloat prints
            // the factor without loss.
            ASSERT_EQ(Bits(Extended80TenthStep(factor, up)), Bits(static_cast<float>(sum)))
                << std::hexfloat << factor << (up ? " up" : " down");
        }
        // Two rounds in three take a plausible side, the third any int, negative ones included. As
        // 2 and 3 have no common factor, both kinds of value meet both kinds of factor.
        const int value = i % 3 ? side(random) : int(anyBits(random));
        // An int and a float multiply to at most 55 significant bits. These fit the 64 of long
        // double but not always the 53 of double, so the product is exact and nearbyint does the
        // first rounding, with halves to even in the default mode.
        const double product = static_cast<double>(
            std::nearbyint(static_cast<long double>(value) * static_cast<long double>(factor)));
        const double emulated = Extended80RoundedProduct(value, factor);
        // With == a zero of either sign passes, so the sign of a product that rounds to zero is
        // not checked.
        ASSERT_TRUE(emulated == product || (std::isnan(emulated) && std::isnan(product)))
            << value << " x " << std::hexfloat << factor;
    }
}
#endif

} // namespace
