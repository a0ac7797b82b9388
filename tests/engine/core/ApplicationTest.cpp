/*
 * Checks that the application records every URL it is asked to open, in order, while a handler
 * receives only those opened after it was set. Where a second form of the URL is given, the record
 * keeps the first and the handler gets the second.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ApplicationUrls, EveryRequestIsRecordedAsAskedAndTheHandlerGetsTheDesktopForm) {
    engine::Application application;
    std::vector<std::string> handed;
    application.OpenURL("https://example.com/a");  // before any handler: recorded only
    application.SetUrlHandler([&](const std::string& url) { handed.push_back(url); });
    application.OpenURL("https://example.com/b");
    application.OpenURL("market://details?id=x", "https://store.example/details?id=x");
    application.OpenURL("market://details?id=y", "");
    EXPECT_EQ(application.openedUrls(), (std::vector<std::string>{"https://example.com/a", "https://example.com/b",
                                                                  "market://details?id=x", "market://details?id=y"}));
    // The first URL came before the handler was set, so it is absent here though it was recorded.
    EXPECT_EQ(handed, (std::vector<std::string>{"https://example.com/b", "https://store.example/details?id=x"}));
}

}  // namespace
