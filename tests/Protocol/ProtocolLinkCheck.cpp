// A program like the helper programs: it links the protocol libraries and Foundation only, and
// codes one message of each so that their code is linked in, not just their names.

#include <cstdio>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

int main() {
    using namespace vexelo;
    WindowResizeRequest request;
    request.windowID = 7;
    request.title = "Terminal";
    request.preset = WindowResizePreset::square1080p;
    const bool requestKept =
        decodeJSONText<WindowResizeRequest>(windowHelperMessageText(request)) == request;

    PostRecordingJob job;
    job.status = PostRecordingJobStatus::running;
    job.message = "Importing";
    const bool jobKept = decodeJSONText<PostRecordingJob>(job.toJSON().dump()) == job;

    if (requestKept && jobKept) return 0;
    std::fputs("a protocol message did not read back as written\n", stderr);
    return 1;
}
