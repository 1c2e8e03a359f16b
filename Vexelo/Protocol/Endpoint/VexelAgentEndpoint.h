#pragma once

// The folder in which the application publishes what agents need to reach it ("agent-bridge.json",
// the browser automation record and runtime), and the endpoint file in it. Both ends compute the
// place from the user's home folder only: XDG's default data folder under it, never a variable
// such as XDG_DATA_HOME that a client may not pass on to the program it starts.

#include <filesystem>
#include <optional>
#include <string>

namespace vexelo::VexelAgentEndpoint {

// <home>/.local/share/Vexelo/AgentAPI. Not created here.
std::filesystem::path agentAPIDirectory(const std::filesystem::path& home);

// <home>/.local/share/Vexelo/AgentAPI/agent-bridge.json
std::filesystem::path descriptorPath(const std::filesystem::path& home);

// What the bridge answers, with no id, to a connection it turns away before reading its line:
// the request did not run and may be sent again.
inline constexpr const char* bridgeBusyMessage =
    "The Vexelo agent bridge is busy. Try again in a moment.";

// The application's bundle identifier, which names its temporary folder for staged files.
inline constexpr const char* applicationBundleIdentifier = "com.kelvar.Vexelo";

// The temporary folder of the application with this bundle identifier, where it stages the
// snapshots and exports that an agent's program then copies out: <home>/.cache/<bundle>/tmp (the
// user's cache folder, private to the user, never the shared temporary folder). Not created here.
std::filesystem::path containerTemporaryFolder(const std::filesystem::path& home,
                                               const std::string& bundleIdentifier);

// The user's home folder: HOME when it is an absolute path, else the password database's entry
// of the current user; nothing when neither gives one.
std::optional<std::filesystem::path> userHomeDirectory();

}  // namespace vexelo::VexelAgentEndpoint
