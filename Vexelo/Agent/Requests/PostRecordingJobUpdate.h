#pragma once

#include <filesystem>

#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"

namespace vexelo {

// The payload of the post-recording notification.
struct PostRecordingJobUpdate {
    std::filesystem::path packageURL;
    PostRecordingJob job;

    bool operator==(const PostRecordingJobUpdate&) const = default;
};

}  // namespace vexelo
