// The world's sound: the voices that play now (a source's clip or one of its one-shots), moved
// on by each frame's real time at their pitch, and a record of every start for tests and
// scripts. The windowed front end reads the voices to mix them to a sound device; headless,
// nothing is heard and the record is what played.
//
// Each voice carries its final stereo gains: the start volume, the source's distance fall-off
// from the listener (spatial sources) and an equal-power pan. The listener is a pose the host
// or the game sets each frame (the active camera); it starts at the origin looking along +Z.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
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
        float pitch = 1;                      // playback rate
        float gainLeft = 1, gainRight = 1;    // volume × fall-off × pan, per channel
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
    // Where sounds are heard from.
    struct Listener {
        Vec3 position{};
        Vec3 right{1, 0, 0};
        Vec3 forward{0, 0, 1};
    };
    // A spatial source as heard from a listener: gain 0..1 and pan -1..1.
    struct Heard {
        float gain = 1;
        float pan = 0;
    };
    // The channel gains of an equal-power pan, scaled so the centre is 1 on each side.
    struct PanGains {
        float left = 1, right = 1;
    };

    // Distance fall-off and pan of a source at `at` (see AudioSource's distances); the pan is
    // the sideways part of the direction, so a source straight ahead or behind is centred.
    static Heard Spatialize(const Listener& listener, Vec3 at, float minDistance, float maxDistance,
                            AudioSource::Rolloff rolloff);
    static PanGains EqualPowerPan(float pan);

    void SetListener(const Listener& listener) { listener_ = listener; }
    // The listener at `transform`'s position, facing its forward.
    void SetListener(const Transform& transform);
    const Listener& listener() const { return listener_; }

    const std::vector<Voice>& voices() const { return voices_; }
    // Every start since the world began or the last ClearRecord.
    const std::vector<PlayRecord>& record() const { return record_; }
    void ClearRecord() { record_.clear(); }
    // True when a clip named `clipName` started since the last ClearRecord.
    bool Played(const std::string& clipName) const;

    // Reads every voice's pitch and gains from its source and the listener now (done at each
    // frame's start; a mixer's host calls it after the frame, so the mix hears this frame).
    void Refresh();

    void OnFrameBegin(World& world) override;

private:
    friend class AudioSource;
    void Start(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volume, bool loop, bool oneShot);
    void StopAll(const AudioSource& source, bool oneShotsToo);
    void SetClipVolume(const AudioSource& source, float volume);
    bool IsPlaying(const AudioSource& source) const;
    void Refresh(Voice& voice) const;

    std::vector<Voice> voices_;
    std::vector<PlayRecord> record_;
    std::uint64_t nextVoiceId_ = 1;
    Listener listener_;
};

}  // namespace engine
