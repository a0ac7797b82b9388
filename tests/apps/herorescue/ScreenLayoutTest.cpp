// Every screen a player meets, laid out on three window shapes (4:3, 16:9, 21:9) with the
// banner at the top and at the bottom: each control a player can see (an active button not
// behind a modal panel, a label with text that is not covered) lies inside the window and off
// the banner's strip (its height across the whole width), no such button is covered by a
// control of another branch, no two such buttons overlap, no label's text runs over a button it
// is not part of, and the ad countdown covers none of the numbers below it. The screens are
// reached as a player reaches them, by scripts played on the game host, and played again with
// the cross-promotion served by the stand-in server: its icon over the menu and the loading
// screen, its banner on the loading screen, its interstitial where no ad network's comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/RunnerAds.h"
#include "apps/herorescue/ScenarioRunner.h"
#include "engine/ui/UI.h"
#include "game/gameplay/PluginCalls.h"
#include "game/plugins/ads/OrinAdsManager.h"
#include "platform/mediation/MediationSdk.h"
#include "tests/support/UiFixtures.h"
#include "tools/standin_server/StandInServer.h"

namespace {

using platform::mediation::BannerPosition;

// A screen to check, after the script that brings it up (run on from the previous stop).
struct Stop {
    const char* screen;
    const char* script;
    bool icon = false;  // with the cross-promotion served, its icon shows here
};

// A returning player's menu and its panels.
const Stop kMenuTour[] = {
    {"menu", "set pref FirstTimePlay 1\nset pref MainCutScene 1\nset pref TotalStars 5000\nset pref TotalLevelsUnlock 8\n"
             "ad rewarded ready\nwait scene MainMenu 7\nwait active mainMenuPanel 15\nrun 1\n", true},
    {"settings", "tap Setting_Panel\nrun 1\n"},
    {"exit", "tap CloseBtnClick\nwait inactive loadingPanel 10\nwait active Exit_Panel 5\nrun 0.5\ntap Exit_Panel\nrun 1\n"},
    {"rate us", "tap Exit_Panel_Off\nwait inactive loadingPanel 10\nwait active RateUsPAnel 5\nrun 0.5\ntap RateUsPAnel\nrun 1\n"},
    {"more games", "tap RateUsPAnel_Off\nwait inactive loadingPanel 10\nwait active MoreGAmePanel 5\nrun 0.5\ntap MoreGAmePanel\nrun 1\n"},
    {"other games", "tap MoreGAmePanel_Off\nwait inactive loadingPanel 10\nwait active gameDownloadPanel_On 5\nrun 0.5\ntap gameDownloadPanel_On\nrun 1\n"},
    {"privacy", "tap gameDownloadPanel_Off\nwait inactive loadingPanel 10\nwait active PrivacyPolicy 5\nrun 0.5\ntap PrivacyPolicy\nrun 1\n"},
    {"free coins", "tap PrivacyPolicyNo\nwait inactive loadingPanel 10\nwait active WatchAdsPanel 5\nrun 0.5\ntap WatchAdsPanel\nrun 1\n"},
    {"rewarded offer", "tap RewardOnAdWatch\nrun 1\n"},
    {"shop", "tap CloseRewardedVideoPanel\nrun 0.5\ntap WatchAdsPanel_Off\nwait inactive loadingPanel 10\nwait active ShopBtnClick 5\nrun 0.5\ntap ShopBtnClick\nrun 1\n"},
    {"daily bonus", "tap ShopPanelBackBtn\nwait inactive loadingPanel 10\nwait active DailyBonusBtnClick 5\nrun 0.5\ntap DailyBonusBtnClick\nrun 1\n"},
    {"hero screen", "tap DailyBonusBackBtn\nwait inactive loadingPanel 10\nwait active playerSelection_Panel 5\nrun 0.5\ntap playerSelection_Panel\nwait active playerSelectionPanel 15\nrun 1\n"},
    {"level screen", "tap startBtn\nrun 1\n"},
    {"loading screen", "tap levelsList[2]\ntap PlayBtnClick\nwait scene Loading 3\nwait active canvasObj 8\nrun 0.5\n", true},
};

// With the cross-promotion served, after the first stop's script: the icon's, the
// interstitial's and the banner's lists arrive from the server in real time (all three, so
// what follows does not hang on how fast they came).
const char kPromotionsArrive[] =
    "wait log 30 OrinLogsManager: CrossPromoClientController: onCrossPromoIconLoaded\n"
    "wait log 30 OrinLogsManager: CrossPromoInterstitial: CrossPromotionServerController__onInterstitialLoaded()\n"
    "wait log 30 OrinLogsManager: CrossPromoBanner: onCrossPromoBannerLoaded\n"
    "run 0.5\n";
// With the cross-promotion served, where an interstitial was asked for: the server's after the
// countdown, and closed.
const char kInterstitialShows[] = "wait active _interstitialPanel 3\nrun 0.5\n";
const char kInterstitialCloses[] = "tap hideInterstitial\nrun 1\n";

// A first launch into level 1: on foot, flying, driving, paused, completed, the ad countdown.
const Stop kLevelTour[] = {
    {"objective", "wait scene GamePlay 7\nwait active okBtn 90\n"},
    {"on foot", "tap okBtn\nrun 1\n"},
    {"paused", "tap pauseButton\nrun 0.5\n"},
    {"flying", "tap Resume\nrun 0.5\ntap Fly\nrun 1\n"},
    {"driving", "goto pickup\nrun 3\n"},
    {"ad countdown", "ad interstitial ready\nad viewer manual\ngoto drop\nwait active completepanel 120\n"},
    {"completion", "run 2\nad close\nrun 2\n"},
    {"rate us in level", "tap RateUsPanel\nrun 1\n"},
};

bool Overlap(const engine::Rect& a, const engine::Rect& b, float slack = 0.5f) {
    return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
           b.y + slack < a.y + a.height;
}

bool Inside(const engine::Rect& r, engine::Screen s, float slack = 0.5f) {
    return r.x >= -slack && r.y >= -slack && r.x + r.width <= static_cast<float>(s.width) + slack &&
           r.y + r.height <= static_cast<float>(s.height) + slack;
}

bool IsAtOrBelow(const engine::GameObject* o, const engine::GameObject& top) {
    for (const engine::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &top) return true;
    return false;
}

bool UnderObjectNamed(const engine::GameObject& o, const char* name) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().name() == name) return true;
    return false;
}

bool OwnedBySdk(const engine::GameObject& o) {
    return UnderObjectNamed(o, "MediationTestBanner") || UnderObjectNamed(o, "MediationTestAd");
}

// Where a finger may land on a button: its centre and the middles of its four quarters.
std::array<engine::Vec2, 5> TapPoints(const engine::Rect& r) {
    const auto at = [&](float fx, float fy) { return engine::Vec2{r.x + r.width * fx, r.y + r.height * fy}; };
    return {at(0.5f, 0.5f), at(0.25f, 0.25f), at(0.75f, 0.25f), at(0.25f, 0.75f), at(0.75f, 0.75f)};
}

bool CoversTheScreen(const engine::Rect& r, engine::Screen s, float slack = 0.5f) {
    return r.x <= slack && r.y <= slack && r.x + r.width >= static_cast<float>(s.width) - slack &&
           r.y + r.height >= static_cast<float>(s.height) - slack;
}

// A button covered where a finger lands on it by a raycast target of another branch.
struct Covered {
    const engine::GameObject* button;
    const engine::GameObject* by;
};

// A raycast target covering the whole screen drawn above `from` (in the draw list) and outside
// `o`'s branch: a popup's blocker or a screen's backdrop opened over what `o` belongs to.
bool BehindModal(const std::vector<engine::UIDrawItem>& items, std::vector<engine::UIDrawItem>::const_iterator from,
                 const engine::GameObject& o, engine::Screen screen) {
    return std::any_of(from + 1, items.end(), [&](const engine::UIDrawItem& i) {
        return i.graphic->raycastTarget && !IsAtOrBelow(&i.graphic->gameObject(), o) && CoversTheScreen(i.rect, screen);
    });
}

bool PartOfAButton(const engine::GameObject* o) {
    for (const engine::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (t->gameObject().GetComponent<engine::Button>()) return true;
    return false;
}

// What a player sees on the screen, all but what is behind a modal panel (BehindModal): the
// active buttons with something drawn, those of them covered by another control where a finger
// lands, and labels with text and small pictures whose centre is not covered by a raycast target
// outside their own branch, other than a button (a label under a foreign button is seen, and
// written over). The SDK's own banner and full-screen test ad are left out.
struct Seen {
    std::vector<const engine::GameObject*> buttons;
    std::vector<Covered> covered;
    std::vector<const engine::GameObject*> labels;  // and pictures
};

Seen SeenControls(engine::World& world) {
    engine::UISystem& ui = engine::UISystem::Of(world);
    const engine::Screen screen = ui.screen();
    Seen seen;
    const std::vector<engine::UIDrawItem> items = ui.CollectDrawList();
    for (auto item = items.begin(); item != items.end(); ++item) {
        const engine::GameObject& o = item->graphic->gameObject();
        if (OwnedBySdk(o)) continue;
        // Labels with text, and pictures smaller than half the window each way (panels and
        // backdrops aside): the minimap, the stick, icons.
        const bool label = item->text && !item->text->text.empty();
        const bool picture = (item->image || item->icon) && item->rect.width < static_cast<float>(screen.width) / 2 &&
                             item->rect.height < static_cast<float>(screen.height) / 2;
        if (!label && !picture) continue;
        if (BehindModal(items, item, o, screen)) continue;
        const engine::GameObject* hit = ui.Raycast(item->rect.center());
        // Covered when the topmost target there is neither in its branch nor above it.
        bool covered = hit && !IsAtOrBelow(&o, *hit) && !IsAtOrBelow(hit, o) && !PartOfAButton(hit);
        if (covered && o.transform().parent()) covered = !IsAtOrBelow(hit, o.transform().parent()->gameObject());
        if (!covered && std::find(seen.labels.begin(), seen.labels.end(), &o) == seen.labels.end()) seen.labels.push_back(&o);
    }
    for (engine::Button* b : world.FindObjectsOfType<engine::Button>()) {
        const engine::GameObject& o = b->gameObject();
        if (!b->isActiveAndEnabled() || OwnedBySdk(o)) continue;
        const engine::Rect r = engine::GetScreenRect(o);
        if (r.width < 1 || r.height < 1) continue;  // shrunk to nothing, as a hidden icon is
        // Drawn from its first graphic on (its own or a child's); nothing drawn, nothing seen.
        const auto first = std::find_if(items.begin(), items.end(),
                                        [&](const engine::UIDrawItem& i) { return IsAtOrBelow(&i.graphic->gameObject(), o); });
        if (first == items.end() || BehindModal(items, first, o, screen)) continue;
        seen.buttons.push_back(&o);
        for (const engine::Vec2 point : TapPoints(r)) {
            const engine::GameObject* hit = ui.Raycast(point);
            if (hit && !IsAtOrBelow(hit, o) && !IsAtOrBelow(&o, *hit)) {
                seen.covered.push_back({&o, hit});
                break;
            }
        }
    }
    return seen;
}

// Roughly where a label's text is inked: its lines at about 0.6 of the font size a letter and
// 1.2 a line, placed in its rectangle by its alignment.
engine::Rect InkOf(const engine::UIDrawItem& item) {
    const engine::Text& text = *item.text;
    const engine::Rect r = item.rect;
    const float pixels = static_cast<float>(text.fontSize) * item.scale.y;
    std::size_t longest = 0, lines = 1, run = 0;
    for (const char c : text.text) {
        if (c == '\n') ++lines, run = 0;
        else longest = std::max(longest, ++run);
    }
    const float w = std::min(r.width, static_cast<float>(longest) * pixels * 0.6f);
    const float h = std::min(r.height, static_cast<float>(lines) * pixels * 1.2f);
    const int a = static_cast<int>(text.alignment);  // UpperLeft … LowerRight, row by row
    const float x = r.x + (r.width - w) * static_cast<float>(a % 3) / 2;
    const float y = r.y + (r.height - h) * static_cast<float>(2 - a / 3) / 2;
    return {x, y, w, h};
}

// The banner's strip: the drawn banner's rows across the whole window.
engine::Rect BannerStrip(engine::World& world, engine::Screen screen) {
    for (engine::GameObject* o : world.FindAllByName("bannerStrip"))
        if (o->activeInHierarchy()) {
            const engine::Rect r = engine::GetScreenRect(*o);
            return {0, r.y, static_cast<float>(screen.width), r.height};
        }
    return {};
}

// A small button set on a sibling one as its part: an icon's close cross on its corner (centred
// inside it, at most a third of its size each way).
bool SetOn(const engine::GameObject& part, const engine::GameObject& on) {
    if (part.transform().parent() != on.transform().parent()) return false;
    const engine::Rect p = engine::GetScreenRect(part);
    const engine::Rect o = engine::GetScreenRect(on);
    return o.Contains(p.center()) && p.width * 3 <= o.width && p.height * 3 <= o.height;
}

std::string Describe(const engine::GameObject& o) {
    std::ostringstream s;
    s << o.name() << " " << engine::GetScreenRect(o);
    return s.str();
}

// The faults found on one screen, one a line.
std::vector<std::string> Faults(engine::World& world, engine::Screen screen) {
    std::vector<std::string> faults;
    const Seen seen = SeenControls(world);
    const engine::Rect strip = BannerStrip(world, screen);
    if (strip.height <= 0) faults.push_back("no banner drawn");
    std::vector<const engine::GameObject*> all = seen.buttons;
    for (const engine::GameObject* o : seen.labels)
        if (std::find(all.begin(), all.end(), o) == all.end()) all.push_back(o);  // a button's own picture once
    for (const engine::GameObject* o : all) {
        const engine::Rect r = engine::GetScreenRect(*o);
        if (!Inside(r, screen)) faults.push_back(Describe(*o) + " leaves the window");
        if (strip.height > 0 && Overlap(r, strip)) faults.push_back(Describe(*o) + " is under the banner's strip");
    }
    for (const Covered& c : seen.covered) faults.push_back(Describe(*c.button) + " is covered by " + Describe(*c.by));
    for (std::size_t i = 0; i < seen.buttons.size(); ++i)
        for (std::size_t j = i + 1; j < seen.buttons.size(); ++j) {
            const engine::GameObject& a = *seen.buttons[i];
            const engine::GameObject& b = *seen.buttons[j];
            if (IsAtOrBelow(&a, b) || IsAtOrBelow(&b, a) || SetOn(a, b) || SetOn(b, a)) continue;
            if (Overlap(engine::GetScreenRect(a), engine::GetScreenRect(b)))
                faults.push_back(Describe(a) + " overlaps " + Describe(b));
        }
    // No label's text over a button it is not part of (a close cross's label is part of the
    // button it is set on).
    for (const engine::UIDrawItem& item : engine::UISystem::Of(world).CollectDrawList()) {
        if (!item.text) continue;
        const engine::GameObject* label = &item.text->gameObject();
        if (std::find(seen.labels.begin(), seen.labels.end(), label) == seen.labels.end()) continue;
        const auto own = std::find_if(seen.buttons.begin(), seen.buttons.end(),
                                      [&](const engine::GameObject* b) { return IsAtOrBelow(label, *b); });
        const engine::Rect ink = InkOf(item);
        for (const engine::GameObject* button : seen.buttons) {
            if (IsAtOrBelow(label, *button) || IsAtOrBelow(button, *label)) continue;
            if (own != seen.buttons.end() && SetOn(**own, *button)) continue;
            if (Overlap(ink, engine::GetScreenRect(*button)))
                faults.push_back(Describe(*label) + " writes over " + Describe(*button));
        }
    }
    // The ad countdown, drawn over the screen below it, covers none of that screen's numbers.
    const engine::GameObject* countdown = nullptr;
    for (engine::GameObject* o : world.FindAllByName("adsLoadingTxt"))
        if (o->activeInHierarchy()) countdown = o;
    if (countdown)
        for (const engine::UIDrawItem& item : engine::UISystem::Of(world).CollectDrawList())
            if (item.text && &item.text->gameObject() != countdown &&
                std::any_of(item.text->text.begin(), item.text->text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                Overlap(item.rect, engine::GetScreenRect(*countdown)))
                faults.push_back(Describe(*countdown) + " covers the number " + Describe(item.text->gameObject()));
    if (seen.buttons.empty() && seen.labels.empty()) faults.push_back("nothing on the screen");
    return faults;
}

// The banner shown where this case puts it, whatever the screen does with it, for a frame.
// Returns whether it was shown before.
bool ShowBanner(platform::mediation::MediationSdk& sdk, app::GameHost& host, BannerPosition edge) {
    const bool wasShown = sdk.bannerVisible();
    sdk.HideBanner();
    host.Frame(0);
    sdk.LoadBanner(platform::mediation::BannerSize::Banner, edge, "Orin_Banner");
    sdk.DisplayBanner();
    host.Frame(0);
    return wasShown;
}

bool Active(engine::World& world, const char* name) {
    const std::vector<engine::GameObject*> found = world.FindAllByName(name);
    return std::any_of(found.begin(), found.end(), [](const engine::GameObject* o) { return o->activeInHierarchy(); });
}

// One tour on one window shape; `server` (a base URL) serves the maker's content, empty: none.
void PlayTour(const char* tour, const Stop* stops, std::size_t count, engine::Screen screen, BannerPosition edge,
              const std::string& server, std::vector<std::string>& out) {
    std::ostringstream log, err;
    app::ScenarioRunner runner(log, err);
    game::ClearPluginRequests();
    app::HostConfig config;
    config.seed = 1;
    config.ads = app::ScriptAdSettings();
    config.calendarStart = app::kScriptCalendarStart;
    if (!server.empty()) {
        config.settings.domain = "DOMAIN_1";
        config.settings.domainURLs["DOMAIN_1"] = server;
    }
    app::GameHost host(config);
    engine::UISystem::Of(host.world()).SetScreen(screen);
    std::string error;
    ASSERT_TRUE(host.Launch(error)) << error;
    platform::mediation::MediationSdk* sdk = platform::mediation::MediationSdk::Of(host.world());
    ASSERT_NE(sdk, nullptr);
    const auto play = [&](const char* name, const char* script) {
        std::vector<app::ScenarioRunner::Command> commands;
        return runner.Parse(name, script, commands) && runner.Run(host, 1.0 / 60, commands) == 0;
    };
    // The screen's faults with the banner at this case's edge, the banner left as it was.
    const auto check = [&](const std::string& where, bool icon) {
        const bool wasShown = ShowBanner(*sdk, host, edge);
        if (icon) {
            const std::vector<const engine::GameObject*> buttons = SeenControls(host.world()).buttons;
            EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                                    [](const engine::GameObject* b) { return UnderObjectNamed(*b, "CrossPromoClientController"); }))
                << where << ": the cross-promotion icon is not shown";
        }
        for (const std::string& f : Faults(host.world(), screen)) out.push_back(where + ": " + f);
        if (!wasShown) sdk->HideBanner();
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Stop& stop = stops[i];
        const std::string where = std::string(tour) + ", " + stop.screen;
        ASSERT_TRUE(play(stop.screen, stop.script)) << where << ": " << err.str();
        if (!server.empty()) {
            if (i == 0) {
                ASSERT_TRUE(play("promotions", kPromotionsArrive)) << where << ": " << err.str();
            }
            // An interstitial asked for on the way with none from the ad network: the server's
            // stands in after the countdown. Checked, then closed.
            const game::OrinAdsManager* ads = host.world().FindObjectOfType<game::OrinAdsManager>();
            if (Active(host.world(), "_interstitialPanel") || (ads && ads->isCPLoad && Active(host.world(), "adsLoadingPanel"))) {
                ASSERT_TRUE(play("interstitial", kInterstitialShows)) << where << ": " << err.str();
                check(where + ", the cross-promotion interstitial", false);
                ASSERT_TRUE(play("interstitial closed", kInterstitialCloses)) << where << ": " << err.str();
            }
        }
        check(where, !server.empty() && stop.icon);
    }
    game::ClearPluginRequests();
}

TEST(ScreenLayout, EveryScreenFitsTheWindowKeepsOffTheBannerAndNothingOverlaps) {
    herorescue::server::StandInServerOptions options;
    options.root = std::filesystem::path(HR_SOURCE_DIR) / "assets/server";
    herorescue::server::StandInServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    for (const engine::Screen screen : {engine::Screen{800, 600}, engine::Screen{1280, 720}, engine::Screen{2560, 1080}})
        for (const BannerPosition edge : {BannerPosition::Top, BannerPosition::Bottom}) {
            const std::string shape = std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                                      (edge == BannerPosition::Top ? ", banner at the top" : ", banner at the bottom");
            SCOPED_TRACE(shape);
            std::vector<std::string> faults;
            PlayTour("menu", kMenuTour, std::size(kMenuTour), screen, edge, "", faults);
            PlayTour("menu with the cross-promotion", kMenuTour, std::size(kMenuTour), screen, edge, server.BaseUrl(), faults);
            PlayTour("level", kLevelTour, std::size(kLevelTour), screen, edge, "", faults);
            PlayTour("level with the cross-promotion", kLevelTour, std::size(kLevelTour), screen, edge, server.BaseUrl(), faults);
            std::string all;
            for (const std::string& f : faults) all += "\n  " + f;
            EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all;
        }
}

}  // namespace
