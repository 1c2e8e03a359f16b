#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes through a temporary file in the same folder, flushed to disk and renamed over the
// target, so a reader sees the old file or the new one, never a torn one.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

std::string readFileText(const std::filesystem::path& path);

// The text of a package file: pretty-printed with sorted keys. Non-finite numbers have no
// JSON form and fail with EncodingError naming where they stand.
std::string packageJSONText(const JSON& document);

// Writes a package file atomically; on any failure the previous file stays as it was.
void writePackageJSON(const std::filesystem::path& path, const JSON& document);

}  // namespace vexelo
