/*
 * Checks how a recorded project is cut into short windows, how each window is measured, and how
 * runs of windows turn into cut and speed-up suggestions. The first tests spell windows by hand
 * and skip the measuring; the next build small projects and read single windows by index. A
 * fixture then renders a real movie once and runs the picture measurement and the whole analysis
 * on it. Filler words are tested last and apart, since they come from transcript words and not
 * from windows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "Vexelo/Automation/Planning/TimelineSmartEditAnalyzer.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace smart_edit_analyzer_tests {

using Window = TimelineSmartEditAnalyzer::AnalysisWindow;

// Windows of 0.25 s spelled one letter each: 'e' semantic editor work (a speed-up window), 'p'
// a pointer-only window, 'k' sustained keys, '.' nothing (a pause window), 's' speech (neither).
std::vector<Window> spelled(const std::string& letters, double w = 0.25) {
    std::vector<Window> windows;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        Window window;
        window.start = static_cast<double>(k) * w;
        window.end = window.start + w;
        // The dot has no case of its own, so its window keeps the default measures and stands for
        // silence.
        switch (letters[k]) {
            case 'e':
                window.hasIDEActivity = window.hasSemanticIDEActivity = true;
                break;
            case 'p':
                window.hasPointerActivity = true;
                // Typing activity stays unset even with two keystrokes counted, so this window has
                // to qualify through the pointer and not as sustained typing.
                window.keyboardBurstCount = 2;
                break;
            case 'k':
                window.hasTypingActivity = true;
                window.keyboardBurstCount = 3;
                window.sustainedKeyboardCount = 6;
                break;
            case 's':
                window.hasSpeech = true;
                break;
        }
        windows.push_back(window);
    }
    return windows;
}

// Leaves out ids, texts and confidence so that tables can state just kind, span and speed. The
// defaulted comparison is exact on doubles, which works because multiples of 0.25 have exact
// binary values.
struct Outcome {
    TimelineAutoEditSuggestionKind kind;
    double start;
    double end;
    std::optional<double> speed;
    bool operator==(const Outcome&) const = default;
};

// Keeps the order it is given; a caller that expects time order has to sort first.
std::vector<Outcome> outcomes(const std::vector<TimelineAutoEditSuggestion>& suggestions) {
    std::vector<Outcome> out;
    for (const auto& s : suggestions) out.push_back({s.kind, s.start, s.end, s.suggestedSpeed});
    return out;
}

constexpr auto cut = TimelineAutoEditSuggestionKind::cut;
constexpr auto speedUp = TimelineAutoEditSuggestionKind::speedUp;

TEST(TimelineSmartEditAnalyzer, RunsOfWindowsBecomeSpeedUpsAndCuts) {
    struct Case {
        const char* name;
        std::string windows;
        std::vector<Outcome> result;
    };
    // Each letter is 0.25 s, so 16 letters make 4 s and 40 make 10 s, the lengths at which the
    // speed steps from 2 to 3 and from 3 to 4. The closing 's' windows end a run without starting
    // a pause.
    const Case cases[] = {
        {"three speed-up windows span 0.75 s", "eeesss", {{speedUp, 0, 0.75, 2}}},
        {"two span 0.5 s: nothing", "eessss", {}},
        {"exactly 4 s runs at 3x", std::string(16, 'e') + "s", {{speedUp, 0, 4, 3}}},
        {"exactly 10 s runs at 4x", std::string(40, 'e') + "s", {{speedUp, 0, 10, 4}}},
        {"a pause of 0.75 s is too short", "sss...sss", {}},
        {"a pause of 1 s is cut", "ss....ss", {{cut, 0.5, 1.5, std::nullopt}}},
        {"a pause ending 0.5 s before a speed-up is dropped",
         "....sseee",
         {{speedUp, 1.5, 2.25, 2}}},
        {"a pause ending 0.75 s before a speed-up survives",
         "....ssseee",
         {{cut, 0, 1, std::nullopt}, {speedUp, 1.75, 2.5, 2}}},
        {"a pause right after a speed-up is dropped", "eee.......", {{speedUp, 0, 0.75, 2}}},
        {"sustained keys and pointing qualify", "kkppss", {{speedUp, 0, 1, 2}}},
    };
    for (const Case& c : cases) {
        auto result = TimelineSmartEditAnalyzer::suggestionsOfWindows(spelled(c.windows));
        // The table lists outcomes by start time, so sorting first keeps the test independent of
        // the order in which cuts and speed-ups are returned.
        std::stable_sort(result.begin(), result.end(),
                         [](const auto& a, const auto& b) { return a.start < b.start; });
        EXPECT_EQ(outcomes(result), c.result) << c.name;
    }
}

TEST(TimelineSmartEditAnalyzer, VisualChangeDecidesBorderlineWindows) {
    struct Case {
        const char* name;
        char letter;
        double visual;
        bool speedUp;
    };
    // Each pair sits just under and exactly on a limit, which shows that the limit itself already
    // disqualifies. Editor work tolerates more change in the picture than keys or pointing do.
    const Case cases[] = {
        {"editor work under 0.9", 'e', 0.89, true}, {"editor work at 0.9", 'e', 0.9, false},
        {"keys under 0.8", 'k', 0.79, true},        {"keys at 0.8", 'k', 0.8, false},
        {"pointing under 0.8", 'p', 0.79, true},    {"pointing at 0.8", 'p', 0.8, false},
    };
    for (const Case& c : cases) {
        // Four windows last 1 s, longer than the 0.75 s a speed-up needs, so only the visual value
        // can decide the result.
        auto windows = spelled(std::string(4, c.letter));
        for (auto& w : windows) w.visualActivity = c.visual;
        const auto result = TimelineSmartEditAnalyzer::suggestionsOfWindows(windows);
        EXPECT_EQ(result.size(), c.speedUp ? 1u : 0u) << c.name;
    }
    // A quiet window whose picture changes is no pause.
    auto windows = spelled("....");
    // One changing window splits the second of silence into pieces of 0.25 s and 0.5 s, both too
    // short to cut. At 0.044 the window still counts as quiet and the full 1 s pause returns.
    windows[1].visualActivity = 0.045;
    EXPECT_TRUE(TimelineSmartEditAnalyzer::suggestionsOfWindows(windows).empty());
    windows[1].visualActivity = 0.044;
    EXPECT_EQ(TimelineSmartEditAnalyzer::suggestionsOfWindows(windows).size(), 1u);
}

TEST(TimelineSmartEditAnalyzer, TextsAndConfidenceOfTheSuggestions) {
    // Thirty windows make a single pause of 7.5 s.
    const auto pause =
        TimelineSmartEditAnalyzer::suggestionsOfWindows(spelled(std::string(30, '.')));
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_EQ(pause[0].summary, "Cut low-activity pause");
    EXPECT_EQ(pause[0].reasons,
              (std::vector<std::string>{"No detected speech", "Low audio activity",
                                        "Low keyboard and pointer activity", "Low visual change"}));
    EXPECT_DOUBLE_EQ(pause[0].confidence, 0.95);
    // A cut for a pause leaves all three optional fields empty.
    EXPECT_FALSE(pause[0].source || pause[0].suggestedRegion || pause[0].zoomTarget);

    auto work = spelled(std::string(14, 'e'));
    // Just one of the fourteen windows has code context, yet the reasons for the whole run mention
    // active coding.
    work[3].hasCodeIDEContext = true;
    const auto editing = TimelineSmartEditAnalyzer::suggestionsOfWindows(work);
    ASSERT_EQ(editing.size(), 1u);
    EXPECT_EQ(editing[0].summary, "Speed up silent typing/editing");
    EXPECT_EQ(editing[0].reasons,
              (std::vector<std::string>{"Sustained editor changes", "Little or no speech",
                                        "Editor activity suggests active coding",
                                        "Keeping the sequence is better than trimming it"}));
    // The tolerance allows for rounding in the last bits of the computed confidence.
    EXPECT_NEAR(editing[0].confidence, 0.9, 1e-12);

    const auto typing = TimelineSmartEditAnalyzer::suggestionsOfWindows(spelled("kkkk"));
    ASSERT_EQ(typing.size(), 1u);
    // The first and third reasons depend on which evidence carried the run, so keys and pointing
    // are told apart by these two texts.
    EXPECT_EQ(typing[0].reasons[0], "Sustained keyboard activity");
    EXPECT_EQ(typing[0].reasons[2], "Strong sustained typing signal from keyboard metadata");
    EXPECT_NEAR(typing[0].confidence, 0.76, 1e-12);
    const auto pointing = TimelineSmartEditAnalyzer::suggestionsOfWindows(spelled("pppp"));
    ASSERT_EQ(pointing.size(), 1u);
    EXPECT_EQ(pointing[0].reasons[0], "Sustained typing and cursor interaction");
    EXPECT_EQ(pointing[0].reasons[2], "Cursor and typing activity outweigh passive visual noise");
    // Both runs are speed-ups over 0…1 s at the same speed, so kind and span alone are not enough
    // to form the id.
    EXPECT_NE(pointing[0].id, typing[0].id);
}

// ---- Measures of one window, from the project -------------------------------------------------

TimelineProject quietProject(double duration) {
    TimelineProject project;
    project.duration = duration;
    return project;
}

// The language alone does not make an event semantic: the unknown type at 1.6 s below keeps
// "python" and its window still has no semantic activity.
IDERecordedEventPayload editorEvent(double t, const char* type, bool focused = true) {
    IDERecordedEventPayload e;
    e.t = t;
    e.type = type;
    e.isFocused = focused;
    e.language = "python";
    return e;
}

std::vector<Window> measured(const TimelineProject& project,
                             const TimelineSmartEditAnalyzer::WaveformLookup& waveforms = {}) {
    // The step is fixed at 0.25 s, so window k spans k/4 to (k+1)/4 seconds and tests can pick
    // windows by index.
    return TimelineSmartEditAnalyzer::analysisWindows(project, waveforms, 0.25, {});
}

TEST(TimelineSmartEditAnalyzer, KeystrokesNearTheMidpointMeanTyping) {
    // Window 2 spans 0.5…0.75, midpoint 0.625.
    for (const auto& [t, typing] : std::vector<std::pair<double, bool>>{
             {0.625 + 0.35, true}, {0.625 - 0.35, true}, {0.625 + 0.36, false}}) {
        // A key counts as typing up to 0.35 s from the midpoint on either side: 0.275 and 0.975
        // do, 0.985 does not.
        TimelineProject project = quietProject(2);
        TimelineKeystrokeEvent key;
        key.t = t;
        project.keystrokeEvents = {key};
        const auto windows = measured(project);
        EXPECT_EQ(windows[2].hasTypingActivity, typing) << t;
        // The burst count reaches further than the typing test, so the key 0.36 s away is still
        // counted here.
        EXPECT_EQ(windows[2].keyboardBurstCount, 1) << t;
    }
    TimelineProject project = quietProject(10);
    std::vector<TimelineKeystrokeEvent> keys;
    // Distances from the midpoint 2.875 are 1.875, 0.875, 0.125, 1.125 and 2.025 s. The three
    // counts use growing reaches: the nearest takes in only the key at 3.0, the burst adds the one
    // at 2.0, and the sustained count takes in all five.
    for (double t : {1.0, 2.0, 3.0, 4.0, 4.9}) keys.push_back({Uuid::random(), t, 0, "a", false});
    project.keystrokeEvents = keys;
    const Window w = measured(project)[11];  // 2.75…3.0, midpoint 2.875
    EXPECT_EQ(w.keyboardCount, 1);
    EXPECT_EQ(w.keyboardBurstCount, 2);
    EXPECT_EQ(w.sustainedKeyboardCount, 5);
    EXPECT_TRUE(w.hasTypingActivity);
}

TEST(TimelineSmartEditAnalyzer, EditorEventsCountOnlyWhenFocused) {
    TimelineProject project = quietProject(2);
    IDERecordedEventPayload motion = editorEvent(0.8, "cursorMove");
    motion.functionName = "main";
    IDERecordedEventPayload bareMotion = editorEvent(1.3, "cursorMove");
    bareMotion.language = "plaintext";
    // The times fall in windows 0, 1, 3, 5 and 6, one event each, so every check below concerns a
    // single event.
    project.ideEvents = {editorEvent(0.1, "selection", false), editorEvent(0.3, "editorBlur"),
                         motion, bareMotion, editorEvent(1.6, "somethingNew")};
    const auto windows = measured(project);
    EXPECT_FALSE(windows[0].hasIDEActivity) << "unfocused events are ignored";
    EXPECT_TRUE(windows[1].hasIDEActivity);
    EXPECT_FALSE(windows[1].hasSemanticIDEActivity) << "a blur says nothing about the code";
    // Both cursor moves are of the same type. This one names a function and is semantic; the
    // plain-text one in window 5 has no function and counts only as activity.
    EXPECT_TRUE(windows[3].hasSemanticIDEActivity);
    EXPECT_TRUE(windows[3].hasCodeIDEContext);
    EXPECT_TRUE(windows[5].hasIDEActivity);
    EXPECT_FALSE(windows[5].hasSemanticIDEActivity);
    EXPECT_FALSE(windows[5].hasCodeIDEContext);
    EXPECT_FALSE(windows[6].hasSemanticIDEActivity) << "an unknown type needs a function or lines";

    // A window whose only activity is a blur is neither a pause nor a speed-up.
    TimelineProject blurOnly = quietProject(0.75);
    // One blur falls in each of the three windows. Together they last 0.75 s, just enough for a
    // speed-up, so the empty result shows that a blur is not editor work.
    blurOnly.ideEvents = {editorEvent(0.1, "editorBlur"), editorEvent(0.375, "editorBlur"),
                          editorEvent(0.6, "editorBlur")};
    EXPECT_TRUE(TimelineSmartEditAnalyzer::analyze(blurOnly, {}, 0.25).empty());
}

TEST(TimelineSmartEditAnalyzer, AudioIsReadAtTheMidpointThroughTheFirstCoveringClip) {
    TimelineProject project = quietProject(4);
    TimelineTrack voice;
    voice.id = "voice";
    voice.kind = TimelineTrackKind::audio;
    // This track has a clip but no waveform; it must not disturb the levels read from the voice
    // track.
    TimelineTrack missing = voice;
    missing.id = "missing";
    project.tracks = {voice, missing};
    TimelineTrackClip first;
    first.trackID = "voice";
    first.start = 0;
    first.end = 2;
    first.sourceStart = 10;
    first.sourceEnd = 12;
    // Overlaps the first clip from 1 to 2 s with a different source offset, so the order in
    // trackClips matters there.
    TimelineTrackClip second = first;
    second.start = 1;
    second.end = 4;
    second.sourceStart = 0;
    second.sourceEnd = 3;
    TimelineTrackClip other = second;
    other.trackID = "missing";
    project.trackClips = {first, second, other};
    // Ten peaks a second: 0.1 everywhere but loud at 10.1 s and 1.1 s of the source.
    std::vector<float> peaks(200, 0.1f);
    // Index 101 is 10.1 s and index 11 is 1.1 s at ten peaks a second. Each loud peak is reached
    // through a different clip, so a wrong source offset would read 0.1 instead.
    peaks[101] = 0.8f;
    peaks[11] = 0.9f;
    // Holds the peaks by reference, so it must not be used after they go out of scope.
    const auto lookup =
        [&](const std::string& id) -> std::optional<TimelineSmartEditAnalyzer::WaveformPeaks> {
        if (id != "voice") return std::nullopt;
        return TimelineSmartEditAnalyzer::WaveformPeaks{peaks, 10};
    };
    const auto windows = measured(project, lookup);
    // Midpoint 0.125 maps to 10.125 s: peak 101 (1.25 rounds away from zero to 101? no: 101.25).
    EXPECT_FLOAT_EQ(windows[0].audioLevel, 0.8f);
    // Midpoint 1.125 is still in the first clip (source 11.125 → peak 111).
    EXPECT_FLOAT_EQ(windows[4].audioLevel, 0.1f);
    // Midpoint 2.125 is only in the second clip: source 1.125 → peak 11.
    EXPECT_FLOAT_EQ(windows[8].audioLevel, 0.9f);
}

TEST(TimelineSmartEditAnalyzer, SpeechAndPointerMarkTheirWindows) {
    TimelineProject project = quietProject(2);
    TimelineTranscriptWord word;
    // The word covers windows 2 and 3 and ends exactly where window 4 starts.
    word.start = 0.6;
    word.end = 1.0;
    word.text = "hello";
    project.transcriptWords = {word};
    // The click is on the edge shared by windows 4 and 5 and marks both, unlike a word, which has
    // to overlap a window.
    project.clickEvents = {TimelineClickEvent{1.25, 0, 0}};
    TimelineActivityPoint light;
    light.t = 1.6;
    light.weight = 0.15;
    project.activityPoints = {light};
    const auto windows = measured(project);
    EXPECT_FALSE(windows[1].hasSpeech);
    EXPECT_TRUE(windows[2].hasSpeech);
    EXPECT_TRUE(windows[3].hasSpeech);
    EXPECT_FALSE(windows[4].hasSpeech) << "a word ending at the window's start does not overlap";
    EXPECT_TRUE(windows[4].hasPointerActivity);
    EXPECT_TRUE(windows[5].hasPointerActivity) << "both ends of a window are included";
    EXPECT_FALSE(windows[6].hasPointerActivity) << "a light activity point is no pointing";
}

TEST(TimelineSmartEditAnalyzer, NothingToAnalyse) {
    EXPECT_TRUE(TimelineSmartEditAnalyzer::analyze(quietProject(0), {}, 0.25).empty());
    // Five silent seconds would give a cut at a normal step, as shown below, so the empty result
    // here comes from the step of zero.
    EXPECT_TRUE(TimelineSmartEditAnalyzer::analyze(quietProject(5), {}, 0).empty());
    EXPECT_TRUE(TimelineSmartEditAnalyzer::analyze(quietProject(5), {}, -1).empty());
    // Starts stay below the duration: 1 s at a step of 0.25 gives four windows, and none begins at
    // 1.
    EXPECT_EQ(TimelineSmartEditAnalyzer::windowStarts(1, 0.25),
              (std::vector<double>{0, 0.25, 0.5, 0.75}));
    // Each value is averaged with its direct neighbours, and an end value with the only one it
    // has: (3+0)/2 = 1.5, (3+0+6)/3 = 3, (0+6+3)/3 = 3 and (6+3)/2 = 4.5.
    EXPECT_EQ(TimelineSmartEditAnalyzer::movingAverage({3, 0, 6, 3}),
              (std::vector<double>{1.5, 3, 3, 4.5}));
    // Without a screencast the picture plays no part: a silent project is one long pause.
    const auto idle = TimelineSmartEditAnalyzer::analyze(quietProject(5), {}, 0.25);
    EXPECT_EQ(outcomes(idle), (std::vector<Outcome>{{cut, 0, 5, std::nullopt}}));
    // Events without a time fall in no window.
    TimelineProject timeless = quietProject(5);
    // Comparisons with NaN are false, so such an event lies inside no range. The result has to
    // equal the idle project's single cut.
    timeless.keystrokeEvents = {TimelineKeystrokeEvent{Uuid::random(), NAN, 0, "a", false}};
    timeless.clickEvents = {TimelineClickEvent{NAN, 0, 0}};
    timeless.ideEvents = {editorEvent(NAN, "selection")};
    EXPECT_EQ(outcomes(TimelineSmartEditAnalyzer::analyze(timeless, {}, 0.25)), outcomes(idle));
}

// ---- The picture's change, from a real movie ---------------------------------------------------

class SmartEditMovie : public ::testing::Test {
protected:
    // Runs once for the whole fixture because rendering is slow; the tests share the movie and
    // must not change it.
    static void SetUpTestSuite() {
        // The process id keeps test runs that overlap on one machine from writing into the same
        // folder. The pointer owns the path until the suite is torn down.
        folder = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("vexelo-smart-edit-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*folder);
        // Two seconds of stripes sweeping across, then two seconds of one still picture.
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
            "\"color=c=black:size=320x180:rate=20,format=yuv420p,"
            "geq=lum='128+100*sin(2*PI*(X/40+T*2))':cb=128:cr=128\" "
            "-f lavfi -i color=c=0x336699:size=320x180:rate=20 -filter_complex "
            "\"[0]trim=duration=2[a];[1]trim=duration=2[b];[a][b]concat=n=2:v=1[v]\" -map \"[v]\" "
            "-c:v libx264 -pix_fmt yuv420p \"" +
            (*folder / "movie.mp4").string() + "\"";
        // Needs an ffmpeg with libx264 that the shell can find; without it the setup fails here
        // and not later with puzzling measurements.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() {
        // The files go first, since the path is read through the pointer that is deleted next.
        std::filesystem::remove_all(*folder);
        delete folder;
    }

    // One screencast clip lays the movie's 4 s over the 4 s of the timeline without a shift. Tests
    // take a fresh copy and change its clips or its media path.
    static TimelineProject recording() {
        TimelineProject project = quietProject(4);
        project.mediaURL = *folder / "movie.mp4";
        TimelineTrack screen;
        screen.id = "screen";
        screen.kind = TimelineTrackKind::screencast;
        project.tracks = {screen};
        TimelineTrackClip clip;
        clip.trackID = "screen";
        clip.end = 4;
        clip.sourceEnd = 4;
        project.trackClips = {clip};
        return project;
    }

    static std::filesystem::path* folder;
};

std::filesystem::path* SmartEditMovie::folder = nullptr;

TEST_F(SmartEditMovie, TheStillPartIsCutAndTheMovingPartIsKept) {
    const TimelineProject project = recording();
    const auto grid = TimelineSmartEditAnalyzer::windowStarts(4, 0.25);
    const auto visual = TimelineSmartEditAnalyzer::visualActivity(project, grid);
    // 4 s at 0.25 s make 16 windows; the assertion guards the indexing in the loops that follow.
    ASSERT_EQ(visual.size(), 16u);
    // 0.045 is the level at which a window stops counting as quiet. Windows 7 to 9 lie around the
    // change at 2 s and are left unchecked.
    for (std::size_t k = 1; k < 7; ++k) EXPECT_GT(visual[k], 0.045) << k;
    for (std::size_t k = 10; k < 16; ++k) EXPECT_LT(visual[k], 0.001) << k;

    const auto result = TimelineSmartEditAnalyzer::analyze(project, {}, 0.25);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].kind, cut);
    // Windows next to the change may still read as moving, so the start gets half a second of
    // room, while the end must meet the end of the recording.
    EXPECT_GE(result[0].start, 2.0);
    EXPECT_LE(result[0].start, 2.5);
    EXPECT_DOUBLE_EQ(result[0].end, 4);
}

TEST_F(SmartEditMovie, ClipsMapTimelineTimeIntoTheMovie) {
    // The still half first, then the moving half: the cut moves to the front.
    TimelineProject project = recording();
    TimelineTrackClip still = project.trackClips[0];
    still.end = 2;
    // Timeline 0…2 shows the movie's 2…4, so the order of the halves is swapped without touching
    // the file.
    still.sourceStart = 2;
    still.sourceEnd = 4;
    TimelineTrackClip moving = still;
    moving.start = 2;
    moving.end = 4;
    moving.sourceStart = 0;
    moving.sourceEnd = 2;
    project.trackClips = {still, moving};
    const auto result = TimelineSmartEditAnalyzer::analyze(project, {}, 0.25);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_DOUBLE_EQ(result[0].start, 0);
    EXPECT_LE(result[0].end, 2.0);
    // The same half second of room as before, now ahead of the change, because the moving half
    // follows the cut.
    EXPECT_GE(result[0].end, 1.5);
}

TEST_F(SmartEditMovie, AMovieThatCannotBeReadOnlyRemovesThePicturesEvidence) {
    TimelineProject project = recording();
    project.mediaURL = *folder / "not-a-movie.mp4";
    // The file exists but holds no video, so it is the decoding that fails and not the search for
    // the file.
    std::ofstream(project.mediaURL) << "plain text";
    const auto grid = TimelineSmartEditAnalyzer::windowStarts(4, 0.25);
    // A failure still gives one zero per window, so the list keeps matching the grid by index.
    EXPECT_EQ(TimelineSmartEditAnalyzer::visualActivity(project, grid), std::vector<double>(16, 0));
}

// ---- Filler words ----------------------------------------------------------------------------

TEST(TimelineSmartEditAnalyzer, FillerWordsAreCutOneByOne) {
    struct Case {
        const char* text;
        std::optional<std::string> filler;
    };
    // Case, outer spaces and outer punctuation are ignored, curly quotes and the ellipsis
    // included. What remains must equal a whole entry, so "umm", "hum" and "uh-huh" don't match.
    const Case cases[] = {
        {"Um,", "um"},
        {"UH.", "uh"},
        {"er-", "er"},
        {"\u201cErm\u2026\u201d", "erm"},
        {" ah\n", "ah"},
        {"umm", std::nullopt},
        {"uh-huh", std::nullopt},
        {"hum", std::nullopt},
        {"", std::nullopt},
    };
    std::vector<TimelineTranscriptWord> words;
    for (const Case& c : cases) {
        TimelineTranscriptWord word;
        word.id = Uuid::random();
        // The word at index k spans k to k + 0.5 s, which gives the cut times expected below.
        word.start = static_cast<double>(words.size());
        word.end = word.start + 0.5;
        word.text = c.text;
        words.push_back(word);
        const auto s = TimelineSmartEditAnalyzer::fillerSuggestion(
            word, TimelineSmartEditAnalyzer::fillerLexicon());
        // Both sides must agree before the filler is dereferenced, hence an assertion that stops
        // the test.
        ASSERT_EQ(s.has_value(), c.filler.has_value()) << c.text;
        if (s) {
            EXPECT_EQ(s->summary, "Remove filler word '" + *c.filler + "'") << c.text;
        }
    }
    const auto cuts = TimelineSmartEditAnalyzer::fillerWordSuggestions(words);
    // Only the first five rows are fillers; each keeps its own cut even though nothing is spoken
    // between them.
    ASSERT_EQ(cuts.size(), 5u) << "adjacent fillers stay separate";
    EXPECT_EQ(cuts[0].kind, cut);
    EXPECT_EQ(cuts[0].start, 0);
    EXPECT_EQ(cuts[0].end, 0.5);
    EXPECT_EQ(cuts[1].start, 1);
    EXPECT_EQ(cuts[0].reasons,
              std::vector<std::string>{"Transcript matched a filler-word lexicon entry"});
    EXPECT_DOUBLE_EQ(cuts[0].confidence, 0.78);
    EXPECT_FALSE(cuts[0].suggestedSpeed || cuts[0].source);
    EXPECT_TRUE(TimelineSmartEditAnalyzer::fillerWordSuggestions({}).empty());
}

}  // namespace smart_edit_analyzer_tests
}  // namespace vexelo
