// The telemetry sidecar of a one-hour recording (216,000 pointer samples at 60 a second, 20,000
// key presses, 50,000 scrolls): its text written from the document and the document decoded
// from its text, each against a bare print and a bare parse of the same tree, and the decode
// against the whole-tree decode (the text parsed into one tree, then decoded).

#include <cmath>
#include <cstdio>
#include <string>

#include "BenchUtil.h"
#include "HourOfTelemetry.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/PackageFile.h"

int main() {
    using namespace vexelo;
    const RecordingTelemetrySidecar sidecar = bench::hourOfTelemetry();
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
