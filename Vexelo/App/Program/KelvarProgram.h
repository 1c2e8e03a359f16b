#pragma once

// The Vexelo program: start-up, the one-instance hand-off, the shell and its scenes, and the
// event loop. main() runs it; the start-up benchmark runs it too, to time the same path.

#include <functional>

class QWidget;

namespace vexelo {

struct KelvarProgramOptions {
    // Called once the shell has started, with the recording window it opened (none when the
    // command line named packages: their windows open instead).
    std::function<void(QWidget* recordingWindow)> started;
};

int runVexelo(int argc, char** argv, const KelvarProgramOptions& options = {});

}  // namespace vexelo
