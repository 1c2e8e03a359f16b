// Decoding the media telemetry of one hour of recording (pointer samples at 60 a second, keys,
// scrolls, clicks) with the activity points derived from it, against a bare parse of the same
// text.

#include <cstdio>
#include <random>

#include "BenchUtil.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineMediaItem.h"

namespace vexelo {

// A media item as the project document stores it, with the project's activity points beside it.
struct RecordedHour {
    TimelineMediaItem mediaItem;
    CowArray<TimelineActivityPoint> activityPoints;

    // The one list of keys for both directions. A member added to the struct must be listed here
    // to reach the text, and also compared in main, which checks the members one by one.
    template <class Visit>
    static void codingFields(Visit&& visit) {
        visit(required("mediaItem", &RecordedHour::mediaItem),
              required("activityPoints", &RecordedHour::activityPoints));
    }
    static RecordedHour fromJSON(const JSONReader& r) { return decodeFields<RecordedHour>(r); }
    JSON toJSON() const { return encodeFields(*this); }
};

// The fixed seed gives the same random numbers on every run; only the Uuids differ.
static RecordedHour makeRecordedHour() {
    constexpr int pointerSamples = 216000, keys = 20000, scrolls = 50000, activityPoints = 30000,
                  clicks = 5000;
    constexpr double hour = 3600;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    // The product is formed in double first, so nothing is lost to integer division. Sample 1 of
    // 216000 lies at 3600 / 216000 = 0.0167 s, which is 60 a second, and the last one stays below
    // the hour.
    auto at = [&](int i, int count) { return hour * i / count; };

    std::vector<TimelineCursorSample> samples;
    samples.reserve(pointerSamples);
    // Braced lists evaluate left to right, so the order of the random draws is fixed. Every fifth
    // sample draws a third number in place of the short 1.0.
    for (int i = 0; i < pointerSamples; ++i)
        samples.push_back({at(i, pointerSamples), unit(rng), unit(rng), i % 5 ? 1.0 : unit(rng),
                           static_cast<SyntheticCursorKind>(i % 4)});
    std::vector<TimelineClickEvent> clickEvents;
    for (int i = 0; i < clicks; ++i) clickEvents.push_back({at(i, clicks), unit(rng), unit(rng)});
    std::vector<TimelineScrollEvent> scrollEvents;
    // The two fields chosen by i % 3 change together: true goes with 2, false with 0.
    for (int i = 0; i < scrolls; ++i)
        scrollEvents.push_back({Uuid::random(), at(i, scrolls), 0, -(i % 4), 0, -unit(rng) * 40,
                                i % 3 != 0, i % 3 ? 2 : 0, i % 7 ? 0 : 1});
    std::vector<TimelineKeystrokeEvent> keystrokeEvents;
    // Press 11 is the letter L without the flag; press 10, like every tenth, is a shortcut with
    // it. The shortcut's symbol is not ASCII, so the text holds multi-byte characters as well.
    for (int i = 0; i < keys; ++i)
        keystrokeEvents.push_back(
            {Uuid::random(), at(i, keys), static_cast<std::uint16_t>(i % 128),
             i % 10 ? std::string(1, static_cast<char>('A' + i % 26)) : "\u2318S", i % 10 == 0});
    std::vector<TimelineContextEvent> contextEvents;
    for (int i = 0; i < 200; ++i)
        contextEvents.push_back(
            {Uuid::random(), at(i, 200), "org.example.editor", "Editor", "ide", "main.cpp — demo"});
    std::vector<TimelineActivityPoint> points;
    for (int i = 0; i < activityPoints; ++i)
        points.push_back({Uuid::random(), at(i, activityPoints), unit(rng), unit(rng), unit(rng),
                          i % 3 ? "cursor" : "typing"});

    RecordedHour hourOfRecording;
    TimelineMediaItem& item = hourOfRecording.mediaItem;
    item.id = Uuid::random();
    item.relativePath = "recording.mov";
    item.displayName = "Recording";
    item.duration = hour;
    item.naturalWidth = 2880;
    item.naturalHeight = 1800;
    item.captureMetadata = TimelineMediaCaptureMetadata{2880, 1800, 60.0, "display"};
    item.importedAt = Date{760000000.5};
    // Values are matched by position, so their order must follow the struct's members. The last
    // two lists stay empty. The local arrays are moved from and must not be read afterwards.
    item.telemetry = TimelineMediaTelemetry{std::move(samples),
                                            std::move(clickEvents),
                                            std::move(scrollEvents),
                                            std::move(keystrokeEvents),
                                            std::move(contextEvents),
                                            {},
                                            {}};
    hourOfRecording.activityPoints = std::move(points);
    return hourOfRecording;
}

}  // namespace vexelo

int main() {
    using namespace vexelo;
    RecordedHour hour = makeRecordedHour();
    std::string text = encodeJSON(hour).dump();

    // Check once that the text decodes back to what was written, so the timing is of real work.
    RecordedHour check = decodeJSONText<RecordedHour>(text);
    // Numbers are compared exactly, so a double that lost digits on its way through the text fails
    // here.
    if (!(check.mediaItem == hour.mediaItem) || !(check.activityPoints == hour.activityPoints)) {
        std::fprintf(stderr, "decoded telemetry differs from the encoded one\n");
        return 1;
    }

    // Both timings cover the whole text, activity points included. Each result is a temporary, so
    // freeing it is timed too.
    double parse = bench::bestSeconds(5, [&] { bench::keep(JSON::parse(text)); });
    double decode = bench::bestSeconds(5, [&] { bench::keep(decodeJSONText<RecordedHour>(text)); });
    // These counts are written out by hand and must be changed together with the constants in
    // makeRecordedHour.
    std::printf(
        "pointer samples 216000, keys 20000, scrolls 50000, activity points 30000, "
        "clicks 5000; text: %.1f MB\n",
        text.size() / 1e6);
    std::printf("bare nlohmann::json::parse:   %8.1f ms\n", parse * 1e3);
    std::printf("parse + telemetry decode:     %8.1f ms\n", decode * 1e3);
    std::printf("telemetry decode alone:       %8.1f ms\n", (decode - parse) * 1e3);
    std::printf("ratio to bare parse:          %8.2fx (goal: within 3x)\n", decode / parse);
}
