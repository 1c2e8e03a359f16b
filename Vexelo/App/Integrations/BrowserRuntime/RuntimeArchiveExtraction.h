#pragma once

// Takes the one executable out of a verified runtime archive. Nothing else of the archive is
// written: no folder, no link, no other member, so no entry can reach outside the runtime folder.

#include <filesystem>
#include <string>

namespace vexelo {

// Writes the regular-file member `member` ("package/bin/node") of the gzip-compressed tar file
// `archive` to `destination`, a file that must not exist yet, with mode 0700. Throws
// BrowserAutomationRuntimeError when the archive cannot be read, holds an entry with an absolute
// path or a ".." component, lacks the member, or holds it as a link, twice or as anything but a
// regular file; a partial `destination` is removed.
void extractRuntimeMember(const std::filesystem::path& archive, const std::string& member,
                          const std::filesystem::path& destination);

}  // namespace vexelo
