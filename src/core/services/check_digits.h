#pragma once

// The modulo-11 check digit of Brazilian numbers: CPF, CNPJ and the 44-digit access keys of the
// fiscal documents. Plain C++17 and header-only, without Qt, so that the core, the local back
// end, the SAT emulator (its Windows DLL included) and the tests share this one rule.

#include <climits>
#include <cstddef>
#include <string_view>

namespace brisqa {

// The highest weight before the weights start again at 2.
inline constexpr int kCpfMaxWeight = INT_MAX; // a CPF's weights only grow (2 … 11)
inline constexpr int kCnpjMaxWeight = 9;
inline constexpr int kAccessKeyMaxWeight = 9;

// The check digit of a run of decimal digits: each digit times its weight (2 for the rightmost
// digit, then 3, 4, … and back to 2 after maxWeight), and of the sum's rest modulo 11, 0 when it
// is below 2, otherwise 11 minus it. A number with two check digits (CPF, CNPJ) takes the second
// over the base and the first digit.
constexpr int mod11Digit(std::string_view digits, int maxWeight)
{
    int sum = 0;
    int weight = 2;
    for (std::size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * weight;
        weight = weight >= maxWeight ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

} // namespace brisqa
