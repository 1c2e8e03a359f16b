#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerNetworkTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "Vexelo/Platform/Qt/ReplyReadBuffer.h"

namespace vexelo {

namespace {

using TransportError = TimelineAssistantPlannerTransportError;

// Errors of the connection itself: an answer that had begun is not whole. Qt gives every other
// error of a reply with a status (400 a protocol error, 407 a proxy one) for that status.
bool isConnectionError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return code > 0 && code < 100;
}

// The failure of a transfer in the words of the conversation: the library's own ("SSL handshake
// failed: ... wrong version number") goes to the log only.
std::string failureMessage(QNetworkReply::NetworkError error, const QUrl& url) {
    const std::string host = url.host().toStdString();
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            return "The assistant planner at " + host + " refused the connection.";
        case QNetworkReply::RemoteHostClosedError:
            return "The assistant planner at " + host +
                   " closed the connection before it answered.";
        case QNetworkReply::HostNotFoundError:
            return "The assistant planner's address " + host +
                   " could not be found. Check the network connection.";
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            return "Could not make a secure connection to the assistant planner at " + host +
                   ". Check that the planner address is right and that the planner serves https "
                   "there.";
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
            return "The network is not available. Check the network connection.";
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
            return "The network proxy did not let the request through to the assistant planner.";
        default:
            return "Could not reach the assistant planner at " + host + ".";
    }
}

class NetworkPlannerCall final : public TimelineAssistantPlannerCall {
public:
    QPointer<QNetworkReply> reply;
    TimelineAssistantPlannerTransport::Completion completion;
    bool cancelled = false;
    // Read as it arrives, so the bound holds on what was received, not on what Qt buffers.
    std::string body;
    std::size_t limit = plannerReplyByteLimit;
    bool tooLarge = false;

    void read(QNetworkReply& from) {
        if (tooLarge) return;
        const QByteArray chunk = from.readAll();
        if (body.size() + std::size_t(chunk.size()) > limit) {
            tooLarge = true;
            body.clear();
            body.shrink_to_fit();
            from.abort();
            return;
        }
        body.append(chunk.constData(), std::size_t(chunk.size()));
    }

    void cancel() override {
        if (!reply || !completion) return;
        cancelled = true;
        reply->abort();
    }

    TimelineAssistantPlannerTransportResult result(QNetworkReply& finished) const {
        const auto error = finished.error();
        if (tooLarge) return TransportError{TransportError::Kind::tooLarge, {}, {}};
        if (cancelled)
            return TransportError{
                TransportError::Kind::cancelled, finished.errorString().toStdString(), {}};
        // Any other abort is a time-out: Qt's transfer time-out or the total one below.
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            return TransportError{TransportError::Kind::timedOut, {}, {}};
        const QVariant status = finished.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (error != QNetworkReply::NoError && (isConnectionError(error) || !status.isValid()))
            return TransportError{TransportError::Kind::failed,
                                  finished.errorString().toStdString(),
                                  failureMessage(error, finished.url())};
        TimelineAssistantPlannerHTTPAnswer answer;
        if (status.isValid()) answer.statusCode = status.toInt();
        answer.body = std::move(body);
        return answer;
    }
};

}  // namespace

TimelineAssistantPlannerNetworkTransport::TimelineAssistantPlannerNetworkTransport(
    TimelineAssistantPlannerTimeouts timeouts, std::size_t replyByteLimit)
    : m_timeouts(timeouts),
      m_replyByteLimit(replyByteLimit),
      m_manager(std::make_unique<QNetworkAccessManager>()) {}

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
    call->limit = m_replyByteLimit;
    QNetworkReply* reply = m_manager->post(request, QByteArray::fromStdString(body));
    call->reply = reply;
    // The network thread stops reading the socket once the bound waits for this thread.
    boundReplyReadBuffer(reply, qint64(m_replyByteLimit));
    // A declared length past the bound stops the transfer before its body comes.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [call, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() > call->limit && !call->tooLarge) {
            call->tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [call, reply] { call->read(*reply); });

    auto* totalTimer = new QTimer(reply);
    totalTimer->setSingleShot(true);
    QObject::connect(totalTimer, &QTimer::timeout, reply, [reply] { reply->abort(); });
    totalTimer->start(m_timeouts.total);

    // The connection holds the call until the reply has finished.
    QObject::connect(reply, &QNetworkReply::finished, reply, [call, reply, totalTimer] {
        totalTimer->stop();
        call->read(*reply);
        auto completion = std::move(call->completion);
        call->completion = nullptr;
        const auto result = call->result(*reply);
        reply->deleteLater();
        if (completion) completion(result);
    });
    return call;
}

}  // namespace vexelo
