#include <QStandardPaths>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Vexelo/Export/Pipeline/ExportTemporaryFiles.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/ProcessMemory.h"

int main(int argc, char** argv) {
    vexelo::keepLargeBuffersOutOfTheHeap();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Vexelo 0.1.0");
            return 0;
        }
    }
    // Exports killed in an earlier run left their sound mixes and, in the default export
    // folder, their partial movies; exports still running elsewhere hold theirs locked.
    std::error_code noTemporaryFolder;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(noTemporaryFolder);
    if (!noTemporaryFolder)
        vexelo::TimelineExporter::removeStaleExportFiles(temporary,
                                                         vexelo::TimelineExporter::audioMixPrefix);
    const QStringList movies = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation);
    if (!movies.isEmpty() && !movies.front().isEmpty())
        vexelo::TimelineExporter::removeStaleExportFiles(
            std::filesystem::path(movies.front().toStdString()) / "Vexelo",
            vexelo::TimelineExporter::partialMoviePrefix);
    vexelo::Logger log("App");
    log.notice("Vexelo started; the application windows are not available yet.");
    return 0;
}
