// Writes every clip of a recipe document (assets/audio/clips.json) to a 16-bit mono WAV file,
// to listen to the recipes and inspect them (sox FILE -n stat spectrogram):
//   herorescue-render-clips [CLIPS_JSON] [OUT_DIR]
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/gameplay/SoundClips.h"
#include "game/gameplay/SoundController.h"

namespace {

// Writes the low `bytes` bytes of value, lowest first, as WAV requires whatever the host's byte
// order: 36 in 4 bytes gives 24 00 00 00 in hex.
void Put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool WriteWav(const std::filesystem::path& path, const engine::AudioClip& clip) {
    std::ofstream out(path, std::ios::binary);
    const auto count = static_cast<std::uint32_t>(clip.samples().size());
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 for "WAVE", 24 for the fmt chunk, 8 for the data
    // header, then 2 bytes per sample.
    Put(out, 36 + count * 2, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4), Put(out, 1, 2), Put(out, 1, 2);
    Put(out, engine::AudioClip::kSampleRate, 4), Put(out, engine::AudioClip::kSampleRate * 2, 4);
    Put(out, 2, 2), Put(out, 16, 2);
    out.write("data", 4);
    Put(out, count * 2, 4);
    // Samples must lie in -1..1 to fit 16 bits. The fraction is dropped and the sign kept as two's
    // complement: -0.5 becomes -16383, stored as 0xC001.
    for (float s : clip.samples()) Put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767.0f)), 2);
    // Stream errors stick, so a failed open or earlier write still shows here.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string in = argc > 1 ? argv[1] : "assets/audio/clips.json";
    const std::filesystem::path dir = argc > 2 ? argv[2] : ".";
    const game::SoundClips clips = game::SoundClips::Load(in);
    int failed = 0;
    for (const auto& field : game::SoundController::ClipFields()) {
        const auto clip = clips.Get(field.name);
        const auto path = dir / (std::string(field.name) + ".wav");
        if (!clip || !WriteWav(path, *clip)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failed;
            continue;
        }
        std::printf("%s %.3f s\n", path.c_str(), clip->length());
    }
    // Any entry in fallbacks() also makes the exit code 1, even when every file was written.
    return failed == 0 && clips.fallbacks().empty() ? 0 : 1;
}
