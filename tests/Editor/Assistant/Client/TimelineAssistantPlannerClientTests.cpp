#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <thread>

#include "../../../Support/EndlessChunkedServer.h"
#include "PlannerStandIn.h"
#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerClient.h"
#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerNetworkTransport.h"

namespace vexelo {
namespace planner_client_tests {

using Error = TimelineAssistantPlannerError;
using TransportError = TimelineAssistantPlannerTransportError;
using test::PlannerStandIn;

const char* const validBody = R"({"message":"Done.","needsConfirmation":false,)"
                              R"("needsClarification":false,"actions":[{"id":"1",)"
                              R"("type":"suggestSmartTrim","summary":"Trim dead air"}],)"
                              R"("warnings":[],"unsupportedReasons":[]})";

TimelineAssistantPlannerContext sampleContext() {
    TimelineAssistantPlannerContext context;
    context.duration = 30;
    context.selectionSummary = "Nothing selected.";
    context.webcamStateSummary = "Webcam off.";
    context.subtitleStyleSummary = "Bottom.";
    return context;
}

// Counts what reaches the network, and hands it on.
class CountingTransport final : public TimelineAssistantPlannerTransport {
public:
    explicit CountingTransport(TimelineAssistantPlannerTimeouts timeouts) : m_network(timeouts) {}
    std::shared_ptr<TimelineAssistantPlannerCall> post(const std::string& url, std::string body,
                                                       Completion completion) override {
        ++posts;
        return m_network.post(url, std::move(body), std::move(completion));
    }
    int posts = 0;

private:
    TimelineAssistantPlannerNetworkTransport m_network;
};

class PlannerClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensurePlannerTestApplication(); }

    void SetUp() override {
        if (const char* saved = std::getenv(websiteBaseURLVariable)) m_savedBase = saved;
        setBase(m_planner.baseURL());
    }

    void TearDown() override {
        if (m_savedBase)
            setenv(websiteBaseURLVariable, m_savedBase->c_str(), 1);
        else
            unsetenv(websiteBaseURLVariable);
    }

    static void setBase(const std::string& base) {
        setenv(websiteBaseURLVariable, base.c_str(), 1);
    }

    void useTimeouts(std::chrono::milliseconds transfer, std::chrono::milliseconds total) {
        m_transport =
            std::make_shared<CountingTransport>(TimelineAssistantPlannerTimeouts{transfer, total});
        m_client = std::make_unique<TimelineAssistantPlannerClient>(m_transport);
    }

    // Runs the event loop until the call ends; `whileWaiting` runs once the call has started.
    TimelineAssistantPlanOutcome plan(
        std::string_view prompt, const TimelineAssistantPlannerContext& context,
        const std::function<void(TimelineAssistantPlannerCall&)>& whileWaiting = {}) {
        std::optional<TimelineAssistantPlanOutcome> outcome;
        QEventLoop loop;
        auto call = m_client->plan(prompt, context, {}, std::nullopt, {},
                                   [&](TimelineAssistantPlanOutcome result) {
                                       outcome = std::move(result);
                                       loop.quit();
                                   });
        EXPECT_FALSE(outcome) << "the completion ran before plan returned";
        if (whileWaiting) whileWaiting(*call);
        // A bound for a call that never ends, not a timing.
        QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
        if (!outcome) loop.exec();
        if (!outcome) ADD_FAILURE() << "the call did not end";
        return outcome.value_or(Error::invalidRequest());
    }

    // Runs the event loop until the stand-in has read a request.
    void waitForRequest() {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (!m_planner.requests().empty()) loop.quit();
        });
        check.start(5);
        QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_FALSE(m_planner.requests().empty());
    }

    PlannerStandIn m_planner;
    std::shared_ptr<CountingTransport> m_transport =
        std::make_shared<CountingTransport>(TimelineAssistantPlannerTimeouts{});
    std::unique_ptr<TimelineAssistantPlannerClient> m_client =
        std::make_unique<TimelineAssistantPlannerClient>(m_transport);

private:
    std::optional<std::string> m_savedBase;
};

TEST_F(PlannerClientTest, PostsTheTrimmedRequestAndReadsTheResponse) {
    m_planner.setScript({.status = 200, .body = validBody});
    const auto outcome = plan("  Trim the pauses\n  please \n", sampleContext());

    const auto* response = std::get_if<TimelineAssistantPlannerResponse>(&outcome);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->message, "Done.");
    ASSERT_EQ(response->actions.size(), 1u);
    EXPECT_EQ(response->actions[0].type, TimelineAssistantActionKind::suggestSmartTrim);

    ASSERT_EQ(m_planner.requests().size(), 1u);
    const auto& request = m_planner.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/ai/timeline");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    TimelineAssistantPlannerRequest expected;
    expected.prompt = "Trim the pauses\n  please";
    expected.context = sampleContext();
    EXPECT_EQ(request.body, plannerRequestJSONText(expected));
}

TEST_F(PlannerClientTest, StatusTable) {
    struct Row {
        int status;
        std::string body;
        Error expected;
    };
    const std::string fallback = "Assistant planning request failed.";
    const std::vector<Row> rows = {
        {429, R"({"message":"Slow down, please."})", Error::rateLimited("Slow down, please.")},
        {429, "busy", Error::rateLimited(fallback)},
        {500, "<html><body>oops</body></html>", Error::badStatus(500, fallback)},
        {503, R"({"message":""})", Error::badStatus(503, "")},
        {404, R"({"message":["not", "text"]})", Error::badStatus(404, fallback)},
        {400, R"([{"message":"in an array"}])", Error::badStatus(400, fallback)},
        {500, R"({"message":")" + std::string(1 << 19, 'w') + R"("})",
         Error::badStatus(500, std::string(plannerErrorMessageByteLimit, 'w') + "…")},
        {200, "", Error::invalidResponse("The answer was empty.")},
        {200,
         R"({"message":"x","needsConfirmation":false,"needsClarification":false,)"
         R"("warnings":[],"unsupportedReasons":[]})",
         Error::invalidResponse("The answer has no \"actions\".")},
        {200,
         R"({"message":"x","needsConfirmation":false,"needsClarification":false,"actions":[)"
         R"({"id":"1","type":"fly","summary":"s"}],"warnings":[],"unsupportedReasons":[]})",
         Error::invalidResponse("The answer's \"actions[0].type\" holds a value Vexelo does not "
                                "know.")},
        {200,
         R"({"message":"x","needsConfirmation":false,"needsClarification":false,"actions":[],)"
         R"("warnings":[],"unsupportedReasons":[],"editPlan":{"version":2,"operations":[)"
         R"({"type":"setWebcamPip","webcamShape":"rounded"}]}})",
         Error::invalidResponse("Edit plan operation 1 is invalid: setWebcamPip.webcamShape must "
                                "be one of: square, circle, roundedRect.",
                                true)},
        {204, "", Error::invalidResponse("The answer was empty.")},
    };
    for (const auto& row : rows) {
        m_planner.setScript({.status = row.status, .body = row.body});
        const auto outcome = plan("Plan", sampleContext());
        const auto* error = std::get_if<Error>(&outcome);
        ASSERT_TRUE(error) << row.status << " " << row.body;
        EXPECT_EQ(*error, row.expected) << row.status << " " << row.body;
    }
    EXPECT_EQ(Error::rateLimited("Slow down, please.").errorDescription(), "Slow down, please.");
    EXPECT_EQ(Error::badStatus(500, fallback).errorDescription(), fallback);
}

TEST_F(PlannerClientTest, AnAnswerPastTheBoundIsRefusedAndNoLongerRead) {
    // Declared too long: refused before the body comes.
    m_planner.setScript({.status = 200, .body = std::string(plannerReplyByteLimit + 1, ' ')});
    EXPECT_EQ(std::get<Error>(plan("Plan", sampleContext())), Error::replyTooLarge());
    // An endless answer with no length: reading stops at the bound, and so does the transfer.
    m_planner.setScript({.mode = PlannerStandIn::Mode::flood});
    EXPECT_EQ(std::get<Error>(plan("Plan", sampleContext())), Error::replyTooLarge());
    EXPECT_GT(m_planner.floodedBytes(), plannerReplyByteLimit);
    // The client closed the connection: the planner cannot go on sending.
    QEventLoop settle;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &settle, [&] {
        if (m_planner.floodClosed()) settle.quit();
    });
    check.start(5);
    QTimer::singleShot(std::chrono::seconds(30), &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_TRUE(m_planner.floodClosed());
    EXPECT_EQ(Error::replyTooLarge().errorDescription(),
              "The assistant planner's answer was larger than 1 MB, so Vexelo stopped reading it "
              "and changed nothing.");
    // An answer at the bound is read.
    std::string atBound = validBody;
    atBound.insert(atBound.size() - 1, std::string(plannerReplyByteLimit - atBound.size(), ' '));
    m_planner.setScript({.status = 200, .body = atBound});
    EXPECT_TRUE(
        std::holds_alternative<TimelineAssistantPlannerResponse>(plan("Plan", sampleContext())));
}

TEST_F(PlannerClientTest, AnEndlessChunkedAnswerIsHeldBackWhileItsReaderIsBusy) {
    testing::EndlessChunkedServer planner;
    setBase(planner.baseURL());
    std::size_t sentWhileHeld = 0;
    const auto outcome = plan("Plan", sampleContext(), [&](TimelineAssistantPlannerCall&) {
        // Once the request is out, keep this thread, which reads the reply, busy elsewhere
        // before anything of the answer reaches it.
        QEventLoop begin;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &begin, [&] {
            if (planner.requested()) begin.quit();
        });
        check.start(1);
        QTimer::singleShot(std::chrono::seconds(30), &begin, &QEventLoop::quit);
        begin.exec();
        ASSERT_TRUE(planner.requested());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_GT(planner.sent(), 0u) << "the answer never began";
        sentWhileHeld = planner.sent();
    });
    EXPECT_EQ(std::get<Error>(outcome), Error::replyTooLarge());
    // What the reply may hold, and what the kernel's socket buffers take on both ends: the
    // planner is held back, not read into memory.
    EXPECT_LT(sentWhileHeld, plannerReplyByteLimit + (std::size_t{24} << 20));
    QEventLoop settle;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &settle, [&] {
        if (planner.closedByClient()) settle.quit();
    });
    check.start(5);
    QTimer::singleShot(std::chrono::seconds(30), &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_TRUE(planner.closedByClient()) << "the client went on reading past the bound";
}

TEST_F(PlannerClientTest, RedirectIsAnAnswerNotASecondPost) {
    m_planner.setScript({.status = 307,
                         .body = "",
                         .extraHeaders = {{"Location", m_planner.baseURL() + "/elsewhere"}}});
    const auto outcome = plan("Plan", sampleContext());
    const auto* error = std::get_if<Error>(&outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, Error::badStatus(307, "Assistant planning request failed."));
    EXPECT_EQ(m_planner.requests().size(), 1u);
}

TEST_F(PlannerClientTest, SilenceAndAnEndlessTrickleBothTimeOut) {
    useTimeouts(std::chrono::milliseconds(200), std::chrono::minutes(5));
    m_planner.setScript({.mode = PlannerStandIn::Mode::silence});
    EXPECT_EQ(std::get<Error>(plan("Plan", sampleContext())), Error::timedOut());

    // Data keeps coming, so only the total time-out can end it.
    useTimeouts(std::chrono::minutes(5), std::chrono::milliseconds(300));
    m_planner.setScript({.mode = PlannerStandIn::Mode::trickle});
    EXPECT_EQ(std::get<Error>(plan("Plan", sampleContext())), Error::timedOut());
    EXPECT_EQ(Error::timedOut().errorDescription(),
              "The assistant planner took too long to respond. Please try again.");
}

TEST_F(PlannerClientTest, CancelEndsTheCallWithTheCancelNotATimeOut) {
    useTimeouts(std::chrono::minutes(5), std::chrono::minutes(5));
    m_planner.setScript({.mode = PlannerStandIn::Mode::silence});
    const auto outcome = plan("Plan", sampleContext(), [&](TimelineAssistantPlannerCall& call) {
        waitForRequest();
        call.cancel();
    });
    const auto* failure = std::get_if<TransportError>(&outcome);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, TransportError::Kind::cancelled);
}

TEST_F(PlannerClientTest, ConnectionFailureIsPassedThrough) {
    quint16 closedPort = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        closedPort = server.serverPort();
    }
    setBase("http://127.0.0.1:" + std::to_string(closedPort));
    const auto outcome = plan("Plan", sampleContext());
    const auto* failure = std::get_if<TransportError>(&outcome);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, TransportError::Kind::failed);
    EXPECT_FALSE(failure->description.empty());
    EXPECT_EQ(failure->message, "The assistant planner at 127.0.0.1 refused the connection.");
}

TEST_F(PlannerClientTest, ASecureConnectionThatFailsIsToldInWordsNotTheLibrarys) {
    // https to a server that speaks plain http: it answers the handshake with an HTTP refusal,
    // which the library reports as "SSL handshake failed: ... wrong version number".
    QTcpServer plainServer;
    ASSERT_TRUE(plainServer.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&plainServer, &QTcpServer::newConnection, &plainServer, [&] {
        while (QTcpSocket* socket = plainServer.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    setBase("https://127.0.0.1:" + std::to_string(plainServer.serverPort()));
    const auto outcome = plan("Plan", sampleContext());
    const auto* failure = std::get_if<TransportError>(&outcome);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, TransportError::Kind::failed);
    EXPECT_EQ(failure->message,
              "Could not make a secure connection to the assistant planner at 127.0.0.1. Check "
              "that the planner address is right and that the planner serves https there.");
    EXPECT_EQ(failure->message.find("SSL"), std::string::npos);
}

TEST_F(PlannerClientTest, NothingIsSentForABlankPromptOrAnUnwritableRequest) {
    EXPECT_EQ(std::get<Error>(plan(" \n\t ", sampleContext())), Error::invalidRequest());
    TimelineAssistantPlannerContext broken = sampleContext();
    broken.playhead = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(std::get<Error>(plan("Plan", broken)), Error::invalidRequest());
    EXPECT_EQ(m_transport->posts, 0);
    EXPECT_EQ(m_planner.connectionCount(), 0);
    EXPECT_EQ(Error::invalidRequest().errorDescription(),
              "Could not encode the assistant planning request.");
}

TEST_F(PlannerClientTest, AddressThatIsNotSecureIsRefusedBeforeSending) {
    setBase("http://user:secret@planner.example.com/");
    const auto outcome = plan("Plan", sampleContext());
    const auto* error = std::get_if<Error>(&outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Error::Kind::insecureAddress);
    EXPECT_EQ(error->errorDescription().find("secret"), std::string::npos);
    EXPECT_NE(error->errorDescription().find("planner.example.com"), std::string::npos);
    EXPECT_EQ(m_transport->posts, 0);

    // A trailing slash on the base changes nothing.
    setBase(m_planner.baseURL() + "/");
    m_planner.setScript({.status = 200, .body = validBody});
    EXPECT_TRUE(
        std::holds_alternative<TimelineAssistantPlannerResponse>(plan("Plan", sampleContext())));
    ASSERT_EQ(m_planner.requests().size(), 1u);
    EXPECT_EQ(m_planner.requests()[0].path, "/api/ai/timeline");
}

TEST_F(PlannerClientTest, EndpointRules) {
    struct Row {
        const char* base;
        std::optional<std::string> endpoint;
    };
    const std::vector<Row> rows = {
        {"https://planner.example", "https://planner.example/api/ai/timeline"},
        {"https://planner.example/", "https://planner.example/api/ai/timeline"},
        {"https://planner.example/v2", "https://planner.example/v2/api/ai/timeline"},
        {"HTTPS://planner.example", "https://planner.example/api/ai/timeline"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/ai/timeline"},
        {"http://127.8.0.1", "http://127.8.0.1/api/ai/timeline"},
        {"http://[::1]:9/", "http://[::1]:9/api/ai/timeline"},
        {"http://localhost:9", "http://localhost:9/api/ai/timeline"},
        {"http://planner.example", std::nullopt},
        {"http://127.0.0.1.example.com", std::nullopt},
        {"http://localhost.example.com", std::nullopt},
        {"ftp://127.0.0.1/", std::nullopt},
        {"planner.example", std::nullopt},
        {"https://", std::nullopt},
        {"file:///tmp/planner", std::nullopt},
    };
    for (const auto& row : rows) {
        const auto endpoint = plannerEndpoint(row.base);
        if (row.endpoint)
            EXPECT_EQ(std::get_if<std::string>(&endpoint) ? std::get<std::string>(endpoint) : "",
                      *row.endpoint)
                << row.base;
        else
            EXPECT_TRUE(std::holds_alternative<Error>(endpoint)) << row.base;
    }
}

TEST_F(PlannerClientTest, BlankOrUnreadableOverrideFallsBackToTheBuiltInAddress) {
    unsetenv(websiteBaseURLVariable);
    const std::string builtIn = websiteBaseURL();
    if (builtIn.empty()) {
        // A build that names no planner sends nothing and says what to set.
        const auto outcome = plan("Plan", sampleContext());
        const auto* error = std::get_if<Error>(&outcome);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, Error::Kind::insecureAddress);
        EXPECT_TRUE(error->errorDescription().starts_with("No assistant planner address is set"))
            << error->errorDescription();
        EXPECT_EQ(m_transport->posts, 0);
    } else {
        EXPECT_TRUE(builtIn.starts_with("https://")) << builtIn;
        EXPECT_TRUE(std::holds_alternative<std::string>(plannerEndpoint(builtIn)));
    }
    for (const char* value : {"", "   \n", "not a url", "http://exa mple.com"}) {
        setBase(value);
        EXPECT_EQ(websiteBaseURL(), builtIn) << value;
    }
    setBase("  https://planner.example/  \n");
    EXPECT_EQ(websiteBaseURL(), "https://planner.example/");
}

TEST_F(PlannerClientTest, TheSettingsFileNamesThePlannerWhenTheEnvironmentDoesNot) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings settings;
    unsetenv(websiteBaseURLVariable);
    const std::string builtIn = websiteBaseURL();
    settings.setValue(QString::fromLatin1(plannerAddressSettingKey), "not a url");
    EXPECT_EQ(websiteBaseURL(), builtIn);
    settings.setValue(QString::fromLatin1(plannerAddressSettingKey), " https://planner.example ");
    EXPECT_EQ(websiteBaseURL(), "https://planner.example");
    // The environment still wins.
    setBase(m_planner.baseURL());
    EXPECT_EQ(websiteBaseURL(), m_planner.baseURL());
    settings.remove(QString::fromLatin1(plannerAddressSettingKey));
    // With nothing set, the text names the setting a user can change.
    EXPECT_EQ(Error::insecureAddress("").errorDescription(),
              "No assistant planner address is set, so nothing was sent. Set "
              "Vexel.Assistant.PlannerAddress in ~/.config/Vexelo/Vexelo.conf to the planner's "
              "https address.");
}

}  // namespace planner_client_tests
}  // namespace vexelo
