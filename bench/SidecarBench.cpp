// The telemetry sidecar of a one-hour recording (216,000 pointer samples at 60 a second, 20,000
// key presses, 50,000 scrolls): its text written from the document and the document decoded
// from its text, each against a bare print and a bare parse of the same tree, and the decode
// against the whole-tree decode (the text parsed into one tree, then decoded).

#include <cmath>
#include <cstdio>
#include <string>

#include "BenchUtil.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

static RecordingTelemetrySidecar oneHourSidecar() {
    RecordingTelemetrySidecar s;
    s.createdAt = RecordingTelemetrySidecar::createdAtText(Date::fromUnixTime(1709647629.123));
    s.appVersion = "1.4.2";
    s.sessionID = Uuid::random();
    s.recordingFileName = "recording.mov";
    s.recordingRelativePath = "./recording.mov";
    s.frameRate = 60;
    s.recordingDuration = 3600;
    s.captureSize = {2880, 1800};
    s.captureSourceType = "display";
    s.captureSourceTitle = "Built-in Display";
    s.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
    s.cursorEnabled = true;
    // Irregular fractions, as real positions are: short decimals would flatter every printer.
    s.cursorSamples.reserve(216'000);
    for (int i = 0; i < 216'000; ++i) {
        const double t = i / 60.0;
        s.cursorSamples.push_back(
            {t,
             {0.5 + 0.45 * std::sin(t * 0.37), 0.5 + 0.45 * std::cos(t * 0.23)},
             i % 90 < 60 ? 1.0 : (90 - i % 90) / 30.0,
             i % 7 == 0 ? std::optional(SyntheticCursorKind::ibeam) : std::nullopt});
    }
    s.keyEvents.reserve(20'000);
    for (int i = 0; i < 20'000; ++i)
        s.keyEvents.push_back({i * 0.18, static_cast<std::uint16_t>(i % 128),
                               i % 10 == 0 ? "\u2318S" : std::string(1, char('A' + i % 26)),
                               i % 10 == 0});
    std::vector<ScrollEventPayload> scrolls;
    scrolls.reserve(50'000);
    for (int i = 0; i < 50'000; ++i)
        scrolls.push_back(
            {i * 0.072, 0, (i % 5) - 2, 0.0, (i % 40) * -1.5 + 0.25, true, i % 4, i % 3});
    s.scrollEvents = std::move(scrolls);
    s.contextEvents = {{0, "org.gnome.Terminal", "Terminal", "terminal", "zsh"}};
    s.tracks = recordingTimelineTracks(s, RecordingTrackFacts{});
    return s;
}

}  // namespace vexelo

int main() {
    using namespace vexelo;
    const RecordingTelemetrySidecar sidecar = oneHourSidecar();
    const std::string text = sidecar.encodedText();
    const JSON tree = sidecar.toJSON();
    if (text != packageJSONText(tree) || RecordingTelemetrySidecar::decode(text) != sidecar) {
        std::printf("the sidecar's text and the tree's differ, or it does not read back\n");
        return 1;
    }

    const int runs = 5;
    const double encode = bench::bestSeconds(runs, [&] { bench::keep(sidecar.encodedText()); });
    const double dump = bench::bestSeconds(runs, [&] { bench::keep(tree.dump(2)); });
    const double decode =
        bench::bestSeconds(runs, [&] { bench::keep(RecordingTelemetrySidecar::decode(text)); });
    const double parse = bench::bestSeconds(runs, [&] { bench::keep(JSON::parse(text)); });
    const double treeDecode = bench::bestSeconds(
        runs, [&] { bench::keep(decodeJSONText<RecordingTelemetrySidecar>(text)); });

    std::printf("one-hour sidecar: %.1f MB of text, %zu pointer samples, %zu keys, %zu scrolls\n",
                text.size() / 1e6, sidecar.cursorSamples.size(), sidecar.keyEvents.size(),
                sidecar.scrollEvents->size());
    std::printf("encode  %8.1f ms   bare nlohmann dump(2)  %8.1f ms   ratio %.2fx\n", encode * 1e3,
                dump * 1e3, encode / dump);
    std::printf("decode  %8.1f ms   bare nlohmann parse    %8.1f ms   ratio %.2fx\n", decode * 1e3,
                parse * 1e3, decode / parse);
    std::printf("decode  %8.1f ms   whole-tree decode      %8.1f ms   ratio %.2fx\n", decode * 1e3,
                treeDecode * 1e3, decode / treeDecode);
    return 0;
}
