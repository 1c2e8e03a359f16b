#pragma once

// The project's background music as a row of the timeline. The row is no project track: it holds
// no item of the project, so nothing selects, moves, cuts or hides it. The music plays from the
// in point to the out point and starts its file again each time the file ends.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

struct TimelineProject;

// The chosen recording, as the music library names it.
struct TimelineMusicLaneSource {
    std::string title;
    std::string artist;
    // One play of the file, in seconds; none until the file has been read.
    std::optional<double> fileDuration;
};

// What the row shows, in project time.
struct TimelineMusicLaneSpan {
    std::string title;
    std::string artist;
    double start = 0;
    double end = 0;
    // None while unknown, or when the file is too short to play (as playback treats it).
    std::optional<double> fileDuration;

    // The file plays more than once within the span.
    bool loops() const;
    // The times after `start` at which the file begins again, from `from` to `to`, at most
    // `limit` of them.
    std::vector<double> loopStartsBetween(double from, double to, std::size_t limit) const;
};

// None when the project plays no music or its export range is empty.
std::optional<TimelineMusicLaneSpan> timelineMusicLaneSpan(
    const TimelineProject& project, const std::optional<TimelineMusicLaneSource>& source);

// "Background music: Dusk Tape by Vexelo, 0:02 to 0:19, starts again every 8.0s".
std::string timelineMusicLaneDescription(const TimelineMusicLaneSpan& span);

}  // namespace vexelo
