#pragma once

// The package's "agent-session.json" kept in step with the project after the agent clock offset
// changed: the project re-times its agent events, and the session file must say the same, since
// reopening the package reads the alignment from it.

#include <filesystem>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// Rewrites the session file of the package at `packageFolder` with the project's clock offset
// and agent events, keeping every other field as the file had it. A package without a session
// file is left without one. A file that cannot be read, decoded or written stays as it was; the
// failure is logged, since the edit itself already happened.
void syncAgentSessionFile(const std::filesystem::path& packageFolder,
                          const TimelineProject& project);

}  // namespace vexelo
