#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeInspection.h"

#include <system_error>

#include "Vexelo/App/Integrations/BrowserRuntime/NodeExecutableValidation.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// A descriptor is a few hundred bytes; anything this large is not one.
constexpr std::size_t maximumDescriptorBytes = 1 << 20;

void createFolders(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw FileError("Could not create " + folder.string() + ": " + error.message() + ".");
}

void removeItem(const fs::path& path, bool withContents) {
    std::error_code error;
    if (withContents)
        fs::remove_all(path, error);
    else
        fs::remove(path, error);
    if (error) throw FileError("Could not delete " + path.string() + ": " + error.message() + ".");
}

}  // namespace

std::optional<std::int64_t> fileSize(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(size);
}

BrowserAutomationRuntimeInspection inspectBrowserAutomationRuntime(
    const fs::path& home, const std::string& architecture, const std::string& currentVersion) {
    using State = BrowserAutomationRuntimeState;
    try {
        if (home.empty() || !home.is_absolute())
            throw FileError("the home folder is not known (HOME is not an absolute path).");
        createFolders(VexelAgentEndpoint::agentAPIDirectory(home));
        const fs::path file = browserAutomationDescriptorPath(home);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(file, error)))
            return {State::of(State::Kind::notInstalled), {}, {}};
        const auto decoded =
            decodeBrowserAutomationDescriptor(readFileText(file, maximumDescriptorBytes));
        if (decoded.architecture != architecture || !isExecutableRegularFile(decoded.nodePath))
            return {State::of(State::Kind::notInstalled), {}, {}};
        const State state = decoded.version != currentVersion ||
                                    decoded.protocolVersion != browserAutomationProtocolVersion
                                ? State::updateRequired(decoded.version)
                                : State::installed(decoded.enabled);
        return {state, decoded, fileSize(decoded.nodePath)};
    } catch (const std::exception& failure) {
        return {
            State::failed(std::string("Could not inspect Browser Automation: ") + failure.what()),
            {},
            {}};
    }
}

void writeBrowserAutomationDescriptor(const fs::path& home,
                                      const BrowserAutomationRuntimeDescriptor& descriptor) {
    createFolders(browserAutomationDirectory(home));
    writeFileAtomically(browserAutomationDescriptorPath(home),
                        browserAutomationDescriptorText(descriptor));
}

bool isInstalledRuntimeFolder(const fs::path& home, const fs::path& folder) {
    const fs::path normal = folder.lexically_normal();
    if (normal.parent_path() != browserAutomationDirectory(home).lexically_normal()) return false;
    if (normal.filename().string().rfind("runtime-", 0) != 0) return false;
    std::error_code error;
    return fs::is_directory(fs::symlink_status(normal, error));
}

void removeBrowserAutomationRuntime(const fs::path& home,
                                    const std::optional<std::string>& nodePath) {
    createFolders(VexelAgentEndpoint::agentAPIDirectory(home));
    std::error_code error;
    const fs::path file = browserAutomationDescriptorPath(home);
    if (fs::exists(fs::symlink_status(file, error))) removeItem(file, false);
    if (!nodePath) return;
    const fs::path folder = fs::path(*nodePath).parent_path();
    if (isInstalledRuntimeFolder(home, folder)) removeItem(folder, true);
}

}  // namespace vexelo
