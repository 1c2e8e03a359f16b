#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerClient.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSettings>
#include <QUrl>
#include <cstdlib>

#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerNetworkTransport.h"
#include "Vexelo/Foundation/UTF8.h"

#ifndef VEXELO_WEBSITE_BASE_URL
#error "the build sets the website's base address"
#endif

namespace vexelo {

namespace {

constexpr std::string_view fallbackPlannerErrorMessage = "Assistant planning request failed.";

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A server's message is shown in a reply: past a few lines it is cut, at a character's edge.
std::string boundedPlannerErrorMessage(std::string message) {
    if (message.size() <= plannerErrorMessageByteLimit) return message;
    std::size_t end = plannerErrorMessageByteLimit;
    while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
    message.resize(end);
    return validUTF8(message) + "…";
}

// Ended calls and calls that never started answer cancel alike: with nothing.
class FinishedPlannerCall final : public TimelineAssistantPlannerCall {
public:
    void cancel() override {}
};

// After the caller's plan has returned, as a transfer's completion would.
std::shared_ptr<TimelineAssistantPlannerCall> failBeforeSending(
    TimelineAssistantPlannerClient::Completion completion, TimelineAssistantPlannerError error) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [completion = std::move(completion), error = std::move(error)] { completion(error); },
        Qt::QueuedConnection);
    return std::make_shared<FinishedPlannerCall>();
}

}  // namespace

std::string websiteBaseURL() {
    const auto usable = [](std::string_view value) -> std::optional<std::string> {
        const std::string_view trimmed = trimmedWhitespaceAndNewlinesView(value);
        if (!trimmed.empty() &&
            QUrl(QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size())),
                 QUrl::StrictMode)
                .isValid())
            return std::string(trimmed);
        return std::nullopt;
    };
    if (const char* value = std::getenv(websiteBaseURLVariable))
        if (auto address = usable(value)) return *address;
    if (QCoreApplication::instance()) {
        const QString stored =
            QSettings().value(QString::fromLatin1(plannerAddressSettingKey)).toString();
        if (auto address = usable(stored.toStdString())) return *address;
    }
    return VEXELO_WEBSITE_BASE_URL;
}

std::variant<std::string, TimelineAssistantPlannerError> plannerEndpoint(std::string_view base) {
    QUrl url(QString::fromUtf8(base.data(), static_cast<qsizetype>(base.size())), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QStringLiteral("https") && !url.host().isEmpty();
    const bool local = scheme == QStringLiteral("http") && isLoopbackHost(url.host());
    if (!url.isValid() || !(secure || local))
        return TimelineAssistantPlannerError::insecureAddress(
            url.toString(QUrl::RemoveUserInfo).toStdString());
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("api/ai/timeline"));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

TimelineAssistantPlanOutcome decodePlanResponse(const TimelineAssistantPlannerTransportResult& r) {
    if (const auto* failure = std::get_if<TimelineAssistantPlannerTransportError>(&r)) {
        if (failure->kind == TimelineAssistantPlannerTransportError::Kind::timedOut)
            return TimelineAssistantPlannerError::timedOut();
        if (failure->kind == TimelineAssistantPlannerTransportError::Kind::tooLarge)
            return TimelineAssistantPlannerError::replyTooLarge();
        return *failure;
    }
    const auto& answer = std::get<TimelineAssistantPlannerHTTPAnswer>(r);
    if (!answer.statusCode) return TimelineAssistantPlannerError::invalidResponse();
    const int status = *answer.statusCode;
    if (status < 200 || status > 299) {
        std::string message = boundedPlannerErrorMessage(
            plannerErrorMessage(answer.body).value_or(std::string(fallbackPlannerErrorMessage)));
        if (status == 429) return TimelineAssistantPlannerError::rateLimited(std::move(message));
        return TimelineAssistantPlannerError::badStatus(status, std::move(message));
    }
    auto reading = readPlannerResponseOrProblem(answer.body);
    if (auto* response = std::get_if<TimelineAssistantPlannerResponse>(&reading))
        return std::move(*response);
    auto& problem = std::get<TimelineAssistantPlannerResponseProblem>(reading);
    return TimelineAssistantPlannerError::invalidResponse(
        boundedPlannerErrorMessage(std::move(problem.text)), problem.planRefused);
}

TimelineAssistantPlannerClient::TimelineAssistantPlannerClient(
    std::shared_ptr<TimelineAssistantPlannerTransport> transport)
    : m_transport(std::move(transport)) {}

TimelineAssistantPlannerClient& TimelineAssistantPlannerClient::shared() {
    // Never destroyed: its access manager may not outlive the application object.
    static auto* client = new TimelineAssistantPlannerClient(
        std::make_shared<TimelineAssistantPlannerNetworkTransport>());
    return *client;
}

std::shared_ptr<TimelineAssistantPlannerCall> TimelineAssistantPlannerClient::plan(
    std::string_view prompt, const TimelineAssistantPlannerContext& context,
    const std::vector<TimelineAssistantPlannerConversationTurn>& conversation,
    const std::optional<TimelineAssistantPlannerPendingClarification>& pendingClarification,
    const std::vector<TimelineAssistantPlannerAttachment>& attachments, Completion completion) {
    const std::string_view trimmed = trimmedWhitespaceAndNewlinesView(prompt);
    if (trimmed.empty())
        return failBeforeSending(std::move(completion),
                                 TimelineAssistantPlannerError::invalidRequest());
    const TimelineAssistantPlannerRequest request{std::string(trimmed), context, conversation,
                                                  pendingClarification, attachments};
    std::string body;
    try {
        body = plannerRequestJSONText(request);
    } catch (const std::exception&) {
        return failBeforeSending(std::move(completion),
                                 TimelineAssistantPlannerError::invalidRequest());
    }
    auto endpoint = plannerEndpoint(websiteBaseURL());
    if (auto* refusal = std::get_if<TimelineAssistantPlannerError>(&endpoint))
        return failBeforeSending(std::move(completion), std::move(*refusal));
    return m_transport->post(
        std::get<std::string>(endpoint), std::move(body),
        [completion = std::move(completion)](TimelineAssistantPlannerTransportResult result) {
            completion(decodePlanResponse(result));
        });
}

}  // namespace vexelo
