/*
 * Installs, checks, switches and removes a private Node.js runtime without blocking the main
 * thread. Each public operation copies what it needs, posts a job to a worker object on its own
 * thread, and posts the outcome back, where assign() stores it and emits changed(). An install
 * passes through download, integrity check, extraction and validation on the worker, then
 * finishInstall() on the main thread, which posts the record's writing back to the worker.
 * Archives are locked files under a shared name pattern, so a sweep at start can tell abandoned
 * ones from live ones. The manager's fields belong to the main thread, the worker's to its thread.
 */
#include "Vexelo/App/Integrations/BrowserRuntime/InstallingBrowserAutomationRuntimeManager.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeError.h"
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeInspection.h"
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeTexts.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeArchiveExtraction.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeFileDigest.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeProcess.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Platform/Qt/ReplyReadBuffer.h"

namespace vexelo {

namespace fs = std::filesystem;
using State = BrowserAutomationRuntimeState;

namespace {

// What an install hands from one step to the next on the worker thread.
struct InstallJob {
    fs::path home;
    std::string architecture;
    std::string version;
    std::chrono::milliseconds processTimeLimit;
    std::chrono::milliseconds stallLimit;
    // The zeros here are placeholders: install() fills the limits from the environment before the
    // job is posted.
    std::int64_t maximumBytes = 0;
    std::int64_t minimumBytesPerWindow = 0;
    std::chrono::milliseconds rateWindow{0};
    std::function<BrowserAutomationRuntimeRelease(const std::string&)> release;

    BrowserAutomationRuntimeRelease chosen;
    fs::path archive;
    FileDescriptor file;
    std::int64_t received = 0;
    // The value of `received` when the current rate window began; the difference between the two
    // is what this window has brought.
    std::int64_t receivedAtWindowStart = 0;
    // Why the download was aborted by us rather than ended by the network.
    std::optional<std::string> refusal;
    // Kept apart from `refusal` because a cancelled download is reported with an empty message,
    // while a refusal carries a text to show.
    bool cancelled = false;
};

// The most the network may hold for a reply before the worker has written it out: the socket
// waits while this much is unread, so a fast server cannot fill memory.
constexpr qint64 replyBufferBytes = qint64{256} << 10;
// Held on the stack while reading. At 65536 bytes, a full reply buffer of 262144 bytes is written
// out in four reads.
constexpr qint64 readChunkBytes = qint64{64} << 10;

// Takes a file or a whole folder, and a path that does not exist is no error. Failures are
// swallowed because this cleans up after an outcome that is already decided and must not replace
// its message.
void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Whether all of `data` went into the file.
bool writeAll(const FileDescriptor& file, const char* bytes, qint64 size) {
    // write() may take less than it was given: if 40000 of 65536 bytes go in, the loop comes round
    // for the other 25536. An interrupted call is repeated. On false, errno is still the one
    // write() set, and the caller puts it in its message.
    qint64 left = size;
    while (left > 0) {
        const ssize_t n = ::write(file.get(), bytes, std::size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes += n;
        left -= n;
    }
    return true;
}

}  // namespace

// What a finished download hands to finishInstall(): the extracted node, its folder, and the
// archive, which stays on disk until the record has been written or has failed to be.
struct InstallingBrowserAutomationRuntimeManager::Staged {
    fs::path node;
    fs::path runtimeFolder;
    fs::path archive;
    std::string architecture;
    std::string nodeSHA256;
    std::optional<std::int64_t> nodeSize;
};

// Lives on the manager's thread and does its work there, so its fields need no lock. A download
// does not occupy that thread from start to end: it waits in the event loop between network
// signals, which lets a posted cancel() or another job run in the meantime.
class InstallingBrowserAutomationRuntimeManager::Worker : public QObject {
public:
    template <class Job>
    void post(Job job) {
        // Queued, so the caller does not wait, and jobs start in the order they were posted.
        QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
    }

    // Aborts a download under way; what the aborted install made is deleted, and nothing more
    // is reported.
    void shutdown() {
        // Set before the abort, because abort() can run the finished handler before it returns,
        // and that handler reads this flag to decide whether to report anything. The network
        // manager is deleted here because it was created on this thread; the replies it owns go
        // with it.
        m_stopping = true;
        if (m_reply) m_reply->abort();
        delete m_network;
        m_network = nullptr;
    }

    // Stops the download under way, if one is; its end then reports `cancelled`.
    void cancel() {
        // Once the download has ended there is no job any more, so a cancel that arrives during or
        // after the verification changes nothing and the install runs on to its own outcome.
        if (!m_job || !m_reply) return;
        // Must come before the abort: the finished handler may run inside abort(), reads this
        // flag, and clears m_job.
        m_job->cancelled = true;
        m_reply->abort();
    }

    // verifyInstalledRuntime, skipped while the node's file is the one it last passed.
    // What tells the node's file from another: its path, the record's digest and version, and
    // the file's inode, size and time.
    static std::string nodeIdentity(const BrowserAutomationRuntimeDescriptor& descriptor) {
        struct stat info {};
        // A file that cannot be examined gets the empty identity, which knownGood() does not
        // accept as a match.
        if (::stat(descriptor.nodePath.c_str(), &info) != 0) return {};
        return descriptor.nodePath + "|" + descriptor.nodeSHA256 + "|" + descriptor.version + "|" +
               std::to_string(info.st_ino) + "|" + std::to_string(info.st_size) + "|" +
               std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    }
    // Whether the node is the file verifyNode last passed.
    bool knownGood(const BrowserAutomationRuntimeDescriptor& descriptor) const {
        const std::string identity = nodeIdentity(descriptor);
        return !identity.empty() && identity == m_verifiedNode;
    }
    // verifyInstalledRuntime, remembered while the node's file stays the same.
    void verifyNode(const BrowserAutomationRuntimeDescriptor& descriptor,
                    const std::string& architecture, std::chrono::milliseconds timeLimit) {
        // Taken before the check: if the file is replaced while the check runs, the remembered
        // identity is the old file's and the new one will be checked in its turn.
        const std::string identity = nodeIdentity(descriptor);
        // Cleared first, so that a check that throws leaves nothing remembered and the next
        // refresh checks again.
        m_verifiedNode.clear();
        verifyInstalledRuntime(descriptor, architecture, timeLimit);
        m_verifiedNode = identity;
    }

    // Removes what killed installs left: archives no live download holds locked.
    static void removeAbandonedDownloads(const fs::path& home);

    // Downloads the release into the "BrowserAutomation" folder, then verifies, extracts and
    // validates it; `staged` or `failed` is called on this thread at the end.
    void download(std::shared_ptr<InstallJob> job, std::function<void(Staged)> staged,
                  std::function<void(std::string)> failed);

private:
    void afterDownload(const std::shared_ptr<InstallJob>& job,
                       const std::function<void(Staged)>& staged,
                       const std::function<void(std::string)>& failed);

    // Created by the first download rather than with the worker, so that it belongs to the
    // worker's thread and not to the thread that constructed the worker.
    QNetworkAccessManager* m_network = nullptr;
    // Becomes null by itself when the finished reply is deleted, so cancel() and shutdown() do not
    // reach a dead object.
    QPointer<QNetworkReply> m_reply;
    // Set from the start of the request until its finished handler; cancel() takes it as the sign
    // that there is something to stop.
    std::shared_ptr<InstallJob> m_job;
    // The identity of the node that last passed verifyNode(), or empty when none has.
    std::string m_verifiedNode;
    bool m_stopping = false;
};

namespace {

// createLockedArchive() builds names from these two and removeAbandonedDownloads() recognises them
// by the same two, so both must keep using them.
constexpr std::string_view downloadPrefix = "download-";
constexpr std::string_view downloadSuffix = ".tar.gz";

// A new archive file, locked for as long as the download holds it. A sweep may remove the name
// between its creation and the lock: then another name is taken.
FileDescriptor createLockedArchive(const fs::path& folder, fs::path& archive) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        archive = folder / (std::string(downloadPrefix) + Uuid::random().uuidString() +
                            std::string(downloadSuffix));
        // O_EXCL refuses a name that already exists instead of writing into it. O_CLOEXEC matters
        // for the lock: a child process that inherited the descriptor would keep the file locked
        // after the download let go of it.
        FileDescriptor file(::open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!file.valid())
            throw FileError("Could not create " + archive.string() + ": " + std::strerror(errno) +
                            ".");
        struct stat opened {};
        // The lock waits while a sweep holds the file. If that sweep then removed the name, the
        // open file has no links left and would vanish once closed, so a link count of zero sends
        // the loop on to a fresh name.
        if (::flock(file.get(), LOCK_EX) == 0 && ::fstat(file.get(), &opened) == 0 &&
            opened.st_nlink > 0)
            return file;
    }
    throw FileError("Could not lock a download file in " + folder.string() + ".");
}

}  // namespace

void InstallingBrowserAutomationRuntimeManager::Worker::removeAbandonedDownloads(
    const fs::path& home) {
    if (home.empty()) return;
    std::error_code error;
    // With an error code given, a folder that does not exist yet yields no items instead of
    // throwing, which is the normal case before a first install.
    for (const auto& item : fs::directory_iterator(browserAutomationDirectory(home), error)) {
        const std::string name = item.path().filename().string();
        // The prefix has 9 characters and the suffix 7, so a name must be longer than 16 to have
        // something between them. The test also keeps the subtraction below from wrapping round on
        // short names.
        if (name.size() <= downloadPrefix.size() + downloadSuffix.size() ||
            name.compare(0, downloadPrefix.size(), downloadPrefix) != 0 ||
            name.compare(name.size() - downloadSuffix.size(), downloadSuffix.size(),
                         downloadSuffix) != 0)
            continue;
        // The name alone does not show what the item is. O_NOFOLLOW makes the open fail on a
        // symbolic link, and O_NONBLOCK keeps a named pipe from holding up the worker; whatever
        // else is not a regular file is passed over next.
        FileDescriptor file(
            ::open(item.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // A download under way, of this program or another, holds its file locked.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        ::unlink(item.path().c_str());
    }
}

// Prepares the file and the request, then returns; the rest happens in the reply's signal
// handlers. They share the job, which therefore lives as long as one of them does.
void InstallingBrowserAutomationRuntimeManager::Worker::download(
    std::shared_ptr<InstallJob> job, std::function<void(Staged)> staged,
    std::function<void(std::string)> failed) {
    try {
        // Calling an empty function would throw too, but with a text that tells the user nothing.
        if (!job->release)
            throw BrowserAutomationRuntimeError("No runtime release is known to this manager.");
        // May block this thread for a while, since finding the registry can mean running npm.
        job->chosen = job->release(job->architecture);
        const fs::path folder = browserAutomationDirectory(job->home);
        std::error_code error;
        fs::create_directories(folder, error);
        // The error code decides, not the return value, which is also false when the folder was
        // already there.
        if (error)
            throw FileError("Could not create " + folder.string() + ": " + error.message() + ".");
        job->file = createLockedArchive(folder, job->archive);
    } catch (const std::exception& failure) {
        failed(failure.what());
        return;
    }
    if (!m_network) m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(QString::fromStdString(job->chosen.archiveURL)));
    // Qt aborts the reply itself when nothing is transferred for this long, and the finished
    // handler then sees OperationCanceledError.
    request.setTransferTimeout(int(job->stallLimit.count()));
    QNetworkReply* reply = m_network->get(request);
    // Whatever the archive's size, no more of it waits in memory than this.
    boundReplyReadBuffer(reply, replyBufferBytes);
    m_reply = reply;
    m_job = job;
    const auto tooLarge = [job] {
        return "The runtime archive is larger than " + fileSizeText(job->maximumBytes) + ".";
    };
    // A declared size past the cap is refused before its first byte.
    connect(reply, &QNetworkReply::metaDataChanged, this, [job, reply, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A server need not declare a length; without one, the count kept while reading enforces
        // the same cap.
        if (!job->refusal && length.isValid() && length.toLongLong() > job->maximumBytes) {
            job->refusal = tooLarge();
            reply->abort();
        }
    });
    // Moves what has arrived into the archive. Called for each readyRead and once more at the end,
    // it does nothing after a refusal, a cancel or an abort that closed the reply.
    auto take = [job, reply, tooLarge] {
        if (job->refusal || job->cancelled || !reply->isOpen()) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A reply without an HTTP status is read as it is. With one, only 200 will do, so that an
        // error page is not written out as if it were the archive.
        if (status.isValid() && status.toInt() != 200) {
            job->refusal = "Download failed with HTTP " + std::to_string(status.toInt()) + ".";
        } else {
            char chunk[readChunkBytes];
            while (!job->refusal) {
                const qint64 n = reply->read(chunk, sizeof chunk);
                if (n <= 0) break;
                // Counted before writing, so the chunk that crosses the cap stays out of the file:
                // with a cap of 100, 90 received and 20 more read, the count becomes 110 and the
                // archive stays at 90.
                job->received += n;
                if (job->received > job->maximumBytes)
                    job->refusal = tooLarge();
                else if (!writeAll(job->file, chunk, n))
                    job->refusal = "Could not write " + job->archive.string() + ": " +
                                   std::strerror(errno) + ".";
            }
        }
        // This may run the finished handler at once, which calls this function again; the refusal
        // already set makes that inner call return immediately.
        if (job->refusal) reply->abort();
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    // A window of zero turns the rate check off. The timer is the reply's child and ends with it.
    if (job->rateWindow.count() > 0) {
        auto* pace = new QTimer(reply);
        pace->setInterval(int(job->rateWindow.count()));
        connect(pace, &QTimer::timeout, reply, [job, reply] {
            if (job->refusal || job->cancelled) return;
            // With the defaults, a window of 30 seconds must bring 262144 bytes. If the count went
            // from 800000 to 1000000, only 200000 arrived and the download is refused.
            if (job->received - job->receivedAtWindowStart < job->minimumBytesPerWindow) {
                job->refusal = "The download was too slow: less than " +
                               fileSizeText(job->minimumBytesPerWindow) + " arrived in " +
                               durationText(job->rateWindow) +
                               ". Check the connection and try again.";
                reply->abort();
            }
            job->receivedAtWindowStart = job->received;
        });
        pace->start();
    }
    connect(reply, &QNetworkReply::finished, this, [this, job, reply, take, staged, failed] {
        // Drains what is still buffered before the reply is judged; the last bytes, or an HTTP
        // error status, may not have been handled yet.
        take();
        // Deferred because this code runs inside one of the reply's own signals.
        reply->deleteLater();
        job->file.reset();
        m_job.reset();
        // Tested first: the manager is being destroyed, so neither callback may be called.
        if (m_stopping) {
            removeQuietly(job->archive);
            return;
        }
        if (job->cancelled) {
            removeQuietly(job->archive);
            failed({});
            return;
        }
        // Our own refusal goes first, since aborting for it also leaves OperationCanceledError on
        // the reply. With refusals and cancels ruled out, that error comes from the transfer
        // timeout.
        std::optional<std::string> failure = job->refusal;
        if (!failure && reply->error() == QNetworkReply::OperationCanceledError)
            failure =
                "The download stopped: nothing arrived for " + durationText(job->stallLimit) + ".";
        else if (!failure && reply->error() != QNetworkReply::NoError)
            failure = reply->errorString().toStdString();
        if (failure) {
            removeQuietly(job->archive);
            failed(*failure);
            return;
        }
        afterDownload(job, staged, failed);
    });
}

// Runs within the finished handler and keeps the worker busy until it is through; jobs posted
// meanwhile wait. It ends by calling exactly one of `staged` and `failed`.
void InstallingBrowserAutomationRuntimeManager::Worker::afterDownload(
    const std::shared_ptr<InstallJob>& job, const std::function<void(Staged)>& staged,
    const std::function<void(std::string)>& failed) {
    try {
        // Comes before the extraction, so nothing is unpacked or run from an archive that does not
        // match the release's digest.
        if (!matchesIntegrity(job->archive, job->chosen.integrity))
            throw BrowserAutomationRuntimeError("Downloaded runtime failed its integrity check.");
    } catch (const std::exception& failure) {
        removeQuietly(job->archive);
        failed(failure.what());
        return;
    }
    // The random part gives each install a folder of its own, so installing the same version again
    // leaves the runtime on record untouched until the new one replaces it.
    const fs::path runtimeFolder = job->archive.parent_path() /
                                   ("runtime-" + job->version + "-" + Uuid::random().uuidString());
    std::error_code error;
    // False without an error means that the folder already existed; that counts as a failure too,
    // because this install must not share a folder or later delete one it did not make.
    if (!fs::create_directory(runtimeFolder, error)) {
        removeQuietly(job->archive);
        failed("Could not create " + runtimeFolder.string() + ": " +
               (error ? error.message() : "it exists") + ".");
        return;
    }
    try {
        // Only the agent's own account may change what it runs.
        fs::permissions(runtimeFolder, fs::perms(0755));
        const fs::path node = runtimeFolder / "node";
        extractRuntimeMember(job->archive, job->chosen.archiveRoot + "/bin/node", node);
        // Needed before the validation, which runs the file.
        fs::permissions(node, fs::perms(0755));
        validateRuntime(node, job->version, job->chosen.architecture, job->processTimeLimit);
        // The architecture passed on is the one the release names, not the machine name it was
        // looked up by.
        Staged result{
            node,          runtimeFolder, job->archive, job->chosen.architecture, sha256Hex(node),
            fileSize(node)};
        staged(std::move(result));
    } catch (const std::exception& failure) {
        removeQuietly(runtimeFolder);
        removeQuietly(job->archive);
        failed(failure.what());
    }
}

InstallingBrowserAutomationRuntimeManager::InstallingBrowserAutomationRuntimeManager(
    BrowserAutomationRuntimeEnvironment environment, QObject* parent)
    : m_environment(std::move(environment)) {
    setParent(parent);
    if (!m_environment.now) m_environment.now = [] { return Date::now(); };
    m_thread.setObjectName(QStringLiteral("com.kelvar.BrowserAutomationRuntime"));
    // Has no parent, because Qt does not move an object that has one to another thread.
    m_worker = new Worker;
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // Posted first, so the sweep is over before the first refresh or install begins.
    m_worker->post([home = m_environment.home] { Worker::removeAbandonedDownloads(home); });
}

InstallingBrowserAutomationRuntimeManager::~InstallingBrowserAutomationRuntimeManager() {
    Worker* worker = m_worker;
    // Waits until the jobs posted earlier have run and the worker has shut down, so destruction
    // can take as long as a check in progress. It must not happen on the worker's own thread,
    // which would then wait for itself.
    QMetaObject::invokeMethod(
        worker, [worker] { worker->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Deleted after the thread has ended, when nothing can be running in the worker any more.
    delete m_worker;
}

// The one place that stores a whole outcome. Since a running install overrides the state, code
// that ends an install has to clear m_installing before calling this.
void InstallingBrowserAutomationRuntimeManager::assign(
    State newState, std::optional<BrowserAutomationRuntimeDescriptor> newDescriptor,
    std::optional<std::string> newMessage, std::optional<std::int64_t> newSize) {
    // While an install runs, the row keeps showing it.
    if (m_installing) newState = State::of(State::Kind::downloading);
    // Compared before the values are overwritten, and signalled after all four are in place, so
    // listeners see a consistent set and are not woken for nothing.
    const bool differs = newState != state || newDescriptor != descriptor ||
                         newMessage != lastMessage || newSize != m_nodeSize;
    state = std::move(newState);
    descriptor = std::move(newDescriptor);
    lastMessage = std::move(newMessage);
    m_nodeSize = newSize;
    if (differs) Q_EMIT changed();
}

// Inspects what is on disk and reports it in one or two steps. The environment's values are copied
// here, on the main thread; lastMessage is read when the outcome comes back, so a text set in
// between is kept.
void InstallingBrowserAutomationRuntimeManager::refresh(std::function<void()> done) {
    const fs::path home = m_environment.home;
    const std::string architecture = m_environment.architecture();
    const std::string version = m_environment.runtimeVersion;
    const auto timeLimit = m_environment.processTimeLimit;
    Worker* worker = m_worker;
    m_worker->post([this, worker, home, architecture, version, timeLimit, done] {
        auto inspection = inspectBrowserAutomationRuntime(home, architecture, version);
        // The node on record is checked as the install checked it; while its file is the one
        // last found good, once is enough. The check reads the whole node and runs it, so the
        // row first shows what the record says, then what the check found.
        if (inspection.descriptor &&
            (inspection.state.kind == State::Kind::installed ||
             inspection.state.kind == State::Kind::updateRequired) &&
            !worker->knownGood(*inspection.descriptor)) {
            QMetaObject::invokeMethod(
                this,
                [this, inspection] {
                    assign(inspection.state, inspection.descriptor, lastMessage,
                           inspection.nodeSize);
                },
                Qt::QueuedConnection);
            try {
                worker->verifyNode(*inspection.descriptor, architecture, timeLimit);
            } catch (const std::exception& error) {
                // Only the state changes: the descriptor stays, so remove() still knows which node
                // a broken installation has.
                inspection.state = State::failed(error.what());
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, inspection, done] {
                assign(inspection.state, inspection.descriptor, lastMessage, inspection.nodeSize);
                if (done) done();
            },
            Qt::QueuedConnection);
    });
}

void InstallingBrowserAutomationRuntimeManager::setEnabled(bool enabled,
                                                           std::function<void()> done) {
    // A removal on its way would be undone by writing the descriptor again.
    if (!descriptor || m_pendingRemovals > 0) {
        if (done) done();
        return;
    }
    // The change is made to a copy. The manager's own descriptor follows once the file has been
    // written, so after a failed write it still shows the old setting.
    BrowserAutomationRuntimeDescriptor copy = *descriptor;
    copy.enabled = enabled;
    const fs::path home = m_environment.home;
    m_worker->post([this, home, copy, done] {
        std::optional<std::string> failure;
        try {
            writeBrowserAutomationDescriptor(home, copy);
        } catch (const std::exception& error) {
            failure = std::string("Could not update Browser Automation: ") + error.what();
        }
        QMetaObject::invokeMethod(
            this,
            [this, copy, failure, done] {
                if (failure)
                    assign(State::failed(*failure), descriptor, lastMessage, m_nodeSize);
                else
                    assign(State::installed(copy.enabled), copy,
                           copy.enabled ? "Browser Automation is enabled."
                                        : "Browser Automation is disabled.",
                           m_nodeSize);
                if (done) done();
            },
            Qt::QueuedConnection);
    });
}

void InstallingBrowserAutomationRuntimeManager::remove(std::function<void()> done) {
    const std::optional<std::string> node =
        descriptor ? std::optional<std::string>(descriptor->nodePath) : std::nullopt;
    const fs::path home = m_environment.home;
    // A count rather than a flag, because several removals may be queued; setEnabled() stays shut
    // until the last of them has reported back, whether it succeeded or failed.
    ++m_pendingRemovals;
    m_worker->post([this, home, node, done] {
        std::optional<std::string> failure;
        try {
            if (home.empty()) throw FileError("the home folder is not known.");
            removeBrowserAutomationRuntime(home, node);
        } catch (const std::exception& error) {
            failure = std::string("Could not remove Browser Automation: ") + error.what();
        }
        QMetaObject::invokeMethod(
            this,
            [this, failure, done] {
                --m_pendingRemovals;
                if (failure)
                    assign(State::failed(*failure), descriptor, lastMessage, m_nodeSize);
                else
                    assign(State::of(State::Kind::notInstalled), std::nullopt,
                           "Removed Browser Automation.", std::nullopt);
                if (done) done();
            },
            Qt::QueuedConnection);
    });
}

void InstallingBrowserAutomationRuntimeManager::install(std::function<void()> done) {
    // A call during a running install is ignored and its `done` is not called. The state is tested
    // as well because after a cancel m_installing is already false while the row still shows the
    // download, until the refresh has looked at the disk.
    if (m_installing || state.kind == State::Kind::downloading) return;
    m_installing = true;
    m_cancelling = false;
    m_installDone = std::move(done);
    // The old descriptor and size stay in place, so finishInstall() can find the runtime it
    // replaces.
    assign(State::of(State::Kind::downloading), descriptor, std::nullopt, m_nodeSize);

    auto job = std::make_shared<InstallJob>();
    job->home = m_environment.home;
    job->architecture = m_environment.architecture();
    job->version = m_environment.runtimeVersion;
    job->processTimeLimit = m_environment.processTimeLimit;
    job->stallLimit = m_environment.downloadStallLimit;
    job->maximumBytes = m_environment.maximumArchiveBytes;
    job->minimumBytesPerWindow = m_environment.minimumDownloadBytesPerWindow;
    job->rateWindow = m_environment.downloadRateWindow;
    job->release = m_environment.release;
    m_worker->post([this, job] {
        if (job->home.empty()) {
            // Goes through the queue like the other failures, so `done` is not called before
            // install() has returned.
            QMetaObject::invokeMethod(
                this, [this] { failInstall("The home folder is not known (HOME is not set)."); },
                Qt::QueuedConnection);
            return;
        }
        m_worker->download(
            job,
            [this](Staged staged) {
                QMetaObject::invokeMethod(
                    this, [this, staged] { finishInstall(staged); }, Qt::QueuedConnection);
            },
            [this](std::string message) {
                QMetaObject::invokeMethod(
                    this, [this, message] { failInstall(message); }, Qt::QueuedConnection);
            });
    });
}

void InstallingBrowserAutomationRuntimeManager::finishInstall(const Staged& staged) {
    // Read now rather than when the install began, since a refresh or removal may have changed the
    // descriptor during the download.
    const std::optional<std::string> previous =
        descriptor ? std::optional<std::string>(descriptor->nodePath) : std::nullopt;
    // The new record starts disabled, even when the runtime it replaces was enabled.
    const BrowserAutomationRuntimeDescriptor fresh{m_environment.runtimeVersion,
                                                   browserAutomationProtocolVersion,
                                                   staged.architecture,
                                                   staged.node.string(),
                                                   false,
                                                   m_environment.now(),
                                                   staged.nodeSHA256};
    const fs::path home = m_environment.home;
    m_worker->post([this, home, staged, fresh, previous] {
        try {
            writeBrowserAutomationDescriptor(home, fresh);
        } catch (const std::exception& error) {
            // Without a record nothing would refer to the new runtime, so it goes, and the
            // previous one is left on disk.
            removeQuietly(staged.runtimeFolder);
            removeQuietly(staged.archive);
            const std::string message = error.what();
            QMetaObject::invokeMethod(
                this, [this, message] { failInstall(message); }, Qt::QueuedConnection);
            return;
        }
        // The replaced runtime goes only once the new one is on record.
        if (previous) {
            const fs::path old = fs::path(*previous).parent_path();
            // The old path comes from a stored record, so its folder is deleted only if it is
            // recognised as an installed runtime and is not the new one. Both paths are normalised
            // first, so that "a/./b" and "a/b" count as the same folder.
            if (old.lexically_normal() != staged.runtimeFolder.lexically_normal() &&
                isInstalledRuntimeFolder(home, old))
                removeQuietly(old);
        }
        removeQuietly(staged.archive);
        QMetaObject::invokeMethod(
            this,
            [this, fresh, size = staged.nodeSize] {
                // Cleared before assign(), which would otherwise put the row back to downloading.
                m_installing = false;
                assign(State::installed(false), fresh,
                       "Browser Automation " + fresh.version +
                           " is installed. Enable it when you want agents to control an "
                           "isolated Chromium session.",
                       size);
                endInstall();
            },
            Qt::QueuedConnection);
    });
}

// Only asks for the stop. The install counts as running until the worker reports its end, and
// further calls before then do nothing.
void InstallingBrowserAutomationRuntimeManager::cancelInstall() {
    if (!m_installing || m_cancelling) return;
    m_cancelling = true;
    Worker* worker = m_worker;
    m_worker->post([worker] { worker->cancel(); });
}

void InstallingBrowserAutomationRuntimeManager::failInstall(const std::string& message) {
    m_installing = false;
    // Decided by the flag, not by the message: a failure that arrives after the user asked to stop
    // is shown as a cancel too.
    if (m_cancelling) {
        // Stopped by the user: the row shows what is installed, as before the download.
        m_cancelling = false;
        // Stored directly, because refresh() hands lastMessage back to assign() as it stands.
        lastMessage = "The download was cancelled.";
        // The install's `done` waits for the refresh, so it finds the inspected state and not the
        // interrupted download.
        refresh([this] { endInstall(); });
        return;
    }
    assign(State::failed(message), std::nullopt, std::nullopt, std::nullopt);
    endInstall();
}

void InstallingBrowserAutomationRuntimeManager::endInstall() {
    m_installing = false;
    // The callback is taken out of the member before it runs, so it may call install() again and
    // the callback stored by that call is not lost.
    if (auto done = std::exchange(m_installDone, {})) done();
}

namespace {

// For example "x86_64" or "aarch64"; empty when the system gives no answer.
std::string machineName() {
    utsname names{};
    return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
}

}  // namespace

std::string browserAutomationRegistryAddress(const std::string& configured, const fs::path& home,
                                             const std::string& npmProgram,
                                             std::chrono::milliseconds npmTimeLimit) {
    // A setting of nothing but blanks counts as not set.
    const QString setting = QString::fromStdString(configured).trimmed();
    if (!setting.isEmpty()) return setting.toStdString();
    std::string npmFailure;
    try {
        const auto output =
            runProcessWithTimeLimit(npmProgram, {"config", "get", "registry"}, npmTimeLimit, home);
        const std::string address =
            QString::fromStdString(output.standardOutput).trimmed().toStdString();
        // npm prints "undefined" for a key that has no value. That, like empty output, falls
        // through to the .npmrc file.
        if (!address.empty() && address != "undefined") return address;
    } catch (const std::exception& failure) {
        // Kept rather than reported, because .npmrc may still name a registry; it is added in
        // brackets to the final message if none does.
        npmFailure = failure.what();
    }
    std::error_code error;
    // A missing file is simply not a regular file here, so it leads to the error below and not to
    // an exception from the file system.
    if (fs::is_regular_file(home / ".npmrc", error))
        if (auto address = npmrcRegistry(readFileText(home / ".npmrc", 1 << 20))) return *address;
    throw BrowserAutomationRuntimeError(
        "Vexelo could not find the npm registry to download the runtime from: set registry in "
        "~/.npmrc or install npm" +
        (npmFailure.empty() ? std::string(".") : " (" + npmFailure + ")."));
}

BrowserAutomationRuntimeEnvironment BrowserAutomationRuntimeEnvironment::application() {
    BrowserAutomationRuntimeEnvironment environment;
    // $HOME as every program here takes it, never the password database's entry.
    if (const char* home = std::getenv("HOME"); home && *home == '/') environment.home = home;
    environment.architecture = [] { return machineName(); };
    // Holds its own copy of the home folder, since it is called later, on the worker thread, after
    // this environment has been moved or copied elsewhere.
    environment.release = [home = environment.home](const std::string& architecture) {
        // Read at each install, so a changed registry setting applies to the next download without
        // a restart.
        const QString configured =
            QSettings().value(QString::fromUtf8(browserAutomationRegistrySettingKey)).toString();
        return defaultRelease(architecture,
                              browserAutomationRegistryAddress(configured.toStdString(), home));
    };
    environment.now = [] { return Date::now(); };
    return environment;
}

}  // namespace vexelo
