#pragma once

// The small rules of the "Project" window that need no window: names, the ratio menu's title,
// the texts the export control shows, number reading, the export file name, the whole percent
// of a progress and what a usage event may say. Pure functions.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/PerformanceMode.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"

namespace vexelo {

struct TimelineProject;

// The package's file name without its last extension; "Project" without a package.
std::string projectDisplayName(const std::optional<std::string>& packagePath);

// A whole decimal number with an optional leading sign and nothing else (no blank, no fraction),
// fitting a signed 64-bit integer; none otherwise.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

// The ratio menu's title: "Ratio" without a project, else "Ratio: " and the preset.
std::string ratioMenuTitle(const TimelineProject* project);

// Both texts read as whole numbers above 0, or none.
std::optional<std::pair<std::int64_t, std::int64_t>> customRatioFromTexts(std::string_view width,
                                                                          std::string_view height);

inline constexpr std::string_view customRatioInvalidMessage =
    "Please provide valid positive integers for custom ratio.";

// What a typed project name does to the package at `packagePath`.
struct ProjectRenamePlan {
    enum class Outcome {
        // Nothing to do: no package, a blank name or the same name.
        closeEditor,
        // Move the package to `newPath`.
        move,
        // The name cannot be a package name; `message` says why.
        refuse,
    };
    Outcome outcome = Outcome::closeEditor;
    std::filesystem::path newPath;
    std::string message;
};

// The typed name, trimmed, is one file name in the package's folder, followed by the package's
// extension: separators, "." and "..", NUL and a name that another item of the folder already
// has are refused. `exists` tells whether something is at a path.
ProjectRenamePlan planProjectRename(const std::optional<std::string>& packagePath,
                                    std::string_view typed,
                                    bool (*exists)(const std::filesystem::path&));

// The export file name cleaned: trimmed, "/", ":", "\", line feed, carriage return and tab
// replaced by "-", one trailing ".mov" and then one ".mp4" removed (any case), trimmed again.
std::string sanitizedExportFileName(std::string_view typed);

// 0…100: the fraction clamped to 0…1, times 100, rounded half away from zero; not a number
// counts as 0.
int wholePercent(double fraction);

// Lets through a progress report only when its whole percent differs from the last one let
// through. Called from the exporter's thread.
class ExportProgressThrottle {
public:
    bool shouldPublish(double fraction);

private:
    std::mutex m_lock;
    int m_lastPercent = -1;
};

// The subtitle cues of the in/out span, trimmed, non-empty, with times counted from the in
// point (a negative in point counts as 0, an out point before it leaves nothing).
std::vector<TimelineSubtitleSegment> subtitleSidecarSegments(const TimelineProject& project);

// The movie's name with the extension "srt".
std::filesystem::path subtitleSidecarURL(const std::filesystem::path& movieURL);

// Labels of the export options, as the sheet lists them.
std::string exportContainerLabel(TimelineExportContainer container);
std::string exportCodecLabel(TimelineExportCodec codec);
std::string exportFPSLabel(TimelineExportFPS fps);
std::string exportQualityLabel(TimelineExportQuality quality);
std::string exportResolutionLabel(TimelineExportResolutionPreset preset);
std::string exportFileExtension(TimelineExportContainer container);
// "High Quality", "Balanced" or "Low Power" for a resolved mode.
std::string performanceModeLabel(PerformanceMode mode);
std::string exportPerformanceNote(PerformanceMode resolvedMode);
// The folder draft trimmed, or "Select export folder".
std::string exportFolderDisplayText(std::string_view folderPath);

// The export control's look for the window's state.
struct ExportButtonLook {
    enum class State { unavailable, exporting, idle };
    State state = State::idle;
    std::string symbol;
    std::string title;
    std::string tooltip;
    double opacity = 1;
    bool enabled = true;
};
ExportButtonLook exportButtonLook(bool hasStore, bool isExporting, bool isCancellingExport);

// Usage events leave the machine's user data out: every absolute or home-relative path in a
// text becomes "<path>".
std::string withoutPaths(std::string_view text);

}  // namespace vexelo
