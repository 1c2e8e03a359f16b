#include "ShellTestPackages.h"

#include <map>
#include <string>

#include "../../Support/TestMedia.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

namespace vexelo {

QString shellTestReadablePackage(const char* name) {
    static testmedia::TemporaryFolder folder;
    static std::map<std::string, QString> made;
    if (const auto found = made.find(name); found != made.end()) return found->second;
    const std::filesystem::path package = folder / (std::string(name) + ".vexelo");
    std::filesystem::create_directories(package);
    QString path;
    if (testmedia::makeMovie(package / "recording.mov", 1, false, 64, 48)) {
        RecordingTelemetrySidecar s;
        s.createdAt = "2026-12-30T10:00:00.000Z";
        s.sessionID = Uuid::random();
        s.recordingFileName = "recording.mov";
        s.recordingRelativePath = "./recording.mov";
        s.frameRate = 10;
        s.recordingDuration = 1;
        s.captureSize = {64, 48};
        s.captureSourceType = "display";
        s.tracks = recordingTimelineTracks(s, RecordingTrackFacts{});
        s.write(package / "session.vexelo.json");
        path = QString::fromStdString(package.string());
    }
    made[name] = path;
    return path;
}

}  // namespace vexelo
