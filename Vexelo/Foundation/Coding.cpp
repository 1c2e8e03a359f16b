/*
 * Converts between parsed JSON and typed values, with decoding errors that name the place in the
 * document. parseJSONText refuses text that is nested too deeply before it builds the tree;
 * JSONReader nodes then point into that tree and link to their parents, so a path is put together
 * only when it is asked for. The scalar decoders report through the reader's fail functions, which
 * end in a thrown DecodingError, while non-finite numbers raise EncodingError on the way out. The
 * two field order functions settle which field wins when a key is listed twice.
 */
#include "Vexelo/Foundation/Coding.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Vexelo/Foundation/JSONTextScan.h"

namespace vexelo {

CodingKey CodingKey::index(int i) {
    return {fmt::format("Index {}", i), i};
}

// Joins the keys from the root down, as in "tracks.Index 2.name". The root's own path is empty
// text.
std::string codingPathText(const CodingPath& path) {
    std::string out;
    for (const auto& k : path) {
        if (!out.empty()) out += '.';
        out += k.stringValue;
    }
    return out;
}

std::string_view decodingErrorKindName(DecodingError::Kind kind) {
    switch (kind) {
        case DecodingError::Kind::typeMismatch:
            return "typeMismatch";
        case DecodingError::Kind::valueNotFound:
            return "valueNotFound";
        case DecodingError::Kind::keyNotFound:
            return "keyNotFound";
        case DecodingError::Kind::dataCorrupted:
            return "dataCorrupted";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind is not handled.
    return "dataCorrupted";
}

static std::string describe(DecodingError::Kind kind, const CodingPath& path,
                            const std::string& description) {
    std::string at = codingPathText(path);
    // An error at the root drops the " at " part: "typeMismatch: ..." rather than "typeMismatch at
    // tracks.Index 2: ...".
    return fmt::format("{}{}{}: {}", decodingErrorKindName(kind), at.empty() ? "" : " at ", at,
                       description);
}

// The base class is initialised before the members, so describe reads the path and the description
// before they are moved from.
DecodingError::DecodingError(Kind kind, CodingPath path, std::string description,
                             std::string expected)
    : std::runtime_error(describe(kind, path, description)),
      kind(kind),
      codingPath(std::move(path)),
      debugDescription(std::move(description)),
      expectedType(std::move(expected)) {}

CodingPath JSONReader::codingPath() const {
    // Collects readers from this one up to the root, then walks them backwards to get root-first
    // order. The root has no parent and adds no key. The parent readers must still be alive at
    // this point.
    std::vector<const JSONReader*> chain;
    for (const JSONReader* r = this; r && r->m_parent; r = r->m_parent) chain.push_back(r);
    CodingPath path;
    path.reserve(chain.size());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const JSONReader* r = *it;
        // An index of 0 or more marks an array element; otherwise the reader stands for an object
        // member and its key is used.
        path.push_back(r->m_index >= 0 ? CodingKey::index(r->m_index) : CodingKey::key(r->m_key));
    }
    return path;
}

void JSONReader::fail(DecodingError::Kind kind, std::string description,
                      std::string expectedType) const {
    throw DecodingError(kind, codingPath(), std::move(description), std::move(expectedType));
}

// The three number types share one wording, so a message does not depend on how the number is
// stored in the tree.
static std::string_view foundText(const JSON& j) {
    switch (j.type()) {
        case JSON::value_t::null:
            return "null";
        case JSON::value_t::boolean:
            return "a bool";
        case JSON::value_t::string:
            return "a string";
        case JSON::value_t::object:
            return "a dictionary";
        case JSON::value_t::array:
            return "an array";
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
        case JSON::value_t::number_float:
            return "a number";
        default:
            return "an unsupported value";
    }
}

void JSONReader::failTypeMismatch(std::string_view expectedType) const {
    // A null is reported as a missing value, not as a wrong type. The call throws, so what follows
    // sees non-null values only.
    if (m_value->is_null()) failValueNotFound(std::string(expectedType));
    fail(DecodingError::Kind::typeMismatch,
         fmt::format("Expected to decode {} but found {} instead.", expectedType,
                     foundText(*m_value)),
         std::string(expectedType));
}

void JSONReader::failDataCorrupted(std::string description) const {
    fail(DecodingError::Kind::dataCorrupted, std::move(description));
}

void JSONReader::failKeyNotFound(std::string_view key) const {
    fail(DecodingError::Kind::keyNotFound, fmt::format("No value associated with key \"{}\".", key),
         std::string(key));
}

void JSONReader::failValueNotFound(std::string expectedType) const {
    fail(DecodingError::Kind::valueNotFound,
         fmt::format("Expected {} value but found null instead.", expectedType),
         std::move(expectedType));
}

void JSONReader::requireObject() const {
    if (!m_value->is_object()) failTypeMismatch("Dictionary<String, Any>");
}

void JSONReader::requireArray() const {
    if (!m_value->is_array()) failTypeMismatch("Array<Any>");
}

// The object check comes first, so a wrong type gives a DecodingError with its path instead of the
// JSON library's own exception. The result points into the tree and lasts only as long as the tree
// does. A member that is present but null gives a pointer to that null, not nullptr.
const JSON* JSONReader::member(std::string_view key) const {
    requireObject();
    const auto& obj = m_value->get_ref<const JSON::object_t&>();
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &it->second;
}

// A null member counts as absent: for {"a": null}, contains("a") is false while member("a") is not
// nullptr. A value that is not an object throws.
bool JSONReader::contains(std::string_view key) const {
    const JSON* v = member(key);
    return v && !v->is_null();
}

// ---- Scalars -------------------------------------------------------------------------------

bool JSONCoder<bool>::decode(const JSONReader& r) {
    const JSON& j = r.json();
    // Nothing is converted: 0, 1 and the string "true" are all type mismatches.
    if (!j.is_boolean()) r.failTypeMismatch("Bool");
    return j.get<bool>();
}

// Handles the three forms in which the tree can hold a number; the parser stores 5 as unsigned and
// -5 as signed. The cases need no break because the fail calls throw. A number out of range is
// corrupted data, while a value that is no number is a type mismatch.
template <class I>
static I decodeInteger(const JSONReader& r, std::string_view name) {
    const JSON& j = r.json();
    switch (j.type()) {
        case JSON::value_t::number_integer: {
            auto v = j.get<std::int64_t>();
            if (v >= std::numeric_limits<I>::min() && v <= std::numeric_limits<I>::max())
                return static_cast<I>(v);
            r.failDataCorrupted(
                fmt::format("Parsed JSON number <{}> does not fit in {}.", v, name));
        }
        case JSON::value_t::number_unsigned: {
            auto v = j.get<std::uint64_t>();
            // The limit is cast to unsigned so that both sides compare as the same type. For int,
            // 2147483647 passes and 2147483648 is refused.
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                return static_cast<I>(v);
            r.failDataCorrupted(
                fmt::format("Parsed JSON number <{}> does not fit in {}.", v, name));
        }
        case JSON::value_t::number_float: {
            // A float is an integer only when it is one exactly (3.0, not 1.5).
            double v = j.get<double>();
            // The upper bound is written as -min because the largest int64 has no exact double: it
            // would round up to 2^63 and let that value into an overflowing cast. -min is exactly
            // 2^63, and the strict comparison shuts it out. For int, 2147483647.0 passes and
            // 2147483648.0 does not.
            if (std::isfinite(v) && std::trunc(v) == v &&
                v >= static_cast<double>(std::numeric_limits<I>::min()) &&
                v < -static_cast<double>(std::numeric_limits<I>::min()))
                return static_cast<I>(v);
            r.failDataCorrupted(fmt::format("Parsed JSON number <{}> does not fit in {}.",
                                            shortestDecimalText(v), name));
        }
        default:
            r.failTypeMismatch(name);
    }
}

int JSONCoder<int>::decode(const JSONReader& r) {
    return decodeInteger<int>(r, "Int");
}

std::int64_t JSONCoder<std::int64_t>::decode(const JSONReader& r) {
    return decodeInteger<std::int64_t>(r, "Int64");
}

double JSONCoder<double>::decode(const JSONReader& r) {
    const JSON& j = r.json();
    // Integers are accepted too. Beyond 2^53 they can be rounded: 9007199254740993 becomes
    // 9007199254740992.
    if (!j.is_number()) r.failTypeMismatch("Double");
    return j.get<double>();
}

namespace {

// JSON has no text for NaN or infinity, and the JSON library would dump them as null, so they are
// refused before they reach it. Negative infinity is also reported as "infinity".
void checkEncodable(double v) {
    if (!std::isfinite(v))
        throw EncodingError(fmt::format("Unable to encode Double.{} directly in JSON.",
                                        std::isnan(v) ? "nan" : "infinity"));
}

// The double whose shortest text is the float's.
double encodableFloat(float v) {
    if (!std::isfinite(v))
        throw EncodingError(fmt::format("Unable to encode Float.{} directly in JSON.",
                                        std::isnan(v) ? "nan" : "infinity"));
    // Going through text avoids the digits that plain widening shows: 0.1f widened is
    // 0.10000000149011612, but its shortest text "0.1" parses to the double 0.1. Narrowing that
    // double again gives back the same float.
    char buf[32];
    auto written = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, written.ptr, d);
    return d;
}

}  // namespace

JSON JSONCoder<double>::encode(double v) {
    checkEncodable(v);
    return v;
}

void JSONCoder<double>::write(JSONTextWriter& w, double v) {
    // The same check as in encode, so building a tree and writing text directly refuse the same
    // values.
    checkEncodable(v);
    w.value(v);
}

float JSONCoder<float>::decode(const JSONReader& r) {
    const JSON& j = r.json();
    if (!j.is_number()) r.failTypeMismatch("Float");
    double d = j.get<double>();
    // Casting a double beyond the float range is undefined, so 1e39 is refused first. Digits that
    // a float cannot hold are rounded away without an error.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        r.failDataCorrupted(
            fmt::format("Parsed JSON number <{}> does not fit in Float.", shortestDecimalText(d)));
    return static_cast<float>(d);
}

JSON JSONCoder<float>::encode(float v) {
    return encodableFloat(v);
}

void JSONCoder<float>::write(JSONTextWriter& w, float v) {
    w.value(encodableFloat(v));
}

std::string JSONCoder<std::string>::decode(const JSONReader& r) {
    const JSON& j = r.json();
    if (!j.is_string()) r.failTypeMismatch("String");
    return j.get_ref<const std::string&>();
}

Uuid JSONCoder<Uuid>::decode(const JSONReader& r) {
    const JSON& j = r.json();
    if (!j.is_string()) r.failTypeMismatch("UUID");
    // A string that is not a UUID is corrupted data, whereas a value that is no string has already
    // failed as a type mismatch.
    if (auto u = Uuid::fromString(j.get_ref<const std::string&>())) return *u;
    r.failDataCorrupted("Attempted to decode UUID from invalid UUID string.");
}

Date JSONCoder<Date>::decode(const JSONReader& r) {
    const JSON& j = r.json();
    // The number goes into Date unchanged, so a date written as text is a type mismatch.
    if (!j.is_number()) r.failTypeMismatch("Date");
    return Date{j.get<double>()};
}

// ---- Field order ---------------------------------------------------------------------------

std::vector<std::uint16_t> coding_detail::writtenFieldOrder(std::initializer_list<FieldKey> keys) {
    // Holds positions in the key list, not keys. They are 16 bits wide, so the list may have at
    // most 65535 entries. With the keys c, a, c, b all written, sorting gives 1, 3, 0, 2 and
    // dropping the earlier c leaves 1, 3, 2.
    std::vector<std::uint16_t> order;
    for (std::uint16_t i = 0; i < keys.size(); ++i)
        if (keys.begin()[i].written) order.push_back(i);
    auto keyOf = [&](std::uint16_t i) { return keys.begin()[i].key; };
    // The sort has to be stable: equal keys keep their listed order, so the last of a run is the
    // field listed last, which is the one the loop below keeps.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint16_t a, std::uint16_t b) { return keyOf(a) < keyOf(b); });
    // The tree keeps the last value written under a key.
    std::vector<std::uint16_t> unique;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i + 1 == order.size() || keyOf(order[i]) != keyOf(order[i + 1]))
            unique.push_back(order[i]);
    return unique;
}

// Applies the same rule that the last field wins, but keeps the listed order: c, a, c, b gives 1,
// 2, 3. A later field that is not written does not displace an earlier one with the same key.
std::vector<std::uint16_t> coding_detail::listedFieldOrder(std::initializer_list<FieldKey> keys) {
    std::vector<std::uint16_t> order;
    for (std::uint16_t i = 0; i < keys.size(); ++i) {
        if (!keys.begin()[i].written) continue;
        bool writtenAgainLater = false;
        for (std::uint16_t j = i + 1; j < keys.size(); ++j)
            if (keys.begin()[j].written && keys.begin()[j].key == keys.begin()[i].key)
                writtenAgainLater = true;
        if (!writtenAgainLater) order.push_back(i);
    }
    return order;
}

// ---- Entry points --------------------------------------------------------------------------

JSON parseJSONText(std::string_view text) {
    // What reads the tree recurses once per level; deeper text is refused before it is one.
    if (jsonNestingExceeds(text))
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            fmt::format("The given data was not valid JSON. It nests deeper "
                                        "than {} levels.",
                                        maximumJSONNestingDepth));
    // The library's exceptions become DecodingError, so callers handle a single type for bad text
    // and for bad values. The path is empty because no reader exists yet.
    try {
        return JSON::parse(text);
    } catch (const JSON::parse_error& e) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            fmt::format("The given data was not valid JSON. {}", e.what()));
    } catch (const JSON::out_of_range& e) {
        // A number such as 1e400 has no double.
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            fmt::format("The given data was not valid JSON. {}", e.what()));
    }
}

// Wraps the value of an enum case in two objects: the case "color" carrying 3 becomes
// {"color":{"_0":3}}.
JSON encodeSingleValueCase(std::string_view caseName, JSON carried) {
    JSON inner = JSON::object();
    inner["_0"] = std::move(carried);
    JSON out = JSON::object();
    out[std::string(caseName)] = std::move(inner);
    return out;
}

std::string shortestDecimalText(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, end);
    // Keeps whole numbers recognisable as floating point: 3 gives "3.0", while "0.5" and "1e+30"
    // stay as they are. Without the finite test, infinity would read "inf.0".
    if (std::isfinite(value) && s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

}  // namespace vexelo
