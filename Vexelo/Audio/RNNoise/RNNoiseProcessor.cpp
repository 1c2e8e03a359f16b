#include "Vexelo/Audio/RNNoise/RNNoiseProcessor.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>

namespace vexelo {

namespace {

constexpr int denoiserRate = 48000;
// Deeper than the preprocessor's default of -15 dB: recorded voice-overs carry fan and room
// noise that the default leaves audible.
constexpr int noiseSuppressDB = -25;

}  // namespace

struct RNNoiseProcessor::State {
    SpeexPreprocessState* denoiser = nullptr;
    std::array<spx_int16_t, frameSize> pcm{};
};

RNNoiseProcessor::RNNoiseProcessor() : m_state(new State) {
    m_state->denoiser = speex_preprocess_state_init(static_cast<int>(frameSize), denoiserRate);
    // Only fails when memory cannot be had: nothing can go on without a state.
    if (!m_state->denoiser) {
        delete m_state;
        throw std::bad_alloc();
    }
    int on = 1;
    int off = 0;
    int suppress = noiseSuppressDB;
    speex_preprocess_ctl(m_state->denoiser, SPEEX_PREPROCESS_SET_DENOISE, &on);
    speex_preprocess_ctl(m_state->denoiser, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
    speex_preprocess_ctl(m_state->denoiser, SPEEX_PREPROCESS_SET_AGC, &off);
    speex_preprocess_ctl(m_state->denoiser, SPEEX_PREPROCESS_SET_DEREVERB, &off);
}

RNNoiseProcessor::~RNNoiseProcessor() {
    speex_preprocess_state_destroy(m_state->denoiser);
    delete m_state;
}

float RNNoiseProcessor::processFrame(float* frame) {
    // The preprocessor works on 16-bit samples; values beyond that range are clipped on the way.
    for (std::size_t i = 0; i < frameSize; ++i) {
        const float value = std::nearbyint(std::clamp(frame[i], -32768.0f, 32767.0f));
        m_state->pcm[i] = static_cast<spx_int16_t>(value);
    }
    speex_preprocess_run(m_state->denoiser, m_state->pcm.data());
    for (std::size_t i = 0; i < frameSize; ++i) frame[i] = static_cast<float>(m_state->pcm[i]);
    int probability = 0;
    speex_preprocess_ctl(m_state->denoiser, SPEEX_PREPROCESS_GET_PROB, &probability);
    return std::clamp(static_cast<float>(probability) / 100.0f, 0.0f, 1.0f);
}

void RNNoiseProcessor::process(float* samples, std::size_t count, double mix) {
    if (count < frameSize) return;
    const std::size_t frames = count / frameSize;
    if (mix >= 1) {
        for (std::size_t f = 0; f < frames; ++f) processFrame(samples + f * frameSize);
        return;
    }
    const float wet = static_cast<float>(mix);
    std::array<float, frameSize> dry{};
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * frameSize;
        std::copy(frame, frame + frameSize, dry.begin());
        processFrame(frame);
        for (std::size_t i = 0; i < frameSize; ++i) frame[i] = dry[i] * (1 - wet) + frame[i] * wet;
    }
}

}  // namespace vexelo
