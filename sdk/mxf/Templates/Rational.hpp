/*
 * Holds a fraction in lowest terms over an integer type T. The two-argument constructor
 * normalises, and both operators return through it, so results are reduced again. Intermediate
 * products and sums are checked, and an overflow throws instead of wrapping.
 */
#pragma once
// Exact rational arithmetic for durations (edit units times edit rates), kept normalised.

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <cstdint>
#include <numeric>

namespace MXF::SDK::Templates {

template <class T>
class Rational {
public:
    constexpr Rational() : numerator_(0), denominator_(1) {}
    Rational(T numerator, T denominator) : numerator_(numerator), denominator_(denominator) { Normalise(); }

    T numerator() const { return numerator_; }
    T denominator() const { return denominator_; }

    Rational operator+(const Rational& o) const
    {
        // Scaling by the reduced denominators keeps the products small: for 1/6 + 1/4, g is 2, a
        // is 2, b is 3, and the sum is 5/12.
        const T g = std::gcd(denominator_, o.denominator_);
        T a, b, num, den;
        if (__builtin_mul_overflow(numerator_, o.denominator_ / g, &a) ||
            __builtin_mul_overflow(o.numerator_, denominator_ / g, &b) || __builtin_add_overflow(a, b, &num) ||
            __builtin_mul_overflow(denominator_ / g, o.denominator_, &den))
            throw Exceptions::BaseException("rational addition overflows");
        return Rational(num, den);
    }

    Rational operator*(const Rational& o) const
    {
        // Cross-reduce first so that ordinary durations never overflow.
        const T g1 = std::gcd(numerator_, o.denominator_) == 0 ? 1 : std::gcd(numerator_, o.denominator_);
        const T g2 = std::gcd(o.numerator_, denominator_) == 0 ? 1 : std::gcd(o.numerator_, denominator_);
        T num, den;
        // 250/1 times 1/25 has g1 = 25 and g2 = 1, so it multiplies 10 by 1 and gives 10/1.
        if (__builtin_mul_overflow(numerator_ / g1, o.numerator_ / g2, &num) ||
            __builtin_mul_overflow(denominator_ / g2, o.denominator_ / g1, &den))
            throw Exceptions::BaseException("rational product overflows");
        return Rational(num, den);
    }

    // Comparing member by member is enough because values are stored reduced: 2/4 and 1/2 both
    // hold 1 and 2.
    bool operator==(const Rational& o) const = default;

private:
    void Normalise()
    {
        if (denominator_ == 0)
            throw Exceptions::BaseException("rational with denominator 0");
        // Moves the sign to the numerator, so 3/-6 becomes -3/6 and then -1/2.
        if (denominator_ < 0) {
            numerator_ = -numerator_;
            denominator_ = -denominator_;
        }
        // For a zero numerator the divisor is the denominator itself, so 0/5 becomes 0/1, equal to
        // a default-constructed value.
        const T g = std::gcd(numerator_, denominator_);
        if (g > 1) {
            numerator_ /= g;
            denominator_ /= g;
        }
    }

    T numerator_;
    T denominator_;
};

} // namespace MXF::SDK::Templates
