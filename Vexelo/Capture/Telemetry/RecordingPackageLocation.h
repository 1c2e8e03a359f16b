#pragma once

// Where a recording's package and its telemetry sidecar lie. A package is a folder whose
// extension, in any letter case, is one of packageExtensions; nothing else about it is tested.

#include <filesystem>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/PackagePath.h"

namespace vexelo {

inline constexpr std::string_view sidecarFileName = "session.vexelo.json";
// Read, and written back to where a package holds only this one; never chosen for a new file.
inline constexpr std::string_view legacySidecarFileName = "session.kelvar.json";

bool isRecordingPackageURL(const std::filesystem::path& url);

// The nearest package holding `url` (or `url` itself when it is one); `url` unchanged when no
// folder above it is a package. The root folder is never tested.
std::filesystem::path recordingPackageURL(const std::filesystem::path& url);

// ".vexelo or .kelvar", for messages that name the accepted extensions.
std::string packageExtensionsDisplayList();

}  // namespace vexelo
