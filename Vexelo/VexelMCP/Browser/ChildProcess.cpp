/*
 * Starts a program with posix_spawn and hands back its process id together with the descriptors
 * for talking to it. The argument list, stream redirections, environment and process group are
 * prepared first, because posix_spawn takes them all in one call. Descriptors opened here are
 * closed again on the side that does not need them, and a failed start is reported as
 * MCPRuntimeError. Waiting for the child and closing the returned descriptors is left to the
 * caller.
 */
#include "Vexelo/VexelMCP/Browser/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Vexelo/VexelMCP/Messages/MCPMessages.h"

extern char** environ;

namespace vexelo {

namespace {

// This process's environment with `overrides` in place of the entries of the same names.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> merged;
    // An entry without '=' counts as a name as a whole, since find then gives npos. With the
    // override "DISPLAY=:1" an inherited "DISPLAY=:0" is left out and the override is appended at
    // the end.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string& override : overrides)
            replaced = replaced || nameOf(override) == nameOf(text);
        if (!replaced) merged.push_back(text);
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

}  // namespace

ChildProcess startChildProcess(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments, ChildStreams streams,
                               const ChildSetting& setting) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, so `all` must not grow or go away before posix_spawn
    // has returned.
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams == ChildStreams::pipes) {
        // Its input is a socket so that a write after it exited fails instead of raising SIGPIPE.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 ||
            ::pipe2(output, O_CLOEXEC) != 0) {
            const int error = errno;
            posix_spawn_file_actions_destroy(&actions);
            throw MCPRuntimeError("Could not start " + program.string() + ": " +
                                  std::strerror(error));
        }
        ::shutdown(input[1], SHUT_RD);
        // The originals are close-on-exec, but a descriptor made by dup2 is not, so the child
        // keeps just the copies on 0 and 1.
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    } else {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO})
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                             fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        // O_NOFOLLOW makes the start fail when the log's path is a symbolic link; a newly created
        // log is readable by this user alone.
        if (setting.errorLog.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, setting.errorLog.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    }
    std::vector<std::string> environment;
    std::vector<char*> envp;
    // An empty envp later selects this process's environment unchanged.
    if (!setting.environment.empty()) {
        environment = mergedEnvironment(setting.environment);
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (setting.ownProcessGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group numbered by the child's own pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so errno is not consulted below.
    const int started = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                                      envp.empty() ? environ : envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held output[1] open, reading output[0] would not reach end of file after
    // the child exits.
    if (streams == ChildStreams::pipes) {
        ::close(input[0]);
        ::close(output[1]);
    }
    if (started != 0) {
        if (streams == ChildStreams::pipes) {
            ::close(input[1]);
            ::close(output[0]);
        }
        throw MCPRuntimeError("Could not start " + program.string() + ": " +
                              std::strerror(started));
    }
    // With nullDevice streams both descriptors are still -1 here.
    return ChildProcess{pid, input[1], output[0]};
}

}  // namespace vexelo
