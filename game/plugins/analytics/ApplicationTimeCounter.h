// Play time of this run, reported in minutes as an analytics event when the application quits:
// "Session_Length_" + minutes + "_min". It counts game time (frame time times the time scale),
// so time at time scale 0 does not count and the pause screen's 0.01 counts a hundredth.
// Minutes: 0.5 up to 30 s, 1 up to 60 s, above that seconds / 60 rounded half to even.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace game {

class ApplicationTimeCounter : public engine::Component {
public:
    float sessionLength = 0;  // seconds of play counted in this run

    // The counter in use in `world`, or null.
    static ApplicationTimeCounter* Instance(engine::World& world);

    // The minutes of `seconds` as the events write them ("0.5", "1", "7").
    static std::string MinutesText(float seconds);

    // Sends "Engagement_Length_" + minutes + "_mint" (scene events may call it).
    void EngagementTime();

    // Takes over from an earlier counter (removing it) and persists across scene loads.
    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    void Send(const std::string& name);
};

}  // namespace game
