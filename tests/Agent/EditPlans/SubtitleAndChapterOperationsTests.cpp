// The subtitle and chapter operations on the fixture project: the edits each compiles to, its
// descriptions and failures, and plans as they arrive in JSON previewed and applied on a store.

#include "EditPlanTesting.h"
#include "EditorFixtures.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace subtitle_chapter_tests {

using test::caseNames;
using test::compileOne;
using test::editAs;
using test::invalidRequestMessage;
using Edit = TimelineEditOperation;
using Type = VexelEditPlanOperationType;
using Names = std::vector<std::string>;

// The first five tests compile single operations and look at the edits; the last two decode a JSON
// plan, preview or apply it on a TimelineEditorStore and look at the project that results. The
// split matters because compiling does not bring each value into range: some times and sizes leave
// the compiler as sent and are bounded by the store. An edit expected here can therefore hold a
// number that the project would not keep.
class SubtitleAndChapterOperations : public ::testing::Test {
protected:
    // Declared ahead of project, which refers into it.
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // Follows changes made through f, which is how the tests below move the playhead and shorten
    // the timeline.
    const TimelineProject& project = f.project;  // 20 s long, playhead at 6

    // Takes the key as an argument because subtitles and chapters name their ids differently. The
    // rest is appended as raw JSON and needs its own leading comma: withID("chapterID", id,
    // R"(,"time":7)").
    static std::string withID(const char* key, const Uuid& id, std::string more = {}) {
        return std::string(R"({")") + key + R"(":")" + id.uuidString() + "\"" + more + "}";
    }
    std::string failure(Type type, std::string_view parameters) const {
        return invalidRequestMessage([&] { compileOne(project, type, parameters); });
    }
};

TEST_F(SubtitleAndChapterOperations, AddSubtitleSegmentPlacesACueOfAtLeastTheLanesLength) {
    // The playhead is part of each row because a cue sent without a start begins there.
    struct Row {
        double playhead;
        const char* parameters;
        double start;
        double end;
        const char* text;
    };
    // A cue with no times runs 2.5 seconds from the playhead, 6 to 8.5. Text is trimmed, and blank
    // text falls back to "Subtitle". The shortest cue is 0.1 long, so 3 to 1 becomes 3 to 3.1.
    // That also sets the latest start, 20 - 0.1 = 19.9: a playhead at 19.95 or 20 is pulled back
    // to it, and the end stops at 20.
    const Row rows[] = {
        {6, "{}", 6, 8.5, "Subtitle"},
        {6, R"({"text":"  Hello there \n"})", 6, 8.5, "Hello there"},
        {6, R"({"text":"   "})", 6, 8.5, "Subtitle"},
        {6, R"({"start":3,"end":4.5})", 3, 4.5, "Subtitle"},
        // An end before the start is pushed out to the lane's shortest cue.
        {6, R"({"start":3,"end":1})", 3, 3.1, "Subtitle"},
        // Near the end the cue starts earlier rather than coming out shorter than the lane keeps.
        {19.95, "{}", 19.9, 20, "Subtitle"},
        {20, "{}", 19.9, 20, "Subtitle"},
    };
    for (const Row& row : rows) {
        // The compile below reads this through project, so the playhead has to be set before the
        // call.
        f.project.playhead = row.playhead;
        const EditPlanCompileResult r =
            compileOne(project, Type::addSubtitleSegment, row.parameters);
        const auto& add = editAs<Edit::AddSubtitleSegment>(r, 0);
        // Bounds such as 3.1 and 19.9 have no exact binary form, hence the tolerance.
        EXPECT_NEAR(add.start, row.start, 1e-9) << row.parameters;
        EXPECT_NEAR(add.end, row.end, 1e-9) << row.parameters;
        EXPECT_EQ(add.text, row.text) << row.parameters;
    }
    f.project.playhead = 10;
    EXPECT_EQ(compileOne(project, Type::addSubtitleSegment).descriptions,
              Names{"Add subtitle segment from 10.00s to 12.50s"});
    // The whole timeline is now shorter than the shortest cue of 0.1, so no place can be found and
    // the operation is refused.
    f.project.duration = 0.05;
    EXPECT_EQ(failure(Type::addSubtitleSegment, "{}"),
              "Operation 'addSubtitleSegment' needs a valid time range.");
}

TEST_F(SubtitleAndChapterOperations, UpdateSubtitleSegmentRewritesThenRetimes) {
    const Uuid hello = f.subtitleHello;  // 1…3
    // Text and range become two edits, text first. Only the end is sent, so the start stays at the
    // cue's own 1.
    EditPlanCompileResult r = compileOne(project, Type::updateSubtitleSegment,
                                         withID("subtitleID", hello, R"(,"text":" Hi ","end":4)"));
    EXPECT_EQ(caseNames(r), (Names{"updateSubtitleSegmentText", "updateSubtitleSegmentRange"}));
    EXPECT_EQ(editAs<Edit::UpdateSubtitleSegmentText>(r, 0).text, "Hi");
    const auto& range = editAs<Edit::UpdateSubtitleSegmentRange>(r, 1);
    EXPECT_EQ(range.start, 1);
    EXPECT_EQ(range.end, 4);
    // No mode was sent, so the retime counts as a move.
    EXPECT_EQ(range.mode, TimelineClipEditMode::move);
    EXPECT_EQ(r.descriptions, Names{"Update subtitle segment " + hello.uuidString()});

    // Times go out unclamped; the store brings them onto the timeline.
    r = compileOne(project, Type::updateSubtitleSegment,
                   withID("subtitleID", hello, R"(,"start":-3,"end":2,"mode":"trimStart")"));
    // The range edit is at index 0 because no text was sent. The order check still holds for the
    // unclamped times: -3 comes before 2.
    EXPECT_EQ(editAs<Edit::UpdateSubtitleSegmentRange>(r, 0).start, -3);
    EXPECT_EQ(editAs<Edit::UpdateSubtitleSegmentRange>(r, 0).mode, TimelineClipEditMode::trimStart);

    const Uuid nowhere = fixtures::fixtureID(0xee);
    // A start of 4 is weighed against the cue's own end, 3. A mode without times changes nothing,
    // and blank text counts as not sent, so it cannot be used to empty a cue. An unknown id and a
    // malformed one get different messages.
    const struct {
        std::string parameters;
        std::string message;
    } failures[] = {
        {withID("subtitleID", hello, R"(,"start":4)"), "Subtitle segment end must be after start."},
        {withID("subtitleID", hello, R"(,"mode":"trimEnd")"),
         "updateSubtitleSegment needs text, start, or end."},
        {withID("subtitleID", hello, R"(,"text":"  ")"),
         "updateSubtitleSegment needs text, start, or end."},
        {withID("subtitleID", nowhere, R"(,"text":"x")"),
         "Subtitle segment '00000000-0000-4000-8000-0000000000EE' was not found."},
        {R"({"subtitleID":"hello","text":"x"})", "Missing required UUID parameter 'subtitleID'."},
    };
    for (const auto& row : failures)
        EXPECT_EQ(failure(Type::updateSubtitleSegment, row.parameters), row.message)
            << row.parameters;

    // Unlike deleting a chapter, deleting a cue looks it up first, so an unknown id is refused at
    // compile time.
    r = compileOne(project, Type::deleteSubtitleSegment, withID("subtitleID", f.subtitleEnd));
    EXPECT_EQ(editAs<Edit::DeleteSubtitleSegment>(r, 0).id, f.subtitleEnd);
    EXPECT_EQ(r.descriptions, Names{"Delete subtitle segment " + f.subtitleEnd.uuidString()});
    EXPECT_EQ(failure(Type::deleteSubtitleSegment, withID("subtitleID", nowhere)),
              "Subtitle segment '00000000-0000-4000-8000-0000000000EE' was not found.");
}

TEST_F(SubtitleAndChapterOperations, UpdateSubtitleStyleSetsInTheRowsOrder) {
    // Keys in another order than the row's: the edits still come in the row's order.
    EditPlanCompileResult r =
        compileOne(project, Type::updateSubtitleStyle, R"({"position":"top","fontSize":30})");
    EXPECT_EQ(caseNames(r), (Names{"setSubtitleFontSize", "setSubtitlePosition"}));
    EXPECT_EQ(editAs<Edit::SetSubtitleFontSize>(r, 0).value, 30) << "clamped by the store";
    EXPECT_EQ(editAs<Edit::SetSubtitlePosition>(r, 1).value, SubtitlePosition::top);

    // The nineteen keys stand in exactly the reverse of the order expected below, so edits that
    // followed the input would fail at the first name. The two false switches must give edits too,
    // since false is not the same as absent.
    const char* everything = R"({"shadowOpacity":0.5,"shadowRadius":4,
        "shadowColor":{"r":0,"g":0,"b":0,"a":1},"shadowEnabled":true,"strokeWidth":2,
        "strokeColor":{"r":1,"g":0,"b":0,"a":1},"strokeEnabled":false,"maxWidth":0.8,
        "cornerRadius":6,"padding":10,"verticalOffset":-0.1,"position":" center ",
        "backgroundOpacity":0.4,"backgroundColor":{"r":0.1,"g":0.2,"b":0.3,"a":1},
        "backgroundEnabled":false,"textColor":{"r":1,"g":1,"b":0,"a":1},"fontWeight":"Heavy",
        "fontSize":200,"fontFamily":" menlo "})";
    r = compileOne(project, Type::updateSubtitleStyle, everything);
    EXPECT_EQ(
        caseNames(r),
        (Names{"setSubtitleFontFamily", "setSubtitleFontSize", "setSubtitleFontWeight",
               "setSubtitleTextColor", "setSubtitleBackgroundEnabled", "setSubtitleBackgroundColor",
               "setSubtitleBackgroundOpacity", "setSubtitlePosition", "setSubtitleVerticalOffset",
               "setSubtitleBackgroundPadding", "setSubtitleCornerRadius", "setSubtitleMaxWidth",
               "setSubtitleStrokeEnabled", "setSubtitleStrokeColor", "setSubtitleStrokeWidth",
               "setSubtitleShadowEnabled", "setSubtitleShadowColor", "setSubtitleShadowRadius",
               "setSubtitleShadowOpacity"}));
    // However many properties change, the operation is described once.
    EXPECT_EQ(r.descriptions, Names{"Update subtitle style"});
    // The family is trimmed before it is matched, but its case counts: "Menlo" is refused further
    // down.
    EXPECT_EQ(editAs<Edit::SetSubtitleFontFamily>(r, 0).value,
              TimelineTextReplacementFontFamily::menlo);
    EXPECT_EQ(editAs<Edit::SetSubtitleFontWeight>(r, 2).value, "Heavy") << "any text, as given";
    EXPECT_EQ(editAs<Edit::SetSubtitleBackgroundColor>(r, 5).value,
              (TimelineRGBAColor{0.1, 0.2, 0.3, 1}));
    // The key is plain "padding" in the JSON, while the edit it sets is the background's.
    EXPECT_EQ(editAs<Edit::SetSubtitleBackgroundPadding>(r, 9).value, 10);

    // Two kinds of bad value are told apart. One of the wrong type is skipped, and the refusal
    // comes only because nothing else is left. A text that names no known family or position
    // refuses the whole operation, even beside a valid fontSize of 30. The message quotes the
    // trimmed text, "middle".
    const struct {
        const char* parameters;
        const char* message;
    } failures[] = {
        {"{}", "updateSubtitleStyle needs at least one property."},
        // A colour that does not decode and a number given as text are no property.
        {R"({"textColor":{"r":1},"fontSize":"30"})",
         "updateSubtitleStyle needs at least one property."},
        {R"({"fontSize":30,"fontFamily":"Menlo"})", "Unsupported value 'Menlo' for 'fontFamily'."},
        {R"({"position":"  "})", "Missing required string parameter 'position'."},
        {R"({"position":" middle"})", "Unsupported value 'middle' for 'position'."},
    };
    for (const auto& row : failures)
        EXPECT_EQ(failure(Type::updateSubtitleStyle, row.parameters), row.message)
            << row.parameters;
}

TEST_F(SubtitleAndChapterOperations, SubtitlePresetsByExactRawValue) {
    const EditPlanCompileResult r =
        compileOne(project, Type::applySubtitleStylePreset, R"({"preset":"karaoke"})");
    EXPECT_EQ(editAs<Edit::ApplySubtitleStylePreset>(r, 0).value,
              TimelineSubtitleStylePreset::karaoke);
    // The description uses the preset's display name, with a capital, not the raw value that was
    // sent.
    EXPECT_EQ(r.descriptions, Names{"Apply Karaoke subtitle style"});
    // Neither case nor blanks are forgiven: " pop" is refused, whereas " center " passes as a
    // position in the style update. A missing preset gives the same message as an unknown one.
    for (const char* parameters : {R"({"preset":"Karaoke"})", R"({"preset":" pop"})", "{}"})
        EXPECT_EQ(failure(Type::applySubtitleStylePreset, parameters),
                  "Missing or unsupported subtitle style preset.")
            << parameters;
}

TEST_F(SubtitleAndChapterOperations, ChaptersArePlacedOnTheTimelineAndFoundByID) {
    // Without a time the chapter starts at the playhead, and its title is trimmed.
    EditPlanCompileResult r = compileOne(project, Type::addChapter, R"({"title":"  Setup \n"})");
    const TimelineChapter& added = editAs<Edit::AddChapter>(r, 0).value;
    EXPECT_EQ(added.start, 6) << "the playhead";
    EXPECT_EQ(added.title, "Setup");
    EXPECT_EQ(r.descriptions, Names{"Add chapter 'Setup' at 6.00s"});
    // Chapter times are clamped while compiling: -5 gives 0 here, and 99 gives the project's end,
    // 20, below.
    EXPECT_EQ(editAs<Edit::AddChapter>(
                  compileOne(project, Type::addChapter, R"({"title":"A","time":-5})"), 0)
                  .value.start,
              0);
    EXPECT_EQ(editAs<Edit::AddChapter>(
                  compileOne(project, Type::addChapter, R"({"title":"A","time":99})"), 0)
                  .value.start,
              20);
    // A chapterID sent with the operation becomes the new chapter's id, so that a later operation
    // in the same plan can name the chapter.
    const Uuid chosen = fixtures::fixtureID(0x99);
    r = compileOne(project, Type::addChapter, withID("chapterID", chosen, R"(,"title":"Outro")"));
    EXPECT_EQ(editAs<Edit::AddChapter>(r, 0).value.id, chosen);

    // Blank title updates keep the old one; the chapter moves.
    r = compileOne(project, Type::updateChapter,
                   withID("chapterID", f.chapterDemo, R"(,"title":"  ","time":7)"));
    // The edit carries a whole chapter, not just the changed fields, so the title that was kept
    // has to be copied in from the project. Here only the start moves, to 7.
    EXPECT_EQ(editAs<Edit::UpdateChapter>(r, 0).value, (TimelineChapter{f.chapterDemo, 7, "Demo"}));
    EXPECT_EQ(r.descriptions, Names{"Update chapter 'Demo'"});
    // Deleting a chapter needs a well-formed id but not a known one: this id belongs to no chapter
    // and still compiles.
    r = compileOne(project, Type::deleteChapter, withID("chapterID", fixtures::fixtureID(0xee)));
    EXPECT_EQ(r.descriptions, Names{"Delete chapter 00000000-0000-4000-8000-0000000000EE"});

    // Each row carries its operation because three of them share this table. The missing title is
    // reported as 'chapter title', not by its JSON key. For an update, an unknown id and a
    // malformed one give the same message.
    const struct {
        Type type;
        std::string parameters;
        std::string message;
    } failures[] = {
        {Type::addChapter, R"({"title":"   "})",
         "Missing required string parameter 'chapter title'."},
        {Type::addChapter, R"({"time":3})", "Missing required string parameter 'chapter title'."},
        // One id, one chapter: updates and deletes by id would reach both.
        {Type::addChapter, withID("chapterID", f.chapterIntro, R"(,"title":"Again")"),
         "Chapter '" + f.chapterIntro.uuidString() + "' already exists."},
        {Type::updateChapter, withID("chapterID", fixtures::fixtureID(0xee), R"(,"time":3)"),
         "updateChapter requires a valid chapterID."},
        {Type::updateChapter, R"({"chapterID":"intro","time":3})",
         "updateChapter requires a valid chapterID."},
        {Type::deleteChapter, R"({"chapterID":"intro"})", "deleteChapter requires chapterID."},
    };
    for (const auto& row : failures)
        EXPECT_EQ(failure(row.type, row.parameters), row.message) << row.parameters;
}

TEST_F(SubtitleAndChapterOperations, TheCataloguesExamplePlanPreviewsAndApplies) {
    TimelineEditorStore store(project);
    // The plan is the catalogue's own example text, so a change that left the example unreadable
    // to the decoder or the compiler would fail here.
    const VexelEditPlan plan = decodeEditPlanJSONText(describeOperations({}, {}, {}, {}).planShape);
    const VexelEditPlanPreview preview = previewEditPlan(plan, store, "W1", "window");
    EXPECT_EQ(preview.operations, Names{"Add chapter 'Setup' at 12.50s"});
    EXPECT_EQ(store.project().chapters.size(), 2u) << "a preview changes nothing";

    applyEditPlan(plan, store, "W1", "window", false);
    // Stops the test before index 2 is read if the chapter was not added to the two already there.
    ASSERT_EQ(store.project().chapters.size(), 3u);
    EXPECT_EQ(store.project().chapters[2].start, 12.5);
    EXPECT_EQ(store.project().chapters[2].title, "Setup");
}

TEST_F(SubtitleAndChapterOperations, LaterOperationsSeeWhatEarlierOnesDidToCuesAndChapters) {
    TimelineEditorStore store(project);
    // Chosen before the plan is written, because the second operation has to name the chapter that
    // the first one creates.
    const Uuid chapter = fixtures::fixtureID(0x77);
    const std::string hello = f.subtitleHello.uuidString();
    // Each operation has to be compiled against the project as the ones before it left it. Against
    // the starting project, the update of the new chapter would be refused as an unknown id, and
    // the second retime would take the old start, 1, and give 1 to 5 instead of 2 to 5. The font
    // size follows the preset, so that 40 is what remains.
    const VexelEditPlan plan = decodeEditPlanJSONText(R"({"version":2,"operations":[
        {"type":"addChapter","chapterID":")" + chapter.uuidString() +
                                                      R"(","title":"Tour","time":4},
        {"type":"updateChapter","chapterID":")" + chapter.uuidString() +
                                                      R"(","title":"Tour 2"},
        {"type":"updateSubtitleSegment","subtitleID":")" +
                                                      hello + R"(","start":2,"end":4},
        {"type":"updateSubtitleSegment","subtitleID":")" +
                                                      hello + R"(","end":5},
        {"type":"addSubtitleSegment","text":"New cue"},
        {"type":"applySubtitleStylePreset","preset":"shorts"},
        {"type":"updateSubtitleStyle","fontSize":40}]})");
    const VexelEditPlanPreview applied = applyEditPlan(plan, store, "W1", "window", false);
    // One line per operation, in plan order; the two retimes of the same cue are not merged. The
    // cue without times starts at the playhead, 6, and ends 2.5 later.
    EXPECT_EQ(applied.operations,
              (Names{"Add chapter 'Tour' at 4.00s", "Update chapter 'Tour 2'",
                     "Update subtitle segment " + hello, "Update subtitle segment " + hello,
                     "Add subtitle segment from 6.00s to 8.50s", "Apply Shorts subtitle style",
                     "Update subtitle style"}));
    const TimelineProject& p = store.project();
    // Found by id, so the check does not depend on where the chapter lands in the list. The
    // assertion below guards the dereferences that follow it.
    const auto tour = fixtures::findByID(p.chapters, chapter);
    ASSERT_TRUE(tour);
    EXPECT_EQ(tour->title, "Tour 2");
    // The update sent only a title, so the time given when the chapter was added stays.
    EXPECT_EQ(tour->start, 4);
    // The second retime keeps the start the first one gave.
    const auto cue = p.subtitleSegments[0];
    EXPECT_EQ(cue.id, f.subtitleHello);
    EXPECT_EQ(cue.start, 2);
    EXPECT_EQ(cue.end, 5);
    // One cue more than the fixture's three. The new one is at index 1, right behind the cue that
    // starts at 2, rather than at the end of the list.
    ASSERT_EQ(p.subtitleSegments.size(), 4u);
    EXPECT_EQ(p.subtitleSegments[1].text, "New cue");
    EXPECT_EQ(p.subtitleSegments[1].start, 6);
    EXPECT_EQ(p.subtitleSettings.fontSize, 40);
    // The preset's look, with the size set after it.
    EXPECT_EQ(p.subtitleSettings.fontFamily, TimelineTextReplacementFontFamily::sfProDisplay);
    // A style update that names only the font size leaves the weight from the preset as it was.
    EXPECT_EQ(p.subtitleSettings.fontWeight, "heavy");
}

}  // namespace subtitle_chapter_tests
}  // namespace vexelo
