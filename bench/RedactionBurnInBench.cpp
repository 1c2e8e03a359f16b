// The privacy burn-in's cost per 1080p frame: five redactions (blur or pixelate) and two text
// replacements, on one thread and on every hardware thread, against a plain copy of the frame
// as the baseline.

#include <QGuiApplication>
#include <cstdio>
#include <thread>

#include "BenchUtil.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"
#include "Vexelo/Privacy/Rendering/TimelineTextReplacementRenderer.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace {

using namespace vexelo;

constexpr int pictureWidth = 1920;
constexpr int pictureHeight = 1080;
constexpr int runCount = 40;

// Fills an opaque, light picture that differs from pixel to pixel and is the same in every run.
// The remainders keep each channel between 180 and 249, so no byte overflows: at x = 10, y = 5 the
// first byte is 200 + 85 % 50 = 235.
PixelBuffer screenLikeFrame() {
    PixelBuffer frame(pictureWidth, pictureHeight);
    for (int y = 0; y < pictureHeight; ++y) {
        std::uint8_t* p = frame.row(y);
        for (int x = 0; x < pictureWidth; ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(200 + (x * 7 + y * 3) % 50);
            p[1] = static_cast<std::uint8_t>(190 + (x * 5 + y * 11) % 60);
            p[2] = static_cast<std::uint8_t>(180 + (x * 13 + y) % 70);
            p[3] = 255;
        }
    }
    return frame;
}

// The sample sits at second 1, the same time at which the renderers are asked to draw.
TimelineRedactionSample sample(TimelineNormalizedRect region) {
    TimelineRedactionSample s;
    s.t = 1;
    s.region = region;
    return s;
}

// Builds the project both renderers read. Every item spans 0 to 10 s and has a single sample, so
// all seven are active at second 1 and none moves. Regions are fractions of the picture: the last
// one, 0.30 by 0.15, covers 576 x 162 pixels.
TimelineProject privacyProject(TimelineRedactionStyle style) {
    TimelineProject project;
    project.duration = 10;
    project.redactionSettings.isEnabled = true;
    project.redactionSettings.style = style;
    project.redactionSettings.intensity = 0.72;
    project.redactionSettings.bleed = 1;
    // Keys and addresses in a terminal and a browser, and one pasted block.
    const TimelineNormalizedRect regions[] = {{0.05, 0.10, 0.30, 0.03},
                                              {0.40, 0.22, 0.25, 0.025},
                                              {0.10, 0.45, 0.20, 0.03},
                                              {0.55, 0.60, 0.35, 0.035},
                                              {0.20, 0.75, 0.30, 0.15}};
    std::vector<TimelineRedactionDetection> detections;
    for (const auto& region : regions) {
        TimelineRedactionDetection d;
        d.id = Uuid::random();
        d.start = 0;
        d.end = 10;
        d.samples.assign({sample(region)});
        detections.push_back(d);
    }
    project.redactionDetections = TimelineRedactionLane(std::move(detections));

    std::vector<TimelineTextReplacementOverlay> overlays;
    // Neither replacement region overlaps a redaction, so the two renderers work on separate parts
    // of the picture.
    for (const auto& region : {TimelineNormalizedRect{0.6, 0.05, 0.2, 0.03},
                               TimelineNormalizedRect{0.1, 0.30, 0.25, 0.035}}) {
        TimelineTextReplacementOverlay o;
        o.id = Uuid::random();
        o.start = 0;
        o.end = 10;
        o.samples.assign({sample(region)});
        o.replacementText = "jane.doe@example.com";
        o.sampledStyle.fontSize = 0.022;
        o.sampledStyle.fontWeight = "regular";
        o.sampledStyle.textColor = {0.1, 0.1, 0.1, 1};
        o.sampledStyle.backgroundColor = {1, 1, 1, 1};
        o.sampledStyle.backgroundOpacity = 1;
        o.sampledStyle.padding = 0.004;
        overlays.push_back(o);
    }
    project.textReplacementOverlays = TimelineTextReplacementLane(std::move(overlays));
    return project;
}

// Each renderer is skipped only when the other one is asked for alone, so both needs no case of
// its own.
enum class Burnt { redactions, replacements, both };

double burnMilliseconds(PixelBuffer& frame, const TimelineProject& project, int threads,
                        Burnt burnt) {
    // Created outside the timed body, so setting it up isn't measured. Only the redactions receive
    // it; the thread count has no effect on how the replacements are called.
    TimelineRedactionRenderer::RenderingContext context(threads);
    // Each round burns into the same frame, over the result of the round before. Restoring the
    // picture inside the body would add the cost of a copy to every figure.
    return 1000 * bench::bestSeconds(runCount, [&] {
               if (burnt != Burnt::replacements)
                   TimelineRedactionRenderer::applyRedactions(frame, project, context, 1);
               if (burnt != Burnt::redactions)
                   TimelineTextReplacementRenderer::applyReplacements(frame, project, 1);
               bench::keep(frame);
           });
}

// Shows the time also as a multiple of the plain copy, which carries over better between machines:
// 6 ms against a copy of 0.5 ms prints 12.0 x copy.
void report(const char* label, double ms, double copyMs) {
    std::printf("%-40s %9.3f ms  %7.1f x copy\n", label, ms, ms / copyMs);
}

}  // namespace

int main(int argc, char** argv) {
    // Keeps a platform chosen by the caller and otherwise needs no display. It must be set before
    // the application is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const PixelBuffer original = screenLikeFrame();
    // The copy is both made and destroyed inside the timed body, so the baseline includes
    // releasing it.
    const double copyMs = 1000 * bench::bestSeconds(runCount, [&] {
                              PixelBuffer copy = original.clone();
                              bench::keep(copy);
                          });
    // hardware_concurrency may return 0 when the count is unknown; the minimum of 1 keeps the
    // thread count valid. With one hardware thread, the loop below measures the same setting
    // twice.
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf(
        "1920x1080 frame, 5 redactions (bleed 1, intensity 0.72) + 2 text replacements; "
        "best of %d\n",
        runCount);
    std::printf("%-36s %9.3f ms  (baseline)\n", "plain frame copy", copyMs);
    for (const auto style : {TimelineRedactionStyle::blur, TimelineRedactionStyle::pixelate}) {
        const TimelineProject project = privacyProject(style);
        const char* name = style == TimelineRedactionStyle::blur ? "blur" : "pixelate";
        for (const int threads : {1, hardware}) {
            char label[64];
            // A fresh frame for each style and thread count, shared by the two measurements below;
            // the second one therefore starts from a picture that is already burnt.
            PixelBuffer frame = original.clone();
            std::snprintf(label, sizeof label, "all seven, %s, %d thread(s)", name, threads);
            report(label, burnMilliseconds(frame, project, threads, Burnt::both), copyMs);
            std::snprintf(label, sizeof label, "  redactions only, %s, %d thread(s)", name,
                          threads);
            report(label, burnMilliseconds(frame, project, threads, Burnt::redactions), copyMs);
        }
    }
    PixelBuffer frame = original.clone();
    // The redaction style and the thread count don't matter here, because the redactions are
    // skipped.
    report("  replacements only",
           burnMilliseconds(frame, privacyProject({}), 1, Burnt::replacements), copyMs);
    return 0;
}
