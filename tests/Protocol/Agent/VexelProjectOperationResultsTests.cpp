/*
 * Pins the JSON of the results that project operations return, and of the demo script both as wire
 * text and as stored file. Several results embed a project summary, so demoSummary builds the same
 * one on each call and its encoded text is spliced into the expected strings; a change to the
 * summary's own form therefore does not call for edits here. The script tests decode a text with
 * surplus members and check what survives. They also cover the target, which refuses unknown
 * members, unlike the script and beats around it.
 */
#include <gtest/gtest.h>

#include "AgentWireTesting.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Protocol/Agent/VexelDemoScript.h"
#include "Vexelo/Protocol/Agent/VexelProjectOperationResults.h"

namespace vexelo {
namespace agent_operation_results_tests {
namespace {

using test::decodingFailure;
using test::expectWireGolden;

// Called separately for the value and for its expected text, so it must give equal summaries every
// time; anything in them that varied between calls would break the comparisons.
VexelProjectSummary demoSummary() {
    TimelineProject p;
    p.packageURL = "/m/Demo.vexelo";
    p.duration = 10;
    return VexelProjectSummary::from(p, "session:S", "session", false, {});
}

// The summary's own text, checked with the summary; here it only has to sit in its place.
std::string summaryText() {
    return wireJSONText(demoSummary());
}

VexelExportSettingsPayload exportPayload() {
    return VexelExportSettingsPayload::from(TimelineExportSettings{});
}

TEST(VexelProjectOperationResults, GoldenWireTexts) {
    const std::string s = summaryText();
    expectWireGolden(VexelMutationResult{demoSummary(), false, true},
                     R"({"summary":)" + s + R"(,"canUndo":false,"canRedo":true})");
    // The sample path follows the convention it is sent with: stem Demo, label cut, date 20260101
    // and time 101500. The expected text spells the convention out, so changing the constant fails
    // here.
    expectWireGolden(
        VexelWorkingCopyResult{"/m/Demo.vexelo", "/m/Demo.agent-cut-20260101-101500.vexelo",
                               std::string(workingCopyNamingConvention), demoSummary()},
        R"({"sourcePath":"/m/Demo.vexelo","workingCopyPath":"/m/Demo.agent-cut-20260101-101500.vexelo",)"
        R"("namingConvention":"<source-stem>.agent-<label>-<YYYYMMDD-HHMMSS>.vexelo","summary":)" +
            s + "}");
    expectWireGolden(VexelDuplicateProjectResult{"/m/Demo.vexelo", "/n/Copy.vexelo", demoSummary()},
                     R"({"sourcePath":"/m/Demo.vexelo","destinationPath":"/n/Copy.vexelo",)"
                     R"("summary":)" +
                         s + "}");
    expectWireGolden(VexelProjectLifecycleResult{"/m/Demo.vexelo", std::nullopt},
                     R"({"path":"/m/Demo.vexelo"})");
    expectWireGolden(VexelProjectLifecycleResult{"/m/New.vexelo", demoSummary()},
                     R"({"path":"/m/New.vexelo","summary":)" + s + "}");
    expectWireGolden(VexelAnalysisResult{demoSummary(), 4, std::nullopt},
                     R"({"summary":)" + s + R"(,"count":4})");
    expectWireGolden(VexelAnalysisResult{demoSummary(), 4, 2},
                     R"({"summary":)" + s + R"(,"count":4,"takeCount":2})");
    // Unlike absent optionals, empty lists are written out as [].
    expectWireGolden(VexelImportAssetResult{demoSummary(), {}},
                     R"({"summary":)" + s +
                         R"(,"importedAssets":[],"importedAudio":[],"placedClips":[],)"
                         R"("placedVisualAssets":[]})");
    // The clip's initialiser stops after the source range, so the speed of 1.0 in the text is its
    // default.
    expectWireGolden(
        VexelImportAssetResult{
            demoSummary(),
            {},
            {{"assets/audio-1.wav", "music.wav", 40}},
            {{*Uuid::fromString("00000000-0000-4000-8000-00000000000C"), "vuz", 0, 17.5, 0, 17.5}},
            {}},
        R"({"summary":)" + s +
            R"(,"importedAssets":[],"importedAudio":[{"relativePath":"assets/audio-1.wav",)"
            R"("originalFilename":"music.wav","duration":40.0}],"placedClips":[{)"
            R"("id":"00000000-0000-4000-8000-00000000000C","trackID":"vuz","start":0.0,)"
            R"("end":17.5,"sourceStart":0.0,"sourceEnd":17.5,"speed":1.0}],)"
            R"("placedVisualAssets":[]})");
    // The three trailing lists are not given here; they start empty and still appear in the text.
    expectWireGolden(
        VexelImportAssetResult{demoSummary(),
                               {{*Uuid::fromString("00000000-0000-4000-8000-00000000000B"),
                                 "logo.png", "assets/visuals/logo.png", "public.png", 64, 32}}},
        R"({"summary":)" + s +
            R"(,"importedAssets":[{"id":"00000000-0000-4000-8000-00000000000B",)"
            R"("originalFilename":"logo.png","relativePath":"assets/visuals/logo.png",)"
            R"("contentTypeIdentifier":"public.png","pixelWidth":64,"pixelHeight":32}],)"
            R"("importedAudio":[],"placedClips":[],"placedVisualAssets":[]})");
    // The requested time of -1 is kept beside the resolved 0, so a caller can see that another
    // time was used. Format and warnings come from the record's defaults.
    expectWireGolden(VexelFrameSnapshotResult{"/tmp/f.png", -1, 0, 1920, 1080},
                     R"({"outputPath":"/tmp/f.png","requestedTime":-1.0,"resolvedTime":0.0,)"
                     R"("width":1920,"height":1080,"format":"png","warnings":[]})");
    const std::string settings = wireJSONText(exportPayload());
    expectWireGolden(VexelExportResult{"/m/out.mov", exportPayload()},
                     R"({"outputPath":"/m/out.mov","settings":)" + settings + R"(,"warnings":[]})");
    expectWireGolden(
        VexelExportResult{"/m/out.mov",
                          exportPayload(),
                          "/m/out.chapters.txt",
                          "/m/out.chapters.json",
                          "/m/out.srt",
                          {"Name it .mov."}},
        R"({"outputPath":"/m/out.mov","settings":)" + settings +
            R"(,"chapterDescriptionPath":"/m/out.chapters.txt",)"
            R"("chapterMetadataPath":"/m/out.chapters.json","subtitlePath":"/m/out.srt",)"
            R"("warnings":["Name it .mov."]})");
}

TEST(VexelProjectOperationResults, OptionalsAndRequiredListsDecodeAsWritten) {
    const std::string s = summaryText();
    EXPECT_EQ(decodeJSONText<VexelAnalysisResult>(R"({"summary":)" + s +
                                                  R"(,"count":1,"takeCount":null})")
                  .takeCount,
              std::nullopt);
    // The lists are required on reading, even though they may be empty: a text with the summary
    // alone fails.
    EXPECT_EQ(decodingFailure<VexelImportAssetResult>(R"({"summary":)" + s + "}"),
              DecodingError::Kind::keyNotFound);
    // Pixel sizes are whole numbers, so 2.5 is corrupt data and is not rounded.
    EXPECT_EQ(decodingFailure<VexelFrameSnapshotResult>(
                  R"({"outputPath":"/f.png","requestedTime":1,"resolvedTime":1,"width":2.5,)"
                  R"("height":2,"format":"png","warnings":[]})"),
              DecodingError::Kind::dataCorrupted);
    EXPECT_NE((VexelExportResult{"/o.mov", exportPayload(), std::nullopt, std::nullopt, "/o.srt"}),
              (VexelExportResult{"/o.mov", exportPayload()}));
    // Encoding fails on a time that has no number.
    EXPECT_THROW(wireJSONText(VexelFrameSnapshotResult{"/f.png", std::nan(""), 0, 2, 2}),
                 EncodingError);
}

// Input for the stored-file test below. The members extra and note are unknown ones that decoding
// must drop, one in the script and one in a beat. The first beat leaves out the optional members
// that the second one gives.
constexpr const char* scriptJSON =
    R"({"schemaVersion":2,"title":"Checkout demo","extra":1,)"
    R"("target":{"appBundleID":"com.example.shop","url":"https://shop.example/cart"},)"
    R"("beats":[{"id":"open","label":"Open cart","instruction":"Open the cart page",)"
    R"("estimatedDurationSeconds":4.5,"note":"ignored"},)"
    R"({"id":"pay","label":"Pay","instruction":"Press pay","expectedState":"Receipt shown",)"
    R"("estimatedDurationSeconds":0,"chapter":true,"zoom":"button"}]})";

TEST(VexelDemoScript, StoredFileHoldsOnlyTheKnownMembersSorted) {
    const VexelDemoScript script = decodeJSONText<VexelDemoScript>(scriptJSON);
    EXPECT_EQ(script.beats.size(), 2u);
    EXPECT_EQ(script.target.preset, std::nullopt);
    EXPECT_EQ(script.exportPlan, std::nullopt);
    // A zero estimate decodes; whether it is stored is the save's decision.
    EXPECT_EQ(script.beats[1].estimatedDurationSeconds, 0);
    // The stored form differs from the wire form: keys are sorted, the text is indented by two
    // spaces and ends with a newline. Slashes stay unescaped, and the beats keep their own order.
    // Absent members such as preset leave no line, and the zero estimate is written as 0.0.
    EXPECT_EQ(packageJSONTextOf(script), R"({
  "beats": [
    {
      "estimatedDurationSeconds": 4.5,
      "id": "open",
      "instruction": "Open the cart page",
      "label": "Open cart"
    },
    {
      "chapter": true,
      "estimatedDurationSeconds": 0.0,
      "expectedState": "Receipt shown",
      "id": "pay",
      "instruction": "Press pay",
      "label": "Pay",
      "zoom": "button"
    }
  ],
  "schemaVersion": 2,
  "target": {
    "appBundleID": "com.example.shop",
    "url": "https://shop.example/cart"
  },
  "title": "Checkout demo"
}
)");
    VexelDemoScript withExport = script;
    withExport.target.preset = "hd720p";
    withExport.exportPlan = VexelDemoScript::Export{"/m/demo.mp4", std::nullopt};
    expectWireGolden(withExport.target,
                     R"({"appBundleID":"com.example.shop","url":"https://shop.example/cart",)"
                     R"("preset":"hd720p"})");
    expectWireGolden(*withExport.exportPlan, R"({"outputPath":"/m/demo.mp4"})");
    EXPECT_EQ(decodeJSONText<VexelDemoScript>(wireJSONText(withExport)), withExport);
    // The member exportPlan is named export in the JSON; export is a keyword in C++ and cannot
    // name a member.
    EXPECT_NE(wireJSONText(withExport).find(R"("export":{"outputPath":"/m/demo.mp4"})"),
              std::string::npos);
}

TEST(VexelDemoScript, TargetRefusesUnknownMembersBeforeAnythingElse) {
    struct Row {
        const char* target;
        const char* message;
    };
    // The first key differs from appBundleID only in the case of its last letter; the check names
    // it instead of dropping it like the unknown members of a script.
    const Row rows[] = {
        {R"({"appBundleId":"com.example.shop","url":"u"})",
         "Unknown demo target field(s): appBundleId. Use appBundleID, url, and preset."},
        // Sorted, and checked before the missing url.
        {R"({"zeta":1,"appBundleID":"a","alpha":true})",
         "Unknown demo target field(s): alpha, zeta. Use appBundleID, url, and preset."},
    };
    for (const Row& row : rows) {
        // The target is decoded inside a whole script, so that the error's coding path has a key
        // to show: target.
        const std::string text =
            std::string(R"({"schemaVersion":2,"title":"t","beats":[],"target":)") + row.target +
            "}";
        try {
            decodeJSONText<VexelDemoScript>(text);
            ADD_FAILURE() << row.target;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(e.debugDescription, row.message);
            EXPECT_EQ(codingPathText(e.codingPath), "target");
        }
    }
    // With no unknown member, the target goes on to the ordinary check, where the missing url is
    // reported.
    EXPECT_EQ(decodingFailure<VexelDemoScript::Target>(R"({"appBundleID":"a"})"),
              DecodingError::Kind::keyNotFound);
    // Of the members a beat needs, only the estimate is missing; a zero would do, as above.
    EXPECT_EQ(decodingFailure<VexelDemoScript::Beat>(R"({"id":"a","label":"l","instruction":"i"})"),
              DecodingError::Kind::keyNotFound);
    // A key made from an index carries the number twice, as the text 3 and as the integer 3.
    EXPECT_EQ(VexelDemoScript::Target::AnyCodingKey::indexed(3),
              (VexelDemoScript::Target::AnyCodingKey{"3", 3}));
}

TEST(VexelDemoScriptResult, GoldenWireText) {
    // The record carries the count as given; there is no script here for it to agree with.
    expectWireGolden(VexelDemoScriptResult{demoSummary(), "/m/Demo.vexelo/demo.script.json", 3},
                     R"({"summary":)" + summaryText() +
                         R"(,"scriptPath":"/m/Demo.vexelo/demo.script.json","beatCount":3})");
}

}  // namespace
}  // namespace agent_operation_results_tests
}  // namespace vexelo
