/*
 * Checks, against a fake window system, what the resize service answers to resize, reveal and
 * access requests. The fixture hands the service a factory, so the tests steer a later call
 * through the fixture's flag and count the systems built. A reply holds JSON text in data or a
 * message in error, and the tests pin which of the two a given problem uses. Later tests send
 * whole request lines through replyLine, where data is JSON text inside a JSON string and has to
 * be parsed twice.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "FakeWindowHelperSystem.h"
#include "Vexelo/WindowHelper/Service/WindowResizeXPCService.h"

namespace vexelo {
namespace xpc_service_tests {

using test::FakeWindowHelperSystem;

// The request texts below spell this number out as 55, so the two must change together.
constexpr std::int32_t appPid = 55;

// Each call gets a window system of its own, as each call gets its own X connection.
class WindowResizeEndpoint : public ::testing::Test {
protected:
    // Runs inside service calls, possibly on several threads at once, which is why the two members
    // it touches are atomic. The trust flag is copied when a system is built, so a change shows in
    // systems made afterwards.
    std::unique_ptr<WindowHelperSystem> makeSystem() {
        ++made;
        auto system = std::make_unique<FakeWindowHelperSystem>();
        system->trusted = trusted;
        system->screenList = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}};
        // Number, owner, title and frame agree with requestText(); a request that differs in them
        // may no longer find this window.
        system->addWindow(3, {appPid, "Editor", {0, 0, 800, 600}});
        system->applications[appPid] = {"org.example.editor", "editor"};
        return system;
    }

    // The preset is pasted in without escaping, so it must be text that needs none inside a JSON
    // string.
    std::string requestText(const char* preset = "hd720p") const {
        return std::string(R"({"windowID":3,"pid":55,"title":"Editor",)") +
               R"("frame":{"x":0,"y":0,"width":800,"height":600},"preset":")" + preset + "\"}";
    }

    std::atomic<bool> trusted{true};
    std::atomic<int> made{0};
    // Declared last because its factory uses the members above through this: they are built before
    // it and outlive it.
    WindowResizeXPCService service{[this] { return makeSystem(); }};
};

TEST_F(WindowResizeEndpoint, AResizeIsAnsweredWithItsOutcome) {
    const WindowHelperReply reply = service.resizeWindow(requestText());
    ASSERT_TRUE(reply.data);
    EXPECT_FALSE(reply.error);
    const auto json = nlohmann::json::parse(*reply.data);
    EXPECT_FALSE(json.contains("failure"));
    EXPECT_EQ(json["outcome"]["requestedSize"], nlohmann::json({{"width", 1280}, {"height", 720}}));
    // Centred on the 1920 by 1080 screen: (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
    EXPECT_EQ(json["outcome"]["appliedFrame"],
              nlohmann::json({{"x", 320}, {"y", 180}, {"width", 1280}, {"height", 720}}));
}

TEST_F(WindowResizeEndpoint, UndecodableRequestsAreInvalidForResizeAndTextForReveal) {
    // Three ways to fail: the preset is missing, the preset is unknown, and the text is not JSON.
    for (const std::string& data :
         {std::string(R"({"windowID":3,"pid":55,"title":"Editor","frame":{"x":0,"y":0,)"
                      R"("width":800,"height":600}})"),
          requestText("hd4k"), std::string("not json")}) {
        SCOPED_TRACE(data);
        const WindowHelperReply resize = service.resizeWindow(data);
        ASSERT_TRUE(resize.data);
        const auto json = nlohmann::json::parse(*resize.data);
        EXPECT_EQ(json["failure"]["code"], "invalidRequest");
        EXPECT_EQ(json["failure"]["runningUnderXcode"], false);
        EXPECT_FALSE(json["failure"].contains("axErrorCode"));
        // rfind with position 0 can match only at the start, so this is a prefix test that leaves
        // the parser's own wording open.
        EXPECT_EQ(json["failure"]["debug"].get<std::string>().rfind("stage=request-decode ", 0),
                  0u);
        EXPECT_FALSE(json.contains("outcome"));

        const WindowHelperReply reveal = service.revealWindow(data);
        EXPECT_FALSE(reveal.data);
        ASSERT_TRUE(reveal.error);
        EXPECT_EQ(reveal.error->rfind("Failed to decode helper reveal request: ", 0), 0u);
        // Something must follow the prefix, so the message also carries a reason.
        EXPECT_GT(reveal.error->size(),
                  std::string("Failed to decode helper reveal request: ").size());
    }
}

TEST_F(WindowResizeEndpoint, FailuresTravelInsideTheReply) {
    // This request decodes, but window number 0 is refused afterwards, hence "stage=request" and
    // not "stage=request-decode".
    const WindowHelperReply resize = service.resizeWindow(
        R"({"windowID":0,"pid":55,"title":"Editor","frame":{"x":0,"y":0,"width":8,"height":6},)"
        R"("preset":"hd720p"})");
    ASSERT_TRUE(resize.data);
    EXPECT_EQ(nlohmann::json::parse(*resize.data),
              nlohmann::json::parse(R"({"failure":{"code":"invalidRequest","debug":)"
                                    R"("stage=request windowID=0","runningUnderXcode":false}})"));

    // Window 3 exists but belongs to pid 55; pid 56 owns no window, and that decides the failure.
    const WindowHelperReply reveal = service.revealWindow(
        R"({"windowID":3,"pid":56,"title":"Editor","frame":{"x":0,"y":0,"width":8,"height":6},)"
        R"("preset":"hd720p"})");
    ASSERT_TRUE(reveal.data);
    EXPECT_EQ(nlohmann::json::parse(*reveal.data)["failure"]["code"], "noAccessibleWindows");
}

TEST_F(WindowResizeEndpoint, AccessibilityRequestsAnswerTrust) {
    EXPECT_EQ(service.requestAccessibilityAccess(), (WindowHelperReply{"{}", std::nullopt}));
    trusted = false;
    const WindowHelperReply reply = service.requestAccessibilityAccess();
    ASSERT_TRUE(reply.data);
    const auto json = nlohmann::json::parse(*reply.data);
    EXPECT_EQ(json["failure"]["code"], "accessibilityPermissionRequired");
    EXPECT_EQ(json["failure"]["debug"],
              "stage=accessibility-trust trusted=false prompted=true xcode=false");
}

TEST_F(WindowResizeEndpoint, RequestLinesAreDispatchedByMethod) {
    const auto reply = [&](const std::string& line) {
        return nlohmann::json::parse(service.replyLine(line));
    };
    EXPECT_EQ(reply(R"({"method":"requestAccessibilityAccessWithReply:"})"),
              nlohmann::json({{"data", "{}"}}));
    const auto resized = reply(
        nlohmann::json({{"method", "resizeWindow:withReply:"}, {"data", requestText()}}).dump());
    EXPECT_TRUE(nlohmann::json::parse(resized["data"].get<std::string>()).contains("outcome"));
    const auto revealed = reply(
        nlohmann::json({{"method", "revealWindow:withReply:"}, {"data", requestText()}}).dump());
    EXPECT_EQ(revealed, nlohmann::json({{"data", "{}"}}));
    // A resize without data is a request that does not decode.
    const auto empty = reply(R"({"method":"resizeWindow:withReply:"})");
    EXPECT_EQ(nlohmann::json::parse(empty["data"].get<std::string>())["failure"]["code"],
              "invalidRequest");
    // In order: an unknown method, an array, cut-off JSON, a method that is not a string, and data
    // that is not a string.
    for (const char* bad : {R"({"method":"closeWindow:"})", "[1]", "{", R"({"method":1})",
                            R"({"method":"revealWindow:withReply:","data":7})"}) {
        SCOPED_TRACE(bad);
        const auto answer = reply(bad);
        EXPECT_FALSE(answer.contains("data"));
        EXPECT_TRUE(answer["error"].is_string());
    }
}

TEST_F(WindowResizeEndpoint, RepliesQuoteInvalidTextSafelyAndWhole) {
    struct Case {
        const char* name;
        std::string line;
        std::string errorPart;
    };
    const Case cases[] = {
        {"an invalid byte in the method", "{\"method\":\"\xff\"}", "Failed to read helper request"},
        {"an invalid byte in the data",
         "{\"method\":\"resizeWindow:withReply:\",\"data\":\"\xc3\"}",
         "Failed to read helper request"},
        {"a NUL in the method", R"({"method":"close\u0000Window:"})",
         R"(has no method "close\u0000Window:".)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        // nlohmann's dump() throws by default on a string that is not UTF-8, so a message quoting
        // the bad byte unchanged could make the reply itself fail.
        ASSERT_NO_THROW(line = service.replyLine(c.line));
        const auto answer = nlohmann::json::parse(line);
        ASSERT_TRUE(answer["error"].is_string()) << line;
        EXPECT_NE(answer["error"].get<std::string>().find(c.errorPart), std::string::npos)
            << answer["error"];
    }
    // A request whose decoding error quotes an invalid byte is still answered in data.
    const WindowHelperReply resize = service.resizeWindow("{\"windowID\":\"\xfe\"}");
    ASSERT_TRUE(resize.data) << resize.error.value_or("");
    EXPECT_EQ(nlohmann::json::parse(*resize.data)["failure"]["code"], "invalidRequest");
}

TEST_F(WindowResizeEndpoint, CallsOnSeveralThreadsAreAllServed) {
    std::vector<std::thread> threads;
    std::atomic<int> outcomes{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // The threads only count successes; the checks run on the test's thread after the
            // joins, when the counters no longer change.
            const WindowHelperReply reply = service.resizeWindow(requestText());
            if (reply.data && nlohmann::json::parse(*reply.data).contains("outcome")) ++outcomes;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(outcomes, 4);
    // The fixture is new for this test, so made starts at 0 and four calls must build exactly four
    // systems.
    EXPECT_EQ(made, 4);
}

}  // namespace xpc_service_tests
}  // namespace vexelo
