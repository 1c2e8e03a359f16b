#pragma once

// Where the background music is at a moment of the project. The export and the editor's preview
// both place the music by this rule, and the timeline's music row draws it.

#include <optional>

namespace vexelo {

// The music starts at the in point, the export's first frame, and starts its file again each
// time the file ends. Where in a file of `fileDuration` seconds it is at project time `time`:
// none before the in point, for a time that is not finite, and for a file that is not finite
// and longer than 0.0001 s.
std::optional<double> backgroundMusicFileTime(double time, double inPoint, double fileDuration);

}  // namespace vexelo
