// Cost of a frame of the game scene in play, headless, as the game binary runs it (GameHost with
// every system): the town, level L built with its screens, the hero rig, the vehicles and
// physics, after the objective panel was closed, with the countdown held so the level never
// ends. Each iteration is one 1/60 s frame, after 300 warm-up frames.
//   BM_GamePlayFrame/Flying/L   the hero flies to and fro between its start and a point above
//                               the level's pick-up, on its autopilot
//   BM_GamePlayFrame/Driving/L  after the pick-up, the level's vehicle, put on the main street,
//                               drives to and fro along it on its autopilot
//   BM_GamePlayFrame/FlyingWithoutLife/L  the same with the town's ambient life switched off
// Counters: objects in the world, metres the player moved per game second while timed (it did
// move), legs of the to and fro finished, and the town's ambient life at the end: cars and
// people in the town and how many of them were moving.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/PlayerSteering.h"
#include "apps/herorescue/UiProbe.h"
#include "game/gameplay/AmbientLife.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/LevelManager.h"
#include "platform/locomotion/HeroAutopilot.h"
#include "platform/vehicle/VehicleAutopilot.h"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr double kFrame = 1.0 / 60;
// Two nodes of the town's widest road, 80 m apart along +x (assets/gameplay/town.json).
constexpr Vec3 kMainStreet[2] = {{0, 0, 0}, {80, 0, 0}};

// A launched game playing one level, the objective panel closed and the countdown held.
class LevelInPlay {
public:
    explicit LevelInPlay(int level) {
        app::HostConfig config;
        config.seed = 1;
        config.startScene = "GamePlay";
        config.level = level;
        host_ = std::make_unique<app::GameHost>(config);
        std::string error;
        if (!host_->Launch(error)) {
            error_ = error;
            return;
        }
        std::string obstacle = "not looked for";
        for (int frame = 0; frame < 60 * 60 && !obstacle.empty(); ++frame) {
            auto found = app::FindByPath(world(), "okBtn");
            obstacle = found.size() == 1 ? app::TapAsPlayer(world(), *found[0]) : "no single okBtn";
            if (!obstacle.empty()) host_->Frame(kFrame);
        }
        controller_ = game::GameController_::Instance(world());
        if (!obstacle.empty() || !controller_) error_ = "the objective panel's okBtn took no tap: " + obstacle;
    }

    engine::World& world() { return host_->world(); }
    game::GameController_& controller() { return *controller_; }
    const std::string& error() const { return error_; }
    void HoldCountdown() { controller_->timeLeft = std::numeric_limits<float>::max(); }
    void Frame() {
        HoldCountdown();
        host_->Frame(kFrame);
    }

private:
    std::unique_ptr<app::GameHost> host_;
    game::GameController_* controller_ = nullptr;
    std::string error_;
};

// The way an object went, frame by frame: shows the player really moved while it was timed.
class Travel {
public:
    explicit Travel(GameObject& object) : object_(object), last_(object.transform().position()) {}
    void Add() {
        const Vec3 p = object_.transform().position();
        metres_ += std::hypot(p.x - last_.x, p.y - last_.y, p.z - last_.z);
        last_ = p;
    }
    double metres() const { return metres_; }

private:
    GameObject& object_;
    Vec3 last_;
    double metres_ = 0;
};

// Counters: objects in the world, metres moved per game second while timed, legs finished.
void Report(benchmark::State& state, LevelInPlay& play, const Travel& travel, int legs) {
    state.counters["objects"] = static_cast<double>(play.world().objects().size());
    state.counters["m_per_s"] = travel.metres() / (static_cast<double>(state.iterations()) * kFrame);
    state.counters["legs"] = legs;
    if (const auto* life = play.world().FindObjectOfType<game::AmbientLife>(); life && life->isActiveAndEnabled()) {
        state.counters["cars"] = static_cast<double>(life->traffic().cars().size());
        state.counters["people"] = static_cast<double>(life->pedestrians().people().size());
        state.counters["cars_moving"] = life->MovingCars();
        state.counters["people_moving"] = life->MovingPeople();
    }
}

// Sends `pilot` on `mover` to and fro between the two points: 300 warm-up frames, then one frame
// an iteration.
template <class Pilot>
void ToAndFro(benchmark::State& state, LevelInPlay& play, GameObject& mover, Pilot& pilot, const Vec3 (&points)[2]) {
    int next = 1, legs = 0;
    pilot.SetTarget(points[next]);
    auto step = [&] {
        if (pilot.arrived()) pilot.SetTarget(points[next ^= 1]), ++legs;
        play.Frame();
    };
    for (int i = 0; i < 300; ++i) step();
    Travel travel(mover);
    for (auto _ : state) {
        step();
        travel.Add();
    }
    Report(state, play, travel, legs);
}

void Flying(benchmark::State& state, bool life) {
    LevelInPlay play(static_cast<int>(state.range(0)));
    if (!play.error().empty()) return state.SkipWithError(play.error().c_str());
    if (!life)
        if (auto* ambient = play.world().FindObjectOfType<game::AmbientLife>()) ambient->SetEnabled(false);
    GameObject* hero = play.controller().currentPlayer.Get();
    GameObject* pickup = play.controller().levelManager->GetPickPoint();
    if (!hero || !pickup) return state.SkipWithError("no hero or no pick-up point");
    auto* pilot = hero->AddComponent<platform::locomotion::HeroAutopilot>();
    const Vec3 points[2] = {hero->transform().position() + Vec3{0, 6, 0}, pickup->transform().position() + Vec3{0, 12, 0}};
    ToAndFro(state, play, *hero, *pilot, points);
}

void BM_GamePlayFrame_Flying(benchmark::State& state) { Flying(state, true); }
void BM_GamePlayFrame_FlyingWithoutLife(benchmark::State& state) { Flying(state, false); }

void BM_GamePlayFrame_Driving(benchmark::State& state) {
    LevelInPlay play(static_cast<int>(state.range(0)));
    if (!play.error().empty()) return state.SkipWithError(play.error().c_str());
    {
        app::PlayerSteering pickup(play.world(), app::SteerGoal::Pickup);
        app::PlayerSteering::Status status = app::PlayerSteering::Status::Steering;
        for (int frame = 0; frame < 60 * 120 && status == app::PlayerSteering::Status::Steering; ++frame) {
            status = pickup.Step();
            if (status == app::PlayerSteering::Status::Steering) play.Frame();
        }
        if (status != app::PlayerSteering::Status::Reached) return state.SkipWithError("the pick-up was not reached");
    }
    GameObject* vehicle = play.controller().currentVehicle.Get();
    if (!vehicle) return state.SkipWithError("no vehicle");
    for (int i = 0; i < 60 && !vehicle->activeInHierarchy(); ++i) play.Frame();
    // Onto the main street, whichever level: the same straight road for every vehicle.
    const Vec3 from = kMainStreet[0], to = kMainStreet[1];
    game::PlaceAt(*vehicle, from + Vec3{0, 0.5f, 0}, engine::Quat::Euler(0, 90, 0));
    auto* pilot = vehicle->AddComponent<platform::vehicle::VehicleAutopilot>();
    const Vec3 points[2] = {from, to};
    ToAndFro(state, play, *vehicle, *pilot, points);
}

BENCHMARK(BM_GamePlayFrame_Flying)->Name("BM_GamePlayFrame/Flying")->Arg(1)->Arg(18)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GamePlayFrame_FlyingWithoutLife)->Name("BM_GamePlayFrame/FlyingWithoutLife")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GamePlayFrame_Driving)->Name("BM_GamePlayFrame/Driving")->Arg(1)->Arg(18)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
