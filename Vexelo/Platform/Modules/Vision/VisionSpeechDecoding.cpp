/*
 * Turns 16 kHz mono samples into words with frame positions, using PocketSphinx. The factory runs
 * start() once to load the models and hands the decoder out only if that succeeded, so recognize()
 * relies on a live decoder without checking. Each recognize() call is one complete utterance,
 * opened and closed on the same decoder.
 */
#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <mutex>
#include <string>
#include <vector>

#include "Vexelo/Platform/Modules/Vision/VisionModuleCode.h"

namespace vexelo::vision {

namespace {

class SphinxSpeechDecoder final : public VisionSpeechDecoder {
public:
    // A failed start() can leave a config without a decoder, so each is released on its own.
    ~SphinxSpeechDecoder() override {
        if (m_decoder) ps_free(m_decoder);
        if (m_config) cmd_ln_free_r(m_config);
    }

    // Empty when loaded, else why not.
    std::string start(const std::string& hmm, const std::string& lm, const std::string& dict) {
        static std::once_flag silenced;
        std::call_once(silenced, [] { err_set_logfp(nullptr); });
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(),
                               "-dict", dict.c_str(), "-samprate", "16000",
                               // Frames dropped as silence would shift every later word's time;
                               // digital silence is dithered, with a fixed seed so a recording
                               // always reads the same, or words are heard in it.
                               "-remove_silence", "no", "-dither", "yes", "-seed", "1", "-logfn",
                               "/dev/null", nullptr);
        if (!m_config) return "settings";
        m_decoder = ps_init(m_config);
        if (!m_decoder) return "model";
        return {};
    }

    bool recognize(const std::int16_t* samples, std::size_t count,
                   std::vector<VisionSpeechWord>& words, std::string& error) override {
        if (ps_start_utt(m_decoder) < 0) {
            error = "start";
            return false;
        }
        // FALSE keeps the search running during processing; TRUE says the buffer holds the whole
        // utterance.
        if (ps_process_raw(m_decoder, samples, count, FALSE, TRUE) < 0) {
            // Without this the utterance stays open and the next ps_start_utt is refused.
            ps_end_utt(m_decoder);
            error = "audio";
            return false;
        }
        ps_end_utt(m_decoder);
        // Words are appended to what the caller passed. ps_seg_next frees the iterator at the end,
        // so leaving this loop early would need ps_seg_free.
        for (ps_seg_t* seg = ps_seg_iter(m_decoder); seg; seg = ps_seg_next(seg)) {
            VisionSpeechWord word;
            const char* text = ps_seg_word(seg);
            word.word = text ? text : "";
            // Both frames are inclusive: 10 to 19 spans ten frames.
            ps_seg_frames(seg, &word.firstFrame, &word.lastFrame);
            words.push_back(std::move(word));
        }
        return true;
    }

private:
    cmd_ln_t* m_config = nullptr;
    ps_decoder_t* m_decoder = nullptr;
};

}  // namespace

std::unique_ptr<VisionSpeechDecoder> ImageKernels::makeSpeechDecoder(
    const std::string& acousticModel, const std::string& languageModel,
    const std::string& dictionary, std::string& error) const {
    auto decoder = std::make_unique<SphinxSpeechDecoder>();
    // An empty string means success here.
    error = decoder->start(acousticModel, languageModel, dictionary);
    if (error.empty()) return decoder;
    return nullptr;
}

}  // namespace vexelo::vision
