// The world's sound: the voices that play now (a source's clip or one of its one-shots), moved
// on by each frame's real time, and a record of every start for tests and scripts. The
// windowed front end reads the voices to mix them to a sound device; headless, nothing is heard
// and the record is what played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace engine {

class AudioSystem : public WorldSystem {
public:
    // One sound that plays now.
    struct Voice {
        Handle<AudioSource> source;
        std::shared_ptr<const AudioClip> clip;
        float volume = 1;
        bool loop = false;
        bool oneShot = false;
        double position = 0;  // seconds into the clip
        // Unique among the world's voices, in start order: what a mixer follows a voice by.
        std::uint64_t id = 0;
    };
    // One start of a clip.
    struct PlayRecord {
        std::string clip;
        std::string source;  // path of the source's object
        float volume = 1;
        bool loop = false;
        bool oneShot = false;
        double realTime = 0;  // the world's real time at the start
    };

    const std::vector<Voice>& voices() const { return voices_; }
    // Every start since the world began or the last ClearRecord.
    const std::vector<PlayRecord>& record() const { return record_; }
    void ClearRecord() { record_.clear(); }
    // True when a clip named `clipName` started since the last ClearRecord.
    bool Played(const std::string& clipName) const;

    void OnFrameBegin(World& world) override;

private:
    friend class AudioSource;
    void Start(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volume, bool loop, bool oneShot);
    void StopAll(const AudioSource& source, bool oneShotsToo);
    bool IsPlaying(const AudioSource& source) const;

    std::vector<Voice> voices_;
    std::vector<PlayRecord> record_;
    std::uint64_t nextVoiceId_ = 1;
};

}  // namespace engine
