// Reading the browser automation runtime's status: what the worker does (read the descriptor,
// decode it, look at its node) against only reading those files, what the main thread spends
// on a refresh (posting it and taking its outcome) against the whole round trip, and the first
// refresh, which checks the node as the install did (its digest, and running it for its version)
// before later ones find it unchanged.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "BenchUtil.h"
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeInspection.h"
#include "Vexelo/App/Integrations/BrowserRuntime/InstallingBrowserAutomationRuntimeManager.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeFileDigest.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeProcess.h"

using namespace vexelo;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    utsname names{};
    ::uname(&names);
    const std::string machine = names.machine;
    const fs::path home = fs::temp_directory_path() / "vexelo-runtime-refresh-bench";
    fs::remove_all(home);
    const fs::path folder = browserAutomationDirectory(home) / "runtime-24.13.0-A";
    fs::create_directories(folder);
    // A real node, as an install leaves one: the machine's.
    const std::string machineNode =
        QStandardPaths::findExecutable(QStringLiteral("node")).toStdString();
    if (machineNode.empty()) {
        std::fprintf(stderr, "node is not installed\n");
        return 1;
    }
    fs::copy_file(fs::canonical(machineNode), folder / "node");
    const std::string version =
        QString::fromStdString(
            runProcessWithTimeLimit(machineNode, {"--version"}, std::chrono::seconds(10))
                .standardOutput)
            .trimmed()
            .mid(1)
            .toStdString();
    writeBrowserAutomationDescriptor(home, {version, 1, machine, (folder / "node").string(), true,
                                            Date{1}, sha256Hex(folder / "node")});
    const fs::path file = browserAutomationDescriptorPath(home);

    constexpr int runs = 2000;
    // The least the status needs: the descriptor's bytes and one look at the node it names.
    const double reads = bench::bestSeconds(runs, [&] {
        char text[4096];
        const int input = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        bench::keep(::read(input, text, sizeof text));
        ::close(input);
        struct stat status {};
        ::lstat((folder / "node").c_str(), &status);
        bench::keep(status);
    });
    const double inspection = bench::bestSeconds(
        runs, [&] { bench::keep(inspectBrowserAutomationRuntime(home, machine)); });

    BrowserAutomationRuntimeEnvironment environment;
    environment.home = home;
    environment.architecture = [machine] { return machine; };
    environment.runtimeVersion = version;
    InstallingBrowserAutomationRuntimeManager manager(environment);
    const double first = bench::bestSeconds(1, [&] {
        QEventLoop loop;
        manager.refresh([&] { loop.quit(); });
        loop.exec();
    });
    double mainThread = 0;
    const double roundTrip = bench::bestSeconds(200, [&] {
        QEventLoop loop;
        mainThread += bench::bestCPUSeconds(1, [&] { manager.refresh([&] { loop.quit(); }); });
        loop.exec();
    });
    std::printf("reading the descriptor and looking at node: %.1f us\n", reads * 1e6);
    std::printf("inspecting the runtime (worker):            %.1f us  ratio %.2f\n",
                inspection * 1e6, inspection / reads);
    std::printf("first refresh, checking the node:           %.1f ms  (%.1f MB node)\n",
                first * 1e3, double(fs::file_size(folder / "node")) / 1e6);
    std::printf("refresh round trip (best):                  %.1f us\n", roundTrip * 1e6);
    std::printf("main thread's share of a refresh (mean):    %.1f us\n", mainThread / 200 * 1e6);
    fs::remove_all(home);
    return manager.state == BrowserAutomationRuntimeState::installed(true) ? 0 : 1;
}
