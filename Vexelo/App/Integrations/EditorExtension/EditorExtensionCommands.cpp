/*
 * Builds argument lists for running the editor's tool directly, and one line of shell text that
 * does the same install by hand. The lists need no quoting, as an element is one argument whatever
 * it contains; the shell text has its paths quoted by shellQuoted.
 */
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionCommands.h"

#include "Vexelo/App/Integrations/EditorExtension/InstalledExtensionDetection.h"

namespace vexelo {

namespace {

std::vector<std::string> commonArguments(
    const std::optional<std::filesystem::path>& extensionsDirectory,
    const std::filesystem::path& userDataDirectory) {
    // Flag and value are separate elements, so a path with spaces stays whole. Without an
    // extensions folder the flag is left out and the tool picks its own.
    std::vector<std::string> arguments{"--user-data-dir", userDataDirectory.string()};
    if (extensionsDirectory) {
        arguments.push_back("--extensions-dir");
        arguments.push_back(extensionsDirectory->string());
    }
    return arguments;
}

}  // namespace

std::vector<std::string> installArguments(
    const std::filesystem::path& vsix,
    const std::optional<std::filesystem::path>& extensionsDirectory,
    const std::filesystem::path& userDataDirectory) {
    auto arguments = commonArguments(extensionsDirectory, userDataDirectory);
    arguments.insert(arguments.end(), {"--install-extension", vsix.string(), "--force"});
    return arguments;
}

std::vector<std::string> uninstallArguments(
    const std::optional<std::filesystem::path>& extensionsDirectory,
    const std::filesystem::path& userDataDirectory) {
    auto arguments = commonArguments(extensionsDirectory, userDataDirectory);
    arguments.insert(arguments.end(), {"--uninstall-extension", extensionIdentifier});
    return arguments;
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    // it's becomes 'it'\''s', and empty text becomes '', which is still one word.
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string editorExtensionInstallCommand(const std::string& cliPath,
                                          const std::string& extensionDirectoryPath,
                                          const std::string& vsixPath) {
    // `&&` skips the tool when mktemp fails, while `;` runs the removal even after a failed
    // install. $HOME sits in double quotes because the user's shell has to expand it; single
    // quotes would keep it literal.
    return "tmpdir=$(mktemp -d) && " + shellQuoted(cliPath) +
           " --user-data-dir \"$tmpdir\" --extensions-dir \"$HOME/" + extensionDirectoryPath +
           "\" --install-extension " + shellQuoted(vsixPath) + " --force; rm -rf \"$tmpdir\"";
}

}  // namespace vexelo
