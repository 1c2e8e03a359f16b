/*
 * Places audio by counting frames from an anchor and hands it on as the host clock reaches it. An
 * incoming fragment goes straight to the ready queue, or to the held queue while it is unclear
 * whether the source stalled; settling moves held samples to the ready queue, with silence before
 * them if needed. Releasing and finishing take from the front of that queue. The frame counters
 * must change together with their sample vectors, since positions and times are computed from the
 * counters.
 */
#include "Vexelo/Capture/Engine/CaptureAudioTimeline.h"

#include <algorithm>

namespace vexelo {

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
// How long fragments that came late wait to show whether the source caught up: a backlog a busy
// machine held back arrives within a few milliseconds, a source that stalled stays behind.
constexpr HostTime audioSettleTime{50'000'000};
// The most silence one gap fills, as the movie's own re-alignment does: memory stays bounded
// for a source that comes back after a very long absence.
constexpr std::int64_t mostSilentSecondsOfAGap = 10;

}  // namespace

CaptureAudioTimeline::CaptureAudioTimeline(int sampleRate, int channels,
                                           std::int64_t fragmentFrames)
    : m_rate(std::max(1, sampleRate)),
      m_channels(std::max(1, channels)),
      m_fragmentFrames(std::max<std::int64_t>(1, fragmentFrames)) {}

// At 48000 Hz, 72000 frames give 1 s plus 24000 / 48000 s, so 1.5 s; fractions of a nanosecond are
// cut off.
HostTime CaptureAudioTimeline::framesDuration(std::int64_t frames) const {
    // In two parts, so that hours of samples do not overflow.
    return HostTime{(frames / m_rate) * nanosecondsPerSecond +
                    (frames % m_rate) * nanosecondsPerSecond / m_rate};
}

// Needs the anchor to be set; callers check that first.
HostTime CaptureAudioTimeline::timeAt(std::int64_t position) const {
    return *m_anchor + framesDuration(position);
}

void CaptureAudioTimeline::append(std::vector<float>& into, const float* samples,
                                  std::int64_t frames, int channels) {
    const int from = std::max(1, channels);
    if (from == m_channels) {
        into.insert(into.end(), samples, samples + frames * from);
        return;
    }
    into.reserve(into.size() + std::size_t(frames * m_channels));
    // Missing channels repeat the source's last one, so mono fills both sides of stereo; surplus
    // channels are left out.
    for (std::int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < m_channels; ++c)
            into.push_back(samples[i * from + std::min(c, from - 1)]);
}

void CaptureAudioTimeline::settle(std::int64_t silence) {
    silence = std::min(silence, mostSilentSecondsOfAGap * m_rate);
    if (silence > 0) {
        // The gap must be recorded before the placed count moves, because that count gives its
        // start.
        m_gaps.push_back({timeAt(m_placed), framesDuration(silence)});
        m_ready.insert(m_ready.end(), std::size_t(silence * m_channels), 0.0f);
        m_readyFrames += silence;
        m_placed += silence;
        m_silentFrames += silence;
    }
    m_ready.insert(m_ready.end(), m_held.begin(), m_held.end());
    m_readyFrames += m_heldFrames;
    m_placed += m_heldFrames;
    m_held.clear();
    m_heldFrames = 0;
    m_heldSince.reset();
}

namespace {

// A span of zero or less counts as no frames; 10 ms at 48000 Hz gives 480.
std::int64_t framesIn(HostTime span, int rate) {
    if (span.nanoseconds <= 0) return 0;
    return (span.nanoseconds / nanosecondsPerSecond) * rate +
           (span.nanoseconds % nanosecondsPerSecond) * rate / nanosecondsPerSecond;
}

}  // namespace

void CaptureAudioTimeline::receive(HostTime arrival, const float* samples, std::int64_t frames,
                                   int channels) {
    if (m_finished || frames <= 0 || !samples) return;
    m_framesReceived += frames;
    if (!m_anchor) {
        // The first fragment's last sample was taken as it arrived.
        m_anchor = arrival - framesDuration(frames);
        m_lastArrival = arrival;
        append(m_ready, samples, frames, channels);
        m_readyFrames += frames;
        m_placed += frames;
        return;
    }
    const HostTime fragment = framesDuration(m_fragmentFrames);
    if (m_heldSince) {
        if (arrival - *m_heldSince >= audioSettleTime) {
            // The source stayed behind, so the lead becomes silence: 200 ms at 48000 Hz is 9600
            // frames. The current fragment then goes on to be judged afresh below.
            settle(framesIn(m_heldLead, m_rate));
        } else {
            append(m_held, samples, frames, channels);
            m_heldFrames += frames;
            // The held count already includes this fragment. With 10 ms fragments and a lead of 30
            // ms, two more arriving at once bring it to 20 and then 10, which counts as caught up.
            m_heldLead = std::min(m_heldLead, arrival - timeAt(m_placed + m_heldFrames));
            m_lastArrival = arrival;
            // Caught up: it was a rush, not a gap.
            if (m_heldLead <= fragment) settle(0);
            return;
        }
    }
    const HostTime lead = arrival - timeAt(m_placed + frames);
    const HostTime quiet = arrival - m_lastArrival;
    m_lastArrival = arrival;
    // Both signs are required. A lead alone can build up while fragments still come regularly, and
    // a pause alone is normal for a source that delivers far ahead.
    if (lead > fragment && quiet > fragment) {
        m_heldSince = arrival;
        m_heldLead = lead;
        append(m_held, samples, frames, channels);
        m_heldFrames = frames;
        return;
    }
    append(m_ready, samples, frames, channels);
    m_readyFrames += frames;
    m_placed += frames;
}

std::optional<CaptureAudioTimeline::Piece> CaptureAudioTimeline::take(std::int64_t frames) {
    frames = std::clamp<std::int64_t>(frames, 0, m_readyFrames);
    if (frames == 0) return std::nullopt;
    Piece piece;
    // Must be computed before the ready count shrinks, as it gives the position of the first
    // sample taken.
    piece.presentation = timeAt(m_placed - m_readyFrames);
    piece.frames = frames;
    const auto end = m_ready.begin() + std::ptrdiff_t(frames * m_channels);
    piece.samples.assign(m_ready.begin(), end);
    m_ready.erase(m_ready.begin(), end);
    m_readyFrames -= frames;
    return piece;
}

std::optional<CaptureAudioTimeline::Piece> CaptureAudioTimeline::release(HostTime now) {
    if (!m_anchor || m_finished) return std::nullopt;
    if (m_heldSince && now - *m_heldSince >= audioSettleTime) settle(framesIn(m_heldLead, m_rate));
    const std::int64_t due = framesIn(now - *m_anchor, m_rate);
    // Frames due minus frames already handed on: 4800 due after 100 ms at 48000 Hz, with 4320
    // gone, takes 480. A negative result takes nothing.
    return take(due - (m_placed - m_readyFrames));
}

std::optional<CaptureAudioTimeline::Piece> CaptureAudioTimeline::finish(HostTime end) {
    if (!m_anchor || m_finished) {
        m_finished = true;
        return std::nullopt;
    }
    if (m_heldSince) {
        const HostTime fragment = framesDuration(m_fragmentFrames);
        // There is no time left to wait, so the lead decides at once: more than one fragment
        // becomes silence, less is ignored.
        settle(m_heldLead > fragment ? framesIn(m_heldLead, m_rate) : 0);
    }
    const std::int64_t due = framesIn(end - *m_anchor, m_rate);
    std::optional<Piece> piece = take(due - (m_placed - m_readyFrames));
    m_ready.clear();
    m_readyFrames = 0;
    m_finished = true;
    return piece;
}

std::optional<HostTime> CaptureAudioTimeline::coveredUntil() const {
    if (!m_anchor) return std::nullopt;
    if (!m_heldSince) return timeAt(m_placed);
    // Counts the lead as if it became silence: 1 s placed, 10 ms held and a lead of 200 ms give
    // 1.21 s after the anchor.
    return timeAt(m_placed + m_heldFrames + framesIn(m_heldLead, m_rate));
}

std::vector<CaptureAudioTimeline::Gap> CaptureAudioTimeline::takeGaps() {
    return std::exchange(m_gaps, {});
}

}  // namespace vexelo
