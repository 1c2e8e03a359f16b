#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

// Decoding `json` as T must fail with this kind at this coding path.
template <class T>
void expectDecodingError(const JSON& json, DecodingError::Kind kind, const std::string& path) {
    try {
        decodeJSON<T>(json);
        ADD_FAILURE() << "decoded " << json.dump();
    } catch (const DecodingError& e) {
        EXPECT_EQ(decodingErrorKindName(e.kind), decodingErrorKindName(kind)) << e.what();
        EXPECT_EQ(codingPathText(e.codingPath), path) << e.what();
    }
}

}  // namespace vexelo
