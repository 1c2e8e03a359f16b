/*
 * Exercises the source picker and its rows as a user would, through real mouse clicks, and checks
 * what the owner's callbacks receive. Two cases list real windows of this process from the private
 * X server; another drives the picker through loading, refused and empty listings with a platform
 * held at a gate; the row case builds rows straight from inputs. Listings arrive asynchronously,
 * so the picker cases pump events until the expected content shows before they look up a row,
 * header or button.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>

#include "SourcePickerTestSupport.h"
#include "Vexelo/App/SourcePicker/Views/SourcePickerView.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"

namespace vexelo {
namespace {

// Two real windows of this process on the private X server, and a picker listing that server.
struct ListedWindowsFixture {
    // The folder and settings are declared before the picker, so they are destroyed after it: the
    // picker is given a pointer to the settings, and their ini file lives in the folder.
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("picker.ini")), QSettings::IniFormat};
    std::shared_ptr<CaptureSourceProvider> provider;
    std::vector<std::unique_ptr<QWidget>> windows;
    std::unique_ptr<SourcePickerView> picker;
    std::vector<std::pair<CaptureSourceItem, SourceSelectionMode>> selections;
    std::vector<CaptureSourceItem> reveals;

    ListedWindowsFixture() {
        test::pickerApplication();
        for (const char* title : {"Picker Alpha", "Picker Beta"}) {
            auto window = std::make_unique<QWidget>();
            window->setWindowTitle(QString::fromUtf8(title));
            window->setStyleSheet(QStringLiteral("background: #3070c0;"));
            // The size of the list places the windows at x = 100 and then 520. Each is 400 wide,
            // which leaves 20 between them, so neither covers the other.
            window->setGeometry(100 + int(windows.size()) * 420, 120, 400, 300);
            window->show();
            windows.push_back(std::move(window));
        }
        // Another identity than ours, so the test's own windows are listed.
        provider = CaptureSourceProvider::create(std::make_shared<X11CaptureSourcePlatform>(
            test::pickerXServer()->display(), "vexelo.picker.lister"));
        picker = std::make_unique<SourcePickerView>(provider, &settings);
        picker->onSelectSource = [this](const CaptureSourceItem& item, SourceSelectionMode mode) {
            selections.emplace_back(item, mode);
        };
        picker->onRevealWindow = [this](const CaptureSourceItem& item) { reveals.push_back(item); };
        picker->resize(320, 700);
        picker->show();
    }

    // Searches the picker's present rows on each call and gives null when none has the title.
    // Tests call it again after a change instead of keeping a row pointer that a rebuild could
    // leave dangling.
    SourceRowView* row(const std::string& title) const {
        for (SourceRowView* r : picker->rows())
            if (r->inputs().item.title == title) return r;
        return nullptr;
    }
    bool listed() const { return row("Picker Alpha") && row("Picker Beta"); }
};

TEST(SourcePickerView, ListsRealWindowsAndReportsAClick) {
    if (!test::pickerXServer()) GTEST_SKIP() << "Xvfb is not installed";
    ListedWindowsFixture f;
    // The content kind alone is not enough: the list may show before both windows are in it, so
    // the wait asks for both rows as well.
    ASSERT_TRUE(test::pumpEventsUntil(
        [&] { return f.picker->shownContent() == SourcePickerContent::list && f.listed(); },
        std::chrono::seconds(10)));
    ASSERT_TRUE(f.picker->sectionHeader(SourcePickerSection::screens));
    ASSERT_TRUE(f.picker->sectionHeader(SourcePickerSection::windows));

    // Visible rows ask for their pictures, taken off the main thread.
    ASSERT_TRUE(test::pumpEventsUntil(
        [&] {
            // Looked up again on each turn of the loop, since a new listing may replace the row; a
            // null row just means wait on.
            SourceRowView* alpha = f.row("Picker Alpha");
            return alpha && alpha->inputs().thumbnail.has_value();
        },
        std::chrono::seconds(10)));

    SourceRowView* beta = f.row("Picker Beta");
    // A copy, because it is compared after the click and handed to setInputs, when the row it came
    // from may be gone.
    const CaptureSourceItem betaItem = beta->inputs().item;
    // The caption must be empty exactly when the window has no application name. A row without a
    // caption label counts as empty, so the check holds whether or not the server reports a name.
    EXPECT_EQ(beta->captionLabel() ? beta->captionLabel()->text().isEmpty() : true,
              !betaItem.appName.has_value());
    QTest::mouseClick(beta, Qt::LeftButton);
    // One click on a window row reports twice, once as a selection and once as a window to reveal,
    // and each exactly once.
    ASSERT_EQ(f.selections.size(), 1u);
    EXPECT_EQ(f.selections[0].first.id, betaItem.id);
    EXPECT_EQ(f.selections[0].second, SourceSelectionMode::window);
    ASSERT_EQ(f.reveals.size(), 1u);
    EXPECT_EQ(f.reveals[0].id, betaItem.id);

    // The owner's new selection comes back in and marks that row alone.
    f.picker->setInputs({betaItem, SourceSelectionMode::window, std::nullopt, {}, false});
    ASSERT_TRUE(f.row("Picker Beta"));
    EXPECT_TRUE(f.row("Picker Beta")->inputs().isSelected);
    EXPECT_TRUE(f.row("Picker Beta")->selectionMark());
    EXPECT_FALSE(f.row("Picker Alpha")->inputs().isSelected);

    // A display row click selects the display and reveals nothing.
    const auto rows = f.picker->rows();
    // The display's title is not fixed here, so its row is found as the first one whose ID is not
    // a window's.
    auto displayRow = std::find_if(
        rows.begin(), rows.end(), [](SourceRowView* r) { return !r->inputs().item.id.isWindow(); });
    ASSERT_NE(displayRow, rows.end());
    EXPECT_NE(
        (*displayRow)->captionLabel()->text().indexOf(QStringLiteral("Screen \u2022 1280 x 800")),
        -1);
    QTest::mouseClick(*displayRow, Qt::LeftButton);
    EXPECT_EQ(f.selections.back().second, SourceSelectionMode::display);
    // Still the one reveal from the click on the window row.
    EXPECT_EQ(f.reveals.size(), 1u);
}

TEST(SourcePickerView, ACollapsedSectionShowsItsCountAndNoRows) {
    if (!test::pickerXServer()) GTEST_SKIP() << "Xvfb is not installed";
    ListedWindowsFixture f;
    ASSERT_TRUE(test::pumpEventsUntil([&] { return f.listed(); }, std::chrono::seconds(10)));
    QTest::mouseClick(f.picker->sectionHeader(SourcePickerSection::windows), Qt::LeftButton);
    EXPECT_EQ(f.picker->sectionHeader(SourcePickerSection::windows)->accessibleDescription(),
              QStringLiteral("Collapsed"));
    EXPECT_FALSE(f.listed());
    const auto rows = f.picker->rows();
    // A failed listed() shows only that at least one of the two rows is gone; the check of all
    // rows shows that no window is left. It needs a list that is not empty, because all_of is true
    // for an empty one.
    EXPECT_FALSE(rows.empty());
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(),
                            [](SourceRowView* r) { return !r->inputs().item.id.isWindow(); }));
    // Another picker on the same settings starts collapsed.
    SourcePickerView second(f.provider, &f.settings);
    EXPECT_EQ(second.sectionHeader(SourcePickerSection::windows)->accessibleDescription(),
              QStringLiteral("Collapsed"));
}

// Each set of inputs is a copy of the one before with a few fields changed, so whatever is not set
// again carries over: the last two rows are on screen because the error row was made so.
TEST(SourceRowView, StatusAndMarksFollowTheInputs) {
    test::pickerApplication();
    SourceRowInputs working;
    working.item = test::pickerWindow(5);
    // This flag alone brings up the other-space chip: the error row below sets it to true and has
    // no chip.
    working.item.isOnScreen = false;
    working.rowState = WindowResizeRowState{WindowResizeRowStateKind::working, "Resizing…", false};
    working.showsResizeActions = true;
    SourceRowView busy(working, {});
    EXPECT_TRUE(busy.statusBox());
    EXPECT_TRUE(busy.otherSpaceChip());
    EXPECT_FALSE(busy.selectionMark());

    SourceRowInputs failed = working;
    failed.item.isOnScreen = true;
    failed.rowState = WindowResizeRowState{WindowResizeRowStateKind::error,
                                           "Vexelo needs Accessibility access.", true};
    SourceRowView error(failed, {});
    int opened = 0;
    error.onOpenAccessibilitySettings = [&] { ++opened; };
    // Without an object name findChild returns the first push button it meets, so the text check
    // below confirms that it is the one for the settings.
    auto* settings = error.findChild<QPushButton*>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->text(), QStringLiteral("Settings"));
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(error.otherSpaceChip());

    SourceRowInputs done = failed;
    // Success has no status box, unlike work in progress, and the mark comes from selectedState
    // rather than from the resize having succeeded.
    done.rowState = WindowResizeRowState{WindowResizeRowStateKind::success, "Resized", false};
    done.selectedState = SourceRowSelectionState::selected;
    SourceRowView succeeded(done, {});
    EXPECT_FALSE(succeeded.statusBox());
    ASSERT_TRUE(succeeded.selectionMark());
    EXPECT_EQ(succeeded.selectionMark()->accessibleName(), QStringLiteral("Selected"));

    // The size menu is the owner's, given the window's current size; a choice is reported.
    SourceRowInputs sized = done;
    std::optional<SourceRowSize> menuSize;
    std::optional<WindowResizePreset> chosen;
    std::function<void(WindowResizePreset)> choice;
    // The row calls this factory while it is being constructed, since menuSize is read straight
    // afterwards. The size is that of the sample window's frame, 800 by 600.
    SourceRowView withMenu(sized,
                           [&](QWidget* parent, const CaptureSourceItem&, SourceRowSize size, bool,
                               std::function<void(WindowResizePreset)> choose) -> QWidget* {
                               menuSize = size;
                               choice = std::move(choose);
                               // Parented to the widget the row passes in, so Qt deletes it
                               // together with that parent.
                               return new QWidget(parent);
                           });
    // Set after the row and its menu exist, so the stored choice must look up this callback when
    // it is called, not when the menu is made.
    withMenu.onResizePreset = [&](WindowResizePreset preset) { chosen = preset; };
    EXPECT_EQ(menuSize, (SourceRowSize{800, 600}));
    ASSERT_TRUE(choice);
    choice(WindowResizePreset::hd720p);
    EXPECT_EQ(chosen, WindowResizePreset::hd720p);
}

}  // namespace
}  // namespace vexelo

namespace vexelo {
namespace {

// A listing that fails (no access) or finds nothing, as the picker shows it.
// Listings wait until the gate opens, so the loading state can be seen.
class SettablePickerPlatform final : public CaptureSourcePlatform {
public:
    // Nullopt stands for a listing that failed, an empty ShareableContent for one that worked and
    // found nothing; the picker shows a different page for each.
    std::optional<ShareableContent> content;
    // Atomic because the test opens the gate on its own thread while a listing waits at it on
    // another.
    std::atomic<bool> open{false};
    std::optional<ShareableContent> shareableContent() override {
        while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return content;
    }
    std::vector<ScreenDescription> screens() override { return {}; }
    std::optional<bool> isWindowMinimized(const ShareableWindow&) override { return false; }
    bool windowServerKnows(std::uint32_t) override { return true; }
    std::optional<QImage> screenshot(const CaptureContentFilter&, int, int) override {
        return std::nullopt;
    }
    std::string ownBundleIdentifier() override { return {}; }
};

TEST(SourcePickerView, ShowsLoadingThenWhatTheListingFound) {
    test::pickerApplication();
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("picker.ini")), QSettings::IniFormat);
    auto platform = std::make_shared<SettablePickerPlatform>();
    auto provider = CaptureSourceProvider::create(platform);
    SourcePickerView picker(provider, &settings);
    picker.show();
    // The first listing shows the loading state, and a failed one asks for access.
    ASSERT_TRUE(test::pumpEventsUntil(
        [&] { return picker.shownContent() == SourcePickerContent::loading; }));
    // The content is still nullopt, so opening the gate lets the first listing end as a failure.
    platform->open = true;
    ASSERT_TRUE(test::pumpEventsUntil(
        [&] { return picker.shownContent() == SourcePickerContent::permissionRequired; }));

    // No settings pane to open here: the page offers what the onboarding offers, a relaunch.
    int relaunches = 0;
    picker.onRelaunch = [&] { ++relaunches; };
    auto* relaunch = picker.findChild<QPushButton*>(QStringLiteral("source-picker-relaunch"));
    ASSERT_NE(relaunch, nullptr);
    EXPECT_EQ(relaunch->text(), QStringLiteral("Relaunch Vexelo"));
    EXPECT_EQ(relaunch->accessibleName(), relaunch->text());
    QTest::mouseClick(relaunch, Qt::LeftButton);
    EXPECT_EQ(relaunches, 1);
    for (auto* button : picker.findChildren<QPushButton*>())
        EXPECT_FALSE(button->text().contains(QStringLiteral("System Settings")));

    // Retry lists again at once, showing the loading state until it ends.
    platform->open = false;
    platform->content = ShareableContent{};
    // Stays null when no button carries the text, which the assertion catches before the click.
    QPushButton* retry = nullptr;
    for (auto* button : picker.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Retry")) retry = button;
    ASSERT_TRUE(retry && retry->text() == QStringLiteral("Retry"));
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(test::pumpEventsUntil(
        [&] { return picker.shownContent() == SourcePickerContent::loading; }));
    platform->open = true;
    ASSERT_TRUE(test::pumpEventsUntil(
        [&] { return picker.shownContent() == SourcePickerContent::noSources; }));
    EXPECT_FALSE(picker.sectionHeader(SourcePickerSection::screens));
    EXPECT_FALSE(picker.sectionHeader(SourcePickerSection::windows));
}

}  // namespace
}  // namespace vexelo
