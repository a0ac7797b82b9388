// The scenario runner's ad commands: they set the mediation SDK simulator's behaviour (what is
// available, the banner's load, how the viewer watches), act as the viewer (`ad finish`,
// `ad close`), and check what was shown since the launch or the last `clear ads`. A script
// starts with nothing available (ScriptAdSettings); windowed play and --autoplay keep the
// simulator's defaults (interstitials and rewarded videos available, 1 s load latency).
#pragma once

#include "apps/herorescue/RunnerCommands.h"
#include "platform/mediation/MediationSdk.h"

namespace app {

// What a script starts with: no interstitial fills, no rewarded video, the banner loads, the
// viewer watches 2 s to the end.
platform::mediation::MediationSettings ScriptAdSettings();

bool AdInterstitial(ScriptSession& session, const ScriptCommand& command);  // ad interstitial ready|none
bool AdRewarded(ScriptSession& session, const ScriptCommand& command);      // ad rewarded ready|none
bool AdBanner(ScriptSession& session, const ScriptCommand& command);        // ad banner ok|fail
bool AdViewer(ScriptSession& session, const ScriptCommand& command);        // ad viewer finish|close SECONDS, manual
bool AdFinish(ScriptSession& session, const ScriptCommand& command);
bool AdClose(ScriptSession& session, const ScriptCommand& command);
bool ExpectInterstitial(ScriptSession& session, const ScriptCommand& command);
bool ExpectNoInterstitial(ScriptSession& session, const ScriptCommand& command);
bool ExpectRewarded(ScriptSession& session, const ScriptCommand& command);
bool ExpectBanner(ScriptSession& session, const ScriptCommand& command);  // displayed|hidden
bool ClearAds(ScriptSession& session, const ScriptCommand& command);

}  // namespace app
