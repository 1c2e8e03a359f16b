#pragma once

// What a header needs to declare coded types (`fromJSON`, `toJSON`, `writeJSON`, `hashInto`, a
// field table, a coder of its own) without the JSON library: `JSON` is only named here. The
// coding itself (Coding.h, which brings the whole library) belongs in the .cpp that codes.
// Every batch that parsed the library, or loaded it from a precompiled header, instantiated its
// templates again at its end, whether it coded JSON or not.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Foundation/JSONTextWriter.h"
#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

using JSON = nlohmann::json;

struct CodingKey {
    std::string stringValue;
    std::optional<int> intValue;

    static CodingKey key(std::string_view name) { return {std::string(name), std::nullopt}; }
    static CodingKey index(int i);
    bool operator==(const CodingKey&) const = default;
};

using CodingPath = std::vector<CodingKey>;

// "a.b.Index 2.c"
std::string codingPathText(const CodingPath& path);

class DecodingError : public std::runtime_error {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription,
                  std::string expectedType = {});

    Kind kind;
    CodingPath codingPath;
    std::string debugDescription;
    // The type that was expected (type mismatch and value not found), or the missing key.
    std::string expectedType;
};

std::string_view decodingErrorKindName(DecodingError::Kind kind);

class EncodingError : public std::runtime_error {
public:
    explicit EncodingError(const std::string& message) : std::runtime_error(message) {}
};

class JSONReader;

// Specialised for types with a coding of their own (defined in their .cpp).
template <class T>
struct JSONCoder;

// The name a decoding error gives for an expected type; specialised beside the type.
template <class T>
struct CodingTypeName;

// Defined in Coding.h, which a file that calls it includes.
template <class T>
JSON encodeJSON(const T& value);

}  // namespace vexelo
