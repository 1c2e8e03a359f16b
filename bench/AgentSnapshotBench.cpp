// The timeline snapshot an agent reads of the edited hour: built from the project and written
// as its wire line through the coding layer, against the same document built straight from the
// project as a bare JSON library tree and dumped. Both mask the texts found under replacements
// alike; the two texts are checked to hold the same document before anything is timed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "EditCaseTable.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Protocol/Agent/VexelTimelineSnapshot.h"

namespace {

using vexelo::TimelineProject;
using Tree = nlohmann::json;

// Both sides mask through this one function: snapshotLine passes it as a callback and
// bareSnapshotDocument calls it directly. A change of redaction kind here therefore reaches both
// documents together and keeps the equality check in main meaningful.
std::string maskedSource(std::string_view text) {
    return vexelo::maskedRedactionPreview(text, vexelo::TimelineRedactionKind::custom);
}

// Built once, on the first call, and kept until the program ends, so the references handed out
// stay valid. main makes that first call before any benchmark runs, which keeps the building of
// the project out of the timings.
const TimelineProject& editedHour() {
    static const TimelineProject project = [] {
        TimelineProject p = vexelo::editcases::editedHourProject();
        // The summary's path and title both come from this value: the stem of the last component
        // gives the title "Edited Hour".
        p.packageURL = "/home/agent/Videos/Vexelo/Edited Hour.vexelo";
        return p;
    }();
    return project;
}

// The target id, the target kind and the three flags repeat as literals in bareSnapshotDocument
// ("window:bench", "window", unsaved changes, undo, redo). Changing them on one side only makes
// main stop with a difference before timing.
std::string snapshotLine(const TimelineProject& p) {
    return vexelo::wireJSONText(vexelo::makeTimelineSnapshot(p, "window:bench", "window", true,
                                                             true, false, {}, maskedSource));
}

Tree rect(double x, double y, double w, double h) {
    return {{"x", x}, {"y", y}, {"width", w}, {"height", h}};
}

// Copies the raw value into a string of its own, so this suits enums whose raw value is text. The
// export's fps skips this helper and goes into the tree as rawValue returns it.
template <class E>
std::string name(E e) {
    return std::string(vexelo::rawValue(e));
}

Tree animation(const vexelo::TimelineAnnotationAnimation& a) {
    return {{"kind", std::string(vexelo::animationKindName(a.kind))},
            {"duration", a.duration},
            {"easing", name(a.easing)},
            {"slideDirection", name(a.slideDirection)}};
}

// The snapshot's document written out by hand, as a caller of the library alone would.
Tree bareSnapshotDocument(const TimelineProject& p) {
    using namespace vexelo;
    const TimelineExportSettings& e = p.exportSettings;
    Tree exportSettings = {{"container", name(e.container)},
                           {"codec", name(e.codec)},
                           {"fps", rawValue(e.fps)},
                           {"quality", name(e.quality)},
                           {"resolutionPreset", name(e.resolutionPreset)},
                           {"burnsInSubtitles", e.burnsInSubtitles},
                           {"writesSubtitleSidecar", e.writesSubtitleSidecar}};
    // An unset optional leaves its key out instead of writing null. The comparison in main tells a
    // missing key from a null one, so each optional field in this document follows the same rule.
    if (e.customWidth) exportSettings["customWidth"] = *e.customWidth;
    if (e.customHeight) exportSettings["customHeight"] = *e.customHeight;
    // Starts as an explicit array because a default Tree is null: with no tracks it would be
    // written as null instead of []. The other lists below start this way for the same reason.
    Tree tracks = Tree::array();
    for (const TimelineTrack& t : p.tracks) {
        Tree track = {{"id", t.id},
                      {"kind", name(t.kind)},
                      {"hasContent", t.hasContent},
                      {"editable", t.editable},
                      {"isVisible", t.isVisible}};
        if (t.source) track["source"] = *t.source;
        tracks.push_back(std::move(track));
    }
    std::string path = p.packageURL.lexically_normal().string();
    // The library's initializer lists take moved values without a deep copy, so the export
    // settings and tracks are handed over here and must not be read afterwards. That keeps
    // needless copying out of the bare side's time.
    Tree summary = {{"targetID", "window:bench"},
                    {"targetKind", "window"},
                    {"packagePath", path},
                    {"title", std::filesystem::path(path).stem().string()},
                    {"duration", p.duration},
                    {"inPoint", p.inPoint},
                    {"outPoint", p.outPoint},
                    {"playhead", p.playhead},
                    {"sourceAspectRatio", p.sourceAspectRatio},
                    {"outputAspectPreset", name(p.outputAspectPreset)},
                    {"exportSettings", std::move(exportSettings)},
                    {"tracks", std::move(tracks)},
                    {"counts",
                     {{"annotations", p.annotations.size()},
                      {"subtitleSegments", p.subtitleSegments.size()},
                      {"transcriptWords", p.transcriptWords.size()},
                      {"autoEditSuggestions", p.autoEditSuggestions.size()},
                      {"redactionDetections", p.redactionDetections.size()},
                      {"textReplacementOverlays", p.textReplacementOverlays.size()},
                      {"ideEvents", p.ideEvents.size()},
                      {"cursorSamples", p.cursorSamples.size()},
                      {"clickEvents", p.clickEvents.size()}}},
                    {"hasUnsavedChanges", true},
                    {"warnings", Tree::array()}};
    if (p.customOutputAspectWidth) summary["customOutputAspectWidth"] = *p.customOutputAspectWidth;
    if (p.customOutputAspectHeight)
        summary["customOutputAspectHeight"] = *p.customOutputAspectHeight;

    Tree clips = Tree::array();
    for (const TimelineTrackClip& c : p.trackClips) {
        Tree clip = {{"id", c.id.uuidString()},
                     {"trackID", c.trackID},
                     {"start", c.start},
                     {"end", c.end},
                     {"sourceStart", c.sourceStart},
                     {"sourceEnd", c.sourceEnd},
                     {"speed", c.speed}};
        if (c.sourceIdentifier) clip["sourceIdentifier"] = *c.sourceIdentifier;
        if (c.sourceLabel) clip["sourceLabel"] = *c.sourceLabel;
        clips.push_back(std::move(clip));
    }
    Tree transitions = Tree::array();
    for (const TimelineClipTransition& t : p.clipTransitions)
        transitions.push_back(
            {{"id", t.id.uuidString()},
             {"trackID", t.trackID},
             {"leadingClipID", t.leadingClipID.uuidString()},
             {"trailingClipID", t.trailingClipID.uuidString()},
             {"kind", name(t.kind)},
             {"duration", t.duration},
             {"easing", name(t.easing)},
             {"direction", name(t.direction)},
             {"color", {{"r", t.color.r}, {"g", t.color.g}, {"b", t.color.b}, {"a", t.color.a}}},
             {"intensity", t.intensity}});
    // Indexed by the position of the held style in the annotation's variant, so the order here
    // must be the order of the variant's alternatives. Index 0 gives "titleCard" and index 5
    // "spotlight"; a new alternative needs its name at the matching place.
    static const char* const kindNames[] = {"titleCard",   "lowerThird",  "callout",
                                            "codeSnippet", "stepCounter", "spotlight"};
    Tree annotations = Tree::array();
    for (const TimelineAnnotation& a : p.annotations) {
        Tree annotation = {
            {"id", a.id.uuidString()},
            {"kind", kindNames[a.kind.value.index()]},
            {"start", a.startTime},
            {"end", a.endTime},
            {"position",
             {{"x", a.position.x}, {"y", a.position.y}, {"anchor", name(a.position.anchor)}}},
            {"entranceAnimation", animation(a.entranceAnimation)},
            {"exitAnimation", animation(a.exitAnimation)},
            {"zOrder", a.zOrder}};
        // get_if returns null unless that style is the one held, so at most one of these five
        // tests succeeds. A lower third writes a title and a subtitle instead of a text, a step
        // counter gives only its label, and a spotlight matches none and gets no text key.
        if (auto* s = std::get_if<TitleCardStyle>(&a.kind.value)) annotation["text"] = s->text;
        if (auto* s = std::get_if<LowerThirdStyle>(&a.kind.value)) {
            annotation["title"] = s->title;
            annotation["subtitle"] = s->subtitle;
        }
        if (auto* s = std::get_if<CalloutStyle>(&a.kind.value)) annotation["text"] = s->text;
        if (auto* s = std::get_if<CodeSnippetStyle>(&a.kind.value)) annotation["text"] = s->code;
        if (auto* s = std::get_if<StepCounterStyle>(&a.kind.value)) annotation["text"] = s->label;
        annotations.push_back(std::move(annotation));
    }
    Tree assets = Tree::array();
    for (const TimelineVisualAsset& a : p.visualAssets)
        assets.push_back({{"id", a.id.uuidString()},
                          {"assetID", a.assetID.uuidString()},
                          {"start", a.startTime},
                          {"end", a.endTime},
                          {"frame", rect(a.frame.x, a.frame.y, a.frame.width, a.frame.height)},
                          {"zOrder", a.zOrder}});
    Tree subtitles = Tree::array();
    for (const TimelineSubtitleSegment& s : p.subtitleSegments)
        subtitles.push_back(
            {{"id", s.id.uuidString()}, {"start", s.start}, {"end", s.end}, {"text", s.text}});
    Tree redactions = Tree::array();
    for (const TimelineRedactionDetection& r : p.redactionDetections)
        redactions.push_back(
            {{"id", r.id.uuidString()},
             {"kind", name(r.kind)},
             {"start", r.start},
             {"end", r.end},
             {"summary", r.summary},
             {"region", rect(r.region.x, r.region.y, r.region.width, r.region.height)},
             {"confidence", r.confidence},
             {"origin", name(r.origin)}});
    Tree replacements = Tree::array();
    for (const TimelineTextReplacementOverlay& o : p.textReplacementOverlays) {
        Tree replacement = {
            {"id", o.id.uuidString()},
            {"start", o.start},
            {"end", o.end},
            {"replacementText", o.replacementText},
            {"region", rect(o.region.x, o.region.y, o.region.width, o.region.height)},
            {"confidence", o.confidence}};
        // Both keys appear together or not at all. The length is measured on the unmasked text, so
        // it must not be taken from the masked string written beside it.
        if (o.sourceText) {
            replacement["sourceText"] = maskedSource(*o.sourceText);
            replacement["sourceTextLength"] = vexelo::userPerceivedLength(*o.sourceText);
        }
        replacements.push_back(std::move(replacement));
    }
    Tree zooms = Tree::array();
    for (const TimelineZoomSegment& z : p.zoomSegments)
        zooms.push_back(
            {{"id", z.id.uuidString()},
             {"start", z.start},
             {"end", z.end},
             {"source", z.source},
             {"confidence", z.confidence},
             {"region", rect(z.region.x, z.region.y, z.region.width, z.region.height)}});
    Tree chapters = Tree::array();
    for (const TimelineChapter& c : p.chapters)
        chapters.push_back({{"id", c.id.uuidString()}, {"start", c.start}, {"title", c.title}});
    // Kept events by time, then by effective end, in stored order otherwise; the lane reads
    // its items out by value.
    std::multimap<std::pair<double, double>, AgentSessionEvent> kept;
    // Beats are kept wherever they occur, tool uses only outside a sidechain, and other kinds are
    // dropped. The end in the key is never before the start: with t = 10, an endT of 12 gives {10,
    // 12}, while an endT of 8 or none gives {10, 10}. A multimap keeps equal keys in the order
    // they were inserted, which preserves the stored order.
    for (const AgentSessionEvent& e : p.agentEvents)
        if (e.kind == AgentSessionEventKind::beat ||
            (e.kind == AgentSessionEventKind::toolUse && !e.isSidechain))
            kept.emplace(std::pair{e.t, std::max(e.t, e.endT.value_or(e.t))}, e);
    Tree events = Tree::array();
    // Start and end are written from the key, not from the event, so the end that appears is the
    // raised one and a missing endT still yields a number.
    for (const auto& [keys, e] : kept) {
        Tree event = {{"id", e.id.uuidString()}, {"start", keys.first}, {"end", keys.second},
                      {"kind", name(e.kind)},    {"label", e.label},    {"isError", e.isError}};
        if (e.toolName) event["toolName"] = *e.toolName;
        if (e.region)
            event["region"] = rect(e.region->x, e.region->y, e.region->width, e.region->height);
        events.push_back(std::move(event));
    }
    Tree doc = {{"summary", std::move(summary)},
                {"canUndo", true},
                {"canRedo", false},
                {"clips", std::move(clips)},
                {"clipTransitions", std::move(transitions)},
                {"annotations", std::move(annotations)},
                {"visualAssets", std::move(assets)},
                {"subtitles", std::move(subtitles)},
                {"redactions", std::move(redactions)},
                {"textReplacements", std::move(replacements)},
                {"zoomSegments", std::move(zooms)},
                {"chapters", std::move(chapters)},
                {"agentEvents", std::move(events)}};
    // Without samples the whole object is left out; otherwise the starting extremes of 1e300 would
    // end up in the document.
    if (!p.cursorSamples.empty()) {
        // Each minimum starts huge and each maximum hugely negative, so the first sample replaces
        // them all. For x values 0.2, 0.7 and 0.5 the result is minX 0.2 and maxX 0.7. The first
        // and last times are found the same way, so the samples need not be sorted by time.
        double t0 = 1e300, t1 = -1e300, x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const TimelineCursorSample& s : p.cursorSamples) {
            t0 = std::min(t0, s.t), t1 = std::max(t1, s.t);
            x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
            y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
        }
        doc["cursorSampleBounds"] = {{"count", p.cursorSamples.size()},
                                     {"firstTime", t0},
                                     {"lastTime", t1},
                                     {"minX", x0},
                                     {"maxX", x1},
                                     {"minY", y0},
                                     {"maxY", y1}};
    }
    return doc;
}

void BM_SnapshotThroughTheCodingLayer(benchmark::State& state) {
    const TimelineProject& p = editedHour();
    // The project is fetched before the loop, so an iteration covers building the snapshot,
    // writing its line and freeing the string. DoNotOptimize keeps the compiler from dropping a
    // result nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(snapshotLine(p));
}
BENCHMARK(BM_SnapshotThroughTheCodingLayer)->Unit(benchmark::kMillisecond);

void BM_SameDocumentWithTheBareJSONLibrary(benchmark::State& state) {
    const TimelineProject& p = editedHour();
    // The tree is a temporary that dies at the end of this statement, so its destruction counts
    // towards the time along with building and dumping it.
    for (auto _ : state) benchmark::DoNotOptimize(bareSnapshotDocument(p).dump());
}
BENCHMARK(BM_SameDocumentWithTheBareJSONLibrary)->Unit(benchmark::kMillisecond);

// Prints the table and then the ratio of the two, measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The library calls this as results come in. Only plain iteration runs are stored, since
    // aggregates such as a mean or median would overwrite them; with repetitions, the last one
    // stays. The call to the base class is what prints the table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_seconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Has results only once the benchmarks have run. The lookups use the registered function
    // names, so renaming a benchmark means changing the string here too. If a filter left either
    // one out, nothing is printed. Times of 12 and 10 would print 1.20x; the goal is only shown
    // and does not affect the exit code.
    void printRatio() const {
        const auto ours = m_seconds.find("BM_SnapshotThroughTheCodingLayer");
        const auto bare = m_seconds.find("BM_SameDocumentWithTheBareJSONLibrary");
        if (ours == m_seconds.end() || bare == m_seconds.end()) return;
        std::printf("snapshot / bare JSON library: %.2fx (goal: at most 1.5x)\n",
                    ours->second / bare->second);
    }

private:
    // CPU time per iteration in the unit the benchmark was registered with, which is milliseconds
    // for both here. The ratio holds only while the two share a unit.
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string line = snapshotLine(editedHour());
    const Tree bare = bareSnapshotDocument(editedHour());
    // Compares parsed values, not text: key order does not matter, and numbers are equal by value,
    // so 3600 matches 3600.0. The two texts may therefore differ in bytes and still pass.
    if (Tree::parse(line) != bare) {
        // The difference is a JSON patch leading from the snapshot to the bare document, cut to
        // its first 2000 characters because the full one could be very long.
        std::printf("the snapshot and the bare document differ: %s\n",
                    Tree::diff(Tree::parse(line), bare).dump().substr(0, 2000).c_str());
        return 1;
    }
    std::printf("edited hour: %zu bytes of snapshot, %zu clips, %zu annotations, %zu samples\n",
                line.size(), editedHour().trackClips.size(), editedHour().annotations.size(),
                editedHour().cursorSamples.size());
    // Takes the library's own flags, such as a filter, out of the arguments, and has to come
    // before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Passing the reporter replaces the default console output; the same object is then asked for
    // the ratio, so it must outlive the run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
