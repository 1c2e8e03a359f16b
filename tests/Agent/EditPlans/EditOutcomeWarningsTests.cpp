// What the store made of a plan's clip edits, told to the agent: a split it skipped, a trim it
// stopped at the end of the media, a sound that a retime or ripple left short of the project's
// end; and the music choice checked against the catalogue and read back from the timeline.
// Plans are applied to a store as the bridge hands them over, and the timeline read back.

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "EditPlanTesting.h"
#include "EditorFixtures.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Protocol/Agent/VexelTimelineSnapshot.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace edit_outcome_tests {

using fixtures::EditorFixture;
using fixtures::makeEditorFixture;
using test::planOf;

// The music clip is recognised by this path, not by an id. The addAudioClip plans below spell the
// same path out in their JSON, so both must change together.
constexpr const char* musicPath = "assets/audio-music.wav";

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// One text per line, used to print the warnings when a check fails and to search all of them at
// once.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += text + "\n";
    return all;
}

// Two styles, the first with two tracks. The expected messages list "lofi" before "ambient", the
// order of styleIDs here and not the alphabetical one, so reordering these entries breaks the
// texts compared below.
std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog() {
    auto catalog = std::make_shared<TimelineBackgroundMusicCatalogIndex>();
    catalog->styleIDs = {"lofi", "ambient"};
    catalog->defaultStyleID = "lofi";
    catalog->trackStyleIDs = {
        {"lofi-dusk", "lofi"}, {"lofi-rain", "lofi"}, {"ambient-drift", "ambient"}};
    return catalog;
}

// GoogleTest builds a new fixture object for each test, so a test may change f.project freely.
// Such changes must come before store() is called, since the store is built from the project as it
// is at that moment. Results are then read from the store's own project(), not from f.project.
class EditOutcomes : public ::testing::Test {
protected:
    EditorFixture f = makeEditorFixture();  // 20 s; screen 0…8 and 10…20, microphone 0…20

    // Its redactions applied, so that answers warn only of what is under test.
    EditOutcomes() { f.project.redactionSettings.isEnabled = true; }

    // The catalogue goes in through the environment. The music tests need it there, because their
    // refusals and warnings quote its styles and tracks.
    std::unique_ptr<TimelineEditorStore> store(const TimelineProject& project) {
        TimelineEditorStoreEnvironment environment;
        environment.musicCatalog = musicCatalog();
        return std::make_unique<TimelineEditorStore>(project, environment);
    }

    // A 40 s music file imported at 0 on the 20 s project, as the asset import places it: cut
    // at the project's end.
    Uuid importMusic(TimelineEditorStore& target) {
        // The take's duration is the length of the file, not of the clip it becomes. On a 20 s
        // project the clip ends at 20, which leaves another 20 s of file for a later trim to
        // uncover.
        TimelineVuzTake take;
        take.mediaRelativePath = musicPath;
        take.start = 0;
        take.duration = 40;
        // Applied to the store directly and not through a plan, so the import gives no plan answer
        // whose warnings could mix with those under test.
        EXPECT_TRUE(target.apply(TimelineEditOperation::AddVuzTake{.value = take}));
        return musicClip(target.project())->id;
    }

    // Gives the first clip that plays the music file, or null when there is none. The pointer
    // leads into the project's own clip list, so it must not be kept across an edit; the tests
    // look the clip up again after each plan.
    static const TimelineTrackClip* musicClip(const TimelineProject& project) {
        for (const TimelineTrackClip& clip : project.trackClips)
            if (clip.mediaRelativePath == musicPath) return &clip;
        return nullptr;
    }

    // Runs the operations as one plan, in the order given, and returns the answer an agent would
    // get. The operations are views, so their strings must live until the call returns. Strings
    // joined inside the call's braces do, since temporaries last to the end of the full
    // expression.
    static VexelEditPlanPreview apply(TimelineEditorStore& target,
                                      const std::vector<std::string_view>& operations) {
        return applyEditPlan(planOf(operations), target, "session:1", "session", false);
    }

    // Reads the project back in the form the agent sees. The callback returns as many asterisks as
    // the text has characters; the unary plus turns the lambda into a plain function pointer,
    // which is possible because it captures nothing.
    static VexelTimelineSnapshot timeline(const TimelineEditorStore& target) {
        return makeTimelineSnapshot(
            target.project(), "session:1", "session", true, true, false, {},
            +[](std::string_view text) { return std::string(text.size(), '*'); });
    }
};

// ---- Lengthening a clip keeps its speed ---------------------------------------------------

TEST_F(EditOutcomes, LengtheningImportedMusicPlaysMoreOfTheFileAtItsSpeed) {
    auto target = store(f.project);
    const Uuid music = importMusic(*target);
    const std::string id = music.uuidString();
    // The starting point the rest relies on: the clip is cut at 20 although its file runs to 40,
    // so there is media left to play.
    ASSERT_EQ(musicClip(target->project())->end, 20);

    // The order matters. The project grows to 30 first, so the trim to 26 in the same plan has
    // room; on a 20 s project the edge would be stopped at 20.
    const VexelEditPlanPreview lengthened = apply(
        *target, {R"({"type":"setProjectLength","duration":30})",
                  R"({"type":"updateClip","clipID":")" + id + R"(","end":26,"mode":"trimEnd"})"});
    EXPECT_EQ(lengthened.warnings, std::vector<std::string>{});
    const VexelTimelineSnapshot read = timeline(*target);
    const auto clip =
        std::find_if(read.clips.begin(), read.clips.end(),
                     [&](const VexelTimelineClipSnapshot& c) { return c.id == music; });
    ASSERT_NE(clip, read.clips.end());
    EXPECT_EQ(std::pair(clip->start, clip->end), std::pair(0.0, 26.0));
    // The range read from the file must grow along with the clip. Had the old 20 s been stretched
    // over 26 s instead, sourceEnd would still be 20 and the speed about 0.77.
    EXPECT_EQ(std::pair(clip->sourceStart, clip->sourceEnd), std::pair(0.0, 26.0));
    // The speed the timeline reports is the speed it plays at: one second of file a second.
    EXPECT_EQ(clip->speed, 1);
    EXPECT_EQ((clip->sourceEnd - clip->sourceStart) / (clip->end - clip->start), 1);

    // Past the end of the file the edge stops where the file does, and the agent is told.
    const VexelEditPlanPreview past = apply(
        *target, {R"({"type":"setProjectLength","duration":50})",
                  R"({"type":"updateClip","clipID":")" + id + R"(","end":48,"mode":"trimEnd"})"});
    // The requested 48 lies inside the 50 s project, so the project's end is not what stops it.
    // The clip starts at 0 and reads the file from 0, so the 40 s file runs out at 40.
    EXPECT_EQ(past.warnings,
              std::vector<std::string>{"updateClip.end 48.00 s was changed to 40.00 s: its media "
                                       "ends 40.00 s into the file."});
    // Looked up afresh, because the plan has edited the clip list since the last lookup.
    const TimelineTrackClip* stopped = musicClip(target->project());
    EXPECT_EQ(std::pair(stopped->end, stopped->sourceEnd), std::pair(40.0, 40.0));
    EXPECT_EQ(stopped->speed, 1);
}

// Three trims run on one store, each starting from what the one before left. The first is stopped
// by a neighbour, the second by the project and the media at once, and the third by nothing, so it
// must stay silent.
TEST_F(EditOutcomes, ARangeEditStoppedByTheProjectOrANeighbourSaysWhich) {
    auto target = store(f.project);
    const std::string screenA = f.screenClipA.uuidString();
    // Screen A is 0…8 and the next screen clip starts at 10.
    VexelEditPlanPreview answer = apply(*target, {R"({"type":"updateClip","clipID":")" + screenA +
                                                  R"(","end":12,"mode":"trimEnd"})"});
    EXPECT_EQ(answer.warnings,
              std::vector<std::string>{"updateClip.end 12.00 s was changed to 10.00 s: the next "
                                       "clip on track 'screen' starts there."});
    const std::string screenB = f.screenClipB.uuidString();
    answer = apply(*target, {R"({"type":"updateClip","clipID":")" + screenB +
                             R"(","end":25,"mode":"trimEnd"})"});
    // Both limits fall at 20 s, and one warning names them together. That matters to the agent:
    // lengthening the project alone would not free this edge, as the media ends there too.
    EXPECT_EQ(answer.warnings,
              std::vector<std::string>{"updateClip.end 25.00 s was changed to 20.00 s: the "
                                       "project ends at 20.00 s (lengthen it with "
                                       "setProjectLength first), and its media ends 20.00 s "
                                       "into the file."});
    // A trim inside the clip's own range is what was asked for: nothing to tell.
    answer = apply(*target, {R"({"type":"updateClip","clipID":")" + screenB +
                             R"(","end":18,"mode":"trimEnd"})"});
    EXPECT_EQ(answer.warnings, std::vector<std::string>{});
}

// ---- Splits the store skipped -------------------------------------------------------------

TEST_F(EditOutcomes, ASkippedSplitNamesItsTimeTheCutAndTheMinimum) {
    // All operations of a row go in as one plan, and the answer covers the whole plan. An earlier
    // split that prepares a cut must therefore give no warning of its own, or the count would be
    // off.
    struct Row {
        const char* name;
        std::vector<std::string> operations;
        // Parts every warning of the last operation holds, in order; none: no warning.
        std::vector<std::vector<std::string>> warnings;
    };
    const std::string screenB = f.screenClipB.uuidString();
    // The minimum distance is 0.25 s, measured to cuts and to both ends of the project. After a
    // cut at 14.5, a split at 14.7 is 0.2 s away and skipped, while one at 14.8 is 0.3 s away and
    // made. At 19.9 only 0.1 s remains before 20. A split on an existing cut, or outside the named
    // clip, is worded differently: it "made no cut" instead of being skipped.
    const Row rows[] = {
        {"a split 0.2 s after a cut",
         {R"({"type":"splitAllClips","time":14.5})", R"({"type":"splitAllClips","time":14.7})"},
         {{"splitAllClips at 14.70 s was skipped on tracks 'microphone', 'screen', 'webcam'",
           "0.20 s from the cut at 14.50 s", "at least 0.25 s"}}},
        {"a split 0.3 s after a cut is made",
         {R"({"type":"splitAllClips","time":14.5})", R"({"type":"splitAllClips","time":14.8})"},
         {}},
        {"a split by the project's end",
         {R"({"type":"splitAllClips","time":19.9})"},
         {{"splitAllClips at 19.90 s was skipped", "0.10 s from the project's end at 20.00 s"}}},
        {"a split by the project's start",
         {R"({"type":"splitAllClips","time":0.1})"},
         {{"skipped on tracks 'microphone', 'screen', 'webcam'",
           "from the project's start at 0.00 s"}}},
        {"a split at a cut already made",
         {R"({"type":"splitAllClips","time":14.5})", R"({"type":"splitAllClips","time":14.5})"},
         {{"splitAllClips at 14.50 s made no cut: there is a cut at that time already."}}},
        {"one clip split too near its start",
         {R"({"type":"splitClip","clipID":")" + screenB + R"(","time":10.1})"},
         {{"splitClip at 10.10 s was skipped on track 'screen'", "the cut at 10.00 s"}}},
        {"one clip split outside it",
         {R"({"type":"splitClip","clipID":")" + screenB + R"(","time":5})"},
         {{"splitClip at 5.00 s made no cut: clip " + screenB + " runs from 10.00 s to 20.00 s."}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new store per row, so that cuts made by one row are not there to be measured against
        // in the next.
        auto target = store(f.project);
        // Views into the row's own strings, which outlive the call.
        std::vector<std::string_view> texts(row.operations.begin(), row.operations.end());
        // Taken before the plan runs, so that the difference afterwards is the number of steps
        // this plan added.
        const std::size_t undoBefore = target->undoStack().size();
        const VexelEditPlanPreview answer = apply(*target, texts);
        // Stops here on a wrong count, since the loop below reads answer.warnings by the row's
        // indexes.
        ASSERT_EQ(answer.warnings.size(), row.warnings.size()) << joined(answer.warnings);
        for (std::size_t i = 0; i < row.warnings.size(); ++i)
            for (const std::string& part : row.warnings[i])
                EXPECT_TRUE(contains(answer.warnings[i], part)) << answer.warnings[i];
        // The answer's undo count agrees with what the store did.
        EXPECT_EQ(static_cast<std::size_t>(answer.undoStepCount),
                  target->undoStack().size() - undoBefore);
    }
}

// ---- Sounds a retime or ripple leaves behind ----------------------------------------------

TEST_F(EditOutcomes, ARetimeThatLeavesMusicShortOfTheEndNamesItsClipAndTrack) {
    struct Row {
        const char* name;
        // Applied before the music is imported.
        std::vector<std::string> before;
        std::string operation;
        // The project's duration after the operation. It is compared with musicEnd to decide
        // whether a warning is due.
        double newEnd;
        // Where the music then ends; a warning is expected when that is short of the end.
        double musicEnd;
    };
    const std::string screenB = f.screenClipB.uuidString();
    const std::string slowDown =
        R"({"type":"setClipSpeed","clipID":")" + screenB + R"(","speed":0.5})";
    // Screen B runs from 10 to 20. At half speed it lasts 20 s, so the project ends at 30 while
    // the music stays at 20. In the second row double speed first cuts the project to 15, the
    // music is imported against that end, and returning to speed 1 moves the end back to 20
    // without it. The frame hold adds 1 s to both, giving 21. In the last row the music still
    // reaches 20, so the project does not get shorter.
    const Row rows[] = {
        {"a slow-down of the screen", {}, slowDown, 30, 20},
        {"a speed-up taken back after the music came in",
         {R"({"type":"setClipSpeed","clipID":")" + screenB + R"(","speed":2})"},
         R"({"type":"setClipSpeed","clipID":")" + screenB + R"(","speed":1})",
         20,
         15},
        {"a frame hold, which moves the music with everything else",
         {},
         R"({"type":"insertFrameHold","trackID":"screen","time":4,"duration":1})",
         21,
         21},
        {"a speed-up, which the music outlasts",
         {},
         R"({"type":"setClipSpeed","clipID":")" + screenB + R"(","speed":2})",
         20,
         20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject project = f.project;
        // The expected ends hold with this switched on: a speed change then moves the end of the
        // project as well as the clip.
        project.rippleOnSpeedChange = true;
        auto target = store(project);
        // Must run before the import. The second row depends on the music being cut at the end
        // which this plan has already moved.
        if (!row.before.empty())
            apply(*target, std::vector<std::string_view>(row.before.begin(), row.before.end()));
        importMusic(*target);
        const VexelEditPlanPreview answer = apply(*target, {row.operation});
        const TimelineProject& after = target->project();
        EXPECT_DOUBLE_EQ(after.duration, row.newEnd);
        // Takes the music clip that ends last, not the first one found as musicClip does, so the
        // check also holds if an edit leaves the music in several pieces.
        const TimelineTrackClip* last = nullptr;
        for (const TimelineTrackClip& clip : after.trackClips)
            if (clip.mediaRelativePath == musicPath && (!last || clip.end > last->end))
                last = &clip;
        ASSERT_NE(last, nullptr);
        EXPECT_DOUBLE_EQ(last->end, row.musicEnd);
        // The music reaches the end, as in the last two rows (21 of 21 and 20 of 20), so nothing
        // may be reported.
        if (row.musicEnd >= row.newEnd) {
            EXPECT_EQ(answer.warnings, std::vector<std::string>{});
            continue;
        }
        // Exactly one warning is expected, so naming another sound as well would fail. It has to
        // carry what the agent needs to act on: the clip's id, its track, the new end and the
        // operation that lengthens it.
        ASSERT_EQ(answer.warnings.size(), 1u) << joined(answer.warnings);
        EXPECT_TRUE(
            contains(answer.warnings[0], "Audio clip " + last->id.uuidString() +
                                             " on track 'vuz_audio' reached the project's end"))
            << answer.warnings[0];
        EXPECT_TRUE(
            contains(answer.warnings[0], fmt::format("before the new end ({:.2f} s)", row.newEnd)))
            << answer.warnings[0];
        EXPECT_TRUE(contains(answer.warnings[0], "updateClip mode trimEnd")) << answer.warnings[0];
    }
}

// ---- Placing a sound the project holds ----------------------------------------------------

// A package folder holding the imported music file; removed with the test.
class PackageWithMusic {
public:
    PackageWithMusic() {
        // mkdtemp writes the folder's real name over the X characters, so the pattern has to be a
        // string that can be modified. Each test thus gets a folder of its own, even when several
        // run at once.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vexelo-sound-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        std::filesystem::create_directories(m_root / "assets");
        // Just four bytes are written, though the plans state 40 s. The length used for the clip
        // comes from the plan's duration; the file needs to exist, not to play.
        std::ofstream(m_root / musicPath) << "RIFF";
    }
    // The error_code form reports a failed removal through its argument and not by an exception
    // for it, which matters because an exception leaving a destructor ends the program.
    ~PackageWithMusic() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    // The object owns its folder on disk. With a copy, the first of the two to be destroyed would
    // remove the folder while the other still used it.
    PackageWithMusic(const PackageWithMusic&) = delete;
    PackageWithMusic& operator=(const PackageWithMusic&) = delete;
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

TEST_F(EditOutcomes, AnImportedSoundIsPlacedByAPlanAndKeepsItsFileLength) {
    // Declared before the stores, so it is destroyed after them and the folder exists for as long
    // as plans are applied.
    const PackageWithMusic package;
    // Set before the store is made; the sound's path is relative to this folder.
    f.project.packageURL = package.root().string();
    auto target = store(f.project);
    const VexelEditPlanPreview placed =
        apply(*target, {R"({"type":"addAudioClip","path":"assets/audio-music.wav","duration":40,)"
                        R"("time":2})"});
    EXPECT_EQ(placed.operations,
              std::vector<std::string>{"Place sound assets/audio-music.wav at 2.00s"});
    const TimelineTrackClip* clip = musicClip(target->project());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->trackID, "vuz_audio");
    // Placed at 2 on a 20 s project, the 40 s sound has room for 18 s. It therefore ends at 20 and
    // reads the file from 0 to 18.
    EXPECT_EQ(std::pair(clip->start, clip->end), std::pair(2.0, 20.0));
    EXPECT_EQ(std::pair(clip->sourceStart, clip->sourceEnd), std::pair(0.0, 18.0));
    // Lengthened later, it plays on to the end of its file and no further.
    const VexelEditPlanPreview lengthened =
        apply(*target, {R"({"type":"setProjectLength","duration":60})",
                        R"({"type":"updateClip","clipID":")" + clip->id.uuidString() +
                            R"(","end":60,"mode":"trimEnd"})"});
    ASSERT_EQ(lengthened.warnings.size(), 1u);
    EXPECT_TRUE(contains(lengthened.warnings[0], "its media ends 40.00 s into the file"));
    // The project now ends at 60, so the file sets the limit: started at 2 and 40 s long, it ends
    // at 42.
    EXPECT_EQ(musicClip(target->project())->end, 42);

    // From a point inside the file.
    auto other = store(f.project);
    // Starting 30 s into the file leaves 10 s of sound, but from 15 there are just 5 s of project
    // left. The smaller wins, so the clip reads from 30 to 35.
    apply(*other, {R"({"type":"addAudioClip","path":"assets/audio-music.wav","duration":40,)"
                   R"("sourceStart":30,"time":15})"});
    EXPECT_EQ(
        std::pair(musicClip(other->project())->sourceStart, musicClip(other->project())->sourceEnd),
        std::pair(30.0, 35.0));
}

TEST_F(EditOutcomes, APlacementOutsideThePackageOrTheSoundIsRefused) {
    // The rows also pin the order of the checks. No assets/a.wav exists in the package, yet the
    // rows with a bad duration, sourceStart or time expect a message about that value, so the file
    // is looked for after these. A sourceStart equal to the duration is refused, as nothing would
    // be left to play. The last row names a folder that does exist, showing that the path must
    // lead to a file.
    const std::pair<std::string, std::string> rows[] = {
        {R"({"type":"addAudioClip","duration":4})", "Missing required string parameter 'path'."},
        {R"({"type":"addAudioClip","path":"../elsewhere.wav","duration":4})",
         "Parameter 'path' is invalid: "},
        {R"({"type":"addAudioClip","path":"assets/a.wav"})",
         "Missing valid number parameter 'duration'."},
        {R"({"type":"addAudioClip","path":"assets/a.wav","duration":0})",
         "addAudioClip.duration must be greater than 0."},
        {R"({"type":"addAudioClip","path":"assets/a.wav","duration":4,"sourceStart":4})",
         "addAudioClip.sourceStart must lie inside the sound, from 0 to its duration."},
        {R"({"type":"addAudioClip","path":"assets/a.wav","duration":4,"time":20})",
         "addAudioClip at 20.00s leaves no room before the project's end (20.00s)."},
        {R"({"type":"addAudioClip","path":"assets/a.wav","duration":4})",
         "Parameter 'path' is invalid: the package holds no file at 'assets/a.wav'."},
        {R"({"type":"addAudioClip","path":"assets","duration":4})",
         "Parameter 'path' is invalid: the package holds no file at 'assets'."},
    };
    const PackageWithMusic package;
    f.project.packageURL = package.root().string();
    for (const auto& [operation, message] : rows) {
        SCOPED_TRACE(operation);
        // Compiling is enough to refuse these plans, so no store is needed.
        const std::string failure = test::compileFailure(planOf({operation}), f.project);
        // Matched as a part of the message, because the row for the path outside the package gives
        // just its beginning.
        EXPECT_TRUE(contains(failure, message)) << failure;
    }
}

// ---- The music choice ---------------------------------------------------------------------

TEST_F(EditOutcomes, AMusicChoiceIsCheckedAgainstTheCatalogueAndReadBack) {
    auto target = store(f.project);
    // The catalogue as both refusals quote it, so that the agent can pick a valid name from the
    // message itself.
    const std::string listed = "lofi (lofi-dusk, lofi-rain); ambient (ambient-drift)";
    EXPECT_EQ(test::invalidRequestMessage(
                  [&] { apply(*target, {R"({"type":"setBackgroundMusic","style":"polka"})"}); }),
              "Edit plan operation 1 of 1 (setBackgroundMusic) failed: Unknown music style "
              "'polka'. Styles (with their tracks): " +
                  listed + ". Nothing was applied.");
    EXPECT_EQ(test::invalidRequestMessage([&] {
                  apply(*target,
                        {R"({"type":"setBackgroundMusic","trackID":"nonexistent-track"})"});
              }),
              "Edit plan operation 1 of 1 (setBackgroundMusic) failed: Unknown music track "
              "'nonexistent-track'. Tracks by style: " +
                  listed + ". Nothing was applied.");
    // Backs up the "Nothing was applied" of both messages: neither refused plan left an undo step.
    EXPECT_EQ(target->undoStack().size(), 0u);

    // A style alone is taken, with word that it plays nothing yet.
    VexelEditPlanPreview answer =
        apply(*target, {R"({"type":"setBackgroundMusic","style":"lofi"})"});
    EXPECT_EQ(answer.warnings,
              std::vector<std::string>{"setBackgroundMusic: a style alone plays no music; choose "
                                       "a trackID of 'lofi' as well (lofi-dusk, lofi-rain)."});

    // A track of another style than the one given wins, and says so.
    answer = apply(*target, {R"({"type":"setBackgroundMusic","style":"lofi",)"
                             R"("trackID":"ambient-drift","volume":0.3})"});
    EXPECT_EQ(answer.warnings,
              std::vector<std::string>{"setBackgroundMusic: track 'ambient-drift' is of style "
                                       "'ambient', so the style is 'ambient', not 'lofi'."});
    // Read back through the snapshot, to show that the style the warning announced is the one the
    // project now holds and the one the agent will see.
    const VexelTimelineSnapshot read = timeline(*target);
    ASSERT_TRUE(read.backgroundMusic);
    EXPECT_EQ(read.backgroundMusic->styleID, "ambient");
    EXPECT_EQ(read.backgroundMusic->trackID, "ambient-drift");
    EXPECT_DOUBLE_EQ(read.backgroundMusic->volume, 0.3);

    // Cleared, the choice reads back without a track.
    apply(*target, {R"({"type":"setBackgroundMusic","mode":"clear"})"});
    // Clearing removes the track but not the music entry, which is still there to be read.
    EXPECT_EQ(timeline(*target).backgroundMusic->trackID, std::nullopt);
}

TEST(EditOutcomeCatalogue, TheMusicRowNamesTheInstalledStylesAndTracks) {
    // Kept in a variable because describeOperations is handed a bare pointer to it, which must
    // stay valid during the call.
    const auto catalog = musicCatalog();
    const VexelOperationCatalog answer =
        describeOperations(std::vector<std::string>{"setBackgroundMusic"}, std::nullopt,
                           std::nullopt, "full", catalog.get());
    // This check and the next stop the test before an empty list or an absent optional is read.
    ASSERT_EQ(answer.operations.size(), 1u);
    ASSERT_TRUE(answer.operations[0].optional);
    const std::vector<VexelOperationParameter>& parameters = *answer.operations[0].optional;
    const auto style = std::find_if(parameters.begin(), parameters.end(),
                                    [](const auto& p) { return p.name == "style"; });
    ASSERT_NE(style, parameters.end());
    EXPECT_TRUE(
        contains(style->description, "lofi (lofi-dusk, lofi-rain); ambient (ambient-drift)"))
        << style->description;
    EXPECT_TRUE(contains(style->description, "A style alone plays no music."))
        << style->description;
    // Without a catalogue the row is the fixed one.
    EXPECT_EQ(describeOperations(std::vector<std::string>{"setBackgroundMusic"}, std::nullopt,
                                 std::nullopt, "full")
                  .operations[0],
              operationCatalogEntry(VexelEditPlanOperationType::setBackgroundMusic));
}

// ---- Regions outside the frame ------------------------------------------------------------

TEST_F(EditOutcomes, ARegionOutsideTheFrameIsMovedInWithAWarning) {
    auto target = store(f.project);
    VexelEditPlanPreview answer =
        apply(*target, {R"({"type":"insertManualRedaction","start":2,"end":4,)"
                        R"("region":{"x":1.2,"y":0.1,"width":0.3,"height":0.2}})"});
    // The region is moved, not shrunk. A width of 0.3 fits no further right than 1 - 0.3 = 0.7, so
    // x goes from 1.2 to 0.7 and the other three values stay.
    EXPECT_EQ(answer.warnings,
              std::vector<std::string>{"insertManualRedaction.region (x 1.2, y 0.1, width 0.3, "
                                       "height 0.2) was changed to (x 0.7, y 0.1, width 0.3, "
                                       "height 0.2): a region lies inside the frame, each value "
                                       "from 0 to 1."});
    answer = apply(*target, {R"({"type":"insertManualRedaction","start":2,"end":4,)"
                             R"("region":{"x":0.6,"y":0.1,"width":0.3,"height":0.2}})"});
    // 0.6 + 0.3 = 0.9 is still inside the frame, so the region is taken as given.
    EXPECT_EQ(answer.warnings, std::vector<std::string>{});
}

// ---- Redactions left off --------------------------------------------------------------------

TEST_F(EditOutcomes, APlanThatLeavesRedactionsOffSaysSoAsEveryAnswerDoes) {
    // The part of the warning that does not depend on how many redactions there are, so one search
    // serves all the answers below.
    constexpr std::string_view off = "but redaction is off";
    const auto warns = [&](const std::vector<std::string>& warnings) {
        return std::any_of(warnings.begin(), warnings.end(),
                           [&](const std::string& w) { return contains(w, off); });
    };
    // Takes back what the fixture's constructor switched on. This and the next line must come
    // before the store is made.
    f.project.redactionSettings.isEnabled = false;
    // Starts with no detections, so that the single insert below brings the count in the warning
    // to exactly 1.
    f.project.redactionDetections = {};
    auto target = store(f.project);
    const std::string_view insert = R"({"type":"insertManualRedaction","start":2,"end":4,)"
                                    R"("region":{"x":0.1,"y":0.1,"width":0.3,"height":0.2}})";
    // Previewed and applied, a redaction added while redaction is off is warned of, before the
    // project holds it and after.
    const VexelEditPlanPreview preview = previewEditPlan(planOf({insert}), *target, "s", "session");
    EXPECT_TRUE(warns(preview.warnings)) << joined(preview.warnings);
    EXPECT_TRUE(warns(preview.after.warnings));
    // Before the plan there is no redaction to leave uncovered, so the earlier state has nothing
    // to warn of.
    EXPECT_FALSE(warns(preview.before.warnings));
    const VexelEditPlanPreview applied = apply(*target, {insert});
    // A count of 1 after a preview and an apply of the same operation also shows that the preview
    // left the store unchanged.
    EXPECT_TRUE(contains(joined(applied.warnings), "The project holds 1 redaction, but"));
    EXPECT_TRUE(warns(applied.after.warnings));
    // A plan that changes nothing of it still says so; one that turns redaction on does not.
    const VexelEditPlanPreview unrelated = apply(*target, {R"({"type":"setPlayhead","time":3})"});
    // Moving the playhead touches no redaction, but the one inserted earlier is still held with
    // redaction off, so the answer and both its states warn.
    EXPECT_TRUE(warns(unrelated.warnings) && warns(unrelated.before.warnings) &&
                warns(unrelated.after.warnings));
    const VexelEditPlanPreview on =
        apply(*target, {R"({"type":"setRedactionSettings","enabled":true})"});
    EXPECT_FALSE(warns(on.warnings) || warns(on.after.warnings)) << joined(on.warnings);
    // The state before the plan still had redaction off, so its warning stays although the plan
    // has resolved it.
    EXPECT_TRUE(warns(on.before.warnings));
}

}  // namespace edit_outcome_tests
}  // namespace vexelo
