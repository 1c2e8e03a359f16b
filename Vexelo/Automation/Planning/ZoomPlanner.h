#pragma once

// Where and when the automatic camera zooms in a recording: scored, non-overlapping candidates
// from the activity points and the browser's semantic targets. Pure and without state.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace vexelo {

namespace ZoomPlanner {

// A moment and region the browser marked as worth framing.
struct SemanticTarget {
    double t = 0;
    TimelineNormalizedRect region;
    // The kind of episode that produced it ("browserSelection", "browserInputFocus" …).
    std::string source;
    double weight = 0;
    // Identity of the page element or selection.
    std::string targetKey;
    // May zoom on its own when no fixation lies near it; when false, a fixation matched to it
    // needs typing.
    bool allowsStandaloneFocus = false;

    bool operator==(const SemanticTarget&) const;
    void hashInto(Hasher& h) const;
};

struct Candidate {
    double start = 0;
    double end = 0;
    // Centre of attention, fractions of the frame.
    double centerX = 0;
    double centerY = 0;
    double score = 0;
    // The activity sources that support it.
    std::set<std::string> sources;
    std::optional<SemanticTarget> semanticTarget;

    bool operator==(const Candidate&) const;
    void hashInto(Hasher& h) const;
};

// A planning window of the recording.
struct Window {
    double start = 0;
    double end = 0;

    bool operator==(const Window&) const = default;
};

// The candidates of a recording of `duration` seconds (finite), sorted by start, each at least
// 1.0 s apart from the next, at most max(1, ceil(duration / 10)) of them. `boundaries` cut the
// recording into planning windows; any order, repeats and values outside it are allowed.
std::vector<Candidate> plan(const std::vector<TimelineActivityPoint>& points,
                            const std::vector<SemanticTarget>& semanticTargets,
                            const std::vector<double>& boundaries, double duration);

// The windows of at least 0.9 s between 0, the boundaries inside the recording and `duration`.
std::vector<Window> candidateWindows(const std::vector<double>& boundaries, double duration);

// The larger of the x and the y extent of the points.
double spread(const std::vector<const TimelineActivityPoint*>& members);

// The best candidates by score (ties by start, then by given order), kept at least 1.0 s apart,
// at most `limit`, sorted by start.
std::vector<Candidate> selectCandidates(std::vector<Candidate> candidates, std::size_t limit);

}  // namespace ZoomPlanner

}  // namespace vexelo
