/*
 * Plays sequences of tweens by writing to their targets' transforms. The builder functions produce
 * plain Tween values, Append and Join fix their start times on the sequence's own clock, and
 * Advance moves that clock and steps the entries. Sequence handles and the system share one state,
 * so a kill through a handle takes effect at the next check in Advance, which drops the state at
 * the end of its walk.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::tween {

using engine::GameObject;
using engine::Handle;
using engine::Vec3;

namespace detail {

// A tween with its progress; the from values mean nothing until `started` is set.
struct Entry {
    Tween tween;
    double startAt = 0;  // sequence time at which it starts
    bool started = false;
    bool done = false;
    Vec3 fromPosition{};
    Vec3 fromScale{};
};

struct SequenceState {
    std::vector<Entry> entries;
    double elapsed = 0;
    double lastAppendStart = 0;
    double end = 0;  // when everything added so far has ended (infinity after an endless tween)
    bool killed = false;
    bool ended = false;
    bool playing = false;  // has had its first step
};

}  // namespace detail

namespace {

constexpr double kEndless = std::numeric_limits<double>::infinity();

// A negative duration becomes 0, which Step treats as a snap to the end value.
Tween Make(TweenKind kind, GameObject& target, float duration) {
    Tween t;
    t.kind = kind;
    t.target = Handle<GameObject>(&target);
    t.duration = std::max(0.0f, duration);
    return t;
}

// Three loops of 0.5 s give 1.5; a loop count of 0 counts as one. An endless tween gives infinity,
// so whatever is appended after it never starts.
double LengthOf(const Tween& t) {
    if (t.loops < 0) return kEndless;
    return static_cast<double>(t.duration) * std::max(1, t.loops);
}

// Fast at first, then slowing: halfway through the time it is 0.75 of the way.
float EaseOutQuad(float u) { return 1.0f - (1.0f - u) * (1.0f - u); }

// The punch's offset from its start `u` (0..1) of the way through one loop: swings alternating
// between +punch and -punch × elasticity, shrinking linearly to nothing at the end.
Vec3 PunchOffset(const Tween& t, float u) {
    // Vibrato 10 over 0.5 s gives 5 segments, whose points are 0, 0.8, -0.6, 0.4, -0.2 and 0 times
    // the punch at elasticity 1.
    const int segments = std::max(1, static_cast<int>(static_cast<float>(t.vibrato) * t.duration));
    auto point = [&](int k) -> Vec3 {
        if (k <= 0 || k >= segments) return {};
        const float decay = 1.0f - static_cast<float>(k) / static_cast<float>(segments);
        return (k % 2 == 1) ? t.to * decay : t.to * (-decay * t.elasticity);
    };
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(segments);
    // At u = 1 the cap keeps k on the last segment with frac 1, so the offset ends at exactly
    // zero.
    const int k = std::min(segments - 1, static_cast<int>(x));
    const float frac = x - static_cast<float>(k);
    const Vec3 a = point(k), b = point(k + 1);
    return a + (b - a) * frac;
}

// Writes the tween's value `u` (0..1) of the way through one loop.
void Apply(detail::Entry& e, GameObject& object, float u) {
    const Tween& t = e.tween;
    auto& tr = object.transform();
    const float k = EaseOutQuad(u);
    switch (t.kind) {
        case TweenKind::LocalMove: tr.localPosition = e.fromPosition + (t.to - e.fromPosition) * k; break;
        case TweenKind::ScaleX: tr.localScale.x = e.fromScale.x + (t.toValue - e.fromScale.x) * k; break;
        case TweenKind::ScaleY: tr.localScale.y = e.fromScale.y + (t.toValue - e.fromScale.y) * k; break;
        case TweenKind::ScaleZ: tr.localScale.z = e.fromScale.z + (t.toValue - e.fromScale.z) * k; break;
        case TweenKind::ScaleUniform:
            tr.localScale = e.fromScale + (Vec3{t.toValue, t.toValue, t.toValue} - e.fromScale) * k;
            break;
        case TweenKind::PunchPosition: tr.localPosition = e.fromPosition + PunchOffset(t, u); break;
    }
}

// Advances one entry to sequence time `now`. Returns the callback to run when it completed.
std::function<void()> Step(detail::Entry& e, double now) {
    if (e.done || now < e.startAt) return nullptr;
    GameObject* object = e.tween.target.Get();
    if (!object) {
        // Marked done so that a destroyed object cannot keep the sequence from ending; later
        // tweens keep their start times.
        e.done = true;
        return nullptr;
    }
    // Captured at the first step, not when the tween was built, so it starts from wherever earlier
    // tweens left the object.
    if (!e.started) {
        e.started = true;
        e.fromPosition = object->transform().localPosition;
        e.fromScale = object->transform().localScale;
    }
    const double local = now - e.startAt;
    const double duration = e.tween.duration;
    // Handled apart because the fmod below would divide by zero. An endless one is never done and
    // writes its end value again every frame.
    if (duration <= 0) {
        Apply(e, *object, 1.0f);
        if (e.tween.loops < 0) return nullptr;
        e.done = true;
        return std::move(e.tween.onComplete);
    }
    // Must come before the phase calculation: at the exact end fmod would give 0 and throw the
    // object back to its start.
    if (local >= LengthOf(e.tween)) {
        Apply(e, *object, 1.0f);
        e.done = true;
        return std::move(e.tween.onComplete);
    }
    // Each loop starts again from the captured start values.
    const double phase = std::fmod(local, duration) / duration;
    // With a duration of 0.5 and a local time of 1.2, the third loop is 0.4 of the way through.
    Apply(e, *object, static_cast<float>(phase));
    return nullptr;
}

}  // namespace

Tween LocalMove(GameObject& target, Vec3 to, float duration) {
    Tween t = Make(TweenKind::LocalMove, target, duration);
    t.to = to;
    return t;
}

Tween ScaleX(GameObject& target, float to, float duration) {
    Tween t = Make(TweenKind::ScaleX, target, duration);
    t.toValue = to;
    return t;
}

Tween ScaleY(GameObject& target, float to, float duration) {
    Tween t = Make(TweenKind::ScaleY, target, duration);
    t.toValue = to;
    return t;
}

Tween ScaleZ(GameObject& target, float to, float duration) {
    Tween t = Make(TweenKind::ScaleZ, target, duration);
    t.toValue = to;
    return t;
}

Tween Scale(GameObject& target, float to, float duration) {
    Tween t = Make(TweenKind::ScaleUniform, target, duration);
    t.toValue = to;
    return t;
}

Tween PunchPosition(GameObject& target, Vec3 punch, float duration, int vibrato, float elasticity) {
    Tween t = Make(TweenKind::PunchPosition, target, duration);
    t.to = punch;
    t.vibrato = std::max(1, vibrato);
    t.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return t;
}

Sequence& Sequence::Append(Tween tween) {
    if (!IsActive()) return *this;
    auto& s = *state_;
    const double start = s.end;
    s.lastAppendStart = start;
    // The length is taken before the tween is moved into the entry.
    s.end = start + LengthOf(tween);
    s.entries.push_back({std::move(tween), start});
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (!IsActive()) return *this;
    auto& s = *state_;
    // In an empty sequence there is nothing to join, so the tween starts at 0 as if appended.
    const double start = s.entries.empty() ? s.end : s.lastAppendStart;
    s.lastAppendStart = start;
    // The longest tween of a group decides when the next group starts: 0.2 s joined by 0.5 s makes
    // it wait 0.5 s.
    s.end = std::max(s.end, start + LengthOf(tween));
    s.entries.push_back({std::move(tween), start});
    return *this;
}

void Sequence::Kill() {
    if (state_) state_->killed = true;
}

bool Sequence::IsActive() const { return state_ && !state_->killed && !state_->ended; }

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

Sequence TweenSystem::NewSequence() {
    auto state = std::make_shared<detail::SequenceState>();
    // The system holds its own reference, so a sequence plays on even if the caller drops the
    // handle.
    sequences_.push_back(state);
    return Sequence(std::move(state));
}

// Killed sequences stay in the list until the next Advance, so they are filtered out here.
int TweenSystem::activeCount() const {
    return static_cast<int>(std::count_if(sequences_.begin(), sequences_.end(),
                                          [](const auto& s) { return !s->killed && !s->ended; }));
}

void TweenSystem::OnFrameBegin(engine::World& world) { Advance(world.time().deltaTime); }

void TweenSystem::Advance(double seconds) {
    // Sequences made by callbacks during this walk join it from the next frame on.
    const size_t count = sequences_.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, not a reference: a callback that calls NewSequence may reallocate the list.
        std::shared_ptr<detail::SequenceState> s = sequences_[i];
        if (s->killed || s->ended) continue;
        if (s->playing) s->elapsed += seconds;
        else s->playing = true;  // its first step starts it at time 0
        // Entries are walked by index: a callback may append to this sequence.
        for (size_t j = 0; j < s->entries.size() && !s->killed; ++j) {
            // The callback has been moved out of its entry into `done`, so it survives an append
            // that reallocates the entries.
            if (auto done = Step(s->entries[j], s->elapsed)) done();
        }
        // This also holds for an empty list: a sequence still without tweens at its first step
        // ends there and ignores later appends.
        if (!s->killed && std::all_of(s->entries.begin(), s->entries.end(), [](const auto& e) { return e.done; }))
            s->ended = true;
    }
    // Removed only after the walk, so the indices above stay valid.
    std::erase_if(sequences_, [](const auto& s) { return s->killed || s->ended; });
}

}  // namespace platform::tween
