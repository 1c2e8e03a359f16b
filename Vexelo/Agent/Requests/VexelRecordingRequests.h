/*
 * Gives each kind of question to the recording window its own type, pairing the input with the
 * result that answers it. The reply logic comes from VexelBusRequest; the types here add at most a
 * payload. They are classes rather than aliases, so they can be forward-declared and the bus can
 * pick its post overload by type.
 */
#pragma once

// The eight requests that carry an agent's payload to the recording window and wait for its
// result.

#include <utility>

#include "Vexelo/Agent/Requests/VexelBusRequest.h"
// The staging records have a field named `slots`, which Qt's keyword macro would rewrite.
#pragma push_macro("slots")
#undef slots
#include "Vexelo/Protocol/Agent/VexelBeatPayloads.h"
#include "Vexelo/Protocol/Agent/VexelCaptureSourcesResult.h"
#include "Vexelo/Protocol/Agent/VexelRecordingConfigurationPayloads.h"
#include "Vexelo/Protocol/Agent/VexelWindowStagingPayloads.h"
#pragma pop_macro("slots")

namespace vexelo {

template <class Payload, class Result>
class VexelPayloadRequest : public VexelBusRequest<Result> {
public:
    // The completion goes to the base first, then the payload is moved in. At destruction the
    // order is reversed: the payload is gone before the base destructor rejects an unanswered
    // request, so a completion must not read it through the request.
    VexelPayloadRequest(Payload requestPayload, VexelRequestCompletion<Result> completion)
        : VexelBusRequest<Result>(std::move(completion)), payload(std::move(requestPayload)) {}

    const Payload payload;
};

// Asks without input, so it derives from the reply class directly and is built from a completion
// alone.
class VexelCaptureSourcesRequest final : public VexelBusRequest<VexelCaptureSourcesResult> {
public:
    using VexelBusRequest::VexelBusRequest;
};

class VexelRecordingConfigurationRequest final
    : public VexelPayloadRequest<VexelRecordingConfigurationPayload,
                                 VexelRecordingConfigurationResult> {
public:
    using VexelPayloadRequest::VexelPayloadRequest;
};

class VexelViewportBindingRequest final
    : public VexelPayloadRequest<VexelViewportBindingPayload, VexelViewportBindingResult> {
public:
    using VexelPayloadRequest::VexelPayloadRequest;
};

class VexelMarkBeatRequest final
    : public VexelPayloadRequest<VexelMarkBeatPayload, VexelMarkBeatResult> {
public:
    using VexelPayloadRequest::VexelPayloadRequest;
};

class VexelAgentInteractionRequest final
    : public VexelPayloadRequest<VexelAgentInteractionPayload, VexelAgentInteractionResult> {
public:
    using VexelPayloadRequest::VexelPayloadRequest;
};

class VexelStageWindowRequest final
    : public VexelPayloadRequest<VexelStageWindowPayload, VexelStageWindowResult> {
public:
    using VexelPayloadRequest::VexelPayloadRequest;
};

class VexelActivateWindowRequest final
    : public VexelPayloadRequest<VexelActivateWindowPayload, VexelActivateWindowResult> {
public:
    using VexelPayloadRequest::VexelPayloadRequest;
};

class VexelStageLayoutRequest final
    : public VexelPayloadRequest<VexelStageLayoutPayload, VexelStageLayoutResult> {
public:
    using VexelPayloadRequest::VexelPayloadRequest;
};

}  // namespace vexelo
