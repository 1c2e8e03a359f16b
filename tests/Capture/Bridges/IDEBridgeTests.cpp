/*
 * Runs a real IDEBridge against loopback TCP clients that play the editor. The fixture starts a
 * bridge on a free port, and a test sends newline-terminated JSON lines, then uses runUntil to
 * wait until the bridge shows the effect. Bridge time comes from a manual clock that moves when a
 * test advances it, so limits and timeouts are checked without real waiting. The first tests cover
 * events, recordings, listening and dropped peers; the later ones send commands and match the
 * replies by id and connection.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTcpServer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "BridgeTestSupport.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {
namespace {

using testing::LoopbackClient;
using testing::ManualBridgeClock;
using testing::runUntil;
using testing::settle;

// Unlike a bare fragment this is a closed object, so it can be put behind an "editor" key as it
// stands. Its editorName is what connectedExtensions() later reports as "Code".
const char* const snapshotJSON =
    R"({"editorName":"Code","file":"/src/main.cpp","language":"cpp","cursorLine":12,)"
    R"("cursorColumn":4,"visibleStartLine":1,"visibleEndLine":40,"isDirty":false,"isUntitled":false})";

// The trailing line feed is part of the message: without it the bridge would go on waiting for the
// rest of the line. With withEditor false the event carries no snapshot.
std::string event(const std::string& type, bool withEditor = true) {
    std::string line = R"({"type":")" + type + "\"";
    if (withEditor) line += std::string(R"(,"editor":)") + snapshotJSON;
    return line + "}\n";
}

// The capabilities argument is raw JSON array text and is pasted in unquoted. Passing std::nullopt
// as protocol leaves the key out altogether.
std::string hello(const std::string& version, const std::string& capabilities = "[]",
                  std::optional<int> protocol = 1) {
    std::string line = R"({"type":"hello","extensionVersion":")" + version + "\"";
    if (protocol) line += ",\"protocolVersion\":" + std::to_string(*protocol);
    return line + ",\"capabilities\":" + capabilities + "}\n";
}

// Collects the bridge's log lines.
class LogCapture {
public:
    // The sink holds a pointer to this object, so the destructor has to take it out before m_lines
    // is gone. The lock covers log calls that come from another thread while a test is reading.
    LogCapture() {
        Logger::setSink([this](LogLevel, std::string_view category, std::string_view message) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(std::string(category) + ": " + std::string(message));
        });
    }
    ~LogCapture() { Logger::setSink({}); }
    bool contains(const std::string& text) { return count(text) > 0; }
    // Counts the lines that contain the text, so two matches within one line count once.
    std::size_t count(const std::string& text) {
        std::lock_guard lock(m_mutex);
        return std::size_t(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Gives each test its own folder, settings file, clock and running bridge. A test that needs other
// limits or another port makes further bridges with makeBridge; these share the same clock and
// settings.
class IDEBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureApplication();
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        m_folder = std::filesystem::temp_directory_path() /
                   ("ide-bridge-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        settings = std::make_shared<IDEAutomationSettings>((m_folder / "defaults.ini").string());
        // Automation has to be on for commands to go out. The tests of the disabled state switch
        // it off themselves.
        settings->setEnabled(true);
        bridge = makeBridge();
        ASSERT_TRUE(bridge->listenerReady());
    }
    void TearDown() override {
        // The bridge goes first, then the event loop runs so that work left over from it can
        // finish, and the folder with its settings file is removed last.
        bridge.reset();
        settle();
        std::filesystem::remove_all(m_folder);
    }

    // Port 0 lets the system pick a free port, so read the real one from port(). The result of
    // start() is not checked here, because one test asks for a port that is taken.
    std::unique_ptr<IDEBridge> makeBridge(IDEBridge::Limits limits = {}, std::uint16_t port = 0,
                                          std::string procNet = {}) {
        IDEBridge::Options options;
        options.port = port;
        options.clock = clock;
        options.settings = settings;
        options.limits = limits;
        options.procNetFolder = std::move(procNet);
        auto made = std::make_unique<IDEBridge>(std::move(options));
        made->start();
        return made;
    }

    // A TCP connect can succeed before the bridge has accepted the peer. Waiting for the count to
    // rise by one makes sure the connection is registered before the caller looks at it.
    std::unique_ptr<LoopbackClient> connectEditor(IDEBridge& b) {
        const auto before = b.connectedEditorCount();
        auto client = std::make_unique<LoopbackClient>(b.port());
        EXPECT_TRUE(client->connected());
        EXPECT_TRUE(runUntil([&] { return b.connectedEditorCount() == before + 1; }));
        return client;
    }
    std::unique_ptr<LoopbackClient> connectEditor() { return connectEditor(*bridge); }

    int fdOfNewest() const { return bridge->connections().rbegin()->first; }

    // Sends a command and returns the line the editor received.
    std::string commandLineSeenBy(LoopbackClient& client,
                                  std::optional<IDEBridge::CommandOutcome>& out,
                                  const std::string& op, const VexelJSONValue& params) {
        // The callback writes to out by reference, so out must live until the command ends. The
        // wait stops at the first line feed and the whole received text is returned, so use this
        // for the first command sent to a client.
        bridge->sendCommand(op, params, [&](IDEBridge::CommandOutcome o) { out = std::move(o); });
        std::string line;
        runUntil([&] { return client.received().find('\n') != std::string::npos; });
        return client.received();
    }

    std::filesystem::path m_folder;
    // Created with the fixture, before SetUp hands it to the first bridge. Advancing it moves time
    // for every bridge the test has made.
    std::shared_ptr<ManualBridgeClock> clock = std::make_shared<ManualBridgeClock>();
    std::shared_ptr<IDEAutomationSettings> settings;
    std::unique_ptr<IDEBridge> bridge;
};

TEST_F(IDEBridgeTest, HelloAndEditorEventsUpdateTheConnectionAndTheEditorState) {
    auto editor = connectEditor();
    EXPECT_EQ(bridge->connections().begin()->second, IDEBridge::Connection{});  // before hello
    // A capability that is announced twice ends up once in the set.
    editor->send(hello("1.2.0", R"(["openFile","openFile","scroll"])"));
    ASSERT_TRUE(runUntil([&] { return bridge->connectedExtensionVersion() == "1.2.0"; }));
    const auto& c = bridge->connections().begin()->second;
    EXPECT_EQ(c.protocolVersion, 1);
    EXPECT_EQ(c.capabilities, (std::set<std::string>{"openFile", "scroll"}));
    // A hello describes the extension, not the editor: it sets neither focus nor an event type.
    EXPECT_FALSE(bridge->focused());
    EXPECT_FALSE(bridge->lastEventType());

    editor->send(event("cursorMove"));
    ASSERT_TRUE(runUntil([&] { return bridge->lastEventType().has_value(); }));
    EXPECT_TRUE(bridge->focused());
    // An exact comparison works because the manual clock stands still between the send and the
    // check.
    EXPECT_EQ(bridge->latestEventAt(), clock->now());
    ASSERT_TRUE(bridge->latestSnapshot());
    EXPECT_EQ(bridge->latestSnapshot()->file, "/src/main.cpp");
    EXPECT_EQ(bridge->latestStateValue(), IDEState::fromSnapshot(*bridge->latestSnapshot()));
    EXPECT_TRUE(bridge->connections().begin()->second.isFocused);
    // The name comes from the snapshot and the version from the hello, so this pair needs both
    // messages.
    EXPECT_EQ(bridge->connectedExtensions(),
              (std::vector<IDEBridge::ConnectedExtension>{{"Code", "1.2.0"}}));

    // Blur clears the shared state; the connection keeps its own snapshot.
    editor->send(event("editorBlur"));
    ASSERT_TRUE(runUntil([&] { return !bridge->focused(); }));
    EXPECT_FALSE(bridge->latestSnapshot());
    EXPECT_FALSE(bridge->latestStateValue());
    EXPECT_TRUE(bridge->connections().begin()->second.snapshot);
    EXPECT_FALSE(bridge->connections().begin()->second.isFocused);
}

TEST_F(IDEBridgeTest, LinesAreFramedAcrossReadsAndABadLineDoesNotCostTheConnection) {
    LogCapture log;
    auto editor = connectEditor();
    std::vector<IDEBridgeEventType> seen;
    // One event may change the type, the time or both, hence the test for either flag. If the
    // bridge notified separately for each field, the same type would be pushed twice and the
    // comparison below would fail.
    auto subscription = bridge->observable().subscribe([&](const IDEBridgeChanges& c) {
        if (c.contains(IDEBridgeChanges::lastEventType) ||
            c.contains(IDEBridgeChanges::latestEventAt))
            if (bridge->lastEventType()) seen.push_back(*bridge->lastEventType());
    });
    // Two lines in one write, then an empty line, a broken one, an unknown type and a line split
    // across writes.
    editor->send(event("cursorMove", false) + event("selection", false) + "\n" + "{not json}\n" +
                 R"({"type":"Selection"})" + "\n" + R"({"type":"visib)");
    // Lets the bridge read the unfinished line by itself, so that its end arrives in a later read
    // and the two parts have to be joined.
    settle();
    editor->send("leRange\"}\n");
    ASSERT_TRUE(runUntil([&] { return seen.size() == 3; }));
    // Each event notifies once, even though several of its fields change together.
    EXPECT_EQ(seen, (std::vector<IDEBridgeEventType>{IDEBridgeEventType::cursorMove,
                                                     IDEBridgeEventType::selection,
                                                     IDEBridgeEventType::visibleRange}));
    EXPECT_TRUE(log.contains("Failed to decode IDE bridge event:"));
    // Raw values are matched with their case, so "Selection" is a well-formed line with an unknown
    // type. It is logged and skipped, unlike the broken line, which fails to decode.
    EXPECT_TRUE(log.contains("Unknown IDE bridge event Selection"));
    EXPECT_EQ(bridge->connectedEditorCount(), 1);
}

TEST_F(IDEBridgeTest, AMalformedEditorEventIsRefusedWhole) {
    LogCapture log;
    auto editor = connectEditor();
    // "cursorLine" as text: nothing of the line is applied.
    editor->send(R"({"type":"cursorMove","editor":{"file":"/a","language":"c","cursorLine":"3",)"
                 R"("cursorColumn":1,"visibleStartLine":1,"visibleEndLine":2,"isDirty":false,)"
                 R"("isUntitled":false}})"
                 "\n");
    // The log line proves that the message was handled. Without this wait the checks below would
    // pass simply because nothing had arrived yet.
    ASSERT_TRUE(runUntil([&] { return log.contains("Failed to decode IDE bridge event"); }));
    EXPECT_FALSE(bridge->lastEventType());
    EXPECT_FALSE(bridge->focused());
}

TEST_F(IDEBridgeTest, ARecordingCollectsEditorEventsStampedFromItsStart) {
    auto editor = connectEditor();
    // Focus is gained, lost and gained again before the recording starts, so the recording has to
    // open with the state of that moment and not with the earlier history.
    editor->send(event("activeEditorChanged"));
    ASSERT_TRUE(runUntil([&] { return bridge->latestSnapshot().has_value(); }));
    editor->send(event("editorBlur", false));
    ASSERT_TRUE(runUntil([&] { return !bridge->focused(); }));
    editor->send(event("activeEditorChanged"));
    ASSERT_TRUE(runUntil([&] { return bridge->focused(); }));

    // Starting a recording while an editor is focused writes a first event at time 0 from the
    // current state, so a player of the recording knows the editor before it changes.
    bridge->beginRecording(clock->now());
    ASSERT_EQ(bridge->recordedEvents().size(), 1u);
    EXPECT_EQ(bridge->recordedEvents()[0].type, "activeEditorChanged");
    EXPECT_EQ(bridge->recordedEvents()[0].t, 0);
    EXPECT_TRUE(bridge->recordedEvents()[0].isFocused);

    // Event times are seconds since the start of the recording: 2.5 seconds on the clock give t =
    // 2.5.
    clock->advance(2.5);
    editor->send(event("cursorMove", false));
    ASSERT_TRUE(runUntil([&] { return bridge->recordedEvents().size() == 2; }));
    const IDERecordedEventPayload& moved = bridge->recordedEvents()[1];
    EXPECT_EQ(moved.t, 2.5);
    EXPECT_FALSE(moved.file);  // no editor in the event: an empty snapshot part
    EXPECT_TRUE(moved.isFocused);

    // A wall clock behind the start applies the event but records nothing.
    bridge->setRecordingStartedAt(Date{clock->now().timeIntervalSinceReferenceDate + 10});
    editor->send(event("editorBlur", false));
    ASSERT_TRUE(runUntil([&] { return !bridge->focused(); }));
    EXPECT_EQ(bridge->recordedEvents().size(), 2u);
}

TEST_F(IDEBridgeTest, ARecordingKeepsEventsUpToItsBoundAndSaysSoOnce) {
    // The line feed is taken off, since it frames the line and is not part of its content.
    const std::size_t lineBytes = event("cursorMove").size() - 1;
    struct Row {
        const char* name;
        std::size_t events;
        std::size_t bytes;
        std::size_t kept;
    };
    // In the first row the count runs out at 3 events, far below the byte limit. In the second
    // there is room for two and a half lines: two fit, and the third is left out whole.
    const Row rows[] = {
        {"count", 3, 1 << 20, 3},
        {"bytes", 1000, lineBytes * 2 + lineBytes / 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IDEBridge::Limits limits;
        limits.maxRecordedEvents = row.events;
        limits.maxRecordedBytes = row.bytes;
        auto bounded = makeBridge(limits);
        auto editor = connectEditor(*bounded);
        LogCapture log;
        // The second round shows that the bound and its warning start afresh with a new recording.
        // One warning in each of the two rounds gives the 2 expected at the end.
        for (int recording = 0; recording < 2; ++recording) {
            bounded->setRecordingStartedAt(clock->now());
            bounded->setRecordedEvents({});
            for (int i = 1; i <= 8; ++i) {
                // Moving the clock before each send gives the events the times 1 to 8. It also
                // makes latestEventAt differ from event to event, so waiting for it proves that
                // this very event has arrived.
                clock->advance(1);
                editor->send(event("cursorMove"));
                // Past the bound every event still reaches the editor's state.
                ASSERT_TRUE(runUntil([&] { return bounded->latestEventAt() == clock->now(); }));
            }
            // The first ones are kept, whole and in order.
            ASSERT_EQ(bounded->recordedEvents().size(), row.kept);
            for (std::size_t k = 0; k < row.kept; ++k)
                EXPECT_EQ(bounded->recordedEvents()[k].t, double(k + 1));
            // Clearing the start ends the recording, so the next round sets a new one and not
            // merely a later time.
            bounded->setRecordingStartedAt(std::nullopt);
        }
        EXPECT_EQ(log.count("keeps no more events for this recording"), 2u);
    }
}

TEST_F(IDEBridgeTest, RecentStateIsTheFocusedStateOfTheLastThreeSeconds) {
    auto editor = connectEditor();
    editor->send(event("cursorMove"));
    ASSERT_TRUE(runUntil([&] { return bridge->focused(); }));
    EXPECT_TRUE(bridge->recentState(false));
    EXPECT_FALSE(bridge->recentState(true));
    // The limit is inclusive: at exactly 3.0 seconds the state still counts as recent, and at 3.1
    // it no longer does.
    clock->advance(3.0);
    EXPECT_TRUE(bridge->recentState(false));
    clock->advance(0.1);
    EXPECT_FALSE(bridge->recentState(false));

    // Losing the connection keeps the state for as long as it is fresh.
    editor->send(event("cursorMove"));
    // Focus was already set by the first event, so waiting for focused() would not show that the
    // new one has come in. The recent state had expired and can come back only through it.
    ASSERT_TRUE(runUntil([&] { return bridge->recentState(false).has_value(); }));
    editor.reset();
    ASSERT_TRUE(runUntil([&] { return bridge->connectedEditorCount() == 0; }));
    // Closing the socket is not a blur: the focus flag stays, and the age of the state decides
    // when it stops counting.
    EXPECT_TRUE(bridge->focused());
    EXPECT_TRUE(bridge->recentState(false));
}

TEST_F(IDEBridgeTest, TheShownExtensionVersionPrefersTheFocusedOneElseTheHighest) {
    auto first = connectEditor();
    auto second = connectEditor();
    // Version parts are compared as numbers. Compared as text, "1.9.3" would come out above
    // "1.10.0", and the wait below would not end as expected.
    first->send(hello("1.9.3"));
    second->send(hello("1.10.0"));
    ASSERT_TRUE(runUntil([&] { return bridge->connectedExtensionVersion() == "1.10.0"; }));
    // Focus alone does not recompute; the next hello does.
    first->send(event("editorFocus"));
    ASSERT_TRUE(runUntil([&] { return bridge->focused(); }));
    EXPECT_EQ(bridge->connectedExtensionVersion(), "1.10.0");
    // The same hello again changes nothing in the connection itself, but it makes the bridge
    // choose anew, and now the focused editor wins over the higher version.
    first->send(hello("1.9.3"));
    ASSERT_TRUE(runUntil([&] { return bridge->connectedExtensionVersion() == "1.9.3"; }));
    // Closing recomputes too.
    first.reset();
    ASSERT_TRUE(runUntil([&] { return bridge->connectedExtensionVersion() == "1.10.0"; }));
    EXPECT_EQ(bridge->connectedEditorCount(), 1);
}

TEST_F(IDEBridgeTest, ABridgeListensOnlyOnceStarted) {
    IDEBridge::Options options;
    options.port = 0;
    options.clock = clock;
    options.settings = settings;
    // Built directly, because makeBridge would call start() at once.
    IDEBridge idle(std::move(options));
    EXPECT_FALSE(idle.listenerReady());
    EXPECT_FALSE(idle.listenerFD());
    EXPECT_FALSE(idle.listenerErrorDescription());
    // Recording with a bridge that never listened records no editor events, and fails nothing.
    idle.beginRecording(Date::now());
    EXPECT_TRUE(idle.recordingStartedAt());
    EXPECT_TRUE(idle.recordedEvents().empty());
    EXPECT_FALSE(idle.recentState(false));
    idle.start();
    EXPECT_TRUE(idle.listenerReady());
    // The options asked for port 0, so a non-zero value shows that port() reports the one the
    // system assigned.
    EXPECT_NE(idle.port(), 0);
}

TEST_F(IDEBridgeTest, APortInUseGivesTheStartErrorAndALaterStartRetries) {
    LogCapture log;
    // Holding the port with another listener makes the bind fail in a predictable way.
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    const std::uint16_t port = blocker.serverPort();
    auto second = makeBridge({}, port);
    EXPECT_FALSE(second->listenerReady());
    EXPECT_FALSE(second->listenerFD());
    EXPECT_EQ(second->listenerErrorDescription(),
              "Could not bind the IDE bridge on port " + std::to_string(port) + ".");
    EXPECT_TRUE(log.contains("errno=EADDRINUSE"));
    // The failed start leaves the bridge usable: once the port is free, the same object can
    // listen, and the old error text is cleared.
    blocker.close();
    second->start();
    EXPECT_TRUE(second->listenerReady());
    EXPECT_FALSE(second->listenerErrorDescription());
    const auto fd = second->listenerFD();
    // An unchanged descriptor shows that the listener was kept and not closed and opened again,
    // which would have refused editors for a moment.
    second->start();  // while listening: nothing changes
    EXPECT_EQ(second->listenerFD(), fd);
}

TEST_F(IDEBridgeTest, APeerOfAnotherUserIsRefused) {
    // A socket table that lists the client's end as owned by someone else.
    LoopbackClient client(bridge->port());
    ASSERT_TRUE(client.connected());
    const auto fakeFolder = m_folder / "net";
    std::filesystem::create_directories(fakeFolder);
    char line[256];
    // The row follows the layout of /proc/net/tcp, with ports in hexadecimal. The uid is this
    // user's plus one, so it cannot match the user running the test.
    std::snprintf(line, sizeof line,
                  "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   "
                  "uid  timeout inode\n"
                  "   0: 0100007F:%04X 0100007F:%04X 01 00000000:00000000 00:00000000 00000000  "
                  "%u        0 1 1 0000000000000000 20 4 30 10 -1\n",
                  client.socket().localPort(), bridge->port(), ::getuid() + 1);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the guarded bridge can read it.
    std::ofstream(fakeFolder / "tcp") << line;
    auto guarded = makeBridge({}, 0, fakeFolder.string());
    // connectEditor would not do here, since it expects the bridge to count the new peer. The
    // connect itself succeeds, and the refusal shows as a close from the other side.
    LoopbackClient stranger(guarded->port());
    ASSERT_TRUE(stranger.connected());
    // The table names `client`'s port; `stranger` is in no table: refused as well.
    EXPECT_TRUE(runUntil([&] { return stranger.closedByPeer(); }));
    EXPECT_EQ(guarded->connectedEditorCount(), 0);

    // The real table knows this process: accepted.
    auto editor = connectEditor();
    // Two, because the client from the start of the test is still connected to this bridge.
    EXPECT_EQ(bridge->connectedEditorCount(), 2);
}

TEST_F(IDEBridgeTest, AnAcceptWithoutDescriptorsLeavesTheBridgeListening) {
    // A raw descriptor that the test owns and has to close itself at the end.
    const int waiting = testing::connectWaiting(bridge->port());
    ASSERT_GE(waiting, 0);
    ASSERT_TRUE(testing::settleWithoutDescriptors());
    EXPECT_TRUE(bridge->listenerReady());
    clock->advance(1);
    // The connection that waited is taken first, then new ones are, without waiting again.
    EXPECT_TRUE(runUntil([&] { return bridge->connectedEditorCount() == 1; }));
    // Lets remaining work finish before the next editor connects, with the clock left where it is:
    // later connections must not need another step of time.
    settle();
    auto editor = connectEditor();
    editor->send(hello("1.2.0", R"(["openFile"])"));
    EXPECT_TRUE(runUntil([&] { return bridge->connectedExtensionVersion() == "1.2.0"; }));
    ::close(waiting);
}

TEST_F(IDEBridgeTest, OverlongLinesAndIdlePeersAreDropped) {
    IDEBridge::Limits limits;
    limits.maxLineBytes = 64;
    auto small = makeBridge(limits);
    auto talker = connectEditor(*small);
    // There is no line feed in these 100 bytes, so the limit of 64 has to act on the unfinished
    // line and not wait for its end.
    talker->send(std::string(100, 'x'));
    EXPECT_TRUE(runUntil([&] { return talker->closedByPeer(); }));
    EXPECT_EQ(small->connectedEditorCount(), 0);

    // Silent from the start: dropped after the limit, not before.
    auto silent = connectEditor(*small);
    // One second short of the limit the peer stays, and the next second reaches it exactly: the
    // drop comes at the limit, not past it.
    clock->advance(limits.silentPeerSeconds - 1);
    settle();
    EXPECT_EQ(small->connectedEditorCount(), 1);
    clock->advance(1);
    EXPECT_TRUE(runUntil([&] { return silent->closedByPeer(); }));

    // Stopped in the middle of a line.
    auto stalled = connectEditor(*small);
    stalled->send(R"({"type":)");
    // The bridge has to read the half line before the clock moves, otherwise the time would not
    // count as a stall within a line.
    settle();
    clock->advance(limits.stalledLineSeconds);
    EXPECT_TRUE(runUntil([&] { return stalled->closedByPeer(); }));

    // A quiet editor between whole lines stays.
    auto quiet = connectEditor(*small);
    // Written out by hand because the line from hello() is longer than this bridge's 64 bytes and
    // would itself cost the connection.
    quiet->send(R"({"type":"hello"})"
                "\n");
    settle();
    clock->advance(3600);
    settle();
    EXPECT_EQ(small->connectedEditorCount(), 1);
}

// ---- Automation --------------------------------------------------------------------------

TEST_F(IDEBridgeTest, ACommandRoundTripsWithTheEditorStateAndBeatRegion) {
    // A command passes through the full cycle here: it waits under its id, the editor answers with
    // that id, and the callback receives the response.
    auto editor = connectEditor();
    editor->send(hello("1.0.0", R"(["selectLines"])"));
    ASSERT_TRUE(runUntil([&] { return bridge->hasAutomationExtension(); }));

    std::optional<IDEBridge::CommandOutcome> outcome;
    // The range runs backwards, from 12 to 8. The parameters must reach the editor as given, while
    // the region is worked out from the sorted range.
    const auto params = VexelJSONValue::object(
        {{"startLine", VexelJSONValue::number(12)}, {"endLine", VexelJSONValue::number(8)}});
    const std::string line = commandLineSeenBy(*editor, outcome, "selectLines", params);
    ASSERT_EQ(line.back(), '\n');
    // The id is read from the received line, as an editor would do, because the bridge chooses it
    // and the reply has to repeat it.
    const IDEBridgeCommand command = decodeJSONText<IDEBridgeCommand>(line);
    EXPECT_EQ(command.op, "selectLines");
    EXPECT_EQ(command.params, params);
    EXPECT_EQ(bridge->pendingCommandCount(), 1u);

    editor->send(R"({"type":"commandResult","ok":true,"result":{"done":true},"id":")" +
                 command.id.uuidString() + R"(","editor":)" + snapshotJSON + "}\n");
    ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
    const auto* response = std::get_if<IDEBridgeCommandResponse>(&*outcome);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->id, command.id);
    EXPECT_TRUE(response->ok);
    EXPECT_EQ(response->result, VexelJSONValue::object({{"done", VexelJSONValue::boolean(true)}}));
    // Lines 8..12 of the visible 1..40.
    EXPECT_EQ(response->beatRegion, ideLineRangeRegion(8, 13, 1, 41));
    EXPECT_EQ(bridge->latestSnapshot(), response->editor);
    EXPECT_FALSE(bridge->focused());  // a result changes no focus
    EXPECT_EQ(bridge->pendingCommandCount(), 0u);
}

TEST_F(IDEBridgeTest, CommandsThatCannotBeSentFailAtOnceWithTheAgentsMessage) {
    struct Case {
        const char* name;
        bool enabled;
        // An empty text is a third case: the editor connects but says nothing, so the bridge knows
        // no protocol version for it.
        std::optional<std::string> helloLine;  // none: no connection
        const char* expected;
    };
    // In the "disabled" row the editor could carry out the command, so the setting alone is the
    // cause of the failure. The other rows have automation on and fail on the connection.
    const Case cases[] = {
        {"disabled", false, hello("1.0.0", R"(["openFile"])"),
         "IDE Automation is disabled. Enable it in Vexelo Recording Settings → Advanced."},
        {"no editor", true, std::nullopt, "No supported editor extension is connected."},
        {"no hello", true, std::string(),
         "The connected editor extension is too old. Update Vexelo from Open VSX and reload the "
         "editor."},
        {"protocol 2", true, hello("2.0.0", R"(["openFile"])", 2),
         "The connected editor extension is too old. Update Vexelo from Open VSX and reload the "
         "editor."},
        {"not announced", true, hello("1.0.0", R"(["scroll"])"),
         "The connected editor does not support the 'openFile' IDE operation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setEnabled(c.enabled);
        auto fresh = makeBridge();
        std::unique_ptr<LoopbackClient> editor;
        if (c.helloLine) {
            editor = connectEditor(*fresh);
            if (!c.helloLine->empty()) {
                editor->send(*c.helloLine);
                // The command must not be sent before the hello has been taken in, or the later
                // rows would get the message of the "no hello" row.
                ASSERT_TRUE(runUntil([&] {
                    return fresh->connections().begin()->second.extensionVersion.has_value();
                }));
            }
        }
        std::optional<IDEBridge::CommandOutcome> outcome;
        fresh->sendCommand("openFile", VexelJSONValue::object(),
                           [&](IDEBridge::CommandOutcome o) { outcome = std::move(o); });
        // No event loop runs between the call and this check, so the callback has to be called
        // from within sendCommand.
        ASSERT_TRUE(outcome);
        const auto* error = std::get_if<VexelAgentError>(&*outcome);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), VexelAgentError::Case::invalidRequest);
        EXPECT_EQ(error->errorDescription(), c.expected);
        EXPECT_EQ(fresh->pendingCommandCount(), 0u);
    }
}

TEST_F(IDEBridgeTest, EveryPendingOutcomeResumesTheCallerOnce) {
    LogCapture log;
    auto editor = connectEditor();
    editor->send(hello("1.0.0", R"(["saveFile","scroll"])"));
    ASSERT_TRUE(runUntil([&] { return bridge->hasAutomationExtension(); }));
    // The second editor announces no capabilities, so the commands below go to the first one. It
    // is there to answer a command it did not get.
    auto other = connectEditor();
    other->send(hello("1.0.0", R"([])"));
    ASSERT_TRUE(runUntil(
        [&] { return bridge->connections().rbegin()->second.protocolVersion.has_value(); }));

    auto messageOf = [](const std::optional<IDEBridge::CommandOutcome>& o) -> std::string {
        if (!o) return "(pending)";
        if (auto* e = std::get_if<VexelAgentError>(&*o)) return e->errorDescription();
        return "(response)";
    };
    // Returns the id of the nth command line the client has received, counted from 0. Received
    // text piles up and is not consumed, so that line must already be there in full.
    auto idIn = [&](LoopbackClient& client, std::size_t nth) {
        std::string all = client.received();
        std::size_t start = 0;
        for (std::size_t i = 0; i < nth; ++i) start = all.find('\n', start) + 1;
        return decodeJSONText<IDEBridgeCommand>(all.substr(start, all.find('\n', start) - start))
            .id.uuidString();
    };

    // Rejected, rejected without a text, answered from another connection.
    std::optional<IDEBridge::CommandOutcome> a, b, c, timedOut;
    // The order of sending fixes the index for idIn: a is 0, b is 1, c is 2 and timedOut is 3.
    bridge->sendCommand("saveFile", VexelJSONValue::object(), [&](auto o) { a = std::move(o); });
    bridge->sendCommand("saveFile", VexelJSONValue::object(), [&](auto o) { b = std::move(o); });
    bridge->sendCommand("saveFile", VexelJSONValue::object(), [&](auto o) { c = std::move(o); });
    bridge->sendCommand("scroll", VexelJSONValue::object(),
                        [&](auto o) { timedOut = std::move(o); });
    ASSERT_TRUE(runUntil([&] {
        const std::string& r = editor->received();
        return std::count(r.begin(), r.end(), '\n') == 4;
    }));
    editor->send(R"({"type":"commandResult","ok":false,"error":"No such file: /x","id":")" +
                 idIn(*editor, 0) + "\"}\n");
    // Without an "ok" key the answer counts as a rejection, and without an "error" text a general
    // one is used.
    editor->send(R"({"type":"commandResult","id":")" + idIn(*editor, 1) + "\"}\n");
    // The id is right and the answer says ok, yet the command fails, because a reply has to come
    // from the connection the command went to.
    other->send(R"({"type":"commandResult","ok":true,"id":")" + idIn(*editor, 2) + "\"}\n");
    ASSERT_TRUE(runUntil([&] { return a && b && c; }));
    EXPECT_EQ(messageOf(a), "No such file: /x");
    EXPECT_EQ(messageOf(b), "The editor rejected the command.");
    EXPECT_EQ(messageOf(c), "The IDE command response came from a different editor connection.");

    // The timeout, then a late answer that matches nothing and is not adopted.
    clock->advance(14.9);
    EXPECT_FALSE(timedOut);
    // Together 15.1 seconds have passed since the command was sent. The result is checked with no
    // event loop run in between, so the timeout has to fire within advance().
    clock->advance(0.2);
    EXPECT_EQ(messageOf(timedOut), "The editor did not acknowledge scroll within 15 seconds.");
    editor->send(R"({"type":"commandResult","ok":true,"id":")" + idIn(*editor, 3) +
                 R"(","editor":)" + snapshotJSON + "}\n");
    ASSERT_TRUE(runUntil([&] { return log.contains("with no matching request"); }));
    // No earlier message in this test carried a snapshot, so an empty value shows that the late
    // answer's editor state was dropped with it.
    EXPECT_FALSE(bridge->latestSnapshot());

    // Closing the connection fails what waits on it, and only that.
    std::optional<IDEBridge::CommandOutcome> d, e;
    bridge->sendCommand("saveFile", VexelJSONValue::object(), [&](auto o) { d = std::move(o); });
    bridge->sendCommand("scroll", VexelJSONValue::object(), [&](auto o) { e = std::move(o); });
    ASSERT_EQ(bridge->pendingCommandCount(), 2u);
    // Destroying the client closes its socket while two commands are pending. Both callbacks must
    // be called, or their callers would wait for good.
    editor.reset();
    ASSERT_TRUE(runUntil([&] { return d && e; }));
    EXPECT_EQ(messageOf(d), "The editor connection closed during the command.");
    EXPECT_EQ(messageOf(e), "The editor connection closed during the command.");
}

TEST_F(IDEBridgeTest, APeerThatDoesNotReadLosesItsConnectionNotHalfALine) {
    IDEBridge::Limits limits;
    limits.maxQueuedWriteBytes = 0;  // anything the kernel does not take at once is too much
    auto small = makeBridge(limits);
    auto editor = connectEditor(*small);
    editor->send(hello("1.0.0", R"(["insertText"])"));
    ASSERT_TRUE(runUntil([&] { return small->hasAutomationExtension(); }));
    // The editor never reads; a big enough command cannot go out at once.
    std::optional<IDEBridge::CommandOutcome> outcome;
    // The text is 64 MiB (64 * 1048576 bytes), meant to be far more than the socket buffers take
    // in one write.
    const auto params =
        VexelJSONValue::object({{"text", VexelJSONValue::string(std::string(64u << 20, 'a'))}});
    small->sendCommand("insertText", params, [&](auto o) { outcome = std::move(o); });
    ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }, 30000));
    const auto* error = std::get_if<VexelAgentError>(&*outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorDescription(), "The editor connection closed during the command.");
    // The connection is given up because part of the line may already be out: a further command
    // would be joined to that rest and could not be read by the editor.
    EXPECT_EQ(small->connectedEditorCount(), 0);
}

TEST_F(IDEBridgeTest, AutomationStatusDescribesTheConnections) {
    auto first = connectEditor();
    auto second = connectEditor();
    first->send(hello("1.0.0", R"(["scroll","openFile"])"));
    second->send(hello("1.2.0", R"(["openFile"])"));
    ASSERT_TRUE(runUntil([&] { return bridge->connectedExtensionVersion() == "1.2.0"; }));
    // Switched off after both hellos are in, so the status shows the disabled setting next to
    // working connections.
    settings->setEnabled(false);
    const IDEBridgeCommandResponse status = bridge->automationStatus();
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.error, "IDE Automation is disabled.");
    EXPECT_FALSE(status.beatRegion);
    const JSON result = status.result->toJSON();
    // The result is filled in although ok is false. The version is the higher of the two, and the
    // capabilities of both editors are joined and sorted without removing repeats, hence
    // "openFile" twice.
    EXPECT_EQ(result, JSON::parse(R"({"enabled":false,"connected":true,"compatible":true,)"
                                  R"("protocolVersion":1,"extensionVersion":"1.2.0",)"
                                  R"("capabilities":["openFile","openFile","scroll"]})"));
    // The bridge shares this settings object, so the change takes effect on the next call without
    // a restart.
    settings->setEnabled(true);
    EXPECT_TRUE(bridge->automationStatus().ok);
    EXPECT_FALSE(bridge->automationStatus().error);
}

}  // namespace
}  // namespace vexelo
