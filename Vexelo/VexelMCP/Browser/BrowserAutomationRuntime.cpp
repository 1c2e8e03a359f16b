/*
 * Works out how to start the browser sidecar with an installed node program, or why that cannot be
 * done. A JSON descriptor is read and its fields checked first, then its switches, then the node
 * and script on disk, and the first check that fails throws an MCPRuntimeError whose text tells
 * the user what to do. The status query runs that same path and turns the exception into a
 * summary, so both give the same reason. Each call reads the descriptor again, and nothing found
 * by one call is kept for the next.
 */
#include "Vexelo/VexelMCP/Browser/BrowserAutomationRuntime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Messages/JSONValue.h"
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"
#include "Vexelo/VexelMCP/Messages/SmallFileRead.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

const char* const notInstalled =
    "Browser Automation is not installed. Install it in Vexelo Recording Settings \u2192 Advanced.";
const char* const invalidMetadata =
    "Browser Automation installation metadata is invalid. Reinstall it from Vexelo Recording "
    "Settings \u2192 Advanced.";

// Gives the kernel's name for the processor, such as "x86_64". If uname fails the result is empty,
// which equals no architecture a descriptor names, so the launch is refused.
std::string machineName() {
    utsname names{};
    return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
}

// Passes when the owner is the current user or root and neither group nor others may write. Mode
// 0755 passes, while 0775 is refused for its group write bit.
void checkOwnership(const fs::path& file, const struct stat& status, const std::string& what) {
    if (status.st_uid != ::getuid() && status.st_uid != 0)
        throw MCPRuntimeError("Browser Automation runtime cannot be trusted: " + what +
                              " belongs to another user. Reinstall the runtime from Recording "
                              "Settings \u2192 Advanced.");
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        throw MCPRuntimeError("Browser Automation runtime cannot be trusted: " + file.string() +
                              " can be changed by other users. Reinstall the runtime from "
                              "Recording Settings \u2192 Advanced.");
}

// Only lowercase digits count, because the digest is later compared as plain text with the
// lowercase output of toHex. An uppercase digest is therefore refused as invalid metadata.
bool isSHA256Hex(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

std::string fileSHA256Hex(const fs::path& file) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a named pipe.
    const int input = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (input < 0)
        throw MCPRuntimeError(
            "Browser Automation runtime cannot be read: " + std::string(std::strerror(errno)) +
            ". Reinstall the runtime from Recording Settings \u2192 Advanced.");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reading 1 MiB at a time keeps memory use constant, however large the file is.
    std::vector<char> chunk(std::size_t{1} << 20);
    ssize_t got = 0;
    // Zero means end of file. A read interrupted by a signal is tried again, and any other error
    // leaves the loop with got still negative.
    while ((got = ::read(input, chunk.data(), chunk.size())) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        hash.addData(QByteArrayView(chunk.data(), got));
    }
    // The error is saved before close, which may overwrite errno.
    const int readError = got < 0 ? errno : 0;
    ::close(input);
    if (readError)
        throw MCPRuntimeError(
            "Browser Automation runtime cannot be read: " + std::string(std::strerror(readError)) +
            ". Reinstall the runtime from Recording Settings \u2192 Advanced.");
    return hash.result().toHex().toStdString();
}

void checkTrustedRuntimeFile(const fs::path& file) {
    struct stat status {};
    // stat follows symbolic links, so the owner and mode checked are those of the file finally
    // reached.
    if (::stat(file.c_str(), &status) != 0)
        throw MCPRuntimeError(
            "Browser Automation runtime cannot be trusted: " + std::string(std::strerror(errno)) +
            ". Reinstall the runtime from Recording Settings \u2192 Advanced.");
    checkOwnership(file, status, file.string());
    std::error_code error;
    // The folder matters as well as the file, since whoever may write to a folder can usually
    // replace what is in it. Links are resolved first so that the folder checked is the one that
    // really holds the file.
    const fs::path real = fs::canonical(file, error);
    struct stat folder {};
    if (!error && ::stat(real.parent_path().c_str(), &folder) == 0)
        checkOwnership(real.parent_path(), folder, real.parent_path().string());
}

BrowserAutomationRuntimeResolver::BrowserAutomationRuntimeResolver(fs::path home,
                                                                   fs::path resources)
    : m_home(std::move(home)), m_resources(std::move(resources)) {}

fs::path BrowserAutomationRuntimeResolver::descriptorPath() const {
    return VexelAgentEndpoint::agentAPIDirectory(m_home) / "browser-automation.json";
}

fs::path BrowserAutomationRuntimeResolver::installedResourcesDirectory() {
    std::error_code error;
    // Two steps up from the program reach the install prefix: /opt/app/bin/tool gives
    // /opt/app/share/vexelo. If the link cannot be read, the result is an empty path.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().parent_path() / "share" / "vexelo";
}

BrowserAutomationRuntimeResolver::Descriptor BrowserAutomationRuntimeResolver::loadDescriptor()
    const {
    const fs::path path = descriptorPath();
    const auto read = readSmallFile(path, 64 * 1024);
    if (const auto* refusal = std::get_if<SmallFileRefusal>(&read)) {
        // Only a missing file means "not installed"; other refusals say why the file could not be
        // used.
        if (refusal->missing) throw MCPRuntimeError(notInstalled);
        throw MCPRuntimeError("Browser Automation installation metadata is invalid (" +
                              path.string() + ": " + refusal->reason +
                              "). Reinstall it from Vexelo Recording Settings \u2192 Advanced.");
    }
    try {
        const JSONValue value = JSONValue::parse(std::get<std::string>(read));
        const JSONValue* version = value.member("version");
        const JSONValue* protocol = value.member("protocolVersion");
        const JSONValue* architecture = value.member("architecture");
        const JSONValue* node = value.member("nodePath");
        const JSONValue* enabled = value.member("enabled");
        const JSONValue* digest = value.member("nodeSHA256");
        // A missing or non-numeric version becomes NaN and fails the check below, as 1.5 does. A 2
        // passes here and is refused in resolveLaunch, so the user is told to update rather than
        // reinstall.
        const double protocolNumber =
            protocol && protocol->asNumber() ? *protocol->asNumber() : std::nan("");
        // A whole number; NaN when missing.
        if (!version || !version->asString() || !std::isfinite(protocolNumber) ||
            std::trunc(protocolNumber) != protocolNumber || !architecture ||
            !architecture->asString() || !node || !node->asString() || !enabled ||
            !enabled->asBool() || !digest || !digest->asString() ||
            !isSHA256Hex(*digest->asString()))
            throw MCPRuntimeError(invalidMetadata);
        return Descriptor{*version->asString(), protocolNumber,     *architecture->asString(),
                          *node->asString(),    *enabled->asBool(), *digest->asString()};
    } catch (const JSONReadError&) {
        // Text that is not JSON gets the same message as a missing or mistyped field.
        throw MCPRuntimeError(invalidMetadata);
    }
}

// Tries the subfolder before the resources folder itself, so the subfolder's script wins when both
// exist. With the error code, an absent file gives false instead of an exception.
std::optional<fs::path> BrowserAutomationRuntimeResolver::sidecarScriptPath() const {
    for (const fs::path& candidate :
         {m_resources / "VexelBrowserSidecar" / "sidecar.cjs", m_resources / "sidecar.cjs"}) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

// The order decides which message the user sees, as only the first failure is reported. Hashing
// the whole node comes after the cheaper checks on it.
BrowserAutomationRuntimeResolver::Launch BrowserAutomationRuntimeResolver::resolveLaunch() const {
    const Descriptor descriptor = loadDescriptor();
    if (!descriptor.enabled)
        throw MCPRuntimeError(
            "Browser Automation is disabled. Enable it in Vexelo Recording "
            "Settings \u2192 Advanced.");
    if (descriptor.protocolVersion != 1)
        throw MCPRuntimeError(
            "Browser Automation needs an update. Open Vexelo Recording Settings "
            "\u2192 Advanced and update the runtime.");
    if (descriptor.architecture != machineName())
        throw MCPRuntimeError(
            "The installed Browser Automation runtime is for a different processor "
            "architecture. Reinstall it from Vexelo Recording Settings \u2192 "
            "Advanced.");
    const fs::path node = descriptor.nodePath;
    checkTrustedRuntimeFile(node);
    // A node that does not exist has already failed in the check above, so this catches one the
    // user may not execute.
    if (::access(node.c_str(), X_OK) != 0)
        throw MCPRuntimeError(
            "Browser Automation is incomplete. Reinstall it from Vexelo "
            "Recording Settings \u2192 Advanced.");
    // The node the application installed and checked, not one put in its place since.
    if (fileSHA256Hex(node) != descriptor.nodeSHA256)
        throw MCPRuntimeError(
            "Browser Automation runtime has changed since it was installed. Reinstall it from "
            "Vexelo Recording Settings \u2192 Advanced.");
    const auto script = sidecarScriptPath();
    if (!script)
        throw MCPRuntimeError(
            "Vexelo is missing its Browser Automation resources. Reinstall or update Vexelo.");
    checkTrustedRuntimeFile(*script);
    return Launch{node, {script->string()}};
}

BrowserAutomationRuntimeResolver::Summary BrowserAutomationRuntimeResolver::runtimeStatus() const {
    Summary summary;
    try {
        resolveLaunch();
        // The launch holds no version, so the descriptor is read once more.
        const Descriptor descriptor = loadDescriptor();
        return Summary{true, true, descriptor.version, std::nullopt};
    } catch (const MCPRuntimeError& error) {
        // The first failure stays the reason, and a second read tells an unusable runtime from an
        // absent one. An enabled descriptor with protocol 2 gives installed and enabled as true,
        // plus the update message. If this read fails too, those fields keep their defaults.
        summary.reason = error.what();
        try {
            const Descriptor descriptor = loadDescriptor();
            summary.installed = true;
            summary.enabled = descriptor.enabled;
            summary.runtimeVersion = descriptor.version;
        } catch (const std::exception&) {
        }
    } catch (const std::exception& error) {
        summary.reason = error.what();
    }
    return summary;
}

}  // namespace vexelo
