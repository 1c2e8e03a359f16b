/*
 * Turns a project into the compact summary that agent answers embed, and lists the JSON key each
 * member of the summary's records is coded under. `VexelProjectSummary::from` copies the project's
 * figures, turns enums into their raw strings and takes the path and title from the two package
 * helpers, so the title is derived from the same cleaned path. The extent of the pointer samples
 * and the redaction warning come from separate functions the builder does not call: a caller who
 * wants the warning in a summary has to pass it in. Nothing here changes the project or keeps
 * state between calls.
 */
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"

#include <algorithm>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

template <class Visit>
void VexelTrackSummary::codingFields(Visit&& visit) {
    using T = VexelTrackSummary;
    // The strings are the keys agents see, so a member can be renamed freely but a key cannot.
    // `source` is the one entry listed as optional, matching its std::optional member.
    visit(required("id", &T::id), required("kind", &T::kind), optional("source", &T::source),
          required("hasContent", &T::hasContent), required("editable", &T::editable),
          required("isVisible", &T::isVisible));
}
VEXELO_CODED_BY_FIELDS(VexelTrackSummary)

template <class Visit>
void VexelProjectCounts::codingFields(Visit&& visit) {
    using T = VexelProjectCounts;
    visit(required("annotations", &T::annotations),
          required("subtitleSegments", &T::subtitleSegments),
          required("transcriptWords", &T::transcriptWords),
          required("autoEditSuggestions", &T::autoEditSuggestions),
          required("redactionDetections", &T::redactionDetections),
          required("textReplacementOverlays", &T::textReplacementOverlays),
          required("ideEvents", &T::ideEvents), required("cursorSamples", &T::cursorSamples),
          required("clickEvents", &T::clickEvents));
}
VEXELO_CODED_BY_FIELDS(VexelProjectCounts)

template <class Visit>
void VexelCursorSampleBounds::codingFields(Visit&& visit) {
    using T = VexelCursorSampleBounds;
    visit(required("count", &T::count), required("firstTime", &T::firstTime),
          required("lastTime", &T::lastTime), required("minX", &T::minX),
          required("maxX", &T::maxX), required("minY", &T::minY), required("maxY", &T::maxY));
}
VEXELO_CODED_BY_FIELDS(VexelCursorSampleBounds)

template <class Visit>
void VexelOpenWindowSnapshot::codingFields(Visit&& visit) {
    using T = VexelOpenWindowSnapshot;
    // `isOpening` is the only optional key, so an absent one and a false one stay distinct in the
    // record.
    visit(required("targetID", &T::targetID), required("packagePath", &T::packagePath),
          required("title", &T::title), required("hasUnsavedChanges", &T::hasUnsavedChanges),
          required("playhead", &T::playhead), required("duration", &T::duration),
          required("isKeyWindow", &T::isKeyWindow), required("isFrontmostApp", &T::isFrontmostApp),
          required("lastActivityAt", &T::lastActivityAt), optional("isOpening", &T::isOpening));
}
VEXELO_CODED_BY_FIELDS(VexelOpenWindowSnapshot)

template <class Visit>
void VexelProjectSummary::codingFields(Visit&& visit) {
    using T = VexelProjectSummary;
    visit(required("targetID", &T::targetID), required("targetKind", &T::targetKind),
          required("packagePath", &T::packagePath), required("title", &T::title),
          required("duration", &T::duration), required("inPoint", &T::inPoint),
          required("outPoint", &T::outPoint), required("playhead", &T::playhead),
          required("sourceAspectRatio", &T::sourceAspectRatio),
          required("outputAspectPreset", &T::outputAspectPreset),
          optional("customOutputAspectWidth", &T::customOutputAspectWidth),
          optional("customOutputAspectHeight", &T::customOutputAspectHeight),
          required("exportSettings", &T::exportSettings), required("tracks", &T::tracks),
          required("counts", &T::counts), required("hasUnsavedChanges", &T::hasUnsavedChanges),
          required("warnings", &T::warnings));
}
VEXELO_CODED_BY_FIELDS(VexelProjectSummary)

std::optional<VexelCursorSampleBounds> makeCursorSampleBounds(
    const RecordedLane<TimelineCursorSample>& samples) {
    // Without samples there is no smallest or largest value; a record of zeros would look like a
    // real sample at the origin at time zero.
    if (samples.empty()) return std::nullopt;
    VexelCursorSampleBounds bounds;
    bounds.count = static_cast<std::int64_t>(samples.size());
    // The first sample seeds every bound. Starting from the struct's zeros would go wrong: x
    // values of 300 and 500 would give a minX of 0 instead of 300.
    bool first = true;
    for (const TimelineCursorSample& s : samples) {
        if (first) {
            bounds.firstTime = bounds.lastTime = s.t;
            bounds.minX = bounds.maxX = s.x;
            bounds.minY = bounds.maxY = s.y;
            first = false;
            continue;
        }
        // Times are compared like coordinates because the samples need not be sorted: times 2.0,
        // 0.5 and 1.0 give a span from 0.5 to 2.0.
        bounds.firstTime = std::min(bounds.firstTime, s.t);
        bounds.lastTime = std::max(bounds.lastTime, s.t);
        bounds.minX = std::min(bounds.minX, s.x);
        bounds.maxX = std::max(bounds.maxX, s.x);
        bounds.minY = std::min(bounds.minY, s.y);
        bounds.maxY = std::max(bounds.maxY, s.y);
    }
    return bounds;
}

std::string agentPackagePath(const std::filesystem::path& packageURL) {
    // Normalising works on the text alone, so links are not followed and a relative path stays
    // relative. It keeps a trailing separator, which the loop removes: "/a/./b/../Demo.vexelo/"
    // becomes "/a/Demo.vexelo/" and then "/a/Demo.vexelo". The size check keeps a bare "/" from
    // becoming empty.
    std::string path = packageURL.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string agentPackageTitle(const std::filesystem::path& packageURL) {
    // The separator has to go first, since a path ending in one has an empty last component and so
    // an empty stem. Only the last extension is dropped: "Demo.v2.vexelo" gives "Demo.v2".
    return std::filesystem::path(agentPackagePath(packageURL)).stem().string();
}

VexelProjectSummary VexelProjectSummary::from(const TimelineProject& project, std::string targetID,
                                              std::string targetKind, bool hasUnsavedChanges,
                                              std::vector<std::string> warnings) {
    VexelProjectSummary summary;
    summary.targetID = std::move(targetID);
    summary.targetKind = std::move(targetKind);
    summary.packagePath = agentPackagePath(project.packageURL);
    summary.title = agentPackageTitle(project.packageURL);
    summary.duration = project.duration;
    summary.inPoint = project.inPoint;
    summary.outPoint = project.outPoint;
    summary.playhead = project.playhead;
    summary.sourceAspectRatio = project.sourceAspectRatio;
    summary.outputAspectPreset = rawValue(project.outputAspectPreset);
    summary.customOutputAspectWidth = project.customOutputAspectWidth;
    summary.customOutputAspectHeight = project.customOutputAspectHeight;
    summary.exportSettings = VexelExportSettingsPayload::from(project.exportSettings);
    summary.tracks.reserve(project.tracks.size());
    // The braces fill VexelTrackSummary by position. The three flags at the end share a type, so a
    // changed member order in the struct would swap them without a compile error.
    for (const TimelineTrack& track : project.tracks)
        summary.tracks.push_back({track.id, std::string(rawValue(track.kind)), track.source,
                                  track.hasContent, track.editable, track.isVisible});
    // The cast is needed because braces reject an implicit narrowing from an unsigned size to a
    // signed 64-bit count.
    const auto count = [](const auto& list) { return static_cast<std::int64_t>(list.size()); };
    // Filled by position too, and all nine members have the same type: this order must follow the
    // declaration of VexelProjectCounts.
    summary.counts = {count(project.annotations),         count(project.subtitleSegments),
                      count(project.transcriptWords),     count(project.autoEditSuggestions),
                      count(project.redactionDetections), count(project.textReplacementOverlays),
                      count(project.ideEvents),           count(project.cursorSamples),
                      count(project.clickEvents)};
    summary.hasUnsavedChanges = hasUnsavedChanges;
    summary.warnings = std::move(warnings);
    return summary;
}

std::optional<std::string> redactionOffWarning(const TimelineProject& project) {
    if (project.redactionSettings.isEnabled) return std::nullopt;
    // A dismissed detection would not be hidden with redaction on either, so it is left out of the
    // count. With three detections of which one is dismissed, `held` is 2.
    const std::vector<Uuid>& dismissed = project.redactionSettings.dismissedDetectionIDs;
    std::size_t held = 0;
    for (std::size_t i = 0; i < project.redactionDetections.size(); ++i) {
        const Uuid& id = project.redactionDetections.storedAt(i).first.id;
        if (std::find(dismissed.begin(), dismissed.end(), id) == dismissed.end()) ++held;
    }
    // Redaction being off is not worth a warning by itself; with every detection dismissed, or
    // none found, there is nothing to report.
    if (held == 0) return std::nullopt;
    // The sentence names the method and argument that turn redaction on, so it has to change along
    // with them.
    return "The project holds " + std::to_string(held) +
           (held == 1 ? " redaction" : " redactions") +
           ", but redaction is off: the preview and the export show what they cover in the "
           "clear. Turn it on with setRedactionSettings {\"enabled\": true}.";
}

}  // namespace vexelo
