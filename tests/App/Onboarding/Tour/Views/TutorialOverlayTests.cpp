#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/App/Onboarding/Tour/Views/TutorialOverlay.h"

namespace vexelo {
namespace {

QApplication& tourApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "AppOnboardingTourTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *application;
}

// A window's content 1000 x 700 with one control standing for the source picker, and the
// tour's overlay for the recording surface over it.
class TutorialOverlayTest : public testing::Test {
protected:
    static void SetUpTestSuite() { tourApplication(); }

    TutorialOverlayTest()
        : settings(folder.filePath(QStringLiteral("tour.ini")), QSettings::IniFormat),
          coordinator(&settings) {
        content.resize(1000, 700);
        picker = new QPushButton(QStringLiteral("Sources"), &content);
        picker->setAccessibleName(QStringLiteral("Sources"));
        picker->setGeometry(0, 40, 280, 600);
        QObject::connect(picker, &QPushButton::clicked, [this] { ++pickerClicks; });
        overlay = new TutorialOverlay(
            &content, TutorialSurface::recording, coordinator,
            [this](const QWidget* root) {
                TutorialAnchorRects anchors;
                if (auto rect = tutorialVisibleRect(picker, root))
                    anchors[TutorialAnchorID::sourcePicker] = *rect;
                return anchors;
            },
            [] { return true; });
        content.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&content));
    }

    QMessageBox* openSkipConfirmation() {
        QTest::mouseClick(overlay->skipButton(), Qt::LeftButton);
        return overlay->skipConfirmation();
    }

    QTemporaryDir folder;
    QSettings settings;
    TutorialCoordinator coordinator;
    QWidget content;
    QPushButton* picker = nullptr;
    TutorialOverlay* overlay = nullptr;
    int pickerClicks = 0;
};

TEST_F(TutorialOverlayTest, ShowsOnlyTheStepsOfItsOwnSurface) {
    EXPECT_FALSE(overlay->isShown());
    coordinator.restart();
    EXPECT_TRUE(overlay->isShown());
    EXPECT_TRUE(overlay->card()->isVisible());
    // Step 1's control is not here: no cut-out, the card in the middle; it moves on by action.
    EXPECT_FALSE(overlay->placement().spotlight);
    const QPointF middle = QRectF(overlay->card()->geometry()).center();
    EXPECT_NEAR(middle.x(), 500, 1);
    EXPECT_NEAR(middle.y(), 350, 1);
    EXPECT_EQ(overlay->advanceButton(), nullptr);
    // Return does nothing on an action step.
    QTest::keyClick(&content, Qt::Key_Return);
    EXPECT_EQ(coordinator.currentStepIndex(), 0);
    coordinator.jumpToEditorSurface();
    EXPECT_FALSE(overlay->isShown());
    EXPECT_FALSE(overlay->card()->isVisible());
}

TEST_F(TutorialOverlayTest, SpotlightsTheAnchorAndLetsClicksThroughToIt) {
    coordinator.restart();
    coordinator.advance();
    ASSERT_TRUE(overlay->placement().spotlight);
    EXPECT_EQ(*overlay->placement().spotlight, QRectF(0, 30, 290, 620));
    // The card sits to the picker's right, wholly inside the content.
    const QRect card = overlay->card()->geometry();
    EXPECT_GE(card.left(), 290 + 16 - 1);
    EXPECT_TRUE(QRect(0, 0, 1000, 700).contains(card)) << card.x() << "," << card.y();
    // The scrim takes no clicks: what is under a point outside the card is the window's own
    // control, and a click there reaches it.
    EXPECT_EQ(content.childAt(QPoint(100, 300)), picker);
    QWidget* onCard = content.childAt(card.center());
    EXPECT_TRUE(onCard == overlay->card() || overlay->card()->isAncestorOf(onCard));
    QTest::mouseClick(content.childAt(QPoint(100, 300)), Qt::LeftButton);
    EXPECT_EQ(pickerClicks, 1);
    EXPECT_EQ(coordinator.currentStepIndex(), 1);
}

TEST_F(TutorialOverlayTest, NextAndReturnMoveOnAndTheLastStepSaysDone) {
    coordinator.restart();
    coordinator.advance();
    ASSERT_NE(overlay->advanceButton(), nullptr);
    EXPECT_EQ(overlay->advanceButton()->text(), QStringLiteral("Next"));
    QTest::mouseClick(overlay->advanceButton(), Qt::LeftButton);
    EXPECT_EQ(coordinator.currentStepIndex(), 2);
    // Return in a text field is the field's first, then moves on, as a default button would.
    auto* field = new QLineEdit(&content);
    field->setGeometry(600, 650, 200, 24);
    field->show();
    field->setFocus();
    int returns = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&returns] { ++returns; });
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(coordinator.currentStepIndex(), 3);
    // An action step has no default button.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(coordinator.currentStepIndex(), 3);

    // The last step on an editor overlay: "Done" finishes the tour.
    QWidget editorContent;
    editorContent.resize(1200, 800);
    TutorialOverlay editor(&editorContent, TutorialSurface::editor, coordinator, {});
    editorContent.show();
    coordinator.setCurrentStepIndex(9);
    ASSERT_TRUE(editor.isShown());
    ASSERT_NE(editor.advanceButton(), nullptr);
    EXPECT_EQ(editor.advanceButton()->text(), QStringLiteral("Done"));
    QTest::mouseClick(editor.advanceButton(), Qt::LeftButton);
    EXPECT_FALSE(coordinator.isActive());
    EXPECT_TRUE(coordinator.hasCompletedProductTutorial());
}

TEST_F(TutorialOverlayTest, SkipAsksFirst) {
    coordinator.restart();
    coordinator.advance();
    QMessageBox* box = openSkipConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Skip the tutorial?"));
    auto button = [box](const char* text) {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QLatin1String(text)) return b;
        return static_cast<QAbstractButton*>(nullptr);
    };
    ASSERT_NE(button("Keep Going"), nullptr);
    QTest::mouseClick(button("Keep Going"), Qt::LeftButton);
    EXPECT_TRUE(coordinator.isActive());
    EXPECT_EQ(coordinator.currentStepIndex(), 1);

    box = openSkipConfirmation();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(button("Skip Tutorial"), Qt::LeftButton);
    EXPECT_FALSE(coordinator.isActive());
    EXPECT_TRUE(coordinator.hasCompletedProductTutorial());
    EXPECT_FALSE(overlay->isShown());
}

TEST_F(TutorialOverlayTest, ARecordStepPointsUpAtTheToolbar) {
    coordinator.restart();
    coordinator.setCurrentStepIndex(3);
    EXPECT_FALSE(overlay->placement().spotlight);
    ASSERT_TRUE(overlay->placement().arrowCenter);
    const QRect card = overlay->card()->geometry();
    EXPECT_EQ(card.top(), 0);
    EXPECT_EQ(card.right() + 1, 1000 - 16);
    EXPECT_EQ(overlay->advanceButton(), nullptr);
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The overlay follows its anchor several times a second; while nothing moves, the full-content
// scrim (and the card's shadow over it) are not drawn again.
TEST_F(TutorialOverlayTest, FollowingAnAnchorThatStaysStillDrawsNothing) {
    coordinator.restart();
    coordinator.advance();
    QCoreApplication::processEvents();
    QWidget* scrim = nullptr;
    for (QWidget* child : content.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->testAttribute(Qt::WA_TransparentForMouseEvents)) scrim = child;
    ASSERT_NE(scrim, nullptr);
    PaintCounter counter;
    scrim->installEventFilter(&counter);
    QMoveEvent stayed(content.pos(), content.pos());
    QCoreApplication::sendEvent(&content, &stayed);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    // A move of the anchor is drawn.
    picker->setGeometry(0, 80, 280, 560);
    QCoreApplication::sendEvent(&content, &stayed);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

// The card is opaque: what lies under it never shows through its text.
TEST_F(TutorialOverlayTest, TheCardIsOpaqueAndADialogToAssistiveTechnology) {
    coordinator.restart();
    coordinator.advance();
    QWidget* card = overlay->card();
    const auto pixelOver = [card](QColor under) {
        QImage picture(card->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(under);
        card->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture.pixel(8, card->height() / 2);
    };
    EXPECT_EQ(pixelOver(Qt::red), pixelOver(Qt::blue));
    EXPECT_EQ(qAlpha(pixelOver(Qt::red)), 255);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    EXPECT_TRUE(accessible->state().modal);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Tutorial"));
}

TEST_F(TutorialOverlayTest, EscapeAsksToEndTheTour) {
    coordinator.restart();
    coordinator.advance();
    QTest::keyClick(&content, Qt::Key_Escape);
    ASSERT_NE(overlay->skipConfirmation(), nullptr);
    EXPECT_TRUE(coordinator.isActive()) << "asked, not ended";
    overlay->skipConfirmation()->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(coordinator.isActive());
    EXPECT_EQ(coordinator.currentStepIndex(), 1);
}

// The onboarding over the recording window pauses the tour: no window shows it, and it goes
// on at the same step afterwards.
TEST_F(TutorialOverlayTest, APausedTourShowsNowhere) {
    coordinator.restart();
    coordinator.advance();
    coordinator.setPaused(true);
    EXPECT_FALSE(overlay->isShown());
    EXPECT_FALSE(overlay->card()->isVisible());
    coordinator.setPaused(false);
    EXPECT_TRUE(overlay->isShown());
    EXPECT_EQ(coordinator.currentStepIndex(), 1);
}

// Two windows of one surface: one card, in the window that has the step's control, else in
// the one the user last activated.
TEST_F(TutorialOverlayTest, OneCardOnTheWindowThatHasTheControl) {
    QWidget other;
    other.resize(900, 600);
    auto* otherPicker = new QPushButton(QStringLiteral("Sources"), &other);
    otherPicker->setGeometry(0, 40, 200, 500);
    bool otherHasPicker = false;
    TutorialOverlay second(
        &other, TutorialSurface::recording, coordinator,
        [&](const QWidget* root) {
            TutorialAnchorRects anchors;
            if (otherHasPicker)
                if (auto rect = tutorialVisibleRect(otherPicker, root))
                    anchors[TutorialAnchorID::sourcePicker] = *rect;
            return anchors;
        },
        [] { return true; });
    other.show();
    coordinator.restart();
    coordinator.advance();
    EXPECT_TRUE(overlay->isShown()) << "only the first window has the picker";
    EXPECT_FALSE(second.isShown());
    EXPECT_FALSE(second.card()->isVisible());

    // Both have it: the window activated last shows the card.
    otherHasPicker = true;
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&other, &activate);
    EXPECT_TRUE(second.isShown());
    EXPECT_FALSE(overlay->isShown());
    QCoreApplication::sendEvent(&content, &activate);
    EXPECT_TRUE(overlay->isShown());
    EXPECT_FALSE(second.isShown());

    // The window that shows it closes: the other takes the card.
    content.hide();
    EXPECT_TRUE(second.isShown());
}

// The editor's controls as the tour finds them, by name: a small stand-in of its window.
TEST(EditorTutorialAnchorsTest, FindsTheEditorsControlsByTheirNames) {
    tourApplication();
    QWidget content;
    content.resize(1200, 800);
    auto* preview = new QWidget(&content);
    preview->setAccessibleName(QStringLiteral("Preview"));
    preview->setGeometry(10, 10, 800, 400);
    // A page column named like a tab must not be taken for the tab.
    auto* page = new QWidget(&content);
    page->setAccessibleName(QStringLiteral("Privacy"));
    page->setGeometry(820, 10, 300, 300);
    auto* rail = new QWidget(&content);
    rail->setAccessibleName(QStringLiteral("Inspector tabs"));
    rail->setGeometry(1140, 10, 50, 400);
    auto* privacy = new QWidget(rail);
    privacy->setAccessibleName(QStringLiteral("Privacy"));
    privacy->setGeometry(5, 100, 40, 40);
    // The timeline: a scrolled canvas whose zoom lane is wider than the view.
    auto* canvas = new QWidget(&content);
    canvas->setGeometry(10, 420, 1000, 300);
    auto* header = new QWidget(canvas);
    header->setAccessibleName(QStringLiteral("Display 1 lane header"));
    header->setAccessibleDescription(QStringLiteral("Screen recording lane"));
    header->setGeometry(0, 30, 120, 40);
    auto* zoom = new QWidget(canvas);
    zoom->setAccessibleName(QStringLiteral("Zoom lane"));
    zoom->setGeometry(130, 80, 5000, 30);
    content.show();

    TutorialAnchorRects anchors = editorTutorialAnchors(&content);
    EXPECT_EQ(anchors.at(TutorialAnchorID::editorPreview), QRectF(10, 10, 800, 400));
    EXPECT_EQ(anchors.at(TutorialAnchorID::privacyInspector), QRectF(1145, 110, 40, 40));
    EXPECT_EQ(anchors.count(TutorialAnchorID::backgroundAndRatio), 0u);
    EXPECT_EQ(anchors.at(TutorialAnchorID::timelineClips), QRectF(10, 450, 1000, 40));
    // Clipped to the canvas it is shown in.
    EXPECT_EQ(anchors.at(TutorialAnchorID::zoomLane), QRectF(140, 500, 870, 30));

    // Scrolled out of view: no anchor.
    zoom->move(130, 400);
    header->hide();
    anchors = editorTutorialAnchors(&content);
    EXPECT_EQ(anchors.count(TutorialAnchorID::zoomLane), 0u);
    EXPECT_EQ(anchors.count(TutorialAnchorID::timelineClips), 0u);
}

// The coach mark fades in when the tour reaches the window and out when it leaves it; an
// effect renders its layers apart only while it fades.
TEST(TutorialOverlayFadeTest, FadesInAndOutExceptUnderReducedMotion) {
    tourApplication();
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("tour.ini")), QSettings::IniFormat);
    TutorialCoordinator coordinator(&settings);
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        QWidget content;
        content.resize(800, 600);
        TutorialOverlay overlay(&content, TutorialSurface::recording, coordinator, {},
                                [reduceMotion] { return reduceMotion; });
        content.show();
        coordinator.restart();
        ASSERT_TRUE(overlay.isShown());
        EXPECT_EQ(overlay.isFading(), !reduceMotion);
        EXPECT_EQ(overlay.card()->graphicsEffect() != nullptr, !reduceMotion);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.isFading(); }, 2000));
        EXPECT_EQ(overlay.card()->graphicsEffect(), nullptr);
        EXPECT_TRUE(overlay.card()->isVisible());

        // Moving on to the other surface: out, then gone.
        coordinator.jumpToEditorSurface();
        EXPECT_FALSE(overlay.isShown());
        EXPECT_EQ(overlay.card()->isVisible(), !reduceMotion) << "still fading out";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.isFading(); }, 2000));
        EXPECT_FALSE(overlay.card()->isVisible());
        EXPECT_EQ(overlay.card()->graphicsEffect(), nullptr);
        coordinator.finish();
    }
}

}  // namespace
}  // namespace vexelo
