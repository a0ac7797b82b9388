/*
 * Runs the town's cars, crossers and pedestrians on game time and hands the ones worth drawing to
 * two crowds. Start connects the crowds' gather callbacks and calls Populate, which builds the
 * three simulations from one seed and is called again when the quality level changes. Update
 * passes frame time to Advance, which saves it up in pending_ and spends it in fixed steps. The
 * callbacks only read the result: they use the time still pending to blend between the last two
 * steps. Both share nearest_ as scratch, so each refills it through Nearest before reading it.
 */
#include "game/gameplay/AmbientLife.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/gameplay/StreetLayout.h"
#include "game/gameplay/GameController_.h"
#include "platform/active_view/ActiveView.h"

namespace game {

namespace {

constexpr float kRadToDeg = 57.2957795f;
// Ten steps of 0.2 s make 2 s of game time, the most that one call of Advance works through.
constexpr int kMostStepsAFrame = 10;
constexpr float kBehindCamera = 6;    // m behind the camera a member may stand and still be drawn  // a longer frame drops the time past them

// The angle `share` of the way from `a` to `b` degrees, the short way round.
float LerpDegrees(float a, float b, float share) { return a + std::remainder(b - a, 360.0f) * share; }

engine::Vec3 Between(engine::Vec3 a, engine::Vec3 b, float share) { return a + (b - a) * share; }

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
        // Without a crowd there is nothing to set up for drawing, but Start still goes on to
        // Populate, so the simulation runs all the same.
        if (!crowd) return;
        crowd->models.clear();
        // Kept in the order of `data`, because a member's model number indexes both this list and
        // the models whose colours give its tint.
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
    // The order of the clips is fixed: GatherPeople picks 0 for walking and 1 for waiting.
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
    // Time saved up for the former population is dropped, so the new one starts with a full step
    // ahead of it.
    pending_ = 0;
    steps_ = 0;
    const AmbientDensity& d = data.At(quality);
    // Traffic has to be built first, since the crossers are placed at its signalled nodes.
    traffic_.Build(roads, data.cars, d.cars, keepClear, data.keepClearMargin, seed_);
    // The cast rounds down: 130 people at a share of 0.25 give 32 crossers, not 32.5.
    const int crossing = static_cast<int>(static_cast<float>(d.people) * std::clamp(data.people.crossingShare, 0.0f, 1.0f));
    crossers_.Build(LayOutStreets(roads, data.people.drawnPavementWidth, data.people.crossingDepth), traffic_, data.people, crossing,
                    keepClear, data.keepClearMargin, seed_ ^ 0xC505ull);
    // Counts the crossers actually placed, not those asked for, so places not found at the
    // crossings go to the pavements. If 32 were asked for and 20 placed, 110 of 130 walk.
    const int walking = d.people - static_cast<int>(crossers_.people().size());
    // The seed is altered differently for crossers and pedestrians, as AmbientHash would repeat
    // its values for equal seeds and indices.
    pedestrians_.Build(roads, data.people, walking, keepClear, data.keepClearMargin, water, seed_ ^ 0x5EEDull);
}

void AmbientLife::Update() {
    if (world().application().GetQualityLevel() != quality_) Populate(world().application().GetQualityLevel());
    Advance(static_cast<float>(world().time().deltaTime));
}

void AmbientLife::Advance(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times; it
    // would otherwise stay in pending_ for good.
    if (!(seconds > 0)) return;
    pending_ += seconds;
    if (pending_ < kStepSeconds) return;
    // The player's hero and vehicle are looked up once per call, and only when a step is due;
    // every step of this call sees them at the same place.
    obstacles_.clear();
    if (GameController_* controller = GameController_::Instance(world())) {
        if (const engine::GameObject* hero = controller->currentPlayer.Get(); hero && hero->activeInHierarchy())
            obstacles_.push_back({hero->transform().position(), heroRadius});
        if (const engine::GameObject* car = controller->currentVehicle.Get(); car && car->activeInHierarchy())
            obstacles_.push_back({car->transform().position(), vehicleRadius});
    }
    for (int n = 0; pending_ >= kStepSeconds; ++n) {
        // Reached only when ten steps were not enough. A frame of 2.5 s leaves 0.5 s here, which
        // is dropped, while one of 2.1 s leaves the loop normally and keeps its 0.1 s.
        if (n == kMostStepsAFrame) {
            pending_ = 0;
            break;
        }
        // Rebuilt for each step because the crossers move in between; the pedestrians below get
        // only the player's obstacles.
        carObstacles_.assign(obstacles_.begin(), obstacles_.end());
        crossers_.Obstacles(carObstacles_);
        traffic_.Step(kStepSeconds, carObstacles_);
        // After the traffic, so the crossers judge the signals and cars as they stand now; a hold
        // they place meets the cars at the next step.
        crossers_.Step(kStepSeconds, traffic_);
        pedestrians_.Step(kStepSeconds, obstacles_);
        pending_ -= kStepSeconds;
        ++steps_;
    }
}

void AmbientLife::View(engine::Vec3& eye, engine::Vec3& forward) {
    if (const auto view = platform::active_view::FindActiveView(world())) {
        lastEye_ = view->pose.position;
        lastForward_ = view->pose.rotation * engine::Vec3{0, 0, 1};
        viewSeen_ = true;
    } else if (!viewSeen_) {
        // Until a camera has been seen, the component's own position stands in and the direction
        // stays at its initial +Z.
        lastEye_ = transform().position();
    }
    eye = lastEye_;
    forward = lastForward_;
}

template <class Members, class More>
void AmbientLife::Nearest(const Members& members, int most, const More* more) {
    const AmbientDensity& d = data.At(quality_);
    engine::Vec3 eye, forward;
    View(eye, forward);
    nearest_.clear();
    auto consider = [&](const auto& list, std::size_t first) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const engine::Vec3 r = list[i].position - eye;
            // Squared distances are enough both for the radius test and for ranking, and save a
            // root per member.
            const float d2 = r.Dot(r);
            // Behind the camera (more than a car's length) nothing is seen; the draw budget goes ahead.
            if (d2 <= d.drawRadius * d.drawRadius && r.Dot(forward) > -kBehindCamera) nearest_.emplace_back(d2, static_cast<int>(first + i));
        }
    };
    consider(members, 0);
    // Indices of the second list carry on after the first: with 54 in `members`, index 57 means
    // more[3].
    if (more) consider(*more, members.size());
    const std::size_t n = std::min(nearest_.size(), static_cast<std::size_t>(std::max(most, 0)));
    // Moves the n nearest to the front without sorting them among themselves, which is cheaper
    // than a full sort; when n equals the size, everything stays in.
    std::nth_element(nearest_.begin(), nearest_.begin() + static_cast<std::ptrdiff_t>(n), nearest_.end());
    nearest_.resize(n);
}

void AmbientLife::GatherCars(std::vector<engine::ModelCrowd::Member>& out) {
    // How far the time has run into the next step: 0.05 s pending of 0.2 s gives 0.25, a quarter
    // of the way from the last position to the current one. What is drawn therefore trails the
    // simulation by up to one step.
    const float share = std::clamp(pending_ / kStepSeconds, 0.0f, 1.0f);
    const auto& cars = traffic_.cars();
    Nearest(cars, data.At(quality_).drawnCars);
    for (std::size_t k = 0; k < nearest_.size(); ++k) {
        const AmbientTraffic::Car& c = cars[static_cast<std::size_t>(nearest_[k].second)];
        engine::ModelCrowd::Member m;
        m.model = c.model;
        m.position = Between(c.lastPosition, c.position, share);
        // With x before z, a heading along +Z is 0 degrees and one along +X is 90. Blending from
        // 350 to 10 degrees goes through 360, not back through 180.
        m.yawDegrees = LerpDegrees(std::atan2(c.lastHeading.x, c.lastHeading.z) * kRadToDeg,
                                   std::atan2(c.heading.x, c.heading.z) * kRadToDeg, share);
        m.wheelRoll = LerpDegrees(c.lastWheelRoll, c.wheelRoll, share);
        // A negative tint means none was chosen. Otherwise it indexes the colours of the car's own
        // model, so the model lists in `data` must stay as they were when Populate ran.
        if (c.tint >= 0) m.tint = data.cars.models[static_cast<std::size_t>(c.model)].colors[static_cast<std::size_t>(c.tint)];
        out.push_back(m);
    }
}

void AmbientLife::GatherPeople(std::vector<engine::ModelCrowd::Member>& out) {
    const float share = std::clamp(pending_ / kStepSeconds, 0.0f, 1.0f);
    const auto& people = pedestrians_.people();
    const auto& crossing = crossers_.people();
    Nearest(people, data.At(quality_).drawnPeople, &crossing);
    for (std::size_t k = 0; k < nearest_.size(); ++k) {
        const std::size_t i = static_cast<std::size_t>(nearest_[k].second);
        // Undoes the joint numbering of Nearest: indices past the pedestrians belong to the
        // crossers.
        const AmbientPedestrians::Person& p = i < people.size() ? people[i] : crossing[i - people.size()];
        engine::ModelCrowd::Member m;
        m.model = p.model;
        m.clip = p.waiting ? 1 : 0;
        // A plain blend works because AmbientPedestrians::Step sets both times together when it
        // wraps a long clip time, so the blend does not run backwards there.
        m.clipTime = p.lastClipTime + (p.clipTime - p.lastClipTime) * share;
        m.position = Between(p.lastPosition, p.position, share);
        m.yawDegrees = LerpDegrees(p.lastYawDegrees, p.yawDegrees, share);
        if (p.tint >= 0) m.tint = data.people.models[static_cast<std::size_t>(p.model)].colors[static_cast<std::size_t>(p.tint)];
        out.push_back(m);
    }
}

}  // namespace game
