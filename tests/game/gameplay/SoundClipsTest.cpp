/*
 * Checks how SoundClips turns a JSON document of synthesis recipes into one named audio clip for
 * each field of SoundController. Documents come from the shipped file through Load or from text
 * through Parse, and the tests then read clips by field name, look at their samples and compare
 * the captured log. Samples are made on first reading unless Fill::Now is asked for, so checks of
 * filled() have to run before anything touches samples(). A recipe that cannot be used still
 * yields a clip, a short beep, and its field is listed in fallbacks().
 */
#include "game/gameplay/SoundClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::ScopedLogCapture;

// HR_SOURCE_DIR is a macro that must expand to a string literal giving the source tree's root.
const std::string kShipped = std::string(HR_SOURCE_DIR) + "/assets/audio/clips.json";

// A document whose recipes are all valid sweeps, with `name`'s recipe replaced by `recipe`
// (or left out when `recipe` is empty).
std::string DocumentWith(const std::string& name, const std::string& recipe) {
    std::string clips;
    // Walks the controller's own field list, so a clip field added later gets a valid recipe here
    // without a change to the tests.
    for (const auto& field : SoundController::ClipFields()) {
        const std::string n(field.name);
        std::string r = n == name ? recipe : R"({"wave": "sine", "from": 440, "to": 660, "seconds": 0.1})";
        // Skips before the comma is added, so leaving a recipe out still gives well-formed JSON.
        if (r.empty()) continue;
        if (!clips.empty()) clips += ", ";
        clips += "\"" + n + "\": " + r;
    }
    return "{\"clips\": {" + clips + "}}";
}

// Knows a beep by its length alone, 0.12 seconds within a millisecond. The default sweep above
// lasts 0.1 seconds and so is never taken for one; a test recipe of 0.12 seconds would be. A null
// clip counts as no beep.
bool IsBeep(const SoundController::Clip& clip) {
    return clip && std::abs(clip->length() - 0.12) < 1e-3;
}

// The shipped file has to load without a fallback and without a single log line. Each unexpected
// line is reported with its text, so a failure names the recipe at fault.
TEST(SoundClipsTest, TheShippedRecipesMakeEveryClipUnderItsFieldsName) {
    ScopedLogCapture log;
    const SoundClips clips = SoundClips::Load(kShipped);
    EXPECT_TRUE(clips.fallbacks().empty());
    for (const auto& line : log.lines()) ADD_FAILURE() << "unexpected log line: " << line.text;
    for (const auto& field : SoundController::ClipFields()) {
        const auto clip = clips.Get(field.name);
        ASSERT_NE(clip, nullptr) << field.name;
        EXPECT_EQ(clip->name(), field.name);
        const bool music = field.name == "menuMusic" || field.name == "ingameMusic";
        // Loops are a few seconds of melody; clicks, ticks and hits are short.
        if (music) {
            EXPECT_GT(clip->length(), 2.0) << field.name;
        }
        if (field.name == "btnClickSound" || field.name == "cashCountSound") {
            EXPECT_LT(clip->length(), 0.2) << field.name;
        }
        // The peak is the largest signed sample, not the largest magnitude. The clip must have
        // samples, because the result of max_element is read directly.
        const float peak = *std::max_element(clip->samples().begin(), clip->samples().end());
        EXPECT_GT(peak, 0.05f) << field.name << " is audible";
    }
}

// The first loop asks each clip whether it is filled before anything reads samples, as reading
// them would make the clip. The second load makes its clips at once and serves as the reference.
TEST(SoundClipsTest, TheShippedClipsAreMadeOnlyWhenReadAndAreTheBytesTheyAreWhenMadeAtOnce) {
    const SoundClips lazy = SoundClips::Load(kShipped);
    for (const auto& field : SoundController::ClipFields())
        EXPECT_FALSE(lazy.Get(field.name)->filled()) << field.name << " was synthesised at load";
    const SoundClips now = SoundClips::Load(kShipped, engine::AudioClip::Fill::Now);
    for (const auto& field : SoundController::ClipFields()) {
        SCOPED_TRACE(field.name);
        const auto later = lazy.Get(field.name);
        const auto made = now.Get(field.name);
        ASSERT_TRUE(made->filled());
        EXPECT_EQ(later->name(), made->name());
        // Compared before the lazy clip's samples are read below, so its count must come from the
        // recipe and not from finished audio.
        EXPECT_EQ(later->sampleCount(), made->samples().size()) << "the length known at load is the length made";
        EXPECT_DOUBLE_EQ(later->length(), made->length());
        const auto& a = later->samples();
        const auto& b = made->samples();
        ASSERT_EQ(a.size(), b.size());
        // Compares bytes and not values, so even 0.0 against -0.0 would count as a difference. The
        // sizes are asserted equal first, which keeps the read within both buffers.
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    }
}

// Each entry of ClipFields pairs a name with a pointer to a member, so one loop reaches every clip
// field. Comparing names as well catches a clip assigned to the wrong field.
TEST(SoundClipsTest, AssignToFillsEveryFieldOfTheController) {
    engine::World world;
    auto* sound = world.CreateObject("SoundController").AddComponent<SoundController>();
    const SoundClips clips = SoundClips::Load(kShipped);
    clips.AssignTo(*sound);
    for (const auto& field : SoundController::ClipFields()) {
        ASSERT_NE(sound->*field.field, nullptr) << field.name;
        EXPECT_EQ((sound->*field.field)->name(), field.name);
    }
}

// Each case writes the same melody twice and compares the sound. A4 is 440 Hz, an octave doubles
// or halves it to 880 or 220, C# and Db are one pitch, and a rest equals a pitch of 0.
TEST(SoundClipsTest, NoteNamesAreEqualTemperedPitchesAndRestsAreSilent) {
    struct Case {
        const char* named;
        const char* hz;
    };
    const Case cases[] = {
        {R"([["A4", 0.1]])", R"([[440, 0.1]])"},
        {R"([["A5", 0.1], ["A3", 0.1]])", R"([[880, 0.1], [220, 0.1]])"},
        {R"([["C#4", 0.1]])", R"([["Db4", 0.1]])"},
        {R"([["rest", 0.1]])", R"([[0, 0.1]])"},
    };
    for (const Case& c : cases) {
        const auto a = SoundClips::Parse(DocumentWith("menuMusic", std::string(R"({"wave": "sine", "notes": )") + c.named + "}"), "a");
        const auto b = SoundClips::Parse(DocumentWith("menuMusic", std::string(R"({"wave": "sine", "notes": )") + c.hz + "}"), "b");
        ASSERT_TRUE(a.fallbacks().empty()) << c.named;
        ASSERT_TRUE(b.fallbacks().empty()) << c.hz;
        const auto& sa = a.Get("menuMusic")->samples();
        const auto& sb = b.Get("menuMusic")->samples();
        ASSERT_EQ(sa.size(), sb.size()) << c.named;
        double diff = 0;
        // Keeps the largest difference at a single sample, so one wrong stretch cannot be averaged
        // away. The tolerance leaves room for rounding in the computed pitches.
        for (size_t i = 0; i < sa.size(); ++i) diff = std::max(diff, static_cast<double>(std::abs(sa[i] - sb[i])));
        EXPECT_LT(diff, 1e-3) << c.named << " against " << c.hz;
    }
    // C4 is 261.63 Hz, not the same as A4.
    const auto c4 = SoundClips::Parse(DocumentWith("menuMusic", R"({"wave": "sine", "notes": [["C4", 0.1]]})"), "c");
    // Guards the cases above: if names were ignored and all notes sounded alike, those comparisons
    // of equal melodies could still pass.
    const auto a4 = SoundClips::Parse(DocumentWith("menuMusic", R"({"wave": "sine", "notes": [["A4", 0.1]]})"), "d");
    EXPECT_NE(c4.Get("menuMusic")->samples(), a4.Get("menuMusic")->samples());
    const auto rest = SoundClips::Parse(DocumentWith("menuMusic", R"({"wave": "sine", "notes": [["rest", 0.2]]})"), "e");
    for (float s : rest.Get("menuMusic")->samples()) ASSERT_EQ(s, 0.0f);
}

// Each bad recipe replaces only that of "enemyShoot", so the one fallback and the one log line
// must both concern that field, while "playerShoot" keeps its valid sweep.
TEST(SoundClipsTest, AMissingOrBadRecipeIsOneLogLineAndABeepWhileTheOthersAreMade) {
    struct Case {
        const char* recipe;  // "" leaves it out
        const char* why;
    };
    // The second member is a part of the message the recipe must produce. Notes, layers and tracks
    // are counted from 1 there, so a bad second note reads "note 2". Limits also apply to sums:
    // two notes of 20 seconds make 40, over the 30 allowed, though each alone would fit. A
    // \"wave\" of the wrong type is reported like a missing one.
    const Case cases[] = {
        {"", "no recipe"},
        {R"("beep")", "not an object"},
        {R"({"from": 440, "to": 660, "seconds": 0.1})", "no \"wave\""},
        {R"({"wave": "organ", "from": 440, "to": 660, "seconds": 0.1})", "\"wave\" is not"},
        {R"({"wave": 3, "from": 440, "to": 660, "seconds": 0.1})", "no \"wave\""},
        {R"({"wave": "sine"})", "neither"},
        {R"({"wave": "sine", "notes": [["A4", 0.1]], "from": 440})", "both"},
        {R"({"wave": "sine", "from": 440, "to": 660})", "no \"seconds\""},
        {R"({"wave": "sine", "from": "440", "to": 660, "seconds": 0.1})", "\"from\" is not a number"},
        {R"({"wave": "sine", "from": 440, "to": 90000, "seconds": 0.1})", "\"to\" is not a number"},
        {R"({"wave": "sine", "from": 440, "to": 660, "seconds": 0})", "\"seconds\" is 0"},
        {R"({"wave": "sine", "from": 440, "to": 660, "seconds": 31})", "\"seconds\" is not a number"},
        {R"({"wave": "sine", "from": 440, "to": 660, "seconds": 0.1, "seed": -1})", "\"seed\""},
        {R"({"wave": "sine", "notes": []})", "\"notes\" is not a list"},
        {R"({"wave": "sine", "notes": {"A4": 0.1}})", "\"notes\" is not a list"},
        {R"({"wave": "sine", "notes": [["A4"]]})", "note 1 is not [pitch, seconds]"},
        {R"({"wave": "sine", "notes": [["A4", 0.1], ["H4", 0.1]]})", "note 2: the pitch"},
        {R"({"wave": "sine", "notes": [["A9", 0.1]]})", "note 1: the pitch"},
        {R"({"wave": "sine", "notes": [[-5, 0.1]]})", "note 1: the pitch"},
        {R"({"wave": "sine", "notes": [["A4", -0.1]]})", "note 1: the length"},
        {R"({"wave": "sine", "notes": [["A4", "long"]]})", "note 1: the length"},
        {R"({"wave": "sine", "notes": [["A4", 20], ["B4", 20]]})", "more than 30 s"},
        {R"({"wave": "sine", "sustain": 2, "notes": [["A4", 0.1]]})", "\"sustain\""},
        {R"({"layers": []})", "\"seconds\""},
        {R"({"seconds": 0.2, "layers": []})", "\"layers\" is not a list"},
        {R"({"seconds": 0.2, "loop": 1, "layers": [{}]})", "\"loop\" is not true or false"},
        {R"({"seconds": 0.2, "layers": [{"wave": "organ"}]})", "layer 1: \"wave\" is not"},
        {R"({"seconds": 0.2, "layers": [{}, {"gain": 3}]})", "layer 2: \"gain\" is not a number"},
        {R"({"seconds": 0.2, "layers": [{"filter": {"type": "notch"}}]})", "layer 1: filter: \"type\" is not"},
        {R"({"seconds": 0.2, "layers": [{"filter": {"type": "lowpass", "cutoff": 1}}]})", "layer 1: filter: \"cutoff\""},
        {R"({"seconds": 0.2, "layers": [{"envelope": {"sustain": 2}}]})", "layer 1: envelope: \"sustain\""},
        {R"({"seconds": 0.2, "layers": [{"vibrato": [5]}]})", "layer 1: \"vibrato\" is not"},
        {R"({"song": 5})", "\"song\" is not an object"},
        {R"({"song": {"bpm": 5, "tracks": [{"pattern": "C4"}]}})", "song: \"bpm\""},
        {R"({"song": {"steps": 1024, "bpm": 20, "tracks": [{"pattern": "C4"}]}})", "song: longer than 30 s"},
        {R"({"song": {"tracks": []}})", "song: \"tracks\" is not a list"},
        {R"({"song": {"tracks": [{"wave": "sine"}]}})", "song: track 1: no \"pattern\""},
        {R"({"song": {"tracks": [{"pattern": "C4 . Q9"}]}})", "song: track 1: step \"Q9\""},
        {R"({"song": {"tracks": [{"pattern": "C4", "drop": [0, 1]}]}})", "song: track 1: \"drop\""},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count of one line is not mixed with lines from
        // earlier recipes.
        ScopedLogCapture log;
        const SoundClips clips = SoundClips::Parse(DocumentWith("enemyShoot", c.recipe), "clips.json");
        EXPECT_EQ(clips.fallbacks(), std::vector<std::string>{"enemyShoot"}) << c.recipe;
        // Stops the test on a wrong count, because the lines after it index the first entry.
        ASSERT_EQ(log.lines().size(), 1u) << c.recipe;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(log.Contains("SoundClips: clips.json: \"enemyShoot\": ")) << log.lines()[0].text;
        EXPECT_TRUE(log.Contains(c.why)) << c.recipe << " gave: " << log.lines()[0].text;
        EXPECT_TRUE(log.Contains("a short beep instead"));
        EXPECT_FALSE(clips.Get("enemyShoot")->filled()) << "logged at load, made only when read";
        EXPECT_TRUE(IsBeep(clips.Get("enemyShoot"))) << c.recipe;
        EXPECT_EQ(clips.Get("enemyShoot")->name(), "enemyShoot");
        EXPECT_FALSE(IsBeep(clips.Get("playerShoot"))) << "the other recipes are still made";
    }
}

// A fault of the whole document is logged once, not once for each clip, yet every field still gets
// a beep under its own name. Callers therefore find a clip for each field even when the file is
// absent.
TEST(SoundClipsTest, AnUnusableDocumentMakesEveryClipABeepWithOneLogLine) {
    const hrtest::TempDir dir("hr-soundclips");
    const auto big = dir / "big.json";
    // The padding alone is 1,048,576 characters, so the wrapper pushes the file just over the
    // limit. It is otherwise valid JSON with a "clips" object, which leaves size as the only
    // reason to refuse it.
    hrtest::WriteFile(big, "{\"clips\": {}, \"pad\": \"" + std::string(1 << 20, 'x') + "\"}");
    struct Case {
        std::string path;
        std::string text;  // parsed when path is empty
        const char* why;
    };
    const Case cases[] = {
        {"", "not json {", "is not JSON"},
        {"", "", "is not JSON"},
        {"", "[1, 2]", "has no \"clips\" object"},
        {"", R"({"clips": []})", "has no \"clips\" object"},
        {(dir / "absent.json").string(), "", "cannot read"},
        {dir.path().string(), "", "cannot read"},
        {big.string(), "", "larger than 1 MB"},
    };
    for (const Case& c : cases) {
        ScopedLogCapture log;
        // An empty path selects Parse on the text. The other cases go through Load, which also has
        // to cope with a path that names a directory.
        const SoundClips clips = c.path.empty() ? SoundClips::Parse(c.text, "doc.json") : SoundClips::Load(c.path);
        ASSERT_EQ(log.lines().size(), 1u) << c.why;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << log.lines()[0].text;
        EXPECT_TRUE(log.Contains("every clip is a short beep"));
        EXPECT_EQ(clips.fallbacks().size(), SoundController::ClipFields().size());
        for (const auto& field : SoundController::ClipFields()) {
            EXPECT_TRUE(IsBeep(clips.Get(field.name))) << field.name;
            EXPECT_EQ(clips.Get(field.name)->name(), field.name);
        }
    }
}

TEST(SoundClipsTest, ARecipeForNoFieldIsLoggedAndIgnored) {
    ScopedLogCapture log;
    std::string doc = DocumentWith("", "");
    // The document ends in two closing braces, so inserting two characters before the end puts the
    // extra recipe inside the "clips" object and not beside it.
    doc.insert(doc.size() - 2, R"(, "menuMusik": {"wave": "sine", "from": 1, "to": 2, "seconds": 0.1})");
    const SoundClips clips = SoundClips::Parse(doc, "clips.json");
    EXPECT_TRUE(clips.fallbacks().empty());
    EXPECT_EQ(log.Count("\"menuMusik\" is no clip of the sound controller; ignored"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    // Asking for a name that is no clip field gives null and not a beep, so only known names are
    // sure to return a clip.
    EXPECT_EQ(clips.Get("menuMusik"), nullptr);
}


TEST(SoundClipsTest, SongsAreExactLoopsAndPatchesLayerTheirSounds) {
    const SoundClips clips = SoundClips::Parse(
        DocumentWith("menuMusic", R"({"song": {"bpm": 120, "steps": 16, "tracks": [{"wave": "square", "pattern": "C4 . E4 ."}]}})"),
        "clips.json");
    EXPECT_TRUE(clips.fallbacks().empty());
    // At 120 beats a minute a beat lasts 0.5 seconds, and a step, a quarter of that, is 5512.5
    // samples at 44100 Hz. The step is rounded to 5513 before it is multiplied, so the song is a
    // whole number of equal steps: 88208 samples, not 88200.
    EXPECT_EQ(clips.Get("menuMusic")->samples().size(), 16u * 5513u);
    const SoundClips patch = SoundClips::Parse(
        DocumentWith("siren", R"({"seconds": 0.4, "loop": true, "layers": [
            {"wave": "sine", "from": 660, "seconds": 0.2}, {"wave": "sine", "from": 880, "start": 0.2}]})"),
        "clips.json");
    EXPECT_TRUE(patch.fallbacks().empty());
    const auto& s = patch.Get("siren")->samples();
    // 0.4 seconds at 44100 Hz is 17640 samples. Asserted because the counts below read as far as
    // index 16800.
    ASSERT_EQ(s.size(), 17640u);
    // Each half holds its own tone: count the rising zero crossings of each.
    auto crossings = [&](std::size_t from, std::size_t to) {
        int n = 0;
        // A sine rises through zero once in each period, so the count over a window is its
        // frequency times the window's length in seconds.
        for (std::size_t i = from + 1; i < to; ++i) n += s[i - 1] < 0 && s[i] >= 0;
        return n;
    };
    // The tones meet at sample 8820, and both windows of 7000 samples keep clear of that join and
    // of the clip's ends. Integer division gives 104 and 139 expected crossings, and the tolerance
    // of 2 covers the lost fraction and the phase at the window's edges.
    EXPECT_NEAR(crossings(1000, 8000), 660 * 7000 / 44100, 2);
    EXPECT_NEAR(crossings(9800, 16800), 880 * 7000 / 44100, 2);
}

}  // namespace
}  // namespace game
