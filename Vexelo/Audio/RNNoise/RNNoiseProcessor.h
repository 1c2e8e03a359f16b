#pragma once

// The noise suppressor of the voice clean-up: one denoiser state fed 10 ms frames of one
// channel at 48000 Hz. The state carries the model's memory, so the frames given to one processor
// form one continuous stream. Not safe for concurrent use.

#include <cstddef>

namespace vexelo {

class RNNoiseProcessor final {
public:
    // Samples per frame: 10 ms at 48000 Hz.
    static constexpr std::size_t frameSize = 480;

    RNNoiseProcessor();
    ~RNNoiseProcessor();
    RNNoiseProcessor(const RNNoiseProcessor&) = delete;
    RNNoiseProcessor& operator=(const RNNoiseProcessor&) = delete;

    // Denoises 480 samples in place. Samples are in the range of 16-bit audio (full scale
    // ±32768). Returns the frame's voice probability, 0…1.
    float processFrame(float* frame);

    // Every complete frame in order, denoised in place and blended with its unprocessed self by
    // `mix` (at least 1: fully denoised); trailing samples that fill no frame stay untouched.
    // Samples are handed over unscaled.
    void process(float* samples, std::size_t count, double mix);

private:
    struct State;
    State* m_state;
};

}  // namespace vexelo
