/*
 * Turns the `ad …`, `expect …` and `clear ads` commands of a script into calls on the mediation
 * SDK simulator of the session's world. Each command action first fetches the simulator through
 * Sdk, which reports the failure itself when there is none, so the action only has to return
 * false. The `ad` actions either write the simulator's settings, which shape what it does later,
 * or act on the ad that is on screen. The expectations read the simulator's records of shown
 * placements, which build up until ClearAds empties them, so their answer depends on where the
 * script last cleared.
 */
#include "apps/herorescue/RunnerAds.h"

#include <algorithm>
#include <string>
#include <vector>

namespace app {
namespace {

using platform::mediation::MediationSdk;
using platform::mediation::ViewerBehaviour;

// The game's simulator; a host always adds one, so its absence is a failure of the command.
MediationSdk* Sdk(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = MediationSdk::Of(s.world());
    // Reported here once for all callers; they return false on null without calling Fail again.
    if (!sdk) s.Fail(c, "the mediation SDK simulator", "none in this game");
    return sdk;
}

// Joins names for a failure line: a and b give "a", "b" with their quotes, and an empty record
// gives none without quotes. Repeats are kept, so the line shows how often a placement came up.
std::string List(const engine::RecentList<std::string>& names) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
    return list.empty() ? "none" : list;
}

}  // namespace

platform::mediation::MediationSettings ScriptAdSettings() {
    platform::mediation::MediationSettings settings;
    settings.interstitialFill = false;
    settings.rewardedAvailable = false;
    settings.bannerLoads = true;
    settings.viewer = {ViewerBehaviour::Kind::Finish, 2};
    return settings;
}

bool AdInterstitial(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    const bool ready = c.args[2].word == "ready";
    // The setting decides how later loads end, while the call below changes what is ready at this
    // moment. With the setting alone, an interstitial already loaded would outlive `ad
    // interstitial none`.
    sdk->settings.interstitialFill = ready;
    sdk->SetInterstitialReady(ready);
    return true;
}

bool AdRewarded(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    sdk->settings.rewardedAvailable = c.args[2].word == "ready";
    return true;
}

bool AdBanner(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    sdk->settings.bannerLoads = c.args[2].word == "ok";
    return true;
}

bool AdViewer(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    const std::string& how = c.args[2].word;
    // The manual row has no SECONDS, so args[3] may be read only in the other branch. For example,
    // `ad viewer close 1.5` gives {Close, 1.5}.
    if (how == "manual")
        sdk->settings.viewer = {ViewerBehaviour::Kind::Manual, 0};
    else
        sdk->settings.viewer = {how == "finish" ? ViewerBehaviour::Kind::Finish : ViewerBehaviour::Kind::Close, c.args[3].number};
    return true;
}

bool AdFinish(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    // An empty placement means no ad is showing; the command then fails, so a script cannot pass
    // over an ad that never appeared.
    if (sdk->shownPlacement().empty()) return s.Fail(c, "an ad on screen", "none");
    sdk->FinishAd();
    return true;
}

bool AdClose(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    if (sdk->shownPlacement().empty()) return s.Fail(c, "an ad on screen", "none");
    sdk->CloseAd();
    return true;
}

bool ExpectInterstitial(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    const std::string& want = c.args[2].word;
    const auto& shown = sdk->shownInterstitials();
    // Looks through the whole record, so an earlier showing counts even if other placements came
    // after it.
    if (std::find(shown.begin(), shown.end(), want) != shown.end()) return true;
    return s.Fail(c, "interstitial \"" + want + "\" shown", List(shown));
}

bool ExpectNoInterstitial(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    if (sdk->shownInterstitials().empty()) return true;
    return s.Fail(c, "no interstitial shown", List(sdk->shownInterstitials()));
}

bool ExpectRewarded(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    const std::string& want = c.args[2].word;
    const auto& shown = sdk->shownRewarded();
    if (std::find(shown.begin(), shown.end(), want) != shown.end()) return true;
    return s.Fail(c, "rewarded video \"" + want + "\" shown", List(shown));
}

bool ExpectBanner(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    const bool wantDisplayed = c.args[2].word == "displayed";
    // A banner that never loaded is not visible either, so it satisfies `hidden`. The text below
    // tells the two cases apart only when `displayed` was wanted.
    if (sdk->bannerVisible() == wantDisplayed) return true;
    std::string got = sdk->bannerVisible() ? "displayed" : !sdk->bannerLoaded() ? "not loaded" : "hidden";
    return s.Fail(c, std::string("banner ") + (wantDisplayed ? "displayed" : "hidden"), got);
}

bool ClearAds(ScriptSession& s, const ScriptCommand& c) {
    MediationSdk* sdk = Sdk(s, c);
    if (!sdk) return false;
    sdk->ClearRecords();
    return true;
}

}  // namespace app
