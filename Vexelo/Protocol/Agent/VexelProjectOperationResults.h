#pragma once

// The answers to the methods that change, copy, move, delete, analyse, render or export a
// project; most carry the target's summary after the operation.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Protocol/Agent/VexelExportSettingsPayload.h"
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"
#include "Vexelo/Protocol/Agent/VexelTimelineItemSnapshots.h"

namespace vexelo {

#define VEXELO_AGENT_RESULT_CODING(Type)          \
    bool operator==(const Type&) const = default; \
    template <class Visit>                        \
    static void codingFields(Visit&& visit);      \
    static Type fromJSON(const JSONReader& r);    \
    JSON toJSON() const;                          \
    void writeJSON(JSONTextWriter& w) const;      \
    void hashInto(Hasher& h) const;

// After one undo or redo step.
struct VexelMutationResult {
    VexelProjectSummary summary;
    bool canUndo = false;
    bool canRedo = false;

    VEXELO_AGENT_RESULT_CODING(VexelMutationResult)
};

// The pattern working copies are named by.
inline constexpr std::string_view workingCopyNamingConvention =
    "<source-stem>.agent-<label>-<YYYYMMDD-HHMMSS>.vexelo";

struct VexelWorkingCopyResult {
    std::string sourcePath;
    std::string workingCopyPath;
    std::string namingConvention{workingCopyNamingConvention};
    VexelProjectSummary summary;

    VEXELO_AGENT_RESULT_CODING(VexelWorkingCopyResult)
};

struct VexelDuplicateProjectResult {
    std::string sourcePath;
    std::string destinationPath;
    VexelProjectSummary summary;

    VEXELO_AGENT_RESULT_CODING(VexelDuplicateProjectResult)
};

// A rename answers the new path and the reopened project; a delete only the removed path.
struct VexelProjectLifecycleResult {
    std::string path;
    std::optional<VexelProjectSummary> summary;

    VEXELO_AGENT_RESULT_CODING(VexelProjectLifecycleResult)
};

struct VexelAnalysisResult {
    VexelProjectSummary summary;
    std::int64_t count = 0;
    // Only when pacing was applied to a session with window takes.
    std::optional<std::int64_t> takeCount;

    VEXELO_AGENT_RESULT_CODING(VexelAnalysisResult)
};

// A sound copied into the package: where its copy is, so that a later edit can place it.
struct VexelImportedAudioSnapshot {
    std::string relativePath;
    std::string originalFilename;
    // Seconds.
    double duration = 0;

    VEXELO_AGENT_RESULT_CODING(VexelImportedAudioSnapshot)
};

// The pictures go to the library (`importedAssets`), sounds to `importedAudio`; what was placed
// is listed beside them. Every list is given, empty when nothing of its kind was made.
struct VexelImportAssetResult {
    VexelProjectSummary summary;
    std::vector<VexelTimelineVisualAssetLibrarySnapshot> importedAssets;
    std::vector<VexelImportedAudioSnapshot> importedAudio;
    std::vector<VexelTimelineClipSnapshot> placedClips;
    std::vector<VexelTimelineVisualAssetSnapshot> placedVisualAssets;

    VEXELO_AGENT_RESULT_CODING(VexelImportAssetResult)
};

struct VexelFrameSnapshotResult {
    std::string outputPath;
    double requestedTime = 0;
    double resolvedTime = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string format = "png";
    // Things about the output the agent should know, such as a name that promises another
    // format.
    std::vector<std::string> warnings;

    VEXELO_AGENT_RESULT_CODING(VexelFrameSnapshotResult)
};

struct VexelExportResult {
    std::string outputPath;
    VexelExportSettingsPayload settings;
    std::optional<std::string> chapterDescriptionPath;
    std::optional<std::string> chapterMetadataPath;
    std::optional<std::string> subtitlePath;
    std::vector<std::string> warnings;

    VEXELO_AGENT_RESULT_CODING(VexelExportResult)
};

#undef VEXELO_AGENT_RESULT_CODING

}  // namespace vexelo
