#pragma once
// ExactSum: a running sum of doubles that values can be added to and taken out of again without
// drift. Finite values are held exactly (as one wide fixed-point number), so the total does not
// depend on the order of the additions and taking out what was added restores the total bit for
// bit; the total is rounded to a double only when it is read. Infinities and NaNs are counted
// apart and read as IEEE addition would give them. Not thread-safe.
#include <stdint.h>

namespace utils {

class ExactSum {
public:
    void add(double value);
    // Takes out a value added before (any value: the sum may go negative).
    void remove(double value);
    // The total rounded once to the nearest double (0.0 when empty).
    double value() const;

private:
    // Base-2^32 digits held in signed 64-bit words, least significant first: bit 0 of digit 0
    // is 2^-FRACTION_BITS, which sits below the least bit of any finite double by the three low
    // digits, so a read can always take four digits above the rounding point. The top holds
    // 2^1024 with 64 bits of room for carries.
    static const int DIGITS = 74;
    static const int FRACTION_BITS = 1126 + 96;
    // Digits take up to 2^32 per addition: carried before a word could overflow.
    static const uint32_t ADDS_BEFORE_CARRY = 1u << 30;

    void addFinite(double value, bool negate);
    void count(double value, int step);
    static void carry(int64_t* digits);

    int64_t m_digits[DIGITS] = {};
    uint32_t m_addsSinceCarry = 0;
    int64_t m_positiveInfinities = 0;
    int64_t m_negativeInfinities = 0;
    int64_t m_nans = 0;
};

}  // namespace utils
