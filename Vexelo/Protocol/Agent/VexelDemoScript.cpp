/*
 * Reads and writes the demo script and its result as JSON through one field list per record. Each
 * codingFields pairs wire names with members, and the reading, writing and hashing work from that
 * list, so a name is changed in one place. Target spells its methods out because its reading first
 * turns away unknown members; the other records leave theirs to the macro.
 */
#include "Vexelo/Protocol/Agent/VexelDemoScript.h"

#include <algorithm>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"

namespace vexelo {

// A member added to the struct needs an entry here too: the defaulted comparison would see it, but
// the coding and the hash would not.
template <class Visit>
void VexelDemoScript::Target::codingFields(Visit&& visit) {
    using T = VexelDemoScript::Target;
    visit(required("appBundleID", &T::appBundleID), required("url", &T::url),
          optional("preset", &T::preset));
}

VexelDemoScript::Target VexelDemoScript::Target::fromJSON(const JSONReader& r) {
    r.requireObject();
    std::vector<AnyCodingKey> keys;
    for (const auto& member : r.json().items()) keys.push_back(AnyCodingKey::named(member.key()));
    std::vector<std::string> unknown;
    for (const AnyCodingKey& key : keys)
        if (key.stringValue != "appBundleID" && key.stringValue != "url" &&
            key.stringValue != "preset")
            unknown.push_back(key.stringValue);
    if (!unknown.empty()) {
        // Sorting makes the message independent of member order: "uRL" and "app" are reported as
        // "app, uRL".
        std::sort(unknown.begin(), unknown.end());
        std::string names;
        for (const std::string& name : unknown) names += (names.empty() ? "" : ", ") + name;
        r.failDataCorrupted("Unknown demo target field(s): " + names +
                            ". Use appBundleID, url, and preset.");
    }
    // The names are known by now; missing required members and wrong kinds of value are left to
    // decodeFields.
    return decodeFields<Target>(r);
}
JSON VexelDemoScript::Target::toJSON() const {
    return encodeFields(*this);
}
void VexelDemoScript::Target::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void VexelDemoScript::Target::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

template <class Visit>
void VexelDemoScript::Beat::codingFields(Visit&& visit) {
    using T = VexelDemoScript::Beat;
    visit(required("id", &T::id), required("label", &T::label),
          required("instruction", &T::instruction), optional("expectedState", &T::expectedState),
          required("estimatedDurationSeconds", &T::estimatedDurationSeconds),
          optional("chapter", &T::chapter), optional("zoom", &T::zoom));
}
using VexelDemoScriptBeat = VexelDemoScript::Beat;
// The alias gives the nested type a one-word name for the macro.
VEXELO_CODED_BY_FIELDS(VexelDemoScriptBeat)

template <class Visit>
void VexelDemoScript::Export::codingFields(Visit&& visit) {
    using T = VexelDemoScript::Export;
    visit(required("outputPath", &T::outputPath), optional("overwrite", &T::overwrite));
}
using VexelDemoScriptExport = VexelDemoScript::Export;
VEXELO_CODED_BY_FIELDS(VexelDemoScriptExport)

template <class Visit>
void VexelDemoScript::codingFields(Visit&& visit) {
    using T = VexelDemoScript;
    // "export" is a C++ keyword, so the member behind that key is named exportPlan.
    visit(required("schemaVersion", &T::schemaVersion), required("title", &T::title),
          required("target", &T::target), required("beats", &T::beats),
          optional("export", &T::exportPlan));
}
VEXELO_CODED_BY_FIELDS(VexelDemoScript)

template <class Visit>
void VexelDemoScriptResult::codingFields(Visit&& visit) {
    using T = VexelDemoScriptResult;
    visit(required("summary", &T::summary), required("scriptPath", &T::scriptPath),
          required("beatCount", &T::beatCount));
}
VEXELO_CODED_BY_FIELDS(VexelDemoScriptResult)

}  // namespace vexelo
