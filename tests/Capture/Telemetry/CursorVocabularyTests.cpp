/*
 * Checks that cursor kinds and capture modes decode from their exact raw strings, and that each
 * listed kind survives encoding and decoding.
 */
#include <gtest/gtest.h>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {
namespace {

TEST(CursorVocabulary, DecodesExactRawValuesOnly) {
    EXPECT_EQ(decodeJSON<SyntheticCursorKind>("pointing_hand"), SyntheticCursorKind::pointingHand);
    EXPECT_EQ(decodeJSON<CursorCaptureMode>("syntheticOverlay"),
              CursorCaptureMode::syntheticOverlay);
    // Enumerator spelling, other case, a trailing space and empty text are refused, so nothing is
    // trimmed or folded before the match.
    for (const char* text : {"pointingHand", "Arrow", "arrow ", ""})
        EXPECT_THROW(decodeJSON<SyntheticCursorKind>(text), DecodingError) << text;
    for (const char* text : {"synthetic_overlay", "BakedIntoVideo"})
        EXPECT_THROW(decodeJSON<CursorCaptureMode>(text), DecodingError) << text;
    // A number is refused too, not taken as an index.
    EXPECT_THROW(decodeJSON<SyntheticCursorKind>(JSON(3)), DecodingError);

    const auto kinds = allCases<SyntheticCursorKind>();
    // The count and both ends pin the list, so adding or moving a kind at either end must be
    // matched here.
    ASSERT_EQ(kinds.size(), 10u);
    EXPECT_EQ(kinds.front(), SyntheticCursorKind::arrow);
    EXPECT_EQ(kinds.back(), SyntheticCursorKind::crosshair);
    for (SyntheticCursorKind kind : kinds)
        EXPECT_EQ(decodeJSON<SyntheticCursorKind>(encodeJSON(kind)), kind) << rawValue(kind);
}

}  // namespace
}  // namespace vexelo
