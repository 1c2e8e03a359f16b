#pragma once

// The playback controller over a real store and the shell's observers, with fake players, a
// clock, files and a loop timer that the test drives.

#include <map>
#include <set>

#include "Vexelo/Editor/Playback/EditorPlaybackController.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::playback_test_bench {

struct SeekRequest {
    double time;
    double tolerance;
};

// Lands every seek at once and writes down what it was told.
class FakePlayer : public PlaybackPlayer {
public:
    explicit FakePlayer(std::optional<std::filesystem::path> file = {}) : media(std::move(file)) {}

    bool isCurrentItemReadyToPlay() const override { return media.has_value(); }
    MovieTime currentTime() const override { return time; }
    void seek(MovieTime t, MovieTime before, MovieTime, std::function<void(bool)> done) override {
        seeks.push_back({t.seconds(), before.seconds()});
        time = t;
        done(true);
    }
    std::optional<std::filesystem::path> currentMedia() const override { return media; }
    void replaceMedia(const std::filesystem::path& file) override {
        media = file;
        ++replacements;
    }
    void pause() override {
        playRate = 0;
        ++pauses;
    }
    double rate() const override { return playRate; }
    void setRate(double r) override {
        playRate = r;
        rates.push_back(r);
    }
    float volume() const override { return playVolume; }
    void setVolume(float v) override { playVolume = v; }
    bool isMuted() const override { return muted; }
    void setMuted(bool m) override { muted = m; }
    std::optional<double> itemDuration() const override { return duration; }
    int audioTrackCount() const override { return audioTracks; }
    void setAudioTrackVolumes(std::vector<float> v) override { mix = std::move(v); }
    void loadAudioTrackCount(std::function<void(const std::filesystem::path&, int)> done) override {
        if (!media) return;
        if (holdsTrackCounts)
            heldTrackCounts.push_back(
                [this, done = std::move(done), file = *media] { done(file, audioTracks); });
        else
            done(*media, audioTracks);
    }
    void setLoops(bool l) override { loops = l; }

    std::optional<std::filesystem::path> media;
    MovieTime time = MovieTime::make(0, 600);
    std::vector<SeekRequest> seeks;
    std::vector<double> rates;
    double playRate = 0;
    float playVolume = 1;
    bool muted = false;
    int pauses = 0;
    int replacements = 0;
    std::optional<double> duration;
    int audioTracks = 0;
    std::vector<float> mix;
    bool loops = false;
    // Set, the track counts are answered when the test runs the held answers (a file that opens
    // later); else at once.
    bool holdsTrackCounts = false;
    std::vector<std::function<void()>> heldTrackCounts;
};

inline TimelineTrack trackOf(std::string id, TimelineTrackKind kind, bool visible = true) {
    TimelineTrack t;
    t.id = std::move(id);
    t.kind = kind;
    t.isVisible = visible;
    return t;
}

inline TimelineTrackClip clipOn(std::string track, double start, double end, double sourceStart,
                                double sourceEnd, std::optional<std::string> file = std::nullopt) {
    TimelineTrackClip c;
    c.id = Uuid::random();
    c.trackID = std::move(track);
    c.start = start;
    c.end = end;
    c.sourceStart = sourceStart;
    c.sourceEnd = sourceEnd;
    c.mediaRelativePath = std::move(file);
    return c;
}

// A project of `duration` seconds with one screen clip over all of it, on "rec.mov".
inline TimelineProject screenProject(double duration) {
    TimelineProject p;
    p.packageURL = "/pkg";
    p.mediaURL = "/pkg/rec.mov";
    p.duration = duration;
    p.sourceDuration = duration;
    p.tracks = {trackOf("screen", TimelineTrackKind::screencast)};
    p.trackClips = {clipOn("screen", 0, duration, 0, duration)};
    return p;
}

// The controller over a real store and the shell's observers, with a clock, files and a loop
// timer driven by the test.
struct PlaybackBench {
    TimelineEditorStore store;
    TimelineEditorState state;
    double clock = 100;
    // The sound device's clock, when one plays, and how long sound handed over takes to be heard.
    std::optional<double> deviceClock;
    double deviceLatency = 0;
    PerformanceMode mode = PerformanceMode::balanced;
    std::set<std::filesystem::path> files{"/pkg/rec.mov"};
    // How often the files were asked about.
    int fileChecks = 0;
    std::optional<std::filesystem::path> music;
    std::optional<double> displayedDuration;
    std::optional<std::int64_t> timerInterval;
    std::optional<double> lastSoundEffectTime;
    int saves = 0;
    // Waveform loads asked for, finished by the test.
    std::vector<std::function<void()>> waveformLoads;
    std::vector<double> waveformBins;
    int soundEffectPreparations = 0;
    std::map<std::filesystem::path, std::shared_ptr<FakePlayer>> made;
    std::shared_ptr<FakePlayer> screen = std::make_shared<FakePlayer>();
    EditorPlaybackController controller;
    TimelineEditorObservers observers;

    explicit PlaybackBench(const TimelineProject& project)
        : store(project),
          controller(store, state, screen, environment()),
          observers(state, store.project(), hooks()) {}

    EditorPlaybackEnvironment environment() {
        EditorPlaybackEnvironment e;
        e.now = [this] { return clock; };
        e.playbackClock = [this] { return deviceClock.value_or(clock); };
        e.playbackAnchor = [this] { return deviceClock.value_or(clock) + deviceLatency; };
        e.policy = [this] { return policy(mode); };
        e.makePlayer = [this](const std::filesystem::path& file) {
            auto player = std::make_shared<FakePlayer>(file);
            made[file] = player;
            return player;
        };
        e.fileExists = [this](const std::filesystem::path& file) {
            ++fileChecks;
            return files.count(file) > 0;
        };
        e.musicFile = [this](const TimelineProject&) { return music; };
        e.startTimer = [this](std::int64_t interval, std::function<void()>) {
            timerInterval = interval;
        };
        e.stopTimer = [this] { timerInterval.reset(); };
        e.displayedProjectDuration = [this] {
            return displayedDuration.value_or(store.project().duration);
        };
        e.setLastSoundEffectTime = [this](std::optional<double> t) { lastSoundEffectTime = t; };
        e.persist = [this] { ++saves; };
        e.loadWaveforms = [this](double bins, std::function<void()> done) {
            waveformBins.push_back(bins);
            waveformLoads.push_back(std::move(done));
        };
        e.prepareSoundEffects = [this] { ++soundEffectPreparations; };
        e.stateChanged = [this] { observers.evaluate(store.project()); };
        e.mainQueue = [](std::function<void()> call) { call(); };
        return e;
    }
    TimelineEditorObserverHooks hooks() {
        TimelineEditorObserverHooks h;
        h.startPlaybackLoop = [this] { controller.startPlaybackLoop(); };
        h.cancelPlaybackLoop = [this] { controller.cancelPlaybackLoop(); };
        h.handleProjectRevisionChange = [this] { controller.handleProjectRevisionChange(); };
        h.loadAudioWaveforms = [this](const std::string& r) { controller.loadAudioWaveforms(r); };
        return h;
    }
    // Lets `seconds` pass and runs one loop pass, as the timer would.
    bool tick(double seconds) {
        clock += seconds;
        return controller.runPlaybackLoopIteration();
    }
    double playhead() const { return store.project().playhead; }
    void updateTab(InspectorTab tab) {
        state.selectedInspectorTab = tab;
        observers.evaluate(store.project());
    }
};

}  // namespace vexelo::playback_test_bench
