#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"

#include <system_error>

#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// "Demo.vexelo/" names the same folder as "Demo.vexelo".
fs::path withoutTrailingSeparator(const fs::path& url) {
    std::string text = url.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string asciiLowercased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A file of that name, not a folder: a folder where the sidecar belongs is no sidecar.
bool isSidecarFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

}  // namespace

bool isRecordingPackageURL(const fs::path& url) {
    const std::string extension = withoutTrailingSeparator(url).extension().string();
    if (extension.size() < 2) return false;
    const std::string lowered = asciiLowercased(extension.substr(1));
    for (std::string_view known : packageExtensions)
        if (lowered == known) return true;
    return false;
}

fs::path recordingPackageURL(const fs::path& url) {
    if (isRecordingPackageURL(url)) return url;
    fs::path current = withoutTrailingSeparator(url).parent_path();
    while (current != "/") {
        if (isRecordingPackageURL(current)) return current;
        fs::path parent = current.parent_path();
        if (parent == current) return url;
        current = std::move(parent);
    }
    return url;
}

std::string packageExtensionsDisplayList() {
    std::string text;
    for (std::string_view extension : packageExtensions) {
        if (!text.empty()) text += " or ";
        text += '.';
        text += extension;
    }
    return text;
}

fs::path RecordingTelemetrySidecar::resolveURL(const fs::path& packageURL) {
    fs::path primary = packageURL / sidecarFileName;
    if (isSidecarFile(primary)) return primary;
    fs::path legacy = packageURL / legacySidecarFileName;
    if (isSidecarFile(legacy)) return legacy;
    return primary;
}

}  // namespace vexelo
