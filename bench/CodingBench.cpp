// Decoding one hour of pointer-sample-like records (60 a second) through the coding layer,
// against a bare parse of the same text.

#include <cstdio>
#include <random>

#include "BenchUtil.h"
#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

// main casts i % 3 to this type, so the values have to stay contiguous from 0.
enum class PointerKind { arrow, ibeam, pointingHand };

template <>
struct EnumTraits<PointerKind> {
    static constexpr std::string_view name = "PointerKind";
    // These strings stand for the cases in the JSON text; pointingHand is the one spelled
    // differently from its enumerator.
    static constexpr EnumCase<PointerKind> cases[] = {{PointerKind::arrow, "arrow"},
                                                      {PointerKind::ibeam, "ibeam"},
                                                      {PointerKind::pointingHand, "pointing_hand"}};
};

// main fills this by position in braces, so reordering the members would change what each value
// means.
struct PointerSample {
    double t = 0, x = 0, y = 0;
    bool isActive = false;
    PointerKind kind = PointerKind::arrow;
    std::optional<double> pressure;

    template <class Visit>
    static void codingFields(Visit&& visit) {
        // The fallbacks given here match the member initialisers above; keep the two in step.
        visit(required("t", &PointerSample::t), required("x", &PointerSample::x),
              required("y", &PointerSample::y),
              defaulted("isActive", &PointerSample::isActive, false),
              defaulted("kind", &PointerSample::kind, PointerKind::arrow),
              optional("pressure", &PointerSample::pressure));
    }
    static PointerSample fromJSON(const JSONReader& r) { return decodeFields<PointerSample>(r); }
    JSON toJSON() const { return encodeFields(*this); }
};

}  // namespace vexelo

int main() {
    using namespace vexelo;
    constexpr int count = 216000;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 1);
    std::vector<PointerSample> samples;
    samples.reserve(count);
    // 216,000 records at 60 a second make 3600 seconds, the last at 215,999 / 60 = 3599.98. Every
    // seventh record is active, and pressure stays empty throughout.
    for (int i = 0; i < count; ++i)
        samples.push_back({i / 60.0, pos(rng), pos(rng), i % 7 == 0,
                           static_cast<PointerKind>(i % 3), std::nullopt});
    std::string text = encodeJSON(samples).dump();

    double parse = bench::bestSeconds(5, [&] { bench::keep(JSON::parse(text)); });
    // Decoding starts from the text, so this time includes a parse, which the subtraction below
    // takes out again. With a parse of 100 ms and a decode of 250 ms, the layer alone is 150 ms
    // and the ratio 2.50.
    double decode = bench::bestSeconds(
        5, [&] { bench::keep(decodeJSONText<std::vector<PointerSample>>(text)); });
    double decodeOnly = decode - parse;
    std::printf("records: %d, text: %.1f MB\n", count, text.size() / 1e6);
    std::printf("bare nlohmann::json::parse:   %8.1f ms\n", parse * 1e3);
    std::printf("parse + coding-layer decode:  %8.1f ms\n", decode * 1e3);
    std::printf("coding layer alone:           %8.1f ms\n", decodeOnly * 1e3);
    std::printf("ratio to bare parse:          %8.2fx (goal: under 3x)\n", decode / parse);
}
