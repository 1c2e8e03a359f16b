/*
 * Pins what a row in the privacy lists shows, down to the exact wording. Row content is computed
 * from three inputs: the item, the project, which holds the selection, and the inspector state,
 * which holds renaming, running re-tracks and tracking notes. The result is a plain value, so a
 * test changes an input, asks for the row again and compares. Redaction rows are mainly compared
 * whole, replacement rows field by field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyRows.h"

namespace vexelo {
namespace privacy_rows_tests {

using fixtures::fixtureID;

// Displayed names can be shorter than the enum's, as with Phone and Business, so the table guards
// the words the user reads. A kind added to the enum isn't covered until it has a line here.
TEST(PrivacyRows, OCRRowsAreNamedByKind) {
    const std::pair<TimelineRedactionKind, std::string_view> names[] = {
        {TimelineRedactionKind::email, "Email"},
        {TimelineRedactionKind::phoneNumber, "Phone"},
        {TimelineRedactionKind::apiKey, "API Key"},
        {TimelineRedactionKind::token, "Token"},
        {TimelineRedactionKind::credential, "Credential"},
        {TimelineRedactionKind::businessIdentifier, "Business"},
        {TimelineRedactionKind::personalIdentifier, "Personal ID"},
        {TimelineRedactionKind::custom, "Custom"},
    };
    for (const auto& [kind, name] : names) EXPECT_EQ(redactionKindName(kind), name);
}

// Hundredths are rounded, not cut: 65.255 is one minute and 5.255 seconds and reads 05.26.
// Negative and NaN times both read as zero.
TEST(PrivacyRows, TimesAndWhatTrackingChanged) {
    EXPECT_EQ(privacyRowTimeText(2.9), "00:02.90");
    EXPECT_EQ(privacyRowTimeText(65.255), "01:05.26");
    EXPECT_EQ(privacyRowTimeText(-1), "00:00.00");
    EXPECT_EQ(privacyRowTimeText(std::nan("")), "00:00.00");

    struct Case {
        const char* name;
        TimelineRegionTrackingChange change;
        std::string expected;
    };
    const Case cases[] = {
        {"shortened and following",
         {0, 20.24, 2.9, 19, true},
         "Tracking set 00:02.90\u201300:19.00 (was 00:00.00\u201300:20.24); the region now "
         "follows the text as it moves."},
        {"same span, following",
         {4, 5, 4, 5, true},
         "Tracking kept 00:04.00\u201300:05.00; the region now follows the text as it moves."},
        {"moved later, nothing to follow",
         {4, 5, 6, 7, false},
         "Tracking set 00:06.00\u201300:07.00 (was 00:04.00\u201300:05.00)."},
    };
    for (const Case& c : cases) EXPECT_EQ(regionTrackingChangeText(c.change), c.expected) << c.name;

    // A row shows the note of its own item only.
    TimelineProject project;
    TimelinePrivacyInspectorState state;
    TimelineRedactionDetection tracked;
    tracked.id = fixtureID(7);
    tracked.origin = TimelineRedactionOrigin::manual;
    TimelineRedactionDetection other = tracked;
    other.id = fixtureID(8);
    // Notes for both kinds of item are kept in one map by id, which is why the replacement below,
    // given the same id, shows the same text.
    state.trackingChanges[tracked.id] = cases[0].change;
    EXPECT_EQ(redactionRowContent(tracked, project, state).trackingNote, cases[0].expected);
    EXPECT_EQ(redactionRowContent(other, project, state).trackingNote, std::nullopt);
    TimelineTextReplacementOverlay replacement;
    replacement.id = tracked.id;
    EXPECT_EQ(textReplacementRowContent(replacement, project, state).trackingNote,
              cases[0].expected);
}

// An OCR row is named by its kind and shows its summary. A drawn row uses neither, although the
// detection here has both: it shows the user's name or, when that is missing or empty, "Custom",
// and it offers re-tracking. A name of two spaces isn't empty and is shown as it is. Renaming
// marks a row only when the id being edited is its own.
TEST(PrivacyRows, RedactionRowsShowWhatTheirOriginAllows) {
    const Uuid id = fixtureID(7);
    struct Case {
        const char* name;
        std::function<void(TimelineRedactionDetection&, TimelineProject&,
                           TimelinePrivacyInspectorState&)>
            setUp;
        std::function<void(TimelineRedactionRowContent&)> expected;
    };
    // Each case starts from an unselected OCR API key with a summary and changes the fields the
    // case is about; `expected` changes the row that key shows accordingly.
    const Case cases[] = {
        {"OCR detection", [](auto&, auto&, auto&) {}, [](auto&) {}},
        {"OCR without summary", [](auto& d, auto&, auto&) { d.summary.clear(); },
         [](auto& row) { row.summary.reset(); }},
        {"selected", [&](auto&, auto& p, auto&) { p.selectedRedactionDetectionID = id; },
         [](auto& row) {
             row.isSelected = true;
             row.jumpTooltip = "Selected — jump to this redaction";
         }},
        {"drawn without a name",
         [](auto& d, auto&, auto&) { d.origin = TimelineRedactionOrigin::manual; },
         [](auto& row) {
             row.isManual = true;
             row.label = "Custom";
             row.summary.reset();
             row.showsRetrack = true;
             row.retrackEnabled = true;
             row.deleteTooltip = "Delete this redaction";
         }},
        {"drawn with an empty name",
         [](auto& d, auto&, auto&) {
             d.origin = TimelineRedactionOrigin::manual;
             d.userLabel = "";
         },
         [](auto& row) {
             row.isManual = true;
             row.label = "Custom";
             row.summary.reset();
             row.showsRetrack = true;
             row.retrackEnabled = true;
             row.deleteTooltip = "Delete this redaction";
         }},
        {"drawn, named with spaces, renaming while re-tracked",
         [&](auto& d, auto&, auto& s) {
             d.origin = TimelineRedactionOrigin::manual;
             d.userLabel = "  ";
             s.editingRedactionLabelID = id;
             s.manualRedactionSweepInProgress.insert(id);
         },
         [](auto& row) {
             row.isManual = true;
             row.isRetracking = true;
             row.label = "  ";
             row.isRenaming = true;
             row.renameFieldText = "  ";
             row.summary.reset();
             // retrackEnabled keeps its default here, while the idle drawn rows set it to true:
             // during a re-track the button stays visible but can't be pressed.
             row.showsRetrack = true;
             row.deleteTooltip = "Delete this redaction";
         }},
        {"another row renaming",
         [](auto&, auto&, auto& s) { s.editingRedactionLabelID = fixtureID(8); }, [](auto&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Item, project and state are built anew for each case, so nothing a setUp changes reaches
        // the next one.
        TimelineRedactionDetection detection;
        detection.id = id;
        detection.kind = TimelineRedactionKind::apiKey;
        detection.start = 2;
        detection.end = 4.5;
        detection.summary = "API key in a terminal";
        detection.preview = "sk-1...2345";
        TimelineProject project;
        TimelinePrivacyInspectorState state;
        c.setUp(detection, project, state);

        TimelineRedactionRowContent expected;
        expected.label = "API Key";
        expected.summary = "API key in a terminal";
        expected.preview = "sk-1...2345";
        expected.start = 2;
        expected.end = 4.5;
        expected.jumpTooltip = "Jump to this redaction";
        expected.deleteTooltip = "Remove this detection";
        // Runs after the common values are filled in, so a case states only its differences.
        // Comparing the whole row also catches a change in a field the case doesn't mention.
        c.expected(expected);
        EXPECT_EQ(redactionRowContent(detection, project, state), expected);
    }
}

// The title uses the trimmed label; without one it shows the replacement text, then the source,
// and at last a fixed phrase. So " Inbox " gives "Inbox" and a label of two spaces counts as
// missing, unlike a drawn redaction's name, which keeps its spaces.
TEST(PrivacyRows, ReplacementRowsFallBackForTheirTitleAndHideAnEmptySource) {
    struct Case {
        const char* name;
        std::optional<std::string> userLabel;
        std::string replacementText;
        std::optional<std::string> sourceText;
        std::string title;
        std::optional<std::string> shownSource;
    };
    const Case cases[] = {
        {"label wins", " Inbox ", "me@example.com", "you@example.com", "Inbox", "you@example.com"},
        {"blank label", "  ", "me@example.com", std::nullopt, "me@example.com", std::nullopt},
        {"source when nothing else", std::nullopt, "", "you@example.com", "you@example.com",
         "you@example.com"},
        {"nothing at all", std::nullopt, "", "", "Text replacement", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineTextReplacementOverlay overlay;
        overlay.id = fixtureID(3);
        overlay.start = 1;
        overlay.end = 2;
        overlay.userLabel = c.userLabel;
        overlay.replacementText = c.replacementText;
        overlay.sourceText = c.sourceText;
        const TimelineTextReplacementRowContent row =
            textReplacementRowContent(overlay, TimelineProject{}, TimelinePrivacyInspectorState{});
        EXPECT_EQ(row.title, c.title);
        // An empty source string counts as no source, whereas the replacement text is passed on
        // unchanged even when it is empty.
        EXPECT_EQ(row.sourceText, c.shownSource);
        EXPECT_EQ(row.replacementText, c.replacementText);
    }
}

TEST(PrivacyRows, ReplacementRowsShowSelectionAndReTracking) {
    TimelineTextReplacementOverlay overlay;
    overlay.id = fixtureID(3);
    TimelineProject project;
    TimelinePrivacyInspectorState state;
    TimelineTextReplacementRowContent row = textReplacementRowContent(overlay, project, state);
    EXPECT_EQ(row.jumpTooltip, "Jump to this replacement");
    EXPECT_TRUE(row.retrackEnabled);

    project.selectedTextReplacementOverlayID = overlay.id;
    state.manualTextReplacementSweepInProgress.insert(overlay.id);
    // Selection comes from the project and the running re-track from the inspector state. The
    // earlier row is a copy that doesn't follow either change, so it has to be built again.
    row = textReplacementRowContent(overlay, project, state);
    EXPECT_TRUE(row.isSelected);
    EXPECT_EQ(row.jumpTooltip, "Selected — jump to this replacement");
    EXPECT_TRUE(row.isRetracking);
    EXPECT_FALSE(row.retrackEnabled);
}

}  // namespace privacy_rows_tests
}  // namespace vexelo
