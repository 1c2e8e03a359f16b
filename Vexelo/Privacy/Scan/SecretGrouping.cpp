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

}  // namespace

std::vector<TimelineApiKeyAnalyzer::Cluster> TimelineApiKeyAnalyzer::clusterObservations(
    std::vector<CredentialObservation> observations) {
    sortByTime(observations);
    std::vector<Cluster> clusters;
    for (CredentialObservation& observation : observations) {
        if (observation.match.canonicalText.empty()) continue;
        double threshold = 0.85;
        Cluster* chosen = nullptr;
        for (Cluster& cluster : clusters) {
            const double similarity =
                textSimilarity(observation.match.canonicalText, representativeText(cluster));
            if (similarity < threshold) continue;
            const CredentialObservation& last = cluster.observations.back();
            if (observation.time - last.time < 0.5 && centreDistance(observation, last) > 0.35)
                continue;
            if (similarity > threshold || !chosen) {
                chosen = &cluster;
                threshold = similarity;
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

}  // namespace vexelo
