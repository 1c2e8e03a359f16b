// The editor extension manager's refresh against reading what it reads: the shipped manifest,
// each editor's search-path lookup and its extensions folder (a large "extensions.json" with
// the extension listed last, and a folder of many other extensions). The refresh must keep the
// main thread free: the longest stretch between two ticks of a 1 ms timer on the main thread
// while it runs is printed beside the ratio.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchUtil.h"
#include "Vexelo/App/Integrations/EditorExtension/InstalledExtensionDetection.h"
#include "Vexelo/App/Integrations/EditorExtension/VexelExtensionManager.h"

using namespace vexelo;

namespace {

// Builds a throwaway home and resources folder on disk, then times two ways of reading the
// editors' state from it. main fills both editor folders through this helper, adds the bundle and
// a search path, and describes it all in one environment that both measurements share. The direct
// reads run first, then one manager refreshes repeatedly, each time inside its own event loop. The
// files must all be in place before the first measurement.
void fillExtensionsFolder(const std::filesystem::path& folder, int others) {
    std::filesystem::create_directories(folder);
    std::ofstream registry(folder / "extensions.json");
    registry << "[";
    for (int i = 0; i < others; ++i) {
        const std::string id = "publisher" + std::to_string(i) + ".extension";
        std::filesystem::create_directories(folder / (id + "-1.0." + std::to_string(i)));
        registry << R"({"identifier":{"id":")" << id << R"(","uuid":"x"},"version":"1.0.)" << i
                 << R"(","location":{"$mid":1,"path":"/x","scheme":"file"},"relativeLocation":")"
                 << id << R"("},)";
    }
    std::filesystem::create_directories(folder / "vexelo.vexelo-1.2.0");
    // Each earlier entry ends in a comma, so this one closes the array without one; with no others
    // the registry is still valid JSON.
    registry << R"({"identifier":{"id":"vexelo.vexelo"},"version":"1.2.0"}])";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    const std::filesystem::path root = scratch.path().toStdString();
    fillExtensionsFolder(root / "home/.vscode/extensions", 400);
    fillExtensionsFolder(root / "home/.cursor/extensions", 400);
    std::filesystem::create_directories(root / "share/VexelExtension");
    // The unnamed stream closes at the end of the statement, so the manifest is fully on disk
    // before anything reads it.
    std::ofstream(root / "share/VexelExtension/vexelo-extension-bundle.json")
        << R"({"bundleVersion":"1.2.0","vsixFileName":"v.vsix"})";
    std::ofstream(root / "share/VexelExtension/v.vsix") << "PK";
    EditorExtensionEnvironment environment;
    environment.places.home = root / "home";
    for (int i = 0; i < 12; ++i) {
        const auto folder = root / ("bin" + std::to_string(i));
        std::filesystem::create_directories(folder);
        environment.places.searchPath.push_back(folder);
    }
    // The tool sits in the last of the twelve folders, so a lookup in order passes eleven empty
    // ones first.
    const auto tool = environment.places.searchPath.back() / "code";
    std::ofstream(tool) << "#!/bin/sh\n";
    // A file made by a stream has no execute permission, so it is granted here.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    environment.resourcesDirectory = root / "share";

    const int runs = 30;
    const double direct = bench::bestSeconds(runs, [&] {
        loadBundledExtension(environment.resourcesDirectory);
        for (const auto& editor : supportedEditors()) editorStatus(editor, environment.places);
    });

    VexelExtensionManager manager(environment);
    // Kept outside the timed lambda, so it holds the worst gap of all 30 runs, while the refresh
    // time is the best run's.
    double longestGap = 0;
    const double refresh = bench::bestSeconds(runs, [&] {
        QEventLoop loop;
        // Taken before refresh is called: if that call itself blocked for 20 ms, the first tick
        // would record a gap of at least 20 ms.
        auto last = std::chrono::steady_clock::now();
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const auto now = std::chrono::steady_clock::now();
            longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
            last = now;
        });
        ticks.start(1);
        // The callback has to arrive once exec is running, since a quit before exec is lost and
        // the loop would not end.
        manager.refresh([&loop] { loop.quit(); });
        loop.exec();
    });
    std::printf("editor statuses read directly   %8.3f ms\n", direct * 1e3);
    std::printf("manager refresh, to its end     %8.3f ms  (%.2fx the direct read)\n",
                refresh * 1e3, refresh / direct);
    std::printf("longest main-thread gap         %8.3f ms  (1 ms timer)\n", longestGap * 1e3);
    return 0;
}
