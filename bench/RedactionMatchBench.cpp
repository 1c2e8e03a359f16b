// Finding the redactions of a frame on an hour-long edited recording: 400 clips in shuffled
// order and 3000 redactions of six samples each. Those bound to their movie are found by the
// recorded frame the screen shows; the baseline is the same redactions unbound, found by
// timeline time, in the same run.

#include <algorithm>
#include <cstdio>
#include <random>

#include "BenchUtil.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineRecordedFrame.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"

namespace {

using namespace vexelo;

constexpr double hour = 3600;
constexpr int clipCount = 400;
constexpr int redactionCount = 3000;
constexpr int framesAsked = 2000;

// Builds the unbound project. The random generators have fixed seeds, so clip order and redaction
// times repeat from run to run; only the ids differ.
TimelineProject hourLongProject() {
    TimelineProject p;
    p.duration = p.outPoint = p.sourceDuration = hour;
    p.packageURL = "/projects/Hour.vexelo";
    p.mediaURL = "/projects/Hour.vexelo/assets/recording.mov";
    p.redactionSettings.isEnabled = true;
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    screen.isVisible = true;
    p.tracks = {screen};
    // The recording cut in pieces that play in another order.
    std::vector<int> order(clipCount);
    for (int i = 0; i < clipCount; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    // 3600 s over 400 clips makes 9 s each. Clips follow each other without gaps on the timeline,
    // but each shows the piece of the recording that order names: if order[2] is 5, the clip at 18
    // to 27 s plays recorded seconds 45 to 54.
    const double length = hour / clipCount;
    std::vector<TimelineTrackClip> clips;
    for (int i = 0; i < clipCount; ++i) {
        TimelineTrackClip c;
        c.id = Uuid::random();
        c.trackID = "screen";
        c.start = i * length;
        c.end = c.start + length;
        c.sourceStart = order[i] * length;
        c.sourceEnd = c.sourceStart + length;
        clips.push_back(c);
    }
    p.trackClips = clips;
    std::mt19937 random(11);
    // Starts stop 2 s short of the hour, so that each 2 s redaction ends within it.
    std::uniform_real_distribution<double> at(0, hour - 2);
    std::vector<TimelineRedactionDetection> redactions;
    for (int i = 0; i < redactionCount; ++i) {
        TimelineRedactionDetection d;
        d.id = Uuid::random();
        d.start = at(random);
        d.end = d.start + 2;
        d.representativeTime = d.start;
        d.region = {0.1, 0.1, 0.2, 0.05};
        d.summary = "API key";
        d.preview = "sk-\u2022\u2022\u2022";
        // Six samples 0.4 s apart reach from the start to the end of the redaction, while the
        // region drifts right from 0.10 to 0.15.
        std::vector<TimelineRedactionSample> samples;
        for (int s = 0; s < 6; ++s)
            samples.push_back({d.start + s * 0.4,
                               {0.1 + s * 0.01, 0.1, 0.2, 0.05},
                               0.9,
                               TimelineRedactionSampleSource::tracked});
        d.samples = CowArray<TimelineRedactionSample>(std::move(samples));
        redactions.push_back(std::move(d));
    }
    // The starts were drawn at random; this puts the redactions in timeline order.
    std::sort(redactions.begin(), redactions.end(),
              [](const auto& a, const auto& b) { return a.start < b.start; });
    p.redactionDetections = redactions;
    return p;
}

// Asks for a frame every 1.8 s across the hour. found is reset in each pass, so it holds the total
// of one pass and not of all five. By timeline time, a 2 s redaction covers one or two of these
// frames, so 3000 of them give about 3300 finds.
double microsecondsPerFrame(const TimelineProject& project, std::size_t& found) {
    const double seconds = bench::bestCPUSeconds(5, [&] {
        found = 0;
        for (int i = 0; i < framesAsked; ++i)
            found +=
                TimelineRedactionRenderer::activeRedactions(project, i * hour / framesAsked).size();
    });
    return seconds * 1e6 / framesAsked;
}

}  // namespace

int main() {
    const TimelineProject unbound = hourLongProject();
    // Starts as a copy, so both projects have the same clips, ids and times and differ only in the
    // binding.
    TimelineProject bound = unbound;
    std::vector<TimelineRedactionDetection> boundRedactions;
    for (const TimelineRedactionDetection d : unbound.redactionDetections)
        boundRedactions.push_back(boundToRecordedFrames(unbound, d));
    bound.redactionDetections = boundRedactions;

    std::printf("%d clips, %d redactions, %d frames asked across the hour\n", clipCount,
                redactionCount, framesAsked);
    std::size_t foundUnbound = 0, foundBound = 0;
    // Alternated, so that a load that comes and goes falls on both.
    double unboundUs = 1e300, boundUs = 1e300;
    // Keeps the lowest of three rounds, each already the best of five passes. The huge starting
    // values give way to the first measurement.
    for (int round = 0; round < 3; ++round) {
        unboundUs = std::min(unboundUs, microsecondsPerFrame(unbound, foundUnbound));
        boundUs = std::min(boundUs, microsecondsPerFrame(bound, foundBound));
    }
    std::printf("%-44s %9.2f us a frame  (baseline, %zu found)\n", "unbound, by timeline time",
                unboundUs, foundUnbound);
    // 12 us against an unbound 10 us prints 1.20 x baseline. The number found stands beside each
    // time, so that a lookup that is fast because it finds less shows.
    std::printf("%-44s %9.2f us a frame  %6.2f x baseline (%zu found)\n",
                "bound, by the recorded frame shown", boundUs, boundUs / unboundUs, foundBound);
    return 0;
}
