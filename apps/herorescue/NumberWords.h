// Numbers as scripts and the game's command line write them: plain decimal notation. The C
// readers (strtod, strtoll) also take leading white space, hexadecimal ("0x10"), exponents
// ("1e3"), "inf" and "nan"; every numeric argument is checked with these first, so those forms
// are refused (exit 2) and a number means what it reads as.
#pragma once

#include <string_view>

namespace app {

// An optional sign, then digits with at most one decimal point, at least one digit ("5",
// "-0.25", ".5", "5.").
bool IsDecimalNumber(std::string_view word);

// Digits only, after an optional sign when `signAllowed`.
bool IsWholeNumber(std::string_view word, bool signAllowed);

}  // namespace app
