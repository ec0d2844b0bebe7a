#include "picture/Extended80.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// 0.1 in the extended format: TenthSignificand × 2^TenthExponent.
constexpr std::uint64_t TenthSignificand = 0xCCCCCCCCCCCCCCCDull;
constexpr int TenthExponent = -67;

// The sums are formed as integers in units of 2^Unit: the smallest float that
// can change a sum is 2^-68 (below it the sum rounds back to ±0.1), whose
// significand reaches down to 2^-91; from 2^62 up, 0.1 is below half a unit
// of the 64-bit significand and the sum is the float itself.
constexpr int Unit = -91;
constexpr int TinyExponent = -68;
constexpr int HugeExponent = 62;

// A non-negative integer of up to 256 bits.
class Wide {
public:
    // value × 2^shift.
    Wide(std::uint64_t value, int shift) {
        for (int bit = 0; bit < 64; ++bit)
            if (value >> bit & 1)
                set(bit + shift);
    }

    bool bit(int n) const { return n >= 0 && (limbs_[size_t(n / 32)] >> (n % 32) & 1) != 0; }
    int bitLength() const {
        for (int n = Bits - 1; n >= 0; --n)
            if (bit(n))
                return n + 1;
        return 0;
    }
    // Whether any bit below position n is set.
    bool anyBelow(int n) const {
        for (int i = 0; i < n && i < Bits; ++i)
            if (bit(i))
                return true;
        return false;
    }
    // The count bits from position from upward (count <= 64).
    std::uint64_t bits(int from, int count) const {
        std::uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value << 1 | (bit(from + i) ? 1 : 0);
        return value;
    }

    friend bool operator<(const Wide& a, const Wide& b) {
        for (size_t i = Limbs; i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] < b.limbs_[i];
        return false;
    }
    friend Wide operator+(Wide a, const Wide& b) {
        std::uint64_t carry = 0;
        for (size_t i = 0; i < Limbs; ++i) {
            const std::uint64_t sum = std::uint64_t{a.limbs_[i]} + b.limbs_[i] + carry;
            a.limbs_[i] = std::uint32_t(sum);
            carry = sum >> 32;
        }
        return a;
    }
    // a - b for a >= b.
    friend Wide operator-(Wide a, const Wide& b) {
        std::int64_t borrow = 0;
        for (size_t i = 0; i < Limbs; ++i) {
            std::int64_t difference = std::int64_t{a.limbs_[i]} - b.limbs_[i] - borrow;
            borrow = difference < 0 ? 1 : 0;
            a.limbs_[i] = std::uint32_t(difference + (borrow << 32));
        }
        return a;
    }

private:
    static constexpr int Bits = 256;
    static constexpr size_t Limbs = Bits / 32;
    void set(int n) { limbs_[size_t(n / 32)] |= std::uint32_t{1} << (n % 32); }
    std::array<std::uint32_t, Limbs> limbs_{};
};

// significand × 2^exponent rounded to `bits` significant bits, to nearest with
// halves to even; significand keeps at most `bits` bits.
struct Rounded {
    std::uint64_t significand;
    int exponent;
};

Rounded RoundToBits(const Wide& value, int exponent, int bits) {
    const int length = value.bitLength();
    if (length <= bits)
        return {value.bits(0, bits), exponent};
    const int dropped = length - bits;
    std::uint64_t kept = value.bits(dropped, bits);
    const bool half = value.bit(dropped - 1);
    const bool beyondHalf = value.anyBelow(dropped - 1);
    int shift = dropped;
    if (half && (beyondHalf || (kept & 1) != 0)) {
        ++kept;
        // Carried into a new leading bit; at 64 bits the carry wraps to zero.
        const bool carried = bits == 64 ? kept == 0 : kept >> bits != 0;
        if (carried) {
            kept = bits == 64 ? std::uint64_t(1) << 63 : kept >> 1;
            ++shift;
        }
    }
    return {kept, exponent + shift};
}

} // namespace

float Extended80TenthStep(float factor, bool up) {
    if (!std::isfinite(factor))
        return factor;
    int exponent = 0; // factor = fraction × 2^exponent, |fraction| in [0.5, 1)
    const float fraction = std::frexp(factor, &exponent);
    if (factor != 0.0f && exponent - 1 >= HugeExponent)
        return factor;
    // The float's significand as an integer of 24 bits; 0 where it is too
    // small to change the sum.
    auto significand = std::uint64_t(std::fabs(std::ldexp(fraction, 24)));
    if (exponent - 1 < TinyExponent)
        significand = 0;
    const Wide f(significand, significand ? exponent - 24 - Unit : 0);
    const Wide tenth(TenthSignificand, TenthExponent - Unit);
    // |factor ± 0.1| exactly, and its sign.
    const bool factorNegative = std::signbit(factor) && significand != 0;
    bool negative = false;
    Wide magnitude(0, 0);
    if (up != factorNegative) {
        magnitude = f + tenth;
        negative = factorNegative;
    } else if (tenth < f) {
        magnitude = f - tenth;
        negative = factorNegative;
    } else {
        magnitude = tenth - f;
        negative = !up;
    }
    const Rounded extended = RoundToBits(magnitude, Unit, 64);
    const Rounded single = RoundToBits(Wide(extended.significand, 0), extended.exponent,
                                       std::numeric_limits<float>::digits);
    const float stored = std::ldexp(float(single.significand), single.exponent);
    return negative ? -stored : stored;
}

double Extended80RoundedProduct(int value, float factor) {
    if (!std::isfinite(factor))
        return std::nearbyint(double(value) * double(factor));
    int exponent = 0;
    const float fraction = std::frexp(factor, &exponent);
    const auto significand = std::uint64_t(std::fabs(std::ldexp(fraction, 24)));
    const std::uint64_t magnitude = std::uint64_t(std::llabs(value));
    // |value × factor| = product × 2^shift exactly: 31 + 24 bits fit.
    const std::uint64_t product = magnitude * significand;
    const int shift = exponent - 24;
    double rounded = 0;
    if (shift >= 0) {
        rounded = std::ldexp(double(product), shift);
    } else if (-shift < 64) {
        std::uint64_t whole = product >> -shift;
        const std::uint64_t rest = product & ((std::uint64_t{1} << -shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (-shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0))
            ++whole;
        rounded = double(whole);
    }
    const bool negative = (value < 0) != std::signbit(factor);
    return negative ? -rounded : rounded;
}
