#pragma once

// A program started by VexelMCP, with the pipes it was given.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

struct ChildProcess {
    pid_t pid = -1;
    int input = -1;   // writing end of its standard input (a socket: write with send), when piped
    int output = -1;  // reading end of its standard output, when piped
};

enum class ChildStreams {
    pipes,       // standard input and output piped, standard error shared with this process
    nullDevice,  // all three on /dev/null
};

// What a child gets beside its arguments: "NAME=value" entries that replace or add to this
// process's environment, and a file its standard error goes to (with nullDevice streams).
struct ChildSetting {
    std::vector<std::string> environment;
    std::filesystem::path errorLog;
    // A process group of its own, numbered by its pid, so that it and every process it starts
    // can be signalled and awaited together.
    bool ownProcessGroup = false;
};

// Starts the program with the arguments (the program's path is its first argument). Throws
// MCPRuntimeError with the system's description when it cannot be started.
ChildProcess startChildProcess(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments, ChildStreams streams,
                               const ChildSetting& setting = {});

}  // namespace vexelo
