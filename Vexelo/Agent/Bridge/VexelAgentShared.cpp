#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Automation/Passes/TimelineSmartEditAnalysisEngine.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/Subtitles/Transcription/SubtitleTranscriber.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

namespace vexelo {
namespace {

// A folder of this run only, with an unguessable name in the application's own temporary folder
// (<home>/.cache/com.kelvar.Vexelo/tmp, where VexelMCP looks for what it delivers to agents);
// refused unless it is ours and private.
std::filesystem::path privateRunFolder() {
    static const std::filesystem::path folder = [] {
        const auto home = VexelAgentEndpoint::userHomeDirectory();
        std::error_code error;
        std::filesystem::path base =
            home ? VexelAgentEndpoint::containerTemporaryFolder(
                       *home, VexelAgentEndpoint::applicationBundleIdentifier)
                 : std::filesystem::temp_directory_path(error);
        if (error) base = "/tmp";
        std::filesystem::create_directories(base, error);
        std::string pattern = (base / "vexelo-agent-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("Could not create a private temporary folder.");
        struct stat status {};
        if (::lstat(pattern.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0)
            throw std::runtime_error("The temporary folder " + pattern + " is not private.");
        return std::filesystem::path(pattern);
    }();
    // What the run staged goes with it.
    static const bool removedAtExit = (std::atexit([] {
                                           std::error_code ignored;
                                           std::filesystem::remove_all(privateRunFolder(), ignored);
                                       }),
                                       true);
    (void)removedAtExit;
    return folder;
}

}  // namespace

VexelAgentSessionManager& VexelAgentSessionManager::shared() {
    static VexelAgentSessionManager manager([] {
        Environment environment;
        environment.windows = &VexelProjectWindowRegistry::shared();
        environment.menuBar = &MenuBarState::shared();
        environment.musicCatalog = std::make_shared<const TimelineBackgroundMusicCatalogIndex>(
            TimelineBackgroundMusicCatalog::shared().normalizationIndex());
        environment.temporaryFolder = &privateRunFolder;
        environment.analysisEngines = [] {
            TimelineAnalysisEngines engines;
            SubtitleTranscriberConfiguration transcription;
            transcription.temporaryFolder = privateRunFolder();
            engines.transcriber = std::make_shared<SubtitleTranscriber>(transcription);
            engines.secretScanner = std::make_shared<TimelineApiKeyAnalyzer>();
            engines.smartEditAnalyzer = std::make_shared<TimelineSmartEditAnalysisEngine>();
            return engines;
        };
        return environment;
    }());
    return manager;
}

VexelAgentBridge& VexelAgentBridge::shared() {
    static VexelAgentBridge bridge([] {
        Options options;
        options.dispatch = [](const std::string& method,
                              const std::optional<VexelJSONValue>& params,
                              VexelAgentDispatchCompletion completion) {
            VexelAgentMethodServices services;
            services.sessions = &VexelAgentSessionManager::shared();
            services.windows = &VexelProjectWindowRegistry::shared();
            services.menuBar = &MenuBarState::shared();
            services.editor = &IDEBridge::shared();
            services.bundleIdentifier = "vexelo";
            dispatchAgentMethod(services, method, params, std::move(completion));
        };
        return options;
    }());
    return bridge;
}

}  // namespace vexelo
