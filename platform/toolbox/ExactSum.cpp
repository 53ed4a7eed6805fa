#include "toolbox/ExactSum.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace utils {

namespace {

const int DIGIT_BITS = 32;
const int64_t DIGIT_MASK = 0xffffffffLL;
// Bits of a double's significand.
const int SIGNIFICAND_BITS = 53;

}  // namespace

void ExactSum::add(double value) {
    if (std::isfinite(value))
        addFinite(value, false);
    else
        count(value, 1);
}

void ExactSum::remove(double value) {
    if (std::isfinite(value))
        addFinite(value, true);
    else
        count(value, -1);
}

void ExactSum::count(double value, int step) {
    if (std::isnan(value))
        m_nans += step;
    else if (value > 0)
        m_positiveInfinities += step;
    else
        m_negativeInfinities += step;
}

void ExactSum::addFinite(double value, bool negate) {
    if (value == 0.0) return;
    int exponent = 0;
    // value = significand * 2^(exponent - 53) with a whole significand below 2^53.
    const int64_t significand = static_cast<int64_t>(std::ldexp(std::frexp(value, &exponent), SIGNIFICAND_BITS));
    const int bit = exponent - SIGNIFICAND_BITS + FRACTION_BITS;
    const bool negative = (significand < 0) != negate;
    const unsigned __int128 shifted = static_cast<unsigned __int128>(std::llabs(significand)) << (bit % DIGIT_BITS);
    int64_t* digit = m_digits + bit / DIGIT_BITS;
    for (int i = 0; i < 3; ++i) {
        const int64_t part = static_cast<int64_t>((shifted >> (DIGIT_BITS * i)) & DIGIT_MASK);
        digit[i] += negative ? -part : part;
    }
    if (++m_addsSinceCarry >= ADDS_BEFORE_CARRY) {
        carry(m_digits);
        m_addsSinceCarry = 0;
    }
}

void ExactSum::carry(int64_t* digits) {
    // Every digit but the top one into [0, 2^32); the top one keeps the sign.
    for (int i = 0; i + 1 < DIGITS; ++i) {
        const int64_t up = digits[i] >> DIGIT_BITS;  // floor, also below zero
        digits[i] &= DIGIT_MASK;
        digits[i + 1] += up;
    }
}

double ExactSum::value() const {
    if (m_nans > 0 || (m_positiveInfinities > 0 && m_negativeInfinities > 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (m_positiveInfinities > 0) return std::numeric_limits<double>::infinity();
    if (m_negativeInfinities > 0) return -std::numeric_limits<double>::infinity();

    int64_t digits[DIGITS];
    for (int i = 0; i < DIGITS; ++i) digits[i] = m_digits[i];
    carry(digits);
    const bool negative = digits[DIGITS - 1] < 0;
    if (negative) {
        for (int i = 0; i < DIGITS; ++i) digits[i] = -digits[i];
        carry(digits);
    }
    int top = DIGITS - 1;
    while (top >= 0 && digits[top] == 0) --top;
    if (top < 0) return 0.0;

    // The four digits from the top (more bits than a double keeps); any lower bit set marks the
    // remainder as above zero, so that the one rounding below is the right one.
    const int lowest = top - 3;
    unsigned __int128 head = 0;
    for (int i = top; i >= lowest; --i) head = (head << DIGIT_BITS) | static_cast<uint64_t>(i >= 0 ? digits[i] : 0);
    for (int i = 0; i < lowest; ++i)
        if (digits[i] != 0) {
            head |= 1;
            break;
        }
    const double magnitude = std::ldexp(static_cast<double>(head), DIGIT_BITS * lowest - FRACTION_BITS);
    return negative ? -magnitude : magnitude;
}

}  // namespace utils
