#pragma once

// The lines of the IDE bridge: one compact JSON object per line, each way. The application sends
// commands; the editor extension sends its handshake, editor events and command results.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/IDEBridgeEditorSnapshot.h"
#include "Vexelo/Model/VexelJSONValue.h"

namespace vexelo {

// Every line the extension sends; which fields matter depends on `type`.
struct IDEBridgeIncomingEvent {
    std::string type;
    std::optional<IDEBridgeEditorSnapshot> editor;
    std::optional<std::int64_t> protocolVersion;
    std::optional<std::vector<std::string>> capabilities;
    std::optional<std::string> extensionVersion;
    std::optional<Uuid> id;
    std::optional<bool> ok;
    std::optional<std::string> error;
    // A null result reads as none.
    std::optional<VexelJSONValue> result;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static IDEBridgeIncomingEvent fromJSON(const JSONReader& r);
    JSON toJSON() const;
};

struct IDEBridgeCommand {
    Uuid id;
    std::string op;
    // Always written; normally an object.
    VexelJSONValue params;

    bool operator==(const IDEBridgeCommand&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static IDEBridgeCommand fromJSON(const JSONReader& r);
    JSON toJSON() const;
};

// What a command, or the automation status query, yields to its caller.
struct IDEBridgeCommandResponse {
    Uuid id;
    bool ok = false;
    std::optional<std::string> error;
    std::optional<IDEBridgeEditorSnapshot> editor;
    std::optional<VexelJSONValue> result;
    std::optional<VexelNormalizedRect> beatRegion;

    bool operator==(const IDEBridgeCommandResponse&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static IDEBridgeCommandResponse fromJSON(const JSONReader& r);
    JSON toJSON() const;
};

// The command as compact JSON and one line feed. Fails with an EncodingError (a non-finite
// number, text that is not UTF-8) before anything is produced.
std::string encodeIDEBridgeCommandLine(const IDEBridgeCommand& command);

// One line without its line feed; fails with a DecodingError naming the offending key.
IDEBridgeIncomingEvent decodeIDEBridgeIncomingLine(std::string_view line);

}  // namespace vexelo
