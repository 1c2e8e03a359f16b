#pragma once

// The on-device speech recogniser: US-English pocketsphinx models read from an installed model
// folder. Audio is decoded with FFmpeg to 16 kHz mono, split at pauses into chunks, and the
// chunks are recognised side by side, one decoder per thread. Decoders are loaded once and kept
// for later calls, so one engine serves every transcription of a run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "Vexelo/Subtitles/Transcripts/SubtitleRecognitionResult.h"

namespace vexelo {

// The model files of one language.
struct SpeechToTextModel {
    std::filesystem::path acousticModel;
    std::filesystem::path languageModel;
    std::filesystem::path dictionary;

    // The US-English model of the system's pocketsphinx package.
    static SpeechToTextModel installedUSEnglish();
    // The three files of the standard layout inside `folder`.
    static SpeechToTextModel inFolder(const std::filesystem::path& folder);
};

class SpeechToTextEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The recogniser stopped because its caller asked it to.
class SpeechToTextCancelled : public std::runtime_error {
public:
    SpeechToTextCancelled() : std::runtime_error("Speech recognition was cancelled.") {}
};

struct SpeechDecodingOptions {
    // Chunks recognised at once; 0 uses every core.
    unsigned threads = 0;
    std::stop_token stop;
    // The share of the chunks recognised, after each one; called on the recognising threads,
    // one call at a time. A report that throws stops the recognition, and its exception reaches
    // the caller.
    std::function<void(double fraction)> progress;
};

class SpeechToTextEngine {
public:
    static constexpr int sampleRate = 16000;

    // Loads the model into a first decoder. Throws SpeechToTextEngineError whose text says the
    // model "could not be found" when a file is missing, or why loading failed.
    explicit SpeechToTextEngine(SpeechToTextModel model);
    ~SpeechToTextEngine();

    SpeechToTextEngine(const SpeechToTextEngine&) = delete;
    SpeechToTextEngine& operator=(const SpeechToTextEngine&) = delete;

    // The speech of the first audio stream of `audioFile`: one result per chunk, holding one
    // segment with its timed words when words were heard (times in seconds from the start of
    // the file). Throws MediaFileError when the file cannot be read and SpeechToTextCancelled
    // when stopped.
    std::vector<SubtitleRecognitionResult> transcribe(const std::filesystem::path& audioFile,
                                                      const SpeechDecodingOptions& options);
    // The same for samples already at 16 kHz mono.
    std::vector<SubtitleRecognitionResult> transcribeSamples(
        const std::vector<std::int16_t>& samples, const SpeechDecodingOptions& options);

    // Decoders loaded so far (each holds a full copy of the model).
    std::size_t decodersLoaded() const;

    // The audio stream `audioStreamIndex` of a media file as 16 kHz mono samples. Throws
    // MediaFileError.
    static std::vector<std::int16_t> readSpeechSamples(const std::filesystem::path& file,
                                                       std::size_t audioStreamIndex,
                                                       const std::stop_token& stop = {});

    // Sample ranges [begin, end) to recognise one by one, cut in pauses: chunks of at least
    // 10 s where a pause allows, never longer than 30 s.
    struct Chunk {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    static std::vector<Chunk> speechChunks(const std::vector<std::int16_t>& samples);

private:
    struct Decoder;
    std::unique_ptr<Decoder> acquireDecoder();
    void releaseDecoder(std::unique_ptr<Decoder> decoder);
    SubtitleRecognitionResult recognize(Decoder& decoder, const std::int16_t* samples,
                                        std::size_t count, double startTime,
                                        const std::stop_token& stop);

    SpeechToTextModel m_model;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Decoder>> m_idle;
    std::size_t m_loaded = 0;
};

}  // namespace vexelo
