// How the scenario runner writes values into its lines: numbers, quoted texts, preference
// values, and script bytes echoed with their control bytes escaped.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The bytes with each control byte written as \n, \r, \t or \xHH; everything else as it is.
std::string EscapeControlBytes(std::string_view bytes);

// "%g" of v.
std::string FormatNumber(double v);
// The text between double quotes.
std::string Quote(const std::string& s);
// The stored integer of KEY, or "absent".
std::string PrefValue(const std::string& key);

}  // namespace app
