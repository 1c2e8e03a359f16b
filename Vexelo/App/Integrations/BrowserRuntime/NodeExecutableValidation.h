#pragma once

// Whether a file can be the runtime's `node` on this computer: an executable regular file (a
// link is not one) whose ELF header names this processor. Only the header is read; running the
// file is the installer's last check.

#include <filesystem>
#include <string>

namespace vexelo {

// lstat: a regular file with any execute bit. Never throws.
bool isExecutableRegularFile(const std::filesystem::path& file);

// The processor an ELF file is built for, by the names `uname` gives: "x86_64" (machine 62) or
// "aarch64" (machine 183), 64-bit only. Reads at most 4096 bytes. Throws
// BrowserAutomationRuntimeError saying what the file is instead, or FileError when it cannot be
// read.
std::string elfArchitecture(const std::filesystem::path& file);

// An executable regular file whose header names `expectedArchitecture`; throws
// BrowserAutomationRuntimeError otherwise.
void validateNodeExecutableFile(const std::filesystem::path& node,
                                const std::string& expectedArchitecture);

}  // namespace vexelo
