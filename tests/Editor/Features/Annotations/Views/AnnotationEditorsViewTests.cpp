/*
 * Runs the annotation editors view on a real store, drives its fields with keys and clicks, and
 * reads the outcome from the store's project and undo stack. The fixture selects the first of two
 * annotations and adds a spare line edit, which takes the focus when a test has to leave a field.
 * An edit or a new selection can replace widgets, so some tests process events and look the widget
 * up again before checking it. Two tests work without the fixture: one puts the view in a themed
 * window, the other checks the font menu helper on a plain combo box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationStyleEditors.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationStepper.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationAnimationSection.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationEditorsView.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace annotation_editors_view_tests {

using fixtures::fixtureID;

TimelineAnnotation titleCard(std::uint8_t n) {
    TimelineAnnotation a;
    a.id = fixtureID(n);
    // The family is one no machine is expected to have, which lets the font test start from a
    // missing family. The size of 40 lies inside the field's range, so it is shown unclamped.
    a.kind.value = TitleCardStyle{.text = "Hi", .fontFamily = "No Such Family", .fontSize = 40};
    a.startTime = 1;
    a.endTime = 4;
    a.position = {0.5, 0.5, TimelineAnnotationAnchor::center};
    return a;
}

struct AnnotationEditorsViewTest : ViewsTest {
    void SetUp() override {
        // The menu's list is built once per run, from this fixed list when nothing read it yet.
        setInstalledFontFamiliesSource([] {
            return std::vector<std::string>{"DejaVu Sans", "Zed Sans"};
        });
        TimelineProject project = fixtures::makeEditorFixture().project;
        TimelineAnnotation spotlight = titleCard(2);
        // Only the style is replaced; the id, times and position stay those of the card. A
        // spotlight has no Text field, which the selection test relies on.
        spotlight.kind.value = SpotlightStyle::defaultValue();
        project.annotations = std::vector<TimelineAnnotation>{titleCard(1), spotlight};
        project.selectedAnnotationID = fixtureID(1);
        store = std::make_unique<TimelineEditorStore>(project);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(other);
        view = new AnnotationEditorsView(*store, sections, window.get());
        layout->addWidget(view);
        window->show();
        // Several tests depend on focus moving between fields, and a widget gets the focus only in
        // the active window.
        QApplication::setActiveWindow(window.get());
    }
    // Reads the store afresh on each call, so it shows the latest edit or undo. std::get throws if
    // annotation 1 is no longer a title card.
    TitleCardStyle style() const {
        return std::get<TitleCardStyle>(
            annotationWithID(store->project(), fixtureID(1))->kind.value);
    }
    // Searches the view's whole widget tree by type and object name and gives null when nothing
    // matches. A pointer from it can go stale once the view replaces its editors.
    template <class W>
    W* child(const char* name) const {
        return view->findChild<W*>(QString::fromUtf8(name));
    }
    std::size_t undoDepth() const { return store->undoStack().size(); }

    // Members are destroyed in reverse order: the window and the view inside it go first, then the
    // store and the sections the view was built on. Keep both declared above the window.
    InspectorDisclosureSectionSet sections;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    AnnotationEditorsView* view = nullptr;
};

TEST_F(AnnotationEditorsViewTest, TypingATextIsOneUndoStepAndEachKeystrokeIsApplied) {
    auto* text = child<QLineEdit>("Text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Hi");
    const std::size_t before = undoDepth();
    text->setFocus();
    // keyClicks sends one key at a time, so this makes two changes. The store must already hold
    // both while the field still has the focus.
    QTest::keyClicks(text, "!?");
    EXPECT_EQ(style().text, "Hi!?");
    // Leaving the field ends the run of typing. Both characters then count as a single undo step,
    // and one undo goes from "Hi!?" straight back to "Hi".
    other->setFocus();
    EXPECT_EQ(undoDepth(), before + 1);
    store->undo();
    EXPECT_EQ(style().text, "Hi");
    EXPECT_EQ(text->text(), "Hi");
}

TEST_F(AnnotationEditorsViewTest, ASizeFieldKeepsTheTypedTextUntilReturnThenClamps) {
    auto* size = child<QWidget>("Font Size");
    ASSERT_TRUE(size);
    // The named widget is a container, so the line edit is looked up inside it.
    auto* line = size->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "40");
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, "200");
    // Typing alone leaves the store at 40. Return commits, and 200 is cut to the upper limit of
    // 120 in both the store and the field.
    EXPECT_EQ(style().fontSize, 40);
    EXPECT_EQ(line->text(), "200");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(style().fontSize, 120);
    EXPECT_EQ(line->text(), "120");

    line->selectAll();
    // Text with a unit is not a number, so leaving the field drops it rather than reading it as
    // 48.
    QTest::keyClicks(line, "48pt");
    other->setFocus();
    EXPECT_EQ(style().fontSize, 120);

    auto* stepper = child<AnimationStepper>("Font Size stepper");
    ASSERT_TRUE(stepper);
    const std::size_t before = undoDepth();
    // The size is already at 120, so stepping up must change nothing and must not leave an empty
    // undo step. Stepping down moves by one, to 119.
    stepper->incrementButton()->click();
    EXPECT_EQ(style().fontSize, 120);
    EXPECT_EQ(undoDepth(), before);
    stepper->decrementButton()->click();
    EXPECT_EQ(style().fontSize, 119);
}

// A family this machine lacks (from a plan, the assistant or another machine) still shows in
// the menu, never an empty field; a pick writes the installed family and the entry leaves, an
// undo brings it back.
TEST_F(AnnotationEditorsViewTest, AMissingFamilyIsShownAndAPickWritesTheChosenOne) {
    auto* font = child<QComboBox>("Font");
    ASSERT_TRUE(font);
    ASSERT_EQ(font->currentIndex(), 0);
    EXPECT_EQ(font->currentText(), "No Such Family");
    // The missing family takes entry 0, so the installed ones number one less than the count and
    // begin at entry 1.
    const int installed = font->count() - 1;
    if (installed == 0) GTEST_SKIP() << "no fonts on this machine";
    const QString chosen = font->itemText(1);
    font->setCurrentIndex(1);
    // Qt sends activated for a choice made by the user, not for setCurrentIndex, so the test sends
    // it itself.
    emit font->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(QString::fromStdString(style().fontFamily), chosen);
    // Looked up again because the edit may have replaced the combo box. The count is one lower now
    // that the missing family's entry is gone.
    font = child<QComboBox>("Font");
    EXPECT_EQ(font->count(), installed);
    EXPECT_EQ(font->currentText(), chosen);
    store->undo();
    QApplication::processEvents();
    font = child<QComboBox>("Font");
    EXPECT_EQ(font->currentText(), "No Such Family");
    EXPECT_EQ(font->count(), installed + 1);
}

// In a themed window the animation section draws in the theme's colours, not the stock Qt
// palette's dark text.
TEST(AnnotationEditorsViewThemeTest, TheAnimationSectionReadsInTheWindowsTheme) {
    ensureViewsTestApplication();
    TimelineProject project = fixtures::makeEditorFixture().project;
    TimelineAnnotation card = titleCard(1);
    project.annotations = std::vector<TimelineAnnotation>{card};
    project.selectedAnnotationID = card.id;
    TimelineEditorStore store(project);
    InspectorDisclosureSectionSet sections;
    QWidget window;
    KelvarThemeStore themes(false, KelvarThemeID::roseTerminal);
    // Parented to the window, which deletes it. It comes before the view so that the theme is in
    // place when the view is built.
    new KelvarThemeContainer(&window, themes);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new AnnotationEditorsView(store, sections, &window);
    layout->addWidget(view);
    window.show();
    QLabel* in = nullptr;
    for (auto* label : view->findChildren<QLabel*>())
        if (label->text() == "In") in = label;
    ASSERT_TRUE(in);
    // A label draws its text with the WindowText role, so this is the colour a user sees.
    EXPECT_EQ(in->palette().color(QPalette::WindowText), KelvarPalette::roseTerminal().textMuted);
}

TEST(OverlayFontMenu, ShowsTheFamilyItDrawsInWhateverIsInstalled) {
    ensureViewsTestApplication();
    QComboBox menu;
    for (const char* name : {"Alpha Sans", "Beta Serif"}) menu.addItem(name, QString(name));
    // Returns the current text together with all the items, so each check covers both the choice
    // and what became of the list.
    const auto shown = [&] {
        QStringList items;
        for (int i = 0; i < menu.count(); ++i) items << menu.itemText(i);
        return std::pair{menu.currentText(), items};
    };
    showOverlayFontFamily(&menu, "Beta Serif");
    EXPECT_EQ(shown(), std::pair(QString("Beta Serif"), QStringList{"Alpha Sans", "Beta Serif"}));
    // A family the menu lacks goes in at the front and becomes current; the entries already there
    // keep their order.
    showOverlayFontFamily(&menu, "SF Pro Display");
    EXPECT_EQ(shown(), std::pair(QString("SF Pro Display"),
                                 QStringList{"SF Pro Display", "Alpha Sans", "Beta Serif"}));
    showOverlayFontFamily(&menu, "Menlo");
    EXPECT_EQ(shown(),
              std::pair(QString("Menlo"), QStringList{"Menlo", "Alpha Sans", "Beta Serif"}));
    EXPECT_EQ(menu.currentData().toString(), "Menlo");
    // Choosing a listed family takes the extra entry away, which brings the menu back from three
    // entries to two.
    showOverlayFontFamily(&menu, "Alpha Sans");
    EXPECT_EQ(shown(), std::pair(QString("Alpha Sans"), QStringList{"Alpha Sans", "Beta Serif"}));
    // No family is the application's face, which is what the overlay is drawn in.
    showOverlayFontFamily(&menu, "");
    EXPECT_EQ(menu.currentText(), QFontInfo(QFont()).family());
    EXPECT_FALSE(menu.currentText().isEmpty());
}

TEST_F(AnnotationEditorsViewTest, FollowsTheSelectionAndHostsTheAnimationSection) {
    EXPECT_EQ(view->shownAnnotationID(), fixtureID(1));
    EXPECT_TRUE(view->findChild<AnnotationAnimationSection*>());
    store->apply(TimelineEditOperation::SelectAnnotation{fixtureID(2)});
    QApplication::processEvents();
    EXPECT_EQ(view->shownAnnotationID(), fixtureID(2));
    // Replaced editors may still be waiting for a deferred delete, and findChild would go on
    // finding the old Text field until that is done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(child<QLineEdit>("Text"));
    store->apply(TimelineEditOperation::SelectAnnotation{std::nullopt});
    // No events are processed first: the shown id must be gone as soon as apply returns.
    EXPECT_FALSE(view->shownAnnotationID());
}

TEST_F(AnnotationEditorsViewTest, PositionPresetAndZOrderStepper) {
    auto* center = child<QPushButton>("Center");
    ASSERT_TRUE(center);
    // The fixture's card sits at 0.5, 0.5 with a centre anchor, which is this preset's place.
    EXPECT_TRUE(center->isChecked());
    child<QPushButton>("Top Left")->click();
    const std::optional<TimelineAnnotation> a = annotationWithID(store->project(), fixtureID(1));
    EXPECT_EQ(a->position.anchor, TimelineAnnotationAnchor::topLeft);
    EXPECT_TRUE(child<QPushButton>("Top Left")->isChecked());
    EXPECT_FALSE(child<QPushButton>("Center")->isChecked());
    // Each cell pictures its own place: nine pictures, no two alike.
    std::vector<QImage> pictures;
    for (const AnnotationPositionPreset& preset : annotationEditorPositionPresets()) {
        auto* cell = child<QPushButton>(std::string(preset.label).c_str());
        ASSERT_TRUE(cell) << preset.label;
        ASSERT_FALSE(cell->icon().isNull()) << preset.label;
        // Drawn at the size the button uses, so the comparison is between the pixels a user would
        // see. Each picture is compared with all those before it, which covers every pair.
        const QImage picture = cell->icon().pixmap(cell->iconSize()).toImage();
        for (const QImage& other : pictures) EXPECT_NE(picture, other) << preset.label;
        pictures.push_back(picture);
    }
    auto* z = child<AnimationStepper>("Z-Order stepper");
    ASSERT_TRUE(z);
    // Each click moves by one: down to 0, then back up to 1, which the value label has to show as
    // well.
    z->decrementButton()->click();
    EXPECT_EQ(annotationWithID(store->project(), fixtureID(1))->zOrder, 0);
    z->incrementButton()->click();
    EXPECT_EQ(annotationWithID(store->project(), fixtureID(1))->zOrder, 1);
    EXPECT_EQ(child<QLabel>("Z-Order value")->text(), "1");
}

}  // namespace annotation_editors_view_tests
}  // namespace vexelo
