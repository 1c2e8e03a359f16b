/*
 * Builds the inputs for the privacy renderer tests: a GUI application for text, an opaque textured
 * frame, and projects that hold redactions or text replacements. Samples from sampleAt go into
 * redaction or replacement, and lists of those go into projectWithRedactions or
 * projectWithReplacements. After rendering, sameOutside compares the frame with a copy taken
 * before. Apart from the single application object, the calls share no state.
 */
#include "PrivacyRenderingTestSupport.h"

#include <QGuiApplication>
#include <algorithm>
#include <utility>

namespace vexelo::privacy_rendering_test_support {

void ensurePrivacyRenderingTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QGuiApplication* application = [] {
        // A platform already named in the environment wins. The default has to be set before the
        // constructor below, which loads the platform plugin.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps referring to argc and argv, so they must live as long as it does;
        // plain locals would dangle once the lambda returns.
        static int argc = 1;
        static char name[] = "PrivacyRenderingTests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

// The highest values are 249, 239 and 219, so nothing wraps in a byte. Blue and green stay at 150
// or more, so no pixel passes for the saturated red that tests search for.
PixelBuffer texturedFrame(int width, int height) {
    PixelBuffer frame(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = frame.row(y);
        for (int x = 0; x < width; ++x, p += 4) {
            // Light greys and blues, far from the saturated colours the tests look for.
            p[0] = static_cast<std::uint8_t>(150 + (x * 7 + y * 13) % 100);
            p[1] = static_cast<std::uint8_t>(150 + (x * 11 + y * 5) % 90);
            p[2] = static_cast<std::uint8_t>(140 + (x * 3 + y * 17) % 80);
            p[3] = 255;
        }
    }
    return frame;
}

// The size comes from `a`, so `b` must be at least as large.
bool sameOutside(const PixelBuffer& a, const PixelBuffer& b, const QRect& keep) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!keep.contains(x, y) && !(pixelAt(a, x, y) == pixelAt(b, x, y))) return false;
    return true;
}

TimelineRedactionSample sampleAt(double t, TimelineNormalizedRect region,
                                 TimelineRedactionSampleSource source) {
    TimelineRedactionSample sample;
    sample.t = t;
    sample.region = region;
    sample.source = source;
    return sample;
}

TimelineRedactionDetection redaction(double start, double end,
                                     std::vector<TimelineRedactionSample> samples,
                                     TimelineRedactionOrigin origin) {
    TimelineRedactionDetection d;
    d.id = Uuid::random();
    d.start = start;
    d.end = end;
    d.representativeTime = start;
    // Takes the first sample in the order given, not the earliest, and must run before the move
    // below empties the vector. Without samples the region keeps its default.
    if (!samples.empty()) d.region = samples.front().region;
    d.samples.assign(std::move(samples));
    d.origin = origin;
    return d;
}

TimelineProject projectWithRedactions(std::vector<TimelineRedactionDetection> detections,
                                      TimelineRedactionStyle style, double intensity,
                                      double bleed) {
    TimelineProject project;
    project.duration = 60;
    project.redactionSettings.isEnabled = true;
    project.redactionSettings.style = style;
    project.redactionSettings.intensity = intensity;
    project.redactionSettings.bleed = bleed;
    project.redactionDetections = TimelineRedactionLane(std::move(detections));
    return project;
}

TimelineTextReplacementOverlay replacement(double start, double end,
                                           std::vector<TimelineRedactionSample> samples,
                                           std::string text) {
    TimelineTextReplacementOverlay o;
    o.id = Uuid::random();
    o.start = start;
    o.end = end;
    o.representativeTime = start;
    if (!samples.empty()) o.region = samples.front().region;
    o.samples.assign(std::move(samples));
    o.replacementText = std::move(text);
    // A fraction of the frame height: on 1080 pixels it gives 32.4.
    o.sampledStyle.fontSize = 0.03;
    o.sampledStyle.fontWeight = "regular";
    o.sampledStyle.textColor = {1, 1, 1, 1};
    o.sampledStyle.backgroundColor = {0, 0, 1, 1};
    o.sampledStyle.backgroundOpacity = 1;
    return o;
}

TimelineProject projectWithReplacements(std::vector<TimelineTextReplacementOverlay> overlays) {
    TimelineProject project;
    project.duration = 60;
    project.textReplacementOverlays = TimelineTextReplacementLane(std::move(overlays));
    return project;
}

}  // namespace vexelo::privacy_rendering_test_support
