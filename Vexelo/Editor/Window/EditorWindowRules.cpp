/*
 * Turns names, typed texts, export settings and project data into the strings, numbers and plans
 * that the window shows or acts on. Nothing here changes a project or moves a file:
 * planProjectRename only describes the move for its caller, though it may ask the disk what lies
 * at a path. Typed text is trimmed or parsed strictly first, and input that cannot be used gives
 * an empty optional, an empty string or a plan that refuses. Apart from ExportProgressThrottle,
 * which remembers its last percent under a lock, the functions keep no state between calls.
 */
#include "Vexelo/Editor/Window/EditorWindowRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

namespace fs = std::filesystem;

std::string projectDisplayName(const std::optional<std::string>& packagePath) {
    if (!packagePath) return "Project";
    fs::path path(*packagePath);
    // A trailing separator would leave an empty last component.
    if (!path.has_filename()) path = path.parent_path();
    // stem() drops only the last extension, so "/a/Film.v2.pkg/" gives "Film.v2".
    return path.stem().string();
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view digits = text;
    bool negative = false;
    // std::from_chars accepts a leading minus but no plus, so a plus is dropped here and only a
    // minus is put back below. One sign at most is removed: "+-5" leaves "-5", which the digit
    // check rejects.
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // A lone sign has to end here, because all_of is true for an empty range.
    if (digits.empty()) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Parsed with the sign so that the most negative value still fits.
    const std::string signedText = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] =
        std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    // A value beyond 64 bits sets the error: "9223372036854775808" gives none, while the same
    // digits after a minus sign are still read.
    if (error != std::errc() || end != signedText.data() + signedText.size()) return std::nullopt;
    return value;
}

std::string ratioMenuTitle(const TimelineProject* project) {
    if (!project) return "Ratio";
    switch (project->outputAspectPreset) {
        case TimelineOutputAspectPreset::source:
            return "Ratio: Source";
        case TimelineOutputAspectPreset::ratio16x9:
            return "Ratio: 16:9";
        case TimelineOutputAspectPreset::ratio9x16:
            return "Ratio: Shorts 9:16";
        case TimelineOutputAspectPreset::ratio4x3:
            return "Ratio: 4:3";
        case TimelineOutputAspectPreset::ratio1x1:
            return "Ratio: 1:1";
        // Each missing side falls back on its own: no width and a height of 5 read "Ratio: 16:5".
        case TimelineOutputAspectPreset::custom:
            return "Ratio: " + std::to_string(project->customOutputAspectWidth.value_or(16)) + ":" +
                   std::to_string(project->customOutputAspectHeight.value_or(9));
    }
    return "Ratio";
}

std::optional<std::pair<std::int64_t, std::int64_t>> customRatioFromTexts(std::string_view width,
                                                                          std::string_view height) {
    const auto w = parseWholeNumber(width);
    const auto h = parseWholeNumber(height);
    // The pair is returned as typed, without reducing it: "32" and "18" stay 32 and 18.
    if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    return std::pair{*w, *h};
}

ProjectRenamePlan planProjectRename(const std::optional<std::string>& packagePath,
                                    std::string_view typed, bool (*exists)(const fs::path&)) {
    // A new plan has the outcome closeEditor, so the plain returns below mean that there is
    // nothing to do.
    ProjectRenamePlan plan;
    const std::string name = trimmedWhitespaceAndNewlines(typed);
    if (name.empty() || !packagePath) return plan;
    fs::path package(*packagePath);
    // With a trailing separator the last component is empty, and both the extension and the parent
    // folder would be taken from the wrong place.
    if (!package.has_filename()) package = package.parent_path();

    // Works on the shared plan and returns a copy of it; newPath stays empty in a refusal.
    const auto refuse = [&](std::string message) {
        plan.outcome = ProjectRenamePlan::Outcome::refuse;
        plan.message = std::move(message);
        return plan;
    };
    // These checks come before the join below, because ".." would gain an extension there and an
    // absolute name would replace the package's folder instead of being placed in it.
    if (name == "." || name == "..") return refuse("\"" + name + "\" cannot be a project name.");
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return refuse("A project name cannot contain \"/\" or \"\\\".");

    const std::string extension = package.extension().string();
    // The extension is appended rather than swapped in, so a dot in the typed name survives:
    // "My.v2" for "/a/Old.pkg" gives "/a/My.v2.pkg".
    const fs::path newPath = package.parent_path() / (name + extension);
    // Tested before the disk is asked, since the package's own path would be found there.
    if (newPath == package) return plan;
    // A folder on a case-insensitive disk may hold the old name under the new spelling; the
    // only item "found" there is the package itself, which is fine to rename.
    if (exists && exists(newPath)) {
        std::error_code error;
        // This overload returns false on failure instead of throwing, so a comparison that cannot
        // be made counts as a different item and refuses the rename.
        if (!fs::equivalent(newPath, package, error))
            return refuse("A project named \"" + name + "\" already exists in this folder.");
    }
    plan.outcome = ProjectRenamePlan::Outcome::move;
    plan.newPath = newPath;
    return plan;
}

namespace {

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which bytes outside ASCII can have as plain char.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

}  // namespace

std::string sanitizedExportFileName(std::string_view typed) {
    std::string name = trimmedWhitespaceAndNewlines(typed);
    for (char& c : name)
        if (c == '/' || c == ':' || c == '\\' || c == '\n' || c == '\r' || c == '\t') c = '-';
    if (name.empty()) return name;
    // The order matters: "clip.mp4.mov" loses both endings and becomes "clip", but "clip.mov.mp4"
    // loses only the second and becomes "clip.mov".
    if (endsWithIgnoringCase(name, ".mov")) name.resize(name.size() - 4);
    if (endsWithIgnoringCase(name, ".mp4")) name.resize(name.size() - 4);
    // Removing an ending can expose a blank, as in "Film .mov". The result can also be empty, as
    // for ".mov" alone, so callers have to expect that.
    return trimmedWhitespaceAndNewlines(name);
}

int wholePercent(double fraction) {
    // std::clamp passes a NaN through, and converting one to int is undefined.
    if (std::isnan(fraction)) return 0;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    return static_cast<int>(std::round(clamped * 100));
}

// The comparison and the update share one lock, so two threads reporting the same percent let only
// one through. After 0.501 a report of 0.504 is held back, as both round to 50. The starting value
// of -1 lets a first report of 0 pass, and a falling percent passes too, since only a difference
// counts.
bool ExportProgressThrottle::shouldPublish(double fraction) {
    const int percent = wholePercent(fraction);
    std::lock_guard guard(m_lock);
    if (percent == m_lastPercent) return false;
    m_lastPercent = percent;
    return true;
}

// Each cue is cut to the span and then shifted by the in point. With a span of 10 to 20, a cue
// from 8 to 12 becomes 0 to 2, and one from 18 to 25 becomes 8 to 10.
std::vector<TimelineSubtitleSegment> subtitleSidecarSegments(const TimelineProject& project) {
    const double lower = std::max(0.0, project.inPoint);
    // Keeps the span from turning negative; with an out point before the in point it has no
    // length, and every cue fails the test below.
    const double upper = std::max(lower, project.outPoint);
    std::vector<TimelineSubtitleSegment> kept;
    for (const TimelineSubtitleSegment& segment : project.subtitleSegments) {
        const double start = std::max(segment.start, lower);
        const double end = std::min(segment.end, upper);
        std::string text = trimmedWhitespaceAndNewlines(segment.text);
        // Written as a negated comparison so that a cue with a NaN time is dropped as well. Cues
        // that only touch the edge of the span have no length left and go too.
        if (!(end > start) || text.empty()) continue;
        kept.push_back({segment.id, start - lower, end - lower, std::move(text)});
    }
    return kept;
}

fs::path subtitleSidecarURL(const fs::path& movieURL) {
    fs::path url = movieURL;
    // Only the last extension is replaced, so "a.b.mov" gives "a.b.srt" in the same folder.
    url.replace_extension("srt");
    return url;
}

std::string exportContainerLabel(TimelineExportContainer container) {
    return container == TimelineExportContainer::mov ? "MOV" : "MP4";
}

std::string exportCodecLabel(TimelineExportCodec codec) {
    return codec == TimelineExportCodec::h264 ? "H.264" : "HEVC";
}

std::string exportFPSLabel(TimelineExportFPS fps) {
    return std::to_string(rawValue(fps)) + " fps";
}

std::string exportQualityLabel(TimelineExportQuality quality) {
    switch (quality) {
        case TimelineExportQuality::low:
            return "Low";
        case TimelineExportQuality::medium:
            return "Medium";
        case TimelineExportQuality::high:
            return "High";
    }
    return "Medium";
}

std::string exportResolutionLabel(TimelineExportResolutionPreset preset) {
    using P = TimelineExportResolutionPreset;
    switch (preset) {
        case P::source:
            return "Source (Native)";
        case P::aspect720p:
            return "Aspect-Aware 720p";
        case P::aspect1080p:
            return "Aspect-Aware 1080p";
        case P::aspect1440p:
            return "Aspect-Aware 1440p";
        case P::aspect2160p:
            return "Aspect-Aware 2160p (4K)";
        case P::fixed1920x1080:
            return "1920 x 1080";
        case P::fixed1280x720:
            return "1280 x 720";
        case P::fixed1080x1920:
            return "1080 x 1920 (Shorts 9:16)";
        case P::fixed720x1280:
            return "720 x 1280 (Shorts 9:16)";
        case P::fixed1440x1080:
            return "1440 x 1080 (4:3)";
        case P::fixed1080x1080:
            return "1080 x 1080 (1:1)";
        case P::custom:
            return "Custom";
    }
    return "Custom";
}

// Keep the split in step with exportContainerLabel: in both, whatever is not mov counts as MP4.
std::string exportFileExtension(TimelineExportContainer container) {
    return container == TimelineExportContainer::mov ? "mov" : "mp4";
}

std::string performanceModeLabel(PerformanceMode mode) {
    switch (mode) {
        case PerformanceMode::highQuality:
            return "High Quality";
        case PerformanceMode::lowPower:
            return "Low Power";
        // A mode still left at automatic shares the text of balanced instead of getting one of its
        // own.
        case PerformanceMode::automatic:
        case PerformanceMode::balanced:
            return "Balanced";
    }
    return "Balanced";
}

std::string exportPerformanceNote(PerformanceMode resolvedMode) {
    return "Performance mode: " + performanceModeLabel(resolvedMode) +
           ". Export defaults are prefilled with the current recommendation, but you can still "
           "override them.";
}

std::string exportFolderDisplayText(std::string_view folderPath) {
    std::string text = trimmedWhitespaceAndNewlines(folderPath);
    return text.empty() ? "Select export folder" : text;
}

ExportButtonLook exportButtonLook(bool hasStore, bool isExporting, bool isCancellingExport) {
    ExportButtonLook look;
    // The state, opacity and enabled flag are chosen apart from the symbol and title. While an
    // export is being cancelled the control is disabled at 0.72 but reads "Cancelling Export...";
    // without a store or an export it is just as disabled but reads "Export".
    if (!hasStore || isCancellingExport) {
        look.state = ExportButtonLook::State::unavailable;
        look.opacity = 0.72;
        look.enabled = false;
    } else {
        look.state =
            isExporting ? ExportButtonLook::State::exporting : ExportButtonLook::State::idle;
    }
    if (!isExporting) {
        look.symbol = "square.and.arrow.up";
        look.title = "Export";
    } else if (!isCancellingExport) {
        look.symbol = "xmark.circle";
        look.title = "Cancel Export";
    } else {
        look.symbol = "hourglass";
        look.title = "Cancelling Export...";
    }
    look.tooltip = isExporting ? "Cancel export" : "Export video";
    return look;
}

std::string withoutPaths(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    // A slash after a letter or digit does not start a path, so "16/9" and "and/or" stay as they
    // are. A tilde counts only with a slash right behind it.
    const auto startsPath = [&](std::size_t at) {
        if (text[at] == '/')
            return at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
        return text[at] == '~' && at + 1 < text.size() && text[at + 1] == '/';
    };
    while (i < text.size()) {
        if (startsPath(i)) {
            // A path runs to the next blank or quotation mark; it may end in punctuation.
            std::size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
                   text[end] != '"' && text[end] != '\'')
                ++end;
            // Closing punctuation goes back to the sentence: "saved /tmp/a.mov, done" becomes
            // "saved <path>, done". The bound i + 1 keeps at least one character in the path, so
            // the outer loop moves forward even for "/.".
            while (end > i + 1 && (text[end - 1] == '.' || text[end - 1] == ',' ||
                                   text[end - 1] == ':' || text[end - 1] == ')'))
                --end;
            out += "<path>";
            i = end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace vexelo
