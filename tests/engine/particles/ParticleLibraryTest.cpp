// The particle content: the game's own file reads cleanly, and each kind of bad value is one
// error line answered with its fallback (the built-in emitter, a left-out attachment, a held
// count).
#include "engine/particles/ParticleLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::particles {
namespace {

// Reads the real asset from the source tree, so an edit to the game's content can fail this test
// without a code change.
TEST(ParticleLibrary, TheGamesFileReadsWithoutFaults) {
    std::vector<std::string> errors;
    const ParticleLibrary lib = LoadParticleLibrary(std::string(HR_SOURCE_DIR) + "/assets/render/particles.json", errors);
    // The streamed part is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The effects game code asks for by name are there.
    for (const char* name : {"sparks", "splash", "splashRing", "fire", "smoke", "jetFlame", "confettiLeft", "coins"})
        EXPECT_GE(lib.Find(name), 0) << name;
    EXPECT_FALSE(lib.attachments.empty());
    int total = 0;
    // Adds up the counts as parsed. Going over the budget would have cut a count and left an error
    // line, which the check above rules out.
    for (const EmitterDesc& d : lib.emitters) total += d.maxCount;
    EXPECT_LE(total, kMaxParticles);
}

TEST(ParticleLibrary, ABadEmitterIsOneLineAndTheBuiltInOneStandsIn) {
    // One bad emitter body and a piece of the message it must cause. A body may hold just one
    // fault, since the loop expects exactly one error.
    struct Case {
        const char* name;
        const char* emitter;  // the body of emitter "e"
        const char* said;
    };
    // A new row needs a value that is wrong in one way. 1e30 still fits a float, so it has to be
    // refused by a bound, not by a test for infinity. Indexes in the messages count from zero: in
    // [1, -2] the bad entry is size[1].
    const Case cases[] = {
        {"rate past the bound", R"({"rate": 100000})", "rate"},
        {"negative burst", R"({"burst": -3})", "burst"},
        {"lifetime too short", R"({"lifetime": 0.001})", "lifetime"},
        {"lifetime min above max", R"({"lifetime": [3, 1]})", "min above max"},
        {"lifetime not a number", R"({"lifetime": "long"})", "lifetime"},
        {"speed infinite in effect", R"({"speed": [1, 1e30]})", "speed"},
        {"spread past a half turn", R"({"spread": 270})", "spread"},
        {"no direction", R"({"direction": [0, 0, 0]})", "direction"},
        {"max count zero", R"({"maxCount": 0})", "maxCount"},
        {"max count huge", R"({"maxCount": 1000000})", "maxCount"},
        {"too many size keys", R"({"size": [1, 2, 3, 4, 5]})", "size"},
        {"a negative size", R"({"size": [1, -2]})", "size[1]"},
        {"a colour out of range", R"({"colors": [[1, 2, 1, 1]]})", "colors[0]"},
        {"a colour of three", R"({"colors": [[1, 1, 1]]})", "colors[0]"},
        {"no colours", R"({"colors": []})", "colors"},
        {"an unknown blend", R"({"blend": "screen"})", "blend"},
        {"an unknown sprite", R"({"sprite": "star"})", "sprite"},
        {"an unknown clock", R"({"clock": "wall"})", "clock"},
        {"a negative near fade", R"({"nearFade": -1})", "nearFade"},
        {"emits nothing", R"({"rate": 0, "burst": 0})", "emits nothing"},
        {"not an object", R"([1, 2])", "not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        // Puts the bad body beside a good emitter and attaches an object to the bad one, so one
        // parse shows the fallback, the untouched neighbour and the surviving attachment.
        const std::string text = std::string(R"({"emitters": {"ok": {"rate": 5}, "e": )") + c.emitter +
                                 R"(}, "attachments": [{"object": "Car", "emitter": "e"}]})";
        const ParticleLibrary lib = ParseParticleLibrary(text, "particles.json", errors);
        // Stops the test here if the count is wrong, because the lines below index errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("particles.json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("emitters.e"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("built-in emitter"), std::string::npos) << errors[0];
        // The built-in emitter under the same name, so the attachment still shows something.
        ASSERT_EQ(lib.emitters.size(), 2u);
        // Looks the emitter up by name, so nothing depends on the order in which the library
        // stores the two.
        const int e = lib.Find("e");
        ASSERT_GE(e, 0);
        const EmitterDesc builtIn = BuiltInEmitter("e");
        EXPECT_EQ(lib.emitters[static_cast<std::size_t>(e)].maxCount, builtIn.maxCount);
        EXPECT_EQ(lib.emitters[static_cast<std::size_t>(e)].rate, builtIn.rate);
        // A rate of 5 shows that the fault in "e" did not spread to the good emitter.
        EXPECT_EQ(lib.emitters[static_cast<std::size_t>(lib.Find("ok"))].rate, 5);
        EXPECT_EQ(lib.attachments.size(), 1u);
    }
}

TEST(ParticleLibrary, BadAttachmentsAreLeftOutAndBadFilesGiveNoEffects) {
    // Besides the message, states how many emitters and attachments must survive the fault.
    struct Case {
        const char* name;
        const char* text;
        const char* said;
        std::size_t emitters, attachments;
    };
    // The first four rows break an attachment: emitter "a" stays and the attachment goes. The last
    // three break the document or its emitter table, and nothing is left. The empty body of "a"
    // must itself be valid, or those rows would give a second error.
    const Case cases[] = {
        {"unknown emitter", R"({"emitters": {"a": {}}, "attachments": [{"object": "X", "emitter": "b"}]})", "no emitter \"b\"", 1, 0},
        {"no object", R"({"emitters": {"a": {}}, "attachments": [{"emitter": "a"}]})", "object", 1, 0},
        {"offset far away", R"({"emitters": {"a": {}}, "attachments": [{"object": "X", "emitter": "a", "offset": [0, 1e6, 0]}]})",
         "offset", 1, 0},
        {"unknown when", R"({"emitters": {"a": {}}, "attachments": [{"object": "X", "emitter": "a", "when": "sometimes"}]})", "when", 1, 0},
        {"not JSON", R"({"emitters": )", "bad JSON", 0, 0},
        {"not an object", R"([])", "not an object", 0, 0},
        {"emitters not an object", R"({"emitters": [1]})", "emitters", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const ParticleLibrary lib = ParseParticleLibrary(c.text, "particles.json", errors);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
        EXPECT_EQ(lib.emitters.size(), c.emitters);
        EXPECT_EQ(lib.attachments.size(), c.attachments);
    }
    std::vector<std::string> errors;
    // A file that cannot be opened acts like a bad one: an empty library and one error line, with
    // no exception.
    EXPECT_TRUE(LoadParticleLibrary("/nonexistent/particles.json", errors).emitters.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be read"), std::string::npos) << errors[0];
}

// Asks for two full-size emitters more than the budget holds and checks that the surplus is cut to
// zero while the emitters themselves stay in the library.
TEST(ParticleLibrary, TheEmittersTogetherAreHeldToTheParticleBudget) {
    std::string text = R"({"emitters": {)";
    const int each = Limits::kMaxCount;
    // The division counts the emitters that fit whole. If the budget held four, this would make
    // six, and two error lines would be expected.
    const int emitters = kMaxParticles / each + 2;
    // Each entry asks for the largest count a single emitter may have, so no line comes from the
    // per-emitter limit and those counted below are about the shared budget.
    for (int i = 0; i < emitters; ++i) text += (i ? "," : "") + std::string("\"e") + std::to_string(i) + "\": {\"maxCount\": " + std::to_string(each) + "}";
    text += "}}";
    std::vector<std::string> errors;
    const ParticleLibrary lib = ParseParticleLibrary(text, "particles.json", errors);
    int total = 0;
    for (const EmitterDesc& d : lib.emitters) total += d.maxCount;
    // Emitters over the budget are still listed, so looking one up by name keeps working.
    EXPECT_EQ(lib.emitters.size(), static_cast<std::size_t>(emitters));
    // One line for each emitter past the budget; those keep nothing.
    EXPECT_EQ(errors.size(), static_cast<std::size_t>(emitters - kMaxParticles / each));
    // Equality, not just an upper bound: the cut must not take away particles that still fit.
    EXPECT_EQ(total, kMaxParticles);
    EXPECT_EQ(lib.emitters.back().maxCount, 0);
}

}  // namespace
}  // namespace engine::particles
