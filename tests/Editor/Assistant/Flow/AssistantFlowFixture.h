#pragma once

// One editor's assistant as a test drives it: the fixture project in a store of its own package
// folder, analyses with scripted engines on a manual executor, timers stepped by hand, the
// planner stand-in on a loopback port behind the real network transport, and the ports the
// controller calls recorded.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../Client/PlannerStandIn.h"
#include "Vexelo/Automation/Passes/TimelineSmartEditPass.h"
#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerClient.h"
#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerNetworkTransport.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantController.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantTimers.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

namespace vexelo::test {

// Time moves only when a test says so.
class ManualAssistantTimers final : public TimelineAssistantTimers {
public:
    std::shared_ptr<TimelineAssistantTask> repeat(std::chrono::milliseconds interval,
                                                  std::function<void()> tick) override;
    void post(std::function<void()> work) override { m_posted.push_back(std::move(work)); }

    // Fires every repeating task whose next tick falls within `by` from now, in time order.
    void advance(std::chrono::milliseconds by);
    void runPosted();
    std::size_t runningTimers() const;

private:
    struct Repeating;
    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Repeating>> m_repeating;
    std::vector<std::function<void()>> m_posted;
};

// The smart-edit analyser's answers, set by the test.
struct ScriptedSmartEditAnalyzer final : TimelineSmartEditAnalyzing {
    std::vector<TimelineAutoEditSuggestion> suggestions;
    std::vector<TimelineAutoEditSuggestion> fillerCuts;
    std::optional<std::string> failure;
    std::vector<TimelineAutoEditSuggestion> analyze(const TimelineProject&,
                                                    const AudioWaveformDictionary&,
                                                    double) override;
    std::vector<TimelineAutoEditSuggestion> fillerWordSuggestions(
        const std::vector<TimelineTranscriptWord>&) const override;
};

struct ImmediateSmartEditEnvironment final : TimelineSmartEditEnvironment {
    void loadAudioWaveforms(const std::string&,
                            std::function<void(std::exception_ptr)> done) override {
        done(nullptr);
    }
    AudioWaveformDictionary audioWaveforms() const override { return {}; }
    double smartEditWindowSize() const override { return 2; }
    // An eighth of a second passes between two looks.
    double now() const override { return m_clock += 0.125; }

private:
    mutable double m_clock = 0;
};

// Passes on to the network, and counts the calls that have ended.
class EndCountingTransport final : public TimelineAssistantPlannerTransport {
public:
    explicit EndCountingTransport(TimelineAssistantPlannerTimeouts timeouts)
        : m_network(timeouts) {}
    std::shared_ptr<TimelineAssistantPlannerCall> post(const std::string& url, std::string body,
                                                       Completion completion) override;
    int posts = 0;
    int ended = 0;
    std::function<void()> onEnded;

private:
    TimelineAssistantPlannerNetworkTransport m_network;
};

class AssistantFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensurePlannerTestApplication(); }
    void SetUp() override;
    void TearDown() override;

    // A new controller over the store with these planner time-outs; the smart-edit pass reads
    // the store's own waveforms when `storeWaveforms`.
    void makeController(TimelineAssistantPlannerTimeouts timeouts = {},
                        bool storeWaveforms = false);

    const TimelineAssistantState& state() const { return controller->assistantState(); }
    // Types the text and sends it as the composer's submit does.
    void submit(const std::string& text);
    // Runs the event loop until `done` holds after a change of the assistant or the end of a
    // planner call (a test fails after ten seconds).
    void waitUntil(const std::function<bool()>& done);
    void waitForReply() {
        waitUntil([&] { return !state().isSending; });
    }
    // Runs the analyses' background work and its hand-backs.
    void runAnalyses() { executor->runUntilIdle(); }
    const TimelineAssistantMessage& lastMessage() const { return state().messages.back(); }
    // The standing request body's JSON keys, read back.
    std::string lastRequestBody() const;

    std::filesystem::path folder;
    PlannerStandIn planner;
    std::unique_ptr<TimelineEditorStore> store;
    TimelineEditorState editorState;
    std::unique_ptr<TimelineEditorObservers> observers;
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::shared_ptr<ScriptedSmartEditAnalyzer> analyzer =
        std::make_shared<ScriptedSmartEditAnalyzer>();
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<EditorContext> context;
    std::shared_ptr<ManualAssistantTimers> timers = std::make_shared<ManualAssistantTimers>();
    std::shared_ptr<EndCountingTransport> transport;
    std::unique_ptr<TimelineAssistantController> controller;

    // What the ports heard.
    std::vector<std::pair<std::string, std::string>> events;
    std::vector<InspectorTab> focusedTabs;
    int transcriptionsStarted = 0;
    // What the editor's transcription and scan show; a started transcription runs until a test
    // ends it (a transcription that ends at once: set `transcriptionRunsOnStart` false).
    TimelineAssistantActivity editorActivity;
    bool transcriptionRunsOnStart = true;
    int transcriptionsCancelled = 0;
    int scansStarted = 0;
    // The scan port refuses as the privacy tab does while a scan runs.
    bool scanRunning = false;

private:
    std::optional<std::string> m_savedBase;
    std::function<void()> m_wake;
};

// A one-pixel PNG at `path`, padded with zero bytes after its end to `size` bytes when asked.
void writeTestPNG(const std::filesystem::path& path, std::size_t size = 0);
// Any bytes at `path`.
void writeTestFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace vexelo::test
