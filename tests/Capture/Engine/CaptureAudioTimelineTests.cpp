#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vexelo/Capture/Engine/CaptureAudioTimeline.h"

namespace vexelo {
namespace {

constexpr int rate = 48000;
constexpr std::int64_t fragment = 480;  // 10 ms

// Seconds of the test's clock as host time, away from 0 so that nothing goes negative.
HostTime at(double seconds) {
    return HostTime::fromSeconds(100.0 + seconds);
}
double secondsOf(HostTime time) {
    return time.seconds() - 100.0;
}

// `fragments` fragments of 10 ms that arrive together at `arrival`.
struct Delivery {
    double arrival;
    int fragments;
};

struct Outcome {
    std::vector<CaptureAudioTimeline::Piece> pieces;
    std::vector<CaptureAudioTimeline::Gap> gaps;
    // Every sample's left channel, in the order handed on.
    std::vector<float> left;
    std::int64_t delivered = 0;
};

// Feeds the deliveries in order, releasing at each arrival as the stream does, then finishes at
// `end`. The source's samples count up from 1 (left) and down from -1 (right), so that a sample
// dropped, repeated or swapped shows, and silence (0) stands apart.
Outcome run(const std::vector<Delivery>& deliveries, double end) {
    CaptureAudioTimeline timeline(rate, 2, fragment);
    Outcome outcome;
    std::int64_t next = 1;
    const auto collect = [&](std::optional<CaptureAudioTimeline::Piece> piece) {
        for (auto& gap : timeline.takeGaps()) outcome.gaps.push_back(gap);
        if (!piece) return;
        EXPECT_EQ(piece->samples.size(), std::size_t(piece->frames * 2));
        for (std::int64_t i = 0; i < piece->frames; ++i) {
            outcome.left.push_back(piece->samples[std::size_t(2 * i)]);
            EXPECT_EQ(piece->samples[std::size_t(2 * i + 1)], -piece->samples[std::size_t(2 * i)]);
        }
        outcome.pieces.push_back(std::move(*piece));
    };
    for (const Delivery& delivery : deliveries) {
        for (int f = 0; f < delivery.fragments; ++f) {
            std::vector<float> samples;
            for (std::int64_t i = 0; i < fragment; ++i, ++next) {
                samples.push_back(float(next));
                samples.push_back(-float(next));
            }
            timeline.receive(at(delivery.arrival), samples.data(), fragment, 2);
            outcome.delivered += fragment;
            std::optional<CaptureAudioTimeline::Piece> piece =
                timeline.release(at(delivery.arrival));
            // Nothing is handed on before the clock has reached it.
            if (piece) EXPECT_LE(piece->presentation, at(delivery.arrival));
            collect(std::move(piece));
        }
    }
    collect(timeline.finish(at(end)));
    return outcome;
}

// Each piece begins where the one before it ended.
void expectContiguous(const Outcome& outcome) {
    for (std::size_t i = 1; i < outcome.pieces.size(); ++i) {
        const auto& before = outcome.pieces[i - 1];
        const double end = secondsOf(before.presentation) + double(before.frames) / rate;
        EXPECT_NEAR(secondsOf(outcome.pieces[i].presentation), end, 1e-6) << "piece " << i;
    }
}

// The source's samples, each once and in order, apart from silence put in.
void expectEverySampleOnceInOrder(const Outcome& outcome, std::int64_t expected) {
    std::int64_t next = 1;
    for (float value : outcome.left) {
        if (value == 0.0f) continue;
        ASSERT_EQ(value, float(next)) << "sample " << next;
        ++next;
    }
    EXPECT_EQ(next - 1, expected);
}

// Steady 10 ms fragments, each arriving as its last sample is taken, from `from` to `to`.
void steady(std::vector<Delivery>& deliveries, double from, double to) {
    for (int k = int(std::lround(from * 100)); k <= int(std::lround(to * 100)); ++k)
        deliveries.push_back({k / 100.0, 1});
}

TEST(CaptureAudioTimeline, BurstsAheadOfTheClockAreKeptWholeAndCutAtTheEnd) {
    // A sine source of the sound server: two seconds at once, every 1.75 to 2 seconds.
    const std::vector<Delivery> bursts = {
        {0.0, 200}, {1.75, 200}, {3.75, 200}, {5.70, 200}, {7.72, 200}};
    const Outcome outcome = run(bursts, 8.0);
    EXPECT_TRUE(outcome.gaps.empty());
    ASSERT_FALSE(outcome.pieces.empty());
    // Anchored once: the first fragment ended as it arrived.
    EXPECT_NEAR(secondsOf(outcome.pieces.front().presentation), -0.01, 1e-6);
    expectContiguous(outcome);
    // Everything up to the end, and nothing after it, of the ten seconds delivered.
    const std::int64_t upToEnd = std::int64_t(std::llround(8.01 * rate));
    EXPECT_EQ(outcome.delivered, 10 * rate);
    expectEverySampleOnceInOrder(outcome, upToEnd);
    const auto& last = outcome.pieces.back();
    EXPECT_NEAR(secondsOf(last.presentation) + double(last.frames) / rate, 8.0, 1.0 / rate);
}

TEST(CaptureAudioTimeline, OnlyASourceThatStaysBehindGetsSilence) {
    struct Case {
        std::string name;
        std::vector<Delivery> deliveries;
        double end;
        // The silence expected: where it starts and how long it is, in seconds; none when 0.
        double gapAt = 0;
        double gapLength = 0;
    };
    std::vector<Case> cases;
    {
        // The reader was held up 125 ms by a busy machine: the backlog comes in one rush.
        Case c{"backlog of a held-up reader", {}, 1.0};
        steady(c.deliveries, 0.01, 0.39);
        c.deliveries.push_back({0.515, 12});
        steady(c.deliveries, 0.52, 1.0);
        cases.push_back(c);
    }
    {
        // A network source: 100 ms at once, 30 ms after its last sample, 40 ms late at worst.
        Case c{"late bursts that jitter", {}, 1.3};
        const double jitter[] = {0, 0.02, -0.02, 0.035, 0, 0.04, -0.01, 0.01, 0, 0.02, 0};
        for (int k = 0; k < 11; ++k) c.deliveries.push_back({0.13 + k * 0.1 + jitter[k], 10});
        cases.push_back(c);
    }
    {
        // The device stalls for half a second, taking nothing, then goes on in time.
        Case c{"stalled device", {}, 1.5, 0.30, 0.50};
        steady(c.deliveries, 0.01, 0.30);
        steady(c.deliveries, 0.81, 1.5);
        cases.push_back(c);
    }
    {
        // A stall right before the end: the fragments after it are judged at the end.
        Case c{"stall at the end", {}, 1.03, 0.50, 0.50};
        steady(c.deliveries, 0.01, 0.50);
        steady(c.deliveries, 1.01, 1.03);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.deliveries, c.end);
        expectContiguous(outcome);
        ASSERT_FALSE(outcome.pieces.empty());
        const auto& last = outcome.pieces.back();
        const double lastEnd = secondsOf(last.presentation) + double(last.frames) / rate;
        if (c.gapLength == 0) {
            EXPECT_TRUE(outcome.gaps.empty());
            expectEverySampleOnceInOrder(outcome, outcome.delivered);
            // No silence anywhere: the samples alone fill the span.
            EXPECT_EQ(std::int64_t(outcome.left.size()), outcome.delivered);
            continue;
        }
        ASSERT_EQ(outcome.gaps.size(), 1u);
        EXPECT_NEAR(secondsOf(outcome.gaps[0].start), c.gapAt, 1e-6);
        EXPECT_NEAR(outcome.gaps[0].length.seconds(), c.gapLength, 0.002);
        expectEverySampleOnceInOrder(outcome, outcome.delivered);
        // The silence is where the source gave nothing, and the sound after it is in time.
        const std::int64_t silentFrom = std::llround((c.gapAt - 0.0) * rate);
        const std::int64_t silentTo = std::llround((c.gapAt + c.gapLength) * rate);
        for (std::int64_t i = silentFrom + 48; i < silentTo - 48; ++i)
            ASSERT_EQ(outcome.left[std::size_t(i)], 0.0f) << i;
        EXPECT_NE(outcome.left[std::size_t(silentTo + 48)], 0.0f);
        EXPECT_NEAR(lastEnd, c.end, 0.002);
    }
}

TEST(CaptureAudioTimeline, CoverageAndTheEnd) {
    CaptureAudioTimeline timeline(rate, 2, fragment);
    EXPECT_FALSE(timeline.coveredUntil());
    EXPECT_FALSE(timeline.finish(at(1.0)));

    CaptureAudioTimeline mono(rate, 2, fragment);
    std::vector<float> samples(fragment, 0.25f);
    mono.receive(at(0.01), samples.data(), fragment, 1);
    mono.receive(at(0.02), samples.data(), fragment, 1);
    EXPECT_NEAR(secondsOf(*mono.coveredUntil()), 0.02, 1e-6);
    const auto piece = mono.finish(at(0.015));
    ASSERT_TRUE(piece);
    // One channel feeds both; the part after the end is gone, and nothing comes later.
    EXPECT_EQ(piece->frames, 720);
    EXPECT_EQ(piece->samples.size(), 1440u);
    EXPECT_EQ(piece->samples[1], 0.25f);
    mono.receive(at(0.03), samples.data(), fragment, 1);
    EXPECT_FALSE(mono.release(at(1.0)));
}

}  // namespace
}  // namespace vexelo
