#pragma once

// The store's waveforms: one per audio source of the project, keyed by the source. A project
// audio track is keyed by its id and read from the main movie, from the movie's audio track that
// bears the project track's name (a recording names its system audio and microphone tracks), or,
// in a movie without such names, from the track at the project track's place in the recording's
// order (system audio first); a movie that clips on an audio track play is keyed "media:" plus its
// package path. Extraction runs as one background task at a time.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Model/AudioWaveformData.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineMediaAssets.h"

namespace vexelo {

class TimelineEditorStore;

struct AudioWaveformRequest {
    std::string key;
    std::filesystem::path url;
    // Which audio track of that movie, counting audio tracks from 0, when none bears `trackName`.
    std::size_t trackIndex = 0;
    // The name of the movie's audio track that holds this source; empty for any.
    std::string trackName;

    bool operator==(const AudioWaveformRequest&) const = default;
};

// The extraction that is running: its result once it has finished and who waits for it. Used on
// the store's thread only.
class TimelineWaveformLoadTask {
public:
    using Continuation = std::function<void(const AudioWaveformDictionary&)>;

    bool isFinished() const { return m_result.has_value(); }
    // Runs `continuation` with the result when the task finishes, or at once if it has.
    void whenFinished(Continuation continuation);
    // Stores the result and runs the waiting continuations in the order they came.
    void finish(AudioWaveformDictionary result);

private:
    std::optional<AudioWaveformDictionary> m_result;
    std::vector<Continuation> m_waiting;
};

// One request per audio source of the project, in order.
std::vector<AudioWaveformRequest> buildWaveformRequests(const TimelineProject& project);

// Makes sure every audio source of the store's project has its waveform, at `binsPerSecond`
// peaks per second, then calls `completion` with the store's audioWaveforms: at once when nothing
// is missing, else on the store thread after the running extraction (or a new one over every
// source) has finished. Never fails; sources that give no peaks stay missing and are tried again
// by the next call.
void loadAudioWaveforms(TimelineEditorStore& store, double binsPerSecond,
                        std::function<void(const AudioWaveformDictionary&)> completion);

// Extracts every request in order; the result holds the sources that gave peaks. Touches no
// store and may run on any thread.
AudioWaveformDictionary startWaveformExtraction(const std::vector<AudioWaveformRequest>& requests,
                                                double binsPerSecond,
                                                TimelineMediaAssets& mediaAssets);

}  // namespace vexelo
