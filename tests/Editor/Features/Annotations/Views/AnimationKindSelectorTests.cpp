/*
 * Opens an animation kind selector by clicking its button, then checks what its list shows and
 * what it reports. The fixture's callback appends each reported kind to a shared vector, so a test
 * reads that vector for both the choice and its order. Selectors start from a slide and fade
 * animation, which is why the button reads "Slide + Fade" until setAnimation gives another. Rows
 * are there while the list is open and gone once it closes, so a test clicks the button before
 * asking for them.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationKindSelector.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationMenuThumbnail.h"

namespace vexelo {
namespace {

using Kind = TimelineAnnotationAnimationKind;
using Dir = TimelineAnimationSlideDirection;

const std::vector<Kind> allKinds(allTimelineAnnotationAnimationKinds.begin(),
                                 allTimelineAnnotationAnimationKinds.end());

class AnimationKindSelectorTest : public ViewsTest {
protected:
    // Builds a new value on each call, so a test can alter its copy and still compare the selector
    // with the starting animation.
    TimelineAnnotationAnimation current() const {
        TimelineAnnotationAnimation a = TimelineAnnotationAnimation::defaultFade();
        a.kind = Kind::slideFade;
        a.slideDirection = Dir::left;
        a.duration = 1.2;
        return a;
    }

    std::unique_ptr<AnimationKindSelector> make(std::vector<Kind> kinds = allKinds) {
        // The callback writes into the fixture, so the selector must not outlive it. Tests keep
        // the returned pointer in a local, which goes before the fixture does.
        auto selector = std::make_unique<AnimationKindSelector>(
            "Entrance", current(), std::move(kinds),
            [this](Kind kind) { selected.push_back(kind); });
        selector->resize(240, 30);
        selector->show();
        return selector;
    }

    // Closed lists are deleted later; flush that so nothing outlives the test.
    void TearDown() override {
        // No test here runs the event loop itself, where deferred deletes are normally handled.
        // The null receiver covers the pending deletes of all objects on this thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::vector<Kind> selected;
};

TEST_F(AnimationKindSelectorTest, ButtonNamesTheCurrentKindAndOpensTheList) {
    auto selector = make();
    EXPECT_EQ(selector->title(), "Entrance");
    EXPECT_EQ(selector->button()->text(), "Slide + Fade");
    EXPECT_FALSE(selector->isPresented());
    EXPECT_TRUE(selector->rows().empty());

    selector->button()->click();
    ASSERT_TRUE(selector->isPresented());
    EXPECT_EQ(selector->popover()->size(), QSize(220, 260));
    EXPECT_TRUE(selected.empty());

    const auto rows = selector->rows();
    // The loop below indexes titles and allKinds by row, so a wrong count has to end the test
    // here.
    ASSERT_EQ(rows.size(), 8u);
    const char* titles[] = {"None",  "Fade", "Slide",  "Slide + Fade",
                            "Scale", "Pop",  "Bounce", "Blur"};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(rows[i]->kind(), allKinds[i]);
        EXPECT_EQ(rows[i]->text(), titles[i]);
        EXPECT_EQ(rows[i]->isCurrent(), allKinds[i] == Kind::slideFade);
        // Each thumbnail previews its own kind with the current animation's direction.
        TimelineAnnotationAnimation expected = current();
        expected.kind = allKinds[i];
        EXPECT_EQ(rows[i]->thumbnail()->animation(), expected);
    }
}

TEST_F(AnimationKindSelectorTest, ChoosingARowReportsItsKindOnceAndCloses) {
    auto selector = make();
    selector->button()->click();
    // Rows count from 0 in list order: None 0, Fade 1, Slide 2, Slide + Fade 3, Scale 4.
    selector->rows()[4]->click();
    EXPECT_EQ(selected, std::vector<Kind>{Kind::scale});
    EXPECT_FALSE(selector->isPresented());
    EXPECT_TRUE(selector->rows().empty());
    // The selector never changes the animation itself.
    EXPECT_EQ(selector->animation(), current());
    EXPECT_EQ(selector->button()->text(), "Slide + Fade");

    // The current kind's row is reported too.
    selector->button()->click();
    selector->rows()[3]->click();
    EXPECT_EQ(selected, (std::vector<Kind>{Kind::scale, Kind::slideFade}));
    EXPECT_FALSE(selector->isPresented());
}

TEST_F(AnimationKindSelectorTest, ClosingFromOutsideReportsNothing) {
    auto selector = make();
    selector->button()->click();
    // Closes the list without the button. The next click must open it again with all its rows, not
    // act as if it were still open.
    selector->popover()->close();
    EXPECT_FALSE(selector->isPresented());
    EXPECT_TRUE(selected.empty());
    selector->button()->click();
    EXPECT_TRUE(selector->isPresented());
    EXPECT_EQ(selector->rows().size(), 8u);
}

TEST_F(AnimationKindSelectorTest, KindOutsideTheListAndEmptyList) {
    // The current kind, slideFade, is left out on purpose: the button still names it, but no row
    // may be marked.
    auto selector = make({Kind::fade, Kind::pop});
    selector->button()->click();
    EXPECT_EQ(selector->button()->text(), "Slide + Fade");
    ASSERT_EQ(selector->rows().size(), 2u);
    for (auto* row : selector->rows()) EXPECT_FALSE(row->isCurrent());

    auto empty = make({});
    empty->button()->click();
    EXPECT_TRUE(empty->isPresented());
    EXPECT_TRUE(empty->rows().empty());
    EXPECT_EQ(empty->popover()->size(), QSize(220, 260));
}

TEST_F(AnimationKindSelectorTest, ShowsTheAnimationItIsGivenAgain) {
    auto selector = make();
    selector->button()->click();
    TimelineAnnotationAnimation next = current();
    next.kind = Kind::bounce;
    next.slideDirection = Dir::up;
    // The list is open at this point, so rows already on screen must take the new kind and
    // direction too.
    selector->setAnimation(next);
    EXPECT_EQ(selector->button()->text(), "Bounce");
    for (auto* row : selector->rows()) {
        EXPECT_EQ(row->isCurrent(), row->kind() == Kind::bounce);
        EXPECT_EQ(row->thumbnail()->animation().slideDirection, Dir::up);
    }
}

TEST_F(AnimationKindSelectorTest, OwnerMayDropTheSelectorWhileHandlingTheChoice) {
    AnimationKindSelector* selector = nullptr;
    int calls = 0;
    selector = new AnimationKindSelector("Exit", current(), allKinds, [&](Kind) {
        ++calls;
        // Runs inside the row's click, so the selector may touch none of its own members once the
        // callback has returned. A raw pointer is used because a smart pointer would delete it a
        // second time.
        delete selector;
        selector = nullptr;
    });
    selector->show();
    selector->button()->click();
    selector->rows()[1]->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(selector, nullptr);
}

TEST_F(AnimationKindSelectorTest, ThemeReachesTheOpenList) {
    auto selector = make();
    selector->button()->click();
    AnimationEditorPalette theme = selector->theme();
    theme.textPrimary = QColor(1, 2, 3);
    theme.focusRing = QColor(200, 100, 0);
    selector->setTheme(theme);
    EXPECT_EQ(selector->theme(), theme);
    for (auto* row : selector->rows()) EXPECT_EQ(row->thumbnail()->theme(), theme);
}

}  // namespace
}  // namespace vexelo
