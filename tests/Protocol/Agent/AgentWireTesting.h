#pragma once

// Golden checks of agent records: the value writes exactly the wire text, and the text reads
// back as an equal value that hashes alike.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo::test {

template <class T>
void expectWireGolden(const T& value, std::string_view golden) {
    EXPECT_EQ(wireJSONText(value), golden);
    const T decoded = decodeJSONText<T>(golden);
    EXPECT_TRUE(decoded == value) << golden;
    EXPECT_EQ(hashValue(decoded), hashValue(value)) << golden;
}

// The decoding error's kind, or nothing when the text decodes.
template <class T>
std::optional<DecodingError::Kind> decodingFailure(std::string_view text) {
    try {
        decodeJSONText<T>(text);
    } catch (const DecodingError& e) {
        return e.kind;
    }
    return std::nullopt;
}

}  // namespace vexelo::test
