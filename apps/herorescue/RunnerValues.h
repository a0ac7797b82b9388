// How the scenario runner writes values into its lines: numbers, quoted texts, preference
// values, and script bytes echoed with their control bytes escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// The most characters of one argument, word or line that an error line echoes.
inline constexpr std::size_t kEchoChars = 80;
// The most characters of an expectation, or of what the game had, in a failure line.
inline constexpr std::size_t kEchoValueChars = 240;

// The bytes with each control byte written as \n, \r, \t or \xHH; everything else as it is.
std::string EscapeControlBytes(std::string_view bytes);

// The bytes as an error line echoes them: control bytes escaped as above, and past `maxChars`
// characters (UTF-8 sequences and escapes count as one) cut off with "…".
std::string EchoOf(std::string_view bytes, std::size_t maxChars = kEchoChars);
// The text as it is, cut off with "…" past `maxChars` characters.
std::string CutOff(std::string_view text, std::size_t maxChars);

// "%g" of v.
std::string FormatNumber(double v);
// The text between double quotes.
std::string Quote(const std::string& s);
// The stored integer of KEY, or "absent".
std::string PrefValue(const std::string& key);

}  // namespace app
