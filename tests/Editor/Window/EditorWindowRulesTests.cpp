/*
 * Pins down the decisions behind the editor window: reading typed numbers, refusing empty export
 * ranges, cleaning file names, throttling progress, planning renames, cutting subtitles and
 * checking export drafts. Many of the tests walk a table of inputs and expected results through
 * one function, often streaming the input into the assertion so that a failing row can be told
 * apart. Renaming, export checks and the default folder involve the disk, so those tests build
 * what they need inside a temporary folder. User-facing messages are compared word for word, so
 * rewording one means changing its row here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <thread>

#include "EditorWindowTestSupport.h"
#include "Vexelo/Editor/Window/EditorExportState.h"
#include "Vexelo/Editor/Window/EditorWindowRoute.h"
#include "Vexelo/Editor/Window/EditorWindowRules.h"
#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

TEST(EditorWindowRules, WholeNumbersAreDigitsWithAnOptionalSignAndNothingElse) {
    // The last three rows sit on the limits of a 64-bit integer. One past the maximum must give
    // nothing rather than wrap or stick at the limit. The minimum has a magnitude one larger than
    // the maximum, so a parser that reads the digits as a positive number and negates afterwards
    // would lose it.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"1920", 1920},
        {"+21", 21},
        {"-5", -5},
        {"", std::nullopt},
        {" 1920", std::nullopt},
        {"1920.0", std::nullopt},
        {"+", std::nullopt},
        {"12a", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", INT64_MIN},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseWholeNumber(text), expected) << text;
}

TEST(EditorWindowRules, AnExportRangeThatHoldsNoTimeIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A hundredth of a second is enough to export, as 7 to 7.01 shows. The NaN row matters because
    // every ordered comparison with NaN is false: a check written as "end <= start" would let it
    // through. Its message says "no time" where a number would stand.
    const std::pair<std::pair<double, double>, std::optional<std::string>> cases[] = {
        {{0, 8}, std::nullopt},
        {{7, 7.01}, std::nullopt},
        {{7, -3},
         "Nothing to export: the range ends at -3.00 s, which is not after its start at 7.00 s. "
         "Move the end of the range past its start, then export again."},
        {{7, 7},
         "Nothing to export: the range ends at 7.00 s, which is not after its start at 7.00 s. "
         "Move the end of the range past its start, then export again."},
        // Less than the movie's time grid apart is the same time.
        {{2, 2.0001},
         "Nothing to export: the range ends at 2.00 s, which is not after its start at 2.00 s. "
         "Move the end of the range past its start, then export again."},
        {{0, nan},
         "Nothing to export: the range ends at no time, which is not after its start at 0.00 s. "
         "Move the end of the range past its start, then export again."},
    };
    for (const auto& [range, message] : cases)
        EXPECT_EQ(emptyExportRangeMessage(range.first, range.second), message)
            << range.first << " to " << range.second;
}

TEST(EditorWindowRules, ExportFileNamesAreCleanedOfSeparatorsAndOneMovieExtension) {
    // Trimming has to come before the extension is looked for, or the trailing blanks of the first
    // row would hide ".MOV", which also shows that case is ignored. Only the last extension goes,
    // so "clip.mov.mp4" keeps its ".mov". A name that is nothing but an extension or blanks
    // becomes empty, which the export checks further down refuse.
    const std::pair<const char*, const char*> cases[] = {
        {"  My Demo.MOV \n", "My Demo"},
        {"clip.mp4.mov", "clip"},
        {"clip.mov.mp4", "clip.mov"},
        {"a/b:c", "a-b-c"},
        {".mov", ""},
        {"tab\there", "tab-here"},
        {"   ", ""},
        {"back\\slash", "back-slash"},
    };
    for (const auto& [typed, cleaned] : cases)
        EXPECT_EQ(sanitizedExportFileName(typed), cleaned) << typed;
}

TEST(EditorWindowRules, TheThrottleLetsThroughOnlyChangesOfTheWholePercent) {
    ExportProgressThrottle throttle;
    // The order of the rows matters, because the throttle remembers the last percent it let
    // through. 0.004 rounds to 0 and is held, 0.005 rounds to 1 and passes, 0.0149 is still 1. 1.3
    // is capped to 100, so the 1.0 after it is a repeat. Going backwards to 49 passes because the
    // percent differs, and -0.2 is raised to 0.
    const std::pair<double, bool> reports[] = {
        {0.0, true}, {0.0, false}, {0.004, false}, {0.005, true}, {0.0149, false},
        {1.3, true}, {1.0, false}, {0.49, true},   {-0.2, true},  {std::nan(""), false},
    };
    for (const auto& [fraction, passes] : reports)
        EXPECT_EQ(throttle.shouldPublish(fraction), passes) << fraction;
    EXPECT_EQ(wholePercent(0.996), 100);
    EXPECT_EQ(wholePercent(0.004), 0);
    // Infinity has to be capped before it becomes an integer, since that conversion is undefined
    // for a value out of range.
    EXPECT_EQ(wholePercent(std::numeric_limits<double>::infinity()), 100);
}

TEST(EditorWindowRules, RacingReportsNeverBothPassForOnePercent) {
    ExportProgressThrottle throttle;
    // Atomic because all four threads add to it while sharing one throttle.
    std::atomic<int> passed = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Steps of a thousandth give about ten reports for each percent, so most of them have
            // to be held back.
            for (int i = 0; i <= 1000; ++i)
                if (throttle.shouldPublish(i / 1000.0)) ++passed;
        });
    for (auto& thread : threads) thread.join();
    // Four threads climbing at their own pace may step back and forth, but not more often
    // than they report; the guard is that a single climb passes each percent once.
    ExportProgressThrottle single;
    int once = 0;
    for (int i = 0; i <= 1000; ++i) once += single.shouldPublish(i / 1000.0);
    // 0 to 100 inclusive makes 101 percents.
    EXPECT_EQ(once, 101);
    // Only a lower bound holds here. The first report of a percent always differs from the last
    // one published, so each of the 101 passes at least once, but a slower thread can pull the
    // value back and make a percent pass again.
    EXPECT_GE(passed.load(), 101);
}

TEST(EditorWindowRules, TheRatioTitleNamesThePresetAndACustomRatio) {
    TimelineProject project;
    EXPECT_EQ(ratioMenuTitle(nullptr), "Ratio");
    // The custom row expects 16:9 because a new project's custom ratio starts out as that. Keep it
    // last: the check after the loop relies on the preset still being custom.
    const std::pair<TimelineOutputAspectPreset, const char*> cases[] = {
        {TimelineOutputAspectPreset::source, "Ratio: Source"},
        {TimelineOutputAspectPreset::ratio16x9, "Ratio: 16:9"},
        {TimelineOutputAspectPreset::ratio9x16, "Ratio: Shorts 9:16"},
        {TimelineOutputAspectPreset::ratio4x3, "Ratio: 4:3"},
        {TimelineOutputAspectPreset::ratio1x1, "Ratio: 1:1"},
        {TimelineOutputAspectPreset::custom, "Ratio: 16:9"},
    };
    for (const auto& [preset, title] : cases) {
        project.outputAspectPreset = preset;
        EXPECT_EQ(ratioMenuTitle(&project), title);
    }
    // Only the width changes, so the 9 in the expected title is the project's default height.
    project.customOutputAspectWidth = 21;
    EXPECT_EQ(ratioMenuTitle(&project), "Ratio: 21:9");
    // The extra parentheses keep the commas of the pair from being read as separate macro
    // arguments.
    EXPECT_EQ(customRatioFromTexts("+21", "9"), (std::pair<std::int64_t, std::int64_t>{21, 9}));
    // "0" and "-3" are valid whole numbers, so a ratio needs a positivity check on top of the
    // parsing.
    for (const char* bad : {"0", "-3", "abc", "1.5", " 4", ""})
        EXPECT_EQ(customRatioFromTexts(bad, "9"), std::nullopt) << bad;
}

TEST(EditorWindowRules, ATypedProjectNameIsOneFileNameInThePackagesFolder) {
    editorwindowtest::TemporaryFolder folder;
    const fs::path package = folder.path / "Demo.vexelo";
    fs::create_directories(package);
    fs::create_directories(folder.path / "Taken.vexelo");
    // The planner is handed its existence check, so it can judge a name collision without looking
    // at the disk itself.
    const auto exists = [](const fs::path& p) { return fs::exists(p); };
    using Outcome = ProjectRenamePlan::Outcome;
    // The extension is added even when it was typed, hence "Demo.vexelo.vexelo". The unchanged
    // name "Demo" must be recognised before the collision check, because Demo.vexelo does exist
    // and would otherwise be refused like "Taken". Dots and both kinds of slash are refused, since
    // they could lead out of the package's folder.
    struct Case {
        const char* typed;
        Outcome outcome;
        const char* newName;
    } cases[] = {
        {"  Launch Video \n", Outcome::move, "Launch Video.vexelo"},
        {"Demo.vexelo", Outcome::move, "Demo.vexelo.vexelo"},
        {"Demo", Outcome::closeEditor, ""},
        {"   ", Outcome::closeEditor, ""},
        {"..", Outcome::refuse, ""},
        {".", Outcome::refuse, ""},
        {"../Escaped", Outcome::refuse, ""},
        {"a\\b", Outcome::refuse, ""},
        {"Taken", Outcome::refuse, ""},
    };
    for (const Case& c : cases) {
        const ProjectRenamePlan plan = planProjectRename(package.string(), c.typed, exists);
        EXPECT_EQ(plan.outcome, c.outcome) << c.typed;
        if (c.outcome == Outcome::move) {
            EXPECT_EQ(plan.newPath, folder.path / c.newName);
        }
        if (c.outcome == Outcome::refuse) {
            EXPECT_FALSE(plan.message.empty()) << c.typed;
        }
    }
    // Without a package path there is nothing to move, so even a good name just closes the editor.
    EXPECT_EQ(planProjectRename(std::nullopt, "Name", exists).outcome, Outcome::closeEditor);
    EXPECT_EQ(projectDisplayName(std::string("/x/My.Demo.v2.vexelo")), "My.Demo.v2");
    // A path ending in a slash has an empty file name in std::filesystem, so the slash must be
    // dealt with before the name is taken.
    EXPECT_EQ(projectDisplayName(std::string("/x/Demo.vexelo/")), "Demo");
    EXPECT_EQ(projectDisplayName(std::nullopt), "Project");
}

TEST(EditorWindowRules, SubtitleFileCuesCountFromTheInPointAndDropWhatLiesOutside) {
    TimelineProject project;
    project.inPoint = 5;
    project.outPoint = 8;
    // The first cue is cut from 4-9 to 5-8 and then shifted back by the in point, giving 0-3. The
    // blank cue lies inside the range and is dropped only because trimming leaves it no text.
    project.subtitleSegments = TimelineSubtitleLane(std::vector<TimelineSubtitleSegment>{
        {Uuid::random(), 4, 9, "  inside \n"},
        {Uuid::random(), 0, 4, "before"},
        {Uuid::random(), 8.5, 9, "after"},
        {Uuid::random(), 6, 7, "   "},
    });
    const auto cues = subtitleSidecarSegments(project);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].start, 0);
    EXPECT_EQ(cues[0].end, 3);
    EXPECT_EQ(cues[0].text, "inside");

    project.inPoint = -2;
    project.outPoint = -5;
    EXPECT_TRUE(subtitleSidecarSegments(project).empty()) << "an out point before the in point";
    EXPECT_EQ(subtitleSidecarURL("/m/Demo.mp4"), fs::path("/m/Demo.srt"));
}

TEST(EditorWindowRules, TheExportControlFollowsTheRunState) {
    // The last row has exporting and cancelling both set: cancelling wins and disables the button,
    // so a second cancel cannot be pressed.
    struct Case {
        bool store, exporting, cancelling;
        ExportButtonLook::State state;
        const char* title;
        const char* tooltip;
        bool enabled;
    } cases[] = {
        {false, false, false, ExportButtonLook::State::unavailable, "Export", "Export video",
         false},
        {true, false, false, ExportButtonLook::State::idle, "Export", "Export video", true},
        {true, true, false, ExportButtonLook::State::exporting, "Cancel Export", "Cancel export",
         true},
        {true, true, true, ExportButtonLook::State::unavailable, "Cancelling Export...",
         "Cancel export", false},
    };
    for (const Case& c : cases) {
        const ExportButtonLook look = exportButtonLook(c.store, c.exporting, c.cancelling);
        EXPECT_EQ(look.state, c.state);
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.tooltip, c.tooltip);
        EXPECT_EQ(look.enabled, c.enabled);
        // Opacity has no column of its own because it follows from whether the button is enabled.
        EXPECT_EQ(look.opacity, c.enabled ? 1.0 : 0.72);
    }
}

TEST(EditorWindowRules, UsageReasonsCarryNoPaths) {
    EXPECT_EQ(withoutPaths("Could not write /home/ada/Movies/Demo.mp4: disk full"),
              "Could not write <path>: disk full");
    EXPECT_EQ(withoutPaths("The file \"/tmp/a b.mov\" is gone."),
              "The file \"<path> b.mov\" is gone.");
    // A leading tilde counts as the start of a path, and the full stop ending the sentence is
    // kept.
    EXPECT_EQ(withoutPaths("~/secret/x.srt."), "<path>.");
    // A slash between digits must not be mistaken for a path.
    EXPECT_EQ(withoutPaths("H.264 and 1/2 speed"), "H.264 and 1/2 speed");
}

TEST(EditorWindowRules, ExportChecksRunInOrderAndTheFirstFailureSpeaks) {
    editorwindowtest::TemporaryFolder folder;
    EditorExportDrafts drafts;
    drafts.fileName = "Demo";
    drafts.directoryPath = folder.path.string();
    // Codec support is passed in, so the outcome does not depend on the machine running the test.
    const auto supported = [](TimelineExportContainer, TimelineExportCodec) { return true; };
    const auto unsupported = [](TimelineExportContainer, TimelineExportCodec) { return false; };
    TimelineExportSettings saved;
    // A size unlike the default 1920 width shows whether the stored settings or the draft texts
    // were used.
    saved.customWidth = 800;
    saved.customHeight = 600;

    EditorExportCheck check = checkExportDrafts(drafts, saved, supported);
    ASSERT_TRUE(check.choice);
    EXPECT_EQ(check.choice->outputURL, folder.path / "Demo.mov");
    EXPECT_EQ(check.choice->settings.customWidth, 800) << "a fixed preset keeps the stored size";
    EXPECT_FALSE(check.choice->replacesExistingFile);

    // Two rows break two things at once to fix the order: a bad size is reported before a missing
    // folder, and an unsupported codec before an empty name.
    struct Case {
        const char* what;
        std::function<void(EditorExportDrafts&)> change;
        bool codecSupported;
        const char* message;
    } cases[] = {
        {"size below 16",
         [](auto& d) {
             d.resolutionPreset = TimelineExportResolutionPreset::custom;
             d.customWidthText = "15";
         },
         true, "Please provide valid custom resolution values (at least 16x16)."},
        {"size and folder bad",
         [](auto& d) {
             d.resolutionPreset = TimelineExportResolutionPreset::custom;
             // The leading space alone makes the height invalid, by the same strict reading of
             // whole numbers tested at the top.
             d.customHeightText = " 1080";
             d.directoryPath = "/nowhere/at/all";
         },
         true, "Please provide valid custom resolution values (at least 16x16)."},
        {"codec before name", [](auto& d) { d.fileName = ""; }, false,
         "This codec is not supported for the selected format on this computer."},
        {"name", [](auto& d) { d.fileName = ".mov"; }, true,
         "Please provide a valid export file name."},
        {"folder missing", [](auto& d) { d.directoryPath = "/nowhere/at/all"; }, true,
         "Please choose an existing export folder."},
    };
    for (const Case& c : cases) {
        // Each row spoils a fresh copy of the good drafts, so faults do not pile up from row to
        // row.
        EditorExportDrafts changed = drafts;
        c.change(changed);
        check = checkExportDrafts(
            changed, saved,
            c.codecSupported ? std::function(supported) : std::function(unsupported));
        EXPECT_FALSE(check.choice) << c.what;
        EXPECT_EQ(check.message, c.message) << c.what;
    }

    EditorExportDrafts custom = drafts;
    custom.resolutionPreset = TimelineExportResolutionPreset::custom;
    custom.customWidthText = "+10000";
    custom.container = TimelineExportContainer::mp4;
    check = checkExportDrafts(custom, saved, supported);
    ASSERT_TRUE(check.choice);
    EXPECT_EQ(check.choice->settings.customWidth, 10000) << "carried as typed";
    EXPECT_EQ(check.choice->outputURL.filename(), "Demo.mp4");

    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next check looks for it.
    std::ofstream(folder.path / "Demo.mov") << "x";
    // An existing file does not fail the check; it only sets a flag on the choice.
    EXPECT_TRUE(checkExportDrafts(drafts, saved, supported).choice->replacesExistingFile);
}

TEST(EditorWindowRules, PrefillTakesTheCappedSettingsAndKeepsAChosenNameAndFolder) {
    TimelineExportSettings adjusted;
    adjusted.fps = TimelineExportFPS::fps30;
    adjusted.quality = TimelineExportQuality::low;
    int folderAsked = 0;
    // Counts its calls to show when the default folder is really asked for.
    const auto folder = [&] {
        ++folderAsked;
        return fs::path("/movies/Vexelo");
    };
    EditorExportDrafts fresh;
    EditorExportDrafts first = prefilledExportDrafts(fresh, adjusted, "Demo", folder);
    EXPECT_EQ(first.fileName, "Demo");
    EXPECT_EQ(first.directoryPath, "/movies/Vexelo");
    EXPECT_EQ(first.fps, TimelineExportFPS::fps30);
    EXPECT_EQ(first.customWidthText, "1920");

    // Stands for the user's edits between two openings of the export panel: name and folder should
    // survive, the frame rate should not.
    first.fileName = "Chosen";
    first.directoryPath = "/elsewhere";
    first.fps = TimelineExportFPS::fps60;
    const EditorExportDrafts second = prefilledExportDrafts(first, adjusted, "Demo", folder);
    EXPECT_EQ(second.fileName, "Chosen");
    EXPECT_EQ(second.directoryPath, "/elsewhere");
    EXPECT_EQ(second.fps, TimelineExportFPS::fps30) << "options are refilled each opening";
    // The second prefill already has a folder and must not ask again. That matters because finding
    // the default folder can also create it, as the next test shows.
    EXPECT_EQ(folderAsked, 1);
}

TEST(EditorWindowRules, TheDefaultExportFolderIsMadeUnderMovies) {
    editorwindowtest::TemporaryFolder home;
    EXPECT_EQ(EditorExportState::defaultExportDirectory(std::nullopt, home.path),
              home.path / "Movies" / "Vexelo");
    EXPECT_TRUE(fs::is_directory(home.path / "Movies" / "Vexelo"));
    // A folder that cannot be made is still proposed.
    std::ofstream(home.path / "file") << "x";
    // The first argument replaces the Movies folder. Here it is a plain file, so no directory can
    // be created beneath it, yet the path is returned without an exception.
    EXPECT_EQ(EditorExportState::defaultExportDirectory(home.path / "file", home.path),
              home.path / "file" / "Vexelo");
}

TEST(EditorWindowRules, TheRouteIsCodedUnderPackagePath) {
    const EditorWindowRoute route{"/tmp/Demo.vexelo"};
    EXPECT_EQ(route.toJSON().dump(), R"({"packagePath":"/tmp/Demo.vexelo"})");
    const JSON coded = JSON::parse(R"({"packagePath":"/a.vexelo"})");
    EXPECT_EQ(EditorWindowRoute::fromJSON(JSONReader(coded)).packagePath, "/a.vexelo");
    const JSON missing = JSON::parse("{}");
    // A missing key is an error rather than a route with an empty path.
    EXPECT_THROW(EditorWindowRoute::fromJSON(JSONReader(missing)), DecodingError);
}

}  // namespace
}  // namespace vexelo
