#include "platform/carousel/Carousel.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "tests/support/UiFixtures.h"

using engine::Button;
using engine::GameObject;
using platform::carousel::Carousel;

namespace {

// A canvas with five page cards and the previous and next buttons, tapped as a player taps.
class CarouselTest : public ::testing::Test {
protected:
    CarouselTest() {
        world.AddSystem<engine::UISystem>(world);
        auto& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        world.BeginBatch();
        auto& view = world.CreateObject("characters", &canvas.transform());
        hrtest::Place(view, 0, 0, 1280, 720);
        carousel = view.AddComponent<Carousel>();
        for (int i = 0; i < 5; ++i) {
            auto& card = world.CreateObject("card" + std::to_string(i), &view.transform());
            carousel->pages.push_back(engine::HandleOf(&card));
        }
        carousel->previousButton = engine::HandleOf(AddButton(view, "previousButton", 100));
        carousel->nextButton = engine::HandleOf(AddButton(view, "nextButton", 1000));
        carousel->onPageChanged = [this](int page) { changes.push_back(page); };
        world.EndBatch();
    }

    Button* AddButton(GameObject& parent, const char* name, float x) {
        auto& object = world.CreateObject(name, &parent.transform());
        hrtest::Place(object, x, 300, 100, 100);
        object.AddComponent<engine::Image>();
        return object.AddComponent<Button>();
    }

    // Taps the button at the centre of its rectangle; whether its listeners ran.
    bool Tap(const engine::Handle<Button>& button) {
        return engine::UISystem::Of(world).Tap(engine::ScreenCenter(button->gameObject())).clicked;
    }
    // The pages shown, by index.
    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (int i = 0; i < carousel->pageCount(); ++i)
            if (GameObject* page = carousel->pages[static_cast<size_t>(i)].Get(); page && page->activeSelf())
                shown.push_back(i);
        return shown;
    }

    engine::World world;
    Carousel* carousel = nullptr;
    std::vector<int> changes;
};

TEST_F(CarouselTest, ButtonsStepOnePageAndAreNotUsableAtTheEnds) {
    world.Tick(0.02);
    EXPECT_EQ(carousel->currentPage(), 0);
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_FALSE(carousel->previousButton->interactable);
    EXPECT_TRUE(carousel->nextButton->interactable);
    EXPECT_FALSE(Tap(carousel->previousButton));  // the first page: previous is not usable

    for (int page = 1; page <= 4; ++page) {
        ASSERT_TRUE(Tap(carousel->nextButton)) << page;
        // At once after the step, not only from the next frame.
        EXPECT_EQ(carousel->currentPage(), page);
        EXPECT_EQ(Shown(), std::vector<int>{page});
        EXPECT_TRUE(carousel->previousButton->interactable);
        EXPECT_EQ(carousel->nextButton->interactable, page != 4);
        world.Tick(0.02);
    }
    EXPECT_FALSE(Tap(carousel->nextButton));  // the fifth page: next is not usable
    carousel->Next();                          // nor is stepping on from code
    EXPECT_EQ(carousel->currentPage(), 4);

    ASSERT_TRUE(Tap(carousel->previousButton));
    EXPECT_EQ(Shown(), std::vector<int>{3});
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 3, 4, 3}));
}

TEST_F(CarouselTest, GoToBeforeTheFirstFrameOpensOnThatPageAndOutsidePagesTakeTheNearestEnd) {
    carousel->GoTo(2);
    world.Tick(0.02);
    EXPECT_EQ(Shown(), std::vector<int>{2});
    EXPECT_TRUE(carousel->previousButton->interactable);
    EXPECT_TRUE(carousel->nextButton->interactable);

    engine::ScopedLogCapture log;
    carousel->GoTo(7);
    EXPECT_EQ(carousel->currentPage(), 4);
    EXPECT_FALSE(carousel->nextButton->interactable);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Carousel on 'characters': page 7 is outside 0..4; showing page 4"));
    carousel->GoTo(-1);
    EXPECT_EQ(carousel->currentPage(), 0);
    carousel->GoTo(0);  // no change, no call
    EXPECT_EQ(changes, (std::vector<int>{2, 4, 0}));
}

TEST_F(CarouselTest, EveryFrameShowsOnlyTheCurrentPageAndKeepsTheButtonRules) {
    world.Tick(0.02);
    carousel->GoTo(4);
    // Other code shows a card, hides the current one and makes both buttons usable.
    carousel->pages[1]->SetActive(true);
    carousel->pages[4]->SetActive(false);
    carousel->previousButton->interactable = false;
    carousel->nextButton->interactable = true;
    world.Tick(0.02);
    EXPECT_EQ(Shown(), std::vector<int>{4});
    EXPECT_TRUE(carousel->previousButton->interactable);
    EXPECT_FALSE(carousel->nextButton->interactable);

    // Disabled, it leaves everything alone and keeps its page.
    carousel->SetEnabled(false);
    carousel->pages[2]->SetActive(true);
    world.Tick(0.02);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 4}));
    carousel->SetEnabled(true);
    world.Tick(0.02);
    EXPECT_EQ(carousel->currentPage(), 4);
    EXPECT_EQ(Shown(), std::vector<int>{4});
}

TEST_F(CarouselTest, PagesThatGoAwayAndAViewThatGoesAwayBreakNothing) {
    world.Tick(0.02);
    carousel->GoTo(4);
    world.Destroy(*carousel->pages[2]);
    carousel->pages.pop_back();  // the list shrinks under the current page
    world.Tick(0.02);
    EXPECT_EQ(carousel->currentPage(), 3);
    EXPECT_EQ(Shown(), std::vector<int>{3});
    EXPECT_FALSE(carousel->nextButton->interactable);

    engine::Handle<Button> previous = carousel->previousButton;
    world.Destroy(*carousel);
    world.Tick(0.02);
    EXPECT_TRUE(Tap(previous));  // its listener finds no view and does nothing
    EXPECT_EQ(changes, (std::vector<int>{4, 3}));
}

TEST_F(CarouselTest, AViewWithoutPagesOrButtons) {
    engine::World bare;
    auto* empty = bare.CreateObject("empty").AddComponent<Carousel>();
    bare.Tick(0.02);
    engine::ScopedLogCapture log;
    empty->GoTo(1);
    empty->Next();
    empty->Previous();
    EXPECT_EQ(empty->currentPage(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Carousel on 'empty': no pages; page 1 not shown"));
}

// What a game's rules add by extending the view: open on a saved page, and show a start button
// after each step exactly when the page is the saved one.
class ChoiceCarousel : public Carousel {
public:
    int saved = 3;
    engine::Handle<GameObject> startBtn;

    void Start() override {
        Carousel::Start();
        GoTo(saved);
        onPageChanged = [this](int page) { startBtn->SetActive(page == saved); };
    }
};

TEST(CarouselExtension, AGameSubclassOpensOnItsPageAndReactsToSteps) {
    engine::World world;
    world.BeginBatch();
    auto& view = world.CreateObject("characters");
    auto* carousel = view.AddComponent<ChoiceCarousel>();
    for (int i = 0; i < 5; ++i) carousel->pages.push_back(engine::HandleOf(&world.CreateObject("card", &view.transform())));
    auto& next = world.CreateObject("nextButton", &view.transform());
    carousel->nextButton = engine::HandleOf(next.AddComponent<Button>());
    auto& start = world.CreateObject("startBtn");
    carousel->startBtn = engine::HandleOf(&start);
    world.EndBatch();

    world.Tick(0.02);
    EXPECT_EQ(carousel->currentPage(), 3);
    EXPECT_TRUE(start.activeSelf());
    ASSERT_TRUE(carousel->nextButton->Click());
    EXPECT_EQ(carousel->currentPage(), 4);
    EXPECT_FALSE(start.activeSelf());
    EXPECT_FALSE(carousel->nextButton->Click());
}

}  // namespace
