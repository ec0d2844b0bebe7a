#pragma once

// The zoom factors and sizes are defined in the x87 80-bit extended format (a
// 64-bit significand). These give the same results exactly from integer
// arithmetic, so every compiler and processor computes the same factors.

// factor + 0.1 (up) or factor - 0.1, with 0.1 the extended constant
// (0xCCCCCCCCCCCCCCCD × 2^-67): the sum rounded to 64 significant bits, to
// nearest with halves to even, then stored as a float the same way. NaN and
// infinities come back as they are.
float Extended80TenthStep(float factor, bool up);

// value × factor, which the extended format holds exactly, rounded to the
// nearest integer (halves to even) and returned as a double the way an
// extended value converts to one. A non-finite factor gives what double
// arithmetic gives (infinity, or NaN for 0 × infinity).
double Extended80RoundedProduct(int value, float factor);
