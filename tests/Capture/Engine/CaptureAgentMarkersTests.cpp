/*
 * Converts beat points and regions into fractions of the recorded area and checks which inputs are
 * refused. Region-space input is divided by the area directly and refused when it lies outside.
 * Viewport input first goes through a binding, which supplies the viewport's size, its offset and
 * optionally the window's frame, and is then clamped or clipped to the area.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Vexelo/Capture/Engine/CaptureAgentMarkers.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {
namespace {

using Space = VexelBeatCoordinateSpace;

// A body that throws nothing reaches the final return, which is what accepted window frames are
// compared with. Errors of other types are not caught.
std::string refusalOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const VexelAgentError& error) {
        EXPECT_EQ(error.kind(), VexelAgentError::Case::invalidRequest);
        return error.errorDescription();
    }
    return "";
}

VexelViewportBindingPayload binding(double w, double h, double ox, double oy,
                                    std::optional<VexelBeatRegionPayload> frame = {}) {
    return {w, h, ox, oy, 2.0, frame};
}

TEST(CaptureAgentMarkers, RegionPointsAreFractionsOfTheArea) {
    const CanvasSize area{800, 600};
    // The far corner is still inside, giving exactly 1 on both axes; half a point further is
    // refused, not clamped.
    const VexelBeatPointPayload corner =
        normalizedBeatPoint(Space::region, std::nullopt, {800, 600}, area);
    EXPECT_DOUBLE_EQ(corner.x, 1);
    EXPECT_DOUBLE_EQ(corner.y, 1);
    EXPECT_EQ(refusalOf([&] {
                  normalizedBeatPoint(Space::region, std::nullopt, {800.5, 0}, area);
              }),
              "Region-space beat point must be finite and within the recording capture region.");

    // The region ends on the edge, as 700 + 100 = 800, and x becomes 700 / 800 = 0.875. A width of
    // 101 would end at 801 and is refused.
    const VexelBeatRegionPayload r =
        normalizedBeatRegion(Space::region, std::nullopt, {700, 500, 100, 100}, area);
    EXPECT_DOUBLE_EQ(r.x, 0.875);
    EXPECT_DOUBLE_EQ(r.y, 500.0 / 600.0);
    EXPECT_DOUBLE_EQ(r.width, 0.125);
    EXPECT_DOUBLE_EQ(r.height, 100.0 / 600.0);
    EXPECT_EQ(refusalOf([&] {
                  normalizedBeatRegion(Space::region, std::nullopt, {700, 500, 101, 100}, area);
              }),
              "Region-space beat region must be finite, positive, and entirely within the "
              "recording capture region.");
}

TEST(CaptureAgentMarkers, ViewportPointsGoThroughTheBinding) {
    const auto plain = binding(1200, 700, 0, 80);
    // The offset of 80 is added to both the point and the height: (310 + 80) / (700 + 80) = 0.5.
    // Across, 600 / 1200 gives 0.5.
    const auto middle = normalizedBeatPoint(Space::viewport, plain, {600, 310}, {1, 1});
    EXPECT_DOUBLE_EQ(middle.x, 0.5);
    EXPECT_DOUBLE_EQ(middle.y, 0.5);
    // Here x is negative and y would be (900 + 80) / 780, about 1.26, so they are pulled to 0 and
    // 1.
    const auto clamped = normalizedBeatPoint(Space::viewport, plain, {-50, 900}, {1, 1});
    EXPECT_DOUBLE_EQ(clamped.x, 0);
    EXPECT_DOUBLE_EQ(clamped.y, 1);

    const auto framed = binding(1000, 620, 0, 80, VexelBeatRegionPayload{100, 50, 1000, 700});
    // With a frame, the viewport's origin lands at the frame's corner plus the offset: 100 / 1600
    // = 0.0625 and (50 + 80) / 1000 = 0.13. The height of 620 plus 80 equals the frame's 700, so
    // no scaling enters.
    const auto origin = normalizedBeatPoint(Space::viewport, framed, {0, 0}, {1600, 1000});
    EXPECT_DOUBLE_EQ(origin.x, 0.0625);
    EXPECT_DOUBLE_EQ(origin.y, 0.13);
}

TEST(CaptureAgentMarkers, WindowFrameMustLieInsideTheRegion) {
    const CanvasSize area{1600, 1000};
    // Touching the edge is allowed, as 600 + 1000 = 1600; the first bad frame passes it by 0.001.
    EXPECT_EQ(refusalOf([&] { validateViewportWindowFrame({600, 0, 1000, 700}, area); }), "");
    EXPECT_EQ(refusalOf([&] { validateViewportWindowFrame({-0.0, 0, 100, 100}, area); }), "");
    const char* outside =
        "Viewport windowFrame must be finite, positive, and entirely within the recording "
        "capture region.";
    const VexelBeatRegionPayload bad[] = {
        {600.001, 0, 1000, 700},
        {0, 0, 0, 700},
        {-1, 0, 10, 10},
        {std::numeric_limits<double>::quiet_NaN(), 0, 10, 10},
        {0, 0, std::numeric_limits<double>::infinity(), 10},
    };
    for (const auto& frame : bad)
        EXPECT_EQ(refusalOf([&] { validateViewportWindowFrame(frame, area); }), outside);
}

TEST(CaptureAgentMarkers, RefusalsNameWhatIsWrong) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::function<void()> body;
        const char* message;
    } rows[] = {
        {"viewport point without binding",
         [] {
             normalizedBeatPoint(Space::viewport, std::nullopt, {1, 1}, {10, 10});
         },
         "Bind the browser viewport before marking a beat with coordinates."},
        {"viewport region without binding",
         [] {
             normalizedBeatRegion(Space::viewport, std::nullopt, {1, 1, 1, 1}, {10, 10});
         },
         "Bind the browser viewport before marking a beat with a region."},
        {"viewport point not finite",
         [&] {
             normalizedBeatPoint(Space::viewport, binding(10, 10, 0, 0), {nan, 1}, {10, 10});
         },
         "Beat point coordinates must be finite."},
        {"viewport region without size",
         [&] {
             normalizedBeatRegion(Space::viewport, binding(10, 10, 0, 0), {1, 1, 0, 1}, {10, 10});
         },
         "Beat region must have finite coordinates and positive dimensions."},
        {"reference not positive",
         [] {
             normalizedBeatPoint(Space::region, std::nullopt, {0, 0}, {0, 10});
         },
         "The active recording capture region has invalid dimensions."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(refusalOf(row.body), row.message);
    }
}

TEST(CaptureAgentMarkers, ViewportRegionsAreClippedToTheArea) {
    const auto plain = binding(1000, 500, 0, 0);
    // The right side would be 1200 / 1000 = 1.2, so it is cut at 1 and the width shrinks from 0.3
    // to 0.1. The height stays 100 / 500 = 0.2. The width is compared with a tolerance because 1 -
    // 0.9 is not exactly 0.1 in binary.
    const auto r = normalizedBeatRegion(Space::viewport, plain, {900, 250, 300, 100}, {1, 1});
    EXPECT_DOUBLE_EQ(r.x, 0.9);
    EXPECT_DOUBLE_EQ(r.y, 0.5);
    EXPECT_NEAR(r.width, 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(r.height, 0.2);
}

}  // namespace
}  // namespace vexelo
