/*
 * Turns one script line into a checked command with its parsed arguments, or into a one-line
 * problem text, and prints the same table of rows as help. CheckCommand splits the line into
 * words, ranks the table's rows by how many fixed words at their start the line matches, and tries
 * the best ones in table order. Each try goes through Match, which reads argument by argument and
 * keeps the word offsets at hand so that free text can be cut from the raw line. Problem lines and
 * help share the same usage and range wording, so a refusal and the help text agree.
 */
#include "apps/herorescue/CommandCheck.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "apps/herorescue/NumberWords.h"
#include "apps/herorescue/RunnerCommands.h"
#include "apps/herorescue/RunnerInput.h"

namespace app {
namespace {

// ---- Reading arguments

enum class ArgCheck { Ok, Malformed, OutOfRange };

bool HasControlByte(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char ch) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as below
        // 0x20; the cast keeps accented names allowed.
        auto b = static_cast<unsigned char>(ch);
        return b < 0x20 || b == 0x7F;
    });
}

// The largest SECONDS a command may give for frames of frameSeconds.
double MaxSeconds(const ArgSpec& argSpec, double frameSeconds) {
    // Keeps a single command from spanning more than kMaxFramesPerCommand frames; halving the
    // frame length halves that part of the limit, while argSpec.max still applies.
    return std::min(argSpec.max, static_cast<double>(kMaxFramesPerCommand) * frameSeconds);
}

ArgCheck ReadWholeNumber(const ArgSpec& argSpec, const std::string& word, ArgValue& value) {
    if (!IsWholeNumber(word, argSpec.kind == ArgKind::Integer)) return ArgCheck::Malformed;
    char* end = nullptr;
    // strtoll leaves errno alone on success, so an ERANGE left from an earlier call would refuse a
    // good number.
    errno = 0;
    long long v = std::strtoll(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0') return ArgCheck::Malformed;
    // On overflow strtoll returns the nearest long long with ERANGE set, so the value alone would
    // not show that the word was too large.
    if (errno == ERANGE || static_cast<double>(v) < argSpec.min || static_cast<double>(v) > argSpec.max)
        return ArgCheck::OutOfRange;
    value.integer = v;
    return ArgCheck::Ok;
}

ArgCheck ReadDecimal(const ArgSpec& argSpec, const std::string& word, double frameSeconds, ArgValue& value) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return ArgCheck::Malformed;
    // What strtod reads beyond decimal notation (0x10, 1e3, inf) is refused with the range.
    if (!IsDecimalNumber(word)) return ArgCheck::OutOfRange;
    // Only SECONDS depends on the frame length; Describe uses the same limit, so the range shown
    // in a refusal is the one applied here.
    double max = argSpec.kind == ArgKind::Seconds ? MaxSeconds(argSpec, frameSeconds) : argSpec.max;
    if (errno == ERANGE || !std::isfinite(v) || v < argSpec.min || v > max) return ArgCheck::OutOfRange;
    value.number = v;
    return ArgCheck::Ok;
}

// The raw word is stored before any check, so it is there for the kinds that have no number.
// ReadArg never gets TEXT, which Match handles itself.
ArgCheck ReadArg(const ArgSpec& argSpec, const std::string& word, double frameSeconds, ArgValue& value) {
    value.word = word;
    // The alternative word is tried before the kind's own reading, so it is accepted even where a
    // number is expected; integer and number are then left unset and isOrWord tells the caller so.
    // An empty orWord means the argument has no alternative.
    if (!argSpec.orWord.empty() && word == argSpec.orWord) {
        value.isOrWord = true;
        return ArgCheck::Ok;
    }
    switch (argSpec.kind) {
        case ArgKind::Word:
            return word == argSpec.token ? ArgCheck::Ok : ArgCheck::Malformed;
        case ArgKind::Name:
        case ArgKind::Key:
            return HasControlByte(word) ? ArgCheck::OutOfRange : ArgCheck::Ok;
        case ArgKind::Integer:
        case ArgKind::Count:
            return ReadWholeNumber(argSpec, word, value);
        case ArgKind::Number:
        case ArgKind::Seconds:
            return ReadDecimal(argSpec, word, frameSeconds, value);
        case ArgKind::Axis:
        case ArgKind::Button: {
            const auto& known = argSpec.kind == ArgKind::Axis ? ScriptAxisWords() : ScriptButtonWords();
            return std::find(known.begin(), known.end(), word) != known.end() ? ArgCheck::Ok : ArgCheck::OutOfRange;
        }
        case ArgKind::Text:
            break;
    }
    // With asserts compiled out, a stray TEXT is refused as malformed.
    assert(false && "TEXT is read by CheckCommand");
    return ArgCheck::Malformed;
}

// Ten significant digits print 2147483647 in full, where plain %g would give 2.14748e+09; whole
// values get no trailing zeros.
std::string FormatBound(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// What an argument must be; frameSeconds <= 0 describes the frame limit in general.
std::string Describe(const ArgSpec& argSpec, double frameSeconds) {
    std::string range = "from " + FormatBound(argSpec.min) + " to ";
    switch (argSpec.kind) {
        case ArgKind::Word:
            return "the word " + argSpec.token;
        case ArgKind::Name:
            return "a name without control bytes";
        case ArgKind::Key:
            return "a key without control bytes";
        case ArgKind::Integer:
            if (argSpec.min == kInt32Min && argSpec.max == kInt32Max) return "a 32-bit integer";
            return "a whole number " + range + FormatBound(argSpec.max);
        case ArgKind::Count:
            return "a whole number " + range + FormatBound(argSpec.max);
        case ArgKind::Number:
            return "a number " + range + FormatBound(argSpec.max);
        case ArgKind::Seconds:
            if (frameSeconds <= 0)
                return "seconds " + range + FormatBound(argSpec.max) + ", spanning at most " +
                       std::to_string(kMaxFramesPerCommand) + " frames";
            return "seconds " + range + FormatBound(MaxSeconds(argSpec, frameSeconds));
        case ArgKind::Text:
            return "the rest of the line after one space; \\n a line break, \\\\ a backslash";
        case ArgKind::Axis:
        case ArgKind::Button: {
            std::string list;
            for (const std::string& w : argSpec.kind == ArgKind::Axis ? ScriptAxisWords() : ScriptButtonWords())
                list += (list.empty() ? "" : ", ") + w;
            return std::string(argSpec.kind == ArgKind::Axis ? "an axis: " : "a button: ") + list + " (\"_\" for a space)";
        }
    }
    return "";
}

// Reads left to right and consumes both characters of an escape, so two backslashes followed by n
// give one backslash and the letter n, not a line break. A backslash before any other character,
// or at the end, is kept as it stands.
std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Half-open byte offsets into the line: for two spaces, "wait", a space and "5" the tokens are {2,
// 6} and {7, 8}. Match needs the end offset to find where TEXT starts.
struct Token {
    size_t begin;
    size_t end;
};

// Words are separated by spaces (any number of them).
std::vector<Token> Tokenize(const std::string& line) {
    std::vector<Token> tokens;
    size_t pos = 0;
    while ((pos = line.find_first_not_of(' ', pos)) != std::string::npos) {
        size_t end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        tokens.push_back({pos, end});
        pos = end;
    }
    return tokens;
}

size_t LeadingWords(const CommandRow& row) {
    size_t n = 0;
    while (n < row.args.size() && row.args[n].kind == ArgKind::Word) ++n;
    return n;
}

// How many of the row's leading fixed words the line's words match.
size_t MatchedLeadingWords(const CommandRow& row, const std::vector<std::string>& words) {
    size_t n = 0;
    while (n < row.args.size() && n < words.size() && row.args[n].kind == ArgKind::Word && row.args[n].token == words[n]) ++n;
    return n;
}

// Reads the line as the row's command; false with the problem when it does not fit.
bool Match(const CommandRow& row, const std::string& line, const std::vector<Token>& tokens,
           const std::vector<std::string>& words, double frameSeconds, ScriptCommand& command, std::string& problem) {
    // Needs a row with at least one argument.
    bool endsInText = row.args.back().kind == ArgKind::Text;
    std::string usage = "usage: " + UsageOf(row);
    std::vector<ArgValue> args;
    for (size_t i = 0; i < row.args.size(); ++i) {
        const ArgSpec& argSpec = row.args[i];
        if (argSpec.kind == ArgKind::Text) {
            assert(i > 0 && i + 1 == row.args.size() && "TEXT is a row's last argument, after its command word");
            // TEXT is everything after the previous word and one separating space.
            if (tokens.size() < i || tokens[i - 1].end >= line.size()) {
                problem = "malformed command (missing TEXT)";
                return false;
            }
            ArgValue text;
            // Only one separator is dropped: if the previous word ends at offset 3, the text
            // starts at 4, and further spaces belong to it. A line that ends right after that one
            // space gives an empty text, which is accepted.
            text.word = Unescape(line.substr(tokens[i - 1].end + 1));
            args.push_back(std::move(text));
            break;
        }
        if (i >= words.size()) {
            problem = endsInText ? "malformed command (missing TEXT)" : usage;
            return false;
        }
        ArgValue value;
        // A word of the wrong form gets the usage line alone; one of the right form but with a
        // refused value also gets the description of what is allowed.
        switch (ReadArg(argSpec, words[i], frameSeconds, value)) {
            case ArgCheck::Ok:
                break;
            case ArgCheck::Malformed:
                problem = usage;
                return false;
            case ArgCheck::OutOfRange:
                problem = usage + " (" + Describe(argSpec, frameSeconds) + ")";
                return false;
        }
        args.push_back(std::move(value));
    }
    if (!endsInText && words.size() > row.args.size()) {
        problem = usage;
        return false;
    }
    // Written only after the whole line fits, so a row that fails leaves command untouched for the
    // next try. The command points at the table's row and does not copy it.
    command.row = &row;
    command.args = std::move(args);
    return true;
}

}  // namespace

std::string UsageOf(const CommandRow& row) {
    std::string usage;
    for (const ArgSpec& argSpec : row.args) {
        if (!usage.empty()) usage += ' ';
        usage += argSpec.token;
        if (!argSpec.orWord.empty()) usage += "|" + argSpec.orWord;
    }
    return usage;
}

bool CheckCommand(const std::string& line, double frameSeconds, ScriptCommand& command, std::string& problem) {
    assert(frameSeconds > 0 && "the frame length is positive");
    std::vector<Token> tokens = Tokenize(line);
    assert(!tokens.empty() && "blank lines are skipped before the check");
    std::vector<std::string> words;
    for (const Token& t : tokens) words.push_back(line.substr(t.begin, t.end - t.begin));

    const auto& table = CommandTable();
    std::vector<size_t> matched(table.size());
    size_t best = 0;
    // For "wait active X 2" a row starting "wait active" scores 2 and one sharing only "wait"
    // scores 1. Only rows with the top score are considered, so a longer fixed prefix wins even
    // where a shorter row would have fitted the line.
    for (size_t i = 0; i < table.size(); ++i) best = std::max(best, matched[i] = MatchedLeadingWords(table[i], words));
    // No row starts with the line's first word.
    if (best == 0) {
        problem = "unknown command " + Quote(EchoOf(words[0]));
        return false;
    }

    // The rows whose command words the line gives in full; the first one's problem is reported.
    std::string firstProblem;
    std::vector<const CommandRow*> partial;
    for (size_t i = 0; i < table.size(); ++i) {
        if (matched[i] != best) continue;
        // The row has more fixed words than the line matched, so it cannot fit; it is kept only to
        // say what could have followed.
        if (LeadingWords(table[i]) > best) {
            partial.push_back(&table[i]);
            continue;
        }
        std::string rowProblem;
        // Rows with the same fixed words may differ in their arguments; the first that fits in
        // table order wins, so the order of rows matters.
        if (Match(table[i], line, tokens, words, frameSeconds, command, rowProblem)) return true;
        if (firstProblem.empty()) firstProblem = rowProblem;
    }
    // Match sets a non-empty problem each time it fails, so an empty one here means that no row
    // was tried and every top-scoring row is in partial.
    if (!firstProblem.empty()) {
        problem = firstProblem;
        return false;
    }

    // The line stops short of a command's words, or goes on with a word no command has there.
    std::string head;
    for (size_t i = 0; i < best; ++i) head += (i ? " " : "") + words[i];
    if (words.size() > best) {
        // Each partial row has more than best fixed words, so args[best] exists and is a fixed
        // word. Several rows can share it, hence the duplicate check.
        std::vector<std::string> known;
        for (const CommandRow* row : partial)
            if (std::find(known.begin(), known.end(), row->args[best].token) == known.end())
                known.push_back(row->args[best].token);
        // For "wait foo" with best 1, the problem quotes both words and then lists the words that
        // the table has after "wait".
        problem = "unknown command " + Quote(EchoOf(head + " " + words[best])) + " (" + head + " takes";
        for (size_t i = 0; i < known.size(); ++i) problem += (i ? ", " : " ") + known[i];
        problem += ")";
    } else {
        // The line ended too early, so the full usage of each candidate row is given, separated by
        // bars.
        problem = "usage:";
        for (size_t i = 0; i < partial.size(); ++i) problem += (i ? " | " : " ") + UsageOf(*partial[i]);
    }
    return false;
}

std::string CommandHelp(double frameSeconds) {
    std::string help;
    std::vector<std::string> ranges;
    for (const CommandRow& row : CommandTable()) {
        std::string usage = UsageOf(row);
        // Meanings line up after a 34-character usage column: a usage of 24 characters gets 10
        // spaces, and one of 34 or more gets a single space.
        help += "  " + usage + std::string(usage.size() < 34 ? 34 - usage.size() : 1, ' ') + row.meaning + "\n";
        for (const ArgSpec& argSpec : row.args) {
            if (argSpec.kind == ArgKind::Word) continue;
            std::string range = "  " + argSpec.token + ": " + Describe(argSpec, frameSeconds) + "\n";
            // Compared as whole lines, so a token used with two different ranges is listed twice,
            // and an identical one once, in order of first use.
            if (std::find(ranges.begin(), ranges.end(), range) == ranges.end()) ranges.push_back(range);
        }
    }
    help += "arguments:\n";
    for (const auto& range : ranges) help += range;
    return help;
}

}  // namespace app
