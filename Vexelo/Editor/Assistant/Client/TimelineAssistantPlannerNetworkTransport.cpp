#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerNetworkTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace vexelo {

namespace {

using TransportError = TimelineAssistantPlannerTransportError;

// Errors of the connection itself: an answer that had begun is not whole. Qt gives every other
// error of a reply with a status (400 a protocol error, 407 a proxy one) for that status.
bool isConnectionError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return code > 0 && code < 100;
}

class NetworkPlannerCall final : public TimelineAssistantPlannerCall {
public:
    QPointer<QNetworkReply> reply;
    TimelineAssistantPlannerTransport::Completion completion;
    bool cancelled = false;

    void cancel() override {
        if (!reply || !completion) return;
        cancelled = true;
        reply->abort();
    }

    TimelineAssistantPlannerTransportResult result(QNetworkReply& finished) const {
        const auto error = finished.error();
        if (cancelled)
            return TransportError{TransportError::Kind::cancelled,
                                  finished.errorString().toStdString()};
        // Any other abort is a time-out: Qt's transfer time-out or the total one below.
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            return TransportError{TransportError::Kind::timedOut, {}};
        const QVariant status = finished.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (error != QNetworkReply::NoError && (isConnectionError(error) || !status.isValid()))
            return TransportError{TransportError::Kind::failed,
                                  finished.errorString().toStdString()};
        TimelineAssistantPlannerHTTPAnswer answer;
        if (status.isValid()) answer.statusCode = status.toInt();
        answer.body = finished.readAll().toStdString();
        return answer;
    }
};

}  // namespace

TimelineAssistantPlannerNetworkTransport::TimelineAssistantPlannerNetworkTransport(
    TimelineAssistantPlannerTimeouts timeouts)
    : m_timeouts(timeouts), m_manager(std::make_unique<QNetworkAccessManager>()) {}

TimelineAssistantPlannerNetworkTransport::~TimelineAssistantPlannerNetworkTransport() = default;

std::shared_ptr<TimelineAssistantPlannerCall> TimelineAssistantPlannerNetworkTransport::post(
    const std::string& url, std::string body, Completion completion) {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(static_cast<int>(m_timeouts.transfer.count()));
    // The project summary goes only to the address the user configured: a redirect is an answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    auto call = std::make_shared<NetworkPlannerCall>();
    call->completion = std::move(completion);
    QNetworkReply* reply = m_manager->post(request, QByteArray::fromStdString(body));
    call->reply = reply;

    auto* totalTimer = new QTimer(reply);
    totalTimer->setSingleShot(true);
    QObject::connect(totalTimer, &QTimer::timeout, reply, [reply] { reply->abort(); });
    totalTimer->start(m_timeouts.total);

    // The connection holds the call until the reply has finished.
    QObject::connect(reply, &QNetworkReply::finished, reply, [call, reply, totalTimer] {
        totalTimer->stop();
        auto completion = std::move(call->completion);
        call->completion = nullptr;
        const auto result = call->result(*reply);
        reply->deleteLater();
        if (completion) completion(result);
    });
    return call;
}

}  // namespace vexelo
