/*
 * Builds the single table that defines the script language: the small helpers each make one
 * argument spec, and the rows combine specs with a help line and an action. Fixed words are
 * arguments too, so an action finds its operands by their position in the row: in `expect pref KEY
 * VALUE` the words take args[0] and args[1], KEY is args[2] and VALUE is args[3]. Adding, removing
 * or reordering a spec in a row therefore shifts what its action reads. The actions live in the
 * other runner sources and are bound here by function pointer or the like, with no logic of their
 * own in this table.
 */
#include "apps/herorescue/RunnerCommands.h"

#include "apps/herorescue/RunnerAds.h"
#include "apps/herorescue/RunnerExpect.h"
#include "apps/herorescue/RunnerGoto.h"
#include "apps/herorescue/RunnerInput.h"
#include "apps/herorescue/RunnerPlay.h"
#include "apps/herorescue/RunnerPrint.h"

namespace app {
namespace {

// ---- Argument specs, as the rows write them

ArgSpec W(const char* word) { return {ArgKind::Word, word, 0, 0, ""}; }
// Used for objects, scenes, clips, events, ad placements and the analytics status alike. The spec
// does not say which of these is meant, so whether the named thing exists is for the action to
// find out. The two zeros fill the range fields, which mean nothing for a name.
ArgSpec Name() { return {ArgKind::Name, "NAME", 0, 0, ""}; }
// Used for preference keys, and kept as a kind of its own, apart from the names of objects and
// scenes.
ArgSpec Key() { return {ArgKind::Key, "KEY", 0, 0, ""}; }
// Stands last in each row that uses it, even in `wait log SECONDS TEXT`, where the time comes
// first. Keep that order in new rows, so that free text is not followed by another argument.
ArgSpec Text() { return {ArgKind::Text, "TEXT", 0, 0, ""}; }
// One upper bound is shared by the rows that run, wait or hold for a time and by the ad viewer's
// delay, so changing kMaxCommandSeconds changes the limit of them all. Zero is within the range.
ArgSpec Seconds() { return {ArgKind::Seconds, "SECONDS", 0, kMaxCommandSeconds, ""}; }
// For whole amounts whose limits the row chooses. Both `frames N` and `expect events NAME N` pass
// 0 to kMaxFramesPerCommand, so raising the frame limit also raises the largest event count a
// script can expect.
ArgSpec Count(const char* token, double min, double max) { return {ArgKind::Count, token, min, max, ""}; }
// orWord names one word that may stand in place of the number; by default there is none. In
// `expect pref KEY VALUE` it is "absent": `expect pref coins 5` arrives with the integer 5, while
// `expect pref coins absent` arrives with isOrWord set, which ExpectPref tests before it looks at
// the integer. The limits are doubles, which hold every 32-bit integer exactly, so the ends of the
// preference range are not rounded.
ArgSpec Integer(const char* token, double min, double max, const char* orWord = "") {
    return {ArgKind::Integer, token, min, max, orWord};
}
// For values that may have a fraction, such as `expect timescale 0.5`; the row gives the limits,
// here 0 to 100.
ArgSpec Number(const char* token, double min, double max) { return {ArgKind::Number, token, min, max, ""}; }
// Has its own kind, unlike a plain name, so an axis can be told from a button or an object
// although all three show as NAME.
ArgSpec AxisName() { return {ArgKind::Axis, "NAME", 0, 0, ""}; }
ArgSpec ButtonName() { return {ArgKind::Button, "NAME", 0, 0, ""}; }
// A virtual axis runs from -1 to 1, with 0 as rest, the value `hold axis` puts back at its end.
// `set axis` takes the same range but leaves the value in place.
ArgSpec AxisValue() { return {ArgKind::Number, "VALUE", -1, 1, ""}; }

}  // namespace

// The rows are built on the first call and kept until the program ends, so callers may hold the
// reference or pointers to rows. The table is const, which keeps the script check, the dispatch
// and the help list working from the same content.
const std::vector<CommandRow>& CommandTable() {
    // Rows that differ only in a fixed word may share an action, which then reads that word to
    // choose: `ad banner ok` and `ad banner fail` both reach AdBanner, which compares args[2] with
    // "ok". Spelling each choice as a row means a mistyped word matches no row, instead of
    // silently falling into the action's else branch. If you change such a word here, change the
    // comparison in the action as well. Rows of one action may also differ in length, as with `ad
    // viewer manual`, which has no SECONDS.
    static const std::vector<CommandRow> rows = {
        {{W("run"), Seconds()}, "advance SECONDS of real time, in whole frames", RunSeconds},
        {{W("frames"), Count("N", 0, kMaxFramesPerCommand)}, "advance N frames", RunFrames},
        {{W("wait"), W("active"), Name(), Seconds()}, "advance until NAME is active in the hierarchy; fail after SECONDS", WaitActive},
        {{W("wait"), W("inactive"), Name(), Seconds()}, "advance until NAME exists and is inactive; fail after SECONDS", WaitInactive},
        {{W("wait"), W("scene"), Name(), Seconds()}, "advance until scene NAME is loaded after this command begins; fail after SECONDS", WaitScene},
        {{W("wait"), W("log"), Seconds(), Text()},
         "advance, no faster than the wall clock, until a log line since the launch or the last clear log contains TEXT; "
         "fail after SECONDS",
         WaitLog},
        {{W("tap"), Name()}, "tap the button of NAME as a player would", Tap},
        {{W("goto"), W("pickup")}, "steer the current player to the level's pick-up until it touches it; fail after 180 s of game time", Goto},
        {{W("goto"), W("drop")}, "steer the current player to the level's drop point until it touches it; fail after 180 s of game time", Goto},
        {{W("goto"), W("water")}, "steer the current player into the nearest water until it touches it; fail after 180 s of game time", Goto},
        {{W("goto"), W("marker")}, "steer the current player to the nearest landing marker until it touches it; fail after 180 s of game time", Goto},
        {{W("hold"), W("axis"), AxisName(), AxisValue(), Seconds()},
         "hold the virtual axis at VALUE while SECONDS of frames run, then set it to 0", HoldAxis},
        {{W("hold"), W("button"), ButtonName(), Seconds()},
         "press the virtual button, run SECONDS of frames, then release it", HoldButton},
        {{W("set"), W("axis"), AxisName(), AxisValue()}, "set the virtual axis to VALUE and leave it so", SetAxis},
        {{W("press"), W("button"), ButtonName()}, "press the virtual button and leave it held", PressButton},
        {{W("release"), W("button"), ButtonName()}, "release the virtual button", ReleaseButton},
        {{W("set"), W("pref"), Key(), Integer("VALUE", kInt32Min, kInt32Max)}, "write a preference now", SetPref},
        {{W("delete"), W("pref"), Key()}, "delete a preference now", DeletePref},
        {{W("expect"), W("pref"), Key(), Integer("VALUE", kInt32Min, kInt32Max, "absent")}, "the stored value", ExpectPref},
        {{W("expect"), W("scene"), Name()}, "the name of the scene loaded last", ExpectScene},
        {{W("expect"), W("active"), Name()}, "NAME exists and is active in the hierarchy", ExpectActive},
        {{W("expect"), W("inactive"), Name()}, "NAME exists and is not active in the hierarchy", ExpectInactive},
        {{W("expect"), W("text"), Name(), Text()}, "the label of NAME (or of its nearest descendant with one) reads TEXT", ExpectText},
        {{W("expect"), W("timescale"), Number("NUMBER", 0, 100)}, "the time scale, within 1e-6", ExpectTimeScale},
        {{W("expect"), W("log"), Text()}, "a log line since the launch or the last clear log contains TEXT", ExpectLog},
        {{W("expect"), W("no-log"), Text()}, "no log line since the launch or the last clear log contains TEXT", ExpectNoLog},
        {{W("expect"), W("no-error-except"), Text()},
         "every error line since the launch or the last clear log contains TEXT", ExpectNoErrorExcept},
        {{W("expect"), W("url"), Text()}, "the game asked to open exactly TEXT since the launch or the last clear urls", ExpectUrl},
        {{W("expect"), W("sound"), Name()}, "a clip named NAME started playing since the launch or the last clear sounds", ExpectSound},
        {{W("expect"), W("no-sound"), Name()}, "no clip named NAME started playing since the launch or the last clear sounds", ExpectNoSound},
        {{W("expect"), W("event"), Name()}, "the analytics service accepted an event NAME since the launch or the last clear events", ExpectEvent},
        {{W("expect"), W("events"), Name(), Count("N", 0, kMaxFramesPerCommand)},
         "the analytics service accepted exactly N events NAME since the launch or the last clear events", ExpectEvents},
        {{W("expect"), W("no-event"), Name()}, "the analytics service accepted no event NAME since the launch or the last clear events", ExpectNoEvent},
        {{W("analytics"), W("ready")},
         "the analytics service reports ready at once (before any command that runs frames)", AppliedBeforeLaunch},
        {{W("analytics"), W("fail"), Name()},
         "the analytics service's readiness check fails at once with status NAME (before any command that runs frames)",
         AppliedBeforeLaunch},
        {{W("clear"), W("log")}, "forget the log lines recorded so far", ClearLog},
        {{W("clear"), W("urls")}, "forget the URLs opened so far", ClearUrls},
        {{W("clear"), W("sounds")}, "forget the sounds started so far", ClearSounds},
        {{W("clear"), W("events")}, "forget the analytics events accepted so far", ClearEvents},
        {{W("print"), W("pref"), Key()}, "print \"pref KEY VALUE\" (or \"pref KEY absent\")", PrintPref},
        {{W("print"), W("text"), Name()}, "print \"text NAME TEXT\"", PrintText},
        {{W("print"), W("scene")}, "print \"scene NAME\"", PrintScene},
        {{W("print"), W("timescale")}, "print \"timescale NUMBER\"", PrintTimeScale},
        {{W("print"), W("clock")}, "print \"clock SECONDS\": the virtual clock, the time --screenshot reads", PrintClock},
        {{W("clock"), W("forward"), Number("HOURS", 0, kMaxClockHours)},
         "move the calendar clock the game reads forward by HOURS, running no frame", ClockForward},
        {{W("ad"), W("interstitial"), W("ready")}, "the ad SDK has an interstitial ready now, and later loads fill", AdInterstitial},
        {{W("ad"), W("interstitial"), W("none")}, "the ad SDK has no interstitial, and later loads fail", AdInterstitial},
        {{W("ad"), W("rewarded"), W("ready")}, "the ad SDK has a rewarded video available", AdRewarded},
        {{W("ad"), W("rewarded"), W("none")}, "the ad SDK has no rewarded video", AdRewarded},
        {{W("ad"), W("banner"), W("ok")}, "banner loads succeed", AdBanner},
        {{W("ad"), W("banner"), W("fail")}, "banner loads fail", AdBanner},
        {{W("ad"), W("viewer"), W("finish"), Seconds()}, "the viewer watches a shown ad to its end after SECONDS of real time", AdViewer},
        {{W("ad"), W("viewer"), W("close"), Seconds()}, "the viewer closes a shown ad after SECONDS of real time (no reward)", AdViewer},
        {{W("ad"), W("viewer"), W("manual")}, "a shown ad stays until ad finish or ad close", AdViewer},
        {{W("ad"), W("finish")}, "finish the ad on screen (a rewarded one grants its reward); fails without one", AdFinish},
        {{W("ad"), W("close")}, "close the ad on screen early (no reward); fails without one", AdClose},
        {{W("expect"), W("interstitial"), Name()}, "an interstitial was shown at placement NAME since the launch or the last clear ads", ExpectInterstitial},
        {{W("expect"), W("no-interstitial")}, "no interstitial was shown since the launch or the last clear ads", ExpectNoInterstitial},
        {{W("expect"), W("rewarded"), Name()}, "a rewarded video was shown at placement NAME since the launch or the last clear ads", ExpectRewarded},
        {{W("expect"), W("banner"), W("displayed")}, "the banner is loaded and displayed", ExpectBanner},
        {{W("expect"), W("banner"), W("hidden")}, "the banner is not displayed (hidden, or not loaded)", ExpectBanner},
        {{W("clear"), W("ads")}, "forget the ads shown so far", ClearAds},
        {{W("pause"), W("app")}, "the application's pause notice", PauseApp},
        {{W("resume"), W("app")}, "the application's resume notice", ResumeApp},
        {{W("quit")}, "quit as the platform does; the script ends there", Quit},
    };
    return rows;
}

}  // namespace app
