// The session file of the edited hour: its text written straight from the document against the
// tree path it replaced (encode, print, escape the slashes) and against a bare print of the same
// tree; the save itself (normalise, stream into the file, flush to disk); and the open of that
// text, which the writer leaves as it was, through the whole tree and lane by lane as the
// application opens it.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchUtil.h"
#include "EditCaseTable.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineSessionWriter.h"

namespace vexelo {

// The save as it was before the writer.
static std::string treeSessionText(const TimelineProject& normalized) {
    const std::string text = packageJSONText(encodeJSON(timelineSessionDocument(normalized)));
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 64);
    for (char c : text) {
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace vexelo

int main() {
    using namespace vexelo;
    const TimelineProject normalized = editcases::editedHourProject().normalized(nullptr);
    const std::string text = timelineSessionFileText(normalized);
    if (text != treeSessionText(normalized)) {
        std::printf("the writer's text differs from the tree's\n");
        return 1;
    }
    const JSON tree = encodeJSON(timelineSessionDocument(normalized));

    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("vexelo-save-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    TimelineProject inFolder = normalized;
    inFolder.packageURL = folder;
    saveTimelineSession(inFolder, nullptr);
    if (readFileText(timelineSessionFilePath(folder)) != text) {
        std::printf("the saved file differs from the writer's text\n");
        return 1;
    }

    const double writer =
        bench::bestSeconds(7, [&] { bench::keep(timelineSessionFileText(normalized)); });
    const double treePath =
        bench::bestSeconds(7, [&] { bench::keep(treeSessionText(normalized)); });
    const double bareDump = bench::bestSeconds(7, [&] { bench::keep(tree.dump(2)); });
    const double document =
        bench::bestSeconds(7, [&] { bench::keep(timelineSessionDocument(normalized)); });
    const double save = bench::bestSeconds(7, [&] { saveTimelineSession(inFolder, nullptr); });
    const double saveCPU =
        bench::bestCPUSeconds(7, [&] { saveTimelineSession(inFolder, nullptr); });
    const double bareDumpCPU = bench::bestCPUSeconds(7, [&] { bench::keep(tree.dump(2)); });
    const double normalise =
        bench::bestSeconds(7, [&] { bench::keep(inFolder.normalized(nullptr)); });
    const double open =
        bench::bestSeconds(7, [&] { bench::keep(decodeJSONText<TimelineSessionDocument>(text)); });
    const double streamedOpen =
        bench::bestSeconds(7, [&] { bench::keep(TimelineSessionDocument::decode(text)); });

    std::printf("edited hour session file: %.2f MB\n", text.size() / 1e6);
    std::printf("writer (document, write):              %8.2f ms\n", writer * 1e3);
    std::printf("  of which: session document           %8.2f ms\n", document * 1e3);
    std::printf("tree path (document, encode, print, /): %7.2f ms\n", treePath * 1e3);
    std::printf("bare dump(2) of the prebuilt tree:      %7.2f ms\n", bareDump * 1e3);
    std::printf("writer / bare dump:                    %8.2fx\n", writer / bareDump);
    std::printf("writer / tree path:                    %8.2fx\n", writer / treePath);
    std::printf("save (normalise, stream to the file, fsync): %.2f ms\n", save * 1e3);
    std::printf("  of which: normalise                  %8.2f ms\n", normalise * 1e3);
    std::printf("save / bare dump (wall):               %8.2fx\n", save / bareDump);
    std::printf("save CPU / bare dump CPU:              %8.2fx  (%.2f ms / %.2f ms)\n",
                saveCPU / bareDumpCPU, saveCPU * 1e3, bareDumpCPU * 1e3);
    std::printf("open (parse, decode) of the file:      %8.2f ms\n", open * 1e3);
    std::printf("  its lanes element by element:        %8.2f ms (%.2fx of the whole tree's)\n",
                streamedOpen * 1e3, streamedOpen / open);
    fs::remove_all(folder);
}
