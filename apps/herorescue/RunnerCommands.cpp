/*
 * Turns a script line into a checked command and holds the actions that carry it out on a game.
 * CheckCommand splits the line, picks the row of CommandTable whose fixed words fit best and reads
 * the arguments by that row's specs into a ScriptCommand. The actions here take those arguments by
 * index, rely on the ranges already being checked, and return false through ScriptSession::Fail,
 * which writes the reason. They run frames through ScriptSession::Advance, and their loops stop
 * once the session has ended. Begin must have given the session its host before an action uses it.
 */
#include "apps/herorescue/RunnerCommands.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "apps/herorescue/RunnerAds.h"
#include "apps/herorescue/RunnerGoto.h"
#include "apps/herorescue/UiProbe.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace app {
namespace {

// Kept as doubles because the specs take their bounds as doubles. A double holds each 32-bit
// integer exactly, so the range test and the == in Describe are exact too.
constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();

// ---- Argument specs, as the rows write them

ArgSpec W(const char* word) { return {ArgKind::Word, word, 0, 0, ""}; }
// Name and Key follow the same rule in ReadArg and differ in the token that usage lines show and
// in the help text. Their bounds of 0 play no part in reading.
ArgSpec Name() { return {ArgKind::Name, "NAME", 0, 0, ""}; }
ArgSpec Key() { return {ArgKind::Key, "KEY", 0, 0, ""}; }
ArgSpec Text() { return {ArgKind::Text, "TEXT", 0, 0, ""}; }
// This is the fixed cap only; MaxSeconds lowers it when the frame length makes the limit on frames
// the tighter one.
ArgSpec Seconds() { return {ArgKind::Seconds, "SECONDS", 0, kMaxCommandSeconds, ""}; }
ArgSpec Count(const char* token, double min, double max) { return {ArgKind::Count, token, min, max, ""}; }
// orWord is a word accepted in place of the number, as in `VALUE|absent`. Left empty, it allows
// nothing but a number.
ArgSpec Integer(const char* token, double min, double max, const char* orWord = "") {
    return {ArgKind::Integer, token, min, max, orWord};
}
ArgSpec Number(const char* token, double min, double max) { return {ArgKind::Number, token, min, max, ""}; }

// ---- Reading arguments

enum class ArgCheck { Ok, Malformed, OutOfRange };

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
// compare below 0x20 and be taken for a control byte.
bool HasControlByte(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char ch) {
        auto b = static_cast<unsigned char>(ch);
        return b < 0x20 || b == 0x7F;
    });
}

// The largest SECONDS a command may give for frames of frameSeconds.
double MaxSeconds(const ArgSpec& argSpec, double frameSeconds) {
    // The second bound shrinks with the frame: at half the frame length the same number of frames
    // covers half the seconds. FramesFor asserts that this limit has been applied.
    return std::min(argSpec.max, static_cast<double>(kMaxFramesPerCommand) * frameSeconds);
}

// Tells text that is no whole number (Malformed) from a number beyond the bounds (OutOfRange),
// because Match adds the allowed range to the message only for the second. value.integer is
// written only on Ok.
ArgCheck ReadWholeNumber(const ArgSpec& argSpec, const std::string& word, ArgValue& value) {
    // strtoll accepts a sign, so a Count must refuse it beforehand: `-0` and `+5` are malformed as
    // N, while an Integer may be written either way.
    if (argSpec.kind == ArgKind::Count && (word.empty() || word[0] == '-' || word[0] == '+')) return ArgCheck::Malformed;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    long long v = std::strtoll(word.c_str(), &end, 10);
    // end stays at the start when no digit was read and stops at the first leftover character, so
    // the empty word, `abc` and `12x` are all refused here.
    if (end == word.c_str() || *end != '\0') return ArgCheck::Malformed;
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
    double max = argSpec.kind == ArgKind::Seconds ? MaxSeconds(argSpec, frameSeconds) : argSpec.max;
    // strtod also reads `inf` and `nan`. A NaN compares false with both bounds and would slip
    // between them, so the isfinite test is needed besides the range.
    if (errno == ERANGE || !std::isfinite(v) || v < argSpec.min || v > max) return ArgCheck::OutOfRange;
    value.number = v;
    return ArgCheck::Ok;
}

ArgCheck ReadArg(const ArgSpec& argSpec, const std::string& word, double frameSeconds, ArgValue& value) {
    // Stored before the checks because actions quote the word as the script wrote it, as in
    // `within 2.50 s`, even where they calculate with the number.
    value.word = word;
    // Tried ahead of the kind, since `absent` would otherwise reach the number reader and be
    // malformed. isOrWord tells the action not to use value.integer, which was not read.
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
        case ArgKind::Text:
            break;
    }
    // Match cuts TEXT out of the whole line itself, so a TEXT spec that arrives here is a
    // programming error; with assertions compiled out it is refused as malformed.
    assert(false && "TEXT is read by CheckCommand");
    return ArgCheck::Malformed;
}

// Ten significant digits print 2147483647 in full, where plain %g would give 2.14748e+09.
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
            // MaxSeconds would be zero or negative without a frame length, so both limits are
            // named side by side instead of being combined.
            if (frameSeconds <= 0)
                return "seconds " + range + FormatBound(argSpec.max) + ", spanning at most " +
                       std::to_string(kMaxFramesPerCommand) + " frames";
            return "seconds " + range + FormatBound(MaxSeconds(argSpec, frameSeconds));
        case ArgKind::Text:
            return "the rest of the line after one space; \\n a line break, \\\\ a backslash";
    }
    return "";
}

// Works from left to right and skips both characters of a pair, so backslash, backslash, n gives a
// backslash and an n, not a line break. Other pairs such as `\t`, and a single backslash at the
// end, stay as written.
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

// Byte offsets into the line, end being one past the word. Match needs them because TEXT is cut
// from the line with its own spacing, which the separate words have lost.
struct Token {
    size_t begin;
    size_t end;
};

// Words are separated by spaces (any number of them).
std::vector<Token> Tokenize(const std::string& line) {
    std::vector<Token> tokens;
    size_t pos = 0;
    // Only the space separates, so a tab stays inside its word, where HasControlByte refuses it in
    // a NAME or KEY. The line `a  b` with two spaces gives {0, 1} and {3, 4}; a line of spaces
    // gives no token.
    while ((pos = line.find_first_not_of(' ', pos)) != std::string::npos) {
        size_t end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        tokens.push_back({pos, end});
        pos = end;
    }
    return tokens;
}

// Counts the fixed words that come before a row's arguments: 3 for `ad viewer finish SECONDS`, 1
// for `quit`. CheckCommand compares it with the matched count to tell a row given in full from one
// given in part.
size_t LeadingWords(const CommandRow& row) {
    size_t n = 0;
    while (n < row.args.size() && row.args[n].kind == ArgKind::Word) ++n;
    return n;
}

// How many of the row's leading fixed words the line's words match.
size_t MatchedLeadingWords(const CommandRow& row, const std::vector<std::string>& words) {
    // Stops at the first difference: `ad viewer fin 2` scores 2 against the `ad viewer finish` row
    // and 1 against `ad banner ok`.
    size_t n = 0;
    while (n < row.args.size() && n < words.size() && row.args[n].kind == ArgKind::Word && row.args[n].token == words[n]) ++n;
    return n;
}

// Reads the line as the row's command; false with the problem when it does not fit.
bool Match(const CommandRow& row, const std::string& line, const std::vector<Token>& tokens,
           const std::vector<std::string>& words, double frameSeconds, ScriptCommand& command, std::string& problem) {
    // back() needs a row with at least one argument; the table's rows meet this because each
    // begins with its command word.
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
            // Starting one past the previous word drops exactly one space. With two spaces before
            // it, `hi` is read as " hi", and a line that ends right after the separating space
            // gives an empty TEXT.
            text.word = Unescape(line.substr(tokens[i - 1].end + 1));
            args.push_back(std::move(text));
            break;
        }
        if (i >= words.size()) {
            problem = endsInText ? "malformed command (missing TEXT)" : usage;
            return false;
        }
        ArgValue value;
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
    // Words left over are an error, except after TEXT, which has taken in the rest of the line.
    if (!endsInText && words.size() > row.args.size()) {
        problem = usage;
        return false;
    }
    // Written only when the whole row fits, so a row that fails leaves the command as it was for
    // the next row. The pointer leads into the static table and so stays valid. command.line is
    // not set here.
    command.row = &row;
    command.args = std::move(args);
    return true;
}

// Prints up to six significant digits and no trailing zeros: 1.0 becomes 1 and 1234.567 becomes
// 1234.57.
std::string FormatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// HasKey is asked first because GetInt's fallback of 0 would look the same as a stored 0.
std::string PrefValue(const std::string& key) {
    return engine::PlayerPrefs::HasKey(key) ? std::to_string(engine::PlayerPrefs::GetInt(key, 0)) : "absent";
}

// ---- Actions. Arguments are read by their place in the row: args[0] is the command word.

bool RunSeconds(ScriptSession& s, const ScriptCommand& c) {
    // FramesFor rounds a part frame up to a whole one. If the game quits on the way, the loop ends
    // early and the command still succeeds.
    long long frames = s.FramesFor(c.args[1].number);
    for (long long i = 0; i < frames && !s.ended(); ++i) s.Advance();
    return true;
}

bool RunFrames(ScriptSession& s, const ScriptCommand& c) {
    for (long long i = 0; i < c.args[1].integer && !s.ended(); ++i) s.Advance();
    return true;
}

// Looks at the object before the first frame and again after each one, so a state that already
// holds costs no frame. A limit of 3 frames gives up to 4 looks and 3 calls of Advance; 0 SECONDS
// gives a single look.
bool WaitForState(ScriptSession& s, const ScriptCommand& c, bool wantActive) {
    const std::string& name = c.args[2].word;
    long long limit = s.FramesFor(c.args[3].number);
    std::string state;
    bool ambiguous = false;
    // Besides answering, this records the latest state for the failure message. An ambiguous name
    // returns true merely to leave the loop; the flag then turns it into a failure at once, not
    // after the full wait.
    auto holds = [&] {
        ScriptSession::Found found = s.Find(name);
        if (!found.ambiguity.empty()) {
            state = found.ambiguity;
            ambiguous = true;
            return true;  // stop waiting
        }
        bool active = found.object && found.object->activeInHierarchy();
        state = !found.object ? "no such object" : (active ? "active" : "inactive");
        // A missing object satisfies neither form, so `wait inactive` with an unknown name runs to
        // its limit and reports "no such object".
        return found.object && active == wantActive;
    };
    for (long long i = 0;; ++i) {
        if (holds()) break;
        if (i >= limit || s.ended()) return s.Fail(c, name + " " + c.args[1].word + " within " + c.args[3].word + " s", state);
        s.Advance();
    }
    if (ambiguous) return s.Fail(c, "one object named " + name, state);
    return true;
}

bool WaitActive(ScriptSession& s, const ScriptCommand& c) { return WaitForState(s, c, true); }
bool WaitInactive(ScriptSession& s, const ScriptCommand& c) { return WaitForState(s, c, false); }

bool WaitScene(ScriptSession& s, const ScriptCommand& c) {
    const std::string& scene = c.args[2].word;
    long long limit = s.FramesFor(c.args[3].number);
    // The search starts behind the loads already recorded, so a scene that loaded earlier has to
    // load again, and a wait of 0 SECONDS fails. The list must not shrink during the wait, or the
    // start position would lie past its end.
    size_t seen = s.loads().size();
    auto loaded = [&] {
        const auto& loads = s.loads();
        return std::find(loads.begin() + static_cast<std::ptrdiff_t>(seen), loads.end(), scene) != loads.end();
    };
    for (long long i = 0; i < limit && !loaded() && !s.ended(); ++i) s.Advance();
    if (loaded()) return true;
    return s.Fail(c, "scene " + scene + " loaded within " + c.args[3].word + " s", "scene " + s.world().activeSceneName());
}

bool Tap(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[1].word;
    engine::GameObject* object = nullptr;
    if (!s.FindOrFail(c, name, object)) return false;
    // FindOrFail succeeds with a null object when nothing has the name, so this test must come
    // before the dereference below.
    if (!object) return s.Fail(c, name + " tappable", "no such object");
    // An empty string means the tap went through; any other text is the reason it could not, and
    // it goes into the message.
    std::string problem = TapAsPlayer(s.world(), *object);
    if (!problem.empty()) return s.Fail(c, name + " tappable", problem);
    return true;
}

bool SetPref(ScriptSession&, const ScriptCommand& c) {
    // The row's bounds are those of a 32-bit integer, so the narrowing from long long keeps the
    // value.
    engine::PlayerPrefs::SetInt(c.args[2].word, static_cast<int>(c.args[3].integer));
    return true;
}

bool DeletePref(ScriptSession&, const ScriptCommand& c) {
    engine::PlayerPrefs::DeleteKey(c.args[2].word);
    return true;
}

bool ExpectPref(ScriptSession& s, const ScriptCommand& c) {
    const std::string& key = c.args[2].word;
    const ArgValue& want = c.args[3];
    bool present = engine::PlayerPrefs::HasKey(key);
    // With `absent` the key must not exist, and a stored 0 does not satisfy that. With a number
    // the key must exist, so a missing key does not pass for VALUE 0.
    bool holds = want.isOrWord ? !present : present && engine::PlayerPrefs::GetInt(key, 0) == want.integer;
    if (holds) return true;
    return s.Fail(c, "pref " + key + " " + want.word, PrefValue(key));
}

// Compares the active scene's name at this moment, however long ago it loaded, whereas WaitScene
// wants a load that comes after it begins.
bool ExpectScene(ScriptSession& s, const ScriptCommand& c) {
    const std::string& scene = c.args[2].word;
    if (s.world().activeSceneName() == scene) return true;
    return s.Fail(c, "scene " + scene, "scene " + s.world().activeSceneName());
}

// A single look that runs no frame. The second command word, active or inactive, goes into the
// message, so one body serves both commands; a missing object fails either of them.
bool ExpectActivity(ScriptSession& s, const ScriptCommand& c, bool wantActive) {
    const std::string& name = c.args[2].word;
    const std::string& what = c.args[1].word;
    engine::GameObject* object = nullptr;
    if (!s.FindOrFail(c, name, object)) return false;
    if (!object) return s.Fail(c, name + " " + what, "no such object");
    bool active = object->activeInHierarchy();
    if (active == wantActive) return true;
    return s.Fail(c, name + " " + what, active ? "active" : "inactive");
}

bool ExpectActive(ScriptSession& s, const ScriptCommand& c) { return ExpectActivity(s, c, true); }
bool ExpectInactive(ScriptSession& s, const ScriptCommand& c) { return ExpectActivity(s, c, false); }

bool ExpectText(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    const std::string& want = c.args[3].word;
    engine::GameObject* object = nullptr;
    if (!s.FindOrFail(c, name, object)) return false;
    if (!object) return s.Fail(c, "text " + Quote(want) + " on " + name, "no such object");
    std::string text;
    // An object without a label is reported apart from a label that reads differently, since the
    // first usually calls for another NAME and the second for another TEXT.
    if (!ReadText(*object, text)) return s.Fail(c, "text " + Quote(want) + " on " + name, "no text label");
    if (text == want) return true;
    return s.Fail(c, "text " + Quote(want), Quote(text));
}

bool ExpectTimeScale(ScriptSession& s, const ScriptCommand& c) {
    double got = s.world().time().timeScale;
    // A 0.1 that has passed through a float differs from the double 0.1 by about 1.5e-9, which an
    // exact comparison would refuse.
    if (std::fabs(got - c.args[2].number) <= 1e-6) return true;
    return s.Fail(c, "timescale " + c.args[2].word, FormatNumber(got));
}

// Gives the first line that contains the text, or null. The pointer leads into the session's log,
// so use it before the log is cleared or grows. An empty text is found in whatever line comes
// first.
const std::string* FindLogLine(ScriptSession& s, const std::string& text) {
    for (const auto& line : s.log())
        if (line.find(text) != std::string::npos) return &line;
    return nullptr;
}

bool ExpectLog(ScriptSession& s, const ScriptCommand& c) {
    const std::string& text = c.args[2].word;
    return FindLogLine(s, text) ? true : s.Fail(c, "a log line containing " + Quote(text), "none");
}

bool ExpectNoLog(ScriptSession& s, const ScriptCommand& c) {
    const std::string& text = c.args[2].word;
    const std::string* hit = FindLogLine(s, text);
    return hit ? s.Fail(c, "no log line containing " + Quote(text), Quote(*hit)) : true;
}

// Error lines are the ones the log writes with the "[error] " prefix.
bool ExpectNoErrorExcept(ScriptSession& s, const ScriptCommand& c) {
    const std::string& allowed = c.args[2].word;
    // Formatting an empty message yields just the prefix, so this test follows the logger's own
    // form. Only a line that begins with it counts; the same characters further along do not.
    const std::string prefix = engine::Log::Format(engine::LogLevel::Error, "");
    for (const auto& line : s.log())
        if (line.starts_with(prefix) && line.find(allowed) == std::string::npos)
            return s.Fail(c, "no error line other than ones containing " + Quote(allowed), Quote(line));
    return true;
}

bool ExpectUrl(ScriptSession& s, const ScriptCommand& c) {
    const std::string& want = c.args[2].word;
    const auto& opened = s.world().application().openedUrls();
    // Compares whole strings, unlike the log checks, which accept the text anywhere in a line.
    if (std::find(opened.begin(), opened.end(), want) != opened.end()) return true;
    std::string list;
    for (const auto& url : opened) list += (list.empty() ? "" : ", ") + Quote(url);
    return s.Fail(c, "url " + Quote(want) + " opened", list.empty() ? "none" : list);
}

bool ExpectSound(ScriptSession& s, const ScriptCommand& c) {
    const std::string& want = c.args[2].word;
    const auto* audio = s.world().GetSystem<engine::AudioSystem>();
    // Without an audio system the check fails and the message lists none.
    if (audio && audio->Played(want)) return true;
    // Lists each clip once, in order of first start. Searching with the quotes included keeps
    // `hit` from being found inside "big_hit" and left out.
    std::string list;
    if (audio)
        for (const auto& start : audio->record())
            if (list.find(Quote(start.clip)) == std::string::npos) list += (list.empty() ? "" : ", ") + Quote(start.clip);
    return s.Fail(c, "sound " + Quote(want) + " started", list.empty() ? "none" : list);
}

bool ClearSounds(ScriptSession& s, const ScriptCommand&) {
    // A game without an audio system has no record to empty, so the command succeeds there as
    // well.
    if (auto* audio = s.world().GetSystem<engine::AudioSystem>()) audio->ClearRecord();
    return true;
}

// The names of the accepted analytics events, each once, in order of first acceptance.
std::string AcceptedNames(ScriptSession& s) {
    std::vector<std::string> names;
    for (const auto& event : s.host().analytics().events())
        if (std::find(names.begin(), names.end(), event.name) == names.end()) names.push_back(event.name);
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "" : ", ") + Quote(name);
    return list.empty() ? "none" : list;
}

bool ExpectEvent(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    // A failure lists the names that were accepted, which makes a misspelt NAME easy to spot.
    return s.host().analytics().Count(name) > 0 ? true : s.Fail(c, "event " + Quote(name) + " accepted", AcceptedNames(s));
}

bool ExpectEvents(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    const long long want = c.args[3].integer;
    const int got = s.host().analytics().Count(name);
    // The count must be exact, neither fewer nor more, so N = 0 asks the same as `expect
    // no-event`.
    return got == want ? true
                       : s.Fail(c, std::to_string(want) + " events " + Quote(name) + " accepted", std::to_string(got));
}

bool ExpectNoEvent(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    const int got = s.host().analytics().Count(name);
    return got == 0 ? true : s.Fail(c, "no event " + Quote(name) + " accepted", std::to_string(got));
}

bool ClearEvents(ScriptSession& s, const ScriptCommand&) {
    s.host().analytics().ClearEvents();
    return true;
}

// The analytics commands take effect before the launch (ScenarioRunner applies them).
bool AppliedBeforeLaunch(ScriptSession&, const ScriptCommand&) { return true; }

bool ClearLog(ScriptSession& s, const ScriptCommand&) {
    s.log().clear();
    return true;
}

bool ClearUrls(ScriptSession& s, const ScriptCommand&) {
    s.world().application().ClearOpenedUrls();
    return true;
}

// Flushes each line so that it is out before a later failure is written to the other stream.
// Returns true so that a print command can end with this call.
bool PrintLine(ScriptSession& s, const std::string& line) {
    s.out() << line << "\n";
    s.out().flush();
    return true;
}

bool PrintPref(ScriptSession& s, const ScriptCommand& c) {
    const std::string& key = c.args[2].word;
    return PrintLine(s, "pref " + key + " " + PrefValue(key));
}

bool PrintText(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    engine::GameObject* object = nullptr;
    if (!s.FindOrFail(c, name, object)) return false;
    std::string text;
    // The null test comes first and keeps ReadText from being given a missing object; the message
    // then tells the two cases apart.
    if (!object || !ReadText(*object, text)) return s.Fail(c, "a text label on " + name, object ? "none" : "no such object");
    return PrintLine(s, "text " + name + " " + text);
}

bool PrintScene(ScriptSession& s, const ScriptCommand&) { return PrintLine(s, "scene " + s.world().activeSceneName()); }

bool PrintTimeScale(ScriptSession& s, const ScriptCommand&) {
    return PrintLine(s, "timescale " + FormatNumber(s.world().time().timeScale));
}

bool PrintClock(ScriptSession& s, const ScriptCommand&) {
    return PrintLine(s, "clock " + FormatNumber(s.world().time().unscaledTime));
}

bool ClockForward(ScriptSession& s, const ScriptCommand& c) {
    // No frame is advanced here, so follow it with `run` or `frames` when the game needs frames to
    // notice the change. The row's lower bound of 0 keeps a script from moving the calendar back.
    s.host().MoveCalendarForward(c.args[2].number);
    return true;
}

bool PauseApp(ScriptSession& s, const ScriptCommand&) {
    s.host().SetPaused(true);
    return true;
}

bool ResumeApp(ScriptSession& s, const ScriptCommand&) {
    s.host().SetPaused(false);
    return true;
}

bool Quit(ScriptSession& s, const ScriptCommand&) {
    // Quitting counts as success; it is the session's ended flag, not the return value, that tells
    // the rest to stop.
    s.Quit();
    return true;
}

}  // namespace

// Built on the first call and unchanged afterwards, which keeps the row pointers in ScriptCommand
// valid. Row order is the order of the help, and the first row that fits wins. Actions read
// arguments by index, so adding or moving a word in a row means changing its action too. Fixed
// choices such as `ok` and `fail` are rows of their own, which lets CheckCommand answer a wrong
// word with the list of right ones.
const std::vector<CommandRow>& CommandTable() {
    static const std::vector<CommandRow> rows = {
        {{W("run"), Seconds()}, "advance SECONDS of real time, in whole frames", RunSeconds},
        {{W("frames"), Count("N", 0, kMaxFramesPerCommand)}, "advance N frames", RunFrames},
        {{W("wait"), W("active"), Name(), Seconds()}, "advance until NAME is active in the hierarchy; fail after SECONDS", WaitActive},
        {{W("wait"), W("inactive"), Name(), Seconds()}, "advance until NAME exists and is inactive; fail after SECONDS", WaitInactive},
        {{W("wait"), W("scene"), Name(), Seconds()}, "advance until scene NAME is loaded after this command begins; fail after SECONDS", WaitScene},
        {{W("tap"), Name()}, "tap the button of NAME as a player would", Tap},
        {{W("goto"), W("pickup")}, "steer the current player to the level's pick-up until it touches it; fail after 180 s of game time", Goto},
        {{W("goto"), W("drop")}, "steer the current player to the level's drop point until it touches it; fail after 180 s of game time", Goto},
        {{W("goto"), W("water")}, "steer the current player into the nearest water until it touches it; fail after 180 s of game time", Goto},
        {{W("goto"), W("marker")}, "steer the current player to the nearest landing marker until it touches it; fail after 180 s of game time", Goto},
        {{W("set"), W("pref"), Key(), Integer("VALUE", kInt32Min, kInt32Max)}, "write a preference now", SetPref},
        {{W("delete"), W("pref"), Key()}, "delete a preference now", DeletePref},
        {{W("expect"), W("pref"), Key(), Integer("VALUE", kInt32Min, kInt32Max, "absent")}, "the stored value", ExpectPref},
        {{W("expect"), W("scene"), Name()}, "the name of the scene loaded last", ExpectScene},
        {{W("expect"), W("active"), Name()}, "NAME exists and is active in the hierarchy", ExpectActive},
        {{W("expect"), W("inactive"), Name()}, "NAME exists and is not active in the hierarchy", ExpectInactive},
        {{W("expect"), W("text"), Name(), Text()}, "the label of NAME (or of its nearest descendant with one) reads TEXT", ExpectText},
        {{W("expect"), W("timescale"), Number("NUMBER", 0, 100)}, "the time scale, within 1e-6", ExpectTimeScale},
        {{W("expect"), W("log"), Text()}, "a log line since the launch or the last clear log contains TEXT", ExpectLog},
        {{W("expect"), W("no-log"), Text()}, "no log line since the launch or the last clear log contains TEXT", ExpectNoLog},
        {{W("expect"), W("no-error-except"), Text()},
         "every error line since the launch or the last clear log contains TEXT", ExpectNoErrorExcept},
        {{W("expect"), W("url"), Text()}, "the game asked to open exactly TEXT since the launch or the last clear urls", ExpectUrl},
        {{W("expect"), W("sound"), Name()}, "a clip named NAME started playing since the launch or the last clear sounds", ExpectSound},
        {{W("expect"), W("event"), Name()}, "the analytics service accepted an event NAME since the launch or the last clear events", ExpectEvent},
        {{W("expect"), W("events"), Name(), Count("N", 0, kMaxFramesPerCommand)},
         "the analytics service accepted exactly N events NAME since the launch or the last clear events", ExpectEvents},
        {{W("expect"), W("no-event"), Name()}, "the analytics service accepted no event NAME since the launch or the last clear events", ExpectNoEvent},
        {{W("analytics"), W("ready")},
         "the analytics service reports ready at once (before any command that runs frames)", AppliedBeforeLaunch},
        {{W("analytics"), W("fail"), Name()},
         "the analytics service's readiness check fails at once with status NAME (before any command that runs frames)",
         AppliedBeforeLaunch},
        {{W("clear"), W("log")}, "forget the log lines recorded so far", ClearLog},
        {{W("clear"), W("urls")}, "forget the URLs opened so far", ClearUrls},
        {{W("clear"), W("sounds")}, "forget the sounds started so far", ClearSounds},
        {{W("clear"), W("events")}, "forget the analytics events accepted so far", ClearEvents},
        {{W("print"), W("pref"), Key()}, "print \"pref KEY VALUE\" (or \"pref KEY absent\")", PrintPref},
        {{W("print"), W("text"), Name()}, "print \"text NAME TEXT\"", PrintText},
        {{W("print"), W("scene")}, "print \"scene NAME\"", PrintScene},
        {{W("print"), W("timescale")}, "print \"timescale NUMBER\"", PrintTimeScale},
        {{W("print"), W("clock")}, "print \"clock SECONDS\": the virtual clock, the time --screenshot reads", PrintClock},
        {{W("clock"), W("forward"), Number("HOURS", 0, kMaxClockHours)},
         "move the calendar clock the game reads forward by HOURS, running no frame", ClockForward},
        {{W("ad"), W("interstitial"), W("ready")}, "the ad SDK has an interstitial ready now, and later loads fill", AdInterstitial},
        {{W("ad"), W("interstitial"), W("none")}, "the ad SDK has no interstitial, and later loads fail", AdInterstitial},
        {{W("ad"), W("rewarded"), W("ready")}, "the ad SDK has a rewarded video available", AdRewarded},
        {{W("ad"), W("rewarded"), W("none")}, "the ad SDK has no rewarded video", AdRewarded},
        {{W("ad"), W("banner"), W("ok")}, "banner loads succeed", AdBanner},
        {{W("ad"), W("banner"), W("fail")}, "banner loads fail", AdBanner},
        {{W("ad"), W("viewer"), W("finish"), Seconds()}, "the viewer watches a shown ad to its end after SECONDS of real time", AdViewer},
        {{W("ad"), W("viewer"), W("close"), Seconds()}, "the viewer closes a shown ad after SECONDS of real time (no reward)", AdViewer},
        {{W("ad"), W("viewer"), W("manual")}, "a shown ad stays until ad finish or ad close", AdViewer},
        {{W("ad"), W("finish")}, "finish the ad on screen (a rewarded one grants its reward); fails without one", AdFinish},
        {{W("ad"), W("close")}, "close the ad on screen early (no reward); fails without one", AdClose},
        {{W("expect"), W("interstitial"), Name()}, "an interstitial was shown at placement NAME since the launch or the last clear ads", ExpectInterstitial},
        {{W("expect"), W("no-interstitial")}, "no interstitial was shown since the launch or the last clear ads", ExpectNoInterstitial},
        {{W("expect"), W("rewarded"), Name()}, "a rewarded video was shown at placement NAME since the launch or the last clear ads", ExpectRewarded},
        {{W("expect"), W("banner"), W("displayed")}, "the banner is loaded and displayed", ExpectBanner},
        {{W("expect"), W("banner"), W("hidden")}, "the banner is not displayed (hidden, or not loaded)", ExpectBanner},
        {{W("clear"), W("ads")}, "forget the ads shown so far", ClearAds},
        {{W("pause"), W("app")}, "the application's pause notice", PauseApp},
        {{W("resume"), W("app")}, "the application's resume notice", ResumeApp},
        {{W("quit")}, "quit as the platform does; the script ends there", Quit},
    };
    return rows;
}

// Joins the tokens with spaces and adds an alternative word after a bar, as in `expect pref KEY
// VALUE|absent`.
std::string UsageOf(const CommandRow& row) {
    std::string usage;
    for (const ArgSpec& argSpec : row.args) {
        if (!usage.empty()) usage += ' ';
        usage += argSpec.token;
        if (!argSpec.orWord.empty()) usage += "|" + argSpec.orWord;
    }
    return usage;
}

// Scores each row by how many of its leading words the line matches, then looks only at the rows
// with the best score. Those whose fixed words are all there go to Match, the others serve the
// error message. On false, problem holds the reason and the command's row and arguments are
// untouched. The line needs at least one word, because words[0] is read below.
bool CheckCommand(const std::string& line, double frameSeconds, ScriptCommand& command, std::string& problem) {
    assert(frameSeconds > 0 && "the frame length is positive");
    std::vector<Token> tokens = Tokenize(line);
    assert(!tokens.empty() && "blank lines are skipped before the check");
    std::vector<std::string> words;
    for (const Token& t : tokens) words.push_back(line.substr(t.begin, t.end - t.begin));

    const auto& table = CommandTable();
    std::vector<size_t> matched(table.size());
    size_t best = 0;
    // The assignment inside max stores each row's score while the highest is being found; the
    // second loop needs both.
    for (size_t i = 0; i < table.size(); ++i) best = std::max(best, matched[i] = MatchedLeadingWords(table[i], words));
    if (best == 0) {
        // Escaping makes a stray control byte visible: a word that ends in a carriage return is
        // shown with `\r`.
        problem = "unknown command " + Quote(EscapeControlBytes(words[0]));
        return false;
    }

    // The rows whose command words the line gives in full; the first one's problem is reported.
    std::string firstProblem;
    std::vector<const CommandRow*> partial;
    for (size_t i = 0; i < table.size(); ++i) {
        if (matched[i] != best) continue;
        // This row wants another fixed word where the line has ended or has a different one, so
        // its arguments cannot be read.
        if (LeadingWords(table[i]) > best) {
            partial.push_back(&table[i]);
            continue;
        }
        std::string rowProblem;
        if (Match(table[i], line, tokens, words, frameSeconds, command, rowProblem)) return true;
        // A row with all its fixed words goes ahead of the partial ones: `expect pref coins` is
        // answered with that row's usage, not with a list of words.
        if (firstProblem.empty()) firstProblem = rowProblem;
    }
    if (!firstProblem.empty()) {
        problem = firstProblem;
        return false;
    }

    // The line stops short of a command's words, or goes on with a word no command has there.
    std::string head;
    for (size_t i = 0; i < best; ++i) head += (i ? " " : "") + words[i];
    if (words.size() > best) {
        std::vector<std::string> known;
        // Rows can share the next word: after `expect`, banner occurs in two rows but is listed
        // once.
        for (const CommandRow* row : partial)
            if (std::find(known.begin(), known.end(), row->args[best].token) == known.end())
                known.push_back(row->args[best].token);
        // `ad viewer 5` matches two words and gives: unknown command "ad viewer 5" (ad viewer
        // takes finish, close, manual).
        problem = "unknown command " + Quote(EscapeControlBytes(head + " " + words[best])) + " (" + head + " takes";
        for (size_t i = 0; i < known.size(); ++i) problem += (i ? ", " : " ") + known[i];
        problem += ")";
    } else {
        // The line ended too soon. `goto` alone gives: usage: goto pickup | goto drop | goto water
        // | goto marker.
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
        // Pads the usage to 34 characters so that the meanings line up: `run SECONDS` has 11 and
        // gets 23 spaces. A usage of 34 or more still gets one space, which keeps it apart from
        // its meaning.
        help += "  " + usage + std::string(usage.size() < 34 ? 34 - usage.size() : 1, ' ') + row.meaning + "\n";
        for (const ArgSpec& argSpec : row.args) {
            if (argSpec.kind == ArgKind::Word) continue;
            std::string range = "  " + argSpec.token + ": " + Describe(argSpec, frameSeconds) + "\n";
            // Whole lines are compared, so NAME is explained once, while a token used with two
            // different ranges would get a line for each.
            if (std::find(ranges.begin(), ranges.end(), range) == ranges.end()) ranges.push_back(range);
        }
    }
    help += "arguments:\n";
    for (const auto& range : ranges) help += range;
    return help;
}

// Keeps a message on one line whatever bytes it quotes: 0x1B becomes `\x1B`. Bytes from 0x80 up
// pass unchanged, so UTF-8 stays readable. Backslashes are not doubled, so the result is for
// reading and cannot be turned back for certain.
std::string EscapeControlBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b != 0x7F) {
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        }
    }
    return out;
}

// ---- ScriptSession

ScriptSession::ScriptSession(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

// Stores the host's address, so the host must outlive the commands that use it. Clearing ended_
// lets the same session run again after a script that quit.
void ScriptSession::Begin(GameHost& host, double frameSeconds, const std::string& fileName) {
    host_ = &host;
    frameSeconds_ = frameSeconds;
    fileName_ = fileName;
    ended_ = false;
}

// The game's own quit request is looked at after each frame and ends the session just as the
// `quit` command does. A loop that calls this must therefore test ended() before going on.
void ScriptSession::Advance() {
    host_->Frame(frameSeconds_);
    if (host_->world().application().quitRequested()) Quit();
}

// Counts a part frame as a whole one: 0.05 s in frames of 0.02 s is 2.5, so 3 frames. Taking off
// 1e-6 first keeps rounding noise from adding a frame, so a quotient of 30.0000000001 gives 30.
long long ScriptSession::FramesFor(double seconds) const {
    double frames = std::ceil(seconds / frameSeconds_ - 1e-6);
    // One frame of slack allows for rounding in the division when SECONDS sits right at the limit;
    // the clamp below brings the count back to it.
    assert(frames <= static_cast<double>(kMaxFramesPerCommand) + 1 && "SECONDS beyond the frame limit passed the check");
    return static_cast<long long>(std::clamp(frames, 0.0, static_cast<double>(kMaxFramesPerCommand)));
}

void ScriptSession::Quit() {
    host_->Quit();
    ended_ = true;
}

// Returns false so that an action can end with `return s.Fail(...)`. A message reads `demo.txt:12:
// expected pref coins 5, got absent`. expected is escaped because it can hold a TEXT whose `\n`
// Unescape has made a real line break. The line number comes from command.line, which CheckCommand
// does not fill in.
bool ScriptSession::Fail(const ScriptCommand& command, const std::string& expected, const std::string& got) {
    err_ << fileName_ << ":" << command.line << ": expected " << EscapeControlBytes(expected) << ", got " << got << "\n";
    return false;
}

// Active objects take precedence over inactive ones: with one active and two inactive matches, the
// active one is found. Two active matches fill ambiguity with `2 active objects: ` and their
// paths, and inactive matches are considered only when none is active. No match leaves ambiguity
// empty and sets no object.
ScriptSession::Found ScriptSession::Find(const std::string& name) {
    Found found;
    std::vector<engine::GameObject*> all = FindByPath(world(), name);
    std::vector<engine::GameObject*> active;
    for (auto* o : all)
        if (o->activeInHierarchy()) active.push_back(o);
    const auto& pick = active.empty() ? all : active;
    if (pick.size() == 1) {
        found.object = pick[0];
    } else if (pick.size() > 1) {
        std::string list;
        for (auto* o : pick) list += (list.empty() ? "" : ", ") + o->Path();
        found.ambiguity = std::to_string(pick.size()) + " " + (active.empty() ? "inactive" : "active") + " objects: " + list;
    }
    return found;
}

// Fails only for an ambiguous name, and then leaves object unwritten. A name that matches nothing
// returns true with object null, so the caller must test it and can word that failure to suit its
// command.
bool ScriptSession::FindOrFail(const ScriptCommand& command, const std::string& name, engine::GameObject*& object) {
    Found found = Find(name);
    if (!found.ambiguity.empty()) return Fail(command, "one object named " + name, found.ambiguity);
    object = found.object;
    return true;
}

}  // namespace app
