// A sound source on a game object: one clip that plays (optionally looping) at a volume, and
// any number of overlapping one-shots. Sources play through the world's AudioSystem; without
// one they stay silent (logged once). Sounds run in real time, whatever the time scale.
//
// `pitch` and `panStereo` are live: the system reads them for every voice of the source each
// frame, so a loop can follow the game (an engine's rate with its speed). A `spatial` source is
// heard from the system's listener: its gain falls off with distance and it pans to the side
// it is on (AudioSystem::Spatialize).
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    enum class Rolloff { Linear, Inverse };

    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;  // 0..1, read when a clip starts (SetVolume changes a playing one)
    bool loop = false;
    // Playback rate, live: 2 plays an octave up and twice as fast; clamped to 0.05..4.
    float pitch = 1.0f;
    // Stereo position, live: -1 left, 0 centre, 1 right; added to a spatial source's own pan.
    float panStereo = 0.0f;
    // Heard from the listener (distance fall-off and pan), or flat when false.
    bool spatial = false;
    float minDistance = 1.0f;   // full gain up to here
    float maxDistance = 50.0f;  // Linear: silent from here; Inverse: the gain stops falling here
    Rolloff rolloff = Rolloff::Inverse;

    // Plays `clip` from its start, replacing what this source's clip was playing. Nothing
    // without a clip, or while the source is not active and enabled.
    void Play();
    // Stops the clip and the one-shots of this source.
    void Stop();
    // Plays `oneShot` once at `volume` × `volumeScale`, over whatever else plays.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    // Sets `volume` and the volume of the clip playing now (not of the one-shots): fades.
    void SetVolume(float newVolume);
    // The source's clip is playing (one-shots do not count).
    bool isPlaying() const;

    void OnDisable() override { Stop(); }
};

}  // namespace engine
