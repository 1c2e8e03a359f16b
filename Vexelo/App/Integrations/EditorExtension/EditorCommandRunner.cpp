/*
 * Runs a command-line tool without blocking and hands its result to a callback. QProcess and
 * QTimer signals drive it: each handler shares one RunningCommand, and report() lets just the
 * first outcome through. The tool leads its own process group, so stopping it on timeout or when
 * the owner is destroyed also ends helpers that stayed in that group. It needs a running event
 * loop in the calling thread.
 */
#include "Vexelo/App/Integrations/EditorExtension/EditorCommandRunner.h"

#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace vexelo {

namespace {

// Kept alive by the signal handlers that capture it, and so released once the process object and
// its connections are gone.
struct RunningCommand {
    QProcess* process = nullptr;
    QTimer* limit = nullptr;
    bool timedOut = false;
    bool reported = false;
    std::chrono::milliseconds timeLimit{};
    std::function<void(EditorCommandResult)> done;
};

// A negative pid addresses the whole group, whose id equals the tool's pid because of the
// setpgid() call in the child. The pid is 0 when nothing runs, and kill() with 0 would hit this
// program's own group. The second kill covers a child that has not yet formed its group.
void stopGroup(QProcess& process) {
    const qint64 pid = process.processId();
    if (pid > 0) ::kill(static_cast<pid_t>(-pid), SIGKILL);
    process.kill();
}

void report(const std::shared_ptr<RunningCommand>& command, EditorCommandResult result) {
    if (command->reported) return;
    command->reported = true;
    command->limit->stop();
    // Deleted later, not at once, because this runs inside a signal handler of the very object
    // being deleted.
    command->process->deleteLater();
    command->limit->deleteLater();
    // Moved out before the call, so the record no longer holds the callback and whatever it
    // captured.
    auto done = std::move(command->done);
    if (done) done(std::move(result));
}

EditorExtensionError processError(int code, std::string description) {
    return {editorExtensionProcessErrorDomain, code, std::move(description)};
}

}  // namespace

void runEditorCommand(QObject* owner, const std::filesystem::path& executable,
                      const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      std::chrono::milliseconds timeLimit,
                      std::function<void(EditorCommandResult)> done) {
    auto command = std::make_shared<RunningCommand>();
    command->process = new QProcess(owner);
    command->limit = new QTimer(command->process);
    command->limit->setSingleShot(true);
    command->timeLimit = timeLimit;
    command->done = std::move(done);
    QProcess& process = *command->process;

    QStringList args;
    for (const auto& argument : arguments) args << QString::fromStdString(argument);
    // Starts empty instead of from this program's environment, so a variable the tool needs, such
    // as PATH, must be in `environment`.
    QProcessEnvironment childEnvironment;
    for (const auto& [name, value] : environment)
        childEnvironment.insert(QString::fromStdString(name), QString::fromStdString(value));
    process.setProgram(QString::fromStdString(executable.string()));
    process.setArguments(args);
    process.setProcessEnvironment(childEnvironment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed;
    // setpgid() is one.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    // Only marks the timeout and kills. The result is reported by the finished handler once the
    // process has really ended.
    QObject::connect(command->limit, &QTimer::timeout, &process, [command] {
        command->timedOut = true;
        stopGroup(*command->process);
    });
    QObject::connect(
        &process, &QProcess::errorOccurred, &process, [command](QProcess::ProcessError error) {
            // A tool that never started emits no finished signal, so it is reported here. After a
            // crash finished does follow, and reporting here as well would pre-empt its fuller
            // description.
            if (error != QProcess::FailedToStart) return;
            report(command, processError(-1, command->process->errorString().toStdString()));
        });
    QObject::connect(
        &process, &QProcess::finished, &process,
        [command](int exitCode, QProcess::ExitStatus exitStatus) {
            const QString out = QString::fromUtf8(command->process->readAllStandardOutput());
            const QString err = QString::fromUtf8(command->process->readAllStandardError());
            // Tested first, because a killed tool would otherwise look like one that crashed.
            if (command->timedOut) {
                report(command,
                       processError(-1,
                                    "The editor's command-line tool did not finish "
                                    "within " +
                                        durationText(command->timeLimit) + " and was stopped."));
                return;
            }
            if (exitStatus == QProcess::NormalExit && exitCode == 0) {
                report(command, EditorCommandOutput{out.toStdString(), err.toStdString()});
                return;
            }
            // Some tools print their errors to standard output, so that is used when standard
            // error is blank. Exit code 2 with only "bad flag" on standard output gives code 2 and
            // that text.
            const QString trimmed = err.trimmed();
            std::string description = trimmed.isEmpty() ? out.toStdString() : trimmed.toStdString();
            if (exitStatus != QProcess::NormalExit && description.empty())
                description = "The editor's command-line tool stopped unexpectedly.";
            report(command, processError(exitStatus == QProcess::NormalExit ? exitCode : -1,
                                         std::move(description)));
        });
    // Destroyed with its owner while it runs: the tool and what it started end too.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, &process, [command] {
            if (command->reported) return;
            // Marks the command as reported without calling `done`, so the callback never runs
            // after its owner is gone.
            command->reported = true;
            stopGroup(*command->process);
        });

    process.start();
    if (process.state() == QProcess::NotRunning) return;  // errorOccurred has reported it
    // Gives the tool end of file on its standard input, so it cannot wait for input that will
    // never come.
    process.closeWriteChannel();
    command->limit->start(timeLimit);
}

}  // namespace vexelo
