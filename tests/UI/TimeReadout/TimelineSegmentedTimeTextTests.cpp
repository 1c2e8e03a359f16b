/*
 * Checks the text side of the time readout: seconds to minutes, seconds and hundredths, typed text
 * back to seconds, and the spoken form. The first two tests walk tables of cases and print the
 * case's name on a mismatch. The third joins both directions: formatting drops digits, so the text
 * must read back as the time shown, not as the time put in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeText.h"

namespace vexelo {
namespace timeTextTests {

using Text = TimelineSegmentedTimeText;

struct FormatCase {
    const char* name;
    double seconds;
    const char* text;
};

TEST(TimelineSegmentedTimeText, FormatsMinutesSecondsAndHundredths) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rounding to milliseconds comes before the cut to hundredths: 59.999 is 59999 ms and keeps
    // 59.99, while 0.9999 rounds to 1000 ms and shows 1.00. The infinity row equals
    // 9223372036854775807 ms, the largest signed 64-bit number, cut the same way.
    const FormatCase cases[] = {
        {"zero", 0, "0:00.00"},
        {"a minute and a half-second", 75.5, "1:15.50"},
        {"hundredths are cut, not rounded up", 59.999, "0:59.99"},
        {"just below the hour", 3599.999, "59:59.99"},
        {"minutes grow past 59", 3600, "60:00.00"},
        {"negative shows zero", -3, "0:00.00"},
        {"not a number shows zero", nan, "0:00.00"},
        // Whole milliseconds first: 2.3 is stored as 2.29999..., which must not show .29.
        {"2.3 shows .30", 2.3, "0:02.30"},
        {"1.15 shows .15", 1.15, "0:01.15"},
        {"a typed 1:15.555 shows .55", 75.555, "1:15.55"},
        {"a sub-millisecond below a second rounds to it", 0.9999, "0:01.00"},
        {"infinity shows the largest time", std::numeric_limits<double>::infinity(),
         "153722867280912:55.80"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Text::formattedTime(c.seconds), c.text) << c.name;
    }
}

struct ParseCase {
    const char* name;
    const char* text;
    // Empty means the text is refused, which is not the same as a parsed 0.
    std::optional<double> seconds;
};

TEST(TimelineSegmentedTimeText, ParsesSecondsOrMinutesAndSeconds) {
    // The total is minutes times 60 plus seconds, and the seconds may pass 59: "1:75" gives 60 +
    // 75 = 135. A finite part can still overflow in the product: 1e307 minutes would be 6e308
    // seconds, past the largest double, so that text is refused.
    const ParseCase cases[] = {
        {"plain seconds", "90", 90},
        {"the display form", "1:15.50", 75.5},
        {"seconds past 59", "1:75", 135},
        {"fractional minutes", "1.5:0", 90},
        {"an exponent", "1e2", 100},
        {"a sign", "+5", 5},
        {"spaces and tabs around", " \t 1:15 \t", 75},
        {"a no-break space around", "\u00A01:15\u3000", 75},
        {"leading point", ".5", 0.5},
        {"zero", "0", 0},
        {"empty", "", std::nullopt},
        {"blank", "  \t ", std::nullopt},
        {"three pieces", "1:2:3", std::nullopt},
        {"empty minutes", ":30", std::nullopt},
        {"empty seconds", "1:", std::nullopt},
        {"negative seconds", "-1", std::nullopt},
        {"negative seconds after minutes", "1:-5", std::nullopt},
        {"negative minutes", "-1:5", std::nullopt},
        {"a blank after the colon", "1: 5", std::nullopt},
        {"a blank before the colon", "1 :5", std::nullopt},
        {"a word", "abc", std::nullopt},
        {"a number with a word", "12s", std::nullopt},
        {"a trailing line break", "12\n", std::nullopt},
        {"infinity", "inf", std::nullopt},
        {"an overflowing number", "1e400", std::nullopt},
        {"minutes that overflow the total", "1e307:0", std::nullopt},
        {"not a number", "nan", std::nullopt},
        {"two signs", "+-5", std::nullopt},
        {"two points", "1.2.3", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        // The accepted totals are exact in binary, so they are compared without a tolerance.
        EXPECT_EQ(Text::parsedTime(c.text), c.seconds) << c.name << ": '" << c.text << "'";
    }
}

TEST(TimelineSegmentedTimeText, TheDisplayTextReadsBackAsTheShownTime) {
    for (const double seconds :
         {0.0, 0.08, 1.0, 2.3, 59.999, 75.555, 3599.999, 3600.0, 86400.25, 123456.789}) {
        const std::string text = Text::formattedTime(seconds);
        const auto parsed = Text::parsedTime(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        // 75.555 becomes 75555 ms, then 7555.5, cut to 7555, so 75.55 is the time to read back.
        const double shown = std::floor(std::round(seconds * 1000) / 10) / 100;
        EXPECT_NEAR(*parsed, shown, 1e-9) << text;
    }
}

TEST(TimelineSegmentedTimeText, SpeaksTheTimeUnpaddedInPluralWords) {
    EXPECT_EQ(Text::accessibilityValueText(75.5), "1 minute 15 seconds 50 hundredths");
    // 61.01 holds one of each unit, which needs the singular words; zero takes the plural.
    EXPECT_EQ(Text::accessibilityValueText(61.01), "1 minute 1 second 1 hundredth");
    EXPECT_EQ(Text::accessibilityValueText(-2), "0 minutes 0 seconds 0 hundredths");
    EXPECT_EQ(Text::accessibilityValueText(2.3), "0 minutes 2 seconds 30 hundredths");
}

}  // namespace timeTextTests
}  // namespace vexelo
