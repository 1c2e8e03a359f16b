#pragma once

// What the import and waveform tests of the store share: a store environment that records every
// operation handed to the reducer, and media readers whose answers each test sets.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "../../Support/AudioBlockReader.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineMediaAssets.h"

namespace vexelo::importtests {

using test_audio::BlockReader;

// Answers from functions the test sets, keeping what it was asked.
class ScriptedMediaAssets final : public TimelineMediaAssets {
public:
    std::function<TimelineMediaAsset(const std::filesystem::path&)> load =
        [](const std::filesystem::path&) { return TimelineMediaAsset{}; };
    std::function<std::unique_ptr<AudioSampleBufferReader>(const std::filesystem::path&,
                                                           std::size_t)>
        open = [](const std::filesystem::path&,
                  std::size_t) -> std::unique_ptr<AudioSampleBufferReader> {
        throw TimelineMediaAssetError("no audio here");
    };

    std::vector<std::filesystem::path> loaded;
    std::vector<std::pair<std::filesystem::path, std::size_t>> opened;

    TimelineMediaAsset loadAsset(const std::filesystem::path& file) override {
        loaded.push_back(file);
        return load(file);
    }
    std::unique_ptr<AudioSampleBufferReader> openAudioTrack(const std::filesystem::path& file,
                                                            std::size_t index) override {
        opened.emplace_back(file, index);
        return open(file, index);
    }
};

// The operations the store handed to its reducer, in order; each still goes on to the real one.
struct RecordedOperations {
    std::vector<TimelineEditOperation> operations;

    template <class P>
    std::vector<P> payloads() const {
        std::vector<P> found;
        for (const TimelineEditOperation& operation : operations)
            if (const P* payload = operation.payloadIf<P>()) found.push_back(*payload);
        return found;
    }
    std::vector<std::string> caseNames() const {
        std::vector<std::string> names;
        for (const TimelineEditOperation& operation : operations)
            names.emplace_back(operation.caseName());
        return names;
    }
};

inline TimelineEditorStoreEnvironment recordingEnvironment(
    const std::shared_ptr<RecordedOperations>& recorded,
    std::shared_ptr<TimelineMediaAssets> mediaAssets = nullptr,
    std::shared_ptr<TimelineTaskExecutor> executor = nullptr) {
    TimelineEditorStoreEnvironment environment;
    environment.reducer = [recorded](TimelineEditContext& context,
                                     const TimelineEditOperation& operation) {
        recorded->operations.push_back(operation);
        return reduceTimelineEdit(context, operation);
    };
    environment.mediaAssets = std::move(mediaAssets);
    environment.taskExecutor = std::move(executor);
    return environment;
}

}  // namespace vexelo::importtests
