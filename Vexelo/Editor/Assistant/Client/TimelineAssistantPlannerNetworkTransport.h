#pragma once

// The planner transport on Qt Network: one access manager for every call, so connections to the
// planner are reused. Qt reports its own transfer time-out, the abort of the total time-out and
// the caller's cancel all as a cancel, so the caller's cancel keeps a flag of its own. The body is
// read as it arrives and the transfer stops once it passes the reply bound.

#include <memory>

#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerTransport.h"

class QNetworkAccessManager;

namespace vexelo {

class TimelineAssistantPlannerNetworkTransport final : public TimelineAssistantPlannerTransport {
public:
    explicit TimelineAssistantPlannerNetworkTransport(
        TimelineAssistantPlannerTimeouts timeouts = {},
        std::size_t replyByteLimit = plannerReplyByteLimit);
    ~TimelineAssistantPlannerNetworkTransport() override;

    std::shared_ptr<TimelineAssistantPlannerCall> post(const std::string& url, std::string body,
                                                       Completion completion) override;

private:
    TimelineAssistantPlannerTimeouts m_timeouts;
    std::size_t m_replyByteLimit;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

}  // namespace vexelo
