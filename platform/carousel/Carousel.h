// A paged view: a list of pages (objects) of which only the current one is shown, with a
// previous and a next button that step one page. The previous button is interactable only
// when the current page is not the first, the next button only when it is not the last; the
// view keeps both rules and the shown page every frame (LateUpdate) and at once after each
// step. Games extend it by subclassing (calling the base steps they override) or through
// `onPageChanged`.
//
// The buttons' listeners are added when the component starts, so set the fields before its
// first frame. The current page starts at 0 and is kept while the view is disabled; a list
// that shrinks under it makes its last page current (with an onPageChanged call).
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

namespace platform::carousel {

class Carousel : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> pages;
    engine::Handle<engine::Button> previousButton;
    engine::Handle<engine::Button> nextButton;
    // Called with the new page after the current page changed (a step or GoTo), once the
    // pages and buttons show it.
    std::function<void(int page)> onPageChanged;

    int currentPage() const { return current_; }
    int pageCount() const { return static_cast<int>(pages.size()); }
    // Makes `page` current. A page outside the list is logged and the nearest end is taken.
    void GoTo(int page);
    // One page back or on; nothing at the first or last page.
    void Previous();
    void Next();

    void Start() override;
    void LateUpdate() override;

private:
    // Shows the current page, hides the others and applies the buttons' rules.
    void Refresh();
    void MoveTo(int page);

    int current_ = 0;
};

}  // namespace platform::carousel
