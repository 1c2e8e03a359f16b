/*
 * Gives the results of project operations their JSON form, one field list per record. Each list
 * pairs a wire name with a member and marks it required or optional, and the macro after it
 * supplies the coding built on that list. Nested records, such as the settings inside an export
 * result, appear as single members and are coded by their own rules.
 */
#include "Vexelo/Protocol/Agent/VexelProjectOperationResults.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"

namespace vexelo {

// The wire names are written apart from the member names, so renaming a member leaves the JSON
// alone, while changing a string here changes what agents must read.
template <class Visit>
void VexelMutationResult::codingFields(Visit&& visit) {
    using T = VexelMutationResult;
    visit(required("summary", &T::summary), required("canUndo", &T::canUndo),
          required("canRedo", &T::canRedo));
}
// codingFields is a template whose body is in this file, so the methods that instantiate it are
// defined here as well.
VEXELO_CODED_BY_FIELDS(VexelMutationResult)

template <class Visit>
void VexelWorkingCopyResult::codingFields(Visit&& visit) {
    using T = VexelWorkingCopyResult;
    visit(required("sourcePath", &T::sourcePath), required("workingCopyPath", &T::workingCopyPath),
          required("namingConvention", &T::namingConvention), required("summary", &T::summary));
}
VEXELO_CODED_BY_FIELDS(VexelWorkingCopyResult)

template <class Visit>
void VexelDuplicateProjectResult::codingFields(Visit&& visit) {
    using T = VexelDuplicateProjectResult;
    visit(required("sourcePath", &T::sourcePath), required("destinationPath", &T::destinationPath),
          required("summary", &T::summary));
}
VEXELO_CODED_BY_FIELDS(VexelDuplicateProjectResult)

template <class Visit>
void VexelProjectLifecycleResult::codingFields(Visit&& visit) {
    using T = VexelProjectLifecycleResult;
    // The path is the one member a reader can count on; the summary may be absent and must be
    // tested first.
    visit(required("path", &T::path), optional("summary", &T::summary));
}
VEXELO_CODED_BY_FIELDS(VexelProjectLifecycleResult)

template <class Visit>
void VexelAnalysisResult::codingFields(Visit&& visit) {
    using T = VexelAnalysisResult;
    // Two counts with different standing: count is required, while takeCount may be missing, which
    // is not the same as zero.
    visit(required("summary", &T::summary), required("count", &T::count),
          optional("takeCount", &T::takeCount));
}
VEXELO_CODED_BY_FIELDS(VexelAnalysisResult)

template <class Visit>
void VexelImportedAudioSnapshot::codingFields(Visit&& visit) {
    using T = VexelImportedAudioSnapshot;
    visit(required("relativePath", &T::relativePath),
          required("originalFilename", &T::originalFilename), required("duration", &T::duration));
}
VEXELO_CODED_BY_FIELDS(VexelImportedAudioSnapshot)

template <class Visit>
void VexelImportAssetResult::codingFields(Visit&& visit) {
    using T = VexelImportAssetResult;
    visit(required("summary", &T::summary), required("importedAssets", &T::importedAssets),
          required("importedAudio", &T::importedAudio), required("placedClips", &T::placedClips),
          required("placedVisualAssets", &T::placedVisualAssets));
}
VEXELO_CODED_BY_FIELDS(VexelImportAssetResult)

template <class Visit>
void VexelFrameSnapshotResult::codingFields(Visit&& visit) {
    using T = VexelFrameSnapshotResult;
    // The requested and the resolved time travel separately, so a reader can tell when the two
    // differ.
    visit(required("outputPath", &T::outputPath), required("requestedTime", &T::requestedTime),
          required("resolvedTime", &T::resolvedTime), required("width", &T::width),
          required("height", &T::height), required("format", &T::format),
          required("warnings", &T::warnings));
}
VEXELO_CODED_BY_FIELDS(VexelFrameSnapshotResult)

template <class Visit>
void VexelExportResult::codingFields(Visit&& visit) {
    using T = VexelExportResult;
    // The three optional paths are independent of one another, so finding one says nothing about
    // the others. The warnings are required, so an export without any is expected to carry an
    // empty value rather than drop the key.
    visit(required("outputPath", &T::outputPath), required("settings", &T::settings),
          optional("chapterDescriptionPath", &T::chapterDescriptionPath),
          optional("chapterMetadataPath", &T::chapterMetadataPath),
          optional("subtitlePath", &T::subtitlePath), required("warnings", &T::warnings));
}
VEXELO_CODED_BY_FIELDS(VexelExportResult)

}  // namespace vexelo
