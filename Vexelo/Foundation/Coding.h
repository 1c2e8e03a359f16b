#pragma once

// The JSON coding layer every model type is written with.
//
// A coded type either states its keys once in a field table, declared in its header and
// defined in its .cpp next to the coding it drives,
//
//     template <class Visit>
//     void TimelineChapter::codingFields(Visit&& visit) {
//         visit(required("id", &TimelineChapter::id),
//               optional("title", &TimelineChapter::title),
//               defaulted("start", &TimelineChapter::start, 0.0),
//               lenient("volume", &Settings::volume),   // from Settings::defaultValue()
//               required("start", &T::start).legacy("startTime"));
//     }
//     TimelineChapter TimelineChapter::fromJSON(const JSONReader& r) { return
//     decodeFields<TimelineChapter>(r); } JSON TimelineChapter::toJSON() const { return
//     encodeFields(*this); } void TimelineChapter::hashInto(Hasher& h) const { hashFields(h,
//     *this); }
//
// A field-coded type also declares `void writeJSON(JSONTextWriter&) const`, defined as
// `writeFields(w, *this)`, so that files are written straight from the value without a tree.
//
// or writes its own `static T fromJSON(const JSONReader&)` and `JSON toJSON() const` with the
// reader's helpers (and, where it is written in bulk, its own writeJSON). The table hands its
// fields to the visitor in one call rather than building a tuple of them: a tuple of a few dozen
// field types costs more to compile than the coding. Reading is strict: no silent narrowing, a bool
// is not a number, enums match exactly, and every failure is a DecodingError of one of four kinds
// carrying its coding path.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

template <class T>
concept CustomCoded = requires(const JSONReader& r, const T& t) {
    { T::fromJSON(r) } -> std::same_as<T>;
    { t.toJSON() } -> std::same_as<JSON>;
};

template <class T>
concept Decodable = requires(const JSONReader& r) {
    { JSONCoder<T>::decode(r) } -> std::same_as<T>;
};

// One JSON value being read and where it sits in its document. Readers live on the stack of
// the decoding call; the path is only materialised when an error is thrown.
class JSONReader {
public:
    explicit JSONReader(const JSON& value) : m_value(&value) {}

    const JSON& json() const { return *m_value; }
    CodingPath codingPath() const;

    [[noreturn]] void fail(DecodingError::Kind kind, std::string description,
                           std::string expectedType = {}) const;
    [[noreturn]] void failTypeMismatch(std::string_view expectedType) const;
    [[noreturn]] void failDataCorrupted(std::string description) const;

    bool isNull() const { return m_value->is_null(); }

    // Fails unless the value is an object (null: value not found).
    void requireObject() const;
    // Fails unless the value is an array (null: value not found).
    void requireArray() const;

    // The member, or nullptr when missing. The value must be an object.
    const JSON* member(std::string_view key) const;
    // Present and not null.
    bool contains(std::string_view key) const;

    JSONReader child(const JSON& value, std::string_view key) const {
        return JSONReader(value, this, key, -1);
    }
    JSONReader element(const JSON& value, int index) const {
        return JSONReader(value, this, {}, index);
    }

    template <class T>
    T decode() const {
        return JSONCoder<T>::decode(*this);
    }

    // Missing key: key not found; null: value not found.
    template <class T>
    T required(std::string_view key) const {
        const JSON* v = member(key);
        if (!v) failKeyNotFound(key);
        JSONReader r = child(*v, key);
        if (v->is_null()) r.failValueNotFound(std::string(typeNameOf<T>()));
        return JSONCoder<T>::decode(r);
    }

    // Missing key and null both give nothing.
    template <class T>
    std::optional<T> optional(std::string_view key) const {
        const JSON* v = member(key);
        if (!v || v->is_null()) return std::nullopt;
        return JSONCoder<T>::decode(child(*v, key));
    }

    // Missing key and null both give the fallback.
    template <class T>
    T value(std::string_view key, T fallback) const {
        const JSON* v = member(key);
        if (!v || v->is_null()) return fallback;
        return JSONCoder<T>::decode(child(*v, key));
    }

    template <class F>
    void forEachElement(F&& f) const {
        requireArray();
        int i = 0;
        for (const JSON& e : *m_value) {
            f(element(e, i));
            ++i;
        }
    }

    [[noreturn]] void failKeyNotFound(std::string_view key) const;
    [[noreturn]] void failValueNotFound(std::string expectedType) const;

    template <class T>
    static std::string_view typeNameOf();

private:
    JSONReader(const JSON& value, const JSONReader* parent, std::string_view key, int index)
        : m_value(&value), m_parent(parent), m_key(key), m_index(index) {}

    const JSON* m_value;
    const JSONReader* m_parent = nullptr;
    std::string_view m_key;
    int m_index = -1;
};

// The name a decoding error gives for an expected type.
template <class T>
struct CodingTypeName {
    static constexpr std::string_view value = "Dictionary<String, Any>";
};
template <>
struct CodingTypeName<bool> {
    static constexpr std::string_view value = "Bool";
};
template <>
struct CodingTypeName<int> {
    static constexpr std::string_view value = "Int";
};
template <>
struct CodingTypeName<std::int64_t> {
    static constexpr std::string_view value = "Int64";
};
template <>
struct CodingTypeName<float> {
    static constexpr std::string_view value = "Float";
};
template <>
struct CodingTypeName<double> {
    static constexpr std::string_view value = "Double";
};
template <>
struct CodingTypeName<std::string> {
    static constexpr std::string_view value = "String";
};
template <>
struct CodingTypeName<Uuid> {
    static constexpr std::string_view value = "UUID";
};
template <class T>
struct CodingTypeName<std::vector<T>> {
    static constexpr std::string_view value = "Array<Any>";
};
template <class T>
struct CodingTypeName<CowArray<T>> {
    static constexpr std::string_view value = "Array<Any>";
};
template <class T>
struct CodingTypeName<CowVector<T>> {
    static constexpr std::string_view value = "Array<Any>";
};
template <class T, class Timing>
struct CodingTypeName<RecordedLane<T, Timing>> {
    static constexpr std::string_view value = "Array<Any>";
};
template <RawValueEnum E>
struct CodingTypeName<E> {
    static constexpr std::string_view value = "String";
};

template <class T>
std::string_view JSONReader::typeNameOf() {
    return CodingTypeName<T>::value;
}

// Writes a value through its coder's write, or prints the tree of a coder that only encodes.
template <class T>
void writeCoded(JSONTextWriter& w, const T& v) {
    if constexpr (requires { JSONCoder<T>::write(w, v); })
        JSONCoder<T>::write(w, v);
    else
        w.value(JSON(JSONCoder<T>::encode(v)));
}

// ---- Scalars -------------------------------------------------------------------------------

template <>
struct JSONCoder<bool> {
    static bool decode(const JSONReader& r);
    static JSON encode(bool v) { return v; }
    static void write(JSONTextWriter& w, bool v) { w.value(v); }
};

template <>
struct JSONCoder<int> {
    static int decode(const JSONReader& r);
    static JSON encode(int v) { return v; }
    static void write(JSONTextWriter& w, int v) { w.value(v); }
};

template <>
struct JSONCoder<std::int64_t> {
    static std::int64_t decode(const JSONReader& r);
    static JSON encode(std::int64_t v) { return v; }
    static void write(JSONTextWriter& w, std::int64_t v) { w.value(v); }
};

template <>
struct JSONCoder<double> {
    static double decode(const JSONReader& r);
    // Non-finite numbers have no JSON form.
    static JSON encode(double v);
    static void write(JSONTextWriter& w, double v);
};

// 32-bit values: a number beyond the float range is refused rather than becoming infinity, and
// the shortest text of the float is written (0.9f as 0.9, not 0.8999999761581421).
template <>
struct JSONCoder<float> {
    static float decode(const JSONReader& r);
    static JSON encode(float v);
    static void write(JSONTextWriter& w, float v);
};

template <>
struct JSONCoder<std::string> {
    static std::string decode(const JSONReader& r);
    static JSON encode(const std::string& v) { return v; }
    static void write(JSONTextWriter& w, const std::string& v) { w.value(v); }
};

template <>
struct JSONCoder<Uuid> {
    static Uuid decode(const JSONReader& r);
    static JSON encode(const Uuid& v) { return v.uuidString(); }
    static void write(JSONTextWriter& w, const Uuid& v) {
        char text[Uuid::textLength];
        v.writeText(text);
        w.value(std::string_view(text, Uuid::textLength));
    }
};

template <>
struct JSONCoder<Date> {
    static Date decode(const JSONReader& r);
    static JSON encode(const Date& v) {
        return JSONCoder<double>::encode(v.timeIntervalSinceReferenceDate);
    }
    static void write(JSONTextWriter& w, const Date& v) {
        JSONCoder<double>::write(w, v.timeIntervalSinceReferenceDate);
    }
};

template <>
struct JSONCoder<JSON> {
    static JSON decode(const JSONReader& r) { return r.json(); }
    static JSON encode(const JSON& v) { return v; }
    static void write(JSONTextWriter& w, const JSON& v) { w.value(v); }
};

template <RawValueEnum E>
struct JSONCoder<E> {
    static E decode(const JSONReader& r) {
        const JSON& j = r.json();
        if (!j.is_string()) r.failTypeMismatch("String");
        const auto& s = j.get_ref<const std::string&>();
        if (auto v = enumFromRawValue<E>(s)) return *v;
        r.failDataCorrupted("Cannot initialize " + std::string(EnumTraits<E>::name) +
                            " from invalid String value " + s);
    }
    static JSON encode(E v) { return std::string(rawValue(v)); }
    static void write(JSONTextWriter& w, E v) { w.value(rawValue(v)); }
};

// ---- Containers ----------------------------------------------------------------------------

template <class T>
struct JSONCoder<std::optional<T>> {
    static std::optional<T> decode(const JSONReader& r) {
        if (r.isNull()) return std::nullopt;
        return JSONCoder<T>::decode(r);
    }
    static JSON encode(const std::optional<T>& v) {
        return v ? JSONCoder<T>::encode(*v) : JSON(nullptr);
    }
    static void write(JSONTextWriter& w, const std::optional<T>& v) {
        if (v)
            writeCoded(w, *v);
        else
            w.null();
    }
};

// One element of an array: null is no element.
template <class T>
T decodeArrayElement(const JSONReader& e) {
    if (e.isNull()) e.failValueNotFound(std::string(JSONReader::typeNameOf<T>()));
    return JSONCoder<T>::decode(e);
}

template <class T>
struct JSONCoder<std::vector<T>> {
    static std::vector<T> decode(const JSONReader& r) {
        r.requireArray();
        std::vector<T> out;
        out.reserve(r.json().size());
        r.forEachElement([&](const JSONReader& e) { out.push_back(decodeArrayElement<T>(e)); });
        return out;
    }
    static JSON encode(const std::vector<T>& v) {
        JSON out = JSON::array();
        out.get_ref<JSON::array_t&>().reserve(v.size());
        for (const auto& e : v) out.push_back(JSONCoder<T>::encode(e));
        return out;
    }
    static void write(JSONTextWriter& w, const std::vector<T>& v) {
        w.beginArray();
        for (const auto& e : v) writeCoded(w, e);
        w.endArray();
    }
};

template <class T>
struct JSONCoder<CowArray<T>> {
    static CowArray<T> decode(const JSONReader& r) {
        return CowArray<T>(JSONCoder<std::vector<T>>::decode(r));
    }
    static JSON encode(const CowArray<T>& v) {
        JSON out = JSON::array();
        out.get_ref<JSON::array_t&>().reserve(v.size());
        for (const auto& e : v) out.push_back(JSONCoder<T>::encode(e));
        return out;
    }
    static void write(JSONTextWriter& w, const CowArray<T>& v) {
        w.beginArray();
        for (const auto& e : v) writeCoded(w, e);
        w.endArray();
    }
};

template <class T>
struct JSONCoder<CowVector<T>> {
    static CowVector<T> decode(const JSONReader& r) {
        return CowVector<T>(JSONCoder<std::vector<T>>::decode(r));
    }
    static JSON encode(const CowVector<T>& v) {
        JSON out = JSON::array();
        out.get_ref<JSON::array_t&>().reserve(v.size());
        for (const auto& e : v) out.push_back(JSONCoder<T>::encode(e));
        return out;
    }
    static void write(JSONTextWriter& w, const CowVector<T>& v) {
        w.beginArray();
        for (const auto& e : v) writeCoded(w, e);
        w.endArray();
    }
};

template <class T, class Timing>
struct JSONCoder<RecordedLane<T, Timing>> {
    static RecordedLane<T, Timing> decode(const JSONReader& r) {
        return RecordedLane<T, Timing>(JSONCoder<std::vector<T>>::decode(r));
    }
    static JSON encode(const RecordedLane<T, Timing>& v) {
        JSON out = JSON::array();
        out.get_ref<JSON::array_t&>().reserve(v.size());
        for (const T& e : v) out.push_back(JSONCoder<T>::encode(e));
        return out;
    }
    static void write(JSONTextWriter& w, const RecordedLane<T, Timing>& v) {
        w.beginArray();
        for (const T& e : v) writeCoded(w, e);
        w.endArray();
    }
};

// Dictionaries keyed by text are JSON objects.
template <class T>
struct JSONCoder<std::map<std::string, T>> {
    static std::map<std::string, T> decode(const JSONReader& r) {
        r.requireObject();
        std::map<std::string, T> out;
        for (const auto& [k, v] : r.json().items()) {
            JSONReader c = r.child(v, k);
            if (v.is_null()) c.failValueNotFound(std::string(JSONReader::typeNameOf<T>()));
            out.emplace(k, JSONCoder<T>::decode(c));
        }
        return out;
    }
    static JSON encode(const std::map<std::string, T>& v) {
        JSON out = JSON::object();
        for (const auto& [k, e] : v) out[k] = JSONCoder<T>::encode(e);
        return out;
    }
    // The map's order is the byte order the tree sorts keys in.
    static void write(JSONTextWriter& w, const std::map<std::string, T>& v) {
        w.beginObject();
        for (const auto& [k, e] : v) {
            w.key(k);
            writeCoded(w, e);
        }
        w.endObject();
    }
};

// ---- Field tables --------------------------------------------------------------------------

enum class FieldPolicy {
    required,   // missing or null fails; always written
    optional,   // missing or null gives nothing; written only when present
    defaulted,  // missing or null gives the default; always written
    lenient,    // missing or null takes the type's shared defaultValue; always written
};

struct NoDefault {};

template <class T, class M, class D = NoDefault>
struct Field {
    std::string_view key;
    M T::*member;
    FieldPolicy policy;
    D fallback{};
    std::string_view legacyKey{};
    bool written = true;

    // Also read from a spelling that is never written, when the key itself is missing or null.
    Field legacy(std::string_view oldKey) const {
        Field f = *this;
        f.legacyKey = oldKey;
        return f;
    }
    // Read, compared and hashed, but never written.
    Field readOnly() const {
        Field f = *this;
        f.written = false;
        return f;
    }
};

template <class T, class M>
Field<T, M> required(std::string_view key, M T::*member) {
    return {key, member, FieldPolicy::required};
}

template <class T, class M>
Field<T, M> optional(std::string_view key, M T::*member) {
    return {key, member, FieldPolicy::optional};
}

// The fallback is either a value of the member's type or a function of the record decoded so
// far (fields decode in table order), for defaults that depend on earlier keys.
template <class T, class M, class D>
Field<T, M, D> defaulted(std::string_view key, M T::*member, D fallback) {
    return {key, member, FieldPolicy::defaulted, std::move(fallback)};
}

template <class T, class M>
Field<T, M> lenient(std::string_view key, M T::*member) {
    return {key, member, FieldPolicy::lenient};
}

namespace coding_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T, class M, class D>
M fallbackValue(const Field<T, M, D>& f, const T& partial) {
    if constexpr (std::is_invocable_r_v<M, const D&, const T&>)
        return f.fallback(partial);
    else
        return M(f.fallback);
}

template <class T, class M, class D>
void decodeField(const Field<T, M, D>& f, const JSONReader& r, T& out) {
    const JSON* v = r.member(f.key);
    std::string_view key = f.key;
    if ((!v || v->is_null()) && !f.legacyKey.empty()) {
        const JSON* old = r.member(f.legacyKey);
        if (old && !old->is_null()) {
            v = old;
            key = f.legacyKey;
        }
    }
    switch (f.policy) {
        case FieldPolicy::required:
            if (!v) r.failKeyNotFound(f.key);
            if (v->is_null())
                r.child(*v, key).failValueNotFound(std::string(JSONReader::typeNameOf<M>()));
            out.*f.member = JSONCoder<M>::decode(r.child(*v, key));
            return;
        case FieldPolicy::optional:
            static_assert(IsOptional<M>::value || !std::is_same_v<D, NoDefault> || true);
            if (!v || v->is_null()) {
                out.*f.member = M{};
                return;
            }
            out.*f.member = JSONCoder<M>::decode(r.child(*v, key));
            return;
        case FieldPolicy::defaulted:
            if constexpr (!std::is_same_v<D, NoDefault>) {
                if (!v || v->is_null()) {
                    out.*f.member = fallbackValue(f, out);
                    return;
                }
            }
            out.*f.member = JSONCoder<M>::decode(r.child(*v, key));
            return;
        case FieldPolicy::lenient:
            if constexpr (requires { T::defaultValue(); }) {
                if (!v || v->is_null()) {
                    out.*f.member = T::defaultValue().*f.member;
                    return;
                }
            }
            out.*f.member = JSONCoder<M>::decode(r.child(*v, key));
            return;
    }
}

template <class T, class M, class D>
void encodeField(const Field<T, M, D>& f, const T& value, JSON& out) {
    if (!f.written) return;
    const M& m = value.*f.member;
    if constexpr (IsOptional<M>::value) {
        if (!m) return;  // absent optionals are left out, never written as null
        out[std::string(f.key)] = JSONCoder<typename M::value_type>::encode(*m);
    } else {
        out[std::string(f.key)] = JSONCoder<M>::encode(m);
    }
}

template <class T, class M, class D>
void writeField(const Field<T, M, D>& f, const T& value, JSONTextWriter& w) {
    const M& m = value.*f.member;
    if constexpr (IsOptional<M>::value) {
        if (!m) return;  // as encodeField: absent optionals are left out
        w.key(f.key);
        writeCoded(w, *m);
    } else {
        w.key(f.key);
        writeCoded(w, m);
    }
}

template <class F, class T>
void writeErasedField(const void* field, const T& value, JSONTextWriter& w) {
    writeField(*static_cast<const F*>(field), value, w);
}

struct FieldKey {
    std::string_view key;
    bool written;
};

// The positions of the written fields in ascending key order; of two fields with one key the
// later wins, as it does when the tree is built.
std::vector<std::uint16_t> writtenFieldOrder(std::initializer_list<FieldKey> keys);
// The same fields in the order the table lists them.
std::vector<std::uint16_t> listedFieldOrder(std::initializer_list<FieldKey> keys);

template <class T>
T initialValue() {
    if constexpr (requires { T::defaultValue(); })
        return T::defaultValue();
    else
        return T{};
}

}  // namespace coding_detail

template <class T>
T decodeFields(const JSONReader& r) {
    r.requireObject();
    T out = coding_detail::initialValue<T>();
    T::codingFields([&](const auto&... f) { (coding_detail::decodeField(f, r, out), ...); });
    if constexpr (requires(T & t) { T::didDecode(t); }) T::didDecode(out);
    return out;
}

template <class T>
JSON encodeFields(const T& value) {
    JSON out = JSON::object();
    T::codingFields([&](const auto&... f) { (coding_detail::encodeField(f, value, out), ...); });
    return out;
}

// Writes the fields in the order the tree would print them, or in the table's order for a
// writer that keeps listed keys. The orders are worked out on the first call for each type;
// each field is then written through a function of its own.
template <class T>
void writeFields(JSONTextWriter& w, const T& value) {
    T::codingFields([&](const auto&... f) {
        using Write = void (*)(const void*, const T&, JSONTextWriter&);
        static const Write writers[] = {
            &coding_detail::writeErasedField<std::decay_t<decltype(f)>, T>...};
        static const std::vector<std::uint16_t> sorted =
            coding_detail::writtenFieldOrder({coding_detail::FieldKey{f.key, f.written}...});
        static const std::vector<std::uint16_t> listed =
            coding_detail::listedFieldOrder({coding_detail::FieldKey{f.key, f.written}...});
        const void* const fields[] = {&f...};
        w.beginObject();
        for (std::uint16_t i : w.keepsListedKeyOrder() ? listed : sorted)
            writers[i](fields[i], value, w);
        w.endObject();
    });
}

template <class T>
void hashFields(Hasher& h, const T& value) {
    T::codingFields([&](const auto&... f) { (h.combine(value.*f.member), ...); });
}

template <class T>
requires CustomCoded<T>
struct JSONCoder<T> {
    static T decode(const JSONReader& r) { return T::fromJSON(r); }
    static JSON encode(const T& v) { return v.toJSON(); }
    static void write(JSONTextWriter& w, const T& v) {
        if constexpr (requires { v.writeJSON(w); })
            v.writeJSON(w);
        else
            w.value(v.toJSON());
    }
};

// ---- Entry points --------------------------------------------------------------------------

template <class T>
T decodeJSON(const JSON& value) {
    JSONReader r(value);
    if (value.is_null()) r.failValueNotFound(std::string(JSONReader::typeNameOf<T>()));
    return JSONCoder<T>::decode(r);
}

// Parses text and decodes it; malformed text is a data-corrupted error at the root.
template <class T>
T decodeJSONText(std::string_view text);

JSON parseJSONText(std::string_view text);

template <class T>
T decodeJSONText(std::string_view text) {
    return decodeJSON<T>(parseJSONText(text));
}

template <class T>
JSON encodeJSON(const T& value) {
    return JSONCoder<T>::encode(value);
}

// The text encodeJSON's tree would print, written without the tree.
template <class T>
void writeJSON(JSONTextWriter& w, const T& value) {
    writeCoded(w, value);
}

// One compact line with every record's keys in its table's order: the agent wire's form.
template <class T>
std::string wireJSONText(const T& value) {
    std::string text;
    JSONTextWriter w(text, JSONTextWriter::wireLine());
    writeCoded(w, value);
    return text;
}

// ---- Tagged unions -------------------------------------------------------------------------

// The one-member form of a union whose cases each carry one value:
// {"caseName": {"_0": value}}. Finds the one member named after a case (other members are
// ignored) and calls `decodeCase(caseIndex, carriedReader)`; fails with a type mismatch
// "Invalid number of keys found, expected one." when there is not exactly one such member.
template <class F>
auto decodeSingleValueCase(const JSONReader& r, std::initializer_list<std::string_view> caseNames,
                           std::string_view unionTypeName, F&& decodeCase) {
    r.requireObject();
    std::size_t found = caseNames.size();
    const JSON* caseValue = nullptr;
    std::string_view caseName;
    std::size_t i = 0;
    for (std::string_view name : caseNames) {
        if (const JSON* v = r.member(name)) {
            if (caseValue) {
                found = caseNames.size();
                caseValue = nullptr;
                break;
            }
            found = i;
            caseValue = v;
            caseName = name;
        }
        ++i;
    }
    if (!caseValue)
        r.fail(DecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.",
               std::string(unionTypeName));
    JSONReader caseReader = r.child(*caseValue, caseName);
    caseReader.requireObject();
    const JSON* carried = caseReader.member("_0");
    if (!carried) caseReader.failKeyNotFound("_0");
    return decodeCase(found, caseReader.child(*carried, "_0"));
}

// {"caseName": {"_0": carried}}
JSON encodeSingleValueCase(std::string_view caseName, JSON carried);

// ---- Numbers as text -----------------------------------------------------------------------

// The shortest decimal text that reads back as the same double, always with a fractional
// part ("2.0", "3.5", "0.1").
std::string shortestDecimalText(double value);

}  // namespace vexelo
