#pragma once

// The webcam movies of a project, each opened once per export as a sequential frame reader.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace vexelo {

struct TimelineProject;
class AssetFrameProvider;

namespace TimelineExporter {

// Key: the reader's webcamSourcePath. The caller owns the readers for the export.
using WebcamFrameProviders = std::map<std::string, std::unique_ptr<AssetFrameProvider>>;

// One reader per distinct webcam file the project's webcam tracks and clips name, at the file's
// upright size made even, reading from the start at `frameRate`. Empty when no webcam track is
// visible. A file that is missing or has no video stream is left out; an existing file that
// cannot be read throws (MediaFileError or TimelineExportError), failing the export.
// `defaultCameraURL` is the package's "webcam.mov". Each reader decodes on `decoderThreads`
// threads. Readers in `opened` (opened before on the same grid, under the same keys) are taken
// instead of opening their files again.
WebcamFrameProviders loadWebcamFrameProviders(const TimelineProject& project,
                                              const std::filesystem::path& defaultCameraURL,
                                              std::int32_t frameRate, int decoderThreads = 2,
                                              WebcamFrameProviders opened = {});

}  // namespace TimelineExporter

}  // namespace vexelo
