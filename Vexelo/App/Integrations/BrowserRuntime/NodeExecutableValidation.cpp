/*
 * Judges a file by its type, its mode bits and the first bytes of its ELF header, without running
 * it. validateNodeExecutableFile() checks the mode first and opens the file only if that passes,
 * then compares the name from elfArchitecture() with the expected one as plain text. Each step
 * throws or returns on its own and no state is kept between calls.
 */
#include "Vexelo/App/Integrations/BrowserRuntime/NodeExecutableValidation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeError.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace {

// e_ident[EI_CLASS], e_ident[EI_DATA] and e_machine of the ELF header.
constexpr std::size_t elfClassOffset = 4;
constexpr std::size_t elfDataOffset = 5;
constexpr std::size_t elfMachineOffset = 18;
constexpr unsigned char elfClass64 = 2;
constexpr unsigned char elfLittleEndian = 1;
constexpr unsigned char elfBigEndian = 2;

struct ElfMachineName {
    std::uint16_t machine;
    const char* name;
};
// The names are compared exactly with the caller's expected architecture, so a new entry must use
// the same spelling as the caller.
constexpr std::array<ElfMachineName, 2> elfMachineNames{{{62, "x86_64"}, {183, "aarch64"}}};

}  // namespace

// The link itself is examined, not its target, so a link to a runnable program gives false, as
// does a missing file. One execute bit is enough: 0700 & 0111 leaves 0100, while 0644 & 0111
// leaves 0.
bool isExecutableRegularFile(const std::filesystem::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) return false;
    return S_ISREG(status.st_mode) && (status.st_mode & 0111) != 0;
}

std::string elfArchitecture(const std::filesystem::path& file) {
    const FileDescriptor descriptor = openRegularFileForReading(file);
    std::array<unsigned char, 4096> header{};
    std::size_t got = 0;
    // read() may return fewer bytes than asked for, so the loop goes on until the buffer is full
    // or the file ends.
    while (got < header.size()) {
        const ssize_t n = ::read(descriptor.get(), header.data() + got, header.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError("Could not read " + file.string() + ": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // The machine number occupies bytes 18 and 19, so at least 20 bytes must have been read before
    // the header is examined.
    if (got < elfMachineOffset + 2)
        throw BrowserAutomationRuntimeError(
            "The downloaded Node executable has an invalid ELF header.");
    // The literal is split because a hex escape takes every hex digit after it, and the E of "ELF"
    // is one.
    if (std::memcmp(header.data(),
                    "\x7f"
                    "ELF",
                    4) != 0)
        throw BrowserAutomationRuntimeError("The downloaded Node executable is not an ELF binary.");
    const unsigned char data = header[elfDataOffset];
    if (data != elfLittleEndian && data != elfBigEndian)
        throw BrowserAutomationRuntimeError(
            "The downloaded Node executable has an invalid ELF header.");
    // The file's own byte order decides which byte is the high one: 62, 0 in a little-endian file
    // and 0, 62 in a big-endian file both give 62.
    const std::uint16_t machine =
        data == elfLittleEndian
            ? std::uint16_t(header[elfMachineOffset] | header[elfMachineOffset + 1] << 8)
            : std::uint16_t(header[elfMachineOffset] << 8 | header[elfMachineOffset + 1]);
    // A 32-bit file skips the table even if its machine number is listed, and falls through to the
    // error below.
    if (header[elfClassOffset] == elfClass64)
        for (const auto& known : elfMachineNames)
            if (known.machine == machine) return known.name;
    throw BrowserAutomationRuntimeError(
        "The downloaded Node executable uses unsupported CPU type " + std::to_string(machine) +
        (header[elfClassOffset] == elfClass64 ? "." : " (32-bit)."));
}

void validateNodeExecutableFile(const std::filesystem::path& node,
                                const std::string& expectedArchitecture) {
    if (!isExecutableRegularFile(node))
        throw BrowserAutomationRuntimeError("The downloaded Node executable is not runnable.");
    if (elfArchitecture(node) != expectedArchitecture)
        throw BrowserAutomationRuntimeError(
            "The downloaded runtime does not support this computer's architecture.");
}

}  // namespace vexelo
