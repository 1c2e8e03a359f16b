#pragma once

// The chapter markers of an exported movie, written beside it in two text files: a list for
// people ("<movie>.chapters.txt") and an FFMETADATA file a muxer can merge into the movie
// ("<movie>.ffmetadata"). The movie itself is not touched.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

struct TimelineChapter;

namespace TimelineChapterExport {

struct Artifacts {
    std::filesystem::path descriptionURL;
    std::filesystem::path metadataURL;

    bool operator==(const Artifacts&) const = default;
};

// The part of the project timeline the movie shows, in seconds: movie time 0 is `start`.
struct ExportedRange {
    double start = 0;
    double end = 0;

    bool operator==(const ExportedRange&) const = default;
};

// A chapter placed on the movie's own clock.
struct MovieChapter {
    double start = 0;
    double end = 0;
    std::string title;

    bool operator==(const MovieChapter&) const = default;
};

// The chapters as the movie shows them: sorted by start (stably), moved by the range's start,
// and kept only where they cover part of the range. A chapter that began before the range
// starts the movie at 0; each ends where the next begins (at least a millisecond after its own
// start) and the last at the movie's end. Chapters whose start is not finite are dropped, and
// so is everything for a range that is not finite or not longer than 0.
std::vector<MovieChapter> movieChapters(const std::vector<TimelineChapter>& chapters,
                                        ExportedRange range);

// "59:59" below an hour, "1:00:00" from there; negative times count as 0.
std::string clockText(double seconds);
// The FFMETADATA value form: '=', ';', '#', '\' and line ends behind a backslash.
std::string escapedMetadataValue(const std::string& text);

std::string descriptionText(const std::vector<MovieChapter>& chapters);
std::string metadataText(const std::vector<MovieChapter>& chapters);

// Writes both files atomically beside `movieURL` (its extension replaced by "chapters.txt" and
// "ffmetadata"). Nothing is written and none is returned when no chapter falls into the range.
// Throws the file system's error; when the metadata file fails, the description file stays.
std::optional<Artifacts> write(const std::vector<TimelineChapter>& chapters,
                               const std::filesystem::path& movieURL, ExportedRange range);

}  // namespace TimelineChapterExport

}  // namespace vexelo
