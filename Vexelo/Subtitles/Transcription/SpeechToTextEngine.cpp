/*
 * Turns an audio file into timed words with a pool of reusable recognisers. readSpeechSamples()
 * decodes and resamples to mono, speechChunks() cuts the samples at pauses, and
 * transcribeSamples() spreads the chunks over threads that each borrow a decoder and call
 * recognize(). Results keep the order of the chunks, with times counted from the start of the
 * samples. The mutex guards the idle decoders and the load count. Failures and cancellation travel
 * as exceptions, carried from the workers to the calling thread.
 */
#include "Vexelo/Subtitles/Transcription/SpeechToTextEngine.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <string>
#include <thread>

#include "Vexelo/Platform/MediaAudioDecoder.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/Modules/VisionModule.h"

namespace vexelo {

namespace {

// Pocketsphinx measures in frames of 10 ms.
constexpr double speechFrameSeconds = 0.01;
// Samples in 10 ms, so energy frames and speechFrameSeconds must stay the same length.
constexpr std::size_t energyFrame = SpeechToTextEngine::sampleRate / 100;
constexpr double chunkTargetSeconds = 10;
constexpr double chunkLimitSeconds = 30;
constexpr double chunkPauseSeconds = 0.15;
constexpr std::size_t utteranceMargin = SpeechToTextEngine::sampleRate / 2;

// The word as written: fillers ("<sil>", "[NOISE]") are none, alternates ("read(2)") lose their
// number.
std::string spokenWord(const std::string& raw) {
    // An empty result tells recognize() to skip the entry.
    if (raw.empty() || raw[0] == '<' || raw[0] == '[') return {};
    std::string word = raw;
    const auto alternate = word.find('(');
    if (alternate != std::string::npos) word.erase(alternate);
    return word;
}

// FFmpeg contexts must be released by swr_free, which takes the address of the pointer; a plain
// delete would be wrong.
struct SwrContextFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

}  // namespace

SpeechToTextModel SpeechToTextModel::installedUSEnglish() {
    return inFolder("/usr/share/pocketsphinx/model/en-us");
}

// Only joins the names; whether the files exist is checked by the engine's constructor.
SpeechToTextModel SpeechToTextModel::inFolder(const std::filesystem::path& folder) {
    return {folder / "en-us", folder / "en-us.lm.bin", folder / "cmudict-en-us.dict"};
}

// The recogniser itself is pocketsphinx in the vision module, opened with the first decoder.
struct SpeechToTextEngine::Decoder {
    std::unique_ptr<VisionSpeechDecoder> decoder;
};

SpeechToTextEngine::SpeechToTextEngine(SpeechToTextModel model) : m_model(std::move(model)) {
    for (const auto* file : {&m_model.acousticModel, &m_model.languageModel, &m_model.dictionary}) {
        std::error_code error;
        // The error_code overload does not throw, so a path that cannot be examined is reported as
        // missing too.
        if (!std::filesystem::exists(*file, error))
            throw SpeechToTextEngineError("The speech model file " + file->string() +
                                          " could not be found.");
    }
    // Loading one decoder now makes a broken model or missing module fail at construction. The
    // decoder then waits in the pool for the first worker.
    releaseDecoder(acquireDecoder());
}

// Defined here because destroying the idle decoders needs the complete Decoder type.
SpeechToTextEngine::~SpeechToTextEngine() = default;

std::size_t SpeechToTextEngine::decodersLoaded() const {
    std::lock_guard lock(m_mutex);
    // Counts successful loads over the engine's life; taking a decoder from the pool does not
    // raise it.
    return m_loaded;
}

// Reuses an idle decoder or loads a new one. The lock is held during loading, so workers that
// start together load one after another, and releaseDecoder() waits as well.
std::unique_ptr<SpeechToTextEngine::Decoder> SpeechToTextEngine::acquireDecoder() {
    std::lock_guard lock(m_mutex);
    if (!m_idle.empty()) {
        auto decoder = std::move(m_idle.back());
        m_idle.pop_back();
        return decoder;
    }
    const VisionModule* vision = visionModule();
    if (!vision)
        throw SpeechToTextEngineError("Speech recognition is unavailable: " + visionModuleError());
    auto decoder = std::make_unique<Decoder>();
    std::string failed;
    decoder->decoder =
        vision->makeSpeechDecoder(m_model.acousticModel.string(), m_model.languageModel.string(),
                                  m_model.dictionary.string(), failed);
    if (!decoder->decoder) {
        if (failed == "settings")
            throw SpeechToTextEngineError("The speech model settings were refused.");
        throw SpeechToTextEngineError("The speech model in " +
                                      m_model.acousticModel.parent_path().string() +
                                      " could not be loaded.");
    }
    ++m_loaded;
    return decoder;
}

void SpeechToTextEngine::releaseDecoder(std::unique_ptr<Decoder> decoder) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(decoder));
}

// Reads the stream block by block and appends it as 16-bit mono at the engine's rate. The stop
// token is checked once per block.
std::vector<std::int16_t> SpeechToTextEngine::readSpeechSamples(const std::filesystem::path& file,
                                                                std::size_t audioStreamIndex,
                                                                const std::stop_token& stop) {
    MediaAudioDecoder decoder(file, audioStreamIndex);
    if (!decoder.start())
        throw MediaFileError("The audio of " + file.filename().string() + " cannot be decoded.");

    std::unique_ptr<SwrContext, SwrContextFree> converter;
    int inputRate = 0;
    int inputChannels = 0;
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> converted;
    // Null input with zero frames drains what the resampler still holds back.
    const auto convert = [&](const std::uint8_t** input, int frames) {
        // This is an upper bound that includes buffered samples; only the number actually produced
        // is appended below.
        const int room = swr_get_out_samples(converter.get(), frames);
        if (room <= 0) return;
        converted.resize(static_cast<std::size_t>(room));
        auto* output = reinterpret_cast<std::uint8_t*>(converted.data());
        const int produced = swr_convert(converter.get(), &output, room, input, frames);
        if (produced < 0) throw MediaFileError("Resampling the audio failed.");
        samples.insert(samples.end(), converted.begin(), converted.begin() + produced);
    };

    MediaAudioBlock block;
    while (decoder.read(block)) {
        if (stop.stop_requested()) throw SpeechToTextCancelled();
        if (block.channels < 1 || block.sampleRate < 1) continue;
        // The format may change in mid-stream. The old converter is drained before it is replaced,
        // or the tail of the earlier audio would be lost.
        if (!converter || block.sampleRate != inputRate || block.channels != inputChannels) {
            if (converter) convert(nullptr, 0);
            AVChannelLayout inLayout;
            AVChannelLayout outLayout;
            av_channel_layout_default(&inLayout, block.channels);
            av_channel_layout_default(&outLayout, 1);
            SwrContext* raw = nullptr;
            if (swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, sampleRate, &inLayout,
                                    AV_SAMPLE_FMT_S16, block.sampleRate, 0, nullptr) < 0 ||
                swr_init(raw) < 0) {
                swr_free(&raw);
                throw MediaFileError("The audio of " + file.filename().string() +
                                     " cannot be resampled.");
            }
            // Ownership passes only after initialisation has succeeded; the failure branch frees
            // the raw context itself.
            converter.reset(raw);
            inputRate = block.sampleRate;
            inputChannels = block.channels;
        }
        const auto* input = reinterpret_cast<const std::uint8_t*>(block.samples.data());
        // The samples are interleaved, so a stereo block of 2048 values holds 1024 frames.
        convert(&input,
                static_cast<int>(block.samples.size() / static_cast<std::size_t>(block.channels)));
    }
    if (converter) convert(nullptr, 0);
    return samples;
}

// Splits the samples into adjoining chunks that leave nothing out. Except for the last, which may
// be shorter, each is 10 to 30 seconds long. It measures loudness per 10 ms frame and prefers to
// cut in a pause.
std::vector<SpeechToTextEngine::Chunk> SpeechToTextEngine::speechChunks(
    const std::vector<std::int16_t>& samples) {
    std::vector<Chunk> chunks;
    if (samples.empty()) return chunks;

    // Rounded up so that a partial last frame counts; it has at least one sample, so the mean
    // below never divides by zero.
    const std::size_t frames = (samples.size() + energyFrame - 1) / energyFrame;
    std::vector<double> energy(frames, 0);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::size_t begin = f * energyFrame;
        const std::size_t end = std::min(samples.size(), begin + energyFrame);
        double sum = 0;
        for (std::size_t i = begin; i < end; ++i) sum += double(samples[i]) * double(samples[i]);
        energy[f] = std::sqrt(sum / double(end - begin));
    }
    // A pause is quiet against the loud part of this recording, not against a fixed level.
    std::vector<double> sorted = energy;
    // Takes the 90th percentile, so a few loud clicks do not set the level. A loud level of 5000
    // makes anything under 400 quiet, while the floor of 30 serves recordings that are nearly
    // silent.
    const auto loudIndex = static_cast<std::ptrdiff_t>(double(frames - 1) * 0.9);
    std::nth_element(sorted.begin(), sorted.begin() + loudIndex, sorted.end());
    const double quiet = std::max(30.0, sorted[static_cast<std::size_t>(loudIndex)] * 0.08);

    const auto framesFor = [](double seconds) {
        return static_cast<std::size_t>(seconds / speechFrameSeconds);
    };
    const std::size_t target = framesFor(chunkTargetSeconds);
    const std::size_t limit = framesFor(chunkLimitSeconds);
    const std::size_t pause = framesFor(chunkPauseSeconds);

    std::size_t chunkStart = 0;
    std::size_t quietRun = 0;
    // Since the chunk reached its target length: the quietest frame, the fallback cut.
    std::size_t quietestFrame = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        quietRun = energy[f] < quiet ? quietRun + 1 : 0;
        const std::size_t length = f + 1 - chunkStart;
        if (length < target) continue;
        // At exactly the target length the search starts afresh, so a frame from an earlier chunk
        // is not compared.
        if (length == target || energy[f] < energy[quietestFrame]) quietestFrame = f;
        // Zero means no cut, as a real cut lies at least a target length past chunkStart. With
        // chunkStart 0 and quiet from frame 1190, the run reaches 15 at frame 1204 and the cut
        // falls at 1205 - 7 = 1198.
        std::size_t cut = 0;
        // In the middle of a pause, once that middle lies past the target length.
        if (quietRun >= pause && f + 1 - quietRun / 2 >= chunkStart + target)
            cut = f + 1 - quietRun / 2;
        else if (length >= limit)
            cut = quietestFrame + 1;
        if (cut == 0) continue;
        chunks.push_back({chunkStart * energyFrame, cut * energyFrame});
        chunkStart = cut;
        quietRun = 0;
        // The next chunk is scanned from its own start.
        f = cut - 1;
    }
    if (chunkStart < frames) chunks.push_back({chunkStart * energyFrame, samples.size()});
    // A cut after a partial last frame would end beyond the samples; this brings it back to their
    // real count.
    chunks.back().end = samples.size();
    return chunks;
}

// Runs one chunk through the decoder and shifts its word times by startTime. A chunk without words
// gives a result without segments.
SubtitleRecognitionResult SpeechToTextEngine::recognize(Decoder& decoder,
                                                        const std::int16_t* samples,
                                                        std::size_t count, double startTime,
                                                        const std::stop_token& stop) {
    if (stop.stop_requested()) throw SpeechToTextCancelled();
    // The chunk between margins of silence, which the recogniser needs to settle before the
    // first word and after the last; handed over in one call so the chunk gets its own feature
    // normalisation and what a decoder heard before does not colour what it hears now.
    std::vector<std::int16_t> utterance(count + 2 * utteranceMargin, 0);
    std::copy(samples, samples + count, utterance.begin() + utteranceMargin);
    const double marginSeconds = double(utteranceMargin) / sampleRate;
    std::vector<VisionSpeechWord> heard;
    std::string failed;
    if (!decoder.decoder->recognize(utterance.data(), utterance.size(), heard, failed))
        throw SpeechToTextEngineError(failed == "start" ? "The recogniser could not start."
                                                        : "The recogniser failed on the audio.");

    SubtitleRecognitionResult result;
    std::vector<SubtitleWordTiming> words;
    std::string text;
    for (const VisionSpeechWord& segment : heard) {
        const std::string word = spokenWord(segment.word);
        if (word.empty()) continue;
        const int firstFrame = segment.firstFrame;
        const int lastFrame = segment.lastFrame;
        const double chunkLength = double(count) / sampleRate;
        // Frame times include the leading margin of half a second. Frames 130 to 169 become 0.8 to
        // 1.2 seconds in the chunk, or 12.8 to 13.2 when it starts at 12. Clamping keeps words out
        // of the margins.
        const double first =
            std::clamp(firstFrame * speechFrameSeconds - marginSeconds, 0.0, chunkLength);
        // The last frame is inclusive, hence the + 1; the lower bound of first rules out a
        // negative duration.
        const double last =
            std::clamp((lastFrame + 1) * speechFrameSeconds - marginSeconds, first, chunkLength);
        const auto start = static_cast<float>(startTime + first);
        const auto end = static_cast<float>(startTime + last);
        // The leading space makes the segment text equal to its words joined together.
        words.push_back({" " + word, start, end});
        text += " " + word;
    }
    if (!words.empty()) {
        // Both times are read before the words are moved away.
        const float start = words.front().start;
        const float end = words.back().end;
        result.segments.push_back({start, end, std::move(text), std::move(words)});
    }
    return result;
}

std::vector<SubtitleRecognitionResult> SpeechToTextEngine::transcribe(
    const std::filesystem::path& audioFile, const SpeechDecodingOptions& options) {
    return transcribeSamples(readSpeechSamples(audioFile, 0, options.stop), options);
}

std::vector<SubtitleRecognitionResult> SpeechToTextEngine::transcribeSamples(
    const std::vector<std::int16_t>& samples, const SpeechDecodingOptions& options) {
    const std::vector<Chunk> chunks = speechChunks(samples);
    // Sized up front so that each worker writes only its own slots, without a lock and in chunk
    // order.
    std::vector<SubtitleRecognitionResult> results(chunks.size());
    if (chunks.empty()) return results;

    // hardware_concurrency() may return 0 when the count is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Zero threads in the options means one per core, and there are never more than chunks: 8
    // cores with 3 chunks use 3.
    const unsigned threads = static_cast<unsigned>(
        std::min<std::size_t>(options.threads ? options.threads : cores, chunks.size()));

    std::atomic<std::size_t> next{0};
    std::mutex progressMutex;
    std::size_t recognised = 0;
    std::mutex failureMutex;
    std::exception_ptr failure;
    std::stop_source abandon;
    const auto work = [&] {
        // An exception leaving a thread's function would end the program, so everything is caught
        // here, decoder loading included.
        try {
            std::unique_ptr<Decoder> decoder = acquireDecoder();
            // The shared counter hands out each index once, so faster workers simply take more
            // chunks.
            for (std::size_t i = next++; i < chunks.size(); i = next++) {
                if (abandon.stop_requested()) break;
                const Chunk chunk = chunks[i];
                results[i] =
                    recognize(*decoder, samples.data() + chunk.begin, chunk.end - chunk.begin,
                              double(chunk.begin) / sampleRate, options.stop);
                if (options.progress) {
                    // The lock covers the callback too, so progress arrives one call at a time and
                    // rising, though from different threads.
                    std::lock_guard lock(progressMutex);
                    options.progress(double(++recognised) / double(chunks.size()));
                }
            }
            // Reached only without an exception; otherwise unwinding destroys the decoder instead
            // of pooling it.
            releaseDecoder(std::move(decoder));
        } catch (...) {
            std::lock_guard lock(failureMutex);
            // The first failure is the one reported. The others finish their current chunk and
            // stop at the abandon check.
            if (!failure) failure = std::current_exception();
            abandon.request_stop();
        }
    };
    {
        std::vector<std::jthread> workers;
        // Starts at 1 because the calling thread works too. Leaving the block joins the workers,
        // so failure and results can be read without a lock.
        for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
        work();
    }
    if (failure) std::rethrow_exception(failure);
    // A stop requested during the last chunk is seen only here.
    if (options.stop.stop_requested()) throw SpeechToTextCancelled();
    return results;
}

}  // namespace vexelo
