/*
 * Turns an agent session's beats into synthetic pointer samples and clicks, and holds the coding
 * of both payload types. Usable beats are put in time order; each adds a glide from the previous
 * point, a hold at its own and perhaps a click, and its end time and point carry over to the next.
 * The combined samples then pass through dedupedCursorSamples. The coding methods hand their work
 * to shared helpers, which take the members from each type's key table.
 */
#include "Vexelo/Model/AgentPointerPath.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// A new member needs a row here to take part in the coding; the defaulted operator== compares it
// either way.
template <class Visit>
void CursorSamplePayload::codingFields(Visit&& visit) {
    using S = CursorSamplePayload;
    visit(required("t", &S::t), required("position", &S::position),
          required("activity", &S::activity), optional("kind", &S::kind),
          optional("outsideCapture", &S::outsideCapture));
}

CursorSamplePayload CursorSamplePayload::fromJSON(const JSONReader& r) {
    return decodeFields<CursorSamplePayload>(r);
}
JSON CursorSamplePayload::toJSON() const {
    return encodeFields(*this);
}
void CursorSamplePayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void CursorSamplePayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool CursorSamplePayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool CursorSamplePayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void ClickEventPayload::codingFields(Visit&& visit) {
    visit(required("t", &ClickEventPayload::t), required("position", &ClickEventPayload::position));
}

ClickEventPayload ClickEventPayload::fromJSON(const JSONReader& r) {
    return decodeFields<ClickEventPayload>(r);
}
JSON ClickEventPayload::toJSON() const {
    return encodeFields(*this);
}
void ClickEventPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void ClickEventPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool ClickEventPayload::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool ClickEventPayload::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

namespace {

constexpr PointPayload startPoint{0.5, 0.5};
constexpr double leadTime = 0.55;
constexpr double minimumGlide = 1.0 / 60.0;
constexpr double samplesPerSecond = 60;
constexpr int minimumSteps = 2;
constexpr double glideActivity = 1.0;
constexpr double arrivalActivity = 0.5;
constexpr double holdOffset = 0.12;
constexpr double holdActivity = 0.25;
constexpr SyntheticCursorKind defaultShape = SyntheticCursorKind::pointingHand;
constexpr double mergeDistance = 1.0 / 240.0;

bool isFinitePoint(const PointPayload& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A time or point that is not finite is corrupt, not merely early or off-screen: placing such a
// beat at 0 or at an edge would invent a click the agent never made.
bool isBeat(const AgentSessionEvent& e) {
    return e.kind == AgentSessionEventKind::beat && e.point && isFinitePoint(*e.point) &&
           std::isfinite(e.t);
}

// Hovering, selecting and highlighting move the pointer without pressing it. The needles are
// ASCII, so folding ASCII letters is enough.
bool actionClicks(const std::optional<std::string>& action) {
    // A beat that names no action counts as a click. The search below is by substring, so
    // "selectText" does not click.
    if (!action) return true;
    std::string lower = *action;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view noClick : {"hover", "select", "highlight"})
        if (lower.find(noClick) != std::string::npos) return false;
    return true;
}

double clampUnit(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// The step between two far-apart finite coordinates can overflow; weigh the ends instead then.
double glideCoordinate(double from, double to, double eased) {
    // From -1.5e308 to 1.5e308 the step is infinite, and multiplying it by an eased value of 0
    // would give NaN. The weighted form stays finite.
    const double step = to - from;
    if (std::isfinite(step)) return clampUnit(from + eased * step);
    return clampUnit(from * (1 - eased) + to * eased);
}

bool isFiniteSample(const CursorSamplePayload& s) {
    return std::isfinite(s.t) && isFinitePoint(s.position) && std::isfinite(s.activity);
}

}  // namespace

SyntheticCursorTelemetry syntheticCursorTelemetry(std::span<const AgentSessionEvent> events) {
    std::vector<const AgentSessionEvent*> beats;
    for (const auto& e : events)
        if (isBeat(e)) beats.push_back(&e);
    // Stable, so beats with the same time keep the order of the events.
    std::stable_sort(
        beats.begin(), beats.end(),
        [](const AgentSessionEvent* a, const AgentSessionEvent* b) { return a->t < b->t; });

    SyntheticCursorTelemetry out;
    double previousEnd = 0;
    PointPayload previousPoint = startPoint;
    for (const AgentSessionEvent* beat : beats) {
        const PointPayload& point = *beat->point;
        const double t = beat->t < 0 ? 0 : beat->t;
        // The glide begins 0.55 s ahead of the beat, but not before the previous hold has ended.
        // With a hold ending at 1.12 and a beat at 1.5, it starts at 1.12 rather than 0.95 and
        // lasts 0.38 s, which makes 23 steps.
        const double start = std::max(previousEnd, t - leadTime);
        // When the previous hold reaches up to or past this beat, t - start is zero or negative;
        // the floor of 1/60 s keeps the sample times increasing.
        const double duration = std::max(t - start, minimumGlide);
        const int steps =
            std::max(static_cast<int>(std::ceil(duration * samplesPerSecond)), minimumSteps);
        const SyntheticCursorKind shape = beat->cursorKind.value_or(defaultShape);

        for (int i = 0; i <= steps; ++i) {
            const double u = static_cast<double>(i) / steps;
            const double c = clampUnit(u);
            // Smoothstep, slow at both ends: a quarter of the time covers 0.0625 * 2.5 = 0.15625
            // of the way.
            const double eased = c * c * (3 - 2 * c);
            const PointPayload position{glideCoordinate(previousPoint.x, point.x, eased),
                                        glideCoordinate(previousPoint.y, point.y, eased)};
            out.samples.push_back({start + duration * u, position,
                                   i < steps ? glideActivity : arrivalActivity, shape});
        }
        if (actionClicks(beat->action)) out.clicks.push_back({t, point});
        out.samples.push_back({t + holdOffset, point, holdActivity, shape});

        previousEnd = t + holdOffset;
        previousPoint = point;
    }
    // Where a glide starts at the very time of the previous hold sample, the two merge and the
    // glide's sample, with the new beat's shape, remains.
    out.samples = dedupedCursorSamples(std::move(out.samples));
    return out;
}

std::vector<CursorSamplePayload> dedupedCursorSamples(std::vector<CursorSamplePayload> samples) {
    // Done before sorting, because a NaN time would break the ordering the sort relies on.
    erase_if(samples, [](const CursorSamplePayload& s) { return !isFiniteSample(s); });
    // Stability decides the merge below: of samples with equal times, the one added last comes
    // last and is kept.
    std::stable_sort(
        samples.begin(), samples.end(),
        [](const CursorSamplePayload& a, const CursorSamplePayload& b) { return a.t < b.t; });
    std::vector<CursorSamplePayload> out;
    out.reserve(samples.size());
    for (auto& s : samples) {
        // The distance is taken to the sample just put in place, not to the first of a run: times
        // 0, 0.003 and 0.006 collapse to 0.006 alone.
        if (!out.empty() && std::abs(s.t - out.back().t) < mergeDistance)
            out.back() = std::move(s);
        else
            out.push_back(std::move(s));
    }
    return out;
}

}  // namespace vexelo
