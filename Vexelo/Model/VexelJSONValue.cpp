/*
 * Wraps one JSON tree behind typed factories and readers. Values enter through the factories or
 * through fromJSON, which bounds the nesting and turns integers into doubles, so equality and
 * hashing work on one number form. Readers answer a wrong kind with an empty result instead of
 * throwing, and nested values are handed out as copies. On the way out, toJSON turns integral
 * doubles back into integers and refuses non-finite ones.
 */
#include "Vexelo/Model/VexelJSONValue.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/JSONTextScan.h"

namespace vexelo {

VexelJSONValue VexelJSONValue::string(std::string value) {
    return VexelJSONValue(JSON(std::move(value)));
}
// NaN and infinity are accepted here; they fail later, when toJSON writes the value.
VexelJSONValue VexelJSONValue::number(double value) {
    return VexelJSONValue(JSON(value));
}
VexelJSONValue VexelJSONValue::boolean(bool value) {
    return VexelJSONValue(JSON(value));
}
VexelJSONValue VexelJSONValue::object(const std::map<std::string, VexelJSONValue>& members) {
    // The explicit object matters for an empty map: a default JSON would stay null, while this
    // gives {}. The array factory does the same for [].
    JSON out = JSON::object();
    for (const auto& [key, value] : members) out[key] = value.m_json;
    return VexelJSONValue(std::move(out));
}
VexelJSONValue VexelJSONValue::array(const std::vector<VexelJSONValue>& elements) {
    JSON out = JSON::array();
    for (const VexelJSONValue& e : elements) out.push_back(e.m_json);
    return VexelJSONValue(std::move(out));
}

VexelJSONValue::Kind VexelJSONValue::kind() const {
    switch (m_json.type()) {
        case JSON::value_t::string:
            return Kind::string;
        case JSON::value_t::number_float:
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
            return Kind::number;
        case JSON::value_t::boolean:
            return Kind::boolean;
        case JSON::value_t::object:
            return Kind::object;
        case JSON::value_t::array:
            return Kind::array;
        default:
            return Kind::null;
    }
}

// Returns a copy of the member's subtree. A member that is present but null comes back as a value
// of kind null, which differs from an absent one.
std::optional<VexelJSONValue> VexelJSONValue::member(const std::string& key) const {
    if (!m_json.is_object()) return std::nullopt;
    auto it = m_json.find(key);
    if (it == m_json.end()) return std::nullopt;
    return VexelJSONValue(*it);
}

std::size_t VexelJSONValue::memberCount() const {
    return m_json.is_object() ? m_json.size() : 0;
}

std::optional<double> VexelJSONValue::numberValue() const {
    if (!m_json.is_number()) return std::nullopt;
    return m_json.get<double>();
}

// The pointer refers to the string inside this value's own tree and dies with it. Because member()
// returns a copy, keep that copy in a variable for as long as the pointer is used.
const std::string* VexelJSONValue::stringValue() const {
    return m_json.is_string() ? m_json.get_ptr<const std::string*>() : nullptr;
}

std::optional<bool> VexelJSONValue::boolValue() const {
    if (!m_json.is_boolean()) return std::nullopt;
    return m_json.get<bool>();
}

std::map<std::string, VexelJSONValue> VexelJSONValue::members() const {
    std::map<std::string, VexelJSONValue> out;
    if (!m_json.is_object()) return out;
    for (const auto& [key, value] : m_json.items()) out.emplace(key, VexelJSONValue(value));
    return out;
}

std::vector<VexelJSONValue> VexelJSONValue::elements() const {
    std::vector<VexelJSONValue> out;
    if (!m_json.is_array()) return out;
    out.reserve(m_json.size());
    for (const JSON& e : m_json) out.push_back(VexelJSONValue(e));
    return out;
}

namespace {

void hashJSONValue(Hasher& h, const JSON& json) {
    switch (json.type()) {
        case JSON::value_t::string:
            h.combine(0);
            h.combine(json.get_ref<const std::string&>());
            return;
        case JSON::value_t::number_float:
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
            h.combine(1);
            // Hashed as a double whatever number type the library holds, because == compares
            // numerically: 1 and 1.0 must hash alike.
            h.combine(json.get<double>());
            return;
        case JSON::value_t::boolean:
            h.combine(2);
            h.combine(json.get<bool>());
            return;
        case JSON::value_t::object:
            // The library keeps object members sorted by key.
            h.combine(3);
            for (const auto& [key, value] : json.items()) {
                h.combine(key);
                hashJSONValue(h, value);
            }
            return;
        case JSON::value_t::array:
            h.combine(4);
            // The count marks where an array ends. Without it [[1],2] and [[1,2]] would feed the
            // hasher the same sequence.
            h.combine(json.size());
            for (const JSON& e : json) hashJSONValue(h, e);
            return;
        default:
            h.combine(5);
            return;
    }
}

}  // namespace

void VexelJSONValue::hashInto(Hasher& h) const {
    hashJSONValue(h, m_json);
}

bool VexelJSONValue::operator==(const VexelJSONValue& other) const {
    return m_json == other.m_json;
}

namespace {

// Walks the tree with its own stack instead of recursion, so a very deep tree cannot exhaust the
// call stack during the check itself. Scalars add no level: with a limit of 1, [5] passes and [[]]
// exceeds it.
bool treeNestingExceeds(const JSON& root, std::size_t limit) {
    std::vector<std::pair<const JSON*, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [json, depth] = pending.back();
        pending.pop_back();
        if (!json->is_structured()) continue;
        if (depth + 1 > limit) return true;
        for (const JSON& child : *json) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

}  // namespace

// Rebuilds the tree with integers as doubles, recursing once per level, so fromJSON calls it after
// the depth check. Integers beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
JSON VexelJSONValue::normalised(const JSON& json) {
    switch (json.type()) {
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
            return JSON(json.get<double>());
        case JSON::value_t::object: {
            JSON out = JSON::object();
            for (const auto& [key, value] : json.items()) out[key] = normalised(value);
            return out;
        }
        case JSON::value_t::array: {
            JSON out = JSON::array();
            for (const JSON& e : json) out.push_back(normalised(e));
            return out;
        }
        default:
            return json;
    }
}

VexelJSONValue VexelJSONValue::fromJSON(const JSONReader& r) {
    const JSON& j = r.json();
    // A discarded value is the library's mark for a failed parse, and binary data has no JSON text
    // form.
    if (j.is_discarded() || j.is_binary()) r.failDataCorrupted("The value is not a JSON value.");
    // Every walk over a value recurses per level; a tree built without the text check (by a
    // decoder of our own) is held to the same bound here.
    if (treeNestingExceeds(j, maximumJSONNestingDepth))
        r.failDataCorrupted("The value nests deeper than " +
                            std::to_string(maximumJSONNestingDepth) + " levels.");
    return VexelJSONValue(normalised(j));
}

namespace {

// Undoes the double form for output, recursively: 3.0 is written as 3, while 2.5 and 1e300 stay
// floating point.
JSON written(const JSON& json) {
    switch (json.type()) {
        case JSON::value_t::number_float: {
            const double v = json.get<double>();
            // Checked explicitly because the library would otherwise print a non-finite number as
            // null. One such number at any depth fails the whole value.
            if (!std::isfinite(v))
                throw EncodingError(std::string("Unable to encode Double.") +
                                    (std::isnan(v) ? "nan" : "infinity") + " directly in JSON.");
            // Integral values up to 2^53 are exact as integers and read the same either way.
            if (std::trunc(v) == v && std::fabs(v) <= 9007199254740992.0)
                return JSON(static_cast<std::int64_t>(v));
            return json;
        }
        case JSON::value_t::object: {
            JSON out = JSON::object();
            for (const auto& [key, value] : json.items()) out[key] = written(value);
            return out;
        }
        case JSON::value_t::array: {
            JSON out = JSON::array();
            for (const JSON& e : json) out.push_back(written(e));
            return out;
        }
        default:
            return json;
    }
}

}  // namespace

JSON VexelJSONValue::toJSON() const {
    return written(m_json);
}

}  // namespace vexelo
