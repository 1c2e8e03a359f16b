/*
 * Pins down how export settings travel between JSON and memory. Missing or null keys take the
 * shared default's values, encoding writes the settings back, and bad input surfaces as a
 * DecodingError with a kind and a coding path. The enum tests at the end fix the raw values and
 * case order that the JSON form relies on.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineExportSettings.h"

namespace vexelo {
namespace {

TEST(TimelineExportSettings, EmptyObjectIsTheSharedDefault) {
    const auto& d = TimelineExportSettings::defaultValue();
    EXPECT_EQ(d.container, TimelineExportContainer::mov);
    EXPECT_EQ(d.codec, TimelineExportCodec::h264);
    EXPECT_EQ(d.fps, TimelineExportFPS::fps60);
    EXPECT_EQ(d.quality, TimelineExportQuality::medium);
    EXPECT_EQ(d.resolutionPreset, TimelineExportResolutionPreset::source);
    EXPECT_FALSE(d.customWidth);
    EXPECT_FALSE(d.customHeight);
    EXPECT_TRUE(d.burnsInSubtitles);
    EXPECT_FALSE(d.writesSubtitleSidecar);
    EXPECT_EQ(decodeJSONText<TimelineExportSettings>("{}"), d);
    EXPECT_EQ(decodeJSONText<TimelineExportSettings>(
                  R"({"container":null,"fps":null,"customWidth":null,"burnsInSubtitles":null})"),
              d);

    // The two custom sizes are unset in the default, so their keys are left out of the output
    // rather than written as null.
    JSON j = encodeJSON(d);
    EXPECT_EQ(j, JSON::parse(R"({"container":"mov","codec":"h264","fps":60,"quality":"medium",
        "resolutionPreset":"source","burnsInSubtitles":true,"writesSubtitleSidecar":false})"));
    // Checked apart from the comparison above, because a JSON 60.0 compares equal to 60; the frame
    // rate must be stored as an integer.
    EXPECT_TRUE(j["fps"].is_number_integer());
}

TEST(TimelineExportSettings, PresentKeysAreReadAndRoundTrip) {
    auto s = decodeJSONText<TimelineExportSettings>(
        R"({"container":"mp4","codec":"hevc","fps":30,"quality":"high",
            "resolutionPreset":"custom","customWidth":0,"customHeight":-5,
            "burnsInSubtitles":false,"writesSubtitleSidecar":true})");
    EXPECT_EQ(s.container, TimelineExportContainer::mp4);
    EXPECT_EQ(s.codec, TimelineExportCodec::hevc);
    EXPECT_EQ(s.fps, TimelineExportFPS::fps30);
    EXPECT_EQ(s.quality, TimelineExportQuality::high);
    EXPECT_EQ(s.resolutionPreset, TimelineExportResolutionPreset::custom);
    EXPECT_EQ(s.customWidth, 0);  // kept as given
    EXPECT_EQ(s.customHeight, -5);
    EXPECT_FALSE(s.burnsInSubtitles);
    EXPECT_TRUE(s.writesSubtitleSidecar);
    EXPECT_EQ(decodeJSON<TimelineExportSettings>(encodeJSON(s)), s);

    // Choosing custom does not require a size: both dimensions stay unset instead of failing or
    // taking a number.
    auto custom = decodeJSONText<TimelineExportSettings>(R"({"resolutionPreset":"custom"})");
    EXPECT_FALSE(custom.customWidth);
    EXPECT_FALSE(custom.customHeight);

    auto zero = custom;
    // An explicit 0 is not the same as no width, both for equality and for the hash.
    zero.customWidth = 0;
    EXPECT_NE(zero, custom);
    EXPECT_NE(hashValue(zero), hashValue(custom));
}

TEST(TimelineExportSettings, DecodingErrors) {
    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
    };
    // The kind separates a wrong JSON type from a right type with an unusable value. The string
    // "30" is a typeMismatch, while 25 and 30.5 are numbers and so give dataCorrupted, one for
    // matching no case and the other for not being whole.
    const Row rows[] = {
        {R"({"fps":25})", DecodingError::Kind::dataCorrupted, "fps"},
        {R"({"fps":"fps30"})", DecodingError::Kind::typeMismatch, "fps"},
        {R"({"fps":"30"})", DecodingError::Kind::typeMismatch, "fps"},
        {R"({"fps":30.5})", DecodingError::Kind::dataCorrupted, "fps"},
        {R"({"container":"MOV"})", DecodingError::Kind::dataCorrupted, "container"},
        {R"({"resolutionPreset":"1080p"})", DecodingError::Kind::dataCorrupted, "resolutionPreset"},
        {R"({"customWidth":1920.5})", DecodingError::Kind::dataCorrupted, "customWidth"},
        {R"({"burnsInSubtitles":1})", DecodingError::Kind::typeMismatch, "burnsInSubtitles"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        try {
            decodeJSONText<TimelineExportSettings>(r.json);
            // Reached only when nothing was thrown; the failure is non-fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, r.kind) << e.what();
            EXPECT_EQ(codingPathText(e.codingPath), r.path) << e.what();
        }
    }
}

TEST(TimelineExportFPS, IntegerRawValues) {
    using F = TimelineExportFPS;
    // The outer parentheses keep the preprocessor from splitting the braced list into extra macro
    // arguments at its commas.
    EXPECT_EQ(allCases<F>(), (std::vector<F>{F::fps24, F::fps30, F::fps60}));
    for (F f : allCases<F>()) EXPECT_EQ(exportFPSFromRawValue(rawValue(f)), f);
    EXPECT_EQ(rawValue(F::fps24), 24);
    EXPECT_FALSE(exportFPSFromRawValue(25));
    EXPECT_FALSE(exportFPSFromRawValue(0));
    EXPECT_EQ(decodeJSONText<F>("24"), F::fps24);
    EXPECT_EQ(encodeJSON(F::fps30), 30);
}

TEST(TimelineExportResolutionPreset, CasesInOrder) {
    auto cases = allCases<TimelineExportResolutionPreset>();
    // Fatal on a mismatch, since the indexing below relies on the list being long enough.
    ASSERT_EQ(cases.size(), 12u);
    EXPECT_EQ(rawValue(cases.front()), "source");
    EXPECT_EQ(rawValue(cases[5]), "fixed1920x1080");
    EXPECT_EQ(rawValue(cases.back()), "custom");
    EXPECT_EQ(allCases<TimelineExportQuality>().size(), 3u);
}

}  // namespace
}  // namespace vexelo
