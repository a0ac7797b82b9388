/*
 * Simulates an ad mediation service inside the engine, with test ads and a test banner built from
 * UI objects. Requests are recorded, change state at once and queue their events; OnFrameBegin
 * raises the queued events later, then updates the banner, pending loads, rewarded availability
 * and the ad on screen. Interstitials and rewarded videos share shown_, whose empty placement
 * means that no ad is up, so one blocks the other. The settings decide whether loads succeed, how
 * long they take and how a simulated viewer ends an ad.
 */
#include "platform/mediation/MediationSdk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/UI.h"

namespace platform::mediation {
namespace {

constexpr int kNoFillCode = 509;
// Used for interstitial and rewarded shows alike; the event that carries it tells which one
// failed.
constexpr int kShowFailedCode = 520;
constexpr int kBannerFailedCode = 606;

// Adds the RectTransform only when it is missing, so a layout already set by Stretch or PlaceAt
// survives.
template <class T>
T& AddUi(engine::GameObject& object) {
    if (!object.GetComponent<engine::RectTransform>()) object.AddComponent<engine::RectTransform>();
    return *object.AddComponent<T>();
}

// Anchors on opposite corners of the parent with no extra size make the element fill its parent,
// whatever the parent's size.
engine::RectTransform& Stretch(engine::GameObject& object) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    if (!rt) rt = object.AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    return *rt;
}

// Both anchors meet in one point, so `size` is the element's own size and does not grow with the
// parent. The close button, for example, is 80 by 80 at 95% of the width and 92% of the height.
engine::RectTransform& PlaceAt(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 size) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    if (!rt) rt = object.AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    return *rt;
}

}  // namespace

// The sum is written out by hand: an event added to MediationEvents has to be added here too, or
// its subscribers go uncounted.
int MediationEvents::TotalSubscribers() const {
    return RewardedVideoAdOpenedEvent.subscriberCount() + RewardedVideoAdClosedEvent.subscriberCount() +
           RewardedVideoAdStartedEvent.subscriberCount() + RewardedVideoAdEndedEvent.subscriberCount() +
           RewardedVideoAvailabilityChangedEvent.subscriberCount() + RewardedVideoAdRewardedEvent.subscriberCount() +
           RewardedVideoAdClickedEvent.subscriberCount() + RewardedVideoAdShowFailedEvent.subscriberCount() +
           RewardedVideoAdOpenedDemandOnlyEvent.subscriberCount() + RewardedVideoAdClosedDemandOnlyEvent.subscriberCount() +
           RewardedVideoAdLoadedDemandOnlyEvent.subscriberCount() +
           RewardedVideoAdRewardedDemandOnlyEvent.subscriberCount() +
           RewardedVideoAdClickedDemandOnlyEvent.subscriberCount() +
           RewardedVideoAdShowFailedDemandOnlyEvent.subscriberCount() +
           RewardedVideoAdLoadFailedDemandOnlyEvent.subscriberCount() + InterstitialAdReadyEvent.subscriberCount() +
           InterstitialAdShowSucceededEvent.subscriberCount() + InterstitialAdClickedEvent.subscriberCount() +
           InterstitialAdOpenedEvent.subscriberCount() + InterstitialAdClosedEvent.subscriberCount() +
           InterstitialAdLoadFailedEvent.subscriberCount() + InterstitialAdShowFailedEvent.subscriberCount() +
           InterstitialAdReadyDemandOnlyEvent.subscriberCount() + InterstitialAdClickedDemandOnlyEvent.subscriberCount() +
           InterstitialAdOpenedDemandOnlyEvent.subscriberCount() + InterstitialAdClosedDemandOnlyEvent.subscriberCount() +
           InterstitialAdLoadFailedDemandOnlyEvent.subscriberCount() +
           InterstitialAdShowFailedDemandOnlyEvent.subscriberCount() + BannerAdLoadedEvent.subscriberCount() +
           BannerAdClickedEvent.subscriberCount() + BannerAdScreenPresentedEvent.subscriberCount() +
           BannerAdScreenDismissedEvent.subscriberCount() + BannerAdLeftApplicationEvent.subscriberCount() +
           BannerAdLoadFailedEvent.subscriberCount() + ImpressionSuccessEvent.subscriberCount();
}

MediationSdk* MediationSdk::Of(engine::World& world) { return world.GetSystem<MediationSdk>(); }

// Unscaled time, so load delays and ad countdowns go on while the game's time scale is 0. The
// start times and deadlines stored here are on this clock and must not be mixed with scaled time.
double MediationSdk::Now() const { return world_->time().unscaledTime; }

void MediationSdk::Record(std::string name, std::string argument) {
    // Counted before the push, because the next line moves `name` away.
    ++callCounts_[name];
    calls_.push_back({std::move(name), std::move(argument)});
}

// Defers an event to a later OnFrameBegin, so subscribers do not run inside the call that caused
// it. Callers capture their arguments by value, since a reference to a caller's string could be
// gone by then.
void MediationSdk::Queue(std::function<void()> raise) { queued_.push_back(std::move(raise)); }

int MediationSdk::CallCount(const std::string& name) const {
    const auto it = callCounts_.find(name);
    // Uses find rather than the index operator, which would insert an entry for a name never
    // called.
    return it == callCounts_.end() ? 0 : it->second;
}

// Clears the history only: loads under way, a shown ad, the banner and queued events carry on.
void MediationSdk::ClearRecords() {
    ++recordClears_;
    calls_.clear();
    callCounts_.clear();
    shownInterstitials_.clear();
    shownRewarded_.clear();
}

void MediationSdk::Init(const std::string& appKey) {
    Record("init");
    // Later calls are still recorded but keep the first key and raise no second availability
    // event.
    if (initialized_) return;
    initialized_ = true;
    appKey_ = appKey;
    // Remembers what the event below will report; otherwise OnFrameBegin could see a difference
    // and announce the same value twice.
    reportedAvailability_ = settings.rewardedAvailable;
    const bool available = settings.rewardedAvailable;
    Queue([this, available] { events.RewardedVideoAvailabilityChangedEvent.Raise(available); });
}

void MediationSdk::LoadInterstitial() {
    Record("loadInterstitial");
    // A request made while an ad is ready or loading is recorded and otherwise dropped, without an
    // event of its own.
    if (interstitialReady_ || loading_) return;
    if (!settings.interstitialFill) {
        Queue([this] { events.InterstitialAdLoadFailedEvent.Raise(SdkError{kNoFillCode, "No Fill"}); });
        return;
    }
    loading_ = true;
    // A negative delay counts as 0. Even then the ad becomes ready in the next OnFrameBegin that
    // checks it, and the ready event follows one frame later.
    loadDoneAt_ = Now() + std::max(0.0, settings.interstitialLoadSeconds);
}

void MediationSdk::SetInterstitialReady(bool ready) {
    // Cancels a load under way before the early return, so passing false also stops a load that
    // had not finished. Otherwise OnFrameBegin would later make the ad ready after all.
    loading_ = false;
    if (ready == interstitialReady_) return;
    interstitialReady_ = ready;
    // Only becoming ready is announced; losing readiness raises nothing.
    if (ready) Queue([this] { events.InterstitialAdReadyEvent.Raise(); });
}

void MediationSdk::ShowInterstitial(const std::string& placement) {
    Record("showInterstitial", placement);
    if (!interstitialReady_ || !shown_.placement.empty()) {
        Queue([this] { events.InterstitialAdShowFailedEvent.Raise(SdkError{kShowFailedCode, "Show Fail - No ads to show"}); });
        return;
    }
    // Showing uses up the loaded ad, so the next show needs another load.
    interstitialReady_ = false;
    // Set before BuildTestAd, which reads the placement and the kind of ad from shown_.
    shown_ = {placement, false, Now(), false};
    shownInterstitials_.push_back(placement);
    BuildTestAd();
    // One closure for all three events keeps their order fixed and raises them in the same frame.
    Queue([this, placement] {
        events.InterstitialAdOpenedEvent.Raise();
        events.InterstitialAdShowSucceededEvent.Raise();
        events.ImpressionSuccessEvent.Raise(ImpressionData{"ImpressionData{placement='" + placement + "', adUnit='interstitial'}",
                                                            "{\"placement\":\"" + placement + "\",\"adUnit\":\"interstitial\"}"});
    });
}

void MediationSdk::ShowRewardedVideo(const std::string& placement) {
    Record("showRewarded", placement);
    // Unlike an interstitial, a rewarded video needs no load and is not used up: availability
    // comes straight from the settings, so another can be shown once this one ends.
    if (!settings.rewardedAvailable || !shown_.placement.empty()) {
        Queue([this] { events.RewardedVideoAdShowFailedEvent.Raise(SdkError{kShowFailedCode, "Show Fail - No ads to show"}); });
        return;
    }
    shown_ = {placement, true, Now(), false};
    shownRewarded_.push_back(placement);
    BuildTestAd();
    Queue([this] {
        events.RewardedVideoAdOpenedEvent.Raise();
        events.RewardedVideoAdStartedEvent.Raise();
    });
}

void MediationSdk::LoadBanner(BannerSize size, BannerPosition position, const std::string& placement) {
    Record("loadBanner", placement);
    bannerSize_ = size;
    bannerPosition_ = position;
    bannerPlacement_ = placement;
    bannerLoading_ = true;
    bannerDestroyed_ = false;
    // Each load takes a new number, and its closure acts only while that number is current. Two
    // loads in one frame that take 5 and 6 queue two closures, but the first finds 6 and returns,
    // so a single result is raised for the latest request.
    const int generation = ++bannerGeneration_;
    if (settings.bannerLoads) {
        Queue([this, generation] {
            if (generation != bannerGeneration_) return;
            bannerLoading_ = false;
            bannerFailed_ = false;
            bannerLoaded_ = true;
            events.BannerAdLoadedEvent.Raise();
        });
    } else {
        // A failure leaves bannerLoaded_ alone, so a banner loaded earlier still counts as loaded.
        Queue([this, generation] {
            if (generation != bannerGeneration_) return;
            bannerLoading_ = false;
            bannerFailed_ = true;
            events.BannerAdLoadFailedEvent.Raise(SdkError{kBannerFailedCode, "Banner load failed: no fill"});
        });
    }
}

// Only flags change here; SyncTestBanner creates or removes the UI objects in OnFrameBegin.
void MediationSdk::DisplayBanner() {
    Record("displayBanner");
    bannerDisplayed_ = true;
    bannerHidden_ = false;
}

void MediationSdk::HideBanner() {
    Record("hideBanner");
    bannerDisplayed_ = false;
    bannerHidden_ = true;
}

void MediationSdk::DestroyBanner() {
    Record("destroyBanner");
    ++bannerGeneration_;  // a load still under way never lands
    bannerLoading_ = false;
    bannerLoaded_ = false;
    bannerDisplayed_ = false;
    bannerDestroyed_ = true;
}

void MediationSdk::OnApplicationPause(bool paused) { Record("pause", paused ? "True" : "False"); }

void MediationSdk::ValidateIntegration() {
    Record("validate");
    // The log tells whether a key is set but does not print it.
    engine::Log::Info(std::string("MediationSdk: integration check: SDK ") + (initialized_ ? "initialised" : "not initialised") +
                      ", app key " + (appKey_.empty() ? "missing" : "present") + ", adapters: simulator - VERIFIED");
}

void MediationSdk::FinishAd() {
    // With no ad up this does nothing, so a repeated finish cannot queue a second reward.
    if (shown_.placement.empty()) return;
    EndShown(true);
}

void MediationSdk::CloseAd() {
    if (shown_.placement.empty()) return;
    EndShown(false);
}

void MediationSdk::EndShown(bool finished) {
    // Empties shown_ first and works from the copy: the placement is still needed for the reward,
    // while a new show is accepted from here on.
    const Shown ended = std::exchange(shown_, Shown{});
    RemoveTestAd();
    if (!ended.rewarded) {
        Queue([this] { events.InterstitialAdClosedEvent.Raise(); });
        return;
    }
    if (finished) {
        const SdkPlacement reward{ended.placement, "Coins", 1};
        // The reward comes before the close, so a subscriber that resumes the game on the closed
        // event already has it. An ad closed early gets the closed event alone.
        Queue([this, reward] {
            events.RewardedVideoAdEndedEvent.Raise();
            events.RewardedVideoAdRewardedEvent.Raise(reward);
            events.RewardedVideoAdClosedEvent.Raise();
        });
    } else {
        Queue([this] { events.RewardedVideoAdClosedEvent.Raise(); });
    }
}

double MediationSdk::RewardedLength() const {
    // A viewer set to finish leaves after its own number of seconds, so the countdown uses that
    // number and reaches 0 at the same moment.
    return settings.viewer.kind == ViewerBehaviour::Kind::Finish ? settings.viewer.seconds : settings.rewardedLengthSeconds;
}

void MediationSdk::BuildTestAd() {
    RemoveTestAd();
    engine::World& world = *world_;
    engine::GameObject& root = world.CreateObject("MediationTestAd");
    // The ad has to outlive a scene change, because shown_ stays set and would block further shows
    // with nothing on screen to close.
    world.DontDestroyOnLoad(root);
    auto* canvas = root.AddComponent<engine::Canvas>();
    // Above the test banner, whose canvas has 950.
    canvas->sortingOrder = 1000;

    engine::GameObject& background = world.CreateObject("adBackground", &root.transform());
    Stretch(background);
    AddUi<engine::Image>(background).color = {0.05f, 0.05f, 0.1f, 1};

    // Says what it is, so a player never takes it for one of the game's screens.
    engine::GameObject& kind = world.CreateObject("adKindTxt", &root.transform());
    PlaceAt(kind, {0.5f, 0.75f}, {900, 60});
    auto& kindText = AddUi<engine::Text>(kind);
    kindText.text = shown_.rewarded ? "Test Ad: rewarded video" : "Test Ad: interstitial";
    kindText.fontSize = 30;
    kindText.alignment = engine::TextAnchor::MiddleCenter;
    kindText.color = {0.7f, 0.75f, 0.9f, 1};
    kindText.raycastTarget = false;

    engine::GameObject& label = world.CreateObject("placementTxt", &root.transform());
    PlaceAt(label, {0.5f, 0.6f}, {900, 120});
    auto& text = AddUi<engine::Text>(label);
    text.text = shown_.placement;
    text.fontSize = 48;
    text.alignment = engine::TextAnchor::MiddleCenter;
    text.color = {1, 1, 1, 1};

    engine::GameObject& close = world.CreateObject("closeAdBtn", &root.transform());
    PlaceAt(close, {0.95f, 0.92f}, {80, 80});
    AddUi<engine::Image>(close).color = {0.8f, 0.8f, 0.8f, 1};
    close.AddComponent<engine::Button>()->onClick.AddListener([this] { CloseAd(); });
    engine::GameObject& closeLabel = world.CreateObject("closeAdTxt", &close.transform());
    Stretch(closeLabel);
    auto& x = AddUi<engine::Text>(closeLabel);
    x.text.assign(1, 'X');  // g++ 12 -O3 reports a false -Wrestrict for a one-letter operator=
    x.fontSize = 44;
    x.color = {0.1f, 0.1f, 0.1f, 1};
    x.alignment = engine::TextAnchor::MiddleCenter;
    // The label covers the whole button, so it is taken out of hit testing and leaves the clicks
    // to the button.
    x.raycastTarget = false;

    if (shown_.rewarded) {
        engine::GameObject& finish = world.CreateObject("finishAdBtn", &root.transform());
        PlaceAt(finish, {0.5f, 0.3f}, {360, 90});
        AddUi<engine::Image>(finish).color = {0.2f, 0.6f, 0.2f, 1};
        auto* button = finish.AddComponent<engine::Button>();
        // With a length of 0 or less the reward can be claimed at once.
        button->interactable = RewardedLength() <= 0;
        button->onClick.AddListener([this] { FinishAd(); });
        engine::GameObject& finishLabel = world.CreateObject("finishAdTxt", &finish.transform());
        Stretch(finishLabel);
        auto& t = AddUi<engine::Text>(finishLabel);
        t.fontSize = 36;
        t.color = {1, 1, 1, 1};
        t.alignment = engine::TextAnchor::MiddleCenter;
        t.raycastTarget = false;
        // Both handles must be set before UpdateCountdown, which returns when either is empty; the
        // label would then start without text.
        finishButton_ = engine::HandleOf(button);
        countdownLabel_ = engine::HandleOf(&t);
        UpdateCountdown();
    }
    testAd_ = engine::HandleOf(&root);
}

void MediationSdk::RemoveTestAd() {
    if (engine::GameObject* ad = testAd_.Get()) {
        // Hides the ad immediately, whenever the destruction itself takes effect.
        ad->SetActive(false);
        world_->Destroy(*ad);
    }
    testAd_.Reset();
    finishButton_.Reset();
    countdownLabel_.Reset();
}

void MediationSdk::UpdateCountdown() {
    engine::Text* label = countdownLabel_.Get();
    engine::Button* button = finishButton_.Get();
    // An interstitial has no countdown, so its handles are empty and the call ends here.
    if (!label || !button) return;
    const double left = RewardedLength() - (Now() - shown_.startedAt);
    if (left > 0) {
        // Rounded up, so the number stays at 1 until the time is over. With a length of 5 s,
        // started at 10.0 and now 12.3, 2.7 s are left and the label says 3.
        label->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(left)));
        button->interactable = false;
    } else {
        label->text = "Finish";
        button->interactable = true;
    }
}

engine::ReservedStrip MediationSdk::bannerStrip() const {
    const engine::GameObject* banner = testBanner_.Get();
    // An empty strip is returned when there is no banner on screen, which lets OnFrameBegin clear
    // the space reserved before.
    if (!banner || !banner->activeInHierarchy() || banner->transform().children().empty()) return {};
    const engine::Rect drawn = engine::GetScreenRect(banner->transform().children().front()->gameObject());
    using Edge = engine::ReservedStrip::Edge;
    // Uses the edge the banner was drawn at, not the one last requested, since the two differ
    // between LoadBanner and the next SyncTestBanner.
    return {testBannerPosition_ == BannerPosition::Top ? Edge::Top : Edge::Bottom, drawn.height};
}

void MediationSdk::SyncTestBanner() {
    engine::GameObject* banner = testBanner_.Get();
    // Taken down when hidden, and when loaded again at the other edge (drawn there once shown).
    if (banner && (!bannerVisible() || testBannerPosition_ != bannerPosition_)) {
        banner->SetActive(false);
        world_->Destroy(*banner);
        testBanner_.Reset();
        banner = nullptr;
    }
    // A banner taken down for a change of edge falls through and is rebuilt in the same call; one
    // that still fits is kept.
    if (banner || !bannerVisible()) return;
    engine::World& world = *world_;
    engine::GameObject& root = world.CreateObject("MediationTestBanner");
    world.DontDestroyOnLoad(root);
    // Over the game's canvases and its ad countdown, under the full-screen test ad; the same
    // height against the window's shorter side on every window shape.
    auto* canvas = root.AddComponent<engine::Canvas>();
    canvas->sortingOrder = 950;
    canvas->screenMatchMode = engine::Canvas::ScreenMatchMode::Expand;
    testBannerPosition_ = bannerPosition_;
    const bool top = bannerPosition_ == BannerPosition::Top;
    engine::GameObject& strip = world.CreateObject("bannerStrip", &root.transform());
    engine::RectTransform& rt = PlaceAt(strip, {0.5f, top ? 1.0f : 0.0f}, {480, 60});
    // The pivot sits on the same edge as the anchor, so all 60 units of height lie inside the
    // screen; a centred pivot would push 30 of them out.
    rt.pivot = {0.5f, top ? 1.0f : 0.0f};
    auto& image = AddUi<engine::Image>(strip);
    image.color = {0.95f, 0.85f, 0.2f, 1};
    // Lets touches on the strip reach what lies beneath it.
    image.raycastTarget = false;
    engine::GameObject& label = world.CreateObject("bannerTxt", &strip.transform());
    Stretch(label);
    auto& text = AddUi<engine::Text>(label);
    text.text = "Test banner: " + bannerPlacement_;
    text.fontSize = 26;
    text.alignment = engine::TextAnchor::MiddleCenter;
    text.color = {0.1f, 0.1f, 0.1f, 1};
    text.raycastTarget = false;
    testBanner_ = engine::HandleOf(&root);
}

void MediationSdk::OnFrameBegin(engine::World&) {
    std::vector<std::function<void()>> due;
    // Swapped out before the loop: a subscriber may call back and queue more events, which would
    // otherwise grow the vector being walked. Those events wait for the next frame.
    due.swap(queued_);
    for (auto& raise : due) raise();
    // Runs after the events, so a banner whose load has just landed is drawn in this frame, and
    // before the strip is measured below.
    SyncTestBanner();
    if (auto* ui = world_->GetSystem<engine::UISystem>()) ui->SetReservedStrip(bannerStrip());

    // The small tolerance keeps rounding in the summed times from delaying the result by a frame.
    if (loading_ && Now() + 1e-9 >= loadDoneAt_) {
        loading_ = false;
        interstitialReady_ = true;
        Queue([this] { events.InterstitialAdReadyEvent.Raise(); });
    }
    // Compares with the last reported value, so a setting switched and switched back between two
    // frames raises nothing. Before Init no change is reported.
    if (settings.rewardedAvailable != reportedAvailability_ && initialized_) {
        reportedAvailability_ = settings.rewardedAvailable;
        const bool available = reportedAvailability_;
        Queue([this, available] { events.RewardedVideoAvailabilityChangedEvent.Raise(available); });
    }
    if (!shown_.placement.empty()) {
        UpdateCountdown();
        const ViewerBehaviour& viewer = settings.viewer;
        const double watched = Now() - shown_.startedAt;
        // A manual viewer waits for the ad's buttons. Otherwise the ad ends by itself: with 5
        // seconds and a start at 10.0 it ends in the first frame from 15.0 on, rewarded only if
        // the viewer is set to finish.
        if (viewer.kind != ViewerBehaviour::Kind::Manual && watched + 1e-9 >= viewer.seconds)
            EndShown(viewer.kind == ViewerBehaviour::Kind::Finish);
    }
}

}  // namespace platform::mediation
