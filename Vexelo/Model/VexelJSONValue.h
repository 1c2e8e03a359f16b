#pragma once

// Any JSON value, as agent requests and editor command parameters and results carry it: string,
// number (a double), bool, object, array or null.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

class VexelJSONValue {
public:
    enum class Kind { string, number, boolean, object, array, null };

    // null
    VexelJSONValue() = default;
    static VexelJSONValue string(std::string value);
    static VexelJSONValue number(double value);
    static VexelJSONValue boolean(bool value);
    static VexelJSONValue object(const std::map<std::string, VexelJSONValue>& members = {});
    static VexelJSONValue array(const std::vector<VexelJSONValue>& elements = {});
    static VexelJSONValue null() { return {}; }

    Kind kind() const;
    bool isObject() const { return m_json.is_object(); }
    // The member of an object; nothing when absent or when this is no object.
    std::optional<VexelJSONValue> member(const std::string& key) const;
    // Members of an object (none for any other kind).
    std::size_t memberCount() const;
    // The number, when this is one.
    std::optional<double> numberValue() const;
    // The text of a string, the flag of a bool; nothing for any other kind.
    const std::string* stringValue() const;
    std::optional<bool> boolValue() const;
    // The members of an object and the elements of an array; empty for any other kind.
    std::map<std::string, VexelJSONValue> members() const;
    std::vector<VexelJSONValue> elements() const;
    // The JSON this value stands for, as decoders of structured payloads read it.
    const JSON& json() const { return m_json; }

    // Consistent with ==: the case tag (string 0, number 1, bool 2, object 3, array 4, null 5),
    // then the payload; object members in ascending key order, arrays with their count first.
    void hashInto(Hasher& h) const;

    // Numbers compare numerically, objects key by key, arrays element by element.
    bool operator==(const VexelJSONValue& other) const;

    // Takes any JSON value; integers become doubles.
    static VexelJSONValue fromJSON(const JSONReader& r);
    // A number with an integral value in the exactly representable range is written without a
    // fraction. A non-finite number fails with an EncodingError.
    JSON toJSON() const;

private:
    explicit VexelJSONValue(JSON json) : m_json(std::move(json)) {}
    static JSON normalised(const JSON& json);

    // Numbers are held as doubles only.
    JSON m_json;
};

}  // namespace vexelo
