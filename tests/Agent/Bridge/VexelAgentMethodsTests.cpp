/*
 * Drives the agent's method table in process: a call goes by name and JSON parameters through
 * dispatchAgentMethod to a session manager, and its completion delivers a value or an error, at
 * once or after turns of the Qt event loop. The fixture wires registry, menu bar state, request
 * bus and session manager together, and the tests act as the windows, workers and clients around
 * them. Many tests depend on when something happens, so they dispatch without waiting, change the
 * state, then pump the loop. Projects are real packages on disk, and two tests go through the
 * bridge's socket.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <numbers>
#include <regex>
#include <thread>

#include "../../Automation/Import/ImportPackageFixture.h"
#include "../../Support/LongRecordingPackage.h"
#include "BridgeTestClient.h"
#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/Agent/Bridge/VexelAgentHeldCalls.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/LargestPicture.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using importtest::PackageFixture;
namespace fs = std::filesystem;

// A session manager over its own registry and request bus, and the method table over it.
struct MethodsFixture {
    // The order of these members matters. The menu bar state is built from the bus, and the
    // session manager is given the addresses of the registry and the menu bar and the path of the
    // temporary folder, so it is declared after them and destroyed before them.
    VexelRequestBus bus;
    MenuBarState menuBar{bus};
    VexelProjectWindowRegistry windows;
    testmedia::TemporaryFolder temporary;
    std::unique_ptr<VexelAgentSessionManager> sessions;
    VexelAgentMethodServices services;

    // An absent planSlice keeps the environment's own slice length. The adjust function runs
    // before the registry, the menu bar and the temporary folder are filled in, so a test can
    // change waits and engines with it but cannot replace those three.
    explicit MethodsFixture(
        std::function<TimelineAnalysisEngines()> engines = {},
        std::optional<std::chrono::steady_clock::duration> planSlice = {},
        const std::function<void(VexelAgentSessionManager::Environment&)>& adjust = {}) {
        bridgetest::application();
        VexelAgentSessionManager::Environment environment;
        environment.analysisEngines = std::move(engines);
        if (planSlice) environment.editPlanSlice = *planSlice;
        if (adjust) adjust(environment);
        environment.windows = &windows;
        environment.menuBar = &menuBar;
        // Staged exports and snapshots go into the fixture's own folder, which lets a test list it
        // and find exactly what a call left behind.
        environment.temporaryFolder = [this] { return temporary.path(); };
        sessions = std::make_unique<VexelAgentSessionManager>(std::move(environment));
        services.sessions = sessions.get();
        services.windows = &windows;
        services.menuBar = &menuBar;
    }

    // The answer's JSON, or "!" and the error's message.
    std::string call(const std::string& method, const std::string& params = "") {
        // Empty text means that the call has no parameters at all, which is not the same as an
        // empty object: the value then stays absent instead of becoming {}.
        std::optional<VexelJSONValue> value;
        if (!params.empty()) value = VexelJSONValue::fromJSON(JSONReader(parseJSONText(params)));
        std::optional<std::string> answer;
        dispatchAgentMethod(services, method, value, [&](VexelAgentDispatchOutcome outcome) {
            // JSON text never begins with an exclamation mark, so the first character alone tells
            // an error from a value. The tests use the same marking wherever they dispatch by
            // themselves.
            answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                   : outcome.resultValue().toJSON().dump();
        });
        // The completion may already have run inside the dispatch; if not, the event loop is
        // turned here until it does, for up to 60 seconds. Everything else queued on this thread
        // runs meanwhile, which several tests rely on.
        bridgetest::pumpUntil([&] { return answer.has_value(); }, std::chrono::seconds(60));
        return answer.value_or("(no answer)");
    }
    // For calls that are expected to succeed. An error is reported as a failed expectation with
    // the method's name, and the test goes on with a null JSON value instead of trying to parse
    // the message.
    JSON callJSON(const std::string& method, const std::string& params = "") {
        const std::string answer = call(method, params);
        EXPECT_NE(answer.front(), '!') << method << ": " << answer;
        return answer.front() == '!' ? JSON() : parseJSONText(answer);
    }
};

// Built as JSON and then dumped, so that characters in the path which need escaping are escaped.
std::string pathParams(const std::string& key, const std::filesystem::path& path) {
    return JSON{{key, path.string()}}.dump();
}

TEST(VexelAgentMethods, HasSixtyMethodsAndAnswersFixedMessages) {
    MethodsFixture f;
    // 51 named methods (five of them VexelMCP's own) and the 14 of the editor route.
    EXPECT_EQ(agentMethodNames().size(), 51u);
    // Each row pairs with the message at the same index in the list below, so a row added to one
    // needs its partner in the other. Method names are matched exactly, by case and trailing
    // space, while a target is trimmed: " window:\n" is answered as 'window:'. A value of the
    // wrong type counts as missing, as the text "12" does for the number 'time' and the array [1]
    // does for the whole parameter object.
    const std::vector<std::pair<std::string, std::string>> params = {
        {"Vexelo_ping", ""},
        {"vexelo_ping ", ""},
        {"vexelo_ide_statuss", ""},
        {"vexelo_get_project_summary", "[1]"},
        {"vexelo_get_project_summary", R"({"target":""})"},
        {"vexelo_get_project_summary", R"({"target":" window:\n"})"},
        {"vexelo_get_project_summary", R"({"target":"session:NOPE"})"},
        {"vexelo_get_project_summary", R"({"target":"/tmp/x.txt"})"},
        {"vexelo_get_project_summary", R"({"target":"/nonexistent/x.vexelo"})"},
        {"vexelo_apply_edit_plan", R"({"target":"x"})"},
        {"vexelo_stage_window", ""},
        {"vexelo_mark_beat", ""},
        {"vexelo_record_browser_interaction", ""},
        {"vexelo_update_post_recording", R"({"jobId":"nope"})"},
        {"vexelo_update_post_recording",
         R"({"jobId":"6F9619FF-8B86-D011-B42D-00C04FC964FF","stage":"Completed"})"},
        {"vexelo_process_post_recording", "{}"},
        {"vexelo_get_frame_snapshot", R"({"target":"x","time":"12"})"},
        {"vexelo_pause_recording", ""},
        {"vexelo_stop_recording", ""},
    };
    // The messages also fix the order of the checks. The edit plan call has the target "x", which
    // names nothing, yet the answer is about the missing plan; likewise the snapshot call is
    // refused for its time before its target is looked up.
    const std::vector<std::string> expected = {
        "!Unknown Vexelo agent method 'Vexelo_ping'.",
        "!Unknown Vexelo agent method 'vexelo_ping '.",
        "!Unknown IDE automation method 'vexelo_ide_statuss'.",
        "!Missing required string parameter 'target'.",
        "!Required string parameter 'target' is empty.",
        "!Open Vexelo window target 'window:' was not found.",
        "!Vexelo disk session target 'session:NOPE' was not found.",
        "!Expected a .vexelo or .kelvar package path.",
        "!Project package does not exist at '/nonexistent/x.vexelo'.",
        "!vexelo_apply_edit_plan requires a version 2 plan.",
        "!vexelo_stage_window requires windowID, appBundleID, or owningApplicationPID.",
        "!vexelo_mark_beat requires a label.",
        "!vexelo_record_browser_interaction requires an interaction payload.",
        "!'jobId' must be a UUID.",
        "!Unknown post-recording stage.",
        "!vexelo_process_post_recording requires an envelope.",
        "!Missing required number parameter 'time'.",
        "!Vexelo is not currently recording.",
        "!Vexelo is not currently recording.",
    };
    for (std::size_t i = 0; i < params.size(); ++i)
        EXPECT_EQ(f.call(params[i].first, params[i].second), expected[i]) << params[i].first;
    // Ping takes no parameters and does not mind a payload of another shape, here an empty array.
    const JSON ping = f.callJSON("vexelo_ping", "[]");
    EXPECT_EQ(ping["bridge"], "ready");
    EXPECT_EQ(ping["ok"], true);
}

TEST(VexelAgentMethods, ALongPlanCompilesInSlicesAndAppliesWholeOnTheProjectAsItIsThen) {
    PackageFixture package;
    PackageFixture::fill(package);
    // Every operation its own slice, so that other work runs between any two.
    MethodsFixture f({}, std::chrono::steady_clock::duration::zero());
    const std::string target =
        f.callJSON("vexelo_open_project", pathParams("path", package.package()))["targetID"];
    // The store behind the target is used directly from here on, so that the test can edit the
    // project as a window would and read the result without another call through the table.
    TimelineEditorStore& store = *f.sessions->resolveTarget(target).store;
    const TimelineProject start = store.project();
    // The cards are joined by commas but have none after the last, so operations appended later
    // must bring a leading comma of their own.
    const std::string cards = R"({"type":"addTitleCard","text":"One","start":0.5,"end":1},)"
                              R"({"type":"addTitleCard","text":"Two","start":1,"end":1.5},)"
                              R"({"type":"addTitleCard","text":"Three","start":1.5,"end":2})";
    // Dispatches and returns without turning the event loop, unlike the fixture's call. The caller
    // can therefore queue an edit of its own before the plan has been compiled to its end.
    const auto dispatch = [&](const std::string& operations, std::optional<std::string>& answer) {
        const std::string params = R"({"target":")" + target +
                                   R"(","dryRun":false,"plan":{"version":2,"operations":[)" +
                                   operations + "]}}";
        dispatchAgentMethod(f.services, "vexelo_apply_edit_plan",
                            VexelJSONValue::fromJSON(JSONReader(parseJSONText(params))),
                            [&](VexelAgentDispatchOutcome outcome) {
                                answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                       : outcome.resultValue().toJSON().dump();
                            });
    };

    std::optional<std::string> answer;
    dispatch(cards, answer);
    EXPECT_FALSE(answer) << "answered before the event loop turned";
    // An edit made between two slices (the window's own, say): the plan is compiled again on
    // the project as it is then, and applied on top of it.
    bool edited = false;
    // Posted to the application object, so the edit runs from the event loop after the plan was
    // dispatched. The flag shows further down that it really ran before the answer came.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            store.apply(TimelineEditOperation::SetMasterVolume{.value = 0.3});
            edited = true;
        },
        Qt::QueuedConnection);
    bridgetest::pumpUntil([&] { return answer.has_value(); }, std::chrono::seconds(60));
    ASSERT_TRUE(answer && answer->front() != '!') << answer.value_or("(no answer)");
    EXPECT_TRUE(edited);
    // The count is of the plan's three cards; the volume edit that came in between is not part of
    // it.
    EXPECT_EQ(parseJSONText(*answer)["undoStepCount"], 3);
    EXPECT_EQ(store.project().masterVolume, 0.3);
    EXPECT_EQ(store.project().annotations.size(), start.annotations.size() + 3);
    // The stack holds four steps: the volume edit at the bottom and the three cards above it.
    // Undoing three times therefore removes exactly the cards and leaves the volume at 0.3, which
    // shows that the plan went on top of the other edit instead of replacing it.
    EXPECT_EQ(store.undoStack().size(), 4u);
    for (int i = 0; i < 3; ++i) store.undo();
    EXPECT_EQ(store.project().annotations.size(), start.annotations.size());
    EXPECT_EQ(store.project().masterVolume, 0.3);

    // Judged on the project as it is when applied: a chapter the window adds meanwhile under
    // the id the plan's last operation gives its own is found, and the plan refused.
    const std::string chapterID = "00000000-0000-4000-8000-0000000000C1";
    std::optional<std::string> clashed;
    // The chapter comes after the three cards, so it is operation 4 of 4 in the refusal.
    dispatch(cards + R"(,{"type":"addChapter","title":"Mine","time":1,"chapterID":")" + chapterID +
                 R"("})",
             clashed);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            store.apply(TimelineEditOperation::AddChapter{
                .value = {.id = *Uuid::fromString(chapterID), .start = 2, .title = "Theirs"}});
        },
        Qt::QueuedConnection);
    bridgetest::pumpUntil([&] { return clashed.has_value(); }, std::chrono::seconds(60));
    EXPECT_EQ(clashed, "!Edit plan operation 4 of 4 (addChapter) failed: Chapter '" + chapterID +
                           "' already exists. Nothing was applied.");
    // The three cards before the clash compiled without trouble, yet none of them is in the
    // project: a plan goes in whole or not at all.
    EXPECT_EQ(store.project().annotations.size(), start.annotations.size());

    // One that fails at its last operation says which and leaves the project as it was.
    const TimelineProject before = store.project();
    std::optional<std::string> refused;
    // Two operations follow the three cards. The chapter deletion at place 4 raises no error and
    // the refusal names place 5. The suggestion's id is sent with a lower case ff and comes back
    // as FF, because the message prints the parsed id and not the text that was sent.
    dispatch(
        cards +
            R"(,{"type":"deleteChapter","chapterID":"00000000-0000-4000-8000-00000000000F"},)"
            R"({"type":"applyAutoEditSuggestion","suggestionID":"00000000-0000-4000-8000-0000000000ff"})",
        refused);
    bridgetest::pumpUntil([&] { return refused.has_value(); }, std::chrono::seconds(60));
    EXPECT_EQ(refused,
              "!Edit plan operation 5 of 5 (applyAutoEditSuggestion) failed: Auto-edit suggestion "
              "'00000000-0000-4000-8000-0000000000FF' was not found. Nothing was applied.");
    // The whole project is compared, not just its annotations, so a partly applied plan would show
    // whatever part of the project it touched.
    EXPECT_TRUE(store.project() == before);
}

TEST(VexelAgentMethods, OpensOneSessionPerPackageAndUndoesPlanStepsThroughTheBridge) {
    PackageFixture package;
    PackageFixture::fill(package);
    MethodsFixture f;
    const JSON opened = f.callJSON("vexelo_open_project", pathParams("path", package.package()));
    // The target is the handle for the later calls. With no window to show the package, it names a
    // disk session.
    const std::string target = opened["targetID"];
    EXPECT_TRUE(target.starts_with("session:"));
    EXPECT_EQ(opened["targetKind"], "session");
    // A path inside the package opens the package's same session.
    EXPECT_EQ(f.callJSON("vexelo_open_project",
                         pathParams("path", package.package() / "recording.mov"))["targetID"],
              target);
    // Two opens of the same package have asked for its window once: the second found the session
    // and added no second pending entry.
    EXPECT_EQ(f.menuBar.pendingProjectURLs().size(), 1u);

    const std::string plan =
        R"({"version":2,"operations":[{"type":"addChapter","time":1.0,"title":"One"},)"
        R"({"type":"addChapter","time":2.0,"title":"Two"}]})";
    // The closing brace is left off on purpose, so that each call below can append its own dryRun,
    // or none, before closing the object.
    const std::string planParams = R"({"target":")" + target + R"(","plan":)" + plan;
    // Without dryRun the plan is only previewed, and the number 0 is not taken for false either.
    // The project is changed further down, where a real false is passed.
    EXPECT_EQ(f.callJSON("vexelo_apply_edit_plan", planParams + "}")["dryRun"], true);
    EXPECT_EQ(f.callJSON("vexelo_apply_edit_plan", planParams + R"(,"dryRun":0})")["dryRun"], true);
    // Neither preview has left an undo step.
    EXPECT_EQ(f.call("vexelo_undo", R"({"target":")" + target + R"("})"),
              "!Target has no undo history.");
    const JSON applied = f.callJSON("vexelo_apply_edit_plan", planParams + R"(,"dryRun":false})");
    EXPECT_EQ(applied["dryRun"], false);
    EXPECT_EQ(applied["after"]["hasUnsavedChanges"], true);
    const std::string targetParams = R"({"target":")" + target + R"("})";
    // Counts the chapters as an agent would see them, through the timeline call, and not in the
    // store.
    const auto chapters = [&] {
        return f.callJSON("vexelo_get_timeline", targetParams)["chapters"].size();
    };
    EXPECT_EQ(chapters(), 2u);

    const JSON saved = f.callJSON("vexelo_save_project", targetParams);
    EXPECT_EQ(saved["hasUnsavedChanges"], false);
    EXPECT_TRUE(std::filesystem::exists(package / "timeline.session.json"));
    // Saving does not clear the undo history. The first undo goes back one operation, not the
    // whole plan, so two chapters become one, and the project differs from its file again.
    const JSON first = f.callJSON("vexelo_undo", targetParams);
    EXPECT_EQ(chapters(), 1u);
    EXPECT_EQ(first["summary"]["hasUnsavedChanges"], true);
    EXPECT_EQ(first["canRedo"], true);
    // The second undo takes the last chapter away and empties the history; a third is answered
    // with an error, not with a success that did nothing.
    EXPECT_EQ(f.callJSON("vexelo_undo", targetParams)["canUndo"], false);
    EXPECT_EQ(f.call("vexelo_undo", targetParams), "!Target has no undo history.");
    // Two steps were undone and one is redone, so one chapter is back and one step can still go
    // either way. That is why canUndo and canRedo are both true below.
    EXPECT_EQ(f.callJSON("vexelo_redo", targetParams)["canRedo"], true);
    EXPECT_EQ(chapters(), 1u);
    const JSON timeline = f.callJSON("vexelo_get_timeline", targetParams);
    EXPECT_EQ(timeline["canUndo"], true);
    EXPECT_EQ(timeline["canRedo"], true);
}

// A window's project is written on the window's worker: the save answers once the window says
// the file is written, and the main thread waits for none of it. Edits made meanwhile stay
// unsaved; a failed write answers its failure and leaves the store unsaved.
TEST(VexelAgentMethods, SavingAWindowsProjectAnswersOnceItsWorkerHasWrittenIt) {
    PackageFixture package("Saved.vexelo");
    PackageFixture::fill(package);
    MethodsFixture f;
    // Stands for the editor window that owns the store; the registry is given its address together
    // with the store's.
    QObject window;
    TimelineEditorStore store(SidecarResolver::resolve(package.package(), nullptr));
    // Two ways to write are registered below: one that writes before it returns, which this
    // counter watches, and one that reports back later, whose requests collect in the queue. The
    // test expects the first never to be used here.
    int writtenHere = 0;
    std::vector<std::pair<int, std::function<void(const std::optional<std::string>&)>>> queued;
    // The second writer only stores the request and its callback. The test thereby plays the
    // window's worker and decides when the file counts as written and whether the writing failed.
    f.windows.registerWindow(
        "window:saved", &store, &window, "Saved", [&](const TimelineProject&) { ++writtenHere; },
        [&](const TimelineProject& project,
            std::function<void(const std::optional<std::string>&)> done) {
            queued.emplace_back(project.revision, std::move(done));
        });
    int edits = 0;
    // Every edit places its chapter at another time, 0.6 for the first, then 0.7 and so on, and
    // goes through the bridge like an agent's own edit.
    const auto edit = [&] {
        f.callJSON("vexelo_apply_edit_plan",
                   R"({"target":"window:saved","dryRun":false,"plan":{"version":2,)"
                   R"("operations":[{"type":"addChapter","time":)" +
                       std::to_string(0.5 + 0.1 * ++edits) + R"(,"title":"Mine"}]}})");
    };
    // One save for each row, run one after another on the same store. The second row leaves an
    // edit unsaved, which the third row's save then includes.
    struct Row {
        const char* name;
        bool editedMeanwhile;
        std::optional<std::string> failure;
    };
    const Row rows[] = {
        {"written", false, std::nullopt},
        {"edited while it was written", true, std::nullopt},
        {"not written", false, "the disk is full"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        edit();
        // Without an unsaved change the row would prove nothing, so the edit must have moved the
        // revision on.
        ASSERT_NE(store.project().revision, store.lastSavedRevision());
        const int asked = store.project().revision;
        std::optional<std::string> answer;
        dispatchAgentMethod(
            f.services, "vexelo_save_project",
            VexelJSONValue::fromJSON(JSONReader(parseJSONText(R"({"target":"window:saved"})"))),
            [&](VexelAgentDispatchOutcome outcome) {
                answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                       : outcome.resultValue().toJSON().dump();
            });
        // The condition never holds, so this simply turns the event loop for 50 ms and gives an
        // answer that comes too early the chance to show itself.
        bridgetest::pumpUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_FALSE(answer) << "answered before the window's worker wrote the file";
        ASSERT_EQ(queued.size(), 1u);
        // The writer was handed the project as it stood at the call. The revision is compared with
        // the one noted before the dispatch, because the next line may move the store on.
        EXPECT_EQ(queued[0].first, asked);
        if (row.editedMeanwhile) edit();
        // The callback is taken out and the queue emptied before it is called, so that each row
        // finds exactly its own request in the queue.
        const auto done = std::move(queued[0].second);
        queued.clear();
        done(row.failure);
        // No event loop turn is needed here: the answer is given from inside the window's
        // callback.
        ASSERT_TRUE(answer);
        const bool saved = !row.failure && !row.editedMeanwhile;
        // The store counts as saved only when the revision that was written is still the current
        // one. An edit made during the writing moves the current revision past it, so a successful
        // write still leaves unsaved changes.
        EXPECT_EQ(store.lastSavedRevision() == store.project().revision, saved);
        if (row.failure) {
            // The window's own words are passed on as the error, with nothing added.
            EXPECT_EQ(*answer, "!" + *row.failure);
        } else {
            const JSON summary = parseJSONText(*answer);
            EXPECT_EQ(summary["targetID"], "window:saved");
            EXPECT_EQ(summary["hasUnsavedChanges"], !saved);
        }
    }
    EXPECT_EQ(writtenHere, 0) << "written on the main thread";
}

// A disk session's project is written on the session's own worker: the save answers through the
// event loop once the file is written, never at once. Edits made meanwhile stay unsaved and out
// of the file; a failed write answers its failure and leaves the project unsaved. A pass that
// saves as it goes waits for the worker, so the older copy it writes never lands over the pass's.
TEST(VexelAgentMethods, SavingADiskSessionAnswersOnceItsWorkerHasWrittenIt) {
    PackageFixture package;
    PackageFixture::fill(package);
    // Plans compile in one slice: each edit is applied before its call returns.
    MethodsFixture f({}, std::chrono::seconds(30));
    const std::string target =
        f.callJSON("vexelo_open_project", pathParams("path", package.package()))["targetID"];
    // With nobody to open a window the package is held as a session, and this is the case where
    // the session manager itself must write the file.
    ASSERT_TRUE(target.starts_with("session:"));
    const std::string targetParams = R"({"target":")" + target + R"("})";
    const fs::path session = package / "timeline.session.json";
    int edits = 0;
    // The title is what the test later looks for in the file, to tell which of the edits have
    // reached the disk.
    const auto edit = [&](const std::string& title) {
        f.callJSON("vexelo_apply_edit_plan",
                   R"({"target":")" + target +
                       R"(","dryRun":false,"plan":{"version":2,"operations":[)"
                       R"({"type":"addChapter","time":)" +
                       std::to_string(0.5 + 0.1 * ++edits) + R"(,"title":")" + title + R"("}]}})");
    };
    // Asks through the summary call, which turns the event loop while it waits, so an answer that
    // is already due can arrive during it.
    const auto unsaved = [&] {
        return f.callJSON("vexelo_get_project_summary", targetParams)["hasUnsavedChanges"];
    };
    // The flags say what happens around the save. The first two act while the save is under way,
    // the other two before it is asked for.
    struct Row {
        const char* name;
        bool editedMeanwhile;
        bool passMeanwhile;
        // Another editor saved the package since the session read it.
        bool changedOnDisk;
        // A chmod to the mode it has and a touch -a changed only the file's attributes.
        bool attributesChanged = false;
    };
    // The failing row goes last: the session's later saves go beside the other editor's.
    const Row rows[] = {
        {"written", false, false, false},
        {"edited while it was written", true, false, false},
        {"a pass saved while it was written", true, true, false},
        {"written after its attributes changed", false, false, false, true},
        {"written again after its attributes changed", false, false, false, true},
        {"not written", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The titles carry the row's name, so a chapter left in the file by an earlier row cannot
        // be taken for this one's.
        const std::string asked = std::string("Asked ") + row.name;
        const std::string later = std::string("Later ") + row.name;
        edit(asked);
        ASSERT_EQ(unsaved(), true);
        const std::string other = "{\"inPoint\": 0.5}\n";
        // Replaces the session file with different content behind the session's back, as another
        // program would.
        if (row.changedOnDisk) writeFileAtomically(session, other);
        if (row.attributesChanged) {
            // Setting the same mode again changes the file's status time, and the second call sets
            // the access time while UTIME_OMIT leaves the modification time alone. The content is
            // the same, so a save that took any of this for another editor's work would refuse for
            // no reason.
            struct stat info {};
            ASSERT_EQ(::stat(session.c_str(), &info), 0);
            ASSERT_EQ(::chmod(session.c_str(), info.st_mode & 07777), 0);
            const timespec accessedNow[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
            ASSERT_EQ(::utimensat(AT_FDCWD, session.c_str(), accessedNow, 0), 0);
        }
        std::optional<std::string> answer;
        dispatchAgentMethod(f.services, "vexelo_save_project",
                            VexelJSONValue::fromJSON(JSONReader(parseJSONText(targetParams))),
                            [&](VexelAgentDispatchOutcome outcome) {
                                answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                       : outcome.resultValue().toJSON().dump();
                            });
        // Even a small file is not answered for inside the dispatch; the completion comes by way
        // of the event loop.
        EXPECT_FALSE(answer) << "answered before the session's worker wrote the file";
        // This edit has its own call and is applied before the line returns, while the save holds
        // the project as it was before.
        if (row.editedMeanwhile) edit(later);
        // The pacing pass writes the project itself when it is done, with the later edit included.
        // If the older save could still land after it, the file would lose that edit.
        if (row.passMeanwhile) f.callJSON("vexelo_apply_agent_pacing", targetParams);
        bridgetest::pumpUntil([&] { return answer.has_value(); }, std::chrono::seconds(60));
        ASSERT_TRUE(answer);
        // Read only after the answer, when the writing is over.
        const std::string file = readFileText(session);
        if (row.changedOnDisk) {
            EXPECT_TRUE(answer->starts_with("!") &&
                        answer->find("the project changed on disk") != std::string::npos)
                << *answer;
            // The other editor's text must be there byte for byte, and the session must still
            // count as unsaved so that its edits are not taken for written.
            EXPECT_EQ(file, other);
            EXPECT_EQ(unsaved(), true);
            continue;
        }
        ASSERT_FALSE(answer->starts_with("!")) << *answer;
        const JSON summary = parseJSONText(*answer);
        EXPECT_EQ(summary["targetID"], target);
        // The edit that was there when the save was asked for has to be in the file in every row
        // that succeeds.
        EXPECT_NE(file.find(asked), std::string::npos);
        // The pass wrote the later edit; the save's older copy did not land over it.
        EXPECT_EQ(file.find(later) != std::string::npos, row.passMeanwhile);
        // The flag follows the edit made during the save. In the row with the pass it is expected
        // to be true as well, although the file already holds the later edit.
        EXPECT_EQ(summary["hasUnsavedChanges"], row.editedMeanwhile);
        EXPECT_EQ(unsaved(), row.editedMeanwhile);
    }
}

// An agent's session and another editor on one package: the other's save stays, and the
// session's save goes beside it, saying why.
TEST(VexelAgentMethods, ASessionsSaveNeverWritesOverAnotherEditorsSave) {
    PackageFixture package;
    PackageFixture::fill(package);
    MethodsFixture f;
    const std::string target =
        f.callJSON("vexelo_open_project", pathParams("path", package.package()))["targetID"];
    const std::string targetParams = R"({"target":")" + target + R"("})";
    // One chapter with a title that can be searched for, applied for real, so that the session has
    // something to lose when its save is refused.
    const std::string plan = R"({"target":")" + target +
                             R"(","dryRun":false,"plan":{"version":2,"operations":[)"
                             R"({"type":"addChapter","time":1.0,"title":"Mine"}]}})";
    f.callJSON("vexelo_apply_edit_plan", plan);
    // Another editor saved the package since the session read it.
    const std::filesystem::path session = package / "timeline.session.json";
    writeFileAtomically(session, "{\"inPoint\": 0.5}\n");
    // An error is expected, so the plain call is used. The refusal is matched by one phrase
    // because the rest of the message is not the point here.
    const std::string refused = f.call("vexelo_save_project", targetParams);
    EXPECT_TRUE(refused.starts_with("!") &&
                refused.find("the project changed on disk") != std::string::npos)
        << refused;
    EXPECT_EQ(readFileText(session), "{\"inPoint\": 0.5}\n");
    // The session's project is not lost: it is written under another name in the same package, and
    // the title in it shows that it is the edited project and not a copy of the file on disk.
    const std::filesystem::path copy = package / "timeline.session.conflict.json";
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_NE(readFileText(copy).find("Mine"), std::string::npos);
    // Writing the copy does not count as a save, so the changes are still reported as unsaved.
    EXPECT_EQ(f.callJSON("vexelo_get_project_summary", targetParams)["hasUnsavedChanges"], true);
}

TEST(VexelAgentMethods, NamesWorkingCopiesAndKeepsTheSourceOfCopiesOntoOrIntoItself) {
    struct LabelCase {
        std::optional<std::string> label;
        std::optional<std::string> slug;
    };
    // A label is lowered in case and each run of other characters becomes one hyphen: in "My Take
    // #2" the space and the # together give the single hyphen of "my-take-2", and the exclamation
    // mark at the end of the last label leaves none. Underscores are kept, even alone, and letters
    // outside ASCII are kept and lowered too. Where nothing but hyphens would be left there is no
    // slug at all.
    const std::vector<LabelCase> labels = {
        {std::nullopt, std::nullopt}, {"   ", std::nullopt},
        {"###", std::nullopt},        {"--", std::nullopt},
        {"Take_1", "take_1"},         {"__", "__"},
        {"My Take #2", "my-take-2"},  {"\u00dcber Demo!", "\u00fcber-demo"},
    };
    for (const LabelCase& c : labels)
        EXPECT_EQ(VexelAgentSessionManager::sanitizedLabel(c.label), c.slug)
            << c.label.value_or("(none)");

    PackageFixture package("Demo.vexelo");
    PackageFixture::fill(package);
    MethodsFixture f;
    const JSON copy =
        f.callJSON("vexelo_create_working_copy",
                   JSON{{"source", package.package().string()}, {"label", "My Take #2"}}.dump());
    const std::string copyPath = copy["workingCopyPath"];
    // The slug sits between the source's name and the time stamp. The digits are matched by
    // pattern because they depend on the clock.
    EXPECT_TRUE(std::regex_match(std::filesystem::path(copyPath).filename().string(),
                                 std::regex(R"(Demo\.agent-my-take-2-\d{8}-\d{6}\.vexelo)")))
        << copyPath;
    EXPECT_EQ(copy["namingConvention"], "<source-stem>.agent-<label>-<YYYYMMDD-HHMMSS>.vexelo");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(copyPath) / "recording.mov"));
    EXPECT_TRUE(std::string(copy["summary"]["targetID"]).starts_with("session:"));

    // Two destinations that would destroy the source: the package itself and a place inside it.
    // Both calls pass overwrite as true, which must not lift the refusal, and the two methods name
    // their source parameter differently.
    for (const auto& destination : {package.package(), package.package() / "inner.vexelo"}) {
        EXPECT_EQ(
            f.call("vexelo_duplicate_project", JSON{{"sourcePath", package.package().string()},
                                                    {"destinationPath", destination.string()},
                                                    {"overwrite", true}}
                                                   .dump()),
            "!The destination is the source project or lies inside it.");
        EXPECT_EQ(f.call("vexelo_rename_project", JSON{{"source", package.package().string()},
                                                       {"destinationPath", destination.string()},
                                                       {"overwrite", true}}
                                                      .dump()),
                  "!The destination is the source project or lies inside it.");
        // Clearing the destination before comparing it with the source would already have deleted
        // the recording by now.
        EXPECT_TRUE(std::filesystem::exists(package / "recording.mov"));
    }
    // Opening accepts a path inside a package and takes it for the package. Deleting must not,
    // since a path to one file would then remove the whole project.
    EXPECT_EQ(
        f.call("vexelo_delete_project", pathParams("source", package.package() / "recording.mov")),
        "!Only a whole project package can be deleted; '" +
            (package.package() / "recording.mov").string() + "' lies inside the package '" +
            package.package().string() + "'.");
    EXPECT_TRUE(std::filesystem::exists(package / "recording.mov"));
    // The working copy was opened as a session when it was made. Deleting its files also ends that
    // session, so its target is unknown afterwards and cannot write the folder back.
    const std::string session = copy["summary"]["targetID"];
    EXPECT_EQ(f.callJSON("vexelo_delete_project", pathParams("source", copyPath))["path"],
              copyPath);
    EXPECT_FALSE(std::filesystem::exists(copyPath));
    EXPECT_EQ(f.call("vexelo_get_project_summary", JSON{{"target", session}}.dump()),
              "!Vexelo disk session target '" + session + "' was not found.");
}

// A copy or move with overwrite onto a package held open as a disk session with an unsaved edit:
// that session goes unsaved, its target with it, and the answer's target holds what replaced the
// package; nothing of the old session reaches the new files.
TEST(VexelAgentMethods, ACopyOrMoveOverAPackageHeldAsASessionDropsThatSession) {
    for (const bool renames : {true, false}) {
        SCOPED_TRACE(renames ? "rename" : "duplicate");
        // Two separate packages, one to be copied or moved and one to be replaced while a session
        // holds it.
        PackageFixture from("A.vexelo");
        PackageFixture onto("B.vexelo");
        PackageFixture::fill(from);
        PackageFixture::fill(onto);
        MethodsFixture f;
        const std::string held =
            f.callJSON("vexelo_open_project", pathParams("path", onto.package()))["targetID"];
        // The operations need the extra pair of braces: the outer pair makes the array and the
        // inner one its single object. With one pair fewer the value would be an object and not a
        // list.
        const JSON plan = {
            {"version", 2},
            {"operations", {{{"type", "addChapter"}, {"time", 1.0}, {"title", "Held"}}}}};
        f.callJSON("vexelo_apply_edit_plan",
                   JSON{{"target", held}, {"dryRun", false}, {"plan", plan}}.dump());

        // Renaming calls its source "source" and duplicating calls it "sourcePath"; the rest is
        // the same for both.
        const JSON params = renames ? JSON{{"source", from.package().string()},
                                           {"destinationPath", onto.package().string()},
                                           {"overwrite", true}}
                                    : JSON{{"sourcePath", from.package().string()},
                                           {"destinationPath", onto.package().string()},
                                           {"overwrite", true}};
        const JSON answer = f.callJSON(
            renames ? "vexelo_rename_project" : "vexelo_duplicate_project", params.dump());
        const std::string target = answer["summary"]["targetID"];
        // A new target and not the old one, because a caller that still holds the old target means
        // the project which has been replaced.
        EXPECT_NE(target, held);
        EXPECT_TRUE(target.starts_with("session:")) << target;
        EXPECT_EQ(answer["summary"]["hasUnsavedChanges"], false);
        EXPECT_TRUE(
            f.callJSON("vexelo_get_timeline", JSON{{"target", target}}.dump())["chapters"].empty());
        const std::string gone = "!Vexelo disk session target '" + held + "' was not found.";
        // The old target is refused for reading and, more importantly, for saving: a save through
        // it would put the replaced project's edit into the new files.
        EXPECT_EQ(f.call("vexelo_get_project_summary", JSON{{"target", held}}.dump()), gone);
        EXPECT_EQ(f.call("vexelo_save_project", JSON{{"target", held}}.dump()), gone);
        // Every JSON file in the package is searched for the title of the unsaved chapter, so a
        // write by the old session would be noticed in whichever of them it ended up.
        for (const auto& entry : fs::recursive_directory_iterator(onto.package()))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                EXPECT_EQ(readFileText(entry.path()).find("Held"), std::string::npos)
                    << entry.path();
        // A rename leaves nothing at the source, a duplicate leaves it in place.
        EXPECT_EQ(fs::exists(from.package()), !renames);
    }
}

// The agent's open shows the package in a window and answers the window's target once that
// window has its store, handing the session it made meanwhile over to it; a window that never
// comes leaves the agent its session after the wait.
TEST(VexelAgentMethods, OpeningAProjectAnswersTheTargetOfTheWindowItOpened) {
    PackageFixture shown("Shown.vexelo");
    PackageFixture::fill(shown);
    PackageFixture unshown("Unshown.vexelo");
    PackageFixture::fill(unshown);
    QObject window;
    // The window and its store are declared before the fixture, so the registry, which holds their
    // addresses, is destroyed first.
    std::unique_ptr<TimelineEditorStore> windowStore;
    MethodsFixture f({}, {}, [](VexelAgentSessionManager::Environment& environment) {
        environment.presentedWindowWait = std::chrono::milliseconds(500);
    });
    // The recording window takes the package and its editor window registers a moment later,
    // once it has read the package; the second package's window never does.
    std::vector<fs::path> asked;
    QObject::connect(
        &f.bus, &VexelRequestBus::openProjectRequested, &window, [&](const fs::path& url) {
            // Both requests are noted here, and both are taken off the pending list as the
            // recording window would do on accepting them. From then on they differ: for the
            // second package the handler simply returns.
            asked.push_back(url);
            f.menuBar.removePendingProjectURL(url);
            if (url != shown.package()) return;
            // The editor window appears 150 ms later, well within the 500 ms that the session
            // manager waits, so the open call is still unanswered when the window registers.
            QTimer::singleShot(150, &window, [&, url] {
                windowStore =
                    std::make_unique<TimelineEditorStore>(SidecarResolver::resolve(url, nullptr));
                f.windows.registerWindow("window:shown", windowStore.get(), &window, "Shown");
            });
        });

    // The fixture's call turns the event loop while it waits, and that is what lets the timer
    // above fire before the answer.
    const JSON opened = f.callJSON("vexelo_open_project", pathParams("path", shown.package()));
    EXPECT_EQ(opened["targetID"], "window:shown");
    EXPECT_EQ(opened["targetKind"], "window");
    EXPECT_EQ(opened["warnings"], JSON::array());
    EXPECT_EQ(f.sessions->sessionTargetForPackage(shown.package()), std::nullopt)
        << "one store for the package: the window's";
    const std::string plan = R"({"version":2,"operations":[{"type":"addChapter","time":1.0,)"
                             R"("title":"Seen"}]})";
    // The plan is addressed by the package's path and not by the window's target, and still
    // reaches the window's own store.
    f.callJSON("vexelo_apply_edit_plan", R"({"target":")" + shown.package().string() +
                                             R"(","dryRun":false,"plan":)" + plan + "}");
    ASSERT_TRUE(windowStore);
    EXPECT_EQ(windowStore->project().chapters.size(), 1u);

    // Only the lower bound is checked: the open must use up its wait before it settles for the
    // session. How much longer it takes depends on the machine.
    const auto asking = std::chrono::steady_clock::now();
    const JSON waited = f.callJSON("vexelo_open_project", pathParams("path", unshown.package()));
    EXPECT_GE(std::chrono::steady_clock::now() - asking, std::chrono::milliseconds(500));
    EXPECT_TRUE(std::string(waited["targetID"]).starts_with("session:")) << waited.dump();
    EXPECT_EQ(f.sessions->sessionTargetForPackage(unshown.package()),
              std::optional<std::string>(waited["targetID"]));
    // One request for each package and in the order of the calls; waiting for the window does not
    // ask for it again.
    EXPECT_EQ(asked, (std::vector<fs::path>{shown.package(), unshown.package()}));
}

// While a window reads its package, the calls that would find it (by the package's path, by
// the window's target) answer once it has its store, never by waiting on the event loop's
// thread; the others answer at once. A change of the package waits the same way, and a window
// closed before it had its store leaves the calls to go on without it.
TEST(VexelAgentMethods, CallsOnAPackageAWindowStillReadsAnswerOnceTheWindowHasIt) {
    PackageFixture package("Reading.vexelo");
    PackageFixture::fill(package);
    PackageFixture other("Closed.vexelo");
    PackageFixture::fill(other);
    MethodsFixture f;
    auto window = std::make_unique<QObject>();
    // The window is known by its target and its package before it has a store. Calls that come in
    // this state are the ones that have to wait.
    f.windows.noteOpeningWindow("window:reading", package.package(), "Reading", window.get());
    struct Pending {
        std::string method;
        std::string params;
        std::optional<std::string> answer;
    };
    // Each entry finds the package in another way: by its path, by the window's target, by a file
    // inside it, and as something to remove. The delete stands last because the calls run in this
    // order and the first three still need the package.
    std::vector<Pending> calls = {
        {"vexelo_get_project_summary", pathParams("target", package.package())},
        {"vexelo_get_timeline", JSON{{"target", "window:reading"}}.dump()},
        {"vexelo_open_project", pathParams("path", package.package() / "recording.mov")},
        {"vexelo_delete_project", pathParams("source", package.package())},
    };
    for (Pending& call : calls) {
        std::optional<VexelJSONValue> value =
            VexelJSONValue::fromJSON(JSONReader(parseJSONText(call.params)));
        // Each completion keeps a reference to its entry, so the vector must not grow from here
        // on.
        dispatchAgentMethod(f.services, call.method, value,
                            [&call](VexelAgentDispatchOutcome outcome) {
                                call.answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                            : outcome.resultValue().toJSON().dump();
                            });
    }
    // Calls that need no package are not held up by the window, and the list of open projects
    // already shows it, marked as opening and with nothing unsaved.
    EXPECT_NE(f.call("vexelo_ping").find(R"("ok":true)"), std::string::npos);
    const JSON listed = f.callJSON("vexelo_list_open_projects");
    ASSERT_EQ(listed.size(), 1u) << listed.dump();
    EXPECT_EQ(listed[0]["targetID"], "window:reading");
    EXPECT_EQ(listed[0]["isOpening"], true);
    EXPECT_EQ(listed[0]["hasUnsavedChanges"], false);
    bridgetest::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    // The answer in the message is read only when the expectation fails, which is just when there
    // is one.
    for (const Pending& call : calls) EXPECT_FALSE(call.answer) << call.method << *call.answer;
    EXPECT_TRUE(fs::exists(package.package())) << "deleted under the window's read";

    // The window has its store: the calls go on, on the window's.
    TimelineEditorStore store(SidecarResolver::resolve(package.package(), nullptr));
    // The store is registered before the opening is ended. The other way round, the released calls
    // could look for the window's store before it was there.
    f.windows.registerWindow("window:reading", &store, window.get(), "Reading");
    f.windows.endOpeningWindow("window:reading");
    // The released calls run from the event loop, not inside the call that ended the opening, so
    // the loop has to turn before they have answers.
    ASSERT_TRUE(bridgetest::pumpUntil([&] {
        return std::all_of(calls.begin(), calls.end(),
                           [](const Pending& call) { return call.answer.has_value(); });
    }));
    for (const Pending& call : calls) ASSERT_NE(call.answer->front(), '!') << *call.answer;
    EXPECT_EQ(parseJSONText(*calls[0].answer)["targetID"], "window:reading");
    EXPECT_NE(calls[1].answer->find("window:reading"), std::string::npos) << *calls[1].answer;
    // The path named a file inside the package, and the open still finds the window that shows it.
    EXPECT_EQ(parseJSONText(*calls[2].answer)["targetKind"], "window");
    EXPECT_FALSE(fs::exists(package.package())) << "the delete ran once the read was done";
    // The window is still listed although its package is gone, and the opening mark is now absent
    // instead of being false.
    EXPECT_EQ(f.callJSON("vexelo_list_open_projects")[0].count("isOpening"), 0u);

    // Closed while it read: nothing waits for it, and the package opens as a session.
    auto closing = std::make_unique<QObject>();
    // This window is never given a store and its opening is never ended by a call; destroying the
    // object is the only sign that it has closed.
    f.windows.noteOpeningWindow("window:closed", other.package(), "Closed", closing.get());
    std::optional<std::string> summary;
    dispatchAgentMethod(
        f.services, "vexelo_get_project_summary",
        VexelJSONValue::fromJSON(JSONReader(parseJSONText(pathParams("target", other.package())))),
        [&summary](VexelAgentDispatchOutcome outcome) {
            summary = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                    : outcome.resultValue().toJSON().dump();
        });
    EXPECT_FALSE(summary);
    closing.reset();
    // One entry is left, the first window from above. The destroyed one has dropped out of the
    // list by itself.
    EXPECT_EQ(f.callJSON("vexelo_list_open_projects").size(), 1u) << "the closed one is gone";
    ASSERT_TRUE(bridgetest::pumpUntil([&] { return summary.has_value(); }));
    EXPECT_TRUE(std::string(parseJSONText(*summary)["targetID"]).starts_with("session:"))
        << *summary;
}

// Calls sent while a window reads their package, held on its worker: one whose client gives it
// up is dropped unrun when the read is done, so a delete given up leaves the package; the others
// run in the order they came, also ahead of a call that comes as the window gets its store.
TEST(VexelAgentMethods, HeldCallsRunInTheOrderTheyCameAndNotOnceTheirClientHasGone) {
    PackageFixture package("Held.vexelo");
    PackageFixture::fill(package);
    // The plan compiles in one slice, so that it is done when its turn is.
    MethodsFixture f({}, std::chrono::seconds(30));
    QObject window;
    f.windows.noteOpeningWindow("window:held", package.package(), "Held", &window);
    struct Sent {
        std::string label;
        std::optional<std::string> answer;
    };
    // A deque, because the completions keep references to its elements while more calls are
    // appended, one of them from inside the event loop. Appending to a vector could move the
    // elements away.
    std::deque<Sent> sent;
    std::vector<std::string> answered;
    // The caller is the handle by which a call can learn that its client has gone. Calls sent
    // without one have no such sign and stay wanted.
    const auto send = [&](const std::string& label, const std::string& method, const JSON& params,
                          std::shared_ptr<const VexelAgentCaller> caller = {}) {
        Sent& call = sent.emplace_back(Sent{label, std::nullopt});
        dispatchAgentMethod(f.services, method, VexelJSONValue::fromJSON(JSONReader(params)),
                            VexelAgentDispatchCompletion(
                                [&call, &answered](VexelAgentDispatchOutcome outcome) {
                                    call.answer = outcome.error
                                                      ? "!" + agentErrorMessage(outcome.error)
                                                      : outcome.resultValue().toJSON().dump();
                                    answered.push_back(call.label);
                                },
                                std::move(caller)));
    };
    const std::string path = package.package().string();
    const JSON chapter = {
        {"version", 2}, {"operations", {{{"type", "addChapter"}, {"time", 1.0}, {"title", "A"}}}}};
    // Only the delete belongs to this client, so marking it as gone must leave the two other calls
    // alone.
    auto client = std::make_shared<VexelAgentCaller>();
    send("delete", "vexelo_delete_project", {{"source", path}}, client);
    send("plan", "vexelo_apply_edit_plan",
         {{"target", path}, {"dryRun", false}, {"plan", chapter}});
    send("timeline", "vexelo_get_timeline", {{"target", path}});
    // All three wait on the same window, and the delete is still counted because its client is
    // there at this point.
    EXPECT_EQ(f.sessions->heldCalls().count(), 3u);
    client->markGone();

    // The read, on its worker, waits until the test lets it go; the window then gets its store,
    // and an undo comes in the same turn, before the held calls had theirs.
    std::promise<void> release;
    std::unique_ptr<TimelineEditorStore> store;
    // The package is read on this thread, but the store is made and registered on the window's
    // thread, through the queued call. The future keeps the read from starting before the test
    // allows it.
    std::thread reader([&, held = release.get_future()]() mutable {
        held.wait();
        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
        QMetaObject::invokeMethod(
            &window,
            [&, project = std::move(project)] {
                store = std::make_unique<TimelineEditorStore>(project);
                f.windows.registerWindow("window:held", store.get(), &window, "Held");
                f.windows.endOpeningWindow("window:held");
                // Sent after the opening was ended but in the same turn of the event loop. Run at
                // once, it would come before the plan and find nothing to undo; it has to line up
                // behind the held calls.
                send("undo", "vexelo_undo", {{"target", "window:held"}});
            },
            Qt::QueuedConnection);
    });
    // The reader is still blocked here, so an answer shows that the held calls do not occupy the
    // main thread.
    EXPECT_NE(f.call("vexelo_ping").find(R"("ok":true)"), std::string::npos);
    release.set_value();
    // The result is kept and checked only after the join. A failed assertion returns from the
    // test, and leaving with a thread that was not joined would end the whole program.
    const bool done =
        bridgetest::pumpUntil([&] { return answered.size() >= 3; }, std::chrono::seconds(30));
    reader.join();
    ASSERT_TRUE(done) << answered.size();
    // The three wanted answers are in; this extra time is for the delete, which would show up now
    // if it had merely been late.
    bridgetest::pumpUntil([] { return false; }, std::chrono::milliseconds(100));

    EXPECT_TRUE(fs::exists(package.package())) << "the delete ran after its client had gone";
    EXPECT_FALSE(sent[0].answer);
    // The labels are in the order of the answers: the plan, then the timeline that was sent after
    // it, then the late undo.
    EXPECT_EQ(answered, (std::vector<std::string>{"plan", "timeline", "undo"}));
    for (const Sent& call : sent)
        if (call.answer) EXPECT_NE(call.answer->front(), '!') << call.label << ": " << *call.answer;
    ASSERT_TRUE(sent[2].answer && sent[2].answer->front() != '!');
    // Together with the empty store below, this fixes the order by its effects: the timeline sees
    // the one chapter that the plan added, and the undo then takes that chapter away again.
    EXPECT_EQ(parseJSONText(*sent[2].answer)["chapters"].size(), 1u) << "read before the plan";
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->project().chapters.empty()) << "the undo ran before the plan";
    EXPECT_EQ(f.sessions->heldCalls().count(), 0u);
}

// A call held longer than its wait, from when it came, is told to ask again; one whose client
// has gone meanwhile is dropped without an answer.
TEST(VexelAgentMethods, AHeldCallWaitsNoLongerThanItsBound) {
    PackageFixture package("Slow.vexelo");
    PackageFixture::fill(package);
    // The wait is cut to 400 ms, since this window will never finish its reading.
    MethodsFixture f({}, {}, [](VexelAgentSessionManager::Environment& environment) {
        environment.openingWindowWait = std::chrono::milliseconds(400);
    });
    QObject window;
    f.windows.noteOpeningWindow("window:slow", package.package(), "Slow", &window);
    const auto params = VexelJSONValue::fromJSON(
        JSONReader(parseJSONText(pathParams("target", package.package()))));
    std::optional<std::string> summary;
    bool goneAnswered = false;
    // Taken before the dispatch, so that the time measured is at least the time the call was held.
    const auto sentAt = std::chrono::steady_clock::now();
    dispatchAgentMethod(f.services, "vexelo_get_project_summary", params,
                        [&summary](VexelAgentDispatchOutcome outcome) {
                            summary = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                    : outcome.resultValue().toJSON().dump();
                        });
    // A second call on the same package whose client leaves at once. The flag is there to catch a
    // completion that must never run.
    auto client = std::make_shared<VexelAgentCaller>();
    dispatchAgentMethod(f.services, "vexelo_get_project_summary", params,
                        VexelAgentDispatchCompletion(
                            [&](VexelAgentDispatchOutcome) { goneAnswered = true; }, client));
    client->markGone();
    ASSERT_TRUE(
        bridgetest::pumpUntil([&] { return summary.has_value(); }, std::chrono::seconds(20)));
    // Giving up earlier would fail too: the call has to be held for its full wait before it is
    // told to ask again.
    EXPECT_GE(std::chrono::steady_clock::now() - sentAt, std::chrono::milliseconds(400));
    EXPECT_EQ(*summary, "!The project is still opening; ask again.");
    // The bound belongs to the call and not to the window, which still counts as opening
    // afterwards.
    EXPECT_TRUE(f.windows.isOpening("window:slow"));
    // The call without a client must leave the list as well, though nobody hears of it; otherwise
    // it would be held for good.
    EXPECT_TRUE(bridgetest::pumpUntil([&] { return f.sessions->heldCalls().count() == 0; }));
    EXPECT_FALSE(goneAnswered);
}

// Released by one window, a held call that meets a second one still reading the package waits
// for that one too, in its place; the second opening none, it goes on with the first.
TEST(VexelAgentMethods, AHeldCallWaitsForEachWindowStillReadingItsPackage) {
    PackageFixture package("Twice.vexelo");
    PackageFixture::fill(package);
    MethodsFixture f;
    QObject first;
    QObject second;
    // Both windows are noted for the same package before the call comes, so the call has two
    // openings to outlast.
    f.windows.noteOpeningWindow("window:first", package.package(), "Twice", &first);
    f.windows.noteOpeningWindow("window:second", package.package(), "Twice", &second);
    std::optional<std::string> summary;
    dispatchAgentMethod(f.services, "vexelo_get_project_summary",
                        VexelJSONValue::fromJSON(
                            JSONReader(parseJSONText(pathParams("target", package.package())))),
                        [&summary](VexelAgentDispatchOutcome outcome) {
                            summary = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                    : outcome.resultValue().toJSON().dump();
                        });
    TimelineEditorStore store(SidecarResolver::resolve(package.package(), nullptr));
    f.windows.registerWindow("window:first", &store, &first, "Twice");
    f.windows.endOpeningWindow("window:first");
    // The first window is ready now. The call gets its chance to run here and must find the second
    // opening and stay held, still counted once.
    bridgetest::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(summary) << *summary;
    EXPECT_EQ(f.sessions->heldCalls().count(), 1u);
    // The second opening ends with no store registered for it, so the answer has to come from the
    // first window's store.
    f.windows.endOpeningWindow("window:second");
    ASSERT_TRUE(bridgetest::pumpUntil([&] { return summary.has_value(); }));
    ASSERT_NE(summary->front(), '!') << *summary;
    EXPECT_EQ(parseJSONText(*summary)["targetID"], "window:first");
}

// A stopped take whose movie is still being given its index (the finishing lock a stop leaves
// held): a copy or a removal of its package waits until the movie is finished and then runs, a
// move goes through at once (the rewrite follows the folder), and none is told to stop a take
// that no longer records. A take that still records refuses them all.
TEST(VexelAgentMethods, AStoppedTakesPackageIsCopiedOrRemovedOnceFinishedAndMovedAtOnce) {
    MethodsFixture f;
    // Each row has a function for the parameters, because they depend on the package made for the
    // row, and one for the check, because each method leaves something else on disk.
    struct Case {
        const char* method;
        std::function<JSON(const fs::path& package)> params;
        bool waits;
        // What the call left, from its answer.
        std::function<void(const fs::path& package, const JSON& answer)> check;
    };
    // A destination beside the package, under a name that does not exist yet, so that no overwrite
    // is involved.
    const auto sibling = [](const fs::path& package) {
        return (package.parent_path() / "Elsewhere.vexelo").string();
    };
    const std::vector<Case> cases = {
        {"vexelo_create_working_copy",
         [](const fs::path& package) {
             return JSON{{"source", package.string()}};
         },
         true,
         [](const fs::path& package, const JSON& answer) {
             // The copy must have the movie but not the take's lock file, which belongs to the
             // take in the source package. The source stays where it was.
             const fs::path copy = std::string(answer["workingCopyPath"]);
             EXPECT_TRUE(fs::exists(copy / "recording.mov"));
             EXPECT_FALSE(fs::exists(copy / recordingTakeLockFileName));
             EXPECT_TRUE(fs::exists(package));
         }},
        {"vexelo_duplicate_project",
         [&](const fs::path& package) {
             return JSON{{"sourcePath", package.string()}, {"destinationPath", sibling(package)}};
         },
         true,
         [&](const fs::path& package, const JSON&) {
             EXPECT_TRUE(fs::exists(fs::path(sibling(package)) / "recording.mov"));
             EXPECT_FALSE(fs::exists(fs::path(sibling(package)) / recordingTakeLockFileName));
             EXPECT_TRUE(fs::exists(package));
         }},
        {"vexelo_rename_project",
         [&](const fs::path& package) {
             return JSON{{"source", package.string()}, {"destinationPath", sibling(package)}};
         },
         false,
         [&](const fs::path& package, const JSON& answer) {
             // The old path is gone although the take still holds its lock, and the state asked
             // for at the new path is still the finishing one.
             EXPECT_EQ(answer["path"], sibling(package));
             EXPECT_FALSE(fs::exists(package));
             // The take's hold went with the folder.
             EXPECT_EQ(recordingTakeState(sibling(package)), RecordingTakeState::finishing);
         }},
        {"vexelo_delete_project",
         [](const fs::path& package) {
             return JSON{{"source", package.string()}};
         },
         true, [](const fs::path& package, const JSON&) { EXPECT_FALSE(fs::exists(package)); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.method);
        PackageFixture package("Stopped.vexelo");
        PackageFixture::fill(package);
        // The test plays the recorder: holding this lock makes the package one that is being
        // recorded.
        std::shared_ptr<RecordingTakeLock> take = RecordingTakeLock::acquire(package.package());
        const std::string params = row.params(package.package()).dump();
        // While the take records every row is refused, the move included. The message names the
        // project without the extension.
        EXPECT_EQ(f.call(row.method, params),
                  "!\"Stopped\" is still being recorded: stop its "
                  "recording first.");
        // The recording is over but the lock is still held, and that combination is the finishing
        // state. Dropping the lock already here would leave nothing to wait for.
        take->endRecording();
        ASSERT_EQ(recordingTakeState(package.package()), RecordingTakeState::finishing);

        std::optional<std::string> answer;
        dispatchAgentMethod(f.services, row.method,
                            VexelJSONValue::fromJSON(JSONReader(parseJSONText(params))),
                            [&answer](VexelAgentDispatchOutcome outcome) {
                                answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                                       : outcome.resultValue().toJSON().dump();
                            });
        // A waiting call is held and must not have touched the package after 300 ms either. It can
        // go on only after the lock is let go at the end of this block; the move has no such
        // condition and is answered with the lock still held.
        if (row.waits) {
            EXPECT_FALSE(answer) << *answer;
            EXPECT_EQ(f.sessions->heldCalls().count(), 1u);
            bridgetest::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
            EXPECT_FALSE(answer) << *answer;
            EXPECT_TRUE(fs::exists(package.package() / "recording.mov"));
            // The movie has its index: the take lets go of the package.
            take.reset();
        }
        ASSERT_TRUE(bridgetest::pumpUntil([&] { return answer.has_value(); }));
        ASSERT_NE(answer->front(), '!') << *answer;
        row.check(package.package(), parseJSONText(*answer));
        // Whether it waited or not, a call that has been answered leaves nothing in the list of
        // held calls.
        EXPECT_EQ(f.sessions->heldCalls().count(), 0u);
        // For the move this is where the lock is let go, before the package fixture ends; in the
        // other rows it is already empty and the line does nothing.
        take.reset();
    }
}

// A finishing that outlasts the call's wait is told as what it is, and leaves the package.
TEST(VexelAgentMethods, ACallWaitingForAFinishingTakeWaitsNoLongerThanItsBound) {
    PackageFixture package("Long.vexelo");
    PackageFixture::fill(package);
    MethodsFixture f({}, {}, [](VexelAgentSessionManager::Environment& environment) {
        environment.openingWindowWait = std::chrono::milliseconds(400);
    });
    // Held until the test ends, so the finishing never completes and the call can only run into
    // its bound of 400 ms.
    const std::shared_ptr<RecordingTakeLock> take = RecordingTakeLock::acquire(package.package());
    take->endRecording();
    EXPECT_EQ(f.call("vexelo_delete_project", pathParams("source", package.package())),
              "!\"Long\" has stopped recording and its movie is still being finished; ask again "
              "in a moment.");
    // The call is told to ask again and has given up for good: the package is still there and no
    // delete is left waiting to run later.
    EXPECT_TRUE(fs::exists(package.package()));
    EXPECT_EQ(f.sessions->heldCalls().count(), 0u);
}

// The calls about the take that come while a start is under way wait for it: they then act on
// its take in the order they came, or are told why it did not start. One past its wait is told
// that the start goes on, and one whose client has gone is dropped.
TEST(VexelAgentMethods, RecordingCallsDuringAStartActOnItsTakeOrAreToldWhyThereIsNone) {
    MethodsFixture f({}, {}, [](VexelAgentSessionManager::Environment& environment) {
        environment.openingWindowWait = std::chrono::milliseconds(400);
    });
    // The recording window's part: the engine's pause and resume.
    QObject::connect(&f.bus, &VexelRequestBus::pauseRecordingRequested,
                     [&] { f.menuBar.setIsPaused(true); });
    QObject::connect(&f.bus, &VexelRequestBus::resumeRecordingRequested,
                     [&] { f.menuBar.setIsPaused(false); });
    std::vector<std::optional<std::string>> answers(4);
    // Each call writes to its own slot, so a call without an answer shows as an empty place.
    const auto send = [&](std::size_t slot, const std::string& method,
                          std::shared_ptr<const VexelAgentCaller> caller = {}) {
        dispatchAgentMethod(f.services, method, std::nullopt,
                            VexelAgentDispatchCompletion(
                                [&answers, slot](VexelAgentDispatchOutcome outcome) {
                                    answers[slot] = outcome.error
                                                        ? "!" + agentErrorMessage(outcome.error)
                                                        : outcome.resultValue().toJSON().dump();
                                },
                                std::move(caller)));
    };

    f.menuBar.beginStartingRecording();
    // The order is chosen so that the final state tells it. The take begins paused, so the resume
    // must come first and the pause after it; a pause that ran first would be refused as already
    // paused. The third call, whose client has gone, would leave the take running if it were
    // carried out.
    send(0, "vexelo_resume_recording");
    send(1, "vexelo_pause_recording");
    auto gone = std::make_shared<VexelAgentCaller>();
    send(2, "vexelo_resume_recording", gone);
    gone->markGone();
    bridgetest::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    for (const auto& answer : answers) EXPECT_FALSE(answer) << *answer;
    // The take records, held paused from its first frame.
    f.menuBar.setIsRecording(true);
    // The state of the take is set before the start is declared over, because the waiting calls
    // are judged by that state as soon as they are released.
    f.menuBar.setIsPaused(true);
    f.menuBar.endStartingRecording(nullptr);
    bridgetest::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(answers[0], R"({"message":"Recording resume requested.","supported":true})");
    EXPECT_EQ(answers[1], R"({"message":"Recording pause requested.","supported":true})");
    EXPECT_FALSE(answers[2]) << "answered after its client had gone";
    // Paused again: the first resume and the pause have both taken effect and the resume that was
    // given up has not.
    EXPECT_TRUE(f.menuBar.isPaused());

    f.menuBar.setIsRecording(false);
    // The slots are emptied for the second round, since a completion only ever fills them.
    answers.assign(4, std::nullopt);
    f.menuBar.beginStartingRecording();
    send(0, "vexelo_stop_recording");
    // Here the start ends with an error, and the waiting call is answered inside this very call,
    // so no event loop turn is needed before the check. The reason it carries is put behind a
    // fixed beginning.
    f.menuBar.endStartingRecording(std::make_exception_ptr(
        VexelAgentError::invalidRequest("Select a source before starting recording.")));
    EXPECT_EQ(answers[0],
              "!The recording did not start: Select a source before starting recording.");

    f.menuBar.beginStartingRecording();
    // The start stays under way for the whole call, so the beat can only run out of its wait. The
    // message says that the start goes on, and the test has to end the start itself afterwards.
    const auto sentAt = std::chrono::steady_clock::now();
    EXPECT_EQ(f.call("vexelo_mark_beat", R"({"label":"Intro"})"),
              "!Vexelo is still starting the recording; ask again.");
    EXPECT_GE(std::chrono::steady_clock::now() - sentAt, std::chrono::milliseconds(400));
    f.menuBar.endStartingRecording(nullptr);
    // Calls that do not act on the take never wait for it.
    f.menuBar.beginStartingRecording();
    EXPECT_NE(f.call("vexelo_ping").find(R"("ok":true)"), std::string::npos);
    f.menuBar.endStartingRecording(nullptr);
}

// A call that waits in the main thread's queue while the main thread is busy, and whose client
// gives it up meanwhile, never runs: the package it would delete is still there, and nothing is
// answered.
TEST(VexelAgentMethods, ACallGivenUpWhileTheMainThreadIsBusyIsDroppedUnrun) {
    bridgetest::application();
    testmedia::TemporaryFolder home;
    PackageFixture package("Kept.vexelo");
    PackageFixture::fill(package);
    MethodsFixture f;
    std::vector<std::string> dispatched;
    VexelAgentBridge::Options options;
    options.home = home.path();
    // Every method that reaches the application is noted before it is dispatched, so an empty list
    // means that the call was dropped before that point.
    options.dispatch = [&](const std::string& method, const std::optional<VexelJSONValue>& params,
                           VexelAgentDispatchCompletion completion) {
        dispatched.push_back(method);
        dispatchAgentMethod(f.services, method, params, std::move(completion));
    };
    VexelAgentBridge bridge(std::move(options));
    bridge.start();
    ASSERT_TRUE(bridge.listenerReady());
    // One request is one line of JSON with the bridge's token in it, and the line break at its end
    // completes it.
    const std::string line = JSON{{"id", "delete"},
                                  {"token", bridge.token()},
                                  {"method", "vexelo_delete_project"},
                                  {"params", {{"source", package.package().string()}}}}
                                 .dump() +
                             "\n";

    // The client sends the delete while the main thread is busy, gives up (its half of the
    // connection closed) and reads until the bridge has closed its end: by then the bridge knows
    // it has gone. Only then does the main thread come back.
    std::string heard;
    bool closedByBridge = false;
    // The timer runs this on the main thread from inside the event loop. Joining the client thread
    // here keeps the main thread busy until the client has finished, so whatever the bridge queues
    // for the main thread cannot start before then.
    QTimer::singleShot(0, [&] {
        std::thread client([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(bridge.port());
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // MSG_NOSIGNAL makes a closed connection show as an error of the call instead of a
            // signal that would end the test program. The request counts as sent only if all of
            // its bytes went out in one piece.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size())) {
                ::shutdown(fd, SHUT_WR);
                pollfd entry{fd, POLLIN, 0};
                char buffer[4096];
                // The poll gives up after 10 seconds without news, so a bridge that never closes
                // its end cannot block the main thread for good.
                while (::poll(&entry, 1, 10000) > 0) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        // A result of 0 is the orderly end of the connection and is what the test
                        // looks for; an error also ends the loop but does not set the flag.
                        closedByBridge = n == 0;
                        break;
                    }
                    heard.append(buffer, std::size_t(n));
                }
            }
            ::close(fd);
        });
        client.join();
    });
    // Runs the timer's function and then leaves the main thread free, so that a delete still
    // waiting for it would have its chance.
    bridgetest::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(closedByBridge);
    EXPECT_EQ(heard, "");
    EXPECT_TRUE(dispatched.empty()) << dispatched.front();
    EXPECT_TRUE(fs::exists(package.package() / "recording.mov"));
    // The bridge goes on answering the next client.
    bridgetest::BridgeClient next(bridge.port());
    next.send(JSON{{"id", "ping"}, {"token", bridge.token()}, {"method", "vexelo_ping"}}.dump() +
              "\n");
    const std::vector<std::string> answered = next.readLines(1);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_NE(answered[0].find(R"("ok":true)"), std::string::npos) << answered[0];
}

// An edit plan whose client gives it up while it compiles, or while it waits behind another
// plan, is dropped before it is applied.
TEST(VexelAgentMethods, APlanGivenUpBeforeItIsAppliedChangesNothing) {
    PackageFixture package;
    PackageFixture::fill(package);
    // Every operation its own slice, so that the event loop turns between any two.
    MethodsFixture f({}, std::chrono::steady_clock::duration::zero());
    const std::string target =
        f.callJSON("vexelo_open_project", pathParams("path", package.package()))["targetID"];
    // Kept to look at the project and its undo steps directly, since two of the three plans must
    // leave no trace in either.
    TimelineEditorStore& store = *f.sessions->resolveTarget(target).store;
    const TimelineProject start = store.project();
    const std::string params = R"({"target":")" + target +
                               R"(","dryRun":false,"plan":{"version":2,"operations":[)"
                               R"({"type":"addTitleCard","text":"One","start":0.5,"end":1},)"
                               R"({"type":"addTitleCard","text":"Two","start":1,"end":1.5}]}})";
    std::vector<std::optional<std::string>> answers(3);
    std::vector<std::shared_ptr<VexelAgentCaller>> clients;
    // Three identical plans for one target, each with a client of its own. They are dispatched
    // without a turn of the event loop between them, so none has finished when the first two
    // clients are marked as gone.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        clients.push_back(std::make_shared<VexelAgentCaller>());
        dispatchAgentMethod(f.services, "vexelo_apply_edit_plan",
                            VexelJSONValue::fromJSON(JSONReader(parseJSONText(params))),
                            VexelAgentDispatchCompletion(
                                [&answers, i](VexelAgentDispatchOutcome outcome) {
                                    answers[i] = outcome.error
                                                     ? "!" + agentErrorMessage(outcome.error)
                                                     : outcome.resultValue().toJSON().dump();
                                },
                                clients[i]));
    }
    // The first is compiling, the second waits its turn, the third goes on.
    clients[0]->markGone();
    clients[1]->markGone();
    // The third answer can come only if the two plans before it were taken out of the way and did
    // not block the queue.
    ASSERT_TRUE(bridgetest::pumpUntil([&] { return answers[2].has_value(); }));
    bridgetest::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(answers[0]);
    EXPECT_FALSE(answers[1]);
    ASSERT_NE(answers[2]->front(), '!') << *answers[2];
    // Each plan would add two cards and two undo steps. Two of each, and not four or six, means
    // that exactly one plan was applied.
    EXPECT_EQ(store.project().annotations.size(), start.annotations.size() + 2);
    EXPECT_EQ(store.undoStack().size(), 2u);
}

TEST(VexelAgentMethods, AWorkingCopysTargetEditsTheStoreOfTheWindowThatShowsIt) {
    PackageFixture package("Demo.vexelo");
    PackageFixture::fill(package);
    MethodsFixture f;
    const JSON copy = f.callJSON("vexelo_create_working_copy",
                                 JSON{{"source", package.package().string()}}.dump());
    // The target that the agent was given when the copy was made, before any window showed the
    // copy.
    const std::string session = copy["summary"]["targetID"];
    ASSERT_TRUE(session.starts_with("session:"));
    // The copy opens in a window, whose editor reads the package into a store of its own.
    TimelineEditorStore windowStore(f.sessions->resolveTarget(session).store->project());
    QObject window;
    // From here on two stores would hold the same package, the session's and the window's. Edits
    // made to the session's store would not be seen in the window, and each could overwrite the
    // other's file.
    f.windows.registerWindow("window:copy", &windowStore, &window, "Copy");

    const std::string plan = R"({"version":2,"operations":[{"type":"addChapter","time":1.0,)"
                             R"("title":"Agent chapter"}]})";
    const JSON applied =
        f.callJSON("vexelo_apply_edit_plan",
                   R"({"target":")" + session + R"(","dryRun":false,"plan":)" + plan + "}");
    // The call was made with the session's target, and the answer already names the window that
    // took its place.
    EXPECT_EQ(applied["targetID"], "window:copy");
    ASSERT_EQ(windowStore.project().chapters.size(), 1u);
    EXPECT_EQ(windowStore.project().chapters[0].title, "Agent chapter");
    // The target the agent holds goes on naming the window's store: one store for the package.
    const std::string sessionParams = R"({"target":")" + session + R"("})";
    EXPECT_EQ(f.callJSON("vexelo_get_timeline", sessionParams)["chapters"].size(), 1u);
    EXPECT_EQ(f.callJSON("vexelo_undo", sessionParams)["summary"]["targetID"], "window:copy");
    EXPECT_TRUE(windowStore.project().chapters.empty());
    // The session itself is gone, and the old target lives on only as a name for the window.
    EXPECT_EQ(f.sessions->sessionTargetForPackage(copy["workingCopyPath"].get<std::string>()),
              std::nullopt);
}

TEST(VexelAgentMethods, PostRecordingKeepsEventsWithEmptyOrRepeatedSourceIDs) {
    PackageFixture package;
    PackageFixture::fill(package);
    MethodsFixture f;
    // The job is made first and its id goes with each of the later calls about it.
    const JSON job =
        f.callJSON("vexelo_begin_post_recording", pathParams("path", package.package()));
    EXPECT_EQ(job["status"], "pending");
    const std::string jobID = job["id"];

    // Three events are added to the sample's own two, which makes the five that are counted below.
    // Each is there because it could be mistaken for a duplicate.
    AgentSessionEnvelope envelope = importtest::sampleAgentSession();
    AgentSessionEvent beat = envelope.events.front();
    beat.kind = AgentSessionEventKind::beat;
    // Both beats have an empty source id. Matching events by that id alone would take the second
    // for a repeat of the first and lose it.
    beat.sourceUUID.clear();
    beat.t = 2.0;
    beat.id = Uuid::random();
    AgentSessionEvent secondBeat = beat;
    secondBeat.id = Uuid::random();
    secondBeat.t = 2.5;
    // A copy of the first event with the same source id but an id and a time of its own, so it is
    // another event and must be kept.
    AgentSessionEvent repeated = envelope.events.front();
    repeated.id = Uuid::random();
    repeated.t = 4.0;  // shares "p1" with the prompt
    envelope.events.push_back(beat);
    envelope.events.push_back(secondBeat);
    envelope.events.push_back(repeated);
    const std::string params = JSON{
        {"path", package.package().string()},
        {"jobId", jobID},
        {"envelope",
         encodeJSON(envelope)}}.dump();
    const JSON done = f.callJSON("vexelo_process_post_recording", params);
    EXPECT_EQ(done["status"], "completed");
    EXPECT_EQ(done["importedEventCount"], 5);
    // The same envelope again replaces its own events and adds none.
    EXPECT_EQ(f.callJSON("vexelo_process_post_recording", params)["importedEventCount"], 5);
    // The file is read back as well: after two runs it holds five events and not ten.
    EXPECT_EQ(readAgentSessionFile(package.package()).events.size(), 5u);

    // A job can be reported as failed even after it was completed. The progress is then 1.0,
    // because the job has come to its end, and the caller's message is kept as the error.
    const JSON failed = f.callJSON(
        "vexelo_fail_post_recording",
        JSON{{"path", package.package().string()}, {"jobId", jobID}, {"message", "gone"}}.dump());
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["progress"], 1.0);
    EXPECT_EQ(failed["errorMessage"], "gone");
    // A well-formed id that belongs to no job, so the answer is about the job and not about the
    // form of the id.
    const std::string other = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    EXPECT_EQ(f.call("vexelo_update_post_recording", JSON{{"path", package.package().string()},
                                                          {"jobId", other},
                                                          {"stage", "failed"},
                                                          {"message", "x"}}
                                                         .dump()),
              "!Post-recording job '" + other + "' was not found.");
}

// A recording with nothing to pace by (no session file, or window actions and no beat) ends its
// job as completed with nothing processed, not failed; the project's summary says how it ended.
// The texts name Claude Code only for its transcript, not for beats any agent recorded.
TEST(VexelAgentMethods, RecordedBeatsProcessingCompletesAndNamesOnlyTheClientItKnows) {
    AgentSessionEvent windowAction;
    windowAction.id = Uuid::random();
    windowAction.t = 0.4;
    windowAction.endT = 2.1;
    windowAction.kind = AgentSessionEventKind::toolUse;
    windowAction.label = "Show the window";
    windowAction.toolName = "vexelo_window_action";
    windowAction.sourceUUID = "w1";
    // Starts as a copy of the window action and then gets its own identity, time and kind. A beat
    // is a moment and not a span, so the end time is taken away.
    AgentSessionEvent beat = windowAction;
    beat.id = Uuid::random();
    beat.t = 1.2;
    beat.endT.reset();
    beat.kind = AgentSessionEventKind::beat;
    beat.label = "Window shown";
    beat.sourceUUID = "b1";
    // An absent event list means that no session file is written at all, which is not the same as
    // a file with no beat in it. An empty message means that the text is checked by pattern
    // instead.
    struct Case {
        const char* name;
        std::optional<std::vector<AgentSessionEvent>> recorded;
        std::int64_t importedEvents;
        std::string message;
    };
    // The import count covers all of the events as soon as there is a beat among them: the third
    // row counts 2, the window action included, while the second counts 0 although one event was
    // recorded.
    const std::vector<Case> cases = {
        {"no session file", std::nullopt, 0,
         "No agent session or beats were recorded with this recording; there was nothing to "
         "process."},
        {"a window action and no beat", std::vector{windowAction}, 0,
         "No agent beats were recorded with this recording (1 recorded event, none of them a "
         "beat); there was nothing to process."},
        {"a window action and a beat", std::vector{windowAction, beat}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageFixture package;
        PackageFixture::fill(package);
        if (c.recorded) {
            AgentSessionEnvelope envelope;
            envelope.tool = "vexelo-performer";
            envelope.sessionID = Uuid::random().uuidString();
            envelope.recordingStartedAt = "2026-12-30T10:00:00.000Z";
            envelope.events = *c.recorded;
            writeAgentSessionFile(package.package(), envelope);
        }
        MethodsFixture f;
        const std::string path = package.package().string();
        // Before any job has begun the summary has no such entry at all.
        EXPECT_EQ(f.callJSON("vexelo_get_project_summary", pathParams("target", package.package()))
                      .count("postRecording"),
                  0u);
        const std::string jobID =
            f.callJSON("vexelo_begin_post_recording", pathParams("path", package.package()))["id"];
        const JSON done = f.callJSON("vexelo_process_recorded_beats",
                                     JSON{{"path", path}, {"jobId", jobID}}.dump());
        EXPECT_EQ(done["status"], "completed");
        EXPECT_EQ(done["importedEventCount"], c.importedEvents);
        // Asked for again through the summary, because this is where an agent that did not wait
        // for the call would learn how its job ended.
        const JSON job = f.callJSON("vexelo_get_project_summary",
                                    pathParams("target", package.package()))["postRecording"];
        EXPECT_EQ(job["status"], "completed");
        EXPECT_EQ(job["id"], jobID);
        EXPECT_FALSE(job.contains("errorMessage"));
        const std::string message = job["message"];
        // With beats present the number of suggestions depends on the analysis, so only the form
        // of the sentence is fixed, singular or plural.
        if (!c.message.empty())
            EXPECT_EQ(message, c.message);
        else
            EXPECT_TRUE(std::regex_match(
                message,
                std::regex("Agent session processed with \\d+ reviewable suggestions?\\.")))
                << message;
    }

    // A Claude Code transcript is named as such.
    PackageFixture package;
    PackageFixture::fill(package);
    MethodsFixture f;
    const std::string jobID =
        f.callJSON("vexelo_begin_post_recording", pathParams("path", package.package()))["id"];
    // The envelope comes with the call here, unlike the recorded beats, which are read from the
    // package.
    const JSON done = f.callJSON("vexelo_process_post_recording",
                                 JSON{{"path", package.package().string()},
                                      {"jobId", jobID},
                                      {"envelope", encodeJSON(importtest::sampleAgentSession())}}
                                     .dump());
    const std::string message = done["message"];
    EXPECT_TRUE(std::regex_match(
        message, std::regex("Claude Code session processed with \\d+ reviewable suggestions?\\.")))
        << message;
}

// VexelMCP follows an export by its id: a cancel that overtakes the export still stops it, and
// the staged movie goes with it.
TEST(VexelAgentMethods, AWatchedExportIsCancelledByItsIdAndLeavesNothingStaged) {
    PackageFixture package;
    PackageFixture::fill(package);
    MethodsFixture f;
    testmedia::TemporaryFolder out;
    // The id is chosen by the caller, so it can be asked about before any export has used it.
    const std::string id = "9A1B2C3D-0000-4000-8000-000000000001";
    // An unknown id is no error: it is answered as not running and with no progress.
    EXPECT_EQ(f.callJSON("vexelo_export_progress", JSON{{"exportID", id}}.dump()),
              JSON({{"progress", 0.0}, {"running", false}}));
    // Nothing is running yet, so the answer is false, but the id is remembered. The export that
    // comes next with the same id is stopped by it.
    EXPECT_EQ(f.callJSON("vexelo_cancel_export", JSON{{"exportID", id}}.dump())["cancelled"],
              false);
    EXPECT_EQ(f.call("vexelo_export_project", JSON{{"target", package.package().string()},
                                                   {"outputPath", (out / "m.mp4").string()},
                                                   {"stageForExternalCopy", true},
                                                   {"exportID", id}}
                                                  .dump()),
              "!Export cancelled.");
    // The export was asked to stage its movie, which would lie in the fixture's temporary folder.
    // An empty folder means that neither a movie nor a folder made for it was left.
    std::vector<std::filesystem::path> staged;
    for (const auto& entry : std::filesystem::directory_iterator(f.temporary.path()))
        staged.push_back(entry.path());
    EXPECT_TRUE(staged.empty()) << staged.front();
    EXPECT_FALSE(std::filesystem::exists(out / "m.mp4"));
    EXPECT_EQ(f.callJSON("vexelo_export_progress", JSON{{"exportID", id}}.dump())["running"],
              false);
}

// A transcriber that reports a third, waits for the test to let it go, then reports again.
struct HeldTranscriber final : TimelineSubtitleTranscribing {
    std::mutex lock;
    std::condition_variable released;
    // Guarded by the lock and checked by the wait itself, so a release that comes before the
    // transcriber waits is not missed.
    bool goOn = false;
    // The inner block gives the lock back before the second report. That report comes after the
    // test has let the transcriber go, so a cancel made during the wait is met there.
    Transcription transcribe(const TimelineProject&, bool, const Progress& progress) override {
        if (progress) progress(1.0 / 3);
        {
            std::unique_lock guard(lock);
            released.wait(guard, [&] { return goOn; });
        }
        if (progress) progress(2.0 / 3);
        Transcription t;
        t.segments = {{Uuid::random(), 0.5, 1.5, "Hello"}};
        return t;
    }
    void release() {
        {
            std::lock_guard guard(lock);
            goOn = true;
        }
        released.notify_all();
    }
};

// VexelMCP follows a transcription by its id: it reads how far it has come, and a cancel stops
// it at its next report with nothing installed, also a cancel that came before it started.
TEST(VexelAgentMethods, AWatchedTranscriptionReportsProgressAndStopsWhenCancelled) {
    PackageFixture package;
    PackageFixture::fill(package);
    auto transcriber = std::make_shared<HeldTranscriber>();
    // Only the transcriber is supplied; the other two engines are null because no call in this
    // test needs them.
    MethodsFixture f([&] { return TimelineAnalysisEngines{transcriber, nullptr, nullptr}; });
    const std::string target = package.package().string();
    const std::string id = "9A1B2C3D-0000-4000-8000-000000000002";
    // Each reading is a complete call through the table, and it is answered while the
    // transcription is still waiting.
    const auto progress = [&] {
        return f.callJSON("vexelo_analysis_progress", JSON{{"analysisID", id}}.dump());
    };
    EXPECT_EQ(progress(), JSON({{"progress", 0.0}, {"running", false}, {"status", ""}}));

    std::optional<std::string> answer;
    // Dispatched without waiting, because the transcriber stands still until the test releases it;
    // the fixture's call would wait for an answer that cannot come.
    dispatchAgentMethod(
        f.services, "vexelo_transcribe",
        VexelJSONValue::fromJSON(JSONReader(JSON{{"target", target}, {"analysisID", id}})),
        [&](VexelAgentDispatchOutcome outcome) {
            answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                   : outcome.resultValue().toJSON().dump();
        });
    // The report and the comparison use the same expression, so the values can be compared
    // exactly.
    ASSERT_TRUE(bridgetest::pumpUntil([&] { return progress()["progress"] == 1.0 / 3; },
                                      std::chrono::seconds(10)));
    EXPECT_EQ(progress()["running"], true);
    // True this time, because an analysis with this id is running.
    EXPECT_EQ(f.callJSON("vexelo_cancel_analysis", JSON{{"analysisID", id}}.dump())["cancelled"],
              true);
    // Released only after the cancel. The other way round the transcription could run to its end
    // first and there would be nothing left to stop.
    transcriber->release();
    ASSERT_TRUE(
        bridgetest::pumpUntil([&] { return answer.has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(*answer, "!The analysis was cancelled.");
    // The transcriber had a segment to deliver, and none of it may have reached the project.
    EXPECT_EQ(f.callJSON("vexelo_get_project_summary",
                         JSON{{"target", target}}.dump())["counts"]["subtitleSegments"],
              0);
    EXPECT_EQ(progress()["running"], false);

    // Cancelled before it starts: it stops at its first report.
    const std::string early = "9A1B2C3D-0000-4000-8000-000000000003";
    EXPECT_EQ(f.callJSON("vexelo_cancel_analysis", JSON{{"analysisID", early}}.dump())["cancelled"],
              false);
    // The transcriber was released for good above, so this call cannot get stuck in its wait even
    // if it should get that far.
    EXPECT_EQ(f.call("vexelo_transcribe", JSON{{"target", target}, {"analysisID", early}}.dump()),
              "!The analysis was cancelled.");
}

// The sound files an import copied into the package's assets folder.
std::vector<std::string> copiedSounds(const std::filesystem::path& package) {
    std::vector<std::string> names;
    // A package without an assets folder gives an empty list: the error goes into this variable
    // instead of being thrown.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(package / "assets", ignored))
        if (entry.path().filename().string().starts_with("audio-"))
            names.push_back(entry.path().filename().string());
    return names;
}

// The import answers what it copied and what it placed, and refuses, with what it takes, a file
// it would otherwise skip with success.
TEST(VexelAgentMethods, TheImportAnswersWhatItTookAndRefusesWhatItDoesNotTake) {
    PackageFixture package;
    PackageFixture::fill(package);
    MethodsFixture f;
    const std::string target =
        f.callJSON("vexelo_open_project", pathParams("path", package.package()))["targetID"];
    // Returns the raw text, because both refusals and successes are looked at below.
    const auto importing = [&](const std::filesystem::path& file, bool place) {
        return f.call(
            "vexelo_import_asset",
            JSON{{"target", target}, {"path", file.string()}, {"placeOnCanvas", place}}.dump());
    };
    // The same list of accepted kinds ends each of these refusals, so it is written once.
    const std::string takes =
        "vexelo_import_asset takes pictures (PNG, JPEG, GIF, WebP, SVG) and sound files (WAV, "
        "MP3, M4A, AAC, FLAC, Ogg and other audio types).";
    const std::filesystem::path text = f.temporary.path() / "notes.txt";
    testmedia::writeBytes(text, "just words");
    EXPECT_EQ(importing(text, true), "!Cannot import 'notes.txt': " + takes);
    const std::filesystem::path bitmap = f.temporary.path() / "logo.bmp";
    // The length is given because the bytes contain zeros, and a string made from the literal
    // alone would stop at the first of them.
    testmedia::writeBytes(bitmap, std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0", 14));
    EXPECT_EQ(importing(bitmap, true), "!Cannot import 'logo.bmp': " + takes);
    // The beginning has exactly 20 characters; what follows it depends on the temporary folder.
    EXPECT_EQ(importing(f.temporary.path() / "missing.wav", true).substr(0, 20),
              "!There is no file at");

    const std::filesystem::path broken = f.temporary.path() / "broken.wav";
    testmedia::writeBytes(broken, "RIFF\x10\0\0\0WAVEnot a sound at all");
    // The name promises a sound but the content cannot be read as one. It is refused with and
    // without placing, and the check after it shows that no copy was left in the package.
    EXPECT_EQ(importing(broken, true).front(), '!');
    EXPECT_EQ(importing(broken, false).front(), '!') << "unread, an unplaced sound is refused too";
    EXPECT_TRUE(copiedSounds(package.package()).empty());

    // A placed sound: its copy, and the clip it became, as the timeline lists it.
    const std::filesystem::path tone = f.temporary.path() / "tone.wav";
    // 48000 samples at 48000 a second make one second of sound, which is where the durations of
    // 1.0 below come from.
    testmedia::writeWAV(tone, 48000, 1, std::vector<std::int16_t>(48000, 3000));
    const std::string placedText = importing(tone, true);
    ASSERT_NE(placedText.front(), '!') << placedText;
    const JSON placed = parseJSONText(placedText);
    // The answer keeps pictures and sounds in separate lists, and the one that does not apply is
    // empty, not absent.
    EXPECT_EQ(placed["importedAssets"], JSON::array());
    ASSERT_EQ(placed["importedAudio"].size(), 1u);
    const std::string copy = placed["importedAudio"][0]["relativePath"];
    EXPECT_TRUE(copy.starts_with("assets/audio-")) << copy;
    EXPECT_TRUE(std::filesystem::exists(package.package() / copy));
    EXPECT_EQ(placed["importedAudio"][0]["originalFilename"], "tone.wav");
    EXPECT_NEAR(double(placed["importedAudio"][0]["duration"]), 1.0, 0.01);
    ASSERT_EQ(placed["placedClips"].size(), 1u);
    const JSON clip = placed["placedClips"][0];
    EXPECT_EQ(clip["trackID"], "vuz_audio");
    // The clip is as long as the file and runs at normal speed.
    EXPECT_NEAR(double(clip["end"]) - double(clip["start"]), 1.0, 0.01);
    EXPECT_EQ(clip["speed"], 1.0);
    const JSON timeline = f.callJSON("vexelo_get_timeline", JSON{{"target", target}}.dump());
    // Looks for the same clip in the timeline and requires all of its fields to agree, so that an
    // agent can use the answer of the import without asking for the timeline.
    bool listed = false;
    for (const JSON& c : timeline["clips"]) listed |= c["id"] == clip["id"] && c == clip;
    EXPECT_TRUE(listed) << clip.dump();

    // An unplaced sound is copied and answered, and placed nowhere.
    const JSON unplaced = parseJSONText(importing(tone, false));
    ASSERT_EQ(unplaced["importedAudio"].size(), 1u);
    // The same file imported again gets a copy of its own under another name, so there are two
    // sound files in the package now.
    EXPECT_NE(unplaced["importedAudio"][0]["relativePath"], copy);
    EXPECT_EQ(unplaced["placedClips"], JSON::array());
    EXPECT_EQ(copiedSounds(package.package()).size(), 2u);
    // A plan places it later, from what the import answered.
    const std::string unplacedCopy = unplaced["importedAudio"][0]["relativePath"];
    // Path and duration are taken unchanged from the import's answer. That is all the plan needs
    // to place the sound, here at the very start.
    const JSON plan = {{"version", 2},
                       {"operations",
                        {{{"type", "addAudioClip"},
                          {"path", unplacedCopy},
                          {"duration", unplaced["importedAudio"][0]["duration"]},
                          {"time", 0}}}}};
    f.callJSON("vexelo_apply_edit_plan",
               JSON{{"target", target}, {"plan", plan}, {"dryRun", false}}.dump());
    // Read from the store after the plan, matched by the copy's path, and with the start that the
    // plan gave it.
    const auto& laterClips = f.sessions->resolveTarget(target).store->project().trackClips;
    EXPECT_TRUE(std::any_of(laterClips.begin(), laterClips.end(), [&](const TimelineTrackClip& c) {
        return c.mediaRelativePath == unplacedCopy && c.start == 0;
    }));

    // A picture: its library item, and where it was placed.
    const std::filesystem::path picture = f.temporary.path() / "badge.svg";
    testmedia::writeBytes(picture,
                          R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" )"
                          R"(height="20"><rect width="40" height="20" fill="red"/></svg>)");
    const std::string pictureText = importing(picture, true);
    ASSERT_NE(pictureText.front(), '!') << pictureText;
    const JSON image = parseJSONText(pictureText);
    ASSERT_EQ(image["importedAssets"].size(), 1u);
    EXPECT_EQ(image["importedAudio"], JSON::array());
    ASSERT_EQ(image["placedVisualAssets"].size(), 1u);
    // The placed picture refers to its library item by id, and that is the item this import has
    // just added.
    EXPECT_EQ(image["placedVisualAssets"][0]["assetID"], image["importedAssets"][0]["id"]);
}

// Upward zero crossings a second between two times of a channel: a sine's frequency.
double crossingsPerSecond(const AudioChannel& channel, double from, double to) {
    // Times become sample positions at 48000 a second, and the end is held within the channel. The
    // count is still divided by the full time asked for, so sound that ends too early shows as too
    // low a frequency.
    const auto first = static_cast<std::size_t>(from * 48000);
    const auto last = std::min(channel.size(), static_cast<std::size_t>(to * 48000));
    int crossings = 0;
    // Begins one past the first sample, because each step compares a sample with the one before
    // it. A step from below zero to zero or above is counted, which happens once in each period of
    // a sine.
    for (std::size_t i = first + 1; i < last; ++i)
        crossings += channel[i - 1] < 0 && channel[i] >= 0;
    return crossings / (to - from);
}

// An agent lengthens imported music past where the import cut it: the mix plays more of the
// tune at its pitch, not the same part slower.
TEST(VexelAgentMethods, LengthenedMusicKeepsItsPitchInTheMix) {
    PackageFixture package;
    PackageFixture::fill(package);
    MethodsFixture f;
    const std::string target =
        f.callJSON("vexelo_open_project", pathParams("path", package.package()))["targetID"];
    TimelineEditorStore& store = *f.sessions->resolveTarget(target).store;
    // Kept from before the import, since the project is lengthened later and both ends are needed
    // for the comparison.
    const double length = store.project().duration;
    ASSERT_GT(length, 0.5);

    // 440 Hz, longer than the project by 3 s.
    const std::filesystem::path tone = f.temporary.path() / "tune.wav";
    // The tune is 3 s longer than the project and the clip will be lengthened by 2 s, so there is
    // still unused music in the file for all of the added part.
    std::vector<std::int16_t> samples(static_cast<std::size_t>((length + 3) * 48000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
    testmedia::writeWAV(tone, 48000, 1, samples);
    const JSON imported = f.callJSON(
        "vexelo_import_asset",
        JSON{{"target", target}, {"path", tone.string()}, {"placeOnCanvas", true}}.dump());
    ASSERT_EQ(imported["placedClips"].size(), 1u);
    const std::string clipID = imported["placedClips"][0]["id"];

    const double lengthened = length + 2;
    // The project gets its new length first, so that the clip's new end lies within it when the
    // second operation is reached. The clip is changed by trimming its end, which uncovers more of
    // the file.
    const JSON plan = {
        {"version", 2},
        {"operations",
         {{{"type", "setProjectLength"}, {"duration", lengthened}},
          {{"type", "updateClip"}, {"clipID", clipID}, {"end", lengthened}, {"mode", "trimEnd"}}}}};
    const JSON answer =
        f.callJSON("vexelo_apply_edit_plan",
                   JSON{{"target", target}, {"plan", plan}, {"dryRun", false}}.dump());
    // A lengthening that could not be carried out in full would be a reason for a warning, so none
    // is expected.
    EXPECT_EQ(answer["warnings"], JSON::array()) << answer.dump();
    const JSON timeline = f.callJSON("vexelo_get_timeline", JSON{{"target", target}}.dump());
    for (const JSON& clip : timeline["clips"])
        if (clip["id"] == clipID) {
            EXPECT_DOUBLE_EQ(double(clip["end"]), lengthened);
            // The stretch used of the file and the stretch on the timeline must be equally long.
            // This is what a speed of 1.0 means; a clip that was slowed down would use less of the
            // file than it fills.
            EXPECT_DOUBLE_EQ(double(clip["sourceEnd"]) - double(clip["sourceStart"]),
                             double(clip["end"]) - double(clip["start"]));
            EXPECT_EQ(clip["speed"], 1.0);
        }

    // The music alone, as the export mixes it.
    TimelineProject music = store.project();
    // The other clips are taken out of a copy of the project, because their sound would add zero
    // crossings of its own. The store's project is not touched.
    std::vector<TimelineTrackClip> alone;
    for (const TimelineTrackClip& c : music.trackClips)
        if (c.id.uuidString() == clipID) alone.push_back(c);
    music.trackClips = std::move(alone);
    const std::filesystem::path mix = f.temporary.path() / "mix.wav";
    AudioProcessor::renderMixdown(music, {}, mix);
    const AudioChannelSet heard = AudioProcessor::readSamples({mix, 0}, {0, 1e6}, 2);
    const double start = double(imported["placedClips"][0]["start"]);
    // Leaves at least 0.3 s to measure in the old part after the margins below are taken off.
    ASSERT_GT(length - start, 0.5);
    // Before the old end and in the lengthened part alike.
    EXPECT_NEAR(crossingsPerSecond(heard[0], start + 0.1, length - 0.1), 440, 3);
    // The margins keep the measurement away from the old end and from the end of the clip. Had the
    // clip been stretched instead, the pitch would have dropped: a clip of 4 s drawn out to 6 s
    // would give 440 * 4 / 6, about 293 crossings a second, far outside the tolerance of 3.
    EXPECT_NEAR(crossingsPerSecond(heard[0], length + 0.2, lengthened - 0.2), 440, 3);
}

TEST(VexelAgentMethods, RendersSnapshotsAtClampedTimesAndExportsWithoutReplacingByDefault) {
    PackageFixture package;
    PackageFixture::fill(package);
    MethodsFixture f;
    testmedia::TemporaryFolder out;
    // The package's path is used as the target, so no open call is needed before the first
    // snapshot.
    const std::string target = package.package().string();
    const double duration = f.callJSON("vexelo_get_project_summary",
                                       pathParams("target", package.package()))["duration"];
    ASSERT_GT(duration, 0.5);
    // The time that was really used is allowed a small range, since a frame stands for a stretch
    // of time and not for a point.
    struct Case {
        double time;
        double resolvedAtLeast;
        double resolvedAtMost;
    };
    // A time before the start goes to the first frame, one inside the project stays where it is,
    // and one 10 s past the end goes to the last frame.
    const std::vector<Case> cases = {
        {-3.0, 0.0, 0.05},
        {0.5, 0.5, 0.55},
        {duration + 10.0, duration - 1.0 / 600.0, duration + 0.05},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto file = out / ("frame-" + std::to_string(i) + ".png");
        const JSON snapshot = f.callJSON(
            "vexelo_get_frame_snapshot",
            JSON{{"target", target}, {"time", cases[i].time}, {"outputPath", file.string()}}
                .dump());
        // The answer gives back the time as it was asked for beside the one used, so the caller
        // can see that it was moved.
        EXPECT_EQ(snapshot["requestedTime"], cases[i].time);
        EXPECT_GE(double(snapshot["resolvedTime"]), cases[i].resolvedAtLeast) << cases[i].time;
        EXPECT_LE(double(snapshot["resolvedTime"]), cases[i].resolvedAtMost) << cases[i].time;
        EXPECT_GT(snapshot["width"], 0);
        EXPECT_EQ(snapshot["format"], "png");
        // Every PNG file has these three letters at bytes 1 to 3, after a first byte that is not
        // text.
        EXPECT_EQ(testmedia::readBytes(file).substr(1, 3), "PNG");
    }
    EXPECT_EQ(
        f.call("vexelo_get_frame_snapshot",
               JSON{{"target", target}, {"time", 0}, {"outputPath", (out / "frame-0.png").string()}}
                   .dump()),
        "!Frame snapshot output already exists. Pass overwrite: true to replace it.");
    // The same output path that was just refused is accepted here: a staged picture goes to the
    // temporary folder and does not touch the file at that path.
    const JSON staged =
        f.callJSON("vexelo_get_frame_snapshot", JSON{{"target", target},
                                                     {"time", 0},
                                                     {"outputPath", (out / "frame-0.png").string()},
                                                     {"stageForExternalCopy", true}}
                                                    .dump());
    const std::filesystem::path stagedPath = std::string(staged["outputPath"]);
    EXPECT_EQ(stagedPath.parent_path(), f.temporary.path());
    EXPECT_TRUE(stagedPath.filename().string().starts_with("vexelo-snapshot-"));
    EXPECT_EQ(stagedPath.extension(), ".png");
    // Only the staged picture is left: the one-frame movies are gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.temporary.path()),
                            std::filesystem::directory_iterator()),
              1);

    const auto movie = out / "demo.mp4";
    // A few words instead of a movie, which makes it easy to see whether the file was replaced.
    testmedia::writeBytes(movie, "old movie");
    EXPECT_EQ(f.call("vexelo_export_project",
                     JSON{{"target", target}, {"outputPath", movie.string()}}.dump()),
              "!Export output already exists. Pass overwrite: true to replace it.");
    EXPECT_EQ(testmedia::readBytes(movie), "old movie");
    const JSON exported = f.callJSON(
        "vexelo_export_project",
        JSON{{"target", target}, {"outputPath", movie.string()}, {"stageForExternalCopy", true}}
            .dump());
    // A staged movie keeps the name that was asked for and lies in a folder of its own, unlike the
    // staged picture, which gets a new name.
    const std::filesystem::path exportedPath = std::string(exported["outputPath"]);
    EXPECT_EQ(exportedPath.filename(), "demo.mp4");
    EXPECT_TRUE(exportedPath.parent_path().filename().string().starts_with("vexelo-export-"));
    EXPECT_GT(std::filesystem::file_size(exportedPath), 1000u);
    EXPECT_EQ(testmedia::readBytes(movie), "old movie");

    // Without settings the container follows the file's extension, not the project's default.
    const auto plain = out / "plain.mp4";
    const JSON mp4 = f.callJSON("vexelo_export_project",
                                JSON{{"target", target}, {"outputPath", plain.string()}}.dump());
    EXPECT_EQ(mp4["settings"]["container"], "mp4");
    // Bytes 4 to 11 of such a file hold the type of its first box and then the major brand. The
    // box type is the same for MP4 and QuickTime, so it is the brand that tells them apart.
    const std::string head = testmedia::readBytes(plain).substr(4, 8);
    EXPECT_EQ(head.substr(0, 4), "ftyp");
    EXPECT_NE(head.substr(4), "qt  ") << "a QuickTime movie under an .mp4 name";

    // A render never lands inside a project package, its own recording least of all.
    const std::string recording = testmedia::readBytes(package / "recording.mov");
    // One destination is the existing recording and the other a file that is not there yet; both
    // are refused, and overwrite does not help. The exported project would otherwise replace the
    // very movie it is made from.
    for (const auto& inside : {package / "recording.mov", package / "assets" / "frame.png"}) {
        const std::string refusal = " destination lies inside the project package '" +
                                    package.package().string() +
                                    "'. Choose a folder outside any project package.";
        EXPECT_EQ(
            f.call("vexelo_export_project",
                   JSON{{"target", target}, {"outputPath", inside.string()}, {"overwrite", true}}
                       .dump()),
            "!Export" + refusal);
        EXPECT_EQ(f.call("vexelo_get_frame_snapshot", JSON{{"target", target},
                                                           {"time", 0},
                                                           {"outputPath", inside.string()},
                                                           {"overwrite", true}}
                                                          .dump()),
                  "!Frame snapshot" + refusal);
    }
    // Compared byte for byte with what was read before the attempts.
    EXPECT_EQ(testmedia::readBytes(package / "recording.mov"), recording);

    // A range that holds no time is refused before anything is written, not exported as one
    // frame.
    f.sessions->resolveTarget(target).store->apply(
        TimelineEditOperation::SetTrimRange{.inPoint = 0.5, .outPoint = -3});
    // The range was set with its end at -3, before its start at 0.5, and the message gives both as
    // 0.50 s: the end is taken to be no earlier than the start, so the range is empty and not
    // negative.
    const auto empty = out / "empty.mp4";
    EXPECT_EQ(f.call("vexelo_export_project",
                     JSON{{"target", target}, {"outputPath", empty.string()}}.dump()),
              "!Nothing to export: the range ends at 0.50 s, which is not after its start at "
              "0.50 s. Move the end of the range past its start, then export again.");
    EXPECT_FALSE(std::filesystem::exists(empty));
}

// Settings name only what changes; the answer says when a file's name promises another format.
TEST(VexelAgentMethods, ExportSettingsGoOverTheProjectsAndNamesThatMisleadAreWarnedOf) {
    PackageFixture package;
    PackageFixture::fill(package);
    MethodsFixture f;
    testmedia::TemporaryFolder out;
    const std::string target = package.package().string();
    // The project's own settings are the base against which the partial ones are compared.
    const JSON project = f.callJSON("vexelo_get_project_summary",
                                    pathParams("target", package.package()))["exportSettings"];
    const auto exported = [&](const std::string& name, const JSON& settings) {
        JSON params{{"target", target}, {"outputPath", (out / name).string()}};
        // With null the settings are left out of the call altogether, which is not the same as
        // sending an empty object.
        if (!settings.is_null()) params["settings"] = settings;
        return f.callJSON("vexelo_export_project", params.dump());
    };

    const JSON partial = exported("partial.mp4", JSON{{"fps", 24}});
    // The complete settings are compared: the project's own with exactly two changes, the rate
    // that was asked for and the container taken from the file name. All the other values must
    // have come through unchanged.
    JSON expected = project;
    expected["fps"] = 24;
    expected["container"] = "mp4";  // the extension names it when the settings do not
    EXPECT_EQ(partial["settings"], expected);
    EXPECT_EQ(partial["warnings"], JSON::array());

    // Here name and settings contradict each other. The settings decide what is written, the name
    // is kept as it was given, and the answer warns about it.
    const JSON mismatch = exported("named.mov", JSON{{"container", "mp4"}});
    EXPECT_EQ(mismatch["settings"]["container"], "mp4");
    EXPECT_EQ(testmedia::readBytes(out / "named.mov").substr(4, 4), "ftyp");
    EXPECT_EQ(mismatch["warnings"],
              JSON::array({"The movie holds MP4 (mp4) data, but its name ends in '.mov'. Name it "
                           "with .mp4, or pass settings.container to match the name."}));
    // A subtitle file whose place is taken (as root no mode stops a write) keeps the movie and
    // warns of what is missing.
    f.sessions->resolveTarget(target).store->apply(
        TimelineEditOperation::AddSubtitleSegment{0.1, 0.6, "Hello"});
    // A folder stands where the subtitle file would go, so the file cannot be created there.
    std::filesystem::create_directories(out / "captioned.srt");
    // Not burnt in: this program has no fonts to draw with.
    const JSON captioned = exported(
        "captioned.mp4", JSON{{"writesSubtitleSidecar", true}, {"burnsInSubtitles", false}});
    EXPECT_GT(std::filesystem::file_size(out / "captioned.mp4"), 1000u);
    // The answer names no subtitle file, since there is none, and the failure is told as the only
    // warning while the export itself succeeds.
    EXPECT_FALSE(captioned.contains("subtitlePath"));
    ASSERT_EQ(captioned["warnings"].size(), 1u);
    EXPECT_TRUE(std::string(captioned["warnings"][0])
                    .starts_with("The movie was exported, but its subtitle file '" +
                                 (out / "captioned.srt").string() + "' could not be written: "))
        << captioned["warnings"][0];
    // Takes the subtitle away again, so that the exports below are made from the project as it was
    // before.
    f.sessions->resolveTarget(target).store->undo();
    // An extension that stands for no container the export can write is not refused either. The
    // movie is made and the warning names the extension.
    const JSON unknown = exported("film.mkv", nullptr);
    ASSERT_EQ(unknown["warnings"].size(), 1u);
    EXPECT_NE(std::string(unknown["warnings"][0]).find("ends in '.mkv'"), std::string::npos);

    // Wrong settings are refused before a file is created: a rate that is not in the list, and a
    // value of the wrong type. Neither is replaced by a default in silence.
    EXPECT_EQ(f.call("vexelo_export_project", JSON{{"target", target},
                                                   {"outputPath", (out / "bad.mp4").string()},
                                                   {"settings", {{"fps", 25}}}}
                                                  .dump()),
              "!Unsupported export FPS '25'. Accepted values: 24, 30, 60.");
    EXPECT_EQ(f.call("vexelo_export_project", JSON{{"target", target},
                                                   {"outputPath", (out / "bad.mp4").string()},
                                                   {"settings", {{"codec", true}}}}
                                                  .dump()),
              "!Export setting 'codec' must be text.");
    EXPECT_FALSE(std::filesystem::exists(out / "bad.mp4"));

    const auto snapshot = [&](const std::string& name) {
        return f.callJSON(
            "vexelo_get_frame_snapshot",
            JSON{{"target", target}, {"time", 0}, {"outputPath", (out / name).string()}}.dump());
    };
    // The extension is compared without regard to case, so .PNG is as good as .png and gives no
    // warning.
    EXPECT_EQ(snapshot("frame.PNG")["warnings"], JSON::array());
    const JSON jpeg = snapshot("frame.jpg");
    EXPECT_EQ(jpeg["format"], "png");
    EXPECT_EQ(jpeg["warnings"], JSON::array({"The frame is written as PNG data, but its name ends "
                                             "in '.jpg'. Name it with .png."}));
    // The content is PNG as the answer says, whatever the name promises.
    EXPECT_EQ(testmedia::readBytes(out / "frame.jpg").substr(1, 3), "PNG");
}

TEST(VexelAgentMethods, RecordingControlAnswersByTheRecordingState) {
    MethodsFixture f;
    // Any object will do, since the calls only need to find that a recording window is there. The
    // registry is shared by the whole process, so its entry is taken back further down, before
    // this object goes.
    QObject recordingWindow;
    RecordingWindowRegistry::shared().window = &recordingWindow;
    const std::string notRecording = "!Vexelo is not currently recording.";
    const std::string noSource =
        "!No configured recording source is ready. Select a source and confirm recording "
        "settings.";
    const std::string unconfirmed =
        "!Recording settings have not been confirmed for this Claude Code recording. Call "
        "vexelo_list_capture_sources, show the current source and defaults to the user, ask "
        "whether they want changes, then call vexelo_configure_recording before starting.";
    const std::string started =
        R"({"message":"Recording start requested in agent-paced mode. Capture stays paused until )"
        R"(vexelo_begin_window_action or vexelo_resume_recording resumes it; a direct browser )"
        R"(action records only while it runs.","supported":true})";
    // The four flags are the state before the call. The answer is the complete text, the messages
    // for the agent included.
    struct Step {
        bool recording;
        bool paused;
        bool canStart;
        bool confirmed;
        const char* method;
        std::string answer;
    };
    // The rows also fix which refusal comes first. Pausing is refused for a take that does not
    // exist before it is refused for being paused already, and a missing source and a missing
    // confirmation each have words of their own.
    const std::vector<Step> steps = {
        {false, false, false, false, "vexelo_pause_recording", notRecording},
        {false, false, false, false, "vexelo_resume_recording", notRecording},
        {false, false, false, false, "vexelo_stop_recording", notRecording},
        {false, false, false, true, "vexelo_start_recording", noSource},
        {false, false, true, false, "vexelo_start_recording", unconfirmed},
        {false, false, true, true, "vexelo_start_recording", started},
        {true, false, false, true, "vexelo_start_recording", "!Vexelo is already recording."},
        {true, false, false, false, "vexelo_resume_recording", "!Vexelo recording is not paused."},
        {true, false, false, false, "vexelo_pause_recording",
         R"({"message":"Recording pause requested.","supported":true})"},
        {true, true, false, false, "vexelo_pause_recording",
         "!Vexelo recording is already paused."},
        {true, true, false, false, "vexelo_resume_recording",
         R"({"message":"Recording resume requested.","supported":true})"},
    };
    for (const Step& step : steps) {
        // All four flags are set for every row, so no row depends on what the one before has left;
        // a successful start, for example, clears the confirmation.
        f.menuBar.setIsRecording(step.recording);
        f.menuBar.setIsPaused(step.paused);
        f.menuBar.setCanStartRecording(step.canStart);
        f.menuBar.setHasConfirmedAgentRecordingConfiguration(step.confirmed);
        EXPECT_EQ(f.call(step.method), step.answer) << step.method;
    }
    // A start uses up the confirmation; a refused one keeps it.
    f.menuBar.setIsRecording(false);
    f.menuBar.setCanStartRecording(true);
    f.menuBar.setHasConfirmedAgentRecordingConfiguration(true);
    EXPECT_EQ(f.call("vexelo_start_recording"), started);
    EXPECT_FALSE(f.menuBar.hasConfirmedAgentRecordingConfiguration());
    // The start is handed to the recording window as a pending intent. The answer tells only that
    // it was requested.
    EXPECT_EQ(RecordingWindowLaunchCoordinator::shared().pending,
              RecordingWindowLaunchIntent::startRecording);
    // The same confirmation, but now without a source: the start is refused before the
    // confirmation is used up, so the user need not be asked again.
    f.menuBar.setCanStartRecording(false);
    f.menuBar.setHasConfirmedAgentRecordingConfiguration(true);
    EXPECT_EQ(f.call("vexelo_start_recording"), noSource);
    EXPECT_TRUE(f.menuBar.hasConfirmedAgentRecordingConfiguration());

    // Without a recording window the source listing asks for one and gives up after 3 s.
    RecordingWindowRegistry::shared().window = nullptr;
    // The bound checked is 2.9 s and not 3 s, which leaves room for a timer that fires slightly
    // early.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(f.call("vexelo_list_capture_sources"),
              "!Vexelo could not open the recording settings window.");
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2900));
    EXPECT_EQ(RecordingWindowLaunchCoordinator::shared().pending,
              RecordingWindowLaunchIntent::showRecordingSettings);
    // A malformed payload is refused before the window is asked for.
    RecordingWindowLaunchCoordinator::shared().pending.reset();
    // The array is not a usable payload. The pending intent was cleared just before, so one that
    // is set afterwards could only have come from this call.
    EXPECT_EQ(f.call("vexelo_stage_layout", "[1]").front(), '!');
    EXPECT_FALSE(RecordingWindowLaunchCoordinator::shared().pending.has_value());
}

// Engines that answer at once and note what they were asked.
struct NotingTranscriber final : TimelineSubtitleTranscribing {
    // One entry for each call, in order, so the test can check both how often the engine was asked
    // and with what.
    std::vector<bool> cacheAllowed;
    Transcription transcribe(const TimelineProject&, bool allowCached, const Progress&) override {
        cacheAllowed.push_back(allowCached);
        Transcription t;
        t.segments = {{Uuid::random(), 0.5, 1.5, "Hello"}, {Uuid::random(), 2.0, 3.0, "there"}};
        return t;
    }
};
struct NotingSmartEdit final : TimelineSmartEditAnalyzing {
    std::vector<double> intervals;
    std::vector<TimelineAutoEditSuggestion> analyze(const TimelineProject&,
                                                    const AudioWaveformDictionary&,
                                                    double interval) override {
        // The list stays separate from the result: the analysis finds nothing, and only the
        // interval it was given is of interest.
        intervals.push_back(interval);
        return {};
    }
    std::vector<TimelineAutoEditSuggestion> fillerWordSuggestions(
        const std::vector<TimelineTranscriptWord>&) const override {
        return {};
    }
};

TEST(VexelAgentMethods, RunsTheAnalysesWithTheirDefaults) {
    PackageFixture package;
    PackageFixture::fill(package);
    auto transcriber = std::make_shared<NotingTranscriber>();
    auto smartEdit = std::make_shared<NotingSmartEdit>();
    MethodsFixture f([&] { return TimelineAnalysisEngines{transcriber, nullptr, smartEdit}; });
    const std::string target = package.package().string();
    // The extra text brings its own leading comma, and may be empty for a call with nothing but
    // the target.
    const auto params = [&](const std::string& extra) {
        return R"({"target":")" + target + '"' + extra + "}";
    };
    // The text "no" is not a boolean, so it is passed over and the default applies, which allows
    // the cache. Only the real false in the next call turns it off, hence true and then false.
    EXPECT_EQ(f.callJSON("vexelo_transcribe", params(R"(,"useCache":"no")"))["count"], 2);
    f.callJSON("vexelo_transcribe", params(R"(,"useCache":false)"));
    EXPECT_EQ(transcriber->cacheAllowed, (std::vector<bool>{true, false}));
    const JSON after = f.callJSON("vexelo_get_project_summary", params(""));
    // Two transcriptions of two segments each leave two segments and not four: the second result
    // replaces the first.
    EXPECT_EQ(after["counts"]["subtitleSegments"], 2);
    EXPECT_EQ(after["hasUnsavedChanges"], true);

    f.callJSON("vexelo_run_smart_trim", params(""));
    f.callJSON("vexelo_run_smart_trim", params(R"(,"windowSize":3.5)"));
    f.callJSON("vexelo_run_smart_trim", params(R"(,"windowSize":"x")"));
    // Without a window size the interval is 2.0, a given number is passed on as it is, and a text
    // in its place counts as not given.
    EXPECT_EQ(smartEdit->intervals, (std::vector<double>{2.0, 3.5, 2.0}));
    EXPECT_EQ(f.callJSON("vexelo_run_filler_analysis", params(""))["count"], 0);
}

// The MCP program, started as MCP clients start it, reaches a running bridge.
TEST(VexelAgentMethods, VexelMCPRoundTripsAPingAndALargePlanThroughTheBridge) {
    bridgetest::application();
    testmedia::TemporaryFolder home;
    MethodsFixture f;
    VexelAgentBridge::Options options;
    // The bridge and the MCP program are given the same folder as their home, which is how the
    // program can find this bridge and not one that the user may have running.
    options.home = home.path();
    options.dispatch = [&f](const std::string& method, const std::optional<VexelJSONValue>& params,
                            VexelAgentDispatchCompletion completion) {
        dispatchAgentMethod(f.services, method, params, std::move(completion));
    };
    VexelAgentBridge bridge(std::move(options));
    bridge.start();
    ASSERT_TRUE(bridge.listenerReady());

    QProcess mcp;
    // A new process environment is empty, so the program sees just the two variables set here and
    // nothing from the shell that runs the tests.
    QProcessEnvironment environment;
    environment.insert("HOME", QString::fromStdString(home.path().string()));
    environment.insert("PATH", "/usr/bin:/bin");
    mcp.setProcessEnvironment(environment);
    mcp.start(QStringLiteral(VEXELO_MCP_PROGRAM), {});
    ASSERT_TRUE(mcp.waitForStarted(5000));
    // Four messages are sent in all, each on a line of its own, but the second is a notification.
    // It has no id and gets no answer, so three lines are expected back.
    mcp.write(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"vexelo_ping","arguments":{}}})"
        "\n");
    // A plan far past the bridge's 64 KiB head for a new connection reaches the application.
    JSON operations = JSON::array();
    // 1300 operations with titles of some length; the size of the finished line is checked below
    // so that a shorter format could not make the test pointless unnoticed.
    for (int i = 0; i < 1300; ++i)
        operations.push_back({{"type", "addChapter"},
                              {"time", i * 0.5},
                              {"title", "Chapter " + std::to_string(i) + " of a long demo"}});
    // The target does not exist, and the refusal for it is enough: it can only be given once the
    // whole line has arrived and been parsed.
    const JSON call = {{"jsonrpc", "2.0"},
                       {"id", 3},
                       {"method", "tools/call"},
                       {"params",
                        {{"name", "vexelo_preview_edit_plan"},
                         {"arguments",
                          {{"target", (home.path() / "none.vexelo").string()},
                           {"plan", {{"version", 2}, {"operations", operations}}}}}}}};
    const std::string bigLine = call.dump() + "\n";
    ASSERT_GT(bigLine.size(), 80u * 1024);
    mcp.write(bigLine.data(), qint64(bigLine.size()));
    QByteArray output;
    bridgetest::pumpUntil(
        [&] {
            // The output may arrive in pieces of any size, so it is collected and the complete
            // lines are counted.
            output += mcp.readAllStandardOutput();
            return output.count('\n') >= 3;
        },
        std::chrono::seconds(10));
    // The end of its input tells the program that the client is done, and it is then given 5 s to
    // finish.
    mcp.closeWriteChannel();
    mcp.waitForFinished(5000);
    const QList<QByteArray> lines = output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << output.toStdString();
    // The lines are the answers to the start of the session, to the ping and to the plan. The
    // ping's own answer is JSON again, carried as text inside the tool's result, so it is parsed a
    // second time.
    const JSON answer = parseJSONText(lines[1].toStdString());
    ASSERT_FALSE(answer["result"].value("isError", false)) << lines[1].toStdString();
    const JSON ping = parseJSONText(std::string(answer["result"]["content"][0]["text"]));
    EXPECT_EQ(ping["bridge"], "ready");
    EXPECT_EQ(ping["app"], "Vexelo");
    // The application's own answer: the package is not there.
    const JSON planAnswer = parseJSONText(lines[2].toStdString());
    // A refusal by the application comes back to the MCP client as the text of the tool's result,
    // with the application's own words unchanged.
    EXPECT_EQ(planAnswer["result"]["content"][0]["text"],
              "Project package does not exist at '" + (home.path() / "none.vexelo").string() + "'.")
        << lines[2].toStdString();
}

// A long take's package takes seconds to read: the agent's open reads it on a worker and answers
// through the event loop, which goes on answering meanwhile.
TEST(VexelAgentMethods, OpeningAPackageOfTwoMillionPointerSamplesLeavesTheMainThreadFree) {
    const fs::path& package = testmedia::longRecordingPackage();
    ASSERT_FALSE(package.empty()) << "ffmpeg made no movie";
    MethodsFixture f;
    // The timer fires every 10 ms for as long as the event loop turns. If the main thread were
    // reading the package itself, no beats would be counted meanwhile.
    int beats = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    heartbeat.start(10);
    std::optional<VexelAgentDispatchOutcome> answer;
    int beatsAtAnswer = 0;
    dispatchAgentMethod(
        f.services, "vexelo_open_project",
        VexelJSONValue::object({{"path", VexelJSONValue::string(package.string())}}),
        [&](VexelAgentDispatchOutcome outcome) {
            // Noted in the completion, so that beats after the answer are not counted.
            beatsAtAnswer = beats;
            answer = std::move(outcome);
        });
    EXPECT_FALSE(answer) << "answered before the package was read";
    ASSERT_TRUE(bridgetest::pumpUntil([&] { return answer.has_value(); }, std::chrono::minutes(2)));
    ASSERT_FALSE(answer->error) << agentErrorMessage(answer->error);
    // Ten beats at 10 ms mean that the loop went on for about a tenth of a second at least while
    // the package was being read.
    EXPECT_GE(beatsAtAnswer, 10);
    const VexelResolvedTarget target = f.sessions->resolveTarget(package.string());
    EXPECT_EQ(target.targetKind, "session");
    // All of the pointer samples are in the project, so the fast return of the event loop was not
    // bought by reading only a part.
    EXPECT_EQ(target.store->project().cursorSamples.size(),
              std::size_t(testmedia::longRecordingPointerSamples));
    EXPECT_EQ(f.menuBar.pendingProjectURLs().size(), 1u);
    // Opened again, the session that is there answers at once.
    EXPECT_EQ(f.callJSON("vexelo_open_project", pathParams("path", package))["targetID"],
              target.targetID);

    // The recording's window reads the same sidecar, on a worker too.
    std::optional<VexelAgentDispatchOutcome> window;
    // The timer has gone on running, so the second call is measured by the difference from this
    // count.
    const int beatsAtCall = beats;
    dispatchAgentMethod(
        f.services, "vexelo_get_recording_window",
        VexelJSONValue::object({{"target", VexelJSONValue::string(target.targetID)}}),
        [&](VexelAgentDispatchOutcome outcome) {
            beatsAtAnswer = beats;
            window = std::move(outcome);
        });
    EXPECT_FALSE(window) << "answered before the sidecar was read";
    ASSERT_TRUE(bridgetest::pumpUntil([&] { return window.has_value(); }, std::chrono::minutes(2)));
    ASSERT_FALSE(window->error) << agentErrorMessage(window->error);
    EXPECT_GE(beatsAtAnswer - beatsAtCall, 10);
    const JSON answered = parseJSONText(window->resultValue().toJSON().dump());
    // The answer comes from the sidecar's content and names the package it was asked about.
    EXPECT_EQ(answered["createdAt"], "2026-12-30T10:00:00.000Z");
    EXPECT_EQ(answered["packagePath"], package.string());
}

// A recording past the largest picture: a frame snapshot is refused at once, with the words the
// export of it is refused with, instead of decoding frames of half a gigabyte each.
TEST(VexelAgentMethods, ASnapshotOfARecordingPastTheLargestPictureIsRefusedAsItsExportIs) {
    PackageFixture package;
    RecordingTelemetrySidecar sidecar = importtest::sampleSidecar();
    // The sidecar and the movie are given the same size, so that both say the same about the
    // recording.
    sidecar.captureSize = {15360, 8640};
    package.writeSidecar(sidecar);
    // One encoder thread and no lookahead: x264's default threads hold about 12 GB at this size,
    // which a loaded machine answered by killing the encoder.
    ASSERT_TRUE(testmedia::runFFmpeg({"-f", "lavfi", "-i", "color=c=gray:s=15360x8640:r=10:d=0.2",
                                      "-c:v", "libx264", "-preset", "ultrafast", "-threads", "1",
                                      "-x264-params", "rc-lookahead=0:sync-lookahead=0", "-pix_fmt",
                                      "yuv420p", (package / "recording.mov").string()}));
    MethodsFixture f;
    testmedia::TemporaryFolder out;
    const std::string target = package.package().string();
    // The words are taken from the function that decides on the refusal, and it must give some for
    // this size. Both answers are searched for that text, since each may put its own words around
    // it.
    const std::string refusal = *frameDecodeRefusal("recording.mov", 15360, 8640);
    const std::string snapshot = f.call(
        "vexelo_get_frame_snapshot",
        JSON{{"target", target}, {"time", 0.1}, {"outputPath", (out / "f.png").string()}}.dump());
    EXPECT_NE(snapshot.find(refusal), std::string::npos) << snapshot;
    const std::string exported =
        f.call("vexelo_export_project",
               JSON{{"target", target}, {"outputPath", (out / "f.mp4").string()}}.dump());
    EXPECT_NE(exported.find(refusal), std::string::npos) << exported;
    // Neither call has created a file in the output folder, not even an empty or partial one.
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

}  // namespace
}  // namespace vexelo
