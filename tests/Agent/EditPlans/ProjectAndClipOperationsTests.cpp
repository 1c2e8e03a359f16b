// The project and clip operations on the fixture project: the edits each compiles to, its
// descriptions and its failures.

#include "EditPlanTesting.h"
#include "EditorFixtures.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"

namespace vexelo {
namespace project_clip_tests {

using test::compileOne;
using test::editAs;
using test::invalidRequestMessage;
using Edit = TimelineEditOperation;
using Type = VexelEditPlanOperationType;

// All tests but the last compile one operation with compileOne and compare the edits, descriptions
// and warnings it returns, or the message of its refusal; the last sends a whole JSON plan through
// the decoder and the plan compiler. Nothing is applied to a store here, so the position of an
// edit in the result is part of what is checked: editAs names both the type and the index.
// GoogleTest builds a new fixture object for each test, so a change made to f in one test does not
// reach the next.
class ProjectAndClipOperations : public ::testing::Test {
protected:
    // Must be declared before project: members are initialised in declaration order, and the
    // reference below binds to a part of this one.
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // A read-only view of f.project, not a copy. A test that changes f.project therefore changes
    // what the next compileOne call sees, without fetching the project again.
    const TimelineProject& project = f.project;  // 20 s long, playhead at 6

    // Pastes more in unparsed just before the closing brace, so it has to begin with a comma, as
    // in R"(,"end":18)". Left empty, it gives an object that holds only the clipID.
    std::string clipParameter(const Uuid& id, std::string more = {}) const {
        return R"({"clipID":")" + id.uuidString() + "\"" + more + "}";
    }
    // Wraps the compile in a lambda so that the helper runs it and can hand back the text of the
    // invalid request.
    std::string failure(Type type, std::string_view parameters) const {
        return invalidRequestMessage([&] { compileOne(project, type, parameters); });
    }
};

TEST_F(ProjectAndClipOperations, PlayheadAndTrimRangeClampIntoTheProject) {
    // The project ends at 20, so 25 becomes 20, and below -2 becomes 0. The description is written
    // from the clamped time, not from the one sent.
    EditPlanCompileResult r = compileOne(project, Type::setPlayhead, R"({"time":25})");
    EXPECT_EQ(editAs<Edit::SetPlayhead>(r, 0).value, 20);
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Set playhead to 20.00s"});
    r = compileOne(project, Type::setPlayhead, R"({"time":-2})");
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Set playhead to 0.00s"});

    // The ends are clamped one by one: -1 becomes 0 while 12.5 is inside and stays.
    r = compileOne(project, Type::setTrimRange, R"({"start":-1,"end":12.5})");
    EXPECT_EQ(editAs<Edit::SetTrimRange>(r, 0).inPoint, 0);
    EXPECT_EQ(editAs<Edit::SetTrimRange>(r, 0).outPoint, 12.5);
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Set trim range to 0.00s...12.50s"});
    // As sent, 30 comes before 40. The refusal shows that the order is tested after clamping, when
    // both ends have become 20 and the range is empty.
    EXPECT_EQ(failure(Type::setTrimRange, R"({"start":30,"end":40})"),
              "Trim range end must be after start.");
    EXPECT_EQ(failure(Type::setTrimRange, R"({"start":3,"end":3})"),
              "Trim range end must be after start.");
    // A missing end is not filled in from the project; the message names the parameter at fault.
    EXPECT_EQ(failure(Type::setTrimRange, R"({"start":3})"), "Missing valid time parameter 'end'.");
    // A number sent as text is not converted.
    EXPECT_EQ(failure(Type::setPlayhead, R"({"time":"3"})"),
              "Missing valid time parameter 'time'.");
}

TEST_F(ProjectAndClipOperations, OutputAspectReadsCustomSizesOnlyForCustom) {
    // The width and height sent along with ratio1x1 are ignored: only the preset edit comes out,
    // and no refusal.
    EditPlanCompileResult r = compileOne(
        project, Type::setOutputAspect,
        R"({"outputAspectPreset":"ratio1x1","customOutputAspectWidth":4,"customOutputAspectHeight":3})");
    EXPECT_EQ(test::caseNames(r), std::vector<std::string>{"setOutputAspectPreset"});
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Set output aspect to ratio1x1"});
    // The custom preset gives two edits, the preset at 0 and the size at 1, each with its own
    // description. The width loses its fraction rather than being rounded: 21.9 becomes 21, not
    // 22.
    r = compileOne(
        project, Type::setOutputAspect,
        R"({"outputAspectPreset":"custom","customOutputAspectWidth":21.9,"customOutputAspectHeight":9})");
    EXPECT_EQ(editAs<Edit::SetCustomOutputAspect>(r, 1).width, 21);
    EXPECT_EQ(r.descriptions, (std::vector<std::string>{"Set output aspect to custom",
                                                        "Set custom output aspect to 21:9"}));
    // Custom needs both numbers. With only a width there is no default height and no partial edit;
    // the whole operation is refused.
    EXPECT_EQ(failure(Type::setOutputAspect,
                      R"({"outputAspectPreset":"custom","customOutputAspectWidth":16})"),
              "Custom output aspect requires width and height.");
    // A width beyond the 64-bit range is no width.
    EXPECT_EQ(failure(Type::setOutputAspect, R"({"outputAspectPreset":"custom",
                      "customOutputAspectWidth":1e20,"customOutputAspectHeight":9})"),
              "Custom output aspect requires width and height.");
    // Preset names are compared with their case, so the capital R is enough to have this one
    // refused.
    EXPECT_EQ(failure(Type::setOutputAspect, R"({"outputAspectPreset":"Ratio16x9"})"),
              "Missing or unsupported output aspect preset.");
}

TEST_F(ProjectAndClipOperations, ExportSettingsKeepWhatThePayloadLeavesOut) {
    // Seeds the values that the payload below leaves out, so that what comes back can only have
    // come from the project. They are set through f because project is const.
    f.project.exportSettings.customWidth = 1920;
    f.project.exportSettings.customHeight = 1080;
    f.project.exportSettings.burnsInSubtitles = true;
    EditPlanCompileResult r =
        compileOne(project, Type::setExportSettings,
                   R"({"exportSettings":{"container":"mp4","codec":"hevc","fps":30,"quality":"high",
            "resolutionPreset":"custom"}})");
    // Seven edits in a fixed order. The checks below rely on it when they read the custom size at
    // index 5 and the subtitle options at index 6.
    EXPECT_EQ(test::caseNames(r),
              (std::vector<std::string>{"setExportContainer", "setExportCodec", "setExportFPS",
                                        "setExportQuality", "setExportResolutionPreset",
                                        "setCustomExportResolution", "setExportSubtitleOptions"}));
    // The payload asks for a custom resolution without a size, so the 1920 stored in the project
    // is used.
    EXPECT_EQ(editAs<Edit::SetCustomExportResolution>(r, 5).width, 1920);
    EXPECT_TRUE(editAs<Edit::SetExportSubtitleOptions>(r, 6).burnsIn);
    // Seven edits share one description, which names the container, codec and frame rate but not
    // the quality or resolution.
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Set export settings to mp4, hevc, 30fps"});

    // With the stored width cleared and the preset now source, one edit fewer comes out: six where
    // the custom export above gave seven.
    f.project.exportSettings.customWidth.reset();
    r = compileOne(project, Type::setExportSettings,
                   R"({"exportSettings":{"container":"mov","codec":"h264","fps":24,
                       "quality":"low","resolutionPreset":"source"}})");
    EXPECT_EQ(r.edits.size(), 6u);
    // Frame rates come from a closed list: 25 is refused, not moved to the nearby 24.
    EXPECT_EQ(failure(Type::setExportSettings,
                      R"({"exportSettings":{"container":"mov","codec":"h264","fps":25,
                          "quality":"low","resolutionPreset":"source"}})"),
              "Unsupported export FPS '25'. Accepted values: 24, 30, 60.");
    // A container alone is not completed from the project the way the size and subtitle options
    // are. The object counts as not given at all, and the message does not say which field is
    // absent.
    EXPECT_EQ(failure(Type::setExportSettings, R"({"exportSettings":{"container":"mov"}})"),
              "setExportSettings requires exportSettings.");
}

TEST_F(ProjectAndClipOperations, ProjectLengthHasAFloor) {
    const EditPlanCompileResult r =
        compileOne(project, Type::setProjectLength, R"({"duration":0.02})");
    // The edit carries the floor, 0.1, while the description prints the length that was asked for,
    // 0.02. Changing where the bound is applied would alter one of the two.
    EXPECT_EQ(editAs<Edit::SetProjectLength>(r, 0).value, 0.1);
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Set project length to 0.02s"});
}

TEST_F(ProjectAndClipOperations, UpdateClipEditsRangeOrSpeedOfAClipThatExists) {
    // Only the end is sent, so the start, 10, is read from the clip. The mode falls back to move
    // and snapping to off.
    EditPlanCompileResult r =
        compileOne(project, Type::updateClip, clipParameter(f.screenClipB, R"(,"end":18)"));
    const auto& range = editAs<Edit::SetClipRange>(r, 0);
    EXPECT_EQ(range.start, 10);
    EXPECT_EQ(range.end, 18);
    EXPECT_EQ(range.mode, TimelineClipEditMode::move);
    EXPECT_FALSE(range.snap);
    EXPECT_EQ(r.descriptions,
              std::vector<std::string>{"Update clip " + f.screenClipB.uuidString()});

    // A range and a speed in one operation give two edits, the range first, yet still a single
    // description.
    r = compileOne(project, Type::updateClip,
                   clipParameter(f.screenClipB,
                                 R"(,"start":11,"end":19,"speed":2,"mode":"trimEnd","snap":true)"));
    EXPECT_EQ(test::caseNames(r), (std::vector<std::string>{"setClipRange", "setClipSpeed"}));
    EXPECT_EQ(editAs<Edit::SetClipRange>(r, 0).mode, TimelineClipEditMode::trimEnd);
    EXPECT_EQ(r.descriptions.size(), 1u);

    // Without a start or end there is no range edit, so the speed edit stands at index 0. The
    // speed 40 is brought down to 12, and the warning keeps the number that was sent.
    r = compileOne(project, Type::updateClip, clipParameter(f.screenClipB, R"(,"speed":40)"));
    EXPECT_EQ(editAs<Edit::SetClipSpeed>(r, 0).speed, 12);
    EXPECT_EQ(r.warnings, std::vector<std::string>{"updateClip.speed 40 was changed to 12: clip "
                                                   "speeds run from 0.2 to 12."});

    // Only the start is sent, so it is weighed against the end the clip already has, and 25 does
    // not come before that.
    EXPECT_EQ(failure(Type::updateClip, clipParameter(f.screenClipB, R"(,"start":25)")),
              "Clip end must be after start.");
    // An id with nothing to change is refused rather than compiled to an empty result.
    EXPECT_EQ(failure(Type::updateClip, clipParameter(f.screenClipB)),
              "updateClip needs start, end, or speed.");
    // A well-formed id that belongs to a chapter: the search covers clips only, so it is reported
    // as not found.
    EXPECT_EQ(failure(Type::updateClip, clipParameter(f.chapterIntro, R"(,"end":3)")),
              "Clip '" + f.chapterIntro.uuidString() + "' was not found.");
    // Text that is no UUID fails before any search, with a message about the parameter instead of
    // the clip.
    EXPECT_EQ(failure(Type::updateClip, R"({"clipID":"clip-1","end":3})"),
              "Missing required UUID parameter 'clipID'.");
}

TEST_F(ProjectAndClipOperations, DeleteClipSelectsThenLiftsOrRipples) {
    // The delete edit carries a mode but acts on the selection, so the clip has to be selected
    // first. The two edits must keep this order.
    EditPlanCompileResult r =
        compileOne(project, Type::deleteClip, clipParameter(f.screenClipA, R"(,"mode":"ripple")"));
    EXPECT_EQ(editAs<Edit::SelectClip>(r, 0).value, f.screenClipA);
    EXPECT_EQ(editAs<Edit::DeleteSelectedClip>(r, 1).mode, TimelineDeleteMode::ripple);
    // An unknown mode is not an error here: "Ripple" with a capital does not match, and the delete
    // falls back to lift. The output aspect preset refuses such a mismatch instead.
    r = compileOne(project, Type::deleteClip, clipParameter(f.screenClipA, R"(,"mode":"Ripple")"));
    EXPECT_EQ(editAs<Edit::DeleteSelectedClip>(r, 1).mode, TimelineDeleteMode::lift);
    EXPECT_EQ(r.descriptions,
              std::vector<std::string>{"Delete clip " + f.screenClipA.uuidString()});
}

TEST_F(ProjectAndClipOperations, SplitsMergesAndDuplicatesAreNotLookedUp) {
    // A well-formed id for a clip the project does not hold. It is written in lower case, while
    // the description below prints it in capitals, so that text is made from the parsed id and not
    // from the input.
    const std::string nowhere = "00000000-0000-4000-8000-0000000000ee";
    EditPlanCompileResult r =
        compileOne(project, Type::splitClip, R"({"clipID":")" + nowhere + R"("})");
    // With neither time nor mode sent, the split falls back to the playhead at 6 and to blade.
    EXPECT_EQ(editAs<Edit::SplitClip>(r, 0).at, 6) << "the playhead";
    EXPECT_EQ(editAs<Edit::SplitClip>(r, 0).mode, TimelineSplitMode::blade);
    EXPECT_EQ(r.descriptions,
              std::vector<std::string>{"Split clip 00000000-0000-4000-8000-0000000000EE at 6.00s"});
    // A time before the start is clamped here as well: -3 becomes 0.
    r = compileOne(project, Type::splitClip, R"({"clipID":")" + nowhere + R"(","time":-3})");
    EXPECT_EQ(editAs<Edit::SplitClip>(r, 0).at, 0);
    r = compileOne(project, Type::splitAllClips, R"({"time":7.5})");
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Split all clips at 7.50s"});
    // The left id is unknown and still compiles; both ids are passed on as they are.
    r = compileOne(project, Type::mergeAdjacentClips,
                   R"({"leftClipID":")" + nowhere + R"(","rightClipID":")" +
                       f.screenClipB.uuidString() + R"("})");
    EXPECT_EQ(editAs<Edit::MergeAdjacentClips>(r, 0).rightID, f.screenClipB);
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Merge adjacent clips"});
    // An id may be unknown but not absent: parsing is still strict where the search is left out.
    EXPECT_EQ(failure(Type::mergeAdjacentClips, R"({"leftClipID":")" + nowhere + R"("})"),
              "Missing required UUID parameter 'rightClipID'.");
    r = compileOne(project, Type::duplicateClip, clipParameter(f.micClip));
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Duplicate clip " + f.micClip.uuidString()});
}

TEST_F(ProjectAndClipOperations, ClipSpeedIsBoundedWithAWarningAndPrintedShort) {
    // The speed is kept as text so that it enters the JSON exactly as written. A null warning
    // means that none is expected.
    struct Row {
        const char* speed;
        double bounded;
        const char* description;
        const char* warning;
    };
    // Speeds inside 0.2 to 12 pass through and print without padding zeros, 1.5x and 2x. Outside,
    // the nearer bound is taken: 40 gives 12 and 0.05 gives 0.2. The description shows the bounded
    // speed, the warning both numbers.
    for (const Row& row :
         {Row{"1.5", 1.5, "Set clip speed to 1.5x", nullptr},
          Row{"2", 2, "Set clip speed to 2x", nullptr},
          Row{"40", 12, "Set clip speed to 12x",
              "setClipSpeed.speed 40 was changed to 12: clip speeds run from 0.2 to 12."},
          Row{"0.05", 0.2, "Set clip speed to 0.2x",
              "setClipSpeed.speed 0.05 was changed to 0.2: clip speeds run from 0.2 to 12."}}) {
        const EditPlanCompileResult r =
            compileOne(project, Type::setClipSpeed,
                       clipParameter(f.micClip, std::string(R"(,"speed":)") + row.speed));
        EXPECT_EQ(editAs<Edit::SetClipSpeed>(r, 0).speed, row.bounded) << row.speed;
        EXPECT_EQ(r.descriptions, std::vector<std::string>{row.description});
        // A null warning turns into an empty list, so the in-range rows also check that no warning
        // is added.
        EXPECT_EQ(r.warnings,
                  row.warning ? std::vector<std::string>{row.warning} : std::vector<std::string>{})
            << row.speed;
    }
    EXPECT_EQ(failure(Type::setClipSpeed, clipParameter(f.micClip)),
              "Missing valid number parameter 'speed'.");
    // No clip plays at a speed of 0 or below: refused, not clamped to the slowest.
    for (const char* speed : {"0", "-2"}) {
        EXPECT_EQ(failure(Type::setClipSpeed,
                          clipParameter(f.micClip, std::string(R"(,"speed":)") + speed)),
                  "setClipSpeed.speed must be greater than 0.")
            << speed;
        // updateClip holds to the same lower limit as setClipSpeed; only the name at the front of
        // the message differs.
        EXPECT_EQ(failure(Type::updateClip,
                          clipParameter(f.screenClipB, std::string(R"(,"speed":)") + speed)),
                  "updateClip.speed must be greater than 0.")
            << speed;
    }
}

TEST_F(ProjectAndClipOperations, FrameHoldLengthFromDurationEndOrOneSecond) {
    struct Row {
        const char* parameters;
        double at;
        double length;
    };
    // A duration wins over an end, an end over the default of one second. An end of 10.5 for time
    // 10 gives 0.5; an end of 9 would give -1 and is raised to 0.08; a duration of 2 beats the 9
    // seconds that an end of 19 would give. In the last row the time is clamped from 30 to 20
    // before the subtraction, so 20.5 leaves 0.5, and the track name is trimmed.
    const Row rows[] = {
        {R"({"trackID":"screen","time":10,"end":10.5})", 10, 0.5},
        {R"({"trackID":"screen","time":10,"end":9})", 10, 0.08},
        {R"({"trackID":"screen","time":10})", 10, 1},
        {R"({"trackID":"screen","time":10,"duration":2,"end":19})", 10, 2},
        {R"({"trackID":" screen\n","time":30,"end":20.5})", 20, 0.5},
    };
    for (const Row& row : rows) {
        const EditPlanCompileResult r = compileOne(project, Type::insertFrameHold, row.parameters);
        const auto& hold = editAs<Edit::InsertFrameHold>(r, 0);
        EXPECT_EQ(hold.trackID, "screen") << row.parameters;
        EXPECT_EQ(hold.at, row.at) << row.parameters;
        // Compared with a tolerance because a length can be the result of a subtraction of
        // doubles.
        EXPECT_NEAR(hold.duration, row.length, 1e-12) << row.parameters;
    }
    // The name is trimmed before it is tested, so blanks alone count as missing.
    EXPECT_EQ(failure(Type::insertFrameHold, R"({"trackID":"  "})"),
              "Missing required string parameter 'trackID'.");
}

TEST_F(ProjectAndClipOperations, RippleSwitchAndTrackVisibility) {
    // A false switch is a value in its own right and must not be taken for an absent one.
    EditPlanCompileResult r =
        compileOne(project, Type::setRippleOnSpeedChange, R"({"enabled":false})");
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Disable ripple on speed changes"});
    EXPECT_EQ(failure(Type::setRippleOnSpeedChange, R"({"enabled":"true"})"),
              "Missing required boolean parameter 'enabled'.");
    // The trimmed name goes into the edit, while the description does not mention the track.
    r = compileOne(project, Type::toggleTrackVisibility, R"({"trackID":"  webcam "})");
    EXPECT_EQ(editAs<Edit::ToggleTrackVisibility>(r, 0).id, "webcam");
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Toggle track visibility"});
}

}  // namespace project_clip_tests
}  // namespace vexelo

namespace vexelo {
namespace project_clip_tests {

// Every parameter a row of these families lists passes validation and reaches its compiler:
// a plan sent as JSON with all of them compiles.
TEST_F(ProjectAndClipOperations, PlansSentAsJSONWithEveryParameterCompile) {
    const std::string clip = f.screenClipB.uuidString();
    const std::string suggestion = f.cutSuggestion.uuidString();
    // The values lie inside their bounds, such as speeds of 1.5 and 2, since the test ends by
    // expecting no warnings. deleteClip stands last because entries before it use the same clip,
    // and updateClip refuses a clip it cannot find.
    const std::string operations[] = {
        R"({"type":"setPlayhead","time":3})",
        R"({"type":"setTrimRange","start":1,"end":15})",
        R"({"type":"setOutputAspect","outputAspectPreset":"custom","customOutputAspectWidth":21,
            "customOutputAspectHeight":9})",
        R"({"type":"setExportSettings","exportSettings":{"container":"mp4","codec":"hevc","fps":60,
            "quality":"medium","resolutionPreset":"custom","customWidth":1280,"customHeight":720,
            "burnsInSubtitles":true,"writesSubtitleSidecar":false}})",
        R"({"type":"setProjectLength","duration":22})",
        R"({"type":"updateClip","clipID":")" + clip +
            R"(","start":10,"end":19,"speed":1.5,"mode":"trimEnd","snap":false})",
        R"({"type":"splitClip","clipID":")" + clip + R"(","time":12})",
        R"({"type":"splitAllClips","time":2})",
        R"({"type":"mergeAdjacentClips","leftClipID":")" + f.screenClipA.uuidString() +
            R"(","rightClipID":")" + clip + R"("})",
        R"({"type":"duplicateClip","clipID":")" + clip + R"("})",
        R"({"type":"setClipSpeed","clipID":")" + clip + R"(","speed":2})",
        R"({"type":"insertFrameHold","trackID":"screen","time":4,"duration":1,"end":6})",
        R"({"type":"setRippleOnSpeedChange","enabled":true})",
        R"({"type":"toggleTrackVisibility","trackID":"webcam"})",
        R"({"type":"applyAutoEditSuggestion","suggestionID":")" + suggestion + R"("})",
        R"({"type":"dismissAutoEditSuggestion","suggestionID":")" +
            f.speedUpSuggestion.uuidString() + R"("})",
        R"({"type":"setMasterVolume","volume":0.7})",
        R"({"type":"setAudio","volume":0.9,"stereoMode":"mono","loudnessNormEnabled":true,
            "targetLUFS":-14,"noiseReductionEnabled":true,"noiseReductionAmount":0.4,
            "deHumEnabled":true,"deHumFrequency":"hz50","deEssEnabled":true,"deEssAmount":0.2,
            "eqEnabled":true,"eqLowGain":1,"eqMidGain":0,"eqHighGain":-1,"compressorEnabled":true,
            "compressorAmount":0.5,"trackID":"microphone"})",
        R"({"type":"setAudio","preset":"podcastVoice"})",
        R"({"type":"setBackgroundMusic","style":"lofi","trackID":"t1","mode":"clear","volume":0.2})",
        R"({"type":"setSoundEffects","category":"click","enabled":true,"volume":0.6})",
        R"({"type":"deleteClip","clipID":")" + clip + R"(","mode":"ripple"})",
    };
    std::string text = R"({"version":2,"operations":[)";
    // The comma goes in front of each entry but the first, which is recognised by its address.
    // That works only while op is a reference into the array; a copy would have another address.
    for (const std::string& op : operations) text += (&op == operations ? "" : ",") + op;
    text += "]}";
    const VexelEditPlan plan = decodeEditPlanJSONText(text);
    // Stops the test if the decoder drops or adds an operation, since the description count below
    // would then mean nothing.
    ASSERT_EQ(plan.operations.size(), std::size(operations));
    const EditPlanCompileResult r = compileEditPlanOperations(plan, project);
    // One each, and a second for the custom aspect.
    EXPECT_EQ(r.descriptions.size(), std::size(operations) + 1);
    // A bounded value would show up here, as a speed of 40 does in the tests above.
    EXPECT_EQ(r.warnings, std::vector<std::string>{});
}

}  // namespace project_clip_tests
}  // namespace vexelo
