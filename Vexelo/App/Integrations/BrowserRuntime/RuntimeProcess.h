#pragma once

// Child processes of the runtime's installer, each with a time limit: `node --version` and the
// npm configuration query. For a worker thread: they block until the child ends or its time is
// up, and a child whose time is up is killed.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeDescriptor.h"
#include "Vexelo/Foundation/DurationText.h"

namespace vexelo {

struct RuntimeProcessOutput {
    std::string standardOutput;
    std::string standardError;
};

// Runs `program` with `arguments` in `workingFolder` (none: the caller's). Throws
// BrowserAutomationRuntimeError: the program could not start, did not end within `timeLimit`,
// or ended with a failure (its standard error, trimmed, as the message).
RuntimeProcessOutput runProcessWithTimeLimit(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             std::chrono::milliseconds timeLimit,
                                             const std::filesystem::path& workingFolder = {});

// The file checks of NodeExecutableValidation.h, then `node --version` must print
// "v<expectedVersion>" within `timeLimit`: the file really runs here (its loader and libraries
// are present). Throws BrowserAutomationRuntimeError.
void validateRuntime(const std::filesystem::path& node, const std::string& expectedVersion,
                     const std::string& expectedArchitecture, std::chrono::milliseconds timeLimit);

// What a refresh finds of an installed runtime: its node still the file the install checked (an
// ELF program for `architecture` whose digest is the descriptor's) and reporting the
// descriptor's version. Throws BrowserAutomationRuntimeError saying what differs.
void verifyInstalledRuntime(const BrowserAutomationRuntimeDescriptor& descriptor,
                            const std::string& architecture, std::chrono::milliseconds timeLimit);

}  // namespace vexelo
