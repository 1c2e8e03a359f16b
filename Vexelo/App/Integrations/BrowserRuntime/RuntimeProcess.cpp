/*
 * Runs a child process to its end on the calling thread and uses that to ask a Node binary for its
 * version. Both runtime checks go from cheap to costly and start the binary last, after its header
 * has named the right processor. verifyInstalledRuntime() also compares the digest first, so a
 * file whose contents changed is never started by it, and rewords what it catches from the header
 * and version steps as a difference from the installed runtime.
 */
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeProcess.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeError.h"
#include "Vexelo/App/Integrations/BrowserRuntime/NodeExecutableValidation.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeFileDigest.h"

namespace vexelo {

RuntimeProcessOutput runProcessWithTimeLimit(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             std::chrono::milliseconds timeLimit,
                                             const std::filesystem::path& workingFolder) {
    QProcess process;
    QStringList list;
    for (const auto& argument : arguments) list << QString::fromStdString(argument);
    if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A child that reads its standard input gets end of file at once instead of waiting for input
    // until the time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(program), list);
    const std::string name = std::filesystem::path(program).filename().string();
    if (!process.waitForStarted(int(timeLimit.count())))
        throw BrowserAutomationRuntimeError("Could not start " + name + ": " +
                                            process.errorString().toStdString() + ".");
    if (!process.waitForFinished(int(timeLimit.count()))) {
        process.kill();
        // Waits without a limit for the killed child to be gone, so that the QProcess is not
        // destroyed while its child still runs.
        process.waitForFinished(-1);
        throw BrowserAutomationRuntimeError(name + " did not finish within " +
                                            durationText(timeLimit) + ".");
    }
    RuntimeProcessOutput output{QString::fromUtf8(process.readAllStandardOutput()).toStdString(),
                                QString::fromUtf8(process.readAllStandardError()).toStdString()};
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw BrowserAutomationRuntimeError(
            QString::fromStdString(output.standardError).trimmed().toStdString());
    return output;
}

// The output is trimmed because node ends the line with a newline: "v1.2.3\n" matches the expected
// version "1.2.3". Any further text makes the comparison fail.
void validateRuntime(const std::filesystem::path& node, const std::string& expectedVersion,
                     const std::string& expectedArchitecture, std::chrono::milliseconds timeLimit) {
    validateNodeExecutableFile(node, expectedArchitecture);
    const auto output = runProcessWithTimeLimit(node.string(), {"--version"}, timeLimit);
    const std::string reported =
        QString::fromStdString(output.standardOutput).trimmed().toStdString();
    if (reported != "v" + expectedVersion)
        throw BrowserAutomationRuntimeError("The downloaded Node executable reports version \"" +
                                            reported + "\" instead of " + expectedVersion + ".");
}

void verifyInstalledRuntime(const BrowserAutomationRuntimeDescriptor& descriptor,
                            const std::string& architecture, std::chrono::milliseconds timeLimit) {
    const std::filesystem::path node = descriptor.nodePath;
    // Returns the exception instead of throwing it, so each `throw` stays visible where the check
    // fails.
    const auto differs = [](const std::string& what) {
        return BrowserAutomationRuntimeError(
            "The installed Node runtime is not the one Vexelo installed: " + what +
            ". Install it again or remove it.");
    };
    if (!isExecutableRegularFile(node)) throw differs("it is not an executable file");
    std::string built;
    // The messages of elfArchitecture() speak of a downloaded executable, which would mislead for
    // an installed one, so they are replaced.
    try {
        built = elfArchitecture(node);
    } catch (const BrowserAutomationRuntimeError&) {
        throw differs("it is not a program for this computer");
    }
    if (built != architecture) throw differs("it is built for another processor (" + built + ")");
    if (sha256Hex(node) != descriptor.nodeSHA256)
        throw differs("its contents changed after it was installed");
    std::string reported;
    // A failed start, a timeout and a failing exit all arrive here as the same exception type, and
    // its text is kept in brackets.
    try {
        reported =
            QString::fromStdString(
                runProcessWithTimeLimit(node.string(), {"--version"}, timeLimit).standardOutput)
                .trimmed()
                .toStdString();
    } catch (const BrowserAutomationRuntimeError& error) {
        throw differs(std::string("it does not run (") + error.what() + ")");
    }
    // A program that is not node may say anything: its first line is enough to tell.
    reported = reported.substr(0, std::min(reported.find('\n'), std::size_t{60}));
    // At most 60 characters of the first line are left, which also bounds the error text. With
    // version "1.2.3", an output of "v1.2.3\nmore" passes.
    if (reported != "v" + descriptor.version)
        throw differs("it reports version \"" + reported + "\" instead of " + descriptor.version);
}

}  // namespace vexelo
