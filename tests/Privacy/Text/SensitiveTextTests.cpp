/*
 * Runs tables of inputs through the text helpers that mask a found value, place its box on the
 * frame, recognise addresses and paths, and measure entropy. Each test builds its own table and
 * loops over it with EXPECT checks, so one failing row is reported by its label or text and the
 * rest still run. The tests share no changing state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "Vexelo/Privacy/Text/SensitiveText.h"

namespace vexelo::sensitive_text_tests {

using Kind = TimelineRedactionKind;
// The same four bullets are expected for hidden values of 4, 6, 9 and 15 characters, so the mask
// doesn't give away the length.
const std::string bullets = "\u2022\u2022\u2022\u2022";

struct MaskCase {
    const char* name;
    std::string value;
    Kind kind;
    std::string expected;
};

TEST(SensitiveTextTests, MaskedPreviewShowsOnlyWhatEachKindAllows) {
    // Separators are dropped before counting for phones and identifiers: "(12) 3-45" becomes 12345
    // and shows 12 and 45. Custom text is trimmed first, and its shown ends grow from three to six
    // characters between lengths 24 and 25. An email is split at its first at sign; with nothing
    // on one side of it, the first two characters stand alone. The accented key counts as 17
    // characters, enough to show four at each end.
    const MaskCase cases[] = {
        {"email shows two of the local part", "jane.doe@example.org", Kind::email,
         "ja...@example.org"},
        {"email with a one-letter local part", "j@x.io", Kind::email, "j...@x.io"},
        {"email keeps the second at sign", "ab@c@d", Kind::email, "ab...@c@d"},
        {"email without an at sign", "nobody", Kind::email, "no..."},
        {"email with nothing before the at sign", "@host.com", Kind::email, "@h..."},
        {"email with nothing after the at sign", "name@", Kind::email, "na..."},
        {"phone with four digits", "+1 (23) 4", Kind::phoneNumber, bullets},
        {"phone with five digits", "(12) 3-45", Kind::phoneNumber, "12 ... 45"},
        {"key of 9 characters stays hidden", "abcdefghi", Kind::apiKey, bullets},
        {"key of 15 characters stays hidden", "abcdefghijklmno", Kind::token, bullets},
        {"key of 16 characters shows four and four", "abcdefghijklmnop", Kind::credential,
         "abcd...mnop"},
        {"business identifier without white space", "DE 123 456 789", Kind::businessIdentifier,
         "DE1 ... 789"},
        {"short business identifier", "A B C D", Kind::businessIdentifier, bullets},
        {"personal identifier keeps letters and digits", "123-45-6789", Kind::personalIdentifier,
         "12 ... 89"},
        {"custom of 6 characters", "  secret  ", Kind::custom, bullets},
        {"custom of 24 characters", "abcdefghijklmnopqrstuvwx", Kind::custom, "abc...vwx"},
        {"custom of 25 characters", " abcdefghijklmnopqrstuvwxy ", Kind::custom, "abcdef...tuvwxy"},
        // A letter with its combining accent and a flag are one character each.
        {"whole characters are kept",
         "e\u0301\U0001F1EB\U0001F1F7cdefghijklmnop\U0001F1EB\U0001F1F7", Kind::apiKey,
         "e\u0301\U0001F1EB\U0001F1F7cd...nop\U0001F1EB\U0001F1F7"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(maskedRedactionPreview(c.value, c.kind), c.expected) << c.name;
}

TEST(SensitiveTextTests, RecognizedRegionGrowsFlipsAndStaysOnTheFrame) {
    struct Case {
        const char* name;
        TimelineNormalizedRect box;
        TimelineNormalizedRect expected;
    };
    // Input boxes measure y from the bottom, results from the top. The first row grows by 0.01 at
    // each side and 0.008 above and below, so its top is 1 - 0.5 - 0.04 - 0.008 = 0.452. Heights
    // don't fall under 0.02. A box past the bottom is moved up whole, but one past the right edge
    // loses width: 0.94 leaves 0.06.
    const Case cases[] = {
        {"grown and flipped", {0.2, 0.5, 0.3, 0.04}, {0.19, 0.452, 0.32, 0.056}},
        {"touching the top", {0.2, 0.96, 0.3, 0.04}, {0.19, 0.0, 0.32, 0.056}},
        {"at the bottom edge is moved up", {0.2, 0.0, 0.3, 0.04}, {0.19, 0.944, 0.32, 0.056}},
        {"zero-sized", {0.5, 0.5, 0.0, 0.0}, {0.49, 0.492, 0.02, 0.02}},
        {"left growth is clamped", {0.005, 0.5, 0.1, 0.04}, {0.0, 0.452, 0.12, 0.056}},
        {"cut at the right edge", {0.95, 0.5, 0.1, 0.001}, {0.94, 0.491, 0.06, 0.02}},
    };
    for (const Case& c : cases) {
        const TimelineNormalizedRect r = recognizedTextRegion(c.box);
        // The tolerance absorbs rounding in sums of decimal fractions, which doubles can't hold
        // exactly.
        EXPECT_NEAR(r.x, c.expected.x, 1e-9) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 1e-9) << c.name;
        EXPECT_NEAR(r.width, c.expected.width, 1e-9) << c.name;
        EXPECT_NEAR(r.height, c.expected.height, 1e-9) << c.name;
    }
}

TEST(SensitiveTextTests, AddressAndPathTests) {
    struct Case {
        const char* text;
        bool url;
        bool authentication;
        bool path;
    };
    const Case cases[] = {
        {"https://example.com", true, false, false},
        {"HTTPS://Example.com/OAuth/authorize", true, true, false},
        {"Visit us at example.com.", false, false, false},
        {"example.com", false, false, false},
        {"www.example.com", true, false, false},
        {"example.com/path", true, false, false},
        {"https://app.test/cb?code=abc123", true, true, false},
        {"https://app.test/cb?code=", true, false, false},
        {"https://app.test/auth/callback", true, true, false},
        {"https://app.test/x?page=2&token=zzz", true, true, false},
        {"~/projects/app", false, false, true},
        {"./run", false, false, true},
        {"../x", false, false, true},
        {"src/main", false, false, false},
        {"src/main/app", false, false, true},
        {"src/my app/x", false, false, false},
        {"C:\\Users\\me", false, false, true},
        {"a\\", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looksLikeURL(c.text), c.url) << c.text;
        EXPECT_EQ(looksLikeAuthenticationURL(c.text), c.authentication) << c.text;
        EXPECT_EQ(looksLikeFilePath(c.text), c.path) << c.text;
    }
}

TEST(SensitiveTextTests, EntropyInBitsPerCharacter) {
    struct Case {
        std::string text;
        double bits;
    };
    // "abab" has two characters at probability 1/2, giving 1 bit; "abcd" has four at 1/4, giving
    // 2. Empty text must give 0 rather than a division by zero.
    const Case cases[] = {
        {"", 0.0},
        {"aaaa", 0.0},
        {"abab", 1.0},
        {"abcd", 2.0},
        // Composed and decomposed forms of one letter are one character.
        {"\u00e9e\u0301", 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(shannonEntropy(c.text), c.bits) << c.text;
}

}  // namespace vexelo::sensitive_text_tests
