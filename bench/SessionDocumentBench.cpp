// Saving and opening the editing state of a busy project: 2,000 items in every lane. Prints the
// time of a save, of an open (read, decode, apply, normalise), of the normalisation alone, and
// the open against a bare parse of the same file.

#include <cstdio>
#include <filesystem>
#include <random>

#include "BenchUtil.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineSessionWriter.h"

namespace vexelo {

// Only the time and the left edge vary, so three calls with x at 0.2, 0.21 and 0.22 describe a box
// of fixed size drifting slowly to the right.
static TimelineRedactionSample benchSample(double t, double x) {
    return {t, {x, 0.3, 0.1, 0.04}, 0.9, TimelineRedactionSampleSource::tracked};
}

// Item i of every lane lies at 2i…2i+1.5 seconds.
static TimelineProject busyProject(const std::filesystem::path& package, int count) {
    // The fixed seed repeats the same sequence of coordinates on every run, so timings compare
    // like with like; the ids still differ, as they come from Uuid::random().
    std::mt19937 rng(5);
    // Regions below are 0.3 wide and high, so an origin under 0.6 keeps their far edges under 0.9,
    // inside the normalised frame.
    std::uniform_real_distribution<double> unit(0.05, 0.6);
    TimelineProject p;
    p.packageURL = package;
    // Ten seconds of slack past the last item: with 2,000 items the project lasts 4,010 s, the
    // last clip ends at 4,000 s and the last of the other items at 3,999.5 s.
    p.duration = p.sourceDuration = p.outPoint = 2.0 * count + 10;
    // The order counts, since main takes the first two tracks by index for the project it loads
    // into. The clips and transitions below refer to the first one by its id, "screencast".
    p.tracks = {{"screencast", TimelineTrackKind::screencast, {}, true, true, true, {}},
                {"overlays", TimelineTrackKind::overlays, {}, true, true, true, {}},
                {"vuz_audio", TimelineTrackKind::audio, "vuz", true, true, true, {}}};
    auto at = [](int i) { return 2.0 * i; };
    for (int i = 0; i < count; ++i) {
        const double s = at(i), e = at(i) + 1.5;
        const std::string n = std::to_string(i);
        // Braces evaluate their values left to right, so x is drawn before y. Each round takes
        // four draws, two here and two for the activity point; adding or moving one changes the
        // coordinates that follow.
        const TimelineNormalizedRect region{unit(rng), unit(rng), 0.3, 0.3};
        p.mediaLibrary.push_back({.id = Uuid::random(),
                                  .relativePath = "assets/media/m" + n + ".mov",
                                  .kind = TimelineMediaItemKind::imported,
                                  .displayName = "Clip " + n,
                                  .duration = 5,
                                  .importedAt = Date{1000.0 + i}});
        // Touching clips on the screen track, so every transition is valid.
        p.trackClips.push_back({Uuid::random(), "screencast", at(i), at(i + 1), at(i), at(i + 1)});
        // A transition joins two neighbours, so the first round makes none and 2,000 clips give
        // 1,999. Clip i must already be in the list, which gains exactly one clip a round, so the
        // index i finds it.
        if (i > 0)
            p.clipTransitions.push_back({.id = Uuid::random(),
                                         .trackID = "screencast",
                                         .leadingClipID = p.trackClips[i - 1].id,
                                         .trailingClipID = p.trackClips[i].id,
                                         .duration = 0.4,
                                         .intensity = 0.5});
        p.zoomSegments.push_back(
            {.id = Uuid::random(), .start = s, .end = e, .source = "manual", .region = region});
        p.punch3DSegments.push_back({.id = Uuid::random(),
                                     .start = s,
                                     .end = e,
                                     .intensity = 0.5,
                                     .entryDuration = 0.3,
                                     .exitDuration = 0.3,
                                     .perspective = 0.4});
        // Shares its start and region with the zoom segment of the same item.
        p.zoomKeyframes.push_back(
            {.id = Uuid::random(), .t = s, .source = "auto", .region = region});
        p.cursorVisibilitySegments.push_back({Uuid::random(), s, e, i % 2 == 0});
        // Recorded, so never saved, but normalised on every open.
        p.activityPoints.push_back({Uuid::random(), s, unit(rng), unit(rng), 1, "click"});
        TimelineAnnotation a;
        a.id = Uuid::random();
        // Set before the preset further down, which asks this kind for its presetKind().
        a.kind = {TitleCardStyle{.text = "Step " + n, .fontFamily = "Futura", .fontSize = 48}};
        a.startTime = s;
        a.endTime = e;
        a.position = {0.5, 0.2, TimelineAnnotationAnchor::top};
        a.entranceAnimation = a.exitAnimation = TimelineAnnotationAnimation::defaultFade();
        p.annotations.push_back(a);
        p.annotationPresets.push_back({Uuid::random(), "Preset " + n,
                                       TimelineAnnotationPresetScope::project, a.kind.presetKind(),
                                       Date{1.0 * i}, Date{2.0 * i}});
        // Kept in a variable because the placement below needs its id: each library image is used
        // by one visual asset.
        TimelineVisualAssetLibraryItem image{
            Uuid::random(), "i" + n + ".png", "assets/images/i" + n + ".png", "public.png", 64, 64,
            Date{1.0 * i}};
        p.visualAssetLibrary.push_back(image);
        p.visualAssets.push_back({.id = Uuid::random(),
                                  .assetID = image.id,
                                  .startTime = s,
                                  .endTime = e,
                                  .frame = {0.7, 0.05, 0.2, 0.1}});
        p.subtitleSegments.push_back({Uuid::random(), s, e, "Subtitle line " + n});
        p.transcriptWords.push_back({Uuid::random(), s, s + 0.4, "word" + n});
        TimelineAutoEditSuggestion suggestion;
        suggestion.id = Uuid::random();
        suggestion.start = s;
        suggestion.end = e;
        suggestion.summary = "Idle " + n;
        suggestion.reasons = {"no input"};
        suggestion.confidence = 0.7;
        p.autoEditSuggestions.push_back(suggestion);
        p.chapters.push_back({Uuid::random(), s, "Chapter " + n});
        TimelineRedactionDetection d;
        d.id = Uuid::random();
        d.start = s;
        d.end = e;
        d.representativeTime = s;
        d.region = region;
        d.summary = "Email " + n;
        d.preview = "a•••@example.com";
        // The samples span the whole detection, at its start, half a second in and at its end. For
        // item 3 that is 6.0, 6.5 and 7.5 s, so the gaps are uneven.
        d.samples = {benchSample(s, 0.2), benchSample(s + 0.5, 0.21), benchSample(e, 0.22)};
        d.confidence = 0.9;
        p.redactionDetections.push_back(d);
        TimelineTextReplacementOverlay o;
        o.id = Uuid::random();
        o.start = s;
        o.end = e;
        o.representativeTime = s;
        o.region = region;
        o.replacementText = "Acme " + n;
        o.sampledStyle.fontSize = 14;
        o.sampledStyle.fontWeight = "regular";
        // Same times as the detection's samples, with the box 0.2 further right.
        o.samples = {benchSample(s, 0.4), benchSample(s + 0.5, 0.41), benchSample(e, 0.42)};
        o.confidence = 0.8;
        o.samplesSmoothingVersion = 2;
        p.textReplacementOverlays.push_back(o);
        p.webcamLayoutSegments.push_back({.id = Uuid::random(),
                                          .start = s,
                                          .end = e,
                                          .positionX = 0.8,
                                          .positionY = 0.8,
                                          .size = 0.25,
                                          .shape = "circle"});
    }
    return p;
}

}  // namespace vexelo

// The steps build on each other: the timed saves leave the session file that the loads and the
// bare parse work on, and the folder goes only after the last load.
int main() {
    using namespace vexelo;
    namespace fs = std::filesystem;
    constexpr int count = 2000;
    // A random id in the name keeps runs at the same time out of each other's folders.
    const fs::path package =
        fs::temp_directory_path() / ("vexelo-bench-" + Uuid::random().uuidString() + ".vexelo");
    fs::create_directories(package);
    const TimelineProject project = busyProject(package, count);

    // Each repeat saves the same unchanged project to the same package, so the text read next is
    // that of the last save.
    const double save = bench::bestSeconds(5, [&] { saveTimelineSession(project, nullptr); });
    const std::string text = readFileText(timelineSessionFilePath(package));
    // The project as the import would rebuild it: only what the package itself yields.
    TimelineProject rebuilt;
    // The same package path as the saved project, which is how the load finds the session file.
    rebuilt.packageURL = package;
    rebuilt.duration = rebuilt.sourceDuration = rebuilt.outPoint = project.duration;
    // The audio track is left out, so the load starts from two tracks where the saved project had
    // three.
    rebuilt.tracks = {project.tracks[0], project.tracks[1]};
    const double load =
        bench::bestSeconds(5, [&] { bench::keep(loadTimelineSession(rebuilt, nullptr)); });
    // The project is const, so each repeat normalises the raw input and not the result of an
    // earlier pass.
    const double normalise =
        bench::bestSeconds(5, [&] { bench::keep(project.normalized(nullptr)); });
    // The save's own parts, on the normalised project.
    const TimelineProject normalized = project.normalized(nullptr);
    // Works on the copy normalised beforehand, so this figure and the next leave out the cost of
    // normalising.
    const double encode = bench::bestSeconds(
        5, [&] { bench::keep(encodeJSON(timelineSessionDocument(normalized))); });
    const double fileText =
        bench::bestSeconds(5, [&] { bench::keep(timelineSessionFileText(normalized)); });
    // Parses text already in memory into a plain tree, with no disk read and no conversion to
    // project types. This is the floor the open is measured against.
    const double parse = bench::bestSeconds(5, [&] { bench::keep(JSON::parse(text)); });
    // One more load, outside the timing, for the counts printed below. A count under 2,000 would
    // show that items were lost between saving and opening.
    const TimelineProject loaded = loadTimelineSession(rebuilt, nullptr);

    // Megabytes here are millions of bytes, and the size is that of the text read back from disk.
    std::printf("items per lane: %d, file: %.1f MB, items loaded: %zu annotations, %zu clips\n",
                count, text.size() / 1e6, loaded.annotations.size(), loaded.trackClips.size());
    std::printf("save (normalise, encode, atomic write):  %8.1f ms\n", save * 1e3);
    std::printf("open (read, decode, apply, normalise):   %8.1f ms\n", load * 1e3);
    std::printf("  of which: normalise                    %8.1f ms\n", normalise * 1e3);
    std::printf("            document to JSON value       %8.1f ms\n", encode * 1e3);
    std::printf("            file text (with the above)   %8.1f ms\n", fileText * 1e3);
    std::printf("bare nlohmann::json::parse of the file:  %8.1f ms\n", parse * 1e3);
    // With an open of 300 ms and a parse of 100 ms this prints 3.00x; lower means less work on top
    // of the parse.
    std::printf("open / bare parse:                       %8.2fx\n", load / parse);
    fs::remove_all(package);
}
