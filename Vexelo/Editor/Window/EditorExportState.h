#pragma once

// The export model of one "Project" window: the run (running, cancelling, progress, the token,
// the pending request) and the drafts the export options sheet edits. Main thread only; each
// group tells its observers when a value in it really changed.

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Model/TimelineExportSettings.h"

namespace vexelo {

class ExportCancellationToken;
struct TimelineProject;

struct EditorExportDrafts {
    TimelineExportContainer container = TimelineExportContainer::mov;
    TimelineExportCodec codec = TimelineExportCodec::h264;
    TimelineExportFPS fps = TimelineExportFPS::fps60;
    TimelineExportQuality quality = TimelineExportQuality::medium;
    TimelineExportResolutionPreset resolutionPreset = TimelineExportResolutionPreset::source;
    std::string customWidthText = "1920";
    std::string customHeightText = "1080";
    bool burnsInSubtitles = true;
    bool writesSubtitleSidecar = false;
    std::string fileName = "Project";
    std::string directoryPath;
    std::optional<std::filesystem::path> directoryURL;

    bool operator==(const EditorExportDrafts&) const = default;
};

class EditorExportState : public QObject {
    Q_OBJECT

public:
    // A confirmed export waiting for the sheet to close.
    struct PendingExportRequest {
        TimelineExportSettings settings;
        std::filesystem::path outputURL;
        std::optional<std::filesystem::path> securityScopedDirectoryURL;
    };

    explicit EditorExportState(QObject* parent = nullptr);
    ~EditorExportState() override;

    bool isExporting() const { return m_isExporting; }
    bool isCancellingExport() const { return m_isCancellingExport; }
    double exportProgress() const { return m_exportProgress; }
    const std::shared_ptr<ExportCancellationToken>& exportCancellationToken() const {
        return m_token;
    }
    bool showExportOptionsSheet() const { return m_showExportOptionsSheet; }
    const std::optional<PendingExportRequest>& pendingExportRequest() const { return m_pending; }
    const EditorExportDrafts& drafts() const { return m_drafts; }

    void setExporting(bool value);
    void setCancellingExport(bool value);
    void setExportProgress(double value);
    void setExportCancellationToken(std::shared_ptr<ExportCancellationToken> token);
    void setShowExportOptionsSheet(bool value);
    void setPendingExportRequest(std::optional<PendingExportRequest> request);
    void setDrafts(const EditorExportDrafts& drafts);

    // The run fields back to their first values.
    void resetRun();

    // The "Vexelo" folder of the Movies folder (`moviesFolder`, else home plus "Movies"),
    // created when missing; proposed whether or not that worked.
    static std::filesystem::path defaultExportDirectory(
        const std::optional<std::filesystem::path>& moviesFolder,
        const std::filesystem::path& homeFolder);

Q_SIGNALS:
    void runChanged();
    void showExportOptionsSheetChanged(bool shown);
    void draftsChanged();

private:
    bool m_isExporting = false;
    bool m_isCancellingExport = false;
    double m_exportProgress = 0;
    std::shared_ptr<ExportCancellationToken> m_token;
    bool m_showExportOptionsSheet = false;
    std::optional<PendingExportRequest> m_pending;
    EditorExportDrafts m_drafts;
};

// The drafts as the sheet opens: the options from `adjusted` (the project's settings capped by
// the performance policy), the file name from `displayName` when still empty or "Project", the
// folder from `defaultFolder()` when still empty.
EditorExportDrafts prefilledExportDrafts(
    EditorExportDrafts drafts, const TimelineExportSettings& adjusted,
    const std::string& displayName, const std::function<std::filesystem::path()>& defaultFolder);

// A checked export choice: the settings to store in the project and to export with, and where.
struct EditorExportChoice {
    // As typed; the project stores the custom size capped by its edit.
    TimelineExportSettings settings;
    std::filesystem::path outputURL;
    std::optional<std::filesystem::path> securityScopedDirectoryURL;
    // Whether a file is already at outputURL (or at its subtitle file's place when one is
    // asked for), so that the user is asked before it is replaced.
    bool replacesExistingFile = false;
};

// The choice the drafts make, or the message of the first check that fails (custom size, codec,
// file name, folder, in this order).
struct EditorExportCheck {
    std::optional<EditorExportChoice> choice;
    std::string message;
};
EditorExportCheck checkExportDrafts(
    const EditorExportDrafts& drafts, const TimelineExportSettings& projectSettings,
    const std::function<bool(TimelineExportContainer, TimelineExportCodec)>& isCodecSupported);

}  // namespace vexelo
