/*
 * Awake finds the label, Typing runs the label's own text through the shared TypeText routine, and
 * ShowOkButton follows once that ends.
 */
#include "game/menus/UITextTypeWriter.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/menus/TypeText.h"

namespace game {

void UITextTypeWriter::Awake() {
    txt = engine::HandleOf(GetComponent<engine::Text>());
    if (!txt) engine::Log::Error("UITextTypeWriter on " + gameObject().Path() + ": no text label on the object; the OK button shows without typing");
}

engine::Routine UITextTypeWriter::PlayText() { return Typing(engine::HandleOf(this)); }

// Static and given a handle because the routine may run on another component and outlive this one;
// self is tested again after the wait, before any member is used.
engine::Routine UITextTypeWriter::Typing(engine::Handle<UITextTypeWriter> self) {
    if (!self) co_return;
    if (self->txt) {
        // Taken before TypeText runs, which clears the label at its start.
        self->story = self->txt->text;
        co_await TypeText(self->world(), self->txt, self->story, kSecondsPerCharacter);
        if (!self) co_return;
    }
    self->ShowOkButton();
}

void UITextTypeWriter::ShowOkButton() {
    if (engine::GameObject* ok = okBtn.Get())
        ok->SetActive(true);
    else
        engine::Log::Error("UITextTypeWriter on " + gameObject().Path() + ": okBtn is not set; the objective panel cannot be closed");
}

}  // namespace game
