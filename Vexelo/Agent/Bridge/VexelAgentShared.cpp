/*
 * Builds the two process-wide objects that serve agent calls, each a function-local static
 * constructed on first use. The bridge hands a call to dispatchAgentMethod together with pointers
 * to the shared session manager, window registry, menu bar state and IDE bridge, so calls work on
 * one common state. The session manager is given the same registry and menu bar, a snapshot of the
 * music catalog's index, and one temporary folder for the run, which is removed at exit.
 */
#include <unistd.h>

#include <cstdlib>

#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/Agent/Bridge/VexelAgentInvokingWindow.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentRunFolders.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Automation/Passes/TimelineSmartEditAnalysisEngine.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Subtitles/Transcription/SubtitleTranscriber.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

namespace vexelo {
namespace {

// A folder of this run only, with an unguessable name in the application's own temporary folder,
// refused unless it is ours and private.
std::filesystem::path privateRunFolder() {
    // Made on the first call and kept for the process; if creating it throws, the static stays
    // unset and the next call tries again.
    static const std::filesystem::path folder = createAgentRunFolder(agentRunFoldersBase());
    // What the run staged goes with it.
    static const bool removedAtExit = (std::atexit([] {
                                           // Exit handlers and static destructors run in reverse
                                           // order: this one is registered after folder was built,
                                           // so it runs while folder can still be read.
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
        // The function itself, not its result: storing it here does not create the folder yet.
        environment.temporaryFolder = &privateRunFolder;
        // Each call builds new engines, but they all share the run's one folder for transcription
        // files.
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
            // Filled in for each call, so constructing the bridge does not construct the session
            // manager; that waits for the first dispatch.
            VexelAgentMethodServices services;
            services.sessions = &VexelAgentSessionManager::shared();
            services.windows = &VexelProjectWindowRegistry::shared();
            services.menuBar = &MenuBarState::shared();
            services.editor = &IDEBridge::shared();
            services.bundleIdentifier = "vexelo";
            services.invokingCaptureContext = []() -> std::optional<VexelJSONValue> {
                // Looked up when called, with this process's own id; no context is passed on as no
                // value rather than as an empty JSON object.
                const auto context = invokingCaptureContextOnDisplay({}, ::getpid());
                if (!context) return std::nullopt;
                return context->toJSONValue();
            };
            dispatchAgentMethod(services, method, params, std::move(completion));
        };
        return options;
    }());
    return bridge;
}

}  // namespace vexelo
