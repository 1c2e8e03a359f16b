#pragma once

// Our own shared modules, which hold the libraries the program should not load at its start.
// A module is opened from the program's own installation, never from the working folder or a
// folder named by the environment, and is refused unless it was built from the same interface.

#include <filesystem>
#include <string>

namespace vexelo {

// "lib/vexelo" beside the folder of the running program (<prefix>/bin/Vexelo ->
// <prefix>/lib/vexelo); empty when the program's own path cannot be read.
std::filesystem::path moduleFolder();

// Opens `file` and returns what its function `entrySymbol` gives, once its function `keySymbol`
// has given `interfaceKey`; nothing, with `error` naming the file and the cause, otherwise. The
// module stays loaded for the rest of the process.
void* openModule(const std::filesystem::path& file, const char* keySymbol, const char* entrySymbol,
                 const char* interfaceKey, std::string& error);

}  // namespace vexelo
