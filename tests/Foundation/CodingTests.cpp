/*
 * Checks how records are turned into JSON and back, and how they hash. Each sample type lists its
 * fields once in codingFields, and decodeFields, encodeFields, writeFields and hashFields all walk
 * that table, so a change to one policy shows up in several tests. Encoding has two routes, a JSON
 * tree and a direct text writer, and the tests hold their output against each other. Failures are
 * compared by kind and by the path to the bad value, not just by the fact that something was
 * thrown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {
namespace {

// deepBlue has a raw value that differs from its name, so the tests can tell which of the two is
// being matched.
enum class Tint { red, deepBlue };

}  // namespace

// A specialization has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed before it and opened again afterwards.
template <>
struct EnumTraits<Tint> {
    static constexpr std::string_view name = "Tint";
    // The order here is also the order that allCases returns.
    static constexpr EnumCase<Tint> cases[] = {{Tint::red, "red"}, {Tint::deepBlue, "deep_blue"}};
};

namespace {

// Offers toJSON but no writeJSON, so even the direct text route has to build a tree for it.
struct Inner {
    int count = 0;
    bool operator==(const Inner&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit) {
        visit(required("count", &Inner::count));
    }
    static Inner fromJSON(const JSONReader& r) { return decodeFields<Inner>(r); }
    JSON toJSON() const { return encodeFields(*this); }
    void hashInto(Hasher& h) const { hashFields(h, *this); }
};

// One field of every policy.
struct Sample {
    Uuid id;
    double start = 0;
    std::optional<std::string> title;
    // Starts at 0 while the decoding default is 0.5, so a default that is not applied cannot go
    // unnoticed.
    double volume = 0;
    double end = 0;
    Tint tint = Tint::red;
    std::vector<Inner> inners;
    bool operator==(const Sample&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit) {
        // The order of this table matters for decoding: the default of end reads start, so start
        // has to be filled first. With start 2 and no end key, end becomes 3. The legacy name
        // startTime is a fallback for reading and is not written.
        visit(required("id", &Sample::id), required("start", &Sample::start).legacy("startTime"),
              optional("title", &Sample::title), defaulted("volume", &Sample::volume, 0.5),
              // A default that depends on an earlier key.
              defaulted("end", &Sample::end, [](const Sample& s) { return s.start + 1; }),
              defaulted("tint", &Sample::tint, Tint::red),
              defaulted("inners", &Sample::inners, std::vector<Inner>{}));
    }
    static Sample fromJSON(const JSONReader& r) { return decodeFields<Sample>(r); }
    JSON toJSON() const { return encodeFields(*this); }
    void hashInto(Hasher& h) const { hashFields(h, *this); }
};

// A lenient settings record: every key optional, filled from the shared default.
struct Settings {
    // Both members start with values other than those in defaultValue, so a field that was not
    // filled from there stands out.
    double size = 0;
    bool enabled = false;
    bool operator==(const Settings&) const = default;

    static const Settings& defaultValue() {
        // Built on the first call and then shared, so the returned reference stays valid for later
        // callers.
        static const Settings value{42, true};
        return value;
    }
    template <class Visit>
    static void codingFields(Visit&& visit) {
        // A key that is missing or null takes the same member of defaultValue instead of failing.
        visit(lenient("size", &Settings::size), lenient("enabled", &Settings::enabled));
    }
    static Settings fromJSON(const JSONReader& r) { return decodeFields<Settings>(r); }
    JSON toJSON() const { return encodeFields(*this); }
};

constexpr const char* idText = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

Sample decodeSample(const std::string& text) {
    return decodeJSONText<Sample>(text);
}

TEST(Coding, FieldPoliciesDecode) {
    Sample s =
        decodeSample(std::string(R"({"id":")") + idText + R"(","startTime":2,"title":null})");
    EXPECT_EQ(s.id.uuidString(), idText);
    EXPECT_EQ(s.start, 2);     // legacy key read
    EXPECT_FALSE(s.title);     // null is absent
    EXPECT_EQ(s.volume, 0.5);  // default
    EXPECT_EQ(s.end, 3);       // default from an earlier key
    EXPECT_EQ(s.tint, Tint::red);

    // Gives a value for each defaulted field, so no default may replace it. The unknown key extra
    // is ignored.
    Sample t = decodeSample(
        std::string(R"({"id":")") + idText +
        R"(","start":1,"startTime":9,"volume":0.25,"end":7,"tint":"deep_blue","inners":[{"count":3}],"extra":1})");
    EXPECT_EQ(t.start, 1);  // the current key wins over the legacy one
    EXPECT_EQ(t.volume, 0.25);
    EXPECT_EQ(t.end, 7);
    EXPECT_EQ(t.tint, Tint::deepBlue);
    ASSERT_EQ(t.inners.size(), 1u);
    EXPECT_EQ(t.inners[0].count, 3);
}

TEST(Coding, EncodeWritesEveryKeyButAbsentOptionalsAndLegacy) {
    Sample s;
    s.id = *Uuid::fromString(idText);
    s.start = 1;
    s.end = 2;
    JSON j = encodeJSON(s);
    EXPECT_FALSE(j.contains("title"));
    EXPECT_FALSE(j.contains("startTime"));
    EXPECT_EQ(j["tint"], "red");
    EXPECT_EQ(j["id"], idText);
    // volume is 0 here and survives the round trip only because it is written. Had the key been
    // left out, decoding would have put in 0.5.
    EXPECT_EQ(decodeJSON<Sample>(j), s);
    s.title = "Intro";
    EXPECT_EQ(encodeJSON(s)["title"], "Intro");
}

TEST(Coding, LenientRecordsFillFromSharedDefault) {
    EXPECT_EQ(decodeJSONText<Settings>("{}"), Settings::defaultValue());
    // Filling goes field by field: the null size becomes 42, while the false that was given is
    // kept and not replaced by the default true.
    EXPECT_EQ(decodeJSONText<Settings>(R"({"size":null,"enabled":false})"), (Settings{42, false}));
    JSON j = encodeJSON(Settings::defaultValue());
    // Both keys are written although their values equal the defaults.
    EXPECT_EQ(j.size(), 2u);
}

struct BadCase {
    const char* name;
    std::string json;
    DecodingError::Kind kind;
    // Keys and array positions joined by dots, such as "inners.Index 1.count". It is empty when
    // the error belongs to the root.
    std::string path;
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class CodingErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(CodingErrors, KindAndPath) {
    const BadCase& c = GetParam();
    try {
        decodeSample(c.json);
        // Reached only if decoding succeeds. FAIL leaves the test by returning, so the catch below
        // does not see it.
        FAIL() << "decoded";
    } catch (const DecodingError& e) {
        // Compares names instead of enum values, so a mismatch prints readable kinds.
        EXPECT_EQ(decodingErrorKindName(e.kind), decodingErrorKindName(c.kind)) << e.what();
        EXPECT_EQ(codingPathText(e.codingPath), c.path) << e.what();
    }
}

// The rest has to be empty or begin with a comma, since it is placed right after the id's value.
std::string withId(const std::string& rest) {
    return std::string(R"({"id":")") + idText + "\"" + rest + "}";
}

// A missing key is reported at its container, so missingRequired has the root path, while a null
// value is reported at its own key. A wrong JSON type is typeMismatch, but a value of the right
// type that does not fit, such as 1.5 for an int or an unknown raw value, is dataCorrupted. The
// case names become part of the test names, so they must be unique and free of spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, CodingErrors,
    ::testing::Values(BadCase{"missingRequired", withId(""), DecodingError::Kind::keyNotFound, ""},
                      BadCase{"nullRequired", withId(R"(,"start":null)"),
                              DecodingError::Kind::valueNotFound, "start"},
                      BadCase{"boolIsNotANumber", withId(R"(,"start":true)"),
                              DecodingError::Kind::typeMismatch, "start"},
                      BadCase{"stringIsNotANumber", withId(R"(,"start":"1")"),
                              DecodingError::Kind::typeMismatch, "start"},
                      BadCase{"badUuid", R"({"id":"nope","start":1})",
                              DecodingError::Kind::dataCorrupted, "id"},
                      BadCase{"enumCaseSensitive", withId(R"(,"start":1,"tint":"Red")"),
                              DecodingError::Kind::dataCorrupted, "tint"},
                      BadCase{"enumCaseName", withId(R"(,"start":1,"tint":"deepBlue")"),
                              DecodingError::Kind::dataCorrupted, "tint"},
                      BadCase{"elementFailsTheArray",
                              withId(R"(,"start":1,"inners":[{"count":1},{"count":1.5}])"),
                              DecodingError::Kind::dataCorrupted, "inners.Index 1.count"},
                      BadCase{"nullElement", withId(R"(,"start":1,"inners":[null])"),
                              DecodingError::Kind::valueNotFound, "inners.Index 0"},
                      BadCase{"elementNotObject", withId(R"(,"start":1,"inners":[3])"),
                              DecodingError::Kind::typeMismatch, "inners.Index 0"},
                      BadCase{"arrayIsNotObject", "[]", DecodingError::Kind::typeMismatch, ""},
                      BadCase{"notJSON", "{", DecodingError::Kind::dataCorrupted, ""},
                      BadCase{"optionalWrongType", withId(R"(,"start":1,"title":5)"),
                              DecodingError::Kind::typeMismatch, "title"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Coding, IntegersAreExact) {
    struct Row {
        const char* json;
        bool ok;
        // Read only for rows with ok set; the 0 in the other rows is a filler.
        std::int64_t value;
    };
    // The limits of int pass and their neighbours one step beyond fail, so nothing wraps around.
    // 3.0 is accepted because its value is whole, while true and a quoted 1 are not numbers.
    const Row rows[] = {
        {"0", true, 0},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483647", true, std::numeric_limits<int>::max()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"18446744073709551615", false, 0},
        {"3.0", true, 3},
        {"1.5", false, 0},
        {"1e300", false, 0},
        {"true", false, 0},
        {"\"1\"", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        if (r.ok) {
            EXPECT_EQ(decodeJSONText<int>(r.json), r.value);
        } else {
            EXPECT_THROW(decodeJSONText<int>(r.json), DecodingError);
        }
    }
    // The same digits fail as int above, so the range follows the requested type.
    EXPECT_EQ(decodeJSONText<std::int64_t>("2147483648"), 2147483648);
    // Looks at the kind alone; the 1.5 row above already requires that it throws.
    try {
        decodeJSONText<int>("1.5");
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, DecodingError::Kind::dataCorrupted);
    }
}

TEST(Coding, NonFiniteDoublesHaveNoJSONForm) {
    Sample s;
    s.start = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(encodeJSON(s), EncodingError);
    s.start = -std::numeric_limits<double>::infinity();
    EXPECT_THROW(encodeJSON(s), EncodingError);
}

// Fields listed out of key order, one of them only read, and every kind of coder.
struct Written {
    // The slash shows whether a printer escapes it; the wire text below expects it unescaped.
    std::string zeta = "z/a";
    std::int64_t alpha = -7;
    std::optional<double> missing;
    std::optional<std::string> present = "p";
    float ratio = 0.9f;
    Tint tint = Tint::deepBlue;
    std::vector<Inner> inners{{1}, {2}};
    CowVector<Inner> cowInners{std::vector<Inner>{{3}}};
    // A null inside an array has to be kept, unlike an absent optional field, whose key is left
    // out.
    CowArray<std::optional<int>> holes{std::vector<std::optional<int>>{1, std::nullopt}};
    std::map<std::string, double> byName{{"b", 2.5}, {"a", 1e-9}, {"B", 3}};
    JSON extra = {{"y", 1}, {"x", {true, nullptr}}};
    Date at{12.25};
    Sample sample{.id = *Uuid::fromString(idText), .title = std::nullopt};
    // Shares the key alpha with the field above. Being read-only it stays out of the output, where
    // the key would otherwise appear twice.
    int legacyAlpha = 4;

    template <class Visit>
    static void codingFields(Visit&& visit) {
        using W = Written;
        visit(required("zeta", &W::zeta), required("alpha", &W::alpha),
              optional("missing", &W::missing), optional("present", &W::present),
              required("ratio", &W::ratio), required("tint", &W::tint),
              required("inners", &W::inners), required("cowInners", &W::cowInners),
              required("holes", &W::holes), required("byName", &W::byName),
              required("extra", &W::extra), required("at", &W::at), required("sample", &W::sample),
              required("alpha", &W::legacyAlpha).readOnly());
    }
    static Written fromJSON(const JSONReader& r) { return decodeFields<Written>(r); }
    JSON toJSON() const { return encodeFields(*this); }
    // Makes the type print straight from its field table, without a tree in between.
    void writeJSON(JSONTextWriter& w) const { writeFields(w, *this); }
};

TEST(Coding, TheWriterPrintsWhatTheTreePrints) {
    JSONTextWriter::Options checked;
    // The table lists zeta before alpha while the tree sorts its keys, so the writer has to
    // reorder fields to match.
    checked.checksKeyOrder = true;
    Written w;
    EXPECT_EQ(packageJSONTextOf(w, checked), packageJSONText(encodeJSON(w)));
    // The second round swaps the optionals, one now present and one absent, and empties an array
    // to cover its bracket form.
    w.missing = 0.1;
    w.present.reset();
    w.inners.clear();
    EXPECT_EQ(packageJSONTextOf(w, checked), packageJSONText(encodeJSON(w)));
    // A list at the root takes the records one level deeper than before.
    EXPECT_EQ(packageJSONTextOf(std::vector<Written>{w, w}, checked),
              packageJSONText(encodeJSON(std::vector<Written>{w, w})));

    // Non-finite numbers fail with the tree's text.
    for (auto spoil : {+[](Written& x) { x.ratio = std::numeric_limits<float>::infinity(); },
                       +[](Written& x) { x.missing = std::nan(""); },
                       +[](Written& x) { x.at.timeIntervalSinceReferenceDate = -INFINITY; }}) {
        // A fresh record for each round, so exactly one value in it is non-finite.
        Written bad;
        spoil(bad);
        std::string treeText, writerText;
        try {
            encodeJSON(bad);
        } catch (const EncodingError& e) {
            treeText = e.what();
        }
        try {
            packageJSONTextOf(bad);
        } catch (const EncodingError& e) {
            writerText = e.what();
        }
        // If neither route threw, both texts would be empty and equal. This check keeps that from
        // passing as a match.
        EXPECT_FALSE(treeText.empty());
        EXPECT_EQ(writerText, treeText);
    }
}

TEST(Coding, WireTextKeepsEachTablesOrderOnOneLine) {
    Written w;
    w.byName = {{"b", 2.5}};
    // A type that only builds a tree (Sample, Inner) prints it as the tree sorts it.
    EXPECT_EQ(wireJSONText(w),
              R"({"zeta":"z/a","alpha":-7,"present":"p","ratio":0.9,"tint":"deep_blue",)"
              R"("inners":[{"count":1},{"count":2}],"cowInners":[{"count":3}],"holes":[1,null],)"
              R"("byName":{"b":2.5},"extra":{"x":[true,null],"y":1},"at":12.25,)"
              R"("sample":{"end":0.0,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","inners":[],)"
              R"("start":0.0,"tint":"red","volume":0.0}})");
    // Compares values regardless of key order. It also needs the tree to hold 0.9 for ratio, since
    // that is what the text parses to.
    EXPECT_EQ(JSON::parse(wireJSONText(w)), w.toJSON());
}

TEST(Coding, FloatsAreThirtyTwoBit) {
    EXPECT_EQ(decodeJSONText<float>("0.9"), 0.9f);
    EXPECT_EQ(encodeJSON(0.9f).dump(), "0.9");
    // The largest float is about 3.4e38, so 1e39 has to fail instead of turning into infinity.
    EXPECT_THROW(decodeJSONText<float>("1e39"), DecodingError);
    EXPECT_THROW(decodeJSONText<float>("true"), DecodingError);
    EXPECT_THROW(encodeJSON(std::numeric_limits<float>::infinity()), EncodingError);
}

TEST(Coding, NumbersBeyondDoubleAreCorruptData) {
    try {
        // Beyond the largest double, about 1.8e308. The text is well-formed JSON, but its value
        // cannot be held.
        decodeJSONText<double>("1e400");
        FAIL() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, DecodingError::Kind::dataCorrupted);
    }
}

TEST(Coding, EnumRawValues) {
    EXPECT_EQ(rawValue(Tint::deepBlue), "deep_blue");
    EXPECT_EQ(enumFromRawValue<Tint>("deep_blue"), Tint::deepBlue);
    // Raw values are matched with their exact case.
    EXPECT_FALSE(enumFromRawValue<Tint>("DEEP_BLUE"));
    EXPECT_EQ(allCases<Tint>(), (std::vector<Tint>{Tint::red, Tint::deepBlue}));
}

// A union in the one-member "_0" form.
struct Named {
    // The position of each alternative has to match the names given in fromJSON: 0 is clip with a
    // Uuid, 1 is label with a string. Reordering one without the other would decode the wrong
    // type.
    std::variant<Uuid, std::string> value;
    static Named fromJSON(const JSONReader& r) {
        // The helper picks the one known key and passes its index together with a reader for the
        // value under "_0".
        return decodeSingleValueCase(r, {"clip", "label"}, "Named",
                                     [](std::size_t index, const JSONReader& carried) {
                                         if (index == 0) return Named{carried.decode<Uuid>()};
                                         return Named{carried.decode<std::string>()};
                                     });
    }
    JSON toJSON() const {
        if (value.index() == 0)
            return encodeSingleValueCase("clip", std::get<0>(value).uuidString());
        return encodeSingleValueCase("label", std::get<1>(value));
    }
};

TEST(Coding, SingleValueUnionForm) {
    // The unknown keys x and other are ignored at both levels, and encoding does not bring them
    // back.
    Named n = decodeJSONText<Named>(std::string(R"({"clip":{"_0":")") + idText +
                                    R"(","x":1},"other":2})");
    EXPECT_EQ(std::get<0>(n.value).uuidString(), idText);
    EXPECT_EQ(encodeJSON(n).dump(), std::string(R"({"clip":{"_0":")") + idText + R"("}})");

    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
        // A null pointer means that the text is not compared for this row.
        const char* description;
    };
    // Only known names count toward the one expected key. The empty object has none, clip with
    // label has two, and Clip with a capital is unknown and leaves none. Once a name is chosen,
    // the path begins with it.
    const Row rows[] = {
        {"{}", DecodingError::Kind::typeMismatch, "",
         "Invalid number of keys found, expected one."},
        {R"({"clip":{"_0":"x"},"label":{"_0":"y"}})", DecodingError::Kind::typeMismatch, "",
         "Invalid number of keys found, expected one."},
        {R"({"Clip":{"_0":"x"}})", DecodingError::Kind::typeMismatch, "",
         "Invalid number of keys found, expected one."},
        {R"({"label":{}})", DecodingError::Kind::keyNotFound, "label", nullptr},
        {R"({"label":null})", DecodingError::Kind::valueNotFound, "label", nullptr},
        {R"({"clip":{"_0":"x"}})", DecodingError::Kind::dataCorrupted, "clip._0", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        try {
            decodeJSONText<Named>(r.json);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, r.kind) << e.what();
            EXPECT_EQ(codingPathText(e.codingPath), r.path);
            if (r.description) {
                EXPECT_EQ(e.debugDescription, r.description);
            }
        }
    }
}

TEST(Coding, HashingFollowsEquality) {
    Sample a;
    a.id = *Uuid::fromString(idText);
    Sample b = a;
    // 0.0 and -0.0 compare equal but have different bits, so hashing the raw bytes would give
    // equal records different hashes.
    b.start = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    b.title = "";
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));  // a present empty title is fed as present
    Sample n = a;
    n.start = std::nan("");
    // NaN is not equal to itself, and the defaulted comparison carries that over to the whole
    // record.
    EXPECT_NE(n, n);
}

TEST(Coding, ShortestDecimalText) {
    // Whole numbers keep a ".0", so the text still reads as a floating-point value, and negative
    // zero keeps its sign.
    EXPECT_EQ(shortestDecimalText(2), "2.0");
    EXPECT_EQ(shortestDecimalText(3.5), "3.5");
    EXPECT_EQ(shortestDecimalText(0.1), "0.1");
    EXPECT_EQ(shortestDecimalText(-0.0), "-0.0");
}

TEST(Coding, DictionariesAndOptionalsAtTheRoot) {
    auto m = decodeJSONText<std::map<std::string, double>>(R"({"a":1,"b":2.5})");
    EXPECT_EQ(m.at("b"), 2.5);
    using Map = std::map<std::string, double>;
    // The map's values are not optional, so a null is an error and not a skipped entry.
    EXPECT_THROW(decodeJSONText<Map>(R"({"a":null})"), DecodingError);
    EXPECT_THROW(decodeJSONText<double>("null"), DecodingError);
}

}  // namespace
}  // namespace vexelo
