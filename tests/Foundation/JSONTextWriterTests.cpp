/*
 * Checks that the JSON writer gives byte for byte what the JSON tree's dump() prints, and fails
 * where it should. Most tests build a tree, write it both as single events and as one whole value,
 * and compare the two texts with dump(2) or dump(). Trees come from a seeded maker, so a seed in a
 * failure message is enough to build the same document again. Error tests go the other way: they
 * expect an EncodingError whose message holds the path to the bad value, or a std::logic_error for
 * keys in the wrong order. The last tests cover chunked output to a sink and a fixed package text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "Vexelo/Foundation/JSONTextWriter.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {
// Named apart: test files build together in batches.
namespace json_text_writer_tests {
namespace {

constexpr double positiveInfinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Turns the key order check on, so a helper that sends keys in the wrong order fails with an
// exception instead of quietly writing a text that differs.
JSONTextWriter::Options checkedKeys(JSONSlashStyle slashes = JSONSlashStyle::plain) {
    JSONTextWriter::Options options;
    options.slashes = slashes;
    options.checksKeyOrder = true;
    return options;
}

// Drives the writer through its events only, in the tree's (sorted) key order.
void writeEvents(JSONTextWriter& w, const JSON& j) {
    // The tree keeps signed, unsigned and floating numbers as separate kinds, and each goes to its
    // own overload. The largest uint64, 18446744073709551615, would come out as -1 if it were read
    // as int64.
    switch (j.type()) {
        case JSON::value_t::object:
            w.beginObject();
            // Members come in the tree's own sorted order, which is what lets this pass a writer
            // that checks key order.
            for (const auto& [k, v] : j.items()) {
                w.key(k);
                writeEvents(w, v);
            }
            w.endObject();
            return;
        case JSON::value_t::array:
            w.beginArray();
            for (const JSON& e : j) writeEvents(w, e);
            w.endArray();
            return;
        case JSON::value_t::null:
            w.null();
            return;
        case JSON::value_t::boolean:
            w.value(j.get<bool>());
            return;
        case JSON::value_t::number_integer:
            w.value(j.get<std::int64_t>());
            return;
        case JSON::value_t::number_unsigned:
            w.value(j.get<std::uint64_t>());
            return;
        case JSON::value_t::number_float:
            w.value(j.get<double>());
            return;
        case JSON::value_t::string:
            w.value(j.get_ref<const std::string&>());
            return;
        default:
            // Binary and discarded values end here. FAIL returns from this call only, so the
            // callers further up the recursion carry on and the test is marked as failed.
            FAIL() << "unexpected value kind";
    }
}

// Writes the tree event by event. An exception from the writer passes through to the caller, which
// the tests of bad text and non-finite numbers rely on.
std::string eventsText(const JSON& j, JSONSlashStyle slashes = JSONSlashStyle::plain) {
    std::string out;
    JSONTextWriter w(out, checkedKeys(slashes));
    writeEvents(w, j);
    // EXPECT is needed here, since ASSERT can only be used in a function that returns void. An
    // incomplete document is reported and the text is still returned for comparison.
    EXPECT_TRUE(w.isComplete());
    return out;
}

// Hands the whole tree to the writer in one call, so comparing it with eventsText shows that both
// routes give the same bytes. Callers may also pass a std::string, which turns into a JSON string
// on the way in.
std::string treeText(const JSON& j, JSONSlashStyle slashes = JSONSlashStyle::plain) {
    std::string out;
    JSONTextWriter w(out, checkedKeys(slashes));
    w.value(j);
    EXPECT_TRUE(w.isComplete());
    return out;
}

// The session file's form: the printed tree with every "/" escaped.
std::string slashEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Working on the printed text without parsing it is enough, because in JSON a "/" can only
        // stand inside a string. For example "x/y" becomes "x\/y", and a backslash before the
        // slash is already doubled by the printer.
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

// Copies the bits instead of casting a pointer, which would break the aliasing rules. Any pattern
// is accepted, including those of infinity and NaN, so callers that need a number to print must
// test it with std::isfinite.
double doubleFromBits(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Random documents made of the values that are hard to print alike.
class JSONTextWriterTreeMaker {
public:
    // The generator's sequence is fixed by the C++ standard, so equal seeds give equal documents.
    explicit JSONTextWriterTreeMaker(unsigned seed) : m_rng(seed) {}

    JSON tree(int depth) {
        // Kinds 7 and 8 are containers. Down to depth 3 the draw runs from 0 to 8; from depth 4 on
        // it runs from 0 to 5, which leaves null, booleans and numbers, so the recursion must end.
        int kind = pick(depth > 3 ? 6 : 9);
        if (kind == 7) {
            JSON o = JSON::object();
            // The right side is evaluated first, so the value is drawn before its key. Keys are
            // short and often repeat; a repeated key replaces the earlier member, and the object
            // may end up with fewer members than the count drawn.
            for (int n = pick(6); n > 0; --n) o[text(true)] = tree(depth + 1);
            return o;
        }
        if (kind == 8) {
            JSON a = JSON::array();
            // The count runs from 0 to 5, so empty arrays turn up as well; they print as [] with
            // no line break inside.
            for (int n = pick(6); n > 0; --n) a.push_back(tree(depth + 1));
            return a;
        }
        return leaf(kind);
    }

    // One draw in three takes any finite bit pattern, the others take a value from the table.
    double edgeDouble() {
        // The values sit around points where the printed form changes or precision ends. 1e-4
        // prints in fixed form and 1e-5 with an exponent, while 9007199254740993.0 is 2^53 + 1,
        // which a double cannot hold and which rounds to 2^53.
        static const double table[] = {0.0,
                                       -0.0,
                                       1e-320,
                                       -4.9e-324,
                                       2.2250738585072014e-308,
                                       1e308,
                                       std::numeric_limits<double>::max(),
                                       0.1,
                                       1.0 / 3.0,
                                       2.0 / 3.0,
                                       9007199254740992.0,
                                       9007199254740993.0,
                                       -9007199254740991.0,
                                       9223372036854775808.0,
                                       18446744073709551616.0,
                                       1e15,
                                       1e16,
                                       123456789012345.6,
                                       1e-4,
                                       1e-5,
                                       0.00012345,
                                       1e20,
                                       1e21,
                                       1e100,
                                       -1.5,
                                       3600.0,
                                       0.016666666666666666};
        if (pick(3) == 0) {
            double d;
            // Infinity and NaN take one bit pattern in 2048, so a second round is rare. They must
            // be left out because dump() prints them as null while the writer throws.
            do d = doubleFromBits(m_rng());
            while (!std::isfinite(d));
            return d;
        }
        return table[pick(int(std::size(table)))];
    }

    // Joins whole characters only, so the result is valid UTF-8 and dump() does not throw on it.
    // Keys get at most two pieces and values at most five; both may be empty.
    std::string text(bool isKey) {
        static const char* const pieces[] = {"a",    "b", "Z",    "/", "\"",           "\\",
                                             "\x7f", "é", "日本", "😀", "\xe2\x80\xa8", " ",
                                             "x/y",  ""};
        std::string s;
        for (int n = pick(isKey ? 3 : 6); n > 0; --n) {
            // A quarter of the pieces are control characters from 0 to 31. Zero is added as a
            // char, so it becomes part of the string and does not end it.
            if (pick(4) == 0)
                s += char(pick(0x20));  // every control character
            else
                s += pieces[pick(int(std::size(pieces)))];
        }
        return s;
    }

private:
    JSON leaf(int kind) {
        switch (kind) {
            case 0:
                return nullptr;
            case 1:
                return pick(2) == 0;
            case 2: {
                // Values around 2^53 show whether an integer takes a detour through double:
                // -(2^53) - 1 would then lose its last digit and print as -9007199254740992.
                static const std::int64_t ints[] = {0,
                                                    -1,
                                                    42,
                                                    (std::int64_t(1) << 53) - 1,
                                                    std::int64_t(1) << 53,
                                                    -(std::int64_t(1) << 53) - 1,
                                                    std::numeric_limits<std::int64_t>::max(),
                                                    std::numeric_limits<std::int64_t>::min()};
                return pick(2) == 0 ? JSON(ints[pick(int(std::size(ints)))])
                                    : JSON(std::int64_t(m_rng()));
            }
            case 3: {
                // 2^63 is one more than the largest int64, so it only prints correctly if the
                // unsigned kind is kept.
                static const std::uint64_t uints[] = {0u, std::uint64_t(1) << 63,
                                                      std::numeric_limits<std::uint64_t>::max()};
                return pick(2) == 0 ? JSON(uints[pick(int(std::size(uints)))]) : JSON(m_rng());
            }
            // Two kinds lead to doubles, so they come up twice as often as each other leaf kind.
            case 4:
            case 5:
                return edgeDouble();
            default:
                return text(false);
        }
    }

    // Gives a number from 0 to n - 1. n must be greater than zero, as it is the divisor; the
    // slight bias of the remainder does not matter for making test data.
    int pick(int n) { return int(m_rng() % std::uint64_t(n)); }

    std::mt19937_64 m_rng;
};

// Each document is written four times, by events and as a tree, in both slash styles. ASSERT stops
// at the first seed that differs, so one fault does not print hundreds of long documents.
TEST(JSONTextWriterTest, RandomDocumentsPrintAsTheTreePrinterPrintsThem) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        JSONTextWriterTreeMaker maker(seed);
        const JSON doc = maker.tree(0);
        const std::string printed = doc.dump(2);
        ASSERT_EQ(eventsText(doc), printed) << "seed " << seed;
        ASSERT_EQ(treeText(doc), printed) << "seed " << seed;
        // The printer has no style that escapes slashes, so the expected text is made from its
        // plain output.
        ASSERT_EQ(eventsText(doc, JSONSlashStyle::escaped), slashEscaped(printed))
            << "seed " << seed;
        ASSERT_EQ(treeText(doc, JSONSlashStyle::escaped), slashEscaped(printed)) << "seed " << seed;
    }
}

TEST(JSONTextWriterTest, WireLinesPrintAsTheCompactTreeAndKeepKeysAsWritten) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        JSONTextWriterTreeMaker maker(seed);
        const JSON doc = maker.tree(0);
        JSONTextWriter::Options options = JSONTextWriter::wireLine();
        options.checksKeyOrder = true;
        std::string events;
        JSONTextWriter w(events, options);
        writeEvents(w, doc);
        // dump() without an indent prints on one line with no spaces after commas and colons,
        // which is the layout wireLine() has to match.
        ASSERT_EQ(events, doc.dump()) << "seed " << seed;
        std::string tree;
        JSONTextWriter t(tree, options);
        t.value(doc);
        ASSERT_EQ(tree, doc.dump()) << "seed " << seed;
    }
    // A record's own order stands, even with the order check on.
    JSONTextWriter::Options options = JSONTextWriter::wireLine();
    options.checksKeyOrder = true;
    std::string out;
    JSONTextWriter w(out, options);
    w.beginObject();
    // The comma operator runs the calls from left to right, so the events arrive in the order they
    // are read here. "z" before "a" would be refused by the pretty layout with the same check on.
    w.key("z"), w.beginArray(), w.value(1.0), w.beginObject(), w.endObject(), w.endArray();
    w.key("a"), w.value("x");
    w.endObject();
    EXPECT_EQ(out, R"({"z":[1.0,{}],"a":"x"})");
}

// The same random subtree is written at two depths in one document, once inside an array in a
// member and once directly as a member. Its lines must start from the writer's current depth each
// time, not from zero.
TEST(JSONTextWriterTest, SubtreeWrittenAtDepthIndentsLikeThePrintedWhole) {
    JSONTextWriterTreeMaker maker(99);
    for (int i = 0; i < 50; ++i) {
        // Starting at depth 1 makes the subtree one level shallower than a full document.
        const JSON inner = maker.tree(1);
        std::string out;
        JSONTextWriter w(out, checkedKeys());
        w.beginObject();
        w.key("a");
        w.beginArray();
        w.value(1);
        w.value(inner);
        w.endArray();
        w.key("b");
        w.value(inner);
        w.endObject();
        // The braces form an object because each inner list is a pair that starts with a string.
        // {1, inner} starts with a number and so becomes an array.
        EXPECT_EQ(out, (JSON{{"a", {1, inner}}, {"b", inner}}).dump(2));
    }
}

TEST(JSONTextWriterTest, NumbersTakeTheTreePrintersForms) {
    // Rows with a fixed text pin the printer as well as the writer, so a change in how the library
    // prints numbers shows up here even when both still agree.
    struct Row {
        const char* name;
        JSON number;
        const char* expected;  // nullptr: as printed, with no fixed text here
    };
    const Row rows[] = {
        {"zero", 0.0, "0.0"},
        {"negative zero", -0.0, "-0.0"},
        {"integral double keeps a fraction", 2.0, "2.0"},
        {"large integral double", 1e15, "1e+15"},
        {"exponent above", 1e20, "1e+20"},
        {"exponent below", 1e-5, "1e-05"},
        {"fixed below", 0.0001, "0.0001"},
        {"shortest tenth", 0.1, "0.1"},
        {"third", 1.0 / 3.0, "0.3333333333333333"},
        {"denormal", 1e-320, nullptr},
        {"largest", std::numeric_limits<double>::max(), nullptr},
        {"2^53 + 1 as double", 9007199254740993.0, nullptr},
        {"int64 min", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {"int64 max", std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {"uint64 max", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {"negative int", -42, "-42"},
    };
    // The row's name is added to each failure, since the printed numbers alone would not tell
    // which case failed.
    for (const Row& row : rows) {
        const std::string printed = row.number.dump(2);
        EXPECT_EQ(treeText(row.number), printed) << row.name;
        EXPECT_EQ(eventsText(row.number), printed) << row.name;
        if (row.expected) {
            EXPECT_EQ(printed, row.expected) << row.name;
        }
    }

    // Narrow integer types, floats and the like write what the tree would hold for them.
    std::string out;
    // Without options the writer uses the same two-space layout, as the comparison with dump(2)
    // below requires.
    JSONTextWriter w(out);
    w.beginArray();
    // 'A' is written as the number 65, not as text, because the tree holds a char as an integer.
    // 0.9f is widened to double first and prints as 0.8999999761581421, not 0.9.
    w.value(short(-7)), w.value(7u), w.value(std::uint8_t(200)), w.value(0.9f), w.value('A');
    w.endArray();
    EXPECT_EQ(out, JSON::array({short(-7), 7u, std::uint8_t(200), 0.9f, 'A'}).dump(2));
}

// Random bit patterns reach all exponents evenly, where random values from a range would crowd
// near its upper end. The seed is fixed, so the index in a failure message finds the same number
// again.
TEST(JSONTextWriterTest, RandomDoublesPrintDigitForDigit) {
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 200000; ++i) {
        double d = doubleFromBits(rng());
        // About one pattern in 2048 is infinity or NaN, for which the writer throws.
        if (!std::isfinite(d)) continue;
        std::string out;
        JSONTextWriter w(out);
        w.value(d);
        ASSERT_EQ(out, JSON(d).dump()) << i;
    }
}

TEST(JSONTextWriterTest, EveryASCIICharacterEscapesAsPrinted) {
    for (int c = 0; c < 0x80; ++c) {
        // The character is added as a char, so c = 0 puts a real NUL in the middle of the string.
        // The brackets put plain text on both sides of it.
        const std::string s = std::string("<") + char(c) + ">";
        const std::string printed = JSON(s).dump(2);
        EXPECT_EQ(treeText(s), printed) << "character " << c;
        EXPECT_EQ(treeText(s, JSONSlashStyle::escaped), slashEscaped(printed)) << "character " << c;
        // The same rules hold for keys.
        const JSON keyed = {{s, 1}};
        EXPECT_EQ(eventsText(keyed), keyed.dump(2)) << "key character " << c;
    }
}

// Long text is scanned a word at a time; a character that needs care is found at any offset.
TEST(JSONTextWriterTest, LongTextEscapesEachCharacterAtEveryOffset) {
    // All of ASCII plus one character each of two, three and four bytes.
    std::vector<std::string> pieces;
    for (int c = 0; c < 0x80; ++c) pieces.push_back(std::string(1, char(c)));
    pieces.push_back("\xc3\xa9");
    pieces.push_back("\xe2\x82\xac");
    pieces.push_back("\xf0\x9f\x98\x80");
    for (const std::string& piece : pieces) {
        // Twenty letters and the piece fill more than two eight-byte words, so the piece meets
        // each offset in a word as well as the shorter rest at the end. A three-byte piece at
        // offset 6 covers bytes 6 to 8 and so crosses from one word into the next.
        for (std::size_t at = 0; at <= 20; ++at) {
            std::string s(20, 'a');
            s.insert(at, piece);
            const std::string printed = JSON(s).dump(2);
            // The first byte is shown as a number because many of the pieces cannot be read when
            // printed.
            ASSERT_EQ(treeText(s), printed) << int(piece[0]) << " at " << at;
            ASSERT_EQ(treeText(s, JSONSlashStyle::escaped), slashEscaped(printed))
                << int(piece[0]) << " at " << at;
        }
    }
    for (std::size_t at = 0; at <= 20; ++at) {
        std::string s(20, 'a');
        // A continuation byte with no lead byte before it must be found at each offset too, not
        // skipped as part of a plain run.
        s.insert(at, "\x80");
        std::string out;
        JSONTextWriter w(out);
        EXPECT_THROW(w.value(s), EncodingError) << "lone continuation at " << at;
    }
}

TEST(JSONTextWriterTest, TextThatIsNotUTF8FailsWhereThePrinterFails) {
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"lone continuation", "a\x80"},
        {"truncated at end", "ab\xc3"},
        {"truncated before ASCII", "\xe6\x97z"},
        {"overlong slash", "\xc0\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf"},
        {"surrogate", "\xed\xa0\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80"},
        {"invalid lead", "\xff"},
        {"five-byte lead", "\xf8\x88\x80\x80\x80"},
    };
    for (const Row& row : rows) {
        // Confirms first that the printer refuses the row, so the table cannot drift away from the
        // behaviour it is compared with.
        EXPECT_THROW((void)JSON(row.text).dump(2), JSON::type_error) << row.name;
        // The list under "items" holds the number 1 at index 0 and the object at index 1, which
        // gives the path items.Index 1.label.
        const JSON doc = {{"items", {1, {{"label", row.text}}}}};
        try {
            treeText(doc);
            // Reached only if nothing was thrown; without it a writer that accepted the bad text
            // would pass unnoticed.
            ADD_FAILURE() << row.name << ": written";
        } catch (const EncodingError& e) {
            EXPECT_STREQ(
                e.what(),
                "Unable to encode text that is not valid UTF-8 at \"items.Index 1.label\".")
                << row.name;
        }
        // A bad key names the object that holds it.
        const JSON keyed = {{"outer", {{row.text, 1}}}};
        try {
            eventsText(keyed);
            ADD_FAILURE() << row.name << ": key written";
        } catch (const EncodingError& e) {
            EXPECT_STREQ(e.what(), "Unable to encode text that is not valid UTF-8 at \"outer\".")
                << row.name;
        }
    }

    // Random bytes: the writer refuses exactly what the printer refuses, and agrees otherwise.
    std::mt19937 rng(5);
    // A small set of bytes makes both valid and almost valid sequences common; evenly drawn bytes
    // would mostly be refused at the first one.
    const unsigned char bytes[] = {'a',  0x7f, 0x80, 0xbf, 0xc2, 0xc0, 0xe0, 0xed,
                                   0xef, 0xf0, 0xf4, 0xf5, 0x9f, 0xa0, 0x8f, 0x90};
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        // Lengths run from 0 to 4, so the empty string and a full four-byte character can both
        // occur.
        for (int n = int(rng() % 5); n > 0; --n) s += char(bytes[rng() % std::size(bytes)]);
        std::string printed;
        bool printerRefuses = false;
        try {
            printed = JSON(s).dump(2);
        } catch (const JSON::type_error&) {
            printerRefuses = true;
        }
        std::string out;
        JSONTextWriter w(out);
        // Both directions are checked: refusing text that the printer accepts fails the test just
        // as accepting text that it refuses does.
        if (printerRefuses) {
            ASSERT_THROW(w.value(s), EncodingError) << i;
        } else {
            w.value(s);
            ASSERT_EQ(out, printed) << i;
        }
    }
}

// dump() prints non-finite numbers as null, so it cannot serve as the reference here. The package
// text function fails on them, and its message is compared instead.
TEST(JSONTextWriterTest, NonFiniteNumbersFailWithThePackageFilesMessageAndPath) {
    struct Row {
        const char* name;
        JSON doc;
        const char* message;
    };
    // A bad value at the root has the path ".". An empty key adds nothing to the path, not even a
    // dot, so {"": {"x": NaN}} is reported at "x".
    const Row rows[] = {
        {"root", notANumber, "Unable to encode a non-finite number at \".\"."},
        {"member",
         {{"a", 1}, {"b", positiveInfinity}},
         "Unable to encode a non-finite number at \"b\"."},
        {"nested",
         {{"a", {1, 2, {{"b", -positiveInfinity}}}}},
         "Unable to encode a non-finite number at \"a.Index 2.b\"."},
        {"array of arrays", JSON::array({JSON::array(), JSON::array({0.5, notANumber})}),
         "Unable to encode a non-finite number at \"Index 1.Index 1\"."},
        {"empty key",
         {{"", {{"x", notANumber}}}},
         "Unable to encode a non-finite number at \"x\"."},
    };
    for (const Row& row : rows) {
        // Today's package text is the reference for the message.
        try {
            packageJSONText(row.doc);
            ADD_FAILURE() << row.name << ": package text written";
        } catch (const EncodingError& e) {
            EXPECT_STREQ(e.what(), row.message) << row.name;
        }
        // Default arguments are lost when a function is called through a pointer, so the slash
        // style has to be passed.
        for (auto write : {&eventsText, &treeText}) {
            try {
                write(row.doc, JSONSlashStyle::plain);
                ADD_FAILURE() << row.name << ": written";
            } catch (const EncodingError& e) {
                EXPECT_STREQ(e.what(), row.message) << row.name;
            }
        }
    }
}

TEST(JSONTextWriterTest, KeysOutOfByteOrderAreRefusedWhenChecked) {
    struct Row {
        const char* name;
        std::vector<std::string> keys;
        bool inOrder;
    };
    // Keys compare as unsigned bytes: "Z" is 90 and "a" is 97, while the first byte of "\xc3\xa9"
    // is 195 and so comes after "z", which is 122. A comparison of signed chars would turn the
    // last two around.
    const Row rows[] = {
        {"ascending", {"a", "b", "c"}, true},
        {"upper case before lower", {"Z", "a"}, true},
        {"prefix first", {"a", "ab"}, true},
        {"non-ASCII after ASCII", {"z", "\xc3\xa9"}, true},
        {"empty key first", {"", "a"}, true},
        {"descending", {"b", "a"}, false},
        {"duplicate", {"a", "a"}, false},
        {"longer before its prefix", {"ab", "a"}, false},
        {"non-ASCII before ASCII", {"\xc3\xa9", "z"}, false},
    };
    for (const Row& row : rows) {
        std::string out;
        JSONTextWriter w(out, checkedKeys());
        w.beginObject();
        w.key("outer");
        w.beginObject();
        // Kept in a lambda so that the same calls can either be expected to throw as a whole or
        // run as they are.
        auto writeAll = [&] {
            for (const std::string& k : row.keys) {
                w.key(k);
                w.value(1);
            }
        };
        if (!row.inOrder) {
            EXPECT_THROW(writeAll(), std::logic_error) << row.name;
            // The writer is dropped with its objects still open; nothing is checked about the text
            // it holds after a refusal.
            continue;
        }
        writeAll();
        // In the row that ends with "\xc3\xa9", the next key "p" is smaller than the last inner
        // key. It is accepted only if closing the inner object drops that object's order.
        w.endObject();
        // Order starts afresh in each object.
        w.key("p");
        w.value(true);
        w.endObject();
        // The tree sorts its members itself, so the order in which they are added here does not
        // matter.
        JSON expected = {{"p", true}, {"outer", JSON::object()}};
        for (const std::string& k : row.keys) expected["outer"][k] = 1;
        EXPECT_EQ(out, expected.dump(2)) << row.name;
    }
}

TEST(JSONTextWriterTest, SinkGetsTheTextInChunks) {
    JSONTextWriterTreeMaker maker(7);
    JSON doc = JSON::array();
    while (doc.dump(2).size() < 4000) doc.push_back(maker.tree(1));
    constexpr std::size_t chunkBytes = 64;
    std::string buffer, received;
    std::vector<std::size_t> chunks;
    JSONTextWriter w(
        buffer, checkedKeys(),
        [&](std::string_view chunk) {
            // Copies the bytes during the call; a view kept for later could point into a buffer
            // that the writer has emptied and filled again.
            received += chunk;
            chunks.push_back(chunk.size());
        },
        chunkBytes);
    writeEvents(w, doc);
    // Sends what is left below the chunk size. Without this call the end of the text would stay in
    // the buffer and the comparison would fail.
    w.flush();
    EXPECT_EQ(received, doc.dump(2));
    EXPECT_TRUE(buffer.empty());
    // The text has at least 4000 bytes, so chunks near 64 bytes give far more than ten. This must
    // be an ASSERT, because pop_back on an empty vector is undefined.
    ASSERT_GT(chunks.size(), 10u);
    // The last chunk comes from flush and may be shorter than the limit, so it is left out of the
    // size check.
    chunks.pop_back();
    for (std::size_t size : chunks) EXPECT_GE(size, chunkBytes);
}

// A package file as it is saved today, byte for byte.
constexpr const char* savedPackage = R"({
  "chapters": [],
  "duration": 3600.0,
  "mediaLibrary": [
    {
      "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF",
      "relativePath": "media/Voice \"take 2\".m4a",
      "title": "Café — 日本"
    }
  ],
  "outPoint": 3599.75,
  "pointerSamples": [
    {
      "t": 0.016666666666666666,
      "x": 0.1,
      "y": 1e-05
    },
    {
      "t": 1e+20,
      "x": -0.0,
      "y": 0.3333333333333333
    }
  ],
  "settings": {},
  "tab": "a\tb\u0001",
  "volume": 1
})";

TEST(JSONTextWriterTest, SavedPackageFileIsReproducedByteForByte) {
    // Parsing keeps 3600.0 as a double and 1 as an integer, so the two can print in their
    // different forms again.
    const JSON doc = JSON::parse(savedPackage);
    // The package text ends with a line feed that the writer does not add itself, as the
    // comparison of the events below shows.
    ASSERT_EQ(packageJSONText(doc), std::string(savedPackage) + "\n");

    // The events a type's encoder would send, in its sorted key order.
    std::string out;
    JSONTextWriter w(out, checkedKeys());
    w.beginObject();
    w.key("chapters"), w.beginArray(), w.endArray();
    w.key("duration"), w.value(3600.0);
    w.key("mediaLibrary"), w.beginArray(), w.beginObject();
    // The three strings go in as a literal, a std::string and a std::string_view. A literal is the
    // delicate one: a const char* converts to bool more readily than to a string class, and would
    // then print as true.
    w.key("id"), w.value("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    w.key("relativePath"), w.value(std::string("media/Voice \"take 2\".m4a"));
    w.key("title"), w.value(std::string_view("Café — 日本"));
    w.endObject(), w.endArray();
    w.key("outPoint"), w.value(3599.75);
    w.key("pointerSamples"), w.beginArray();
    // Computed values stand in for the printed ones: 1.0 / 60.0 must come out as
    // 0.016666666666666666 and 1e-5 as 1e-05.
    for (auto [t, x, y] : {std::tuple{1.0 / 60.0, 0.1, 1e-5}, {1e20, -0.0, 1.0 / 3.0}}) {
        w.beginObject();
        w.key("t"), w.value(t), w.key("x"), w.value(x), w.key("y"), w.value(y);
        w.endObject();
    }
    w.endArray();
    w.key("settings"), w.beginObject(), w.endObject();
    w.key("tab"), w.value("a\tb\x01");
    w.key("volume"), w.value(1);
    w.endObject();
    EXPECT_TRUE(w.isComplete());
    EXPECT_EQ(out, savedPackage);

    // The session file's form escapes its slashes, and only those.
    EXPECT_EQ(treeText(doc, JSONSlashStyle::escaped), slashEscaped(savedPackage));
    // Compares with a text written out by hand, so that a mistake in slashEscaped cannot hide the
    // same mistake in the writer.
    EXPECT_NE(treeText(doc, JSONSlashStyle::escaped).find(R"("media\/Voice \"take 2\".m4a")"),
              std::string::npos);
}

}  // namespace
}  // namespace json_text_writer_tests
}  // namespace vexelo
