#pragma once

// Which file a clip of the timeline reads, and how the export tells webcam files apart.
// Every path a project names goes through the package resolver: one that would leave the
// package is refused (logged) and treated as no file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

struct TimelineProject;
struct TimelineTrackClip;

namespace TimelineExporter {

// The track that voice-over camera takes are placed on; its clips win over recorded webcam
// clips active at the same time.
inline constexpr std::string_view voiceOverWebcamTrackID = "vuz_webcam";

// `relativePath` resolved inside the project package. A path with parent-folder parts is first
// reduced ("cam/../webcam.mov" is "webcam.mov"); one that still leaves the package, or that a
// link leads out of it, is refused: nothing, and the refusal is logged. Nothing too for an empty
// path.
std::optional<std::filesystem::path> packageMediaURL(const TimelineProject& project,
                                                     std::string_view relativePath);

// The movie a screen clip reads: its own media path inside the package when it has a non-blank
// one, else the project's primary recording. Nothing when its own path is refused.
std::optional<std::filesystem::path> clipMediaURL(const TimelineTrackClip& clip,
                                                  const TimelineProject& project);

// The key of a webcam clip's reader: the resolved path of the clip's own file, else of its
// track's file, else of the package's "webcam.mov". Two spellings of one file give one key.
// Nothing when the chosen path is refused.
std::optional<std::string> webcamSourcePath(const TimelineTrackClip& clip,
                                            const TimelineProject& project);

// Ordering of webcam clips active at one time, for a stable sort: a clip on the voice-over
// camera track comes first, then the earlier start.
bool webcamClipPrecedes(const TimelineTrackClip& a, const TimelineTrackClip& b);

}  // namespace TimelineExporter

}  // namespace vexelo
