#pragma once

// Where the samples of one audio source lie on the host clock. A source does not always deliver
// as it records: a sine generator hands over two seconds at once, a microphone on a loaded
// machine or over Bluetooth a backlog in one rush, so the time a fragment arrives says little
// about when its samples were taken. The samples are therefore placed by their running count,
// from one anchor taken at the first fragment, and no sample that arrived is ever dropped or
// placed twice. Silence goes in only where the clock ran past everything delivered by more than
// a fragment and the source then stayed behind for a while (a stalled or moved device), not
// for a rush that catches up within moments.
//
// Samples are handed on once the clock has reached them, so that what a source delivered ahead
// of time can still be cut where the recording ends.

#include <cstdint>
#include <optional>
#include <vector>

#include "Vexelo/Capture/HostTime.h"

namespace vexelo {

class CaptureAudioTimeline {
public:
    // Interleaved samples placed at `presentation`, contiguous with the piece before.
    struct Piece {
        HostTime presentation;
        std::int64_t frames = 0;
        std::vector<float> samples;
    };
    // Silence put where the source delivered nothing.
    struct Gap {
        HostTime start;
        HostTime length;
    };

    // `fragmentFrames`: the length the source was asked to deliver in; above 0.
    CaptureAudioTimeline(int sampleRate, int channels, std::int64_t fragmentFrames);

    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }

    // A fragment of `frames` frames of `channels` interleaved channels (mapped onto the
    // timeline's own), arrived at `arrival`.
    void receive(HostTime arrival, const float* samples, std::int64_t frames, int channels);
    // The placed samples that begin before `now`, joined into one piece; nothing when none.
    std::optional<Piece> release(HostTime now);
    // The end: settles what is still being judged, and gives every sample that begins before
    // `end`; what lies at or after it is dropped. Nothing is taken in afterwards.
    std::optional<Piece> finish(HostTime end);

    // The time just after the last sample that arrived, judged or not; nothing before the first.
    std::optional<HostTime> coveredUntil() const;
    // The gaps filled since the last call, each once.
    std::vector<Gap> takeGaps();

    std::int64_t framesReceived() const { return m_framesReceived; }
    std::int64_t silentFramesInserted() const { return m_silentFrames; }

private:
    HostTime timeAt(std::int64_t position) const;
    HostTime framesDuration(std::int64_t frames) const;
    void append(std::vector<float>& into, const float* samples, std::int64_t frames, int channels);
    // Places the fragments held under judgement, after `silence` frames of silence.
    void settle(std::int64_t silence);
    std::optional<Piece> take(std::int64_t frames);

    int m_rate;
    int m_channels;
    std::int64_t m_fragmentFrames;
    std::optional<HostTime> m_anchor;
    // Frames placed from the anchor on, silence included.
    std::int64_t m_placed = 0;
    // Placed frames not handed on yet: they begin at m_placed - m_readyFrames.
    std::vector<float> m_ready;
    std::int64_t m_readyFrames = 0;
    HostTime m_lastArrival;
    // Fragments that came after the clock had run past the samples: a gap, or the start of a
    // rush that catches up. They wait until that is clear.
    std::vector<float> m_held;
    std::int64_t m_heldFrames = 0;
    std::optional<HostTime> m_heldSince;
    // The least the clock stayed ahead of the samples while they waited.
    HostTime m_heldLead;
    std::vector<Gap> m_gaps;
    bool m_finished = false;
    std::int64_t m_framesReceived = 0;
    std::int64_t m_silentFrames = 0;
};

}  // namespace vexelo
