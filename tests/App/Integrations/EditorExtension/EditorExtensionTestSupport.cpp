/*
 * Runs asynchronous operations to their end on a Qt event loop and fills a scratch folder with
 * shell scripts that act as editor tools. A test builds an EditorExtensionScratch, adds tools, a
 * shipped package or an installed extension, and passes environment() to the code under test. The
 * scripts append their calls to a log and change the extensions folder as an editor would, so a
 * test can check both logText() and the files. All paths hang off one temporary folder, which is
 * deleted with the scratch object.
 */
#include "EditorExtensionTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <fstream>
#include <memory>
#include <sstream>

namespace vexelo::test {

void ensureEditorExtensionApplication() {
    // An application made elsewhere is used as it is, since Qt allows one per process. The
    // arguments are static because QCoreApplication keeps referring to them for as long as it
    // lives.
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "AppIntegrationsEditorExtensionTests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

bool runUntilDone(const std::function<void(std::function<void()> done)>& start,
                  std::chrono::milliseconds bound) {
    ensureEditorExtensionApplication();
    QEventLoop loop;
    auto finished = std::make_shared<bool>(false);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    start([finished, &loop] {
        *finished = true;
        // Queued, so the quit reaches the loop as an event and not from within the code that calls
        // `done`.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // `start` may call `done` before it returns. The loop is then skipped and the timer never
    // started.
    if (!*finished) {
        limit.start(bound);
        loop.exec();
    }
    return *finished;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the caller reads or runs the file. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

EditorExtensionScratch::EditorExtensionScratch() {
    ensureEditorExtensionApplication();
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(bin());
}

std::filesystem::path EditorExtensionScratch::root() const {
    return m_folder.path().toStdString();
}

void EditorExtensionScratch::addEditorTool(const std::string& name, const StandInEditor& editor) {
    std::ostringstream script;
    // Arguments are logged before the loop shifts them away. An option with a value takes two
    // places: "--user-data-dir /run/u --force" sets data to /run/u, then drops --force. The mode
    // is read while the tool runs, when the user-data folder still exists.
    script << "#!/bin/sh\n"
           << "log='" << log().string() << "'\n"
           << "for a in \"$@\"; do printf '[%s]' \"$a\" >> \"$log\"; done\n"
           << "ext= data= action=\n"
           << "while [ $# -gt 0 ]; do\n"
           << "  case \"$1\" in\n"
           << "    --extensions-dir) ext=$2; shift 2;;\n"
           << "    --user-data-dir) data=$2; shift 2;;\n"
           << "    --install-extension) action=install; shift 2;;\n"
           << "    --uninstall-extension) action=uninstall; shift 2;;\n"
           << "    *) shift;;\n"
           << "  esac\n"
           << "done\n"
           << "printf ' HOME=%s mode=%s\\n' \"$HOME\" \"$(stat -c %a \"$data\")\" >> \"$log\"\n";
    // The sleep runs in the background so that its pid can be noted; the script then waits for it,
    // which gives a test a process with a living child.
    if (editor.hangs)
        script << "sleep 60 &\necho $! > '" << (root() / "child.pid").string() << "'\nwait\n";
    // This exit comes before the install and removal steps, so a failing tool leaves the
    // extensions folder untouched.
    if (editor.exitStatus != 0)
        script << "printf '%s' '" << editor.errorText << "' >&2\nexit " << editor.exitStatus
               << "\n";
    // The folder and the registry file are written together. The registry is replaced, so
    // afterwards it lists this one extension and nothing that was there before.
    if (!editor.installWritesNothing)
        script << "if [ \"$action\" = install ]; then\n"
               << "  mkdir -p \"$ext/vexelo.vexelo-" << editor.installs << "\"\n"
               << "  printf '[{\"identifier\":{\"id\":\"vexelo.vexelo\"},\"version\":\""
               << editor.installs << "\"}]' > \"$ext/extensions.json\"\n"
               << "fi\n";
    if (!editor.removalKeepsFiles)
        script << "if [ \"$action\" = uninstall ]; then\n"
               << "  rm -rf \"$ext\"/vexelo.vexelo-*\n"
               << "  printf '[]' > \"$ext/extensions.json\"\n"
               << "fi\n";
    const auto path = bin() / name;
    writeFile(path, script.str());
    // A newly written file is not executable, so the right to run it is added last.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

void EditorExtensionScratch::addShippedPackage(const std::string& version,
                                               const std::string& fileName) {
    writeFile(resources() / "VexelExtension/vexelo-extension-bundle.json",
              "{\"bundleVersion\":\"" + version + "\",\"vsixFileName\":\"" + fileName + "\"}");
    // Two bytes make up the package; what has to fit is its name, which the manifest repeats.
    writeFile(resources() / "VexelExtension" / fileName, "PK");
}

void EditorExtensionScratch::addInstalledExtension(const std::string& editorFolder,
                                                   const std::string& version) {
    const auto folder = extensions(editorFolder);
    std::filesystem::create_directories(folder / ("vexelo.vexelo-" + version));
    writeFile(folder / "extensions.json",
              "[{\"identifier\":{\"id\":\"vexelo.vexelo\"},\"version\":\"" + version + "\"}]");
}

EditorExtensionEnvironment EditorExtensionScratch::environment() const {
    EditorExtensionEnvironment environment;
    // Only the scratch tools: an editor installed on this machine is never found.
    environment.places = {home(), {bin()}};
    environment.resourcesDirectory = resources();
    environment.privateFolderParent = privateParent();
    // HOME deliberately differs from home(), so a tool that fell back on it would not find the
    // scratch folders. PATH is what lets the scripts find stat, mkdir and rm.
    environment.processEnvironment = {{"PATH", "/usr/bin:/bin"}, {"HOME", "/nonexistent"}};
    environment.pollInterval = std::chrono::milliseconds(0);
    // The time is held by a shared pointer, so copies of `now` advance one clock. Twenty reads
    // after the first, 20 seconds have passed.
    auto clock = std::make_shared<std::chrono::steady_clock::time_point>();
    environment.now = [clock] { return *clock += std::chrono::seconds(1); };
    return environment;
}

std::string EditorExtensionScratch::logText() const {
    // If no tool has run there is no log file, and the text comes back empty.
    std::ifstream in(log());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vexelo::test
