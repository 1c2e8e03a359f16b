// Observations of one on-screen text grouped over time, and the detection of each group.

#include <algorithm>
#include <cmath>

#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo {

namespace {

using Observation = TimelineApiKeyAnalyzer::CredentialObservation;

void sortByTime(std::vector<Observation>& observations) {
    std::stable_sort(observations.begin(), observations.end(),
                     [](const Observation& a, const Observation& b) { return a.time < b.time; });
}

// The longest canonical text, among equals the most confident, among those the earliest.
const Observation* representativeOf(const std::vector<Observation>& observations) {
    const Observation* chosen = nullptr;
    std::size_t chosenLength = 0;
    for (const Observation& observation : observations) {
        const std::size_t length = userPerceivedCharacterCount(observation.match.canonicalText);
        if (!chosen || length > chosenLength ||
            (length == chosenLength && observation.match.confidence > chosen->match.confidence)) {
            chosen = &observation;
            chosenLength = length;
        }
    }
    return chosen;
}

double centreDistance(const Observation& a, const Observation& b) {
    const TimelineNormalizedRect& r = a.match.region;
    const TimelineNormalizedRect& s = b.match.region;
    const double dx = (r.x + r.width / 2) - (s.x + s.width / 2);
    const double dy = (r.y + r.height / 2) - (s.y + s.height / 2);
    return std::sqrt(dx * dx + dy * dy);
}

// A reading without what the recogniser adds and drops at will between two frames: white space
// and underscores.
std::string looseText(std::string_view text) {
    std::string kept;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '_') kept += c;
    return kept;
}

// What `frame` reads on the row of `region`, from where `region` starts on: its lines that share
// the row and reach past that start, left to right.
std::string rowText(const TimelineApiKeyAnalyzer::FrameText& frame,
                    const TimelineNormalizedRect& region) {
    std::vector<const TimelineApiKeyAnalyzer::FrameText::Line*> row;
    for (const TimelineApiKeyAnalyzer::FrameText::Line& line : frame.lines) {
        const TimelineNormalizedRect& r = line.region;
        const double shared =
            std::min(r.y + r.height, region.y + region.height) - std::max(r.y, region.y);
        if (shared < 0.5 * std::min(r.height, region.height)) continue;
        if (r.x + r.width <= region.x || r.x >= region.x + region.width) continue;
        row.push_back(&line);
    }
    std::sort(row.begin(), row.end(),
              [](const auto* a, const auto* b) { return a->region.x < b->region.x; });
    std::string text;
    for (const auto* line : row) text += line->text;
    return looseText(text);
}

// The misreadings a reading of `matched` bytes may hold between two frames.
std::size_t misreadingsAllowed(std::size_t matched) {
    return matched / 8 + (matched >= 6 ? 1 : 0);
}

// Whether a row shows `line` (loose), or the start of it with its label whole (`label` bytes)
// while it is typed or erased: the end of the row then reads as the start of the line.
bool rowShows(const std::string& row, const std::string& line, std::size_t label) {
    if (row.empty() || line.empty()) return false;
    const std::size_t n = row.size();
    const std::size_t m = line.size();
    // edits[j]: the fewest edits that turn a stretch of the row ending at its current byte into
    // line[0, j); a stretch may start anywhere.
    std::vector<std::size_t> previous(m + 1);
    std::vector<std::size_t> current(m + 1);
    for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
    std::size_t inside = previous[m];
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = 0;
        for (std::size_t j = 1; j <= m; ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (row[i - 1] == line[j - 1] ? 0 : 1)});
        std::swap(previous, current);
        inside = std::min(inside, previous[m]);
    }
    // All of the line somewhere in the row.
    if (inside <= misreadingsAllowed(m)) return true;
    // The row ends with the start of the line, its label whole.
    const std::size_t least = label >= 2 ? label - 2 : std::min<std::size_t>(m, 4);
    if (n < least) return false;
    for (std::size_t j = std::max<std::size_t>(1, least); j <= m; ++j)
        if (previous[j] <= misreadingsAllowed(j)) return true;
    return false;
}

// Whether a row shows `line` as `rowShows` has it, or with the start of a long label lost: read
// alone, a row that changed comes back in pieces, and the first of them (a prompt) often reads as
// nothing. The label's second half, and at least eight bytes of it, still stand.
bool rowShowsLine(const std::string& row, const std::string& line, std::size_t label) {
    if (rowShows(row, line, label)) return true;
    const std::size_t kept = std::max<std::size_t>(8, label - label / 2);
    if (label <= kept) return false;
    return rowShows(row, line.substr(label - kept), kept);
}

using FrameTexts = std::vector<TimelineApiKeyAnalyzer::FrameText>;

// Walks the frames from the one at `from` (an index into `order`, time order) by `step` while
// the row of the observation still shows its line; the time of the first frame that does not
// (of two in a row), or none when every frame does.
std::optional<double> lastFrameNotShowing(const FrameTexts& frames,
                                          const std::vector<std::size_t>& order,
                                          std::ptrdiff_t from, std::ptrdiff_t step,
                                          const Observation& observation) {
    const std::string line = looseText(observation.line);
    const std::size_t label =
        looseText(std::string_view(observation.line).substr(0, observation.secretStart)).size();
    // A frame the recogniser misread (its row cut otherwise, the cursor read as a character)
    // between two that show the line does not end the walk; two in a row do.
    std::optional<double> missed;
    for (std::ptrdiff_t k = from; k >= 0 && k < static_cast<std::ptrdiff_t>(order.size());) {
        // Frames of one time (several movies) show the line when one of them does.
        const double time = frames[order[k]].time;
        bool shows = false;
        std::ptrdiff_t next = k;
        for (; next >= 0 && next < static_cast<std::ptrdiff_t>(order.size()) &&
               std::abs(frames[order[next]].time - time) < 1e-9;
             next += step)
            shows = shows ||
                    rowShowsLine(rowText(frames[order[next]], observation.lineRegion), line, label);
        if (!shows && missed) return missed;
        missed = shows ? std::nullopt : std::optional<double>(time);
        k = next;
    }
    return missed;
}

TimelineNormalizedRect unitedRegions(const TimelineNormalizedRect& a,
                                     const TimelineNormalizedRect& b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left,
            std::max(a.y + a.height, b.y + b.height) - top};
}

// Whether a sample stands on the row of the first sample of its stretch: text that scrolls, even
// a little at a time, leaves it.
bool onRowOf(const TimelineNormalizedRect& first, const TimelineNormalizedRect& sample) {
    const double across =
        std::min(first.x + first.width, sample.x + sample.width) - std::max(first.x, sample.x);
    return across > 0 && std::abs(sample.y - first.y) <= 0.25 * first.height &&
           std::abs(sample.height - first.height) <= 0.5 * first.height;
}

bool holds(const TimelineNormalizedRect& outer, const TimelineNormalizedRect& inner) {
    constexpr double slack = 0.002;
    return outer.x - slack <= inner.x && outer.y - slack <= inner.y &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// The region a detection covers at t, as it is drawn: its sample at or before t (its first
// before them), with the next one between two samples.
TimelineNormalizedRect coveredAt(const TimelineRedactionDetection& d, double t) {
    const auto& samples = d.samples;
    std::size_t k = 0;
    while (k + 1 < samples.size() && samples[k + 1].t <= t + 1e-9) ++k;
    TimelineNormalizedRect region = samples[k].region;
    if (samples[k].t < t && k + 1 < samples.size())
        region = unitedRegions(region, samples[k + 1].region);
    return region;
}

// Whether `other` covers every sample of `d` within its span.
bool coveredBy(const TimelineRedactionDetection& d, const TimelineRedactionDetection& other) {
    if (d.samples.empty() || other.samples.empty()) return false;
    if (d.start < other.start - 1e-9 || d.end > other.end + 1e-9) return false;
    return std::all_of(d.samples.begin(), d.samples.end(), [&](const TimelineRedactionSample& s) {
        return holds(coveredAt(other, s.t), s.region);
    });
}

}  // namespace

std::vector<TimelineApiKeyAnalyzer::Cluster> TimelineApiKeyAnalyzer::clusterObservations(
    std::vector<CredentialObservation> observations) {
    sortByTime(observations);
    std::vector<Cluster> clusters;
    for (CredentialObservation& observation : observations) {
        if (observation.match.canonicalText.empty()) continue;
        double threshold = 0.85;
        Cluster* chosen = nullptr;
        double chosenDistance = 0;
        for (Cluster& cluster : clusters) {
            const double similarity =
                textSimilarity(observation.match.canonicalText, representativeText(cluster));
            if (similarity < threshold) continue;
            const CredentialObservation& last = cluster.observations.back();
            // Seen on the same frame: the text shows twice, in two places.
            if (std::abs(observation.time - last.time) < 1e-9) continue;
            const double distance = centreDistance(observation, last);
            if (observation.time - last.time < 0.5 && distance > 0.35) continue;
            if (similarity > threshold || !chosen || distance < chosenDistance) {
                chosen = &cluster;
                threshold = similarity;
                chosenDistance = distance;
            }
        }
        if (chosen)
            chosen->observations.push_back(std::move(observation));
        else
            clusters.push_back(Cluster{{std::move(observation)}});
    }
    std::erase_if(clusters, [](const Cluster& c) { return c.observations.size() < 2; });
    return clusters;
}

std::string TimelineApiKeyAnalyzer::representativeText(const Cluster& cluster) {
    const CredentialObservation* representative = representativeOf(cluster.observations);
    return representative ? representative->match.canonicalText : std::string();
}

std::optional<TimelineRedactionDetection> TimelineApiKeyAnalyzer::makeDetection(
    const Cluster& cluster) {
    std::vector<CredentialObservation> observations = cluster.observations;
    sortByTime(observations);
    if (observations.empty()) return std::nullopt;

    std::vector<TimelineRedactionSample> samples;
    samples.reserve(observations.size());
    double confidence = 0;
    for (const CredentialObservation& observation : observations) {
        samples.push_back({observation.time, observation.match.region, observation.match.confidence,
                           TimelineRedactionSampleSource::anchor});
        confidence = samples.size() == 1 ? observation.match.confidence
                                         : std::max(confidence, observation.match.confidence);
    }
    const CredentialObservation& representative = *representativeOf(observations);
    const TimelineRedactionSample& middle = samples[samples.size() / 2];

    TimelineRedactionDetection detection;
    detection.id = Uuid::random();
    detection.kind = representative.match.kind;
    detection.start = observations.front().time;
    detection.end = observations.back().time;
    detection.representativeTime = middle.t;
    detection.region = middle.region;
    detection.summary = representative.match.summary;
    detection.preview =
        maskedRedactionPreview(representative.match.canonicalText, representative.match.kind);
    detection.samples = CowArray<TimelineRedactionSample>(std::move(samples));
    detection.confidence = confidence;
    detection.origin = TimelineRedactionOrigin::ocr;
    detection.row = 0;
    return detection;
}

std::optional<TimelineRedactionDetection> TimelineApiKeyAnalyzer::makeDetection(
    const Cluster& cluster, const ScanRange& range) {
    std::optional<TimelineRedactionDetection> detection = makeDetection(cluster);
    if (!detection) return detection;
    double firstSample = cluster.observations.front().match.sampleTime;
    double lastSample = firstSample;
    for (const CredentialObservation& observation : cluster.observations) {
        firstSample = std::min(firstSample, observation.match.sampleTime);
        lastSample = std::max(lastSample, observation.match.sampleTime);
    }
    const double lower = std::min(range.start, range.end);
    const double upper = std::max(range.start, range.end);
    detection->start =
        std::clamp(std::min(detection->start, firstSample - range.interval), lower, upper);
    // Seen on the last sample: the text may stay to the end, the last frame's whole length too.
    if (lastSample >= range.lastSample - 1e-6)
        detection->end = upper;
    else
        detection->end =
            std::clamp(std::max(detection->end, lastSample + range.interval), lower, upper);
    detection->start = std::min(detection->start, detection->end);
    return detection;
}

std::vector<TimelineRedactionDetection> TimelineApiKeyAnalyzer::makeDetections(
    std::vector<CredentialObservation> observations, const std::vector<FrameText>& frames,
    const ScanRange& range) {
    std::vector<std::size_t> order(frames.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return frames[a].time < frames[b].time; });
    const auto firstFrameAfter = [&](double t) {
        return static_cast<std::ptrdiff_t>(
            std::upper_bound(order.begin(), order.end(), t + 1e-9,
                             [&](double time, std::size_t k) { return time < frames[k].time; }) -
            order.begin());
    };
    const auto lastFrameBefore = [&](double t) {
        return static_cast<std::ptrdiff_t>(std::lower_bound(order.begin(), order.end(), t - 1e-9,
                                                            [&](std::size_t k, double time) {
                                                                return frames[k].time < time;
                                                            }) -
                                           order.begin()) -
               1;
    };
    const double lower = std::min(range.start, range.end);
    const double upper = std::max(range.start, range.end);

    std::vector<TimelineRedactionDetection> detections;
    for (const Cluster& cluster : clusterObservations(std::move(observations))) {
        // One run a place: the text gone from its place for a while and back elsewhere (the
        // same key typed, then listed) is hidden in each place, never across the lines between.
        std::vector<std::vector<Observation>> runs(1);
        for (const Observation& o : cluster.observations) {
            if (!runs.back().empty()) {
                const Observation& last = runs.back().back();
                const double tall = std::max(last.match.region.height, o.match.region.height);
                if (o.time - last.time > 3 * range.interval && centreDistance(o, last) > tall)
                    runs.emplace_back();
            }
            runs.back().push_back(o);
        }
        for (std::vector<Observation>& run : runs) {
            if (run.empty()) continue;
            std::optional<TimelineRedactionDetection> detection = makeDetection(Cluster{run});
            if (!detection) continue;
            // Each stretch of samples at one place covers the text as far as its longest reading
            // reached: a frame that read it in part (misread, or still being typed) hides all of
            // it. Where it starts, and its top and bottom, are those most readings agree on: one
            // reading that took a piece of the label for the text moves none of them.
            auto& samples = detection->samples.mutableElements();
            for (std::size_t first = 0; first < samples.size();) {
                std::size_t end = first + 1;
                while (end < samples.size() && onRowOf(samples[first].region, samples[end].region))
                    ++end;
                std::vector<double> lefts;
                std::vector<double> tops;
                std::vector<double> bottoms;
                double right = 0;
                for (std::size_t k = first; k < end; ++k) {
                    const TimelineNormalizedRect& r = samples[k].region;
                    lefts.push_back(r.x);
                    tops.push_back(r.y);
                    bottoms.push_back(r.y + r.height);
                    right = std::max(right, r.x + r.width);
                }
                const auto median = [](std::vector<double>& values) {
                    std::nth_element(values.begin(), values.begin() + values.size() / 2,
                                     values.end());
                    return values[values.size() / 2];
                };
                const double left = median(lefts);
                const double top = median(tops);
                const double bottom = median(bottoms);
                for (std::size_t k = first; k < end; ++k)
                    samples[k].region = {left, top, std::max(0.0, right - left),
                                         std::max(0.0, bottom - top)};
                first = end;
            }
            detection->region = samples[samples.size() / 2].region;

            // Back through the frames of its typing, on to the last that shows it.
            const Observation& earliest = run.front();
            const Observation& latest = run.back();
            const std::optional<double> before =
                lastFrameNotShowing(frames, order, lastFrameBefore(earliest.time), -1, earliest);
            const std::optional<double> after =
                lastFrameNotShowing(frames, order, firstFrameAfter(latest.time), 1, latest);
            double firstSample = earliest.match.sampleTime;
            double lastSample = latest.match.sampleTime;
            for (const Observation& o : run) {
                firstSample = std::min(firstSample, o.match.sampleTime);
                lastSample = std::max(lastSample, o.match.sampleTime);
            }
            // Without the frames' readings, a step of the sampling on each side; every frame
            // read showing it, the range's end.
            if (before)
                detection->start = std::min(detection->start, *before);
            else if (frames.empty())
                detection->start = std::min(detection->start, firstSample - range.interval);
            else
                detection->start = lower;
            if (after)
                detection->end = std::max(detection->end, *after);
            else if (frames.empty() && lastSample < range.lastSample - 1e-6)
                detection->end = std::max(detection->end, lastSample + range.interval);
            else
                detection->end = upper;
            detection->start = std::clamp(detection->start, lower, upper);
            detection->end = std::clamp(detection->end, detection->start, upper);
            detections.push_back(std::move(*detection));
        }
    }

    // A detection another one covers at each of its samples adds nothing (a key's reading while
    // it was typed, inside the detection of the whole key).
    std::vector<bool> redundant(detections.size(), false);
    for (std::size_t a = 0; a < detections.size(); ++a)
        for (std::size_t b = 0; b < detections.size() && !redundant[a]; ++b)
            if (a != b && !redundant[b] && coveredBy(detections[a], detections[b]))
                redundant[a] = true;
    std::vector<TimelineRedactionDetection> kept;
    for (std::size_t k = 0; k < detections.size(); ++k)
        if (!redundant[k]) kept.push_back(std::move(detections[k]));
    return kept;
}

}  // namespace vexelo
