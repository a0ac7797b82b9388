/*
 * Checks a number's spelling one character at a time and converts nothing: a caller still has to
 * parse the word and test its range.
 */
#include "apps/herorescue/NumberWords.h"

namespace app {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes off one sign at most, so "--5" still fails at its second "-".
std::string_view WithoutSign(std::string_view word) {
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
    return word;
}

}  // namespace

bool IsDecimalNumber(std::string_view word) {
    bool digit = false, point = false;
    for (char c : WithoutSign(word)) {
        if (IsDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // False for "", "-" and ".", which hold no digit.
    return digit;
}

bool IsWholeNumber(std::string_view word, bool signAllowed) {
    std::string_view digits = signAllowed ? WithoutSign(word) : word;
    if (digits.empty()) return false;
    for (char c : digits)
        if (!IsDigit(c)) return false;
    return true;
}

}  // namespace app
