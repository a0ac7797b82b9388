// What the game knows of the application around it: identity, platform, opening URLs,
// quitting, frame rate, screen sleep, quality levels and the calendar clock (Calendar.h). The
// front end (windowed or headless) decides what opening a URL and quitting really do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Calendar.h"

namespace engine {

enum class RuntimePlatform { Desktop, Android };

class Application {
public:
    static constexpr int kSleepNeverSleep = -1;
    static constexpr int kSleepSystemSetting = -2;

    std::string identifier;  // the package identifier; the host sets it from its settings
    std::string version = "1.0";
    RuntimePlatform platform = RuntimePlatform::Desktop;

    // Asks the system to open `url`. Every request is recorded; the handler (set by the front
    // end) decides whether and how it is opened.
    void OpenURL(const std::string& url);
    // Records `url` as OpenURL does, but hands `desktopUrl` to the handler instead: the form of a
    // device address (a store app's market: link) that a desktop can open. Empty: recorded only.
    void OpenURL(const std::string& url, const std::string& desktopUrl);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    void ClearOpenedUrls() { openedUrls_.clear(); }
    void SetUrlHandler(std::function<void(const std::string&)> handler) { urlHandler_ = std::move(handler); }

    // Asks the front end to quit after this frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    int targetFrameRate = -1;
    int sleepTimeout = kSleepSystemSetting;

    const std::vector<std::string>& qualityNames() const { return qualityNames_; }
    int GetQualityLevel() const { return qualityLevel_; }
    // Clamped to the known levels.
    void SetQualityLevel(int level);

    // The date and time the game reads; the host chooses its source and moves it.
    Calendar& calendar() { return calendar_; }
    const Calendar& calendar() const { return calendar_; }

private:
    std::vector<std::string> openedUrls_;
    std::function<void(const std::string&)> urlHandler_;
    bool quitRequested_ = false;
    std::vector<std::string> qualityNames_{"Low", "Medium", "High"};
    int qualityLevel_ = 1;
    Calendar calendar_;
};

}  // namespace engine
