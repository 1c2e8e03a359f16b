#pragma once

// Subtitles that come from outside rather than from transcription: a subtitle file the user
// imports and the cues of a pasted script. Both reach the store as segments through
// importSubtitleSegments; a file is first turned into segments here.

#include <stdexcept>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

class SubtitleImportError : public std::runtime_error {
public:
    enum class Kind { unreadableText, noCues };

    static SubtitleImportError unreadableText() {
        return SubtitleImportError(Kind::unreadableText, "The subtitle file is not readable text.");
    }
    static SubtitleImportError noCues() {
        return SubtitleImportError(Kind::noCues, "No valid subtitle cues were found in that file.");
    }

    Kind kind() const { return m_kind; }

private:
    SubtitleImportError(Kind kind, const char* message)
        : std::runtime_error(message), m_kind(kind) {}
    Kind m_kind;
};

// The cues of an SRT or WebVTT file's bytes (UTF-8, else UTF-16), in file order, each as a
// segment with a new id. Throws SubtitleImportError.
std::vector<TimelineSubtitleSegment> subtitleSegmentsFromFileContents(std::string_view bytes);

// Cleans the segments, then as one edit of the store replaces the subtitles by them or appends
// them, shows the subtitles lane and selects the first of them. Nothing when none is left.
void importSubtitleSegments(TimelineEditorStore& store,
                            const std::vector<TimelineSubtitleSegment>& segments,
                            bool replaceExisting);

// Text trimmed, times brought inside the project; none when the text is blank or nothing of the
// span is left.
std::optional<TimelineSubtitleSegment> sanitizedImportedSubtitle(
    const TimelineProject& project, const TimelineSubtitleSegment& segment);

}  // namespace vexelo
