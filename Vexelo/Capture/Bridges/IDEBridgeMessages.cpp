#include "Vexelo/Capture/Bridges/IDEBridgeMessages.h"

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

template <class Visit>
void IDEBridgeIncomingEvent::codingFields(Visit&& visit) {
    using E = IDEBridgeIncomingEvent;
    visit(required("type", &E::type), optional("editor", &E::editor),
          optional("protocolVersion", &E::protocolVersion),
          optional("capabilities", &E::capabilities),
          optional("extensionVersion", &E::extensionVersion), optional("id", &E::id),
          optional("ok", &E::ok), optional("error", &E::error), optional("result", &E::result));
}
IDEBridgeIncomingEvent IDEBridgeIncomingEvent::fromJSON(const JSONReader& r) {
    return decodeFields<IDEBridgeIncomingEvent>(r);
}
JSON IDEBridgeIncomingEvent::toJSON() const {
    return encodeFields(*this);
}

template <class Visit>
void IDEBridgeCommand::codingFields(Visit&& visit) {
    using C = IDEBridgeCommand;
    visit(required("id", &C::id), required("op", &C::op), required("params", &C::params));
}
IDEBridgeCommand IDEBridgeCommand::fromJSON(const JSONReader& r) {
    return decodeFields<IDEBridgeCommand>(r);
}
JSON IDEBridgeCommand::toJSON() const {
    return encodeFields(*this);
}

template <class Visit>
void IDEBridgeCommandResponse::codingFields(Visit&& visit) {
    using R = IDEBridgeCommandResponse;
    visit(required("id", &R::id), required("ok", &R::ok), optional("error", &R::error),
          optional("editor", &R::editor), optional("result", &R::result),
          optional("beatRegion", &R::beatRegion));
}
IDEBridgeCommandResponse IDEBridgeCommandResponse::fromJSON(const JSONReader& r) {
    return decodeFields<IDEBridgeCommandResponse>(r);
}
JSON IDEBridgeCommandResponse::toJSON() const {
    return encodeFields(*this);
}

std::string encodeIDEBridgeCommandLine(const IDEBridgeCommand& command) {
    std::string line;
    try {
        // Compact; JSON escapes every line feed inside strings, so the only one is the last.
        line = command.toJSON().dump();
    } catch (const JSON::type_error& e) {
        throw EncodingError(e.what());
    }
    line += '\n';
    return line;
}

IDEBridgeIncomingEvent decodeIDEBridgeIncomingLine(std::string_view line) {
    return decodeJSONText<IDEBridgeIncomingEvent>(line);
}

}  // namespace vexelo
