/*
 * Drives a BackgroundInspectorView with synthetic mouse, key and click events and checks what
 * reaches the project, the undo stack and the widgets. The fixture's open() builds a project, a
 * store around it and a view on that store; the tests then act through named child widgets or
 * store operations and read the result back from settings(). View updates, slider edits and
 * picture loading can arrive through the event loop, so tests turn the loop or wait on a condition
 * before checking those. The second fixture adds a temporary folder with a package in it, which
 * the picture tests need for importing and showing files.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QThreadPool>
#include <filesystem>
#include <fstream>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundInspectorView.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundPresetPictures.h"
#include "Vexelo/Editor/Features/Background/Views/GradientStopsEditor.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace background_inspector_view_tests {

namespace fs = std::filesystem;
using Op = TimelineEditOperation;
using Mode = TimelineBackgroundMode;

// Holds the store, the view and the state the view is given, so that one open() call prepares a
// test. Tests reach widgets by object name, which makes those names part of what is tested.
class BackgroundInspectorViewTests : public ViewsTest {
protected:
    // Starts from the default background settings with the background switched on, then puts in
    // the mode, package and image path. The store is replaced before the view, so a test that
    // opens twice must reset m_view first, or the old view would outlive the store it works on.
    void open(Mode mode, fs::path package = {}, std::optional<std::string> image = {}) {
        TimelineProject project;
        project.backgroundSettings = TimelineBackgroundSettings::defaultValue();
        project.backgroundSettings.isEnabled = true;
        project.backgroundSettings.mode = mode;
        project.backgroundSettings.imageAssetPath = std::move(image);
        project.packageURL = std::move(package);
        m_store = std::make_unique<TimelineEditorStore>(project);
        m_view = std::make_unique<BackgroundInspectorView>(
            *m_store, m_state, m_openSections, m_owner, [this](QWidget*) { return m_chosen; });
        // The window is made tall as well as shown, since slider positions are computed from the
        // laid-out width and pictures are read back from pixels.
        m_view->resize(320, 1400);
        m_view->show();
    }
    TimelineEditorStore& store() { return *m_store; }
    const TimelineBackgroundSettings& settings() { return m_store->project().backgroundSettings; }
    template <class W>
    W* find(const QString& name) {
        // A missing name is recorded as a failure but null is still returned, and most callers use
        // the result at once. A renamed widget therefore shows up as this message, followed by a
        // crash in the test.
        W* widget = m_view->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    KelvarSlider* slider(const QString& row) { return find<InspectorSliderRow>(row)->slider(); }

    // Turns a fraction of the slider's travel into the point where the thumb's centre lies. With a
    // thumb 20 wide and a travel of 280, 0 gives x = 10, 0.5 gives 150 and 1 gives 290, so both
    // ends can be reached exactly.
    static QPointF at(KelvarSlider* slider, double fraction) {
        const VexelSliderGeometry& geometry = slider->sliderGeometry();
        return {geometry.thumbSize.width() / 2 + fraction * geometry.travel(slider->width()),
                slider->height() / 2.0};
    }
    static void send(KelvarSlider* slider, QEvent::Type type, QPointF point) {
        // Qt reports the buttons still held after the event, so a release carries none while a
        // press or a move carries the left one.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, slider->mapToGlobal(point), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    }
    // Presses at the first fraction, moves through the others and releases at the last; with
    // `settle` the event loop runs after each position, as between a user's pointer moves.
    static void drag(KelvarSlider* slider, const std::vector<double>& fractions, bool settle) {
        // The list must not be empty, as the press takes its first entry and the release its last.
        // A list of one is a plain click.
        send(slider, QEvent::MouseButtonPress, at(slider, fractions.front()));
        if (settle) QApplication::processEvents();
        for (std::size_t i = 1; i < fractions.size(); ++i) {
            send(slider, QEvent::MouseMove, at(slider, fractions[i]));
            if (settle) QApplication::processEvents();
        }
        send(slider, QEvent::MouseButtonRelease, at(slider, fractions.back()));
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Types as the keyboard would, so the field sees the user's edits.
    static void type(QWidget* widget, const QString& text) {
        // Each character is sent as text with key code 0; a line edit inserts the event's text, so
        // no key mapping is needed. Existing text stays unless the caller selects it first.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
        }
    }
    static void pressReturn(QWidget* widget) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }
    // Gives evenly spaced fractions with both ends included, so count must be at least 2 because
    // count - 1 is the divisor. For example, steps(30, 0, 1) goes up by 1/29 and ends on 1.
    static std::vector<double> steps(int count, double from, double to) {
        std::vector<double> fractions;
        for (int i = 0; i < count; ++i) fractions.push_back(from + (to - from) * i / (count - 1));
        return fractions;
    }

    // The view is given the store and the three members here, so m_view is declared last: members
    // are destroyed in reverse order and the view goes before everything it uses.
    BackgroundTabState m_state;
    InspectorDisclosureSectionSet m_openSections;
    QObject m_owner;
    // What the view's file chooser answers, with an empty value standing for a cancelled dialog.
    // The lambda in open() reads it when called, so a test can set it after opening the view.
    std::optional<fs::path> m_chosen;
    std::unique_ptr<TimelineEditorStore> m_store;
    std::unique_ptr<BackgroundInspectorView> m_view;
};

TEST_F(BackgroundInspectorViewTests, APaddingDragOfThirtyValuesIsOneUndoStepAppliedLive) {
    open(Mode::gradient);
    // Puts a known step under the drag, so that the single undo further down can be shown to take
    // back the drag and nothing older.
    store().apply(Op::SetBackgroundBlur{0.3});
    const std::size_t undoSteps = store().undoStack().size();
    const double before = settings().padding;
    KelvarSlider* padding = slider("Padding");

    std::vector<double> seen;
    // Records the padding at every store notification. The subscription object is kept in a local
    // so that it lasts through the drag.
    const Subscription watch = store().subscribe(
        [&](const TimelineEditorStoreChanges&) { seen.push_back(settings().padding); });
    drag(padding, steps(30, 0, 1), true);
    // The bound is below the 30 positions sent, so a few of them may pass without a notification
    // of their own.
    EXPECT_GE(seen.size(), 20u) << "the preview follows the thumb while dragging";
    // The drag ends at fraction 1, so this is the top of the slider's range, which the row shows
    // as 24%.
    EXPECT_DOUBLE_EQ(settings().padding, 0.24);
    EXPECT_EQ(store().undoStack().size(), undoSteps + 1);
    EXPECT_EQ(find<InspectorSliderRow>("Padding")->valueText(), "24%");

    store().undo();
    EXPECT_DOUBLE_EQ(settings().padding, before);
    EXPECT_DOUBLE_EQ(settings().blur, 0.3) << "the step before the drag is still there";
}

TEST_F(BackgroundInspectorViewTests, ValuesQueuedBeforeTheLoopTurnsAreOneEditOfTheNewest) {
    open(Mode::gradient);
    const std::int64_t revision = store().project().revision;
    // Without settling, the press, all moves and the release are sent before the loop turns, so
    // the values pile up and must come out as one revision holding the last of them.
    drag(slider("Background blur"), steps(30, 0.1, 0.6), false);
    EXPECT_EQ(store().project().revision, revision + 1);
    // The thumb moves over whole pixels of a narrow slider, so the value is compared with a
    // tolerance.
    EXPECT_NEAR(settings().blur, 0.6, 0.01);
}

TEST_F(BackgroundInspectorViewTests, AnAngleDraggedToTheRightEndStaysAtTheRight) {
    open(Mode::gradient);
    drag(slider("Angle"), steps(10, 0.5, 1), true);
    // 360 and 0 are the same direction, but the stored angle has to stay 360: wrapped to 0, the
    // thumb would jump to the left end under the user's pointer.
    EXPECT_EQ(settings().gradientAngle, 360);
    EXPECT_EQ(slider("Angle")->value(), 360);
    EXPECT_EQ(find<InspectorSliderRow>("Angle")->valueText(), "360°");
}

TEST_F(BackgroundInspectorViewTests, AResetIsOneStepAndNoneAtTheDefault) {
    open(Mode::gradient);
    auto* reset = find<ResetButton>("Reset Padding");
    const std::size_t undoSteps = store().undoStack().size();
    reset->click();
    EXPECT_EQ(store().undoStack().size(), undoSteps) << "already at its default";
    store().apply(Op::SetBackgroundPadding{0.2});
    reset->click();
    EXPECT_DOUBLE_EQ(settings().padding, 0.08);
    // One step is the padding applied just above and the other is the reset. The first click added
    // none because the value did not differ from the default of 0.08.
    EXPECT_EQ(store().undoStack().size(), undoSteps + 2);
}

TEST_F(BackgroundInspectorViewTests, TheHexFieldCommitsOnceAndKeepsTextThatDoesNotParse) {
    open(Mode::color);
    QLineEdit* hex = m_view->hexField();
    ASSERT_NE(hex, nullptr);
    hex->setFocus();
    const std::size_t undoSteps = store().undoStack().size();
    // Selecting everything makes the typed text replace the old colour instead of being added to
    // it.
    hex->selectAll();
    type(hex, "GG8800");
    pressReturn(hex);
    // G is no hex digit, so nothing is committed, and the typed text stays for the user to correct
    // rather than being put back to the stored colour.
    EXPECT_EQ(store().undoStack().size(), undoSteps);
    EXPECT_EQ(hex->text(), "GG8800");

    hex->selectAll();
    type(hex, " #ff8800 ");
    pressReturn(hex);
    // The spaces are dropped, and lower case and the # are accepted. FF becomes 1, 88 is 8 * 16 +
    // 8 = 136 and so 136/255, and 00 becomes 0; alpha is 1. The field then shows the normal form
    // in upper case.
    EXPECT_EQ(settings().solidColor, TimelineRGBAColor({1, 136 / 255.0, 0, 1}));
    EXPECT_EQ(hex->text(), "#FF8800");
    EXPECT_EQ(store().undoStack().size(), undoSteps + 1);
    // A line edit finishes editing on Return and again when it loses focus, so the same text could
    // be committed twice; the step count must stay at one.
    hex->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(store().undoStack().size(), undoSteps + 1)
        << "leaving the field commits nothing more";
}

TEST_F(BackgroundInspectorViewTests, AddStopStopsAtFiveAndRemoveNeedsThree) {
    open(Mode::gradient);
    // This preset has two stops, the fewest a gradient may keep, which is why neither row can be
    // removed yet.
    store().apply(Op::SetBackgroundGradientPreset{"teal"});
    auto* stops = find<GradientStopsEditor>("gradientStops");
    ASSERT_EQ(stops->shownRows().size(), 2u);
    for (const GradientStopsEditor::StopRow& row : stops->shownRows())
        EXPECT_FALSE(row.remove->isEnabled());
    // Goes from 2 to 5 stops, the upper limit, where the add button is hidden rather than
    // disabled.
    for (int i = 0; i < 3; ++i) stops->addButton()->click();
    EXPECT_EQ(stops->shownRows().size(), 5u);
    EXPECT_FALSE(stops->addButton()->isVisibleTo(m_view.get()));
    EXPECT_TRUE(stops->shownRows()[2].remove->isEnabled());
    // The rows are asked for again after every change, as adding or removing stops can replace the
    // list. Going from 5 to 4 brings the add button back.
    stops->shownRows()[2].remove->click();
    EXPECT_EQ(stops->shownRows().size(), 4u);
    EXPECT_TRUE(stops->addButton()->isVisibleTo(m_view.get()));
}

TEST_F(BackgroundInspectorViewTests, EachModeShowsItsOwnEditorAndOffHidesThemAll) {
    open(Mode::gradient);
    // Pairs a mode with the object name of the widget that must be visible in that mode and hidden
    // in the others.
    struct Case {
        Mode mode;
        const char* editor;
    };
    // The order has to match the segments of the mode picker, because a case's position in this
    // array is compared with the selected index below.
    const Case cases[] = {{Mode::gradient, "gradientStops"},
                          {Mode::wallpaper, "wallpaperPaletteWells"},
                          {Mode::color, "solidColorRow"},
                          {Mode::image, "imageWell"}};
    // Gives the project a procedural wallpaper whose palette can be shown. The loop sets the mode
    // itself, so the mode this operation leaves behind does not matter.
    store().apply(Op::ApplyProceduralWallpaperTemplate{
        TimelineWallpaperImagePreset::proceduralPresets().front().id});
    for (const Case& shown : cases) {
        store().apply(Op::SetBackgroundMode{shown.mode});
        QApplication::processEvents();
        // Checks all pairs, 16 in total. The two loops must bind references to the same array,
        // since a case is recognised as the current one by its address.
        for (const Case& other : cases)
            EXPECT_EQ(find<QWidget>(other.editor)->isVisibleTo(m_view.get()), &other == &shown)
                << shown.editor << " / " << other.editor;
        EXPECT_EQ(find<KelvarPhysicalSegmentedPicker>("backgroundMode")->selectedIndex(),
                  &shown - cases);
        // Saves a picture of each mode when the variable names a folder. The condition passed to
        // the wait is never true, so it runs for its full 400, and the comma keeps the wait and
        // the save together under the if.
        if (const QByteArray dir = qgetenv("VEXELO_JOURNEY_SHOTS"); !dir.isEmpty())
            // The picker's keys settle along their animation first.
            processEventsUntil([] { return false; }, 400),
                m_view->grab().save(QString::fromUtf8(dir) + "/background-" + shown.editor +
                                    ".png");
    }
    // The mode stays at image here, so the last editor would still be visible if hiding depended
    // on the mode alone.
    store().apply(Op::SetBackgroundEnabled{false});
    for (const Case& other : cases)
        EXPECT_FALSE(find<QWidget>(other.editor)->isVisibleTo(m_view.get()));
    EXPECT_FALSE(m_view->styleCard()->isVisibleTo(m_view.get()));
}

TEST_F(BackgroundInspectorViewTests, PresetTilesAreCalledByTheirTitlesAndKeepTheirIDs) {
    open(Mode::wallpaper);
    struct Case {
        const char* id;
        const char* spoken;
    };
    // Wallpapers have titles of their own; gradients have only ids, said as words.
    for (const Case c :
         {Case{"minimal-iridescent", "Crimson Mesh"}, Case{"minimal-coral-blobs", "Coral Blobs"},
          Case{"violet-dawn", "Violet Dawn"}, Case{"sunset", "Sunset"}}) {
        // The tile's object name is its preset id. findChild also returns hidden widgets, so tiles
        // are found whichever mode is open.
        auto* tile = find<BackgroundPresetTileButton>(QString::fromUtf8(c.id));
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->presetID(), c.id);
        // Asks for the name assistive technology would get. "Crimson Mesh" cannot be made from the
        // id "minimal-iridescent", so it shows that a title wins over the id.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(tile);
        ASSERT_TRUE(spoken);
        EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromUtf8(c.spoken));
    }
    auto* crimson = find<BackgroundPresetTileButton>("minimal-iridescent");
    crimson->click();
    // The id is what gets stored; the spoken title must not leak into the project.
    EXPECT_EQ(settings().wallpaperPresetID, "minimal-iridescent");
}

// Adds a folder of its own for each test, with an empty package inside, so that source pictures
// can lie next to the package but outside it.
class BackgroundImageWellTests : public BackgroundInspectorViewTests {
protected:
    void SetUp() override {
        // The random part keeps tests that run at the same time out of each other's folders.
        m_folder = fs::temp_directory_path() / ("vexelo-bgwell-" + Uuid::random().uuidString());
        fs::create_directories(m_folder / "project.vexelo");
    }
    void TearDown() override {
        // The view is destroyed while the folder still exists, and only then are the files it may
        // show removed.
        m_view.reset();
        fs::remove_all(m_folder);
    }
    // Clicks the button and runs the loop until the import reports its end, whether it worked or
    // failed. The callback is set before the click so that a quick finish is not missed; the
    // result is false if the wait gives up.
    bool chooseAndWait() {
        bool done = false;
        m_view->setImportDone([&] { done = true; });
        find<QPushButton>("Choose Image")->click();
        return processEventsUntil([&] { return done; });
    }
    fs::path m_folder;
};

TEST_F(BackgroundImageWellTests, AChosenPictureIsCopiedIntoThePackage) {
    open(Mode::image, m_folder / "project.vexelo");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const fs::path source = m_folder / "photo";  // no extension: stored as png
    // The format is named because Qt would otherwise choose it from the file suffix, and this file
    // has none.
    ASSERT_TRUE(picture.save(QString::fromStdString(source.string()), "PNG"));
    EXPECT_FALSE(find<QPushButton>("Clear")->isEnabled());
    m_chosen = source;
    ASSERT_TRUE(chooseAndWait());
    const std::optional<std::string> path = settings().imageAssetPath;
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->starts_with("assets/background-") && path->ends_with(".png")) << *path;
    // Equal sizes are a cheap sign that the file was copied as it is rather than encoded again.
    EXPECT_EQ(fs::file_size(m_folder / "project.vexelo" / *path), fs::file_size(source));
    // The well names the file the user chose, not the package's copy, and shows its picture.
    EXPECT_EQ(find<QLabel>("backgroundImagePath")->text(), "photo");
    EXPECT_TRUE(find<QPushButton>("Clear")->isEnabled());
    auto* zone = find<QWidget>("backgroundImageDropZone");
    // The picture may appear some time after the import ends, so the centre pixel is polled until
    // it is red.
    ASSERT_TRUE(processEventsUntil([&] {
        const QImage shown = zone->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red);
    }));

    // Clearing drops the path from the settings and the picture from the well, but the file in the
    // package is left alone.
    find<QPushButton>("Clear")->click();
    EXPECT_FALSE(settings().imageAssetPath);
    EXPECT_TRUE(find<QLabel>("backgroundImagePath")->text().startsWith("No image yet"));
    const QImage empty = zone->grab().toImage();
    EXPECT_NE(empty.pixelColor(empty.width() / 2, empty.height() / 2), QColor(Qt::red));
    EXPECT_TRUE(fs::exists(m_folder / "project.vexelo" / *path)) << "the copy stays";
}

TEST_F(BackgroundImageWellTests, AFileThatIsNotAPictureIsRefusedWithAMessage) {
    open(Mode::image, m_folder / "project.vexelo");
    // The suffix says png while the content is plain text, so the refusal has to come from reading
    // the file and not from its name.
    const fs::path source = m_folder / "notes.png";
    std::ofstream(source) << "not a picture at all";
    m_chosen = source;
    ASSERT_TRUE(chooseAndWait());
    EXPECT_FALSE(settings().imageAssetPath);
    auto* error = find<QLabel>("backgroundImageError");
    EXPECT_TRUE(error->isVisibleTo(m_view.get()));
    EXPECT_TRUE(error->text().startsWith("Failed to set background image: "));

    // Cancelling the chooser does nothing.
    m_chosen.reset();
    // Counted after the refused import, so the comparison covers the cancelled chooser alone.
    const std::size_t undoSteps = store().undoStack().size();
    find<QPushButton>("Choose Image")->click();
    QApplication::processEvents();
    EXPECT_EQ(store().undoStack().size(), undoSteps);
}

// The well shows the picture a package names only when it lies beneath the package: a hostile
// package cannot have it open a file elsewhere (the kernel tells of every open there).
TEST_F(BackgroundImageWellTests, TheThumbnailReadsOnlyPicturesBeneathThePackage) {
    const fs::path package = m_folder / "project.vexelo";
    const fs::path outside = m_folder / "outside";
    fs::create_directories(outside);
    fs::create_directories(package / "assets");
    // Returns nothing because a fatal assertion needs a void function; a failed save ends this
    // lambda but not the test.
    const auto save = [](const fs::path& file, Qt::GlobalColor colour) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    };
    save(outside / "secret.png", Qt::red);
    save(package / "assets" / "inside.png", Qt::green);
    fs::create_symlink(outside / "secret.png", package / "assets" / "link.png");
    // A relative link is resolved from the folder it lies in: two steps up from package/assets is
    // m_folder, so this reaches the same outside picture as the absolute link.
    fs::create_symlink("../../outside/secret.png", package / "assets" / "relative-link.png");
    fs::create_directory_symlink(outside, package / "linked");

    struct Row {
        const char* name;
        std::string path;
        bool shown;
    };
    // One row is a picture in the package. The other five all lead to the same red file by
    // different ways, through the path text, a linked file or a linked folder.
    const Row rows[] = {
        {"inside the package", "assets/inside.png", true},
        {"absolute path", (outside / "secret.png").string(), false},
        {"path with ..", "../outside/secret.png", false},
        {"link leading out", "assets/link.png", false},
        {"relative link leading out", "assets/relative-link.png", false},
        {"folder that is a link", "linked/secret.png", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Non-blocking, so that the read at the end returns at once with an error when nothing
        // happened instead of waiting for an event.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // The watch covers the files in the folder and must be set before the view opens, since
        // the picture may be loaded straight away. The pictures were written earlier and so leave
        // no events in it.
        ASSERT_GE(::inotify_add_watch(watch, outside.c_str(), IN_OPEN | IN_ACCESS), 0);
        open(Mode::image, package, row.path);
        auto* zone = find<QWidget>("backgroundImageDropZone");
        const auto centre = [zone] {
            const QImage shown = zone->grab().toImage();
            return shown.pixelColor(shown.width() / 2, shown.height() / 2);
        };
        if (row.shown) {
            EXPECT_TRUE(processEventsUntil([&] { return centre() == QColor(Qt::green); }));
        } else {
            // There is no change to wait for when a picture must not appear. Draining the pool
            // lets any loading finish, and turning the loop then delivers its result, so a wrongly
            // loaded picture would be visible by now.
            QThreadPool::globalInstance()->waitForDone();
            QApplication::processEvents();
            EXPECT_NE(centre(), QColor(Qt::red));
        }
        // The kernel fills the buffer with inotify_event records, hence the alignment. What they
        // say is not examined: any bytes at all mean a file in the folder was touched.
        alignas(inotify_event) char events[4096];
        const ssize_t read = ::read(watch, events, sizeof events);
        ::close(watch);
        EXPECT_LE(read, 0) << "a file outside the package was opened";
        // The next row's open() replaces the store, so this view has to go first.
        m_view.reset();
    }
}

}  // namespace background_inspector_view_tests
}  // namespace vexelo
