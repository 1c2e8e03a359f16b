/*
 * Runs xdg-open and xdg-mime as child processes and turns their outcome into one reply.
 * runForReply() starts a program and answers on the first of three events: a failed start, its
 * end, or the settle timer. openWithDesktop() words that outcome for the user, and
 * openFolderInFileManager() first asks xdg-mime for a folder handler and goes on to
 * openWithDesktop() only if one is named.
 */
#include "Vexelo/Platform/Desktop/DesktopOpen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace vexelo {

namespace {

// xdg-open's documented exit statuses.
std::string statusMeaning(int status) {
    switch (status) {
        case 1:
            return "it was called wrongly";
        case 2:
            return "the file does not exist";
        case 3:
            return "no program to open it was found";
        case 4:
            return "the program that should open it failed";
        default:
            return "it failed";
    }
}

// The first line of what a program wrote, at most a line's length.
std::string firstLine(const QByteArray& text) {
    // Trimmed before the cut, so leading blank lines do not give an empty result: "\nno
    // handler\nmore" becomes "no handler".
    QString line = QString::fromUtf8(text).trimmed();
    line = line.left(line.indexOf(QLatin1Char('\n')) < 0 ? line.size()
                                                         : line.indexOf(QLatin1Char('\n')));
    return line.left(200).trimmed().toStdString();
}

// Runs `program` detached from the caller: the reply comes once, when it ends or has run for
// `settle` (it then keeps running, owned by the application, until it ends).
void runForReply(const QString& program, const QStringList& arguments, QObject* context,
                 std::chrono::milliseconds settle,
                 std::function<void(std::optional<int> status, QByteArray out, QByteArray err,
                                    std::optional<std::string> startFailure)>
                     reply) {
    // Owned by the application rather than by `context`, so the program can outlive the object
    // that asked for it.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Shared because the handlers below hold copies of `answer`, and all of them must see the same
    // flag for the reply to come once.
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    auto answer = [=](std::optional<int> status, std::optional<std::string> startFailure) {
        if (*answered) return;
        *answered = true;
        // The reply is dropped once `context` is destroyed. A null `context` looks the same here,
        // so callers must pass a live object.
        if (!guard) return;
        reply(status, status ? process->readAllStandardOutput() : QByteArray(),
              status ? process->readAllStandardError() : QByteArray(), std::move(startFailure));
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [=](QProcess::ProcessError e) {
        // Only a failed start is handled here, since finished() does not follow it; after a crash
        // finished() does come and gives the answer.
        if (e == QProcess::FailedToStart) {
            answer(std::nullopt, program.toStdString() + " is not installed");
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process,
                     [=](int code, QProcess::ExitStatus exit) {
                         // The exit code means nothing after a crash, so 4 stands in and is worded
                         // as a failed program.
                         answer(exit == QProcess::NormalExit ? code : 4, std::nullopt);
                         process->deleteLater();
                     });
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    // Still running after the settle time counts as status 0; the process is left alone, and its
    // later end only deletes it.
    QObject::connect(timer, &QTimer::timeout, process, [=] { answer(0, std::nullopt); });
    process->start(program, arguments);
    timer->start(int(settle.count()));
}

}  // namespace

void openWithDesktop(const QString& target, QObject* context, DesktopOpenReply reply,
                     const DesktopOpenPrograms& programs) {
    runForReply(
        programs.xdgOpen, {target}, context, programs.settleTime,
        [target, reply = std::move(reply)](std::optional<int> status, QByteArray, QByteArray err,
                                           std::optional<std::string> startFailure) {
            if (!reply) return;
            // Tested first because the status is empty after a failed start, and the code below
            // dereferences it.
            if (startFailure) {
                reply("Nothing could open " + target.toStdString() + ": " + *startFailure + ".");
                return;
            }
            if (status == 0) {
                reply(std::nullopt);
                return;
            }
            std::string why = "The desktop could not open " + target.toStdString() +
                              " (xdg-open: " + statusMeaning(*status) + ", status " +
                              std::to_string(*status) + ")";
            if (const std::string said = firstLine(err); !said.empty()) why += ": " + said;
            reply(why + ".");
        });
}

void openFolderInFileManager(const QString& folder, QObject* context, DesktopOpenReply reply,
                             const DesktopOpenPrograms& programs) {
    runForReply(
        programs.xdgMime,
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")},
        context, programs.settleTime,
        [folder, context, reply = std::move(reply), programs](
            std::optional<int> status, QByteArray out, QByteArray,
            std::optional<std::string> startFailure) {
            // Status 0 with nothing printed also means that no handler is set, so the output is
            // checked as well.
            if (startFailure || status != 0 || QString::fromUtf8(out).trimmed().isEmpty()) {
                if (reply)
                    reply("No file manager is set up to open folders on this desktop, so " +
                          folder.toStdString() + " was not shown.");
                return;
            }
            // `context` still exists here, as runForReply() checks it before replying. The second
            // program has its own settle time, so with the default 3 s success may take about 6 s
            // to report.
            openWithDesktop(folder, context, reply, programs);
        });
}

}  // namespace vexelo
