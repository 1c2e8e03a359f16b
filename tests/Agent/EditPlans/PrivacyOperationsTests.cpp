// The privacy operations on the fixture project: redaction settings, hand-made redactions and
// text replacements, the edits they compile to and their failures, and where a plan's items land
// on a project whose clips were cut and sped up.

#include "EditPlanTesting.h"
#include "EditorFixtures.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace privacy_tests {

using test::caseNames;
using test::compileOne;
using test::editAs;
using test::invalidRequestMessage;
using test::planOfOperations;
using test::planOperation;
using Edit = TimelineEditOperation;
using Type = VexelEditPlanOperationType;
using Names = std::vector<std::string>;

// These are members without the braces around them, so a caller can put others in front of them.
// Whatever comes before must end in a comma, as in `{"start":6,` + regionJSON + `}`, and the
// caller adds the closing brace.
constexpr const char* regionJSON = R"("region":{"x":0.1,"y":0.2,"width":0.3,"height":0.1})";

// Compiles operations against a project that a test may first alter through `f.project`. The const
// reference `project` sees such a change at once, so an alteration has to stand before the compile
// call it is meant for.
class PrivacyOperations : public ::testing::Test {
protected:
    // Must stay declared ahead of `project`: members are initialised in declaration order, and the
    // reference below binds to a part of this one.
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    const TimelineProject& project = f.project;  // 20 s long, playhead at 6
    // An id that stands for no item. The tests use it to tell operations that look their item up,
    // which fail with "was not found", from those that pass the id on unchecked.
    const Uuid nowhere = fixtures::fixtureID(0xee);

    // Gives a JSON object whose first member is the id. `more` goes in raw before the closing
    // brace, so it has to begin with a comma: withID("redactionID", id, `,"end":1000`) yields
    // `{"redactionID":"<id>","end":1000}`.
    static std::string withID(const char* key, const Uuid& id, std::string more = {}) {
        return std::string(R"({")") + key + R"(":")" + id.uuidString() + "\"" + more + "}";
    }
    // Compiles inside the lambda so that invalidRequestMessage can turn the refusal into its text.
    // It reads `project` at the time of the call, including what the test has changed by then.
    std::string failure(Type type, std::string_view parameters) const {
        return invalidRequestMessage([&] { compileOne(project, type, parameters); });
    }
    // Looks at the first edit of the result, which is enough where one insert operation was
    // compiled. A plan of several inserts needs editAs with each index instead.
    const TimelineRedactionDetection& inserted(const EditPlanCompileResult& r) const {
        return editAs<Edit::InsertManualRedaction>(r, 0).value;
    }
};

// Each setting present becomes an edit of its own, in the order enabled, style, intensity, bleed,
// whatever the order in the JSON. Limits on the values are left to the store.
TEST_F(PrivacyOperations, RedactionSettingsInAFixedOrderPassedOnUnclamped) {
    // The JSON names style before enabled, yet the edits come the other way round, which shows
    // that the order is the compiler's and not the plan's.
    EditPlanCompileResult r =
        compileOne(project, Type::setRedactionSettings, R"({"style":"pixelate","enabled":true})");
    EXPECT_EQ(caseNames(r), (Names{"setRedactionEnabled", "setRedactionStyle"}));
    EXPECT_EQ(editAs<Edit::SetRedactionStyle>(r, 1).value, TimelineRedactionStyle::pixelate);
    // One description for the operation, although it compiled to two edits.
    EXPECT_EQ(r.descriptions, Names{"Update redaction settings"});
    // Again given in reverse: bleed, intensity, style come out as style, intensity, bleed.
    // Together the two cases fix the place of all four settings.
    r = compileOne(project, Type::setRedactionSettings,
                   R"({"bleed":0.3,"intensity":7,"style":"blur"})");
    EXPECT_EQ(caseNames(r),
              (Names{"setRedactionStyle", "setRedactionIntensity", "setRedactionBleed"}));
    EXPECT_EQ(editAs<Edit::SetRedactionIntensity>(r, 1).value, 7);

    // Applies the very edits checked above, so the 7 that compiling let through is seen to become
    // 1 in the store.
    TimelineEditorStore store(project);
    for (const Edit& edit : r.edits) store.apply(edit);
    EXPECT_EQ(store.project().redactionSettings.intensity, 1) << "the store clamps";

    // Values of another kind, or a style that is none, count as absent.
    for (const char* parameters : {"{}", R"({"enabled":"true","style":"Blur","intensity":"1"})"})
        EXPECT_EQ(failure(Type::setRedactionSettings, parameters),
                  "setRedactionSettings needs enabled, style, intensity, or bleed.")
            << parameters;
}

TEST_F(PrivacyOperations, AManualRedactionIsOneAnchoredSampleOnAFreeRow) {
    // Moved off the fixture's playhead of 6, where a new redaction would overlap the drawn one at
    // 5…7 and not get row 0.
    f.project.playhead = 8;
    EditPlanCompileResult r =
        compileOne(project, Type::insertManualRedaction, std::string("{") + regionJSON + "}");
    const TimelineRedactionDetection& d = inserted(r);
    // With neither start nor end given, the range begins at the playhead and lasts 2 s: 8…10. The
    // representative and anchor times both take the start.
    EXPECT_EQ(d.start, 8);
    EXPECT_EQ(d.end, 10);
    EXPECT_EQ(d.representativeTime, 8);
    EXPECT_EQ(d.anchorTime, 8);
    EXPECT_EQ(d.kind, TimelineRedactionKind::custom);
    EXPECT_EQ(d.origin, TimelineRedactionOrigin::manual);
    EXPECT_EQ(d.summary, "Manual redaction");
    EXPECT_EQ(d.preview, "Manual redaction");
    EXPECT_FALSE(d.userLabel);
    EXPECT_FALSE(d.canonicalValue);
    EXPECT_EQ(d.confidence, 1);
    EXPECT_EQ(d.row, 0);
    EXPECT_EQ(d.region, (TimelineNormalizedRect{0.1, 0.2, 0.3, 0.1}));
    // A hand-made redaction has no tracked motion: its one sample sits at the start time, carries
    // the same region and is marked as the anchor.
    ASSERT_EQ(d.samples.size(), 1u);
    EXPECT_EQ(d.samples[0],
              (TimelineRedactionSample{8, d.region, 1.0, TimelineRedactionSampleSource::anchor}));
    EXPECT_EQ(r.descriptions, Names{"Insert manual redaction"});

    // Over the fixture's drawn redaction (5…7) the next row is taken.
    r = compileOne(project, Type::insertManualRedaction,
                   std::string(R"({"start":6,"end":6.5,)") + regionJSON + "}");
    EXPECT_EQ(inserted(r).row, 1);

    // The label is trimmed for summary and preview, while userLabel keeps the spaces and the line
    // break. The `style` parameter here selects the kind of redaction, not how it is drawn.
    r = compileOne(project, Type::insertManualRedaction,
                   std::string(R"({"label":"  API key \n","style":"apiKey",)") + regionJSON + "}");
    EXPECT_EQ(inserted(r).summary, "API key");
    EXPECT_EQ(inserted(r).preview, "API key");
    EXPECT_EQ(inserted(r).userLabel, "  API key \n") << "as given";
    EXPECT_EQ(inserted(r).kind, TimelineRedactionKind::apiKey);
    r = compileOne(project, Type::insertManualRedaction,
                   std::string(R"({"label":"   ",)") + regionJSON + "}");
    // Three spaces trim to nothing, so the summary falls back to the default, but the label still
    // counts as given and is kept untrimmed.
    EXPECT_EQ(inserted(r).summary, "Manual redaction");
    EXPECT_EQ(inserted(r).userLabel, "   ");
}

// Position gives way before size does. A size is altered just where it cannot stand: above the
// whole frame or below the smallest side of 0.01.
TEST_F(PrivacyOperations, RegionsAreMovedIntoTheFrameNotShrunk) {
    struct Row {
        const char* region;
        TimelineNormalizedRect redaction;
    };
    // In the first row the right edge would be at 0.9 + 0.5 = 1.4, so x moves back to 1 - 0.5 =
    // 0.5, and y to 1 - 0.3 = 0.7. In the second, the width of 0 is raised to 0.01, the height of
    // 2 is cut to 1, and a full-height region leaves 0 as the one possible y.
    const Row rows[] = {
        {R"({"x":0.9,"y":0.95,"width":0.5,"height":0.3})", {0.5, 0.7, 0.5, 0.3}},
        {R"({"x":0.2,"y":0.2,"width":0,"height":2})", {0.2, 0, 0.01, 1}},
    };
    // Both insert operations get the same JSON, which holds them to one rule for regions.
    for (const Row& row : rows) {
        const std::string parameters = std::string(R"({"region":)") + row.region + "}";
        EXPECT_EQ(inserted(compileOne(project, Type::insertManualRedaction, parameters)).region,
                  row.redaction)
            << row.region;
        const auto& overlay = editAs<Edit::InsertTextReplacementOverlay>(
                                  compileOne(project, Type::insertTextReplacement, parameters), 0)
                                  .value;
        EXPECT_EQ(overlay.region, row.redaction) << row.region;
        // The locked region has to be the adjusted one too; with the raw values the two fields
        // would disagree about where the overlay lies.
        EXPECT_EQ(overlay.lockedRegion, row.redaction) << row.region;
    }
}

TEST_F(PrivacyOperations, InsertsFailOnTimeRangeThenRegionThenKind) {
    // A region that lacks width and height, or that is an array, gives the same message as no
    // region at all. Style names are matched by exact case: `apiKey` is accepted in the test
    // above, `APIKey` is refused here.
    const struct {
        Type type;
        std::string parameters;
        std::string message;
    } rows[] = {
        {Type::insertManualRedaction, "{}", "Missing required rectangle parameter 'region'."},
        {Type::insertManualRedaction, R"({"region":{"x":0.1,"y":0.1}})",
         "Missing required rectangle parameter 'region'."},
        {Type::insertTextReplacement, R"({"region":[0,0,1,1]})",
         "Missing required rectangle parameter 'region'."},
        {Type::insertManualRedaction, std::string(R"({"style":"APIKey",)") + regionJSON + "}",
         "Unsupported value 'APIKey' for 'style'."},
        {Type::insertManualRedaction, std::string(R"({"style":"",)") + regionJSON + "}",
         "Unsupported value '' for 'style'."},
    };
    for (const auto& row : rows) EXPECT_EQ(failure(row.type, row.parameters), row.message);

    // Shorter than the shortest range of 0.1 s, so no start can make a range fit.
    f.project.duration = 0.05;
    // These parameters are wrong in several ways: no region, an unknown style and a project too
    // short. The message names the time range, so that check comes ahead of the others.
    EXPECT_EQ(failure(Type::insertManualRedaction, R"({"style":"APIKey"})"),
              "Operation 'insertManualRedaction' needs a valid time range.");
    EXPECT_EQ(failure(Type::insertTextReplacement, "{}"),
              "Operation 'insertTextReplacement' needs a valid time range.");
}

TEST_F(PrivacyOperations, AtTheProjectsEndTheRangeMovesBackToItsShortestLength) {
    // The playhead stands on the project's end, so the default range of 20…22 has no room. The end
    // is held at 20 and the start goes back by the shortest length, 0.1, to 19.9.
    f.project.playhead = 20;
    const EditPlanCompileResult r =
        compileOne(project, Type::insertManualRedaction, std::string("{") + regionJSON + "}");
    EXPECT_NEAR(inserted(r).start, 19.9, 1e-9);
    EXPECT_EQ(inserted(r).end, 20);
    const auto& overlay = editAs<Edit::InsertTextReplacementOverlay>(
                              compileOne(project, Type::insertTextReplacement,
                                         std::string(R"({"start":19.95,)") + regionJSON + "}"),
                              0)
                              .value;
    // From 19.95 there is 0.05 s left, less than the shortest length, so here a start that was
    // given moves back as well, to 19.9.
    EXPECT_NEAR(overlay.end - overlay.start, 0.1, 1e-9);
    EXPECT_EQ(overlay.end, 20);
}

// A new time needs the redaction's present edges, to fill in the one that was not given, and so
// the lookup. A label needs nothing from the project.
TEST_F(PrivacyOperations, UpdateRedactionRetimesFirstAndLooksUpOnlyForATime) {
    const Uuid manual = f.manualRedaction;  // 5…7
    // Only the end is given: the start stays at the stored 5, and 1000 is cut to the project's 20
    // s.
    EditPlanCompileResult r =
        compileOne(project, Type::updateRedaction, withID("redactionID", manual, R"(,"end":1000)"));
    EXPECT_EQ(editAs<Edit::TrimManualRedaction>(r, 0).start, 5);
    EXPECT_EQ(editAs<Edit::TrimManualRedaction>(r, 0).end, 20);
    EXPECT_EQ(r.descriptions, Names{"Update redaction"});
    // Each edge on its own into the project; the store orders them.
    r = compileOne(project, Type::updateRedaction,
                   withID("redactionID", f.ocrRedaction, R"(,"start":50,"end":10,"label":"")"));
    EXPECT_EQ(caseNames(r), (Names{"trimManualRedaction", "setRedactionUserLabel"}));
    // The start of 50 is cut to 20 and the end of 10 stays, so the edit leaves the compiler with
    // its start behind its end.
    EXPECT_EQ(editAs<Edit::TrimManualRedaction>(r, 0).start, 20);
    EXPECT_EQ(editAs<Edit::TrimManualRedaction>(r, 0).end, 10);
    EXPECT_EQ(editAs<Edit::SetRedactionUserLabel>(r, 1).label, "");

    // An unknown id compiles as long as the update has no time in it. With a start, the next
    // check, the same id is refused.
    r = compileOne(project, Type::updateRedaction,
                   withID("redactionID", nowhere, R"(,"label":" Card ")"));
    EXPECT_EQ(editAs<Edit::SetRedactionUserLabel>(r, 0).label, " Card ");
    EXPECT_EQ(failure(Type::updateRedaction, withID("redactionID", nowhere, R"(,"start":1)")),
              "Redaction '00000000-0000-4000-8000-0000000000EE' was not found.");
    EXPECT_EQ(failure(Type::updateRedaction, withID("redactionID", manual)),
              "Operation 'updateRedaction' did not specify any applicable changes.");

    // A string that is no UUID is reported as missing, not as an unknown redaction.
    for (Type type : {Type::updateRedaction, Type::deleteRedaction, Type::dismissRedaction})
        EXPECT_EQ(failure(type, R"({"redactionID":"0000"})"),
                  "Missing required UUID parameter 'redactionID'.");
    // Deleting does not look the id up either; the edit is made for an id the project does not
    // hold.
    r = compileOne(project, Type::deleteRedaction, withID("redactionID", nowhere));
    EXPECT_EQ(editAs<Edit::DeleteRedactionDetection>(r, 0).id, nowhere);
    EXPECT_EQ(r.descriptions, Names{"Delete redaction"});
    r = compileOne(project, Type::dismissRedaction, withID("redactionID", manual));
    EXPECT_EQ(editAs<Edit::DismissRedactionDetection>(r, 0).id, manual);
    EXPECT_EQ(r.descriptions, Names{"Dismiss redaction"});
}

TEST_F(PrivacyOperations, TextReplacementsWithTheirDefaultLookAndOverrides) {
    // The `x` and `y` beside the style parameters are the text's offset and end up in the
    // overrides; those within `region` place the overlay. The blank `text` gives way to the
    // default text.
    EditPlanCompileResult r = compileOne(
        project, Type::insertTextReplacement,
        std::string(R"({"text":"  ","title":" sk-live-1234 ","fontFamily":"menlo","fontSize":0.04,
            "fontWeight":"bold","textColor":{"r":0,"g":0,"b":0,"a":1},"backgroundOpacity":0.5,
            "x":0.1,"y":-0.02,)") +
            regionJSON + "}");
    const TimelineTextReplacementOverlay& o =
        editAs<Edit::InsertTextReplacementOverlay>(r, 0).value;
    EXPECT_EQ(o.start, 6);
    EXPECT_EQ(o.end, 8);
    EXPECT_EQ(o.representativeTime, 6);
    EXPECT_EQ(o.anchorTime, 6);
    EXPECT_EQ(o.replacementText, "Replacement text");
    // Taken from `title` and kept with its spaces, unlike the replacement text, which is trimmed.
    EXPECT_EQ(o.sourceText, " sk-live-1234 ");
    EXPECT_EQ(o.confidence, 1);
    EXPECT_FALSE(o.userLabel);
    EXPECT_FALSE(o.samplesSmoothingVersion);
    ASSERT_EQ(o.samples.size(), 1u);
    EXPECT_EQ(o.samples[0].t, 6);
    // The sampled style keeps the default look even though the plan names a font, size, weight and
    // colour. What the plan asks for is held apart, in styleOverrides.
    EXPECT_EQ(o.sampledStyle,
              (TimelineTextReplacementStyle{TimelineTextReplacementFontFamily::system, 0.028,
                                            "medium", TimelineRGBAColor{1, 1, 1, 1},
                                            TimelineRGBAColor{0.12, 0.12, 0.12, 1}, 0.88, 0, 0}));
    // Fields not set here stay empty, so comparing the whole struct also shows that no override
    // appeared which the plan did not name.
    TimelineTextReplacementStyleOverrides expected;
    expected.fontFamily = TimelineTextReplacementFontFamily::menlo;
    expected.fontSize = 0.04;
    expected.fontWeight = "bold";
    expected.textColor = TimelineRGBAColor{0, 0, 0, 1};
    expected.backgroundOpacity = 0.5;
    expected.offsetX = 0.1;
    expected.offsetY = -0.02;
    EXPECT_EQ(o.styleOverrides, expected);
    EXPECT_EQ(r.descriptions, Names{"Insert text replacement"});

    // A font family that is none is skipped, not refused.
    r = compileOne(project, Type::insertTextReplacement,
                   std::string(R"({"text":" Hidden ","fontFamily":"Comic",)") + regionJSON + "}");
    EXPECT_EQ(editAs<Edit::InsertTextReplacementOverlay>(r, 0).value.replacementText, "Hidden");
    EXPECT_FALSE(editAs<Edit::InsertTextReplacementOverlay>(r, 0).value.styleOverrides.fontFamily);
}

TEST_F(PrivacyOperations, TextReplacementUpdatesRewriteBeforeTheyRetime) {
    const Uuid id = f.textReplacement;  // 10…12
    // The reverse of updateRedaction: the text edit precedes the trim. The end of 30 is cut to the
    // project's 20.
    EditPlanCompileResult r =
        compileOne(project, Type::updateTextReplacement,
                   withID("textReplacementID", id, R"(,"start":11,"end":30,"text":"")"));
    EXPECT_EQ(caseNames(r), (Names{"setTextReplacementReplacementText", "trimTextReplacement"}));
    EXPECT_EQ(editAs<Edit::SetTextReplacementReplacementText>(r, 0).text, "");
    EXPECT_EQ(editAs<Edit::TrimTextReplacement>(r, 1).start, 11);
    EXPECT_EQ(editAs<Edit::TrimTextReplacement>(r, 1).end, 20);
    EXPECT_EQ(r.descriptions, Names{"Update text replacement"});
    // A new text alone needs no lookup, so the unknown id passes here, as it does for the deletion
    // below. The same id with an `end` is refused further down.
    r = compileOne(project, Type::updateTextReplacement,
                   withID("textReplacementID", nowhere, R"(,"text":"x")"));
    EXPECT_EQ(caseNames(r), Names{"setTextReplacementReplacementText"});
    r = compileOne(project, Type::deleteTextReplacement, withID("textReplacementID", nowhere));
    EXPECT_EQ(r.descriptions, Names{"Delete text replacement"});

    // Restyling merges into the overrides the overlay has.
    TimelineTextReplacementOverlay overlay = f.project.textReplacementOverlays[0];
    // Given a value beforehand that the plans below never name, so an update that replaced the
    // overrides instead of merging would lose it and fail.
    overlay.styleOverrides.fontSize = 0.05;
    f.project.textReplacementOverlays = {overlay};
    // Without any style parameter this still makes an edit, carrying the present overrides
    // unchanged, where updateTextReplacement without a change is refused.
    r = compileOne(project, Type::updateTextReplacementStyle, withID("textReplacementID", id));
    EXPECT_EQ(editAs<Edit::SetTextReplacementStyleOverrides>(r, 0).overrides,
              overlay.styleOverrides);
    r = compileOne(project, Type::updateTextReplacementStyle,
                   withID("textReplacementID", id, R"(,"fontFamily":"menlo","x":0.1)"));
    // Expected is the old set plus two fields: the font size stays 0.05, while the family becomes
    // menlo and offsetX 0.1.
    TimelineTextReplacementStyleOverrides expected = overlay.styleOverrides;
    expected.fontFamily = TimelineTextReplacementFontFamily::menlo;
    expected.offsetX = 0.1;
    EXPECT_EQ(editAs<Edit::SetTextReplacementStyleOverrides>(r, 0).overrides, expected);
    EXPECT_EQ(r.descriptions, Names{"Update text replacement style"});

    const std::string missing =
        "Text replacement '00000000-0000-4000-8000-0000000000EE' was not found.";
    EXPECT_EQ(
        failure(Type::updateTextReplacement, withID("textReplacementID", nowhere, R"(,"end":3)")),
        missing);
    // No style is named here, yet the id is looked up, because the merge starts from the overlay's
    // present overrides.
    EXPECT_EQ(failure(Type::updateTextReplacementStyle, withID("textReplacementID", nowhere)),
              missing);
    EXPECT_EQ(failure(Type::updateTextReplacement, withID("textReplacementID", id)),
              "Operation 'updateTextReplacement' did not specify any applicable changes.");
    for (Type type : {Type::updateTextReplacement, Type::deleteTextReplacement,
                      Type::updateTextReplacementStyle})
        EXPECT_EQ(failure(type, R"({"textReplacementID":3})"),
                  "Missing required UUID parameter 'textReplacementID'.");
}

TEST_F(PrivacyOperations, RedactionsOfOnePlanSeeEachOthersRows) {
    f.project.playhead = 8;  // clear of the fixture's redactions
    const std::string region = std::string("{") + regionJSON + "}";
    const std::string later = std::string(R"({"start":11,)") + regionJSON + "}";
    // Compiled as one plan, since the point is what a later operation sees of an earlier one. The
    // first two both cover 8…10, so the second must go to row 1; the third starts at 11, after
    // both, and can use row 0 again.
    EditPlanCompileResult r = compileEditPlanOperations(
        planOfOperations({planOperation(Type::insertManualRedaction, region),
                          planOperation(Type::insertManualRedaction, region),
                          planOperation(Type::insertManualRedaction, later)}),
        project);
    EXPECT_EQ(editAs<Edit::InsertManualRedaction>(r, 0).value.row, 0);
    EXPECT_EQ(editAs<Edit::InsertManualRedaction>(r, 1).value.row, 1);
    EXPECT_EQ(editAs<Edit::InsertManualRedaction>(r, 2).value.row, 0) << "disjoint ranges";
    EXPECT_NE(editAs<Edit::InsertManualRedaction>(r, 0).value.id,
              editAs<Edit::InsertManualRedaction>(r, 1).value.id);
}

// The movie time a screen clip shows at timeline time t: the frame the agent sees there.
double screenSourceTimeAt(const TimelineProject& p, double t) {
    // Holds are skipped, as movie time does not run on in them. The end is exclusive, so at a cut
    // the later clip counts. With a clip at 2, sourceStart 10 and speed 2, time 3 gives 10 + (3 -
    // 2) * 2 = 12.
    for (const TimelineTrackClip& clip : p.trackClips)
        if (clip.trackID == "screen" && !clip.isHold && clip.start <= t && t < clip.end)
            return clip.sourceStart + (t - clip.start) * clip.speed;
    // No running clip covers t, as in a gap or within a hold. A negative value cannot equal a
    // movie time the test expects.
    return -1;
}

TEST_F(PrivacyOperations, ItemsOfAPlanCoverTheFramesShownAtItsSecondsOnACutAndSpedUpProject) {
    // The second screen clip (10…20, its movie's 10…20) plays at twice its speed, and the first
    // clip was cut away with its time, so the project shows other frames at every second.
    TimelineEditorStore store(project);
    store.apply(Edit::SetRippleOnSpeedChange{.value = true});
    store.apply(Edit::SetClipSpeed{.id = f.screenClipB, .speed = 2});
    // The delete command names no clip and works on the selection, so the selection has to come
    // first.
    store.apply(Edit::SelectClip{.value = f.screenClipA});
    store.apply(Edit::DeleteSelectedClip{.mode = TimelineDeleteMode::ripple});
    // Read again after the plan and after the frame hold, so the test counts on this reference
    // showing the store's project as it is by then.
    const TimelineProject& p = store.project();
    // The sped-up clip has moved from 10 to 2. The movie times below are worked out from this
    // start, so the test stops here if it differs.
    ASSERT_EQ(fixtures::findByID(p.trackClips, f.screenClipB)->start, 2);
    const double frameSeen = screenSourceTimeAt(p, 3);
    ASSERT_EQ(frameSeen, 12);

    // The times are seconds of the timeline as it is now. Second 3 shows movie time 12; items
    // placed by movie time would miss the 3…4 checked below.
    const VexelEditPlan plan = decodeEditPlanJSONText(R"({"version":2,"operations":[
        {"type":"insertManualRedaction","start":3,"end":4,
         "region":{"x":0.1,"y":0.1,"width":0.2,"height":0.1}},
        {"type":"insertTextReplacement","start":3,"end":4,"text":"hidden",
         "region":{"x":0.5,"y":0.5,"width":0.2,"height":0.1}}]})");
    applyEditPlan(plan, store, "W1", "window", false);
    // Generic because the two lanes hold different item types. It compares exactly: the items must
    // land on the very seconds of the plan.
    const auto placed = [&](const auto& lane) {
        for (const auto& item : lane)
            if (item.start == 3 && item.end == 4) return true;
        return false;
    };
    EXPECT_TRUE(placed(p.redactionDetections)) << "at the seconds the agent saw";
    EXPECT_TRUE(placed(p.textReplacementOverlays));

    // An edit after them carries them with those frames.
    store.apply(Edit::InsertFrameHold{.trackID = "screen", .at = 2.5, .duration = 1});
    // Finds the redaction by its region, as the plan gave it no id the test could know.
    // ADD_FAILURE does not end the test, so an empty detection is returned for the checks that
    // follow.
    const auto byRegion = [&](const TimelineNormalizedRect& region) {
        for (const TimelineRedactionDetection& d : p.redactionDetections)
            if (d.region == region) return d;
        ADD_FAILURE() << "the plan's redaction is gone";
        return TimelineRedactionDetection{};
    };
    const TimelineRedactionDetection moved = byRegion({0.1, 0.1, 0.2, 0.1});
    EXPECT_EQ(moved.start, 4);
    // The start moved from 3 to 4, but so did the picture: after the hold the clip goes on at 3.5
    // from movie time 11, and half a second at double speed brings it to 12 again.
    EXPECT_EQ(screenSourceTimeAt(p, moved.start), frameSeen);
}

}  // namespace privacy_tests
}  // namespace vexelo
