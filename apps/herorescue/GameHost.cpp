#include "apps/herorescue/GameHost.h"

#include "apps/herorescue/InputRecorder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/net/HttpPollSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/SceneNames.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneContent.h"
#include "game/session/GameSession.h"
#include "platform/android/AndroidBridge.h"
#include "platform/mediation/MediationSdk.h"
#include "platform/tween/Tween.h"
#include "platform/virtual_input/VirtualInput.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Seconds east of UTC of the machine's time zone now.
int LocalUtcOffsetSeconds() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_gmtoff includes daylight saving time when it is in force. A failed conversion counts days
    // in UTC.
    if (!localtime_r(&now, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

// "2027-01-01 12:00:00 UTC" and the calendar's source.
std::string DescribeCalendar(const engine::Calendar& calendar) {
    // floor rounds down before the epoch too: -0.5 becomes second -1, where a plain cast would
    // give 0.
    auto seconds = static_cast<std::time_t>(std::floor(calendar.Now()));
    std::tm utc{};
    char when[32] = "?";
    if (gmtime_r(&seconds, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
    if (calendar.pinned()) return std::string(when) + " UTC, pinned";
    int offset = calendar.utcOffsetSeconds;
    char zone[16];
    // The sign is printed apart from the digits, since -1800 / 3600 is 0 and would lose it. For
    // -12600 the parts are '-', 3 and 210 % 60 = 30, giving "UTC-03:30".
    std::snprintf(zone, sizeof zone, "UTC%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600, std::abs(offset) / 60 % 60);
    return std::string(when) + " UTC, the system clock; days counted in " + zone;
}

// How long pausing and quitting wait for the last delivery try.
constexpr std::chrono::milliseconds kDeliveryFlushBudget{1000};

}  // namespace

GameHost::GameHost(HostConfig config) : config_(std::move(config)) {
    store_ = config_.prefsPath.empty() ? std::make_unique<engine::PreferenceStore>()
                                       : engine::PreferenceStore::Open(config_.prefsPath);
    binding_ = std::make_unique<engine::ScopedPlayerPrefs>(*store_);
    world_ = std::make_unique<engine::World>();
    // The services of the frame, in the order their frame hooks run.
    world_->AddSystem<platform::virtual_input::VirtualInput>();
    world_->AddSystem<engine::PhysicsSystem>(*world_);
    world_->AddSystem<engine::AudioSystem>();
    world_->AddSystem<platform::tween::TweenSystem>();
    world_->AddSystem<engine::UISystem>(*world_);
    world_->AddSystem<engine::HttpPollSystem>().client().SetUserAgent("HeroRescue/" + config_.settings.version);
    analytics_ = &world_->AddSystem<platform::analytics_service::AnalyticsService>(*world_, config_.analytics);
    platform::analytics_delivery::DeliveryOptions delivery;
    if (!config_.prefsPath.empty()) delivery.queueFile = platform::analytics_delivery::QueueFileBeside(config_.prefsPath);
    delivery.collectorUrl = config_.settings.CollectorURL();
    delivery.userAgent = "HeroRescue/" + config_.settings.version;
    delivery_ = std::make_unique<platform::analytics_delivery::AnalyticsDelivery>(std::move(delivery));
    analytics_->SetAcceptedSink([sink = delivery_.get()](const std::string& id, const std::string& line) {
        sink->Enqueue(id, line);
    });
    if (!config_.eventsPath.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(config_.eventsPath).parent_path(), ec);
        analytics_->SetEventsFile(config_.eventsPath);
    }
    world_->AddSystem<platform::mediation::MediationSdk>(*world_).settings = config_.ads;

    auto& application = world_->application();
    application.identifier = config_.settings.packageIdentifier;
    application.version = config_.settings.version;
    application.platform =
        config_.settings.platform == "Android" ? engine::RuntimePlatform::Android : engine::RuntimePlatform::Desktop;
    // The saved display quality holds from launch (the settings popup applies it again when it starts).
    application.SetQualityLevel(game::Constant::GetQualityLevel());
    // An Android build reaches the device through the Java bridge (its stand-in here).
    if (application.platform == engine::RuntimePlatform::Android) world_->AddSystem<platform::android::AndroidBridge>();
    // The run's game session, after the frame's services: a lookup of one of those (many a frame)
    // then does not step over it.
    // Its counts are the content's: the lengths of levels.json and heroes.json.
    const game::GameContent& content = game::CachedGameContent(fs::path(FindAssetsDir()) / "gameplay");
    game::GameSession::Install(*world_, content.LevelCount(), content.HeroCount());
    world_->random().Seed(config_.seed ? *config_.seed : std::random_device{}());
    engine::Calendar& calendar = application.calendar();
    if (config_.calendarStart)
        calendar.Pin(*config_.calendarStart);
    else
        calendar.utcOffsetSeconds = LocalUtcOffsetSeconds();
    game::RegisterGameScenes(*world_, config_.settings, FindAssetsDir());
    if (config_.extraScenes) config_.extraScenes(*world_);
    if (!config_.recordPath.empty())
        recorder_ = std::make_unique<InputRecorder>(*world_, config_.recordPath, config_.recordFrameSeconds, config_.recordHeader);
}

GameHost::~GameHost() {
    recorder_.reset();
    // Components may touch preferences on the way out: the world goes first, then the store.
    world_.reset();
    delivery_.reset();
    binding_.reset();
    store_.reset();
}

bool GameHost::Launch(std::string& error) {
    engine::Log::Info("Hero Rescue " + config_.settings.version + " (" + config_.settings.packageIdentifier + ", " +
                      config_.settings.platform + ") starting; preferences " +
                      (store_->mode() == engine::PreferenceStore::Mode::Disk ? "in " + store_->path().string() : "in memory"));
    engine::Log::Info("Calendar: " + DescribeCalendar(world_->application().calendar()));
    delivery_->Start();
    game::GameSession& session = game::GameSession::Of(*world_);
    if (session.IsLevel(config_.level)) {
        session.selectedLevel = config_.level;
        if (engine::PlayerPrefs::GetInt(game::PrefKey::FirstTimePlay, 0) == 0) {
            engine::PlayerPrefs::SetInt(game::PrefKey::FirstTimePlay, 1);
            engine::Log::Info("Starting at level " + std::to_string(config_.level) + ": the first play is marked as made");
        }
    }
    std::string scene = config_.startScene.empty() ? game::kSceneNameSplash : config_.startScene;
    // The launch is the game's own doing, as its frames are.
    if (recorder_) recorder_->FrameBegins();
    if (!world_->LoadSceneNow(scene)) {
        error = "unknown scene \"" + scene + "\"";
        return false;
    }
    // The first frame runs at time 0, as on a device: the scene's Start steps run in it.
    world_->Tick(0);
    if (recorder_) recorder_->FrameEnds(0);
    return true;
}

void GameHost::Frame(double realSeconds) {
    // A pinned calendar keeps pace with the frames; the system clock moves by itself.
    world_->application().calendar().Elapse(realSeconds);
    if (recorder_) recorder_->FrameBegins();
    world_->Tick(realSeconds);
    if (recorder_) recorder_->FrameEnds(realSeconds);
    if (frameObserver_) frameObserver_();
}

void GameHost::MoveCalendarForward(double hours) { world_->application().calendar().Advance(hours); }

void GameHost::SetPaused(bool paused) {
    // The notice goes out before the flushes, so whatever components save in response to it is
    // flushed too. Resuming flushes nothing.
    world_->SendApplicationPause(paused);
    // The platform gets the store flushed when the app goes to the background.
    if (paused) {
        store_->Flush();
        analytics_->Flush();
        delivery_->Flush(kDeliveryFlushBudget);
    }
}

void GameHost::Quit() {
    if (quit_) return;
    quit_ = true;
    if (recorder_) recorder_->Finish(true);
    world_->SendApplicationQuit();
    store_->Flush();
    analytics_->Flush();
    delivery_->Flush(kDeliveryFlushBudget);
    delivery_->Stop();
}

std::string FindAssetsDir() {
    // A non-empty variable wins outright and is returned as given, without looking for
    // settings.json in it.
    if (const char* env = std::getenv("HERORESCUE_ASSETS"); env && *env) return env;
    std::error_code ec;
    if (fs::is_regular_file("assets/settings.json", ec)) return fs::absolute("assets", ec).string();
    // Beside the program or above it (a build tree inside the source tree), or an installed
    // share/herorescue/assets.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /src/build/game this tries /src/build/assets, /src/build/share/herorescue/assets,
        // then the same pair under /src and under /. A folder counts only if it holds
        // settings.json.
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            for (const fs::path& candidate : {dir / "assets", dir / "share" / "herorescue" / "assets"})
                if (fs::is_regular_file(candidate / "settings.json", ec)) return candidate.string();
            // The parent of the root is the root itself, so without this break the walk would
            // never end.
            if (dir == dir.root_path()) break;
        }
    }
    // Nothing was found: the path under the working directory is returned although it holds no
    // settings.json.
    return fs::absolute("assets", ec).string();
}

// Derived from the default store's path, so XDG_DATA_HOME moves both files together.
std::string DefaultEventsPath() { return (fs::path(DefaultPrefsPath()).parent_path() / "events.ndjson").string(); }

std::string DefaultPrefsPath() {
    fs::path base;
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and HOME is tried next. With
    // neither usable the store goes to the temporary folder. Only the path is built here; no
    // folder is created.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return (base / "herorescue" / "prefs.sqlite").string();
}

}  // namespace app
