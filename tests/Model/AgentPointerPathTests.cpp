/*
 * Tests how agent session beats become a synthetic pointer track. Beats with a usable time and
 * point are put in time order, and each one yields an eased glide, a hold sample and, depending on
 * its action, a click. A glide starts where the previous hold stood, or at the frame centre for
 * the first beat, so one beat affects the samples of the next. The samples come out sorted and
 * thinned by the rule that the dedupedCursorSamples test checks on its own. JSON forms of both
 * output types are tested last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Model/AgentPointerPath.h"

namespace vexelo {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// Builds a beat with a fresh id, so that events with equal times and points remain distinct.
// Leaving out kind exercises the fallback to pointingHand; leaving out action makes the beat
// click.
AgentSessionEvent beat(double t, std::optional<PointPayload> point,
                       std::optional<std::string> action = std::nullopt,
                       std::optional<SyntheticCursorKind> kind = std::nullopt) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.kind = AgentSessionEventKind::beat;
    e.label = "beat";
    e.sourceUUID = "vexelo-beat:" + e.id.uuidString();
    e.point = point;
    e.action = std::move(action);
    e.cursorKind = kind;
    return e;
}

// Tests each number separately, since a NaN or infinity in one coordinate would otherwise show up
// only where a test happens to compare it.
void expectAllFinite(const SyntheticCursorTelemetry& out) {
    for (const auto& s : out.samples)
        EXPECT_TRUE(std::isfinite(s.t) && std::isfinite(s.position.x) &&
                    std::isfinite(s.position.y) && std::isfinite(s.activity))
            << s.t << " " << s.position.x << " " << s.position.y;
    for (const auto& c : out.clicks)
        EXPECT_TRUE(std::isfinite(c.t) && std::isfinite(c.position.x) &&
                    std::isfinite(c.position.y));
}

TEST(SyntheticCursorTelemetry, NothingWithoutQualifyingBeats) {
    // These two events carry valid points, so their kind alone must rule them out. The list of
    // beats without points covers the opposite case.
    AgentSessionEvent prompt = beat(1, PointPayload{0.2, 0.2});
    prompt.kind = AgentSessionEventKind::prompt;
    AgentSessionEvent take = beat(2, PointPayload{0.2, 0.2});
    take.kind = AgentSessionEventKind::windowTake;
    for (const auto& events : std::vector<std::vector<AgentSessionEvent>>{
             {}, {beat(1, std::nullopt), beat(3, std::nullopt)}, {prompt, take}}) {
        auto out = syntheticCursorTelemetry(events);
        EXPECT_TRUE(out.samples.empty());
        EXPECT_TRUE(out.clicks.empty());
    }
}

TEST(SyntheticCursorTelemetry, OneBeatGlidesHoldsAndClicks) {
    std::vector<AgentSessionEvent> events = {beat(2.0, PointPayload{0.8, 0.2})};
    auto out = syntheticCursorTelemetry(events);

    // The glide lasts 0.55 s, from 1.45 to 2.0, at 60 steps a second: 0.55 * 60 = 33 steps, with a
    // sample at both ends.
    ASSERT_EQ(out.samples.size(), 35u);  // 33 steps give 34 glide samples, then the hold
    const auto& first = out.samples.front();
    EXPECT_NEAR(first.t, 1.45, 1e-12);
    EXPECT_EQ(first.position, (PointPayload{0.5, 0.5}));
    EXPECT_EQ(first.activity, 1.0);

    // Smoothstep easing a third of the way along: e = (1/9)(3 - 2/3) = 7/27.
    const auto& third = out.samples[11];
    // Sample 11 of 33 steps is exactly one third of the way. With e = 7/27 the point has moved
    // about 0.078 on each axis, to roughly (0.578, 0.422); a linear glide would be at (0.6, 0.4).
    EXPECT_NEAR(third.t, 1.45 + 0.55 / 3, 1e-12);
    EXPECT_NEAR(third.position.x, 0.5 + 7.0 / 27 * 0.3, 1e-12);
    EXPECT_NEAR(third.position.y, 0.5 - 7.0 / 27 * 0.3, 1e-12);
    EXPECT_EQ(third.activity, 1.0);

    const auto& arrival = out.samples[33];
    EXPECT_NEAR(arrival.t, 2.0, 1e-12);
    EXPECT_NEAR(arrival.position.x, 0.8, 1e-12);
    EXPECT_NEAR(arrival.position.y, 0.2, 1e-12);
    // Activity falls in stages: 1.0 while moving, 0.5 on arrival, 0.25 at the hold 0.12 s later.
    EXPECT_EQ(arrival.activity, 0.5);

    EXPECT_EQ(out.samples[34],
              (CursorSamplePayload{2.12, {0.8, 0.2}, 0.25, SyntheticCursorKind::pointingHand}));
    for (const auto& s : out.samples) EXPECT_EQ(s.kind, SyntheticCursorKind::pointingHand);
    for (std::size_t i = 1; i < out.samples.size(); ++i)
        EXPECT_GT(out.samples[i].t, out.samples[i - 1].t);

    ASSERT_EQ(out.clicks.size(), 1u);
    EXPECT_EQ(out.clicks[0], (ClickEventPayload{2.0, {0.8, 0.2}}));
}

TEST(SyntheticCursorTelemetry, EarlyAndNegativeBeatsStartAtZero) {
    std::vector<AgentSessionEvent> early = {beat(0.2, PointPayload{0.1, 0.9})};
    auto out = syntheticCursorTelemetry(early);
    // The full glide would begin at 0.2 - 0.55 = -0.35, so it is cut to start at 0. The remaining
    // 0.2 s gives 12 steps and 13 glide samples, and the hold makes 14.
    ASSERT_EQ(out.samples.size(), 14u);  // 12 steps, then the hold
    EXPECT_EQ(out.samples.front().t, 0);
    EXPECT_NEAR(out.samples[12].t, 0.2, 1e-12);

    std::vector<AgentSessionEvent> negative = {beat(-3, PointPayload{0.1, 0.9})};
    out = syntheticCursorTelemetry(negative);
    ASSERT_EQ(out.clicks.size(), 1u);
    // A finite negative time is pulled up to 0 and the beat still counts, so its click is at 0 and
    // its hold at 0.12.
    EXPECT_EQ(out.clicks[0].t, 0);
    EXPECT_EQ(out.samples.back().t, 0.12);
    // A zero-length glide lasts 1/60 s in 2 steps; its first sample sits at 0.
    ASSERT_EQ(out.samples.size(), 4u);
    // The four samples are the glide's at 0, 1/120 and 1/60 s, then the hold. The minimum length
    // keeps a glide from collapsing when it has no time left.
    EXPECT_EQ(out.samples.front().t, 0);
}

TEST(SyntheticCursorTelemetry, HoverSelectAndHighlightDoNotClick) {
    struct Case {
        std::optional<std::string> action;
        bool clicks;
    };
    // An action suppresses the click when it contains hover, select or highlight in any letter
    // case, even inside a longer word, as in "preselected". Anything else clicks, including an
    // empty or absent action.
    const std::vector<Case> cases = {
        {std::nullopt, true},   {"click", true},        {"", true},
        {"type", true},         {"hover", false},       {"HOVER", false},
        {"Select", false},      {"highLight", false},   {"mouse-hover-over", false},
        {"preselected", false}, {"double click", true},
    };
    for (const auto& c : cases) {
        std::vector<AgentSessionEvent> events = {beat(1, PointPayload{0.3, 0.3}, c.action)};
        auto out = syntheticCursorTelemetry(events);
        EXPECT_EQ(out.clicks.size(), c.clicks ? 1u : 0u) << c.action.value_or("<none>");
        // Suppressing the click must not suppress the movement: the pointer still travels to the
        // point.
        EXPECT_FALSE(out.samples.empty());
    }
}

TEST(SyntheticCursorTelemetry, CloseBeatsGlideFromThePreviousHold) {
    std::vector<AgentSessionEvent> events = {beat(1.0, PointPayload{0.2, 0.2}),
                                             beat(1.05, PointPayload{0.6, 0.6})};
    auto out = syntheticCursorTelemetry(events);
    ASSERT_EQ(out.clicks.size(), 2u);
    // The click keeps the beat's own time, even though the pointer only gets there after the
    // delayed glide.
    EXPECT_EQ(out.clicks[1].t, 1.05);

    // The second glide starts at the first hold (1.12), so the first hold sample is replaced
    // by the glide's first sample, which still stands at the first beat's point.
    std::vector<CursorSamplePayload> after;
    // The margin leaves out the first beat's arrival sample, which may differ from 1.0 by
    // rounding, so that only samples from the first hold onward remain.
    for (const auto& s : out.samples)
        if (s.t > 1.0 + 1e-9) after.push_back(s);
    ASSERT_EQ(after.size(), 4u);
    // Activity 1.0 at this time shows that the glide's sample won: the hold at the same moment had
    // 0.25, and the later-made sample replaces the earlier one.
    EXPECT_EQ(after[0], (CursorSamplePayload{
                            1.0 + 0.12, {0.2, 0.2}, 1.0, SyntheticCursorKind::pointingHand}));
    // With the beat at 1.05 already past when the glide can start at 1.12, the glide gets the
    // minimum 1/60 s in 2 steps. Halfway through, the easing is 0.5, so x is 0.2 + 0.5 * 0.4 =
    // 0.4.
    EXPECT_NEAR(after[1].t, 1.12 + 1.0 / 120, 1e-12);
    EXPECT_NEAR(after[1].position.x, 0.4, 1e-12);
    EXPECT_NEAR(after[2].t, 1.12 + 1.0 / 60, 1e-12);
    EXPECT_EQ(after[2].activity, 0.5);
    EXPECT_EQ(after[3].t, 1.05 + 0.12);
    EXPECT_EQ(after[3].activity, 0.25);
    // Its glide samples lie after its own click.
    EXPECT_GT(after[0].t, out.clicks[1].t);
}

TEST(SyntheticCursorTelemetry, PointsOutsideTheFrameAreClampedOnlyInTheGlide) {
    std::vector<AgentSessionEvent> events = {
        beat(1, PointPayload{1.4, -0.2}, std::nullopt, SyntheticCursorKind::crosshair)};
    auto out = syntheticCursorTelemetry(events);
    // Click and hold keep the raw point, so their consumers may receive coordinates outside 0 to
    // 1.
    EXPECT_EQ(out.clicks[0].position, (PointPayload{1.4, -0.2}));
    EXPECT_EQ(out.samples.back().position, (PointPayload{1.4, -0.2}));
    EXPECT_EQ(out.samples.back().kind, SyntheticCursorKind::crosshair);
    // The bound stops before the last sample, because that one is the hold and is not clamped.
    for (std::size_t i = 0; i + 1 < out.samples.size(); ++i) {
        EXPECT_GE(out.samples[i].position.x, 0);
        EXPECT_LE(out.samples[i].position.x, 1);
        EXPECT_GE(out.samples[i].position.y, 0);
        EXPECT_EQ(out.samples[i].kind, SyntheticCursorKind::crosshair);
    }
    // The glide ends at the clamped target: 1.4 becomes 1 and -0.2 becomes 0. The hold after it
    // then jumps to the raw point.
    EXPECT_EQ(out.samples[out.samples.size() - 2].position, (PointPayload{1, 0}));
}

TEST(SyntheticCursorTelemetry, BeatsAreTakenInTimeOrderKeepingTiesInListOrder) {
    std::vector<AgentSessionEvent> events = {beat(5, PointPayload{0.9, 0.9}),
                                             beat(2, PointPayload{0.1, 0.1}),
                                             beat(2, PointPayload{0.3, 0.3}, "hover")};
    // Places a beat without a point between the others in the unsorted list; it must neither click
    // nor disturb the order.
    events.insert(events.begin() + 1, beat(3, std::nullopt));
    auto out = syntheticCursorTelemetry(events);
    // Of the three beats with points, the hover one at t = 2 moves the pointer without clicking,
    // which leaves two clicks.
    ASSERT_EQ(out.clicks.size(), 2u);
    EXPECT_EQ(out.clicks[0], (ClickEventPayload{2, {0.1, 0.1}}));
    EXPECT_EQ(out.clicks[1], (ClickEventPayload{5, {0.9, 0.9}}));
    // The tie at t = 2 holds at the later-listed beat's point.
    bool sawHoverHold = false;
    // Activity 0.25 marks a hold, so this finds a rest at the hover beat's point and not merely a
    // glide passing through it.
    for (const auto& s : out.samples)
        if (s.activity == 0.25 && s.position == PointPayload{0.3, 0.3}) sawHoverHold = true;
    EXPECT_TRUE(sawHoverHold);
}

TEST(SyntheticCursorTelemetry, NonFiniteInputNeverReachesTheOutput) {
    std::vector<AgentSessionEvent> events = {
        beat(notANumber, PointPayload{0.2, 0.2}),  // cannot be placed: skipped
        beat(infinite, PointPayload{0.2, 0.2}),    // skipped
        beat(1, PointPayload{notANumber, 0.2}),    // no usable point: skipped
        beat(1.5, PointPayload{0.2, infinite}),    // skipped
        beat(3, PointPayload{0.7, 0.7}),
        beat(-infinite, PointPayload{0.4, 0.4}),  // not merely early: skipped, no click at 0
        beat(6, PointPayload{-1e308, 1e308}),     // finite but far outside the frame
        beat(7, PointPayload{1e308, -1e308}),
    };
    auto out = syntheticCursorTelemetry(events);
    expectAllFinite(out);
    // Only the beats at 3, 6 and 7 survive. Huge finite coordinates are kept as they are in
    // clicks, which is why the last one still reads 1e308.
    ASSERT_EQ(out.clicks.size(), 3u);
    EXPECT_EQ(out.clicks[0], (ClickEventPayload{3, {0.7, 0.7}}));
    EXPECT_EQ(out.clicks[2].position, (PointPayload{1e308, -1e308}));
    // The first glide starts from the frame centre, untouched by the skipped beats.
    EXPECT_EQ(out.samples.front().position, (PointPayload{0.5, 0.5}));
    EXPECT_NEAR(out.samples.front().t, 3 - 0.55, 1e-12);
    // The glide between the two far points still starts where the previous hold stood.
    auto it = std::find_if(out.samples.begin(), out.samples.end(),
                           [](const CursorSamplePayload& s) { return s.t > 6.12 + 1e-9; });
    ASSERT_NE(it, out.samples.end());
    // The hold at 6.12 stood at (-1e308, 1e308), which clamps to (0, 1). Clamping has to come
    // before the interpolation: the raw difference of 2e308 exceeds the range of a double and
    // would turn the glide infinite.
    EXPECT_EQ(it->position, (PointPayload{0, 1}));
    EXPECT_EQ(out.samples[out.samples.size() - 2].position, (PointPayload{1, 0}));

    // Only unusable beats: nothing at all.
    std::vector<AgentSessionEvent> bad = {beat(notANumber, PointPayload{0.5, 0.5}),
                                          beat(1, PointPayload{infinite, notANumber})};
    out = syntheticCursorTelemetry(bad);
    EXPECT_TRUE(out.samples.empty());
    EXPECT_TRUE(out.clicks.empty());
}

TEST(DedupedCursorSamples, SortsAndCollapsesCloseSamples) {
    // Here x serves as a tag telling which input sample survived; y, activity and kind stay fixed.
    auto s = [](double t, double x) { return CursorSamplePayload{t, {x, 0}, 1, std::nullopt}; };
    struct Case {
        const char* name;
        std::vector<CursorSamplePayload> in;
        std::vector<CursorSamplePayload> out;
    };
    // Samples less than 1/240 s (about 0.00417) apart collapse into the later one. Each is
    // compared with the last one kept, so in the chain 0.003 replaces 0 and 0.006 then replaces
    // 0.003, although 0.006 is more than 1/240 from the first. Sorting is stable, so among equal
    // times the one listed last wins. A non-finite time, coordinate or activity drops the sample.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"apart stay", {s(0, 1), s(0.01, 2)}, {s(0, 1), s(0.01, 2)}},
        {"sorted first", {s(0.5, 1), s(0.1, 2)}, {s(0.1, 2), s(0.5, 1)}},
        {"later replaces", {s(0, 1), s(0.004, 2)}, {s(0.004, 2)}},
        {"equal times keep made order", {s(1, 1), s(1, 2)}, {s(1, 2)}},
        {"chains collapse", {s(0, 1), s(0.003, 2), s(0.006, 3)}, {s(0.006, 3)}},
        {"exactly 1/240 apart stays", {s(0, 1), s(1.0 / 240, 2)}, {s(0, 1), s(1.0 / 240, 2)}},
        {"unsorted ties", {s(2, 1), s(1, 2), s(2, 3)}, {s(1, 2), s(2, 3)}},
        {"non-finite left out",
         {s(notANumber, 1), s(1, 2), s(infinite, 3), s(-infinite, 4), s(2, notANumber),
          CursorSamplePayload{3, {0, 0}, notANumber, std::nullopt}},
         {s(1, 2)}},
    };
    for (const auto& c : cases) EXPECT_EQ(dedupedCursorSamples(c.in), c.out) << c.name;
}

TEST(CursorSamplePayload, JSONForms) {
    CursorSamplePayload sample{1.5, {0.25, 0.5}, 1, SyntheticCursorKind::pointingHand};
    JSON j = encodeJSON(sample);
    // Comparing parsed JSON makes key order irrelevant, while the snake_case spelling of the kind
    // is pinned.
    EXPECT_EQ(
        j, JSON::parse(
               R"({"t":1.5,"position":{"x":0.25,"y":0.5},"activity":1.0,"kind":"pointing_hand"})"));
    EXPECT_EQ(decodeJSON<CursorSamplePayload>(j), sample);
    sample.kind.reset();
    // An absent kind leaves the key out altogether instead of writing null.
    EXPECT_FALSE(encodeJSON(sample).contains("kind"));
    EXPECT_THROW(decodeJSONText<CursorSamplePayload>(R"({"t":1,"position":{"x":0},"activity":1})"),
                 DecodingError);

    ClickEventPayload click{2, {0.1, 0.2}};
    // Decoding restores an equal click, but a click with only a time is refused: the position has
    // no default.
    EXPECT_EQ(decodeJSON<ClickEventPayload>(encodeJSON(click)), click);
    EXPECT_THROW(decodeJSONText<ClickEventPayload>(R"({"t":1})"), DecodingError);
}

}  // namespace
}  // namespace vexelo
