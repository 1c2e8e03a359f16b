#pragma once

// The compact description of one agent target that nearly every agent result embeds, its
// parts, the extent of the recorded pointer samples, and one open editor window as listed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Protocol/Agent/VexelExportSettingsPayload.h"

namespace vexelo {

struct TimelineProject;
struct TimelineCursorSample;

struct VexelTrackSummary {
    std::string id;
    std::string kind;
    std::optional<std::string> source;
    bool hasContent = false;
    bool editable = false;
    bool isVisible = false;

    bool operator==(const VexelTrackSummary&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelTrackSummary fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct VexelProjectCounts {
    std::int64_t annotations = 0;
    std::int64_t subtitleSegments = 0;
    std::int64_t transcriptWords = 0;
    std::int64_t autoEditSuggestions = 0;
    std::int64_t redactionDetections = 0;
    std::int64_t textReplacementOverlays = 0;
    std::int64_t ideEvents = 0;
    std::int64_t cursorSamples = 0;
    std::int64_t clickEvents = 0;

    bool operator==(const VexelProjectCounts&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelProjectCounts fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

// In the coordinates the project stores its pointer samples in.
struct VexelCursorSampleBounds {
    std::int64_t count = 0;
    double firstTime = 0;
    double lastTime = 0;
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;

    bool operator==(const VexelCursorSampleBounds&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelCursorSampleBounds fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

// Count, time span and coordinate extent of the samples in any order; nothing for none.
std::optional<VexelCursorSampleBounds> makeCursorSampleBounds(
    const RecordedLane<TimelineCursorSample>& samples);

struct VexelOpenWindowSnapshot {
    std::string targetID;
    std::string packagePath;
    std::string title;
    bool hasUnsavedChanges = false;
    double playhead = 0;
    double duration = 0;
    bool isKeyWindow = false;
    bool isFrontmostApp = false;
    Date lastActivityAt;
    // Present, true, while the window still reads its package: its project's figures are not
    // known yet, and a call naming it is answered once they are.
    std::optional<bool> isOpening;

    bool operator==(const VexelOpenWindowSnapshot&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelOpenWindowSnapshot fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct VexelProjectSummary {
    std::string targetID;
    std::string targetKind;
    std::string packagePath;
    std::string title;
    double duration = 0;
    double inPoint = 0;
    double outPoint = 0;
    double playhead = 0;
    double sourceAspectRatio = 0;
    std::string outputAspectPreset;
    std::optional<std::int64_t> customOutputAspectWidth;
    std::optional<std::int64_t> customOutputAspectHeight;
    VexelExportSettingsPayload exportSettings;
    std::vector<VexelTrackSummary> tracks;
    VexelProjectCounts counts;
    bool hasUnsavedChanges = false;
    std::vector<std::string> warnings;

    bool operator==(const VexelProjectSummary&) const = default;

    // Reads the project only; the target, the unsaved flag and the warnings are the caller's.
    static VexelProjectSummary from(const TimelineProject& project, std::string targetID,
                                    std::string targetKind, bool hasUnsavedChanges,
                                    std::vector<std::string> warnings);

    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelProjectSummary fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

// What an answer about a project says when its redactions are not applied because redaction is
// off; none when it is on or nothing would be hidden. Every summary of the project carries it.
std::optional<std::string> redactionOffWarning(const TimelineProject& project);

// The package path as agents see it, dot segments and a trailing separator removed, and its
// title: the last component without its extension.
std::string agentPackagePath(const std::filesystem::path& packageURL);
std::string agentPackageTitle(const std::filesystem::path& packageURL);

}  // namespace vexelo
