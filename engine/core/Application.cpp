/*
 * Records URL requests, passing them to the handler if one is set, and keeps the quality level
 * within the list of names.
 */
#include "engine/core/Application.h"

#include <algorithm>

namespace engine {

void Application::OpenURL(const std::string& url) {
    openedUrls_.push_back(url);
    if (urlHandler_) urlHandler_(url);
}

void Application::OpenURL(const std::string& url, const std::string& desktopUrl) {
    openedUrls_.push_back(url);
    if (urlHandler_ && !desktopUrl.empty()) urlHandler_(desktopUrl);
}

void Application::SetQualityLevel(int level) {
    // With three names, 7 becomes 2.
    qualityLevel_ = std::clamp(level, 0, static_cast<int>(qualityNames_.size()) - 1);
}

}  // namespace engine
