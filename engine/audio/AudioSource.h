// A sound source on a game object: one clip that plays (optionally looping) at a volume, and
// any number of overlapping one-shots. Sources play through the world's AudioSystem; without
// one they stay silent (logged once). Sounds run in real time, whatever the time scale.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;  // 0..1, read when a clip starts
    bool loop = false;

    // Plays `clip` from its start, replacing what this source's clip was playing. Nothing
    // without a clip, or while the source is not active and enabled.
    void Play();
    // Stops the clip and the one-shots of this source.
    void Stop();
    // Plays `oneShot` once at `volume` × `volumeScale`, over whatever else plays.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    // The source's clip is playing (one-shots do not count).
    bool isPlaying() const;

    void OnDisable() override { Stop(); }
};

}  // namespace engine
