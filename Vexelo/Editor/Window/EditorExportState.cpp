/*
 * Keeps the state of an export run and of its options sheet, and turns the sheet's drafts into a
 * checked choice. Prefilling copies settings into the drafts, and checking turns the drafts back
 * into settings plus an output path. Both are free functions that leave the state object alone, so
 * the caller stores what they return. Most setters compare first and emit only on a change, which
 * lets observers write a value back without starting a signal loop.
 */
#include "Vexelo/Editor/Window/EditorExportState.h"

#include <limits>
#include <system_error>

#include "Vexelo/Editor/Window/EditorWindowRules.h"
#include "Vexelo/Model/ExportCancellationToken.h"

namespace vexelo {

namespace fs = std::filesystem;

EditorExportState::EditorExportState(QObject* parent) : QObject(parent) {}
EditorExportState::~EditorExportState() = default;

void EditorExportState::setExporting(bool value) {
    if (m_isExporting == value) return;
    m_isExporting = value;
    Q_EMIT runChanged();
}

void EditorExportState::setCancellingExport(bool value) {
    if (m_isCancellingExport == value) return;
    m_isCancellingExport = value;
    Q_EMIT runChanged();
}

void EditorExportState::setExportProgress(double value) {
    if (m_exportProgress == value) return;
    m_exportProgress = value;
    Q_EMIT runChanged();
}

// Tokens are not compared, so this emits on every call, even for the same token.
void EditorExportState::setExportCancellationToken(std::shared_ptr<ExportCancellationToken> token) {
    m_token = std::move(token);
    Q_EMIT runChanged();
}

void EditorExportState::setShowExportOptionsSheet(bool value) {
    if (m_showExportOptionsSheet == value) return;
    m_showExportOptionsSheet = value;
    Q_EMIT showExportOptionsSheetChanged(value);
}

// Emits nothing, so whoever needs the request has to read it at the right moment.
void EditorExportState::setPendingExportRequest(std::optional<PendingExportRequest> request) {
    m_pending = std::move(request);
}

void EditorExportState::setDrafts(const EditorExportDrafts& drafts) {
    if (m_drafts == drafts) return;
    m_drafts = drafts;
    Q_EMIT draftsChanged();
}

// Resets field by field, so one call can emit runChanged up to four times, and observers may see a
// partly reset run in between. The token check keeps the reset of an idle run silent.
void EditorExportState::resetRun() {
    setExporting(false);
    setCancellingExport(false);
    setExportProgress(0);
    if (m_token) setExportCancellationToken(nullptr);
}

fs::path EditorExportState::defaultExportDirectory(const std::optional<fs::path>& moviesFolder,
                                                   const fs::path& homeFolder) {
    const fs::path folder = (moviesFolder ? *moviesFolder : homeFolder / "Movies") / "Vexelo";
    std::error_code ignored;
    // The error code overload reports failure without throwing; a folder that could not be made is
    // caught later, when checkExportDrafts asks for an existing directory.
    fs::create_directories(folder, ignored);
    return folder;
}

EditorExportDrafts prefilledExportDrafts(EditorExportDrafts drafts,
                                         const TimelineExportSettings& adjusted,
                                         const std::string& displayName,
                                         const std::function<fs::path()>& defaultFolder) {
    drafts.container = adjusted.container;
    drafts.codec = adjusted.codec;
    drafts.fps = adjusted.fps;
    drafts.quality = adjusted.quality;
    drafts.resolutionPreset = adjusted.resolutionPreset;
    // A project without a custom size resets the text to the default instead of keeping what the
    // draft held.
    drafts.customWidthText =
        adjusted.customWidth ? std::to_string(*adjusted.customWidth) : std::string("1920");
    drafts.customHeightText =
        adjusted.customHeight ? std::to_string(*adjusted.customHeight) : std::string("1080");
    drafts.burnsInSubtitles = adjusted.burnsInSubtitles;
    drafts.writesSubtitleSidecar = adjusted.writesSubtitleSidecar;
    if (drafts.fileName.empty() || drafts.fileName == "Project") drafts.fileName = displayName;
    // The callback may create a folder on disk, so it runs only when no path is set. Path and URL
    // are set together because the check prefers the URL.
    if (drafts.directoryPath.empty() && defaultFolder) {
        const fs::path folder = defaultFolder();
        drafts.directoryURL = folder;
        drafts.directoryPath = folder.string();
    }
    return drafts;
}

namespace {

// Only the upper end is clamped: 3000000000 becomes 2147483647. The caller must have refused small
// and negative values first, as the minimum of 16 does.
std::optional<int> asIntSize(std::int64_t value) {
    // The request carries the size as typed; beyond an int it could not be carried at all.
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace

// Stops at the first failed check, with the message set and no choice; on success the choice is
// set and the message stays empty.
EditorExportCheck checkExportDrafts(
    const EditorExportDrafts& drafts, const TimelineExportSettings& projectSettings,
    const std::function<bool(TimelineExportContainer, TimelineExportCodec)>& isCodecSupported) {
    EditorExportCheck check;
    TimelineExportSettings settings;
    if (drafts.resolutionPreset == TimelineExportResolutionPreset::custom) {
        const auto width = parseWholeNumber(drafts.customWidthText);
        const auto height = parseWholeNumber(drafts.customHeightText);
        if (!width || !height || *width < 16 || *height < 16) {
            check.message = "Please provide valid custom resolution values (at least 16x16).";
            return check;
        }
        settings.customWidth = asIntSize(*width);
        settings.customHeight = asIntSize(*height);
    } else {
        // Under another preset the typed size is ignored and the project's own custom size is
        // carried along, so storing these settings does not erase it.
        settings.customWidth = projectSettings.customWidth;
        settings.customHeight = projectSettings.customHeight;
    }
    settings.container = drafts.container;
    settings.codec = drafts.codec;
    settings.fps = drafts.fps;
    settings.quality = drafts.quality;
    settings.resolutionPreset = drafts.resolutionPreset;
    settings.burnsInSubtitles = drafts.burnsInSubtitles;
    settings.writesSubtitleSidecar = drafts.writesSubtitleSidecar;

    // An empty function skips the codec check.
    if (isCodecSupported && !isCodecSupported(settings.container, settings.codec)) {
        check.message = "This codec is not supported for the selected format on this computer.";
        return check;
    }
    const std::string name = sanitizedExportFileName(drafts.fileName);
    if (name.empty()) {
        check.message = "Please provide a valid export file name.";
        return check;
    }
    const fs::path folder =
        drafts.directoryURL ? *drafts.directoryURL : fs::path(drafts.directoryPath);
    std::error_code error;
    // An error while looking at the folder, such as denied access, counts as not being a directory
    // and ends in the same message.
    if (folder.empty() || !fs::is_directory(folder, error)) {
        check.message = "Please choose an existing export folder.";
        return check;
    }
    EditorExportChoice choice;
    choice.settings = settings;
    choice.outputURL = folder / (name + "." + exportFileExtension(settings.container));
    choice.securityScopedDirectoryURL = drafts.directoryURL;
    // symlink_status does not follow links, so a dangling link at the output path also counts as
    // an existing file. A failed lookup counts as no file.
    choice.replacesExistingFile =
        fs::exists(fs::symlink_status(choice.outputURL, error)) ||
        (settings.writesSubtitleSidecar &&
         fs::exists(fs::symlink_status(subtitleSidecarURL(choice.outputURL), error)));
    check.choice = std::move(choice);
    return check;
}

}  // namespace vexelo
