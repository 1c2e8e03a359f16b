#include "Vexelo/App/Integrations/BrowserRuntime/InstallingBrowserAutomationRuntimeManager.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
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
    std::int64_t maximumBytes = 0;
    std::function<BrowserAutomationRuntimeRelease(const std::string&)> release;

    BrowserAutomationRuntimeRelease chosen;
    fs::path archive;
    FileDescriptor file;
    std::int64_t received = 0;
    // Why the download was aborted by us rather than ended by the network.
    std::optional<std::string> refusal;
};

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Whether all of `data` went into the file.
bool writeAll(const FileDescriptor& file, const QByteArray& data) {
    const char* bytes = data.constData();
    qsizetype left = data.size();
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

struct InstallingBrowserAutomationRuntimeManager::Staged {
    fs::path node;
    fs::path runtimeFolder;
    fs::path archive;
    std::string architecture;
    std::string nodeSHA256;
    std::optional<std::int64_t> nodeSize;
};

class InstallingBrowserAutomationRuntimeManager::Worker : public QObject {
public:
    template <class Job>
    void post(Job job) {
        QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
    }

    // Aborts a download under way; what the aborted install made is deleted, and nothing more
    // is reported.
    void shutdown() {
        m_stopping = true;
        if (m_reply) m_reply->abort();
        delete m_network;
        m_network = nullptr;
    }

    // Downloads the release into the "BrowserAutomation" folder, then verifies, extracts and
    // validates it; `staged` or `failed` is called on this thread at the end.
    void download(std::shared_ptr<InstallJob> job, std::function<void(Staged)> staged,
                  std::function<void(std::string)> failed);

private:
    void afterDownload(const std::shared_ptr<InstallJob>& job,
                       const std::function<void(Staged)>& staged,
                       const std::function<void(std::string)>& failed);

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_stopping = false;
};

void InstallingBrowserAutomationRuntimeManager::Worker::download(
    std::shared_ptr<InstallJob> job, std::function<void(Staged)> staged,
    std::function<void(std::string)> failed) {
    try {
        if (!job->release)
            throw BrowserAutomationRuntimeError("No runtime release is known to this manager.");
        job->chosen = job->release(job->architecture);
        const fs::path folder = browserAutomationDirectory(job->home);
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            throw FileError("Could not create " + folder.string() + ": " + error.message() + ".");
        job->archive = folder / ("download-" + Uuid::random().uuidString() + ".tar.gz");
        job->file = FileDescriptor(
            ::open(job->archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!job->file.valid())
            throw FileError("Could not create " + job->archive.string() + ": " +
                            std::strerror(errno) + ".");
    } catch (const std::exception& failure) {
        failed(failure.what());
        return;
    }
    if (!m_network) m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(QString::fromStdString(job->chosen.archiveURL)));
    request.setTransferTimeout(int(job->stallLimit.count()));
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    auto take = [job, reply] {
        if (job->refusal || !reply->isOpen()) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() != 200) {
            job->refusal = "Download failed with HTTP " + std::to_string(status.toInt()) + ".";
        } else {
            const QByteArray data = reply->readAll();
            job->received += data.size();
            if (job->received > job->maximumBytes)
                job->refusal =
                    "The runtime archive is larger than " + fileSizeText(job->maximumBytes) + ".";
            else if (!writeAll(job->file, data))
                job->refusal =
                    "Could not write " + job->archive.string() + ": " + std::strerror(errno) + ".";
        }
        if (job->refusal) reply->abort();
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    connect(reply, &QNetworkReply::finished, this, [this, job, reply, take, staged, failed] {
        take();
        reply->deleteLater();
        job->file.reset();
        if (m_stopping) {
            removeQuietly(job->archive);
            return;
        }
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

void InstallingBrowserAutomationRuntimeManager::Worker::afterDownload(
    const std::shared_ptr<InstallJob>& job, const std::function<void(Staged)>& staged,
    const std::function<void(std::string)>& failed) {
    try {
        if (!matchesIntegrity(job->archive, job->chosen.integrity))
            throw BrowserAutomationRuntimeError("Downloaded runtime failed its integrity check.");
    } catch (const std::exception& failure) {
        removeQuietly(job->archive);
        failed(failure.what());
        return;
    }
    const fs::path runtimeFolder = job->archive.parent_path() /
                                   ("runtime-" + job->version + "-" + Uuid::random().uuidString());
    std::error_code error;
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
        fs::permissions(node, fs::perms(0755));
        validateRuntime(node, job->version, job->chosen.architecture, job->processTimeLimit);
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
    m_worker = new Worker;
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

InstallingBrowserAutomationRuntimeManager::~InstallingBrowserAutomationRuntimeManager() {
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void InstallingBrowserAutomationRuntimeManager::assign(
    State newState, std::optional<BrowserAutomationRuntimeDescriptor> newDescriptor,
    std::optional<std::string> newMessage, std::optional<std::int64_t> newSize) {
    // While an install runs, the row keeps showing it.
    if (m_installing) newState = State::of(State::Kind::downloading);
    const bool differs = newState != state || newDescriptor != descriptor ||
                         newMessage != lastMessage || newSize != m_nodeSize;
    state = std::move(newState);
    descriptor = std::move(newDescriptor);
    lastMessage = std::move(newMessage);
    m_nodeSize = newSize;
    if (differs) Q_EMIT changed();
}

void InstallingBrowserAutomationRuntimeManager::refresh(std::function<void()> done) {
    const fs::path home = m_environment.home;
    const std::string architecture = m_environment.architecture();
    const std::string version = m_environment.runtimeVersion;
    m_worker->post([this, home, architecture, version, done] {
        auto inspection = inspectBrowserAutomationRuntime(home, architecture, version);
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
    if (m_installing || state.kind == State::Kind::downloading) return;
    m_installing = true;
    m_installDone = std::move(done);
    assign(State::of(State::Kind::downloading), descriptor, std::nullopt, m_nodeSize);

    auto job = std::make_shared<InstallJob>();
    job->home = m_environment.home;
    job->architecture = m_environment.architecture();
    job->version = m_environment.runtimeVersion;
    job->processTimeLimit = m_environment.processTimeLimit;
    job->stallLimit = m_environment.downloadStallLimit;
    job->maximumBytes = m_environment.maximumArchiveBytes;
    job->release = m_environment.release;
    m_worker->post([this, job] {
        if (job->home.empty()) {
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
    const std::optional<std::string> previous =
        descriptor ? std::optional<std::string>(descriptor->nodePath) : std::nullopt;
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
            if (old.lexically_normal() != staged.runtimeFolder.lexically_normal() &&
                isInstalledRuntimeFolder(home, old))
                removeQuietly(old);
        }
        removeQuietly(staged.archive);
        QMetaObject::invokeMethod(
            this,
            [this, fresh, size = staged.nodeSize] {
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

void InstallingBrowserAutomationRuntimeManager::failInstall(const std::string& message) {
    m_installing = false;
    assign(State::failed(message), std::nullopt, std::nullopt, std::nullopt);
    endInstall();
}

void InstallingBrowserAutomationRuntimeManager::endInstall() {
    m_installing = false;
    if (auto done = std::exchange(m_installDone, {})) done();
}

namespace {

std::string machineName() {
    utsname names{};
    return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
}

}  // namespace

std::string browserAutomationRegistryAddress(const std::string& configured, const fs::path& home,
                                             const std::string& npmProgram,
                                             std::chrono::milliseconds npmTimeLimit) {
    const QString setting = QString::fromStdString(configured).trimmed();
    if (!setting.isEmpty()) return setting.toStdString();
    std::string npmFailure;
    try {
        const auto output =
            runProcessWithTimeLimit(npmProgram, {"config", "get", "registry"}, npmTimeLimit, home);
        const std::string address =
            QString::fromStdString(output.standardOutput).trimmed().toStdString();
        if (!address.empty() && address != "undefined") return address;
    } catch (const std::exception& failure) {
        npmFailure = failure.what();
    }
    std::error_code error;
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
    environment.release = [home = environment.home](const std::string& architecture) {
        const QString configured =
            QSettings().value(QString::fromUtf8(browserAutomationRegistrySettingKey)).toString();
        return defaultRelease(architecture,
                              browserAutomationRegistryAddress(configured.toStdString(), home));
    };
    environment.now = [] { return Date::now(); };
    return environment;
}

}  // namespace vexelo
