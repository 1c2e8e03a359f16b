/*
 * Decodes and parses subtitle bytes into segments, and puts segments into the project after
 * cleaning them against its length. The two halves meet only in the segment list, so times read
 * from a file are not yet bounded by the project when they leave the first half. All cleaning is
 * finished before the store is edited.
 */
#include "Vexelo/TimelineEditor/Import/TimelineSubtitleImport.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Import/SubtitleTextFormat.h"
#include "Vexelo/TimelineEditor/Import/TextEncoding.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"

namespace vexelo {

std::vector<TimelineSubtitleSegment> subtitleSegmentsFromFileContents(std::string_view bytes) {
    std::string text;
    // Neither UTF-16 byte-order mark, FE FF or FF FE, is valid UTF-8, so marked UTF-16 falls
    // through to the second branch.
    if (isValidUTF8(bytes)) {
        text = std::string(bytes);
    } else if (std::optional<std::string> decoded = utf8FromUTF16(bytes)) {
        text = std::move(*decoded);
    } else {
        throw SubtitleImportError::unreadableText();
    }
    const std::vector<SubtitleTextFormat::ParsedCue> cues = SubtitleTextFormat::parse(text);
    if (cues.empty()) throw SubtitleImportError::noCues();
    std::vector<TimelineSubtitleSegment> segments;
    segments.reserve(cues.size());
    for (const SubtitleTextFormat::ParsedCue& cue : cues)
        segments.push_back({Uuid::random(), cue.start, cue.end, cue.text});
    return segments;
}

std::optional<TimelineSubtitleSegment> sanitizedImportedSubtitle(
    const TimelineProject& project, const TimelineSubtitleSegment& segment) {
    const std::string text = trimmedWhitespaceAndNewlines(segment.text);
    if (text.empty()) return std::nullopt;
    const double duration = project.duration;
    const double start =
        std::min(std::isnan(segment.start) ? 0.0 : std::max(segment.start, 0.0), duration);
    // An end that is not a number leaves no span.
    if (std::isnan(segment.end)) return std::nullopt;
    // In a project of 10 seconds a cue from 8 to 14 is kept as 8 to 10, while one from 12 to 14
    // shrinks to 10 to 10 and is dropped.
    const double end = std::min(std::max(segment.end, start), duration);
    if (!(start < end)) return std::nullopt;
    return TimelineSubtitleSegment{segment.id, start, end, text};
}

void importSubtitleSegments(TimelineEditorStore& store,
                            const std::vector<TimelineSubtitleSegment>& segments,
                            bool replaceExisting) {
    std::vector<TimelineSubtitleSegment> cleaned;
    for (const TimelineSubtitleSegment& segment : segments) {
        if (auto kept = sanitizedImportedSubtitle(store.project(), segment))
            cleaned.push_back(std::move(*kept));
    }
    // This holds when replacing too: with nothing usable, the existing subtitles stay as they are.
    if (cleaned.empty()) return;

    store.notifying([&] {
        std::vector<TimelineSubtitleSegment> list;
        if (!replaceExisting) list = store.project().subtitleSegments.toVector();
        // Copied, not moved, since the first id is still needed for the selection below.
        list.insert(list.end(), cleaned.begin(), cleaned.end());
        store.apply(TimelineEditOperation::SetSubtitleSegments{.value = std::move(list)});
        // Outside history (undoing the import restores the lane's visibility with the rest), but a
        // new revision, so autosave keeps the lane shown.
        store.changeProject(revealSubtitlesTrack, TimelineProjectChangeHistory::noUndoStep);
        store.apply(TimelineEditOperation::SelectSubtitleSegment{.value = cleaned.front().id});
    });
}

}  // namespace vexelo
