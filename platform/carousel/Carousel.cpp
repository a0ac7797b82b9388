/*
 * Clicks, direct calls and the shrink check all change page through MoveTo, which stores the
 * index, refreshes the view and only then tells the listener. LateUpdate repeats the refresh each
 * frame, so pages or buttons altered elsewhere are put right again.
 */
#include "platform/carousel/Carousel.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace platform::carousel {

void Carousel::Start() {
    // The listeners hold a handle instead of `this`, because a button can outlive the carousel; a
    // click after that finds null and does nothing.
    auto self = engine::HandleOf(this);
    if (engine::Button* button = previousButton.Get())
        button->onClick.AddListener([self] {
            if (Carousel* c = self.Get()) c->Previous();
        });
    if (engine::Button* button = nextButton.Get())
        button->onClick.AddListener([self] {
            if (Carousel* c = self.Get()) c->Next();
        });
    // Puts pages and buttons in order at once instead of leaving them as the scene had them until
    // the first late update.
    LateUpdate();
}

void Carousel::LateUpdate() {
    // A list that shrank leaves the current page past its end: the last page becomes current.
    if (current_ > 0 && current_ >= pageCount()) MoveTo(std::max(0, pageCount() - 1));
    else Refresh();
}

void Carousel::GoTo(int page) {
    if (pages.empty()) {
        engine::Log::Error("Carousel on '" + gameObject().name() + "': no pages; page " + std::to_string(page) + " not shown");
        return;
    }
    const int last = pageCount() - 1;
    if (page < 0 || page > last) {
        const int nearest = std::clamp(page, 0, last);
        engine::Log::Error("Carousel on '" + gameObject().name() + "': page " + std::to_string(page) + " is outside 0.." +
                           std::to_string(last) + "; showing page " + std::to_string(nearest));
        page = nearest;
    }
    MoveTo(page);
}

void Carousel::Previous() {
    if (current_ > 0) MoveTo(current_ - 1);
}

void Carousel::Next() {
    if (current_ < pageCount() - 1) MoveTo(current_ + 1);
}

void Carousel::MoveTo(int page) {
    // Going to the page already shown still refreshes the view but makes no callback.
    const bool changed = page != current_;
    current_ = page;
    Refresh();
    if (changed && onPageChanged) onPageChanged(current_);
}

void Carousel::Refresh() {
    for (int i = 0; i < pageCount(); ++i)
        if (engine::GameObject* page = pages[static_cast<size_t>(i)].Get()) {
            // This runs every frame, so SetActive is called only where the state differs. A page
            // whose object is gone is skipped but still counts as a page.
            if (page->activeSelf() != (i == current_)) page->SetActive(i == current_);
        }
    if (engine::Button* button = previousButton.Get()) button->interactable = current_ > 0;
    // With no pages this compares 0 with -1, so both buttons are off.
    if (engine::Button* button = nextButton.Get()) button->interactable = current_ < pageCount() - 1;
}

}  // namespace platform::carousel
