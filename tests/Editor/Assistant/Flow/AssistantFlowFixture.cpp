#include "AssistantFlowFixture.h"

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "EditorFixtures.h"

namespace vexelo::test {

// Shared by the timer list and the caller who may cancel it. Cancelling only sets the flag; the
// task stays in the list and is skipped from then on.
struct ManualAssistantTimers::Repeating final : TimelineAssistantTask {
    std::chrono::milliseconds interval;
    std::chrono::milliseconds next;
    std::function<void()> tick;
    bool cancelled = false;
    void cancel() override { cancelled = true; }
};

std::shared_ptr<TimelineAssistantTask> ManualAssistantTimers::repeat(
    std::chrono::milliseconds interval, std::function<void()> tick) {
    auto task = std::make_shared<Repeating>();
    task->interval = interval;
    task->next = m_now + interval;
    task->tick = std::move(tick);
    m_repeating.push_back(task);
    return task;
}

void ManualAssistantTimers::advance(std::chrono::milliseconds by) {
    const auto end = m_now + by;
    // Picks the earliest due task afresh for every tick, so a tick may cancel or add tasks. With
    // intervals of 100 and 250 ms, advance(250) from zero fires at 100, 200 and 250. On a tie the
    // task registered first wins. Intervals must be above zero, or next would never pass end.
    for (;;) {
        std::shared_ptr<Repeating> due;
        for (const auto& task : m_repeating)
            if (!task->cancelled && task->next <= end && (!due || task->next < due->next))
                due = task;
        if (!due) break;
        m_now = due->next;
        // Rescheduled before the tick, so a tick that advances time itself does not find this same
        // moment still due.
        due->next += due->interval;
        due->tick();
    }
    m_now = end;
}

void ManualAssistantTimers::runPosted() {
    // Taken out first: work that posts more work fills the emptied list for the next call instead
    // of growing the one being walked.
    auto posted = std::move(m_posted);
    m_posted.clear();
    for (auto& work : posted) work();
}

std::size_t ManualAssistantTimers::runningTimers() const {
    return static_cast<std::size_t>(std::count_if(m_repeating.begin(), m_repeating.end(),
                                                  [](const auto& t) { return !t->cancelled; }));
}

std::vector<TimelineAutoEditSuggestion> ScriptedSmartEditAnalyzer::analyze(
    const TimelineProject&, const AudioWaveformDictionary&, double) {
    if (failure) throw std::runtime_error(*failure);
    return suggestions;
}

std::vector<TimelineAutoEditSuggestion> ScriptedSmartEditAnalyzer::fillerWordSuggestions(
    const std::vector<TimelineTranscriptWord>&) const {
    return fillerCuts;
}

std::shared_ptr<TimelineAssistantPlannerCall> EndCountingTransport::post(const std::string& url,
                                                                         std::string body,
                                                                         Completion completion) {
    ++posts;
    return m_network.post(url, std::move(body),
                          [this, completion = std::move(completion)](auto result) {
                              // Counted before the completion and signalled after it, so a wait
                              // woken by onEnded sees both the new count and whatever the
                              // completion changed.
                              ++ended;
                              completion(std::move(result));
                              if (onEnded) onEnded();
                          });
}

void AssistantFlowTest::SetUp() {
    folder = std::filesystem::temp_directory_path() /
             ("vexelo-assistant-flow-" + Uuid::random().uuidString());
    std::filesystem::create_directories(folder / "Demo.vexelo");
    if (const char* saved = std::getenv(websiteBaseURLVariable)) m_savedBase = saved;
    setenv(websiteBaseURLVariable, planner.baseURL().c_str(), 1);

    TimelineProject project = fixtures::makeEditorFixture().project;
    project.packageURL = folder / "Demo.vexelo";
    TimelineEditorStoreEnvironment environment;
    environment.taskExecutor = executor;
    store = std::make_unique<TimelineEditorStore>(project, environment);
    observers = std::make_unique<TimelineEditorObservers>(editorState, store->project(),
                                                          TimelineEditorObserverHooks{});
    passes = std::make_unique<TimelineAnalysisPasses>(
        *store, TimelineAnalysisEngines{nullptr, nullptr, analyzer}, executor);
    context = std::make_unique<EditorContext>(
        EditorContext{*store, editorState, *observers, {}, [this](InspectorTab tab) {
                          // Selecting a tab through this callback also closes the assistant panel,
                          // which is how tests tell a reveal from an applied action.
                          focusedTabs.push_back(tab);
                          editorState.selectedInspectorTab = tab;
                          editorState.isAssistantPanelOpen = false;
                      }});
    context->analyses = passes.get();
    context->taskExecutor = executor;
    makeController();
}

void AssistantFlowTest::TearDown() {
    // The controller works on the context, which points at the passes, so it goes first.
    controller.reset();
    passes.reset();
    if (m_savedBase)
        setenv(websiteBaseURLVariable, m_savedBase->c_str(), 1);
    else
        unsetenv(websiteBaseURLVariable);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

void AssistantFlowTest::makeController(TimelineAssistantPlannerTimeouts timeouts,
                                       bool storeWaveforms) {
    controller.reset();
    transport = std::make_shared<EndCountingTransport>(timeouts);
    TimelineAssistantControllerPorts ports;
    ports.plannerTransport = transport;
    ports.timers = timers;
    if (!storeWaveforms)
        ports.smartEditEnvironment = std::make_shared<ImmediateSmartEditEnvironment>();
    ports.startSubtitleTranscription = [this] {
        ++transcriptionsStarted;
        editorActivity.isTranscribingSubtitles = transcriptionRunsOnStart;
        editorActivity.subtitleTranscriptionError.reset();
    };
    ports.editorActivity = [this] { return editorActivity; };
    ports.cancelSubtitleTranscription = [this] { ++transcriptionsCancelled; };
    ports.startRedactionScan = [this] {
        // Thrown before the count rises, so scansStarted holds accepted starts only.
        if (scanRunning) throw std::runtime_error("A scan for secrets is already running.");
        ++scansStarted;
    };
    ports.trackUsageEvent = [this](const std::string& event, const std::string& reason) {
        events.emplace_back(event, reason);
    };
    ports.attachmentFolder = folder / "private" / "VexelAssistantAttachments";
    controller = std::make_unique<TimelineAssistantController>(*context, std::move(ports));
    // Looks up m_wake at each call, so it does nothing outside waitUntil and serves every later
    // wait.
    const auto wake = [this] {
        if (m_wake) m_wake();
    };
    controller->setChangedHandler(wake);
    transport->onEnded = wake;
}

void AssistantFlowTest::submit(const std::string& text) {
    controller->setAssistantDraftPrompt(text);
    controller->submitAssistantComposer();
}

void AssistantFlowTest::waitUntil(const std::function<bool()>& done) {
    // The condition may hold already, and then no later wake need come to end the loop.
    if (done()) return;
    QEventLoop loop;
    // Rechecked only on a wake: a condition that depends on anything else runs into the guard.
    m_wake = [&] {
        if (done()) loop.quit();
    };
    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    guard.start(10'000);
    loop.exec();
    // Dropped because it refers to this call's locals.
    m_wake = nullptr;
    EXPECT_FALSE(timedOut) << "the awaited state did not come";
}

std::string AssistantFlowTest::lastRequestBody() const {
    return planner.requests().empty() ? std::string() : planner.requests().back().body;
}

void writeTestFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void writeTestPNG(const std::filesystem::path& path, std::size_t size) {
    std::string bytes = QByteArray::fromBase64(
                            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAC"
                            "hwGA60e6kgAAAABJRU5ErkJggg==")
                            .toStdString();
    // Only ever lengthens: a size below the image's own length, such as the default 0, leaves the
    // image whole.
    if (bytes.size() < size) bytes.resize(size, '\0');
    writeTestFile(path, bytes);
}

}  // namespace vexelo::test
