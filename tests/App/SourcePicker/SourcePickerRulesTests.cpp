/*
 * Checks the source picker's rules with tables of inputs and expected results, then runs the
 * refresher that keeps the source list current. The rule functions get the sources, the selection
 * and the mode as arguments and answer with a value, so their tests need no window. The collapsed
 * sections are the exception, as they are kept in a QSettings file. The refresher test depends on
 * a running event loop and on the order of its phases, since each phase compares the platform's
 * listing count with the one reached before it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>

#include "SourcePickerTestSupport.h"
#include "Vexelo/App/SourcePicker/SourcePickerRefresher.h"
#include "Vexelo/App/SourcePicker/SourcePickerRules.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

using test::pickerDisplay;
using test::pickerWindow;

// Loading outranks everything, then missing permission outranks the lists: with loading and
// granted false but both kinds present, the result is still permissionRequired. Once granted, a
// single kind of source is enough for the list.
TEST(SourcePickerRules, ShowsOneOfFourStates) {
    struct Case {
        bool loading, granted, displays, windows;
        SourcePickerContent expected;
    };
    const Case cases[] = {
        {true, true, true, true, SourcePickerContent::loading},
        {true, false, false, false, SourcePickerContent::loading},
        {false, true, false, false, SourcePickerContent::noSources},
        {false, true, false, true, SourcePickerContent::list},
        {false, true, true, false, SourcePickerContent::list},
        {false, false, true, true, SourcePickerContent::permissionRequired},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sourcePickerContent(c.loading, c.granted, c.displays, c.windows), c.expected);
}

// A display counts as selected in display mode and in area mode, where it gets the areaSource mark
// instead; a window counts in window mode only. The state is empty exactly where the row is not
// selected, so the two functions have to change together.
TEST(SourcePickerRules, RowsAreMarkedByTheSelectedSourceAndMode) {
    const auto display = pickerDisplay(1);
    const auto window = pickerWindow(1);  // the same number, another kind
    using Mode = SourceSelectionMode;
    using State = SourceRowSelectionState;
    struct Case {
        const char* name;
        CaptureSourceItem row;
        std::optional<CaptureSourceItem> selected;
        Mode mode;
        bool isSelected;
        std::optional<State> state;
    };
    const Case cases[] = {
        {"display as display", display, display, Mode::display, true, State::selected},
        {"display in area mode", display, display, Mode::area, true, State::areaSource},
        {"display in window mode", display, display, Mode::window, false, std::nullopt},
        {"window as window", window, window, Mode::window, true, State::selected},
        {"window in area mode", window, window, Mode::area, false, std::nullopt},
        {"same number, other kind", window, display, Mode::display, false, std::nullopt},
        {"nothing selected", display, std::nullopt, Mode::display, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sourceRowIsSelected(c.row, c.selected, c.mode), c.isSelected);
        EXPECT_EQ(sourceRowSelectionState(c.row, c.selected, c.mode), c.state);
    }
    EXPECT_EQ(sourceRowSelectionTooltip(State::areaSource), "Area source");
    EXPECT_EQ(sourceRowSelectionTooltip(State::selected), "Selected");
}

// The mode follows from the kind of item clicked, and no current mode is passed in. Only the
// window's click asks for a reveal.
TEST(SourcePickerRules, ClicksAndSizeChoicesReportInTheItemsMode) {
    const auto window = sourceRowClick(pickerWindow(4));
    EXPECT_EQ(window.mode, SourceSelectionMode::window);
    EXPECT_TRUE(window.reveals);
    const auto display = sourceRowClick(pickerDisplay(2));
    EXPECT_EQ(display.mode, SourceSelectionMode::display);
    EXPECT_FALSE(display.reveals);
}

// In area mode a lone display is chosen even over a selected window: with window 8 selected and
// only display 1 listed, the result is display 1. With several displays a selected display is
// kept, while a selected window is cleared because no display is the obvious choice. Outside area
// mode nothing changes.
TEST(SourcePickerRules, AreaModeFollowsTheDisplayList) {
    using Kind = SourcePickerDisplaysReaction::Kind;
    const auto one = pickerDisplay(1);
    auto two = pickerDisplay(2);
    struct Case {
        const char* name;
        std::vector<CaptureSourceItem> displays;
        std::optional<CaptureSourceItem> selected;
        SourceSelectionMode mode;
        Kind kind;
        std::optional<std::uint32_t> display;
    };
    const Case cases[] = {
        {"one display", {one}, pickerWindow(8), SourceSelectionMode::area, Kind::select, 1u},
        {"several, a window selected",
         {one, two},
         pickerWindow(8),
         SourceSelectionMode::area,
         Kind::clearSelection,
         std::nullopt},
        {"several, a display selected",
         {one, two},
         two,
         SourceSelectionMode::area,
         Kind::select,
         2u},
        {"outside area mode",
         {one},
         std::nullopt,
         SourceSelectionMode::display,
         Kind::nothing,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reaction = sourcePickerDisplaysChanged(c.displays, c.selected, c.mode);
        EXPECT_EQ(reaction.kind, c.kind);
        EXPECT_EQ(reaction.display.has_value(), c.display.has_value());
        // EXPECT_EQ does not stop the test, so this guard keeps a mismatch above from
        // dereferencing an empty optional.
        if (reaction.display && c.display) {
            EXPECT_EQ(reaction.display->id.number, *c.display);
        }
    }
    // The stored selection is reported, not the refreshed entry.
    auto stored = two;
    // `stored` has the same id as the listed display 2 but another title, so the title tells which
    // of the two copies comes back.
    stored.title = "Before the refresh";
    EXPECT_EQ(
        sourcePickerDisplaysChanged({one, two}, stored, SourceSelectionMode::area).display->title,
        "Before the refresh");
}

TEST(SourcePickerRules, RowTextsAndResizeState) {
    auto display = pickerDisplay(1);
    // Fractions are cut off rather than rounded: 1512.9 is shown as 1512, where rounding would
    // give 1513.
    display.frame = {0, 0, 1512.9, 982.4};
    EXPECT_EQ(sourceRowDisplayCaption(sourceRowCurrentSize(display, std::nullopt)),
              "Screen \u2022 1512 x 982 \u2022 Current workspace");
    // A measured size replaces the frame's size only for the row that is the selected source:
    // display 1 shows 1280 x 800, while display 2 gets no override.
    const SourceRowSize measured{1280, 800};
    EXPECT_EQ(sourceRowSizeText(
                  sourceRowCurrentSize(display, sourceRowSizeOverride(display, display, measured))),
              "1280 x 800");
    EXPECT_EQ(sourceRowSizeOverride(pickerDisplay(2), display, measured), std::nullopt);

    std::map<CaptureSourceType, WindowResizeRowState> states;
    EXPECT_FALSE(sourceRowResizeButtonsDisabled(false, states));
    EXPECT_TRUE(sourceRowResizeButtonsDisabled(true, states));
    // An error leaves the buttons usable, so the resize can be tried again.
    states[CaptureSourceType::window(3)] = {WindowResizeRowStateKind::error, "Failed", true};
    EXPECT_FALSE(sourceRowResizeButtonsDisabled(false, states));
    // The function sees the whole map and no particular row, so one window being resized disables
    // the buttons of all rows, even though window 3 is only in error.
    states[CaptureSourceType::window(9)] = {WindowResizeRowStateKind::working, "Resizing", false};
    EXPECT_TRUE(sourceRowResizeButtonsDisabled(false, states));

    // Only work in progress and errors show a status; success, warning and no state at all stay
    // silent.
    EXPECT_TRUE(sourceRowShowsStatus(WindowResizeRowState{WindowResizeRowStateKind::working}));
    EXPECT_TRUE(sourceRowShowsStatus(WindowResizeRowState{WindowResizeRowStateKind::error}));
    EXPECT_FALSE(sourceRowShowsStatus(WindowResizeRowState{WindowResizeRowStateKind::success}));
    EXPECT_FALSE(sourceRowShowsStatus(WindowResizeRowState{WindowResizeRowStateKind::warning}));
    EXPECT_FALSE(sourceRowShowsStatus(std::nullopt));
}

TEST(SourcePickerRules, CollapsedSectionsSurviveANewSettingsObject) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("picker.ini"));
    {
        // The scope matters: QSettings writes its pending changes when destroyed, so the second
        // object finds them in the file. A section that was never stored reads as expanded, which
        // is why one toggle collapses it.
        QSettings settings(file, QSettings::IniFormat);
        EXPECT_FALSE(sourcePickerSectionCollapsed(settings, SourcePickerSection::screens));
        toggleSourcePickerSection(settings, SourcePickerSection::windows);
    }
    QSettings again(file, QSettings::IniFormat);
    EXPECT_TRUE(sourcePickerSectionCollapsed(again, SourcePickerSection::windows));
    EXPECT_FALSE(sourcePickerSectionCollapsed(again, SourcePickerSection::screens));
    EXPECT_TRUE(again.contains(QString::fromUtf8(windowsCollapsedKey)));
}

TEST(SourcePickerRefresher, ListsWithLoadingThenQuietlyAndNeverWhileRecording) {
    test::pickerApplication();
    auto platform = std::make_shared<test::CountingSourcePlatform>();
    auto provider = CaptureSourceProvider::create(platform);
    SourcePickerRefresher refresher(provider, 40);
    std::vector<bool> loadingSeen;
    auto watch = provider->subscribe([&](const CaptureSourceProviderChanges& changes) {
        // A change to isLoading is also reported when it turns false, so only the changes that
        // leave it true are counted.
        if (changes.contains(CaptureSourceProviderProperty::isLoading) && provider->isLoading())
            loadingSeen.push_back(true);
    });
    // There is no separate start call: reporting that nothing is being recorded sets the listing
    // loop going.
    refresher.setRecording(false);
    ASSERT_TRUE(test::pumpEventsUntil([&] { return platform->listings >= 3; }));
    // The loading state shows for the first listing only.
    EXPECT_EQ(loadingSeen.size(), 1u);

    refresher.setRecording(true);
    // The predicate never holds, so this pumps events for the full time. It lets a listing already
    // under way finish before the count is taken; otherwise that listing could look like one made
    // while recording.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(60));
    const int atStart = platform->listings;
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(platform->listings, atStart);

    // Recording stopped: the loop starts again with the loading state.
    refresher.setRecording(false);
    // Two more listings but only one more loading state: the second listing after the restart is
    // quiet again.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return platform->listings >= atStart + 2; }));
    EXPECT_EQ(loadingSeen.size(), 2u);
    refresher.stop();
    // Same settling wait as for recording, so that the count taken next is final if stop() really
    // ended the loop.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(60));
    const int stopped = platform->listings;
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(platform->listings, stopped);
}

}  // namespace
}  // namespace vexelo
