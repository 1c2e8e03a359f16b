/*
 * Installs, removes and reports on the editor extension through chains of callbacks that begin and
 * end on the main thread. An install or removal passes through prepare, begin, the editor's tool
 * and a repeated read of the extensions folder, and then through finish, which deletes the private
 * folder and reads the statuses again. Disk work goes to the thread pool with copies of what it
 * needs, so the observed fields are written only on the main thread. Those writes go through set,
 * which notes a real change, and publish, which then emits one signal for the whole batch. Once
 * begin has marked an operation as running, it has to end in finish, directly or through fail, or
 * the editor stays marked as busy.
 */
#include "Vexelo/App/Integrations/EditorExtension/VexelExtensionManager.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <system_error>
#include <variant>

#include "Vexelo/App/Integrations/EditorExtension/EditorCommandRunner.h"
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionCommands.h"
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionTexts.h"
#include "Vexelo/App/Integrations/EditorExtension/InstalledExtensionDetection.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Platform/Qt/ReplyReadBuffer.h"

namespace vexelo {

namespace {

// A manifest is a few hundred bytes; anything this large is not one.
constexpr qint64 maximumManifestBytes = 1 << 20;

// Runs `work` on the thread pool and `done` with its result on `owner`'s thread; nothing when
// `owner` is gone by then. The worker never touches `owner`.
template <class T>
void offMainThread(QObject* owner, std::function<T()> work, std::function<void(T)> done) {
    // A QPromise cannot be copied, so the task holds it through a shared pointer, which lets the
    // lambda itself be copied into the pool's queue.
    auto promise = std::make_shared<QPromise<T>>();
    // The watcher is a child of the owner and the owner is also the connection's context.
    // Destroying the owner therefore drops the callback, which is why the callbacks below may
    // capture a plain `this`. It also means this function has to be called on the owner's thread.
    auto* watcher = new QFutureWatcher<T>(owner);
    // Connected before setFuture, so a future that finishes quickly cannot emit its signal before
    // someone listens.
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)] {
                         // Deleted later rather than now, because this code runs inside the
                         // watcher's own signal.
                         watcher->deleteLater();
                         // A future can finish without a result, for example when its promise is
                         // destroyed before a value is added. Reading a result would then be
                         // invalid, so `done` is not called.
                         if (watcher->future().resultCount() > 0) done(watcher->result());
                     });
    watcher->setFuture(promise->future());
    promise->start();
    // Only the promise and `work` reach the worker. Whatever `work` needs must be captured by
    // value, since the manager's fields may change on the main thread meanwhile.
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
}

// Reads the disk once per supported editor, so it is called only from pool tasks. The result keeps
// the order of the table, and an editor that is not found still has its entry.
std::vector<VexelEditorInstallStatus> allEditorStatuses(const EditorDiscoveryPlaces& places) {
    std::vector<VexelEditorInstallStatus> statuses;
    for (const auto& editor : supportedEditors()) statuses.push_back(editorStatus(editor, places));
    return statuses;
}

// Copies the value, because getenv returns a pointer into the environment that a later change may
// invalidate. A variable that is set but empty gives an empty string, not nothing.
std::optional<std::string> variable(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

// True for an existing directory that this user owns and that gives group and others no permission
// at all. Mode 0700 passes, while 0750 fails because 0750 & 077 leaves 050. A relative path fails
// before the disk is asked.
bool isPrivateFolder(const std::filesystem::path& path) {
    struct stat info {};
    return path.is_absolute() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// A fresh folder only this user can enter (mkdtemp makes it 0700), or empty when none could be
// made.
std::filesystem::path makePrivateFolder(const std::filesystem::path& parent,
                                        const std::string& editorID) {
    if (parent.empty()) return {};
    std::error_code error;
    // The error is not looked at here: if the parent could not be made, mkdtemp fails as well and
    // the empty path reports it.
    std::filesystem::create_directories(parent, error);
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string,
    // and afterwards it holds the path of the folder that was made. The X characters must stay at
    // the very end.
    std::string pattern = (parent / ("VexelExtensionInstall-" + editorID + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

std::string errorMessage(const std::string& prefix, const std::string& description) {
    return prefix + ": " + description;
}

std::string installPrefix(const VexelSupportedEditor& editor) {
    return "Could not install the Vexelo extension in " + editor.displayName;
}

std::string removalPrefix(const VexelSupportedEditor& editor) {
    return "Could not remove the Vexelo extension from " + editor.displayName;
}

}  // namespace

EditorExtensionEnvironment EditorExtensionEnvironment::application(
    std::function<void(const std::string&)> copyText, Opener openURL) {
    EditorExtensionEnvironment environment;
    // A relative HOME is ignored and leaves `places.home` unset, as a missing one does.
    // toolEnvironment then passes HOME on to the tools just as the process received it.
    if (const auto home = variable("HOME"); home && std::filesystem::path(*home).is_absolute())
        environment.places.home = std::filesystem::path(*home);
    environment.places.searchPath = searchPathFolders(variable("PATH").value_or(""));
    environment.resourcesDirectory = applicationResourcesDirectory();
    const auto runtime = variable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when the check above confirms that it is this user's alone;
    // an unset variable or a folder with wider permissions leads to the cache folder instead.
    environment.privateFolderParent = runtime && isPrivateFolder(*runtime)
                                          ? std::filesystem::path(*runtime) / "Vexelo"
                                          : applicationCachesDirectory();
    // The address from the environment and the one from the build are kept apart; the choice
    // between them is made in extensionManifestURL at each fetch. An empty build value is left as
    // none.
    environment.manifestURLVariable = variable(extensionManifestURLVariable);
    const std::string built = VEXELO_EXTENSION_MANIFEST_URL;
    if (!built.empty()) environment.manifestURLSetting = built;
    // A snapshot taken once: a later change to this process's environment does not reach the
    // editors' tools.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        environment.processEnvironment[name.toStdString()] = system.value(name).toStdString();
    environment.copyText = std::move(copyText);
    environment.openURL = std::move(openURL);
    return environment;
}

// What one trip to the thread pool learns about an editor before an operation. `access` holds
// either the extensions folder or the reason it cannot be used, and begin turns that reason into
// the operation's failure.
struct VexelExtensionManager::Prepared {
    VexelEditorInstallStatus status;
    std::variant<std::filesystem::path, EditorExtensionError> access;
};

// A poll of the extensions folder until it shows what an install or a removal expects.
struct VexelExtensionManager::Wait {
    std::filesystem::path folder;
    // The version an install expects; none for a removal.
    std::optional<std::string> expected;
    // Measured on the manager's own clock, see now(); poll compares it before each read.
    std::chrono::steady_clock::time_point deadline;
    // The last version seen that was older than the expected one. It is used only for the message
    // when time runs out, to tell "the old version is still there" from "nothing ever appeared".
    std::optional<std::string> lastOlderVersion;
    // The version found, or why the wait ended without it.
    std::function<void(std::variant<std::string, EditorExtensionError>)> done;
};

VexelExtensionManager::VexelExtensionManager(EditorExtensionEnvironment environment,
                                             QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {}

VexelExtensionManager::~VexelExtensionManager() = default;

std::shared_ptr<VexelExtensionManager> VexelExtensionManager::shared(
    std::function<void(const std::string&)> copyText, EditorExtensionEnvironment::Opener openURL) {
    // The shared pointer itself lives on the heap and is never deleted, so the manager is not
    // destroyed during static teardown, when the Qt application may already be gone. Later calls
    // return the same manager and do not use their arguments.
    static const auto* manager = [&] {
        auto* made =
            new std::shared_ptr<VexelExtensionManager>(std::make_shared<VexelExtensionManager>(
                EditorExtensionEnvironment::application(std::move(copyText), std::move(openURL))));
        (*made)->refresh();
        return made;
    }();
    return *manager;
}

// The one way observed fields are written. An equal value leaves the dirty flag alone, so
// repeating a refresh that finds nothing new sends no signal. Several calls may precede one
// publish, and observers then see all the new values together.
template <class T>
void VexelExtensionManager::set(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    m_dirty = true;
}

void VexelExtensionManager::publish() {
    if (!m_dirty) return;
    // Cleared before the signal, so that a slot which changes a field and publishes again gets its
    // own signal instead of losing it.
    m_dirty = false;
    Q_EMIT changed();
}

// The environment may supply the clock. Deadlines are both set and checked through this method, so
// the two always use the same one; the timer between polls still runs on real time.
std::chrono::steady_clock::time_point VexelExtensionManager::now() const {
    return m_environment.now ? m_environment.now() : std::chrono::steady_clock::now();
}

void VexelExtensionManager::refresh(std::function<void()> done) {
    set(isRefreshing, true);
    set(lastErrorMessage, std::optional<std::string>());
    publish();
    struct Found {
        std::optional<BundledVexelExtensionInfo> bundled;
        std::vector<VexelEditorInstallStatus> statuses;
    };
    // The local facts come first and are published on their own, so the package and statuses show
    // up without waiting for the network. The refresh counts as running until the manifest request
    // has ended too, and only then is `done` called.
    offMainThread<Found>(
        this,
        [resources = m_environment.resourcesDirectory, places = m_environment.places] {
            return Found{loadBundledExtension(resources), allEditorStatuses(places)};
        },
        [this, done = std::move(done)](Found found) mutable {
            set(bundledExtension, std::move(found.bundled));
            set(editorStatuses, std::move(found.statuses));
            publish();
            fetchRemoteRelease([this, done = std::move(done)] {
                set(isRefreshing, false);
                publish();
                if (done) done();
            });
        });
}

void VexelExtensionManager::refreshEditorStatuses(std::function<void()> done) {
    offMainThread<std::vector<VexelEditorInstallStatus>>(
        this, [places = m_environment.places] { return allEditorStatuses(places); },
        [this, done = std::move(done)](std::vector<VexelEditorInstallStatus> statuses) {
            set(editorStatuses, std::move(statuses));
            publish();
            if (done) done();
        });
}

void VexelExtensionManager::fetchRemoteRelease(std::function<void()> done) {
    const auto address =
        extensionManifestURL(m_environment.manifestURLVariable, m_environment.manifestURLSetting);
    // Without an address the previous release is cleared rather than kept, and `done` runs before
    // this method returns, with no request made.
    if (!address) {
        set(remoteRelease, std::optional<VexelRemoteExtensionRelease>());
        publish();
        if (done) done();
        return;
    }
    // Made on the first request that has an address and then reused; as a child of the manager it
    // is destroyed with it.
    if (!m_network) m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(QString::fromStdString(*address)));
    request.setTransferTimeout(static_cast<int>(m_environment.manifestTimeout.count()));
    QNetworkReply* reply = m_network->get(request);
    // A byte past the bound, where the network thread stops reading the socket.
    boundReplyReadBuffer(reply, maximumManifestBytes + 1);
    // The read buffer is one byte larger than the bound, so too large a body can be noticed:
    // 1048576 bytes pass, while 1048577 are more than maximumManifestBytes and abort the reply.
    // The abort still leads to the finished signal, so the handler below runs and `done` is
    // called.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumManifestBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        reply->deleteLater();
        // Any body that decodes counts, whatever the status; only a failed load gives none.
        const bool answered =
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
            reply->error() == QNetworkReply::NoError;
        std::optional<VexelRemoteExtensionRelease> release;
        // A canceled reply is left out even when it has a status code, since its body may be cut
        // short. That covers both the abort for size and the transfer timeout, which Qt reports
        // with the same error. A 404 whose body decodes as a release is accepted.
        if (answered && reply->error() != QNetworkReply::OperationCanceledError)
            release = decodeRemoteExtensionRelease(reply->readAll().toStdString());
        set(remoteRelease, std::move(release));
        publish();
        if (done) done();
    });
}

bool VexelExtensionManager::isRemoteNewer() const {
    // The namespace has to be written out: inside the class the plain name finds this member,
    // which takes no arguments, and hides the free function.
    return vexelo::isRemoteNewer(bundledExtension, remoteRelease);
}

// Shared first step of install, removal and copying the command. It either ends the operation
// itself by calling `done`, or passes `done` on to `next`, which then has to see that it is
// called. Nothing is marked as running yet, so stopping here needs no clean-up.
void VexelExtensionManager::prepare(
    const std::string& editorID, bool needsPackage, std::function<void()> done,
    std::function<void(const VexelSupportedEditor&, Prepared, std::function<void()>)> next) {
    const VexelSupportedEditor* found = findSupportedEditor(editorID);
    if (!found) {
        if (done) done();
        return;
    }
    if (needsPackage && !bundledExtension) {
        refuse("Vexelo could not find the bundled Vexelo extension.", done);
        return;
    }
    const VexelSupportedEditor editor = *found;
    // The status is read again instead of taken from `editorStatuses`, which may be out of date or
    // still empty before the first refresh. The lambdas hold their own copies of the editor and
    // the places.
    offMainThread<Prepared>(
        this,
        [editor, places = m_environment.places] {
            return Prepared{editorStatus(editor, places), extensionDirectoryAccess(editor, places)};
        },
        [editor, next = std::move(next), done = std::move(done)](Prepared prepared) mutable {
            next(editor, std::move(prepared), std::move(done));
        });
}

// Ends an operation that begin has marked as running. The error is published at once, while the
// busy mark stays until finish has cleaned up and read the statuses. `data` may be empty when no
// private folder exists yet.
void VexelExtensionManager::fail(const std::string& prefix, const EditorExtensionError& error,
                                 const std::filesystem::path& data, std::function<void()> done) {
    set(lastErrorMessage, std::optional<std::string>(errorMessage(prefix, error.description)));
    publish();
    finish(data, std::move(done));
}

void VexelExtensionManager::finish(const std::filesystem::path& data, std::function<void()> done) {
    offMainThread<std::vector<VexelEditorInstallStatus>>(
        this,
        [data, places = m_environment.places] {
            // An empty path means that no folder was made, so there is nothing to delete. Errors
            // of the deletion are dropped and do not change the outcome of the operation.
            if (!data.empty()) {
                std::error_code ignored;
                std::filesystem::remove_all(data, ignored);
            }
            // Read after the work has ended, so the statuses and the cleared busy mark are
            // published in one signal and observers do not see an idle editor with its old
            // version.
            return allEditorStatuses(places);
        },
        [this, done = std::move(done)](std::vector<VexelEditorInstallStatus> statuses) {
            set(editorStatuses, std::move(statuses));
            set(activeEditorOperationID, std::optional<std::string>());
            set(activeOperationKind, std::optional<OperationKind>());
            publish();
            if (done) done();
        });
}

// Unlike fail, this leaves the active operation and the statuses alone, so it belongs only before
// begin. After begin it would leave the editor marked as busy.
void VexelExtensionManager::refuse(const std::string& message, const std::function<void()>& done) {
    set(lastErrorMessage, std::optional<std::string>(message));
    publish();
    if (done) done();
}

std::map<std::string, std::string> VexelExtensionManager::toolEnvironment() const {
    auto environment = m_environment.processEnvironment;
    // Set after the copy so that it overrides the inherited value; the tool then uses the same
    // home folder that the detection searched.
    if (m_environment.places.home) environment["HOME"] = m_environment.places.home->string();
    return environment;
}

// Requires a status with a command-line tool: both callers refuse the operation when `cliURL` is
// missing, and it is dereferenced below without another check. The busy mark is published before
// the disk or the tool is touched.
void VexelExtensionManager::begin(const VexelSupportedEditor& editor, OperationKind kind,
                                  Prepared prepared, std::function<void()> done) {
    set(activeEditorOperationID, std::optional<std::string>(editor.editorID));
    set(activeOperationKind, std::optional<OperationKind>(kind));
    set(lastInstallMessage, std::optional<std::string>());
    publish();
    const std::string prefix =
        kind == OperationKind::install ? installPrefix(editor) : removalPrefix(editor);
    // The folder cannot be used, so the operation ends through fail, which also clears the busy
    // mark set above. The empty path says that there is no private folder to delete.
    if (const auto* error = std::get_if<EditorExtensionError>(&prepared.access)) {
        fail(prefix, *error, {}, std::move(done));
        return;
    }
    const auto folder = std::get<std::filesystem::path>(prepared.access);
    const std::string cli = *prepared.status.cliURL;
    // Made anew for each operation and off the main thread. From here on `data` travels through
    // every step to fail or finish, since finish is what deletes it.
    offMainThread<std::filesystem::path>(
        this,
        [parent = m_environment.privateFolderParent, id = editor.editorID] {
            return makePrivateFolder(parent, id);
        },
        [this, editor, kind, prefix, cli, folder,
         done = std::move(done)](std::filesystem::path data) mutable {
            if (data.empty()) {
                fail(prefix,
                     {kind == OperationKind::install ? editorExtensionInstallErrorDomain
                                                     : editorExtensionUninstallErrorDomain,
                      3, "Vexelo could not make a private folder for the editor's tool."},
                     data, std::move(done));
            } else if (kind == OperationKind::install) {
                installWithTool(editor, cli, folder, data, std::move(done));
            } else {
                uninstallWithTool(editor, cli, folder, data, std::move(done));
            }
        });
}

void VexelExtensionManager::installBundledExtension(const std::string& editorID,
                                                    std::function<void()> done) {
    prepare(editorID, true, std::move(done),
            [this](const VexelSupportedEditor& editor, Prepared prepared,
                   std::function<void()> done) mutable {
                if (!prepared.status.cliURL) {
                    refuse(editor.displayName +
                               " is not available for automatic install on this "
                               "computer.",
                           done);
                    return;
                }
                begin(editor, OperationKind::install, std::move(prepared), std::move(done));
            });
}

void VexelExtensionManager::installWithTool(const VexelSupportedEditor& editor,
                                            const std::string& cli,
                                            const std::filesystem::path& folder,
                                            const std::filesystem::path& data,
                                            std::function<void()> done) {
    // Checked again although prepare did so: two trips to the thread pool lie in between, and a
    // refresh may have replaced the package with none. Ending through fail also deletes the
    // private folder, which exists by now.
    if (!bundledExtension) {
        fail(installPrefix(editor),
             {editorExtensionInstallErrorDomain, 3,
              "Vexelo could not find the bundled Vexelo extension."},
             data, std::move(done));
        return;
    }
    // A copy, so that the version waited for below is that of the file given to the tool, even if
    // a refresh replaces `bundledExtension` while the tool runs.
    const BundledVexelExtensionInfo package = *bundledExtension;
    runEditorCommand(
        this, cli, installArguments(package.vsixURL, folder, data), toolEnvironment(),
        m_environment.commandTimeLimit,
        [this, editor, folder, data, package, done = std::move(done)](EditorCommandResult result) {
            if (const auto* error = std::get_if<EditorExtensionError>(&result)) {
                fail(installPrefix(editor), *error, data, std::move(done));
                return;
            }
            // A tool that reports success is not taken as proof. The operation succeeds only when
            // the folder shows the version, and the time allowed for that starts now, not when the
            // tool was launched.
            auto wait = std::make_shared<Wait>();
            wait->folder = folder;
            wait->expected = package.version;
            wait->deadline = now() + m_environment.verificationTimeout;
            wait->done = [this, editor, data, done = std::move(done)](
                             std::variant<std::string, EditorExtensionError> outcome) mutable {
                if (const auto* error = std::get_if<EditorExtensionError>(&outcome)) {
                    fail(installPrefix(editor), *error, data, std::move(done));
                    return;
                }
                set(lastInstallMessage, std::optional<std::string>(
                                            "Installed Vexelo " + std::get<std::string>(outcome) +
                                            " in " + editor.displayName + "."));
                set(lastErrorMessage, std::optional<std::string>());
                publish();
                finish(data, std::move(done));
            };
            poll(std::move(wait));
        });
}

void VexelExtensionManager::uninstallExtension(const std::string& editorID,
                                               std::function<void()> done) {
    prepare(editorID, false, std::move(done),
            [this](const VexelSupportedEditor& editor, Prepared prepared,
                   std::function<void()> done) mutable {
                const std::string& name = editor.displayName;
                std::optional<std::string> refusal;
                // The tool is checked before the installed version, so an editor without a tool
                // gets that message whether or not the extension is there. An installed extension
                // of unknown version has an empty string here, not nothing, and can still be
                // removed.
                if (!prepared.status.cliURL)
                    refusal = name + " is not available for automatic removal on this computer.";
                else if (!prepared.status.installedVersion)
                    refusal = "Vexelo is not currently installed in " + name + ".";
                if (refusal) {
                    refuse(*refusal, done);
                    return;
                }
                begin(editor, OperationKind::uninstall, std::move(prepared), std::move(done));
            });
}

void VexelExtensionManager::uninstallWithTool(const VexelSupportedEditor& editor,
                                              const std::string& cli,
                                              const std::filesystem::path& folder,
                                              const std::filesystem::path& data,
                                              std::function<void()> done) {
    runEditorCommand(
        this, cli, uninstallArguments(folder, data), toolEnvironment(),
        m_environment.commandTimeLimit,
        [this, editor, folder, data, done = std::move(done)](EditorCommandResult result) mutable {
            // Points into `result`, which ends with this callback; the error is therefore copied
            // as `toolError` for the check that runs later.
            const auto* error = std::get_if<EditorExtensionError>(&result);
            if (!error) {
                // The folders are deleted after a successful command too, which takes away
                // whatever the tool left behind. With nothing left to delete, this step goes
                // straight on to the wait.
                removeByHand(editor, folder, data, std::move(done));
                return;
            }
            // The tool refused, but the extension's folder may still be there to delete.
            offMainThread<std::optional<std::string>>(
                this, [folder] { return installedVersionFromFolders(folder); },
                [this, editor, folder, data, toolError = *error,
                 done = std::move(done)](std::optional<std::string> version) mutable {
                    // With no folder left to delete, the tool's own error is the one worth
                    // showing. Otherwise that error is dropped, and the outcome depends on the
                    // deletion and the wait.
                    if (!version) {
                        fail(removalPrefix(editor), toolError, data, std::move(done));
                        return;
                    }
                    removeByHand(editor, folder, data, std::move(done));
                });
        });
}

void VexelExtensionManager::removeByHand(const VexelSupportedEditor& editor,
                                         const std::filesystem::path& folder,
                                         const std::filesystem::path& data,
                                         std::function<void()> done) {
    offMainThread<std::optional<std::string>>(
        this, [folder] { return removeExtensionFolders(folder); },
        [this, editor, folder, data,
         done = std::move(done)](std::optional<std::string> listingError) mutable {
            // Only a folder that cannot be listed stops the removal here. An entry that could not
            // be deleted is not reported by this step; it shows up when the wait still finds a
            // version and runs out of time.
            if (listingError) {
                fail(removalPrefix(editor), {editorExtensionUninstallErrorDomain, 2, *listingError},
                     data, std::move(done));
                return;
            }
            // `expected` stays empty, which is how poll knows that it is waiting for the extension
            // to disappear. An entry in the registry file counts as present even when its folder
            // is already deleted, so this waits for the registry as well.
            auto wait = std::make_shared<Wait>();
            wait->folder = folder;
            wait->deadline = now() + m_environment.verificationTimeout;
            wait->done = [this, editor, data, done = std::move(done)](
                             std::variant<std::string, EditorExtensionError> outcome) mutable {
                if (const auto* error = std::get_if<EditorExtensionError>(&outcome)) {
                    fail(removalPrefix(editor), *error, data, std::move(done));
                    return;
                }
                set(lastInstallMessage,
                    std::optional<std::string>("Removed Vexelo from " + editor.displayName + "."));
                set(lastErrorMessage, std::optional<std::string>());
                publish();
                finish(data, std::move(done));
            };
            poll(std::move(wait));
        });
}

// One round of the wait: check the time, read the folder on the pool, then finish or try again
// after the interval. With the default 20 seconds and a 1 second interval the first read is
// immediate and there are at most about twenty. A round either calls `wait->done` or schedules the
// next one, never both, because that callback moves its contents out and can be used only once.
void VexelExtensionManager::poll(std::shared_ptr<Wait> wait) {
    if (now() >= wait->deadline) {
        EditorExtensionError error;
        if (!wait->expected)
            error = {editorExtensionUninstallErrorDomain, 1,
                     "The editor still reports Vexelo as installed after the uninstall command "
                     "completed."};
        else if (wait->lastOlderVersion)
            error = {editorExtensionInstallErrorDomain, 2,
                     "The editor reported Vexelo " + *wait->lastOlderVersion +
                         ", not the expected " + *wait->expected + "."};
        else
            error = {editorExtensionInstallErrorDomain, 1,
                     "The install command launched, but the editor never reported Vexelo as "
                     "installed. If the editor is already open, fully quit it and try again."};
        wait->done(error);
        return;
    }
    // Looks at the registry first and at folder names second, the same lookup for both kinds of
    // wait. The shared Wait stays alive through the captures of the pending callback or timer.
    offMainThread<std::optional<std::string>>(
        this, [folder = wait->folder] { return installedExtensionVersion(folder); },
        [this, wait](std::optional<std::string> found) {
            if (!wait->expected && !found) {
                wait->done(std::string());
                return;
            }
            if (wait->expected && found) {
                // Ascending means that the found version is older than the expected one. Expecting
                // 1.3.0, a found 1.2.0 is remembered and the wait goes on, while 1.3.0 or 1.4.0
                // ends it with success.
                if (compareVersions(*found, *wait->expected) != VersionOrder::ascending) {
                    wait->done(*found);
                    return;
                }
                wait->lastOlderVersion = found;
            }
            // The manager is the timer's context, so a pending round is dropped when the manager
            // is destroyed.
            QTimer::singleShot(m_environment.pollInterval, this, [this, wait] { poll(wait); });
        });
}

void VexelExtensionManager::copyInstallCommand(const std::string& editorID,
                                               std::function<void()> done) {
    // Uses prepare but not begin: no tool runs, no private folder is made and the editor is not
    // marked as busy. That is why each branch only sets messages and the shared end publishes and
    // calls `done`.
    prepare(
        editorID, true, std::move(done),
        [this](const VexelSupportedEditor& editor, Prepared prepared, std::function<void()> done) {
            const std::string& name = editor.displayName;
            if (!prepared.status.cliURL) {
                set(lastErrorMessage,
                    std::optional<std::string>(
                        name + " is not available for command-line install on this computer."));
            } else if (!editor.extensionDirectoryPath) {
                set(lastErrorMessage, std::optional<std::string>("Vexelo does not know where " +
                                                                 name + " stores extensions."));
            } else if (!bundledExtension) {
                set(lastErrorMessage, std::optional<std::string>(
                                          "Vexelo could not find the bundled Vexelo extension."));
            } else {
                // The command uses the folder path from the editor's table entry, not
                // `prepared.access`, so a folder that cannot be used at the moment does not
                // prevent copying. The package was looked up again just above because a refresh
                // may have run during the status read.
                if (m_environment.copyText)
                    m_environment.copyText(editorExtensionInstallCommand(
                        *prepared.status.cliURL, *editor.extensionDirectoryPath,
                        bundledExtension->vsixURL.string()));
                set(lastErrorMessage, std::optional<std::string>());
                set(lastInstallMessage,
                    std::optional<std::string>("Copied " + name +
                                               " install command to the clipboard."));
            }
            publish();
            if (done) done();
        });
}

void VexelExtensionManager::openExtensionPage(const std::string& editorID) {
    const auto url = marketplaceURL(editorID);
    if (!url) {
        set(lastErrorMessage, std::optional<std::string>(noMarketplaceListingMessage));
    } else {
        set(lastErrorMessage, std::optional<std::string>());
        // The old error is cleared before this call, since the opener may answer before it
        // returns; clearing afterwards would erase the new failure.
        open(*url);
    }
    publish();
}

void VexelExtensionManager::openPublicListing() {
    set(lastErrorMessage, std::optional<std::string>());
    open(publicListingURL());
    publish();
}

// Without an opener this does nothing and reports nothing. The answer may come long after the
// call, so it holds a guarded pointer and is ignored once the manager is gone. An answer without a
// failure means that the address was opened and leaves the error line as it is.
void VexelExtensionManager::open(const std::string& address) {
    if (!m_environment.openURL) return;
    QPointer<VexelExtensionManager> self(this);
    m_environment.openURL(address, [self](std::optional<std::string> failure) {
        if (!self || !failure) return;
        self->set(self->lastErrorMessage, std::move(failure));
        self->publish();
    });
}

std::optional<std::string> remoteReleaseSummary(const VexelExtensionManager& manager) {
    return remoteReleaseSummary(manager.bundledExtension, manager.remoteRelease);
}

}  // namespace vexelo
