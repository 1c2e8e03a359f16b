/*
 * Tests set some public fields as the script and read the others as the record; nothing is encoded
 * and no file is touched. Status changes only in startWriting, finishWriting and cancelWriting, or
 * when a test assigns it. The clock's onPause hook is where a test changes the writer, the time or
 * a token while a caller waits.
 */
#pragma once

// A movie writer that records what the export hands it and fails, stalls or ends on cue.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Export/Pipeline/ExportFramePacing.h"
#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"

namespace vexelo::export_pipeline_test {

// Has no locks, so the calls and the test's own access to the fields belong on one thread.
class ScriptedExportWriter : public ExportMovieWriter {
public:
    bool acceptsAudioInput = true;
    bool startSucceeds = true;
    ExportWriterStatus currentStatus = ExportWriterStatus::unknown;
    // Handed out whatever the status is, so a test can pair any state with any text or with none.
    std::optional<std::string> error;
    // Asked before every readiness answer; false keeps the input busy.
    std::function<bool()> videoReady = [] { return true; };
    std::function<bool()> audioReady = [] { return true; };
    // Refuses the append of this frame index.
    std::optional<std::int64_t> refuseFrame;
    // The writer's state after finishing.
    ExportWriterStatus statusAfterFinish = ExportWriterStatus::completed;

    std::vector<std::int64_t> appendedFrames;
    std::int64_t audioFramesAppended = 0;
    // The first position of each audio block; with the total above, a test can find gaps or
    // overlaps.
    std::vector<std::int64_t> audioStarts;
    bool audioInput = false;
    bool videoFinished = false;
    bool audioFinished = false;
    bool finished = false;
    bool cancelled = false;
    int readinessQueries = 0;

    bool addAudioInput(const ExportAudioSettings&) override {
        audioInput = acceptsAudioInput;
        return audioInput;
    }
    bool hasAudioInput() const override { return audioInput; }
    bool startWriting() override {
        currentStatus = startSucceeds ? ExportWriterStatus::writing : ExportWriterStatus::failed;
        return startSucceeds;
    }
    ExportWriterStatus status() const override { return currentStatus; }
    std::optional<std::string> errorDescription() const override { return error; }
    bool isReadyForMoreVideo() const override {
        // The query is const in the base class but has to be counted. Only questions about video
        // count, and the count goes up before videoReady runs, so the hook can read it.
        ++const_cast<ScriptedExportWriter*>(this)->readinessQueries;
        return videoReady();
    }
    bool appendVideo(const PixelBuffer&, std::int64_t frameIndex) override {
        // A refused frame is not recorded and leaves the status alone, and the same index is
        // refused again on every later try.
        if (refuseFrame && *refuseFrame == frameIndex) return false;
        appendedFrames.push_back(frameIndex);
        return true;
    }
    void markVideoFinished() override { videoFinished = true; }
    bool isReadyForMoreAudio() const override { return audioReady(); }
    bool appendAudio(const std::int16_t*, std::int64_t frames, int, std::int64_t first) override {
        audioFramesAppended += frames;
        audioStarts.push_back(first);
        return true;
    }
    void markAudioFinished() override { audioFinished = true; }
    void finishWriting() override {
        finished = true;
        // Replaces whatever state came before, so a test picks the outcome of finishing through
        // statusAfterFinish.
        currentStatus = statusAfterFinish;
    }
    void cancelWriting() override {
        cancelled = true;
        currentStatus = ExportWriterStatus::cancelled;
    }
};

// A clock that advances only when told, and counts the pauses asked of it.
struct ManualExportClock {
    double seconds = 1000;
    int pauses = 0;
    std::function<void()> onPause;
    // Both functions point back to this object, so it must outlive the clock it returns and must
    // not be moved meanwhile.
    ExportClock clock() {
        return ExportClock{[this] { return seconds; },
                           [this](std::chrono::nanoseconds) {
                               // The requested length is ignored: time stands still unless onPause
                               // changes seconds. Counting first lets the hook see 1 during the
                               // first pause.
                               ++pauses;
                               if (onPause) onPause();
                           }};
    }
};

}  // namespace vexelo::export_pipeline_test
