#pragma once

// Which movie frames the export shows at a timeline time: every screen clip covering the time
// gives its own movie (the clip's media, else its track's, else the project's recording) at the
// source time the compositor maps it to, so cuts, reordered clips and speed changes are scanned
// as they will be seen. A project without screen clips shows its recording with timeline and
// movie times alike.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

struct TimelineProject;

struct SecretScanMovie {
    // Relative to the package; none for the project's recording at `url`.
    std::optional<std::string> mediaRelativePath;
    std::filesystem::path url;
    bool operator==(const SecretScanMovie&) const = default;
};

struct SecretScanFrameRequest {
    std::size_t movie = 0;
    std::size_t clip = 0;
    double sourceTime = 0;
};

class SecretScanPlan {
public:
    explicit SecretScanPlan(const TimelineProject& project);

    const std::vector<SecretScanMovie>& movies() const { return m_movies; }
    // The movie a project's frames come from first (for the analysis size).
    std::filesystem::path primaryMovieURL() const;
    // One request per screen clip covering `time`, in clip order.
    std::vector<SecretScanFrameRequest> framesAt(double time) const;
    // The timeline time at which the request's clip shows the movie frame presented at
    // `presentationTime`; `requestedTime` for a held frame. Kept inside the clip.
    double timelineTime(const SecretScanFrameRequest& request, double presentationTime,
                        double requestedTime) const;

private:
    struct Clip {
        TimelineTrackClip clip;
        std::size_t movie = 0;
    };

    std::filesystem::path m_packageURL;
    std::vector<SecretScanMovie> m_movies;
    // Empty when the project has no screen clips.
    std::vector<Clip> m_clips;
    // What the clip mapping reads of the project: its source length.
    std::shared_ptr<const TimelineProject> m_mapping;
};

}  // namespace vexelo
