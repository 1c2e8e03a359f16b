#pragma once

// Runs an editor's command-line tool as a child process with a time limit, without blocking the
// main thread: the child's output is gathered by the event loop and the result handed to `done`
// there. The child leads a process group of its own, so that a tool that outlives its limit is
// stopped with everything it started.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionError.h"
#include "Vexelo/Foundation/DurationText.h"

class QObject;

namespace vexelo {

struct EditorCommandOutput {
    std::string standardOutput;
    std::string standardError;
};

// The output of a child that exited with status 0, or an error of the process domain: the exit
// status as code and the trimmed standard error (else the standard output) as description; a
// child that could not start, was stopped by a signal or outlived its limit has code -1.
using EditorCommandResult = std::variant<EditorCommandOutput, EditorExtensionError>;

// `environment` is the child's whole environment. `done` is called once, on `owner`'s thread,
// unless `owner` is destroyed first (the child is then stopped).
void runEditorCommand(QObject* owner, const std::filesystem::path& executable,
                      const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      std::chrono::milliseconds timeLimit,
                      std::function<void(EditorCommandResult)> done);

}  // namespace vexelo
