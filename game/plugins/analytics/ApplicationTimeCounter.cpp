/*
 * Adds up frame time in sessionLength and, on quit or on request, writes it as minutes into an
 * event name for the analytics manager. A newly awakened counter takes over the registration and
 * counts from zero.
 */
#include "game/plugins/analytics/ApplicationTimeCounter.h"

#include "engine/core/GameObject.h"
#include "game/plugins/analytics/NumberText.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "game/session/SingleInstance.h"

namespace game {


std::string ApplicationTimeCounter::MinutesText(float seconds) {
    float minutes;
    // For example, 0 s gives 0.5 and 45 s gives 1, while 150 s is 2.5 minutes and rounds to 2.
    if (seconds <= 30)
        minutes = 0.5f;
    else if (seconds <= 60)
        minutes = 1;
    else
        minutes = static_cast<float>(RoundHalfToEven(seconds / 60.0f));
    return SingleText(minutes);
}

void ApplicationTimeCounter::Awake() {
    ApplicationTimeCounter* earlier = SingleInstance<ApplicationTimeCounter>::Registered(world());
    // The comparison with this keeps an already registered counter from destroying itself.
    if (earlier && earlier != this) world().Destroy(*earlier);
    SingleInstance<ApplicationTimeCounter>::Replace(*this);
    world().DontDestroyOnLoad(gameObject());
    sessionLength = 0;
}

void ApplicationTimeCounter::Update() { sessionLength += static_cast<float>(world().time().deltaTime); }

void ApplicationTimeCounter::OnApplicationQuit() { Send("Session_Length_" + MinutesText(sessionLength) + "_min"); }

// The total is not reset, so the quit event still covers the whole count.
void ApplicationTimeCounter::EngagementTime() { Send("Engagement_Length_" + MinutesText(sessionLength) + "_mint"); }

void ApplicationTimeCounter::Send(const std::string& name) {
    // Without a manager the event is dropped, not queued.
    if (OrinAnalyticsManager* manager = OrinAnalyticsManager::Instance(world())) manager->LogEvent(name);
}

ApplicationTimeCounter* ApplicationTimeCounter::Instance(engine::World& world) {
    return SingleInstance<ApplicationTimeCounter>::Registered(world);
}

}  // namespace game
