#pragma once

// Digests of the runtime's files, read in chunks of at most a mebibyte so that a large archive
// is never held whole. For a worker thread: the files are large.

#include <filesystem>
#include <string>

namespace vexelo {

// 64 lowercase hexadecimal digits. Throws FileError.
std::string sha256Hex(const std::filesystem::path& file);

// Whether the file's digest is the one a subresource-integrity text ("sha512-<base64>" or
// "sha256-<base64>") names. Throws FileError, or BrowserAutomationRuntimeError for an integrity
// text of another form.
bool matchesIntegrity(const std::filesystem::path& file, const std::string& integrity);

}  // namespace vexelo
