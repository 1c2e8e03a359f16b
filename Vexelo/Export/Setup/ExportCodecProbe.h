#pragma once

// Whether this machine can write a codec into a container, asked before an export starts.

#include <filesystem>

namespace vexelo {

enum class TimelineExportContainer;
enum class TimelineExportCodec;

namespace TimelineExporter {

// Sets up (never starts) a writer for a throw-away file in the temporary folder and asks it
// whether it takes the codec at 1920 × 1080. Every failure is a no; the file is removed on
// every path. Safe to call from several threads at once.
bool isCodecSupported(TimelineExportContainer container, TimelineExportCodec codec);

// The throw-away file one probe uses: "kelvar-export-probe-" + a new UUID + "." + the
// container's extension, in the temporary folder. Different on every call.
std::filesystem::path codecProbeURL(TimelineExportContainer container);

}  // namespace TimelineExporter

}  // namespace vexelo
