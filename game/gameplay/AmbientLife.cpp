#include "game/gameplay/AmbientLife.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/gameplay/GameController_.h"
#include "platform/active_view/ActiveView.h"

namespace game {

namespace {

constexpr float kRadToDeg = 57.2957795f;
constexpr float kLongestStep = 0.1f;  // s: a longer frame is walked in steps of this

// The run's seed as the world's generator stands, without drawing from it (the level's own
// draws stay what they were).
std::uint64_t SeedOf(engine::World& world) {
    std::mt19937_64 copy = world.random().generator();
    return copy();
}

}  // namespace

void AmbientLife::Start() {
    seed_ = SeedOf(world());
    auto setUp = [&](engine::Handle<engine::ModelCrowd>& handle, const std::vector<AmbientModel>& models, const std::string& tint,
                     std::vector<std::string> clips, bool cars) {
        engine::ModelCrowd* crowd = handle.Get();
        if (!crowd) return;
        crowd->models.clear();
        for (const AmbientModel& m : models) crowd->models.push_back(m.model);
        crowd->clips = std::move(clips);
        crowd->tintMaterial = tint;
        if (cars) {
            crowd->wheelNodes = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
            crowd->gather = [this](std::vector<engine::ModelCrowd::Member>& out) { GatherCars(out); };
        } else {
            crowd->gather = [this](std::vector<engine::ModelCrowd::Member>& out) { GatherPeople(out); };
        }
    };
    setUp(carCrowd, data.cars.models, data.cars.tintMaterial, {}, true);
    setUp(peopleCrowd, data.people.models, data.people.tintMaterial, {data.people.walkClip, data.people.idleClip}, false);
    Populate(world().application().GetQualityLevel());
}

void AmbientLife::OnDestroy() {
    // The crowds may outlive this component by a moment; they must not call into it.
    for (auto* handle : {&carCrowd, &peopleCrowd})
        if (engine::ModelCrowd* crowd = handle->Get()) crowd->gather = nullptr;
}

void AmbientLife::Populate(int quality) {
    quality_ = quality;
    const AmbientDensity& d = data.At(quality);
    traffic_.Build(roads, data.cars, d.cars, keepClear, data.keepClearMargin, seed_);
    pedestrians_.Build(roads, data.people, d.people, keepClear, data.keepClearMargin, water, seed_ ^ 0x5EEDull);
}

void AmbientLife::Update() {
    if (world().application().GetQualityLevel() != quality_) Populate(world().application().GetQualityLevel());
    Advance(static_cast<float>(world().time().deltaTime));
}

void AmbientLife::Advance(float seconds) {
    if (!(seconds > 0)) return;
    obstacles_.clear();
    if (GameController_* controller = GameController_::Instance(world())) {
        if (const engine::GameObject* hero = controller->currentPlayer.Get(); hero && hero->activeInHierarchy())
            obstacles_.push_back({hero->transform().position(), heroRadius});
        if (const engine::GameObject* car = controller->currentVehicle.Get(); car && car->activeInHierarchy())
            obstacles_.push_back({car->transform().position(), vehicleRadius});
    }
    while (seconds > 0) {
        const float step = std::min(seconds, kLongestStep);
        traffic_.Step(step, obstacles_);
        pedestrians_.Step(step, obstacles_);
        seconds -= step;
    }
}

engine::Vec3 AmbientLife::Eye() const {
    if (const auto view = platform::active_view::FindActiveView(world())) return view->pose.position;
    return transform().position();
}

void AmbientLife::GatherCars(std::vector<engine::ModelCrowd::Member>& out) {
    const AmbientDensity& d = data.At(quality_);
    const engine::Vec3 eye = Eye();
    nearest_.clear();
    const auto& cars = traffic_.cars();
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const engine::Vec3 r = cars[i].position - eye;
        const float d2 = r.Dot(r);
        if (d2 <= d.drawRadius * d.drawRadius) nearest_.emplace_back(d2, static_cast<int>(i));
    }
    const std::size_t n = std::min(nearest_.size(), static_cast<std::size_t>(std::max(d.drawnCars, 0)));
    std::nth_element(nearest_.begin(), nearest_.begin() + static_cast<std::ptrdiff_t>(n), nearest_.end());
    for (std::size_t k = 0; k < n; ++k) {
        const AmbientTraffic::Car& c = cars[static_cast<std::size_t>(nearest_[k].second)];
        engine::ModelCrowd::Member m;
        m.model = c.model;
        m.position = c.position;
        m.yawDegrees = std::atan2(c.heading.x, c.heading.z) * kRadToDeg;
        m.wheelRoll = c.wheelRoll;
        if (c.tint >= 0) m.tint = data.cars.models[static_cast<std::size_t>(c.model)].colors[static_cast<std::size_t>(c.tint)];
        out.push_back(m);
    }
}

void AmbientLife::GatherPeople(std::vector<engine::ModelCrowd::Member>& out) {
    const AmbientDensity& d = data.At(quality_);
    const engine::Vec3 eye = Eye();
    nearest_.clear();
    const auto& people = pedestrians_.people();
    for (std::size_t i = 0; i < people.size(); ++i) {
        const engine::Vec3 r = people[i].position - eye;
        const float d2 = r.Dot(r);
        if (d2 <= d.drawRadius * d.drawRadius) nearest_.emplace_back(d2, static_cast<int>(i));
    }
    const std::size_t n = std::min(nearest_.size(), static_cast<std::size_t>(std::max(d.drawnPeople, 0)));
    std::nth_element(nearest_.begin(), nearest_.begin() + static_cast<std::ptrdiff_t>(n), nearest_.end());
    for (std::size_t k = 0; k < n; ++k) {
        const AmbientPedestrians::Person& p = people[static_cast<std::size_t>(nearest_[k].second)];
        engine::ModelCrowd::Member m;
        m.model = p.model;
        m.clip = p.waiting ? 1 : 0;
        m.clipTime = p.clipTime;
        m.position = p.position;
        m.yawDegrees = p.yawDegrees;
        if (p.tint >= 0) m.tint = data.people.models[static_cast<std::size_t>(p.model)].colors[static_cast<std::size_t>(p.tint)];
        out.push_back(m);
    }
}

}  // namespace game
