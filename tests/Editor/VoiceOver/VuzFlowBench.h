/*
 * Lets a test play the devices, the timer and the movie loader in whatever order it chooses, on
 * one thread. A request with a completion is parked in a slot or in the timer list, and the flow
 * goes on only when the test calls the matching answer, advance() or movieLoaded(). A slot holds
 * one completion, so a second request replaces the first, and an answer has to follow its request.
 * A whole take runs through prepare, begin, three seconds of countdown, duration, stop and movie
 * load. Calls without a completion are counted or listed for the test to check.
 */
#pragma once

// The voice-over flow over a real store, with a recorder whose answers the test gives, a timer
// it advances by hand, a clock, and movies it describes.

#include <deque>
#include <map>
#include <set>

#include "Vexelo/Capture/Devices/VuzCaptureController.h"
#include "Vexelo/Capture/Devices/VuzCaptureError.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/VoiceOver/TimelineVuzFlow.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::vuz_flow_bench {

// Holds every completion until the test answers it.
class FakeVuzRecorder : public VuzCaptureController {
public:
    // The arguments of one prepare call. The url is used again later, as the movie a successful
    // stop hands back.
    struct Prepared {
        VuzCaptureMode mode;
        std::filesystem::path url;
        std::optional<std::string> audioID;
        std::optional<std::string> cameraID;
    };

    void prepare(VuzCaptureMode mode, const std::filesystem::path& url,
                 const std::optional<std::string>& audioID,
                 const std::optional<std::string>& cameraID, Completion done) override {
        prepares.push_back({mode, url, audioID, cameraID});
        pendingPrepare = std::move(done);
    }
    void beginPreparedRecording(Completion done) override { pendingBegin = std::move(done); }
    void stop(StopCompletion done) override {
        ++stops;
        pendingStop = std::move(done);
    }
    void currentRecordedDuration(DurationCompletion done) override {
        pendingDuration = std::move(done);
    }
    // Leaves the pending completions in place, so a test can still deliver an answer that arrives
    // after the cancel.
    void cancel() override {
        ++cancels;
        writing = false;
    }
    // True from a successful begin until the stop is answered or the recording is cancelled; the
    // call to stop() alone does not change it.
    bool isMovieOutputRecording() const override { return writing; }

    // Answers the pending prepare (and then begin) with success, or with `error`.
    void answerPrepare(std::exception_ptr error = nullptr) {
        // The slot is emptied before the completion runs, because the flow may make its next
        // request from inside it. Clearing the slot afterwards would throw that request away. The
        // other answers do the same.
        auto done = std::move(pendingPrepare);
        pendingPrepare = nullptr;
        done(error);
    }
    void answerBegin(std::exception_ptr error = nullptr) {
        auto done = std::move(pendingBegin);
        pendingBegin = nullptr;
        // Set before the completion, so the flow already finds the recorder writing when it hears
        // of the success. A failed begin leaves it as it was.
        if (!error) writing = true;
        done(error);
    }
    void answerDuration(double seconds) {
        auto done = std::move(pendingDuration);
        pendingDuration = nullptr;
        done(seconds);
    }
    void answerStop(std::exception_ptr error = nullptr) {
        auto done = std::move(pendingStop);
        pendingStop = nullptr;
        writing = false;
        // Success hands back the url of the latest prepare, so at least one prepare must have come
        // before; an error comes with an empty path.
        done(error ? std::filesystem::path() : prepares.back().url, error);
    }

    std::vector<Prepared> prepares;
    Completion pendingPrepare;
    Completion pendingBegin;
    StopCompletion pendingStop;
    DurationCompletion pendingDuration;
    int stops = 0;
    int cancels = 0;
    bool writing = false;
};

struct Bench {
    // The flow is made in the body, once every member exists. Its callbacks reach the device lists
    // and counters, which are declared after it and would not be ready in the initializer list.
    explicit Bench(double duration = 60) : store(project(duration)) {
        flow = std::make_unique<TimelineVuzFlow>(store, state, environment());
    }
    // The flow's last calls reach the bench's records, which go after it.
    ~Bench() { flow.reset(); }

    // Static because it runs while the bench is still being constructed. Source length and out
    // point equal the duration, so nothing is trimmed.
    static TimelineProject project(double duration) {
        TimelineProject p;
        p.packageURL = "/packages/demo.vexelo";
        p.duration = duration;
        p.sourceDuration = duration;
        p.outPoint = duration;
        return p;
    }

    TimelineVuzFlowEnvironment environment() {
        // The callbacks capture this bench by its address, so the flow must not outlive it.
        TimelineVuzFlowEnvironment e;
        e.recorder = recorder;
        e.microphones = [this] { return microphones; };
        e.cameras = [this] {
            ++cameraLookups;
            return cameras;
        };
        e.schedule = [this](double seconds, std::function<void()> fire) {
            // Stored as the moment it falls due and not as a delay: one second asked for at 100
            // becomes 101.
            timers.push_back({now + seconds, std::move(fire)});
        };
        e.mediaClock = [this] { return now; };
        e.loadMovie = [this](const std::filesystem::path& movie,
                             std::function<void(VuzMovieFacts)> done) {
            loads.push_back(movie);
            pendingLoad = std::move(done);
        };
        e.removeFile = [this](const std::filesystem::path& file) { removed.push_back(file); };
        e.pausePlayback = [this] {
            ++pauses;
            // Pausing and starting also update the shared state, so the flow and the widgets see
            // playback change as they would with a player.
            state.isPlaying = false;
        };
        e.seekPlayers = [this](double time, bool playing) { seeks.push_back({time, playing}); };
        e.startPlayback = [this] {
            ++starts;
            state.isPlaying = true;
        };
        e.setShowWebcamPip = [this](bool shown) { state.showWebcamPip = shown; };
        e.syncWebcamPlayer = [this] { ++webcamSyncs; };
        e.loadAudioWaveforms = [this](const std::string& reason) { waveforms.push_back(reason); };
        e.changed = [this](TimelineVuzChange change) { ++changes[change]; };
        return e;
    }

    // Moves the clock on, firing every timer that falls due, in order.
    void advance(double seconds) {
        const double until = now + seconds;
        for (;;) {
            // The earliest timer is searched for afresh each round, since firing one may add
            // others. From 100, advance(3) fires a timer that renews itself every second at 101,
            // 102 and 103. Of timers due at the same moment, the one scheduled first goes first.
            auto next =
                std::min_element(timers.begin(), timers.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            // The small tolerance lets a timer fire whose due time is a rounding error past the
            // end.
            if (next == timers.end() || next->first > until + 1e-9) break;
            now = std::max(now, next->first);
            // Taken out of the list before it is called: a callback that schedules another timer
            // grows the vector, and `next` would then point to nothing valid.
            auto fire = std::move(next->second);
            timers.erase(next);
            fire();
        }
        now = until;
    }

    // No duration stands for a movie that failed to load, and only then is the error text filled
    // in.
    void movieLoaded(std::optional<double> duration, bool hasVideo = false) {
        auto done = std::move(pendingLoad);
        pendingLoad = nullptr;
        VuzMovieFacts facts;
        facts.duration = duration;
        facts.hasVideo = hasVideo;
        if (!duration) facts.error = "The movie could not be read.";
        done(facts);
    }

    // From the setup to the first second of recording, having written `written` seconds
    // during the countdown.
    void recordFrom(double playhead, double written = 3.1) {
        // The playhead is set first because the take starts from it. advance(3) then runs the
        // countdown out, which makes the flow ask for the duration answered last.
        store.apply(TimelineEditOperation::SetPlayhead{playhead});
        flow->handleVuzRecordButton();
        flow->startVuzRecording();
        recorder->answerPrepare();
        recorder->answerBegin();
        advance(3);
        recorder->answerDuration(written);
    }

    // Moves the playhead alone, while the clock and the timers stay where they are.
    void playTo(double playhead) { store.apply(TimelineEditOperation::SetPlayhead{playhead}); }

    TimelineVuzPhase::Kind phase() const { return state.vuzPhase.kind; }

    std::shared_ptr<FakeVuzRecorder> recorder = std::make_shared<FakeVuzRecorder>();
    TimelineEditorStore store;
    TimelineEditorState state;
    std::unique_ptr<TimelineVuzFlow> flow;
    std::vector<TimelineVuzDeviceOption> microphones = {{"mic-a", "Desk Mic"},
                                                        {"mic-b", "Headset"}};
    std::vector<TimelineVuzDeviceOption> cameras = {{"cam-a", "Front Camera"}};
    int cameraLookups = 0;
    double now = 100;
    std::vector<std::pair<double, std::function<void()>>> timers;
    std::vector<std::filesystem::path> loads;
    std::function<void(VuzMovieFacts)> pendingLoad;
    std::vector<std::filesystem::path> removed;
    int pauses = 0;
    int starts = 0;
    int webcamSyncs = 0;
    std::vector<std::pair<double, bool>> seeks;
    std::vector<std::string> waveforms;
    std::map<TimelineVuzChange, int> changes;
};

// Wraps the error without throwing it, in the form the recorder's answers take.
inline std::exception_ptr recorderError(VuzCaptureError error) {
    return std::make_exception_ptr(std::move(error));
}

}  // namespace vexelo::vuz_flow_bench
