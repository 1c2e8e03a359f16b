/*
 * Turns the project's chapters into text files beside an exported movie. The chapters are first
 * placed on the movie's clock, and both text builders then work from that one list, so the two
 * files agree on which chapters exist and in what order. The readable list cuts times to whole
 * seconds, while the metadata keeps milliseconds. There is no shared state; only the last step
 * touches the disk.
 */
#include "Vexelo/Export/Compositing/TimelineChapterExport.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineSuggestions.h"

namespace vexelo::TimelineChapterExport {

namespace {

// Far beyond any movie, and still exact as a double and as an int64 after × 1000.
constexpr double longestChapterSeconds = 1e12;

// Whole milliseconds of a movie time. The small bias keeps a time such as 1.001 s, which a
// double holds as 1.000999…, at 1001 ms.
std::int64_t chapterMilliseconds(double seconds) {
    // Clamping comes before the scaling and the cast, because casting a double that does not fit
    // an int64 is undefined.
    const double clamped = clampedNaNTo(seconds, 0, longestChapterSeconds, 0);
    return static_cast<std::int64_t>(std::floor(clamped * 1000 + 1e-6));
}

}  // namespace

std::vector<MovieChapter> movieChapters(const std::vector<TimelineChapter>& chapters,
                                        ExportedRange range) {
    std::vector<MovieChapter> placed;
    if (!std::isfinite(range.start) || !std::isfinite(range.end) || !(range.end > range.start)) {
        return placed;
    }
    const double length = range.end - range.start;

    // Pointers into the caller's vector avoid copying titles and leave its order alone. Non-finite
    // starts stay out because a NaN would break the strict ordering the sort relies on.
    std::vector<const TimelineChapter*> sorted;
    for (const TimelineChapter& chapter : chapters) {
        if (std::isfinite(chapter.start)) sorted.push_back(&chapter);
    }
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const TimelineChapter* a, const TimelineChapter* b) { return a->start < b->start; });

    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // With a range of 10 to 40 and chapters at 4, 12 and 50, the first becomes -6 with next 2
        // and is kept as 0 to 2, the second becomes 2 to 30, and the third, at 40, ends the loop.
        const double start = sorted[i]->start - range.start;
        const double next = i + 1 < sorted.size() ? sorted[i + 1]->start - range.start : length;
        // The list is sorted, so once one chapter starts at or after the movie's end, the rest do
        // too.
        if (!(start < length)) break;
        // Before the range, only the chapter still running when the movie begins counts.
        if (start < 0 && !(next > 0)) continue;
        placed.push_back({std::max(0.0, start), std::min(next, length), sorted[i]->title});
    }
    return placed;
}

std::string clockText(double seconds) {
    const auto whole =
        static_cast<std::int64_t>(std::floor(clampedNaNTo(seconds, 0, longestChapterSeconds, 0)));
    // 3725 seconds gives 1 hour, 2 minutes and 5 seconds, written "1:02:05"; 65 seconds gives
    // "1:05".
    const std::int64_t h = whole / 3600;
    const std::int64_t m = (whole - h * 3600) / 60;
    const std::int64_t s = whole % 60;
    char text[64];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ":%02" PRId64, h, m, s);
    } else {
        std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64, m, s);
    }
    return text;
}

std::string escapedMetadataValue(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Going byte by byte is fine for UTF-8 titles, since the escaped characters are ASCII and
    // never occur inside a longer sequence. "A=B" becomes "A\=B".
    for (const char c : text) {
        // A reader of the format ends a line at a carriage return as well as a line feed.
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n' || c == '\r') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string descriptionText(const std::vector<MovieChapter>& chapters) {
    std::string text;
    for (const MovieChapter& chapter : chapters) {
        text += clockText(chapter.start);
        text += ' ';
        text += chapter.title;
        text += '\n';
    }
    return text;
}

std::string metadataText(const std::vector<MovieChapter>& chapters) {
    std::string text = ";FFMETADATA1\n";
    for (const MovieChapter& chapter : chapters) {
        const std::int64_t start = chapterMilliseconds(chapter.start);
        // Two chapters with the same start leave the earlier one with no length. At 5 s it would
        // read 5000 to 5000, and the extra millisecond makes it 5000 to 5001.
        const std::int64_t end = std::max(start + 1, chapterMilliseconds(chapter.end));
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=";
        text += std::to_string(start);
        text += "\nEND=";
        text += std::to_string(end);
        text += "\ntitle=";
        text += escapedMetadataValue(chapter.title);
        text += '\n';
    }
    return text;
}

std::optional<Artifacts> write(const std::vector<TimelineChapter>& chapters,
                               const std::filesystem::path& movieURL, ExportedRange range) {
    const std::vector<MovieChapter> placed = movieChapters(chapters, range);
    if (placed.empty()) return std::nullopt;

    std::filesystem::path base = movieURL;
    // Only the last extension goes: "a.b.mov" becomes "a.b", and then "a.b.chapters.txt". The
    // suffixes are added with +=, as /= would put in a directory separator.
    base.replace_extension();
    Artifacts artifacts;
    artifacts.descriptionURL = base;
    artifacts.descriptionURL += ".chapters.txt";
    artifacts.metadataURL = base;
    artifacts.metadataURL += ".ffmetadata";

    writeFileAtomically(artifacts.descriptionURL, descriptionText(placed));
    writeFileAtomically(artifacts.metadataURL, metadataText(placed));
    return artifacts;
}

}  // namespace vexelo::TimelineChapterExport
