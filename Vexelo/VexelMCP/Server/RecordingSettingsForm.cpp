// The recording settings the user confirms through the agent's client before a recording starts:
// the invoking window, the forms and the payload built from the answers, and the elicitation
// exchange on the server's own input and output.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {

namespace {

// Shared empty value with static lifetime, so that arrayMember can return a reference even when
// there is no array to refer to.
const JSONValue::Array emptyArray;
const JSONValue::Object emptyMembers;

// The reference points into `value` or at the shared empty array, so the JSON value must outlive
// its use. A missing key and a member of another kind both read as an empty list.
const JSONValue::Array& arrayMember(const JSONValue& value, std::string_view key) {
    const JSONValue* member = value.member(key);
    return member && member->asArray() ? *member->asArray() : emptyArray;
}

// Null stands for a missing key as well as for a member that is not text, so callers need a single
// check. The pointer is borrowed from the JSON value.
const std::string* textMember(const JSONValue& value, std::string_view key) {
    const JSONValue* member = value.member(key);
    return member ? member->asString() : nullptr;
}

// Only an explicit false hides an item: one with no flag, or with a flag that is not a boolean,
// counts as on screen.
bool isOnScreen(const JSONValue& item) {
    const JSONValue* flag = item.member("isOnScreen");
    return !(flag && flag->asBool() == false);
}

// Changes only the bytes A to Z, so the bytes of multi-byte UTF-8 characters pass through
// untouched and the locale plays no part.
std::string lowercasedASCII(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A frame side as whole points; nothing for one that has no integer form.
std::optional<long long> wholePoints(const JSONValue* side) {
    const auto number = side ? side->asNumber() : std::nullopt;
    if (!number || !std::isfinite(*number)) return std::nullopt;
    // Fractions are cut toward zero, so 1279.9 becomes 1279. The bound below sits just inside the
    // 64-bit range of about 9.22e18, because casting a double beyond that range is undefined; NaN
    // and the infinities have already been turned away.
    const double truncated = std::trunc(*number);
    if (truncated < -9.2e18 || truncated > 9.2e18) return std::nullopt;
    return static_cast<long long>(truncated);
}

// Builds a single-choice text field. The default is written as given, so callers pass a text taken
// from `options` itself. The description is left out of the schema altogether when there is none.
JSONValue enumFieldSchema(const std::string& title, const std::vector<std::string>& options,
                          const std::string& defaultOption,
                          const std::optional<std::string>& description) {
    JSONValue::Array values;
    for (const auto& option : options) values.emplace_back(option);
    JSONValue::Object schema{{"type", JSONValue("string")},
                             {"title", JSONValue(title)},
                             {"enum", JSONValue(std::move(values))},
                             {"default", JSONValue(defaultOption)}};
    if (description) schema["description"] = JSONValue(*description);
    return JSONValue(std::move(schema));
}

JSONValue booleanFieldSchema(const std::string& title, bool defaultValue) {
    return JSONValue(JSONValue::Object{{"type", JSONValue("boolean")},
                                       {"title", JSONValue(title)},
                                       {"default", JSONValue(defaultValue)}});
}

// The answer under `key` when the step gave one, whatever its kind; else the fallback.
JSONValue answered(const JSONValue& answers, std::string_view key, JSONValue fallback) {
    const JSONValue* member = answers.member(key);
    return member ? *member : std::move(fallback);
}

}  // namespace

// Joins the two parts into the form that optionID cuts out of an option, such as "window:42". An
// empty result means that the source lacks a textual kind or id, and the caller then skips the
// lookup.
std::string captureSourceID(const JSONValue& source) {
    const std::string* kind = textMember(source, "kind");
    const std::string* id = textMember(source, "id");
    return kind && id ? *kind + ":" + *id : std::string();
}

// Makes the line the user picks from, such as "window:42 | Notes — Editor | 800×600". The ID comes
// first because optionID reads everything before the first separator; a title that holds " | "
// itself therefore does no harm. A source without a kind, id, title or usable frame size yields
// nothing and is not offered; only the application name is optional.
std::optional<std::string> captureSourceOption(const JSONValue& source) {
    const std::string* kind = textMember(source, "kind");
    const std::string* id = textMember(source, "id");
    const std::string* title = textMember(source, "title");
    const JSONValue* frame = source.member("frame");
    if (!source.asObject() || !kind || !id || !title || !frame) return std::nullopt;
    const auto width = wholePoints(frame->member("width"));
    const auto height = wholePoints(frame->member("height"));
    if (!width || !height) return std::nullopt;
    std::string text = *kind + ":" + *id + " | " + *title;
    if (const std::string* app = textMember(source, "appName")) text += " \u2014 " + *app;
    return text + " | " + std::to_string(*width) + "\u00D7" + std::to_string(*height);
}

// Turns a chosen line back into its ID: "window:42 | Notes | 800×600" gives "window:42". A text
// without the separator is kept whole, since find then returns npos and substr takes everything;
// only the surrounding whitespace goes.
std::string optionID(const std::string& option) {
    return trimmedWhitespaceAndNewlines(option.substr(0, option.find(" | ")));
}

// The result is never empty, which defaultDeviceOption relies on when it takes the front element.
// Devices without a textual id and name are dropped, and if none remain a single entry with the ID
// "default" stands in.
std::vector<std::string> deviceOptions(const JSONValue& devices) {
    std::vector<std::string> options;
    if (const JSONValue::Array* items = devices.asArray())
        for (const JSONValue& device : *items) {
            const std::string* id = textMember(device, "id");
            const std::string* name = textMember(device, "name");
            if (device.asObject() && id && name) options.push_back(*id + " | " + *name);
        }
    if (options.empty()) options.emplace_back("default | System default");
    return options;
}

// Needs at least one option. With no saved ID it looks for "default"; when the wanted ID is not
// listed it takes the first option. A saved "mic-7" against "mic-1 | Desk" and "default | System
// default" therefore gives "mic-1 | Desk", not the system default.
std::string defaultDeviceOption(const std::vector<std::string>& options,
                                const std::string* savedID) {
    const std::string wanted = savedID ? *savedID : "default";
    for (const auto& option : options)
        if (optionID(option) == wanted) return option;
    return options.front();
}

// Returns an ID in the "window:..." form, to be looked up among the options by the caller. Being
// returned here does not mean that the window is offered: it may lack the title or frame that
// captureSourceOption asks for.
std::optional<std::string> preferredCaptureSource(
    const JSONValue& windows,
    const std::optional<VexelMCPServer::InvokingCaptureContext>& context) {
    if (!context) return std::nullopt;
    const JSONValue::Array* items = windows.asArray();
    if (!items) return std::nullopt;
    // The first match in list order wins, so the order of the window list decides between several
    // windows of one application.
    auto firstOnScreen = [&](auto matches) -> const JSONValue* {
        for (const JSONValue& item : *items)
            if (item.asObject() && isOnScreen(item) && matches(item)) return &item;
        return nullptr;
    };
    // The invoking window itself, then a window of the same application by identifier, then by
    // name in any letter case: each only when it is on screen.
    if (context->windowID && firstOnScreen([&](const JSONValue& item) {
            const std::string* id = textMember(item, "id");
            return id && *id == *context->windowID;
        }))
        return "window:" + *context->windowID;
    // When the window matched here has no textual id, control falls through to the match by name
    // below.
    if (context->appBundleID)
        if (const JSONValue* item = firstOnScreen([&](const JSONValue& candidate) {
                const std::string* bundle = textMember(candidate, "appBundleID");
                return bundle && *bundle == *context->appBundleID;
            }))
            if (const std::string* id = textMember(*item, "id")) return "window:" + *id;
    if (context->appName) {
        const std::string wanted = lowercasedASCII(*context->appName);
        if (const JSONValue* item = firstOnScreen([&](const JSONValue& candidate) {
                const std::string* name = textMember(candidate, "appName");
                return name && lowercasedASCII(*name) == wanted;
            }))
            if (const std::string* id = textMember(*item, "id")) return "window:" + *id;
    }
    return std::nullopt;
}

std::optional<VexelMCPServer::InvokingCaptureContext> VexelMCPServer::findInvokingCaptureContext()
    const {
    // The window in front is the X server's to tell, and this program has no display of its own:
    // the application reads it. Any failure leaves the recording window's selection to stand in.
    try {
        const JSONValue answer = m_bridge.call("vexelo_get_invoking_capture_context",
                                               JSONValue::emptyObject(), BridgeWait::brief);
        if (!answer.asObject()) return std::nullopt;
        // A member that is missing or not text becomes an empty optional, so one bad member does
        // not spoil the other two.
        const auto text = [&](const char* key) -> std::optional<std::string> {
            if (const std::string* value = textMember(answer, key)) return *value;
            return std::nullopt;
        };
        InvokingCaptureContext context{text("windowID"), text("appBundleID"), text("appName")};
        // A context with nothing to match on is reported as no context, so preferredCaptureSource
        // can return at once.
        if (!context.windowID && !context.appBundleID && !context.appName) return std::nullopt;
        return context;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Works out all the defaults first, then shows the forms in order: source and quality, inputs, a
// microphone and a camera form if those inputs were switched on, and effects. Each form blocks
// until it is answered, and a throw from any of them ends the exchange with no payload returned.
JSONValue VexelMCPServer::recordingSettingsForm(
    const JSONValue& sources, const std::optional<InvokingCaptureContext>& context) {
    // A list that is not an object is treated as an empty one and so ends in the error about
    // recordable sources below.
    const JSONValue list = sources.asObject() ? sources : JSONValue::emptyObject();
    const JSONValue* settingsValue = list.member("settings");
    const JSONValue settings =
        settingsValue && settingsValue->asObject() ? *settingsValue : JSONValue::emptyObject();
    // A saved value counts only if it is a boolean: a missing "countdownEnabled", or one saved as
    // text, gives the fallback.
    auto setting = [&](std::string_view key, bool fallback) {
        const JSONValue* value = settings.member(key);
        const auto flag = value ? value->asBool() : std::nullopt;
        return flag.value_or(fallback);
    };

    // Displays go in before windows, so the first option, which is the last-resort default, is a
    // display whenever one can be described.
    std::vector<std::string> sourceOptions;
    for (const char* group : {"displays", "windows"})
        for (const JSONValue& item : arrayMember(list, group))
            if (auto option = captureSourceOption(item)) sourceOptions.push_back(*option);
    // Raised before any form is shown. From here on the list has a front element.
    if (sourceOptions.empty())
        throw MCPRuntimeError("Vexelo did not find any recordable displays or windows.");

    const JSONValue* windows = list.member("windows");
    const auto preferred = preferredCaptureSource(windows ? *windows : JSONValue(), context);
    const JSONValue* selected = list.member("selectedSource");
    const std::string selectedID = selected ? captureSourceID(*selected) : std::string();
    // The default is settled in three stages: the invoking window, then the application's own
    // selection, then the first option. The first two are looked up among the options, so the
    // default is always a text that the form's enum contains.
    std::string defaultSource = sourceOptions.front();
    auto findOption = [&](const std::string& id) -> const std::string* {
        for (const auto& option : sourceOptions)
            if (optionID(option) == id) return &option;
        return nullptr;
    };
    // A preferred window that was not made into an option is passed over here, and the saved
    // selection gets its turn.
    if (const std::string* found = preferred ? findOption(*preferred) : nullptr)
        defaultSource = *found;
    else if (const std::string* found = selectedID.empty() ? nullptr : findOption(selectedID))
        defaultSource = *found;

    // A missing device list is passed on as a default-constructed JSON value, for which
    // deviceOptions supplies the system default entry.
    const JSONValue* microphones = list.member("microphones");
    const JSONValue* webcams = list.member("webcams");
    const auto microphoneOptions = deviceOptions(microphones ? *microphones : JSONValue());
    const auto webcamOptions = deviceOptions(webcams ? *webcams : JSONValue());
    const std::string defaultMicrophone =
        defaultDeviceOption(microphoneOptions, textMember(settings, "microphoneDeviceID"));
    const std::string defaultWebcam =
        defaultDeviceOption(webcamOptions, textMember(settings, "webcamDeviceID"));

    // A missing or non-numeric saved rate gives 30.
    const JSONValue* savedRate = settings.member("frameRate");
    const double frameRate = savedRate && savedRate->asNumber() ? *savedRate->asNumber() : 30.0;
    const JSONValue step1 = elicitForm(
        "1 of 3 \u2014 Confirm the capture source and quality.",
        JSONValue(JSONValue::Object{
            {"source",
             enumFieldSchema("Source", sourceOptions, defaultSource,
                             std::string("Select the display or window to record. Window IDs "
                                         "remain valid only while the window stays open."))},
            {"frameRate", JSONValue(JSONValue::Object{
                              {"type", JSONValue("integer")},
                              {"title", JSONValue("Frame rate")},
                              {"enum", JSONValue(JSONValue::Array{JSONValue(30), JSONValue(60)})},
                              {"default", JSONValue(frameRate)}})},
            {"captureRetina",
             booleanFieldSchema("Retina resolution", setting("captureRetina", true))},
            {"countdownEnabled",
             booleanFieldSchema("3-second countdown", setting("countdownEnabled", false))}}));
    // Asked ahead of the device forms because its answers decide whether those are shown at all.
    const JSONValue step2 = elicitForm(
        "2 of 3 \u2014 Choose which audio and camera inputs to record.",
        JSONValue(JSONValue::Object{
            {"includesSystemAudio",
             booleanFieldSchema("System audio", setting("includesSystemAudio", true))},
            {"includesMicrophone",
             booleanFieldSchema("Microphone", setting("includesMicrophone", false))},
            {"includesWebcam", booleanFieldSchema("Webcam", setting("includesWebcam", false))}}));
    // Only a boolean true opens a device form; a missing answer or one of another kind does not.
    auto flagAnswer = [](const JSONValue& answers, std::string_view key) {
        const JSONValue* value = answers.member(key);
        return value && value->asBool() == true;
    };
    // Stays an empty object when the form is not shown. The payload then takes the ID from the
    // default option, so a device ID is sent even with the input switched off.
    JSONValue microphoneStep = JSONValue::emptyObject();
    if (flagAnswer(step2, "includesMicrophone"))
        microphoneStep = elicitForm(
            "Choose the microphone to record.",
            JSONValue(JSONValue::Object{
                {"microphoneDevice", enumFieldSchema("Microphone", microphoneOptions,
                                                     defaultMicrophone, std::nullopt)}}));
    JSONValue webcamStep = JSONValue::emptyObject();
    if (flagAnswer(step2, "includesWebcam"))
        webcamStep = elicitForm(
            "Choose the camera to record.",
            JSONValue(
                JSONValue::Object{{"webcamDevice", enumFieldSchema("Camera", webcamOptions,
                                                                   defaultWebcam, std::nullopt)}}));
    const JSONValue step3 = elicitForm(
        "3 of 3 \u2014 Confirm automatic recording effects.",
        JSONValue(JSONValue::Object{
            {"autoZoomEnabled", booleanFieldSchema("Auto Zoom", setting("autoZoomEnabled", true))},
            {"autoSpotlightEnabled",
             booleanFieldSchema("Auto Spotlight", setting("autoSpotlightEnabled", true))}}));

    // The answers are checked again here because elicit does not compare them with the schema it
    // sent.
    const std::string* source = textMember(step1, "source");
    const std::string sourceID = source ? optionID(*source) : std::string();
    // The split is at the first colon, so an ID with colons of its own stays whole: "window:42"
    // becomes kind "window" and ID "42", and "display:a:b" becomes "display" and "a:b".
    const std::size_t colon = sourceID.find(':');
    const JSONValue* chosenRate = step1.member("frameRate");
    if (sourceID.empty() || colon == std::string::npos || !chosenRate || !chosenRate->asNumber())
        throw MCPRuntimeError("Claude Code returned an incomplete recording configuration.");
    // Both the answer and the fallback are whole option lines, so either one is cut down to its
    // ID: "mic-7 | Desk" gives "mic-7". An empty ID becomes "default".
    auto deviceID = [](const JSONValue& step, std::string_view key, const std::string& fallback) {
        const std::string* answer = textMember(step, key);
        const std::string id = optionID(answer ? *answer : fallback);
        return id.empty() ? std::string("default") : id;
    };
    // A flag the client left out takes the constant given here, the same one the forms fall back
    // on when no setting is saved.
    return JSONValue(JSONValue::Object{
        {"sourceKind", JSONValue(sourceID.substr(0, colon))},
        {"sourceID", JSONValue(sourceID.substr(colon + 1))},
        {"frameRate", *chosenRate},
        {"captureRetina", answered(step1, "captureRetina", JSONValue(true))},
        {"countdownEnabled", answered(step1, "countdownEnabled", JSONValue(false))},
        {"includesSystemAudio", answered(step2, "includesSystemAudio", JSONValue(true))},
        {"includesMicrophone", answered(step2, "includesMicrophone", JSONValue(false))},
        {"microphoneDeviceID",
         JSONValue(deviceID(microphoneStep, "microphoneDevice", defaultMicrophone))},
        {"includesWebcam", answered(step2, "includesWebcam", JSONValue(false))},
        {"webcamDeviceID", JSONValue(deviceID(webcamStep, "webcamDevice", defaultWebcam))},
        {"autoZoomEnabled", answered(step3, "autoZoomEnabled", JSONValue(true))},
        {"autoSpotlightEnabled", answered(step3, "autoSpotlightEnabled", JSONValue(true))}});
}

// Lists every property as required, so a client that follows the schema returns a value for each
// field, including those the user left at the default.
JSONValue VexelMCPServer::elicitForm(const std::string& message, const JSONValue& properties) {
    JSONValue::Array required;
    if (const JSONValue::Object* members = properties.asObject())
        for (const auto& [name, field] : *members) required.emplace_back(name);  // map: sorted
    return elicit(message,
                  JSONValue(JSONValue::Object{{"type", JSONValue("object")},
                                              {"properties", properties},
                                              {"required", JSONValue(std::move(required))}}));
}

// Messages on standard output are separated by newlines, hence the compact form on a single line.
void VexelMCPServer::writeClientRequest(const MCPClientRequest& request) {
    writeLine(request.toJSON().compactText());
}

JSONValue formOpenResult() {
    return toolErrorResult(
        "Vexelo is waiting for the recording settings to be confirmed; try again then.");
}

// Sends one form and blocks until the client replies to it. Returns the form values on acceptance;
// a refusal, an error reply or the end of input becomes an MCPRuntimeError. The reply comes either
// from the run loop or, when no loop is reading, from the reading done here.
JSONValue VexelMCPServer::elicit(const std::string& message, const JSONValue& schema) {
    // A fresh ID for each form keeps a late reply to an earlier form from being taken for the
    // answer to this one.
    const std::string requestID = "vexelo-elicitation-" + Uuid::random().uuidString();
    // The ID is registered before the request is written; the other way round, a quick reply could
    // arrive before the loop knew to expect it.
    const bool loopReads = beginAwaitingClientReply(requestID);
    writeClientRequest(MCPClientRequest{"2.0", JSONValue(requestID), "elicitation/create",
                                        JSONValue(JSONValue::Object{{"mode", JSONValue("form")},
                                                                    {"message", JSONValue(message)},
                                                                    {"requestedSchema", schema}})});

    // Under runLoop the loop reads the reply and answers the rest itself.
    std::optional<JSONValue> reply;
    // On this path a reply is either set or the call throws, so the reading loop further down is
    // never entered and only one reader takes from the input.
    if (loopReads) {
        reply = awaitClientReply();
        if (!reply)
            throw MCPRuntimeError("Claude Code disconnected while confirming recording settings.");
    }
    // Whatever else the client sends meanwhile is answered as usual, so a keep-alive ping or a
    // listing never goes unanswered; a tool call waits for no form and is told so.
    auto take = [&](const JSONValue& item) {
        // A message with a method is a request or notification from the client; one without can
        // only be a reply.
        if (item.member("method")) {
            MCPRequest request;
            try {
                request = MCPRequest::fromJSON(item);
            } catch (const JSONReadError&) {
                // A message that cannot be read as a request is dropped, and the wait for the form
                // goes on.
                return;
            }
            if (request.method == "tools/call") {
                // The refusal travels as a successful response that carries an error result. A
                // call without an id is a notification and gets no response at all. Since tool
                // calls stop here, handleRequest below never receives one while the form is open.
                if (request.id) writeResponse(MCPResponse::success(request.id, formOpenResult()));
                return;
            }
            if (auto response = handleRequest(request)) writeResponse(*response);
            return;
        }
        // Only a text ID equal to the one sent counts, and the first such reply is kept. Replies
        // to anything else are dropped.
        const JSONValue* id = item.member("id");
        if (!reply && id && id->asString() && *id->asString() == requestID) reply = item;
    };
    while (!reply) {
        MCPMessageReader::Result read = m_reader.next();
        if (read.kind == MCPMessageReader::Result::Kind::end)
            throw MCPRuntimeError("Claude Code disconnected while confirming recording settings.");
        // Results that carry no message and empty lines are skipped; only the end of input stops
        // the wait without a reply.
        if (read.kind != MCPMessageReader::Result::Kind::message || read.bytes.empty()) continue;
        JSONValue value;
        try {
            value = JSONValue::parse(read.bytes);
        } catch (const JSONReadError&) {
            continue;
        }
        if (const JSONValue::Array* batch = value.asArray()) {
            // The whole batch is walked even after the reply has been found in it, so requests
            // that follow the reply are still answered.
            for (const JSONValue& item : *batch) take(item);
        } else if (value.asObject()) {
            take(value);
        }
    }

    MCPResponse response;
    try {
        response = MCPResponse::fromJSON(*reply);
    } catch (const JSONReadError&) {
        // A reply that matches by ID but cannot be read as a response is treated as a
        // cancellation, so no recording starts from it.
        throw MCPRuntimeError("Recording was cancelled before settings were confirmed.");
    }
    // An error reply means that the form was not shown or not completed by the client; its own
    // message is passed on to the caller.
    if (response.error)
        throw MCPRuntimeError("Claude Code could not show recording settings: " +
                              response.error->message);
    const JSONValue result = response.result && response.result->asObject()
                                 ? *response.result
                                 : JSONValue::emptyObject();
    const std::string* action = textMember(result, "action");
    // The protocol also has "decline" and "cancel"; these, a missing action and any unknown one
    // all count as not confirmed.
    if (!action || *action != "accept")
        throw MCPRuntimeError("Recording was cancelled before settings were confirmed.");
    const JSONValue* content = result.member("content");
    if (!content || !content->asObject())
        throw MCPRuntimeError(
            "Claude Code accepted recording settings without returning form values.");
    // Only the outer shape has been checked. Which fields are present and of what kind is for
    // recordingSettingsForm to verify.
    return *content;
}

}  // namespace vexelo
