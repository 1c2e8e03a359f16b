/*
 * Turns the runtime descriptor into JSON and back, and names where it lives on disk. A single
 * field list drives decoding, the JSON value and the streamed text, so the three cannot drift
 * apart in their keys. The descriptor file and the runtime folder are siblings in the agent API
 * folder.
 */
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeDescriptor.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

namespace vexelo {

// Defined here rather than in the header, so only this file can instantiate it; other code goes
// through the functions below.
template <class Visit>
void BrowserAutomationRuntimeDescriptor::codingFields(Visit&& visit) {
    using D = BrowserAutomationRuntimeDescriptor;
    // A new required key makes files written before it undecodable, and inspection then reports a
    // failure instead of asking for an update.
    visit(required("version", &D::version), required("protocolVersion", &D::protocolVersion),
          required("architecture", &D::architecture), required("nodePath", &D::nodePath),
          required("enabled", &D::enabled), required("installedAt", &D::installedAt),
          required("nodeSHA256", &D::nodeSHA256));
}

BrowserAutomationRuntimeDescriptor BrowserAutomationRuntimeDescriptor::fromJSON(
    const JSONReader& r) {
    return decodeFields<BrowserAutomationRuntimeDescriptor>(r);
}

JSON BrowserAutomationRuntimeDescriptor::toJSON() const {
    return encodeFields(*this);
}

void BrowserAutomationRuntimeDescriptor::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}

std::string browserAutomationDescriptorText(const BrowserAutomationRuntimeDescriptor& descriptor) {
    return packageJSONTextOf(descriptor);
}

BrowserAutomationRuntimeDescriptor decodeBrowserAutomationDescriptor(std::string_view text) {
    return decodeJSONText<BrowserAutomationRuntimeDescriptor>(text);
}

std::filesystem::path browserAutomationDescriptorPath(const std::filesystem::path& home) {
    return VexelAgentEndpoint::agentAPIDirectory(home) / "browser-automation.json";
}

std::filesystem::path browserAutomationDirectory(const std::filesystem::path& home) {
    return VexelAgentEndpoint::agentAPIDirectory(home) / "BrowserAutomation";
}

}  // namespace vexelo
