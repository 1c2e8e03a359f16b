#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <thread>

#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Export/Compositing/TimelineChapterExport.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/TimelineEditor/Import/SubtitleTextFormat.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace fs = std::filesystem;
namespace {

std::string trimmedSubtitleText(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

// Runs `body` on the main thread when the manager still exists.
void backOnMainThread(std::weak_ptr<bool> alive, std::function<void()> body) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = std::move(alive), body = std::move(body)] {
            if (!alive.expired()) body();
        },
        Qt::QueuedConnection);
}

}  // namespace

void VexelAgentSessionManager::exportProject(
    const std::string& target, const std::optional<VexelExportSettingsPayload>& settings,
    const std::string& outputPath, bool overwrite, bool stageForExternalCopy,
    VexelAgentCompletion<VexelExportResult> completion) {
    fs::path output;
    std::optional<fs::path> stagingFolder;
    TimelineProject project;
    TimelineExportSettings resolvedSettings;
    try {
        const VexelResolvedTarget resolved = resolveTarget(target);
        project = resolved.store->project();
        const fs::path requested = standardizedFileURL(fs::path(outputPath));
        output = requested;
        if (stageForExternalCopy) {
            stagingFolder =
                m_environment.temporaryFolder() / ("vexelo-export-" + Uuid::random().uuidString());
            fs::create_directory(*stagingFolder);
            fs::permissions(*stagingFolder, fs::perms::owner_all, fs::perm_options::replace);
            output = *stagingFolder / requested.filename();
        }
        std::error_code error;
        if (!overwrite && fs::symlink_status(output, error).type() != fs::file_type::not_found)
            throw VexelAgentError::exportConflict(
                "Export output already exists. Pass overwrite: true to replace it.");
        const VexelExportSettingsPayload payload =
            settings ? *settings : VexelExportSettingsPayload::from(project.exportSettings);
        resolvedSettings = payload.resolvedSettings(project.exportSettings);
    } catch (...) {
        return completion(std::nullopt, std::current_exception());
    }

    // The render works on a copy: edits made meanwhile do not reach the movie. The exporter
    // writes beside the target and moves over it only when complete, so a failed export with
    // overwrite leaves the old movie whole.
    std::thread([alive = std::weak_ptr<bool>(m_lifetime), project = std::move(project),
                 resolvedSettings, output, stagingFolder, completion]() mutable {
        std::optional<VexelExportResult> result;
        std::exception_ptr failure;
        try {
            TimelineExporter::exportMovie(project, resolvedSettings, output);
            VexelExportResult exported;
            exported.outputPath = output.string();
            exported.settings = VexelExportSettingsPayload::from(resolvedSettings);
            const double start = std::max(project.inPoint, 0.0);
            const double end = std::max(project.outPoint, start);
            if (auto chapters = TimelineChapterExport::write(
                    std::vector<TimelineChapter>(project.chapters.begin(), project.chapters.end()),
                    output, {start, end})) {
                exported.chapterDescriptionPath = chapters->descriptionURL.string();
                exported.chapterMetadataPath = chapters->metadataURL.string();
            }
            if (resolvedSettings.writesSubtitleSidecar) {
                std::vector<TimelineSubtitleSegment> kept;
                for (const TimelineSubtitleSegment& segment : project.subtitleSegments.toVector()) {
                    const double s = std::max(start, segment.start);
                    const double e = std::min(end, segment.end);
                    std::string text = trimmedSubtitleText(segment.text);
                    if (!(s < e) || text.empty()) continue;
                    kept.push_back({segment.id, s - start, e - start, std::move(text)});
                }
                if (!kept.empty()) {
                    fs::path srt = output;
                    srt.replace_extension("srt");
                    writeFileAtomically(srt, SubtitleTextFormat::makeSRT(kept));
                    exported.subtitlePath = srt.string();
                }
            }
            result = std::move(exported);
        } catch (...) {
            failure = std::current_exception();
            std::error_code ignored;
            if (stagingFolder) fs::remove_all(*stagingFolder, ignored);
        }
        backOnMainThread(alive, [completion, result = std::move(result), failure] {
            completion(result, failure);
        });
    }).detach();
}

}  // namespace vexelo
