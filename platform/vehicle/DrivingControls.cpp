/*
 * Turns four on/off pedal flags into the throttle, brake and steer axes of the world's
 * VirtualInput. A click reaches Toggle, which goes on to Press or Release; these change held_ and
 * then call Write, which works out all three axes afresh from the flags. A write has an effect
 * only on a registered axis, so OnEnable registers them first and then zeroes them.
 */
#include "platform/vehicle/DrivingControls.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/vehicle/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::vehicle {

namespace {

// The other pedal of a pair.
Pedal Partner(Pedal p) {
    switch (p) {
        case Pedal::Gas: return Pedal::Brake;
        case Pedal::Brake: return Pedal::Gas;
        case Pedal::Left: return Pedal::Right;
        case Pedal::Right: return Pedal::Left;
    }
    // Reached only by a value outside the four enumerators, which is its own partner.
    return p;
}

}  // namespace

virtual_input::VirtualInput* DrivingControls::Input() const { return world().GetSystem<virtual_input::VirtualInput>(); }

void DrivingControls::Start() {
    const std::pair<engine::Handle<engine::Button>*, Pedal> buttons[] = {
        {&gasPedal, Pedal::Gas}, {&brakePedal, Pedal::Brake}, {&steerLeft, Pedal::Left}, {&steerRight, Pedal::Right}};
    // The listeners hold a handle instead of this, so a click that comes after the component is
    // gone finds null and does nothing.
    auto self = engine::HandleOf(this);
    for (auto [field, pedal] : buttons) {
        engine::Button* button = field->Get();
        if (!button) continue;
        button->onClick.AddListener([self, pedal = pedal] {
            if (DrivingControls* c = self.Get()) c->Toggle(pedal);
        });
    }
}

void DrivingControls::OnEnable() {
    auto* in = Input();
    if (!in) {
        if (!missingInputLogged_)
            engine::Log::Error("DrivingControls on '" + gameObject().name() + "': the world has no VirtualInput system; they drive nothing");
        missingInputLogged_ = true;
        return;
    }
    // Registering an axis that already exists keeps its old value, so ReleaseAll follows to write
    // zeros; in the other order the writes to missing axes would be ignored.
    for (const char* axis : {kThrottleAxis, kBrakeAxis, kSteerAxis}) in->RegisterAxis(axis);
    ReleaseAll();
}

void DrivingControls::OnDisable() {
    for (bool& h : held_) h = false;
    if (auto* in = Input())
        for (const char* axis : {kThrottleAxis, kBrakeAxis, kSteerAxis}) in->UnRegisterAxis(axis);
}

void DrivingControls::Press(Pedal pedal) {
    if (!isActiveAndEnabled()) return;
    held_[static_cast<int>(pedal)] = true;
    // With Left held, pressing Right gives a steer of 1 - 0 = 1; were Left still set, it would be
    // 1 - 1 = 0.
    held_[static_cast<int>(Partner(pedal))] = false;
    Write();
}

void DrivingControls::Release(Pedal pedal) {
    if (!isActiveAndEnabled()) return;
    // The partner is not restored: gas, then brake, then letting go of the brake leaves both up.
    held_[static_cast<int>(pedal)] = false;
    Write();
}

void DrivingControls::Toggle(Pedal pedal) {
    if (pressed(pedal)) Release(pedal);
    else Press(pedal);
}

void DrivingControls::ReleaseAll() {
    for (bool& h : held_) h = false;
    Write();
}

void DrivingControls::Write() {
    auto* in = Input();
    if (!in || !isActiveAndEnabled()) return;
    in->SetAxis(kThrottleAxis, pressed(Pedal::Gas) ? 1.0f : 0.0f);
    in->SetAxis(kBrakeAxis, pressed(Pedal::Brake) ? 1.0f : 0.0f);
    in->SetAxis(kSteerAxis, (pressed(Pedal::Right) ? 1.0f : 0.0f) - (pressed(Pedal::Left) ? 1.0f : 0.0f));
}

DrivingControls& AddDrivingControls(engine::GameObject& root) {
    engine::World& world = root.world();
    struct Place {
        const char* name;
        engine::Vec2 anchor;
        engine::Vec2 position;
        const char* label;
    };
    // The order matters: made[i] is handed to the fields below by index. The two buttons of a side
    // stand 150 apart and are 130 wide, which leaves a gap of 20.
    const Place places[] = {
        {"steerLeft", {0, 0}, {110, 110}, "<"},
        {"steerRight", {0, 0}, {260, 110}, ">"},
        {"brakePedal", {1, 0}, {-260, 110}, "BRAKE"},
        {"gasPedal", {1, 0}, {-110, 110}, "GAS"},
    };
    engine::Handle<engine::Button> made[4];
    for (int i = 0; i < 4; ++i) {
        engine::GameObject& o = world.CreateObject(places[i].name, &root.transform());
        auto* rect = o.AddComponent<engine::RectTransform>();
        rect->anchorMin = rect->anchorMax = places[i].anchor;
        rect->anchoredPosition = places[i].position;
        rect->sizeDelta = {130, 130};
        o.AddComponent<engine::Image>()->color = {1, 1, 1, 0.35f};
        made[i] = engine::HandleOf(o.AddComponent<engine::Button>());
        engine::GameObject& label = world.CreateObject("Text", &o.transform());
        auto* text = label.AddComponent<engine::Text>();
        text->text = places[i].label;
        text->fontSize = 28;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->raycastTarget = false;
    }
    auto* controls = root.AddComponent<DrivingControls>();
    controls->steerLeft = made[0];
    controls->steerRight = made[1];
    controls->brakePedal = made[2];
    controls->gasPedal = made[3];
    return *controls;
}

}  // namespace platform::vehicle
