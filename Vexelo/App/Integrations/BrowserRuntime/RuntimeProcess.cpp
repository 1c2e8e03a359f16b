#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeProcess.h"

#include <QProcess>
#include <QStringList>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeError.h"
#include "Vexelo/App/Integrations/BrowserRuntime/NodeExecutableValidation.h"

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
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(program), list);
    const std::string name = std::filesystem::path(program).filename().string();
    if (!process.waitForStarted(int(timeLimit.count())))
        throw BrowserAutomationRuntimeError("Could not start " + name + ": " +
                                            process.errorString().toStdString() + ".");
    if (!process.waitForFinished(int(timeLimit.count()))) {
        process.kill();
        process.waitForFinished(-1);
        throw BrowserAutomationRuntimeError(name + " did not finish within " +
                                            durationText(timeLimit) + ".");
    }
    RuntimeProcessOutput output{QString::fromUtf8(process.readAllStandardOutput()).toStdString(),
                                QString::fromUtf8(process.readAllStandardError()).toStdString()};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw BrowserAutomationRuntimeError(
            QString::fromStdString(output.standardError).trimmed().toStdString());
    return output;
}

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

}  // namespace vexelo
