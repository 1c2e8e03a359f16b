#pragma once

// Decoding a document whose root object holds a few very large arrays (an hour of pointer
// samples) without the tree of the whole text: each element of those arrays is parsed into a
// small tree of its own, decoded with its type's coder and dropped, so the peak is the text and
// the values, not the text, the tree and the values.
//
// Documents decode to exactly what decodeJSONText gives, value or error. When the text is
// malformed or a streamed element does not decode, the whole tree is decoded after all: an error
// is rare, and only the tree decoder knows which failure a document reports first (fields in
// table order, wherever they sit in the text).

#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

// The elements of one array of the root object, handed over one at a time.
class JSONArrayStream {
public:
    explicit JSONArrayStream(std::string_view key) : m_key(key) {}
    virtual ~JSONArrayStream();

    std::string_view key() const { return m_key; }
    // Whether the document's last value under the key was an array, streamed here.
    bool streamed() const { return m_streamed; }

    // The key's value is an array; a key given twice replaces what its first value held.
    void begin();
    // The key's last value is not an array: the tree's decoding of it stands.
    void discard();
    // Decodes one element; throws DecodingError when it does not decode.
    virtual void element(const JSONReader& element) = 0;

protected:
    virtual void clear() = 0;

private:
    std::string_view m_key;
    bool m_streamed = false;
};

// Parses `text`, handing every element of the root object's arrays named by `streams` to its
// stream as soon as it is complete. Gives the root object with everything else, each streamed
// array left empty in it; nothing when the text is not an object, is malformed, or an element
// does not decode.
std::optional<JSON> parseJSONTextStreamingArrays(std::string_view text,
                                                 std::span<JSONArrayStream* const> streams);

namespace coding_detail {

template <class M>
struct StreamedArray;
template <class E>
struct StreamedArray<std::vector<E>> {
    using Element = E;
};
template <class E>
struct StreamedArray<std::optional<std::vector<E>>> {
    using Element = E;
};

template <class E>
class ArrayCollector final : public JSONArrayStream {
public:
    using JSONArrayStream::JSONArrayStream;
    void element(const JSONReader& element) override {
        values.push_back(decodeArrayElement<E>(element));
    }
    std::vector<E> values;

protected:
    void clear() override { values.clear(); }
};

// The key under which T's table reads `member`.
template <class T, class M>
std::string_view fieldKeyOf(M T::*member) {
    std::string_view key;
    T::codingFields([&](const auto&... f) {
        auto match = [&](const auto& field) {
            if constexpr (std::is_same_v<decltype(field.member), M T::*>)
                if (field.member == member) key = field.key;
        };
        (match(f), ...);
    });
    return key;
}

}  // namespace coding_detail

// T decoded from `text` as decodeJSONText<T> decodes it, the root object's arrays `members`
// (vectors or optional vectors in T's table) element by element. T's defaults must not read
// those members: while the rest decodes they are still empty.
template <class T, class... M>
T decodeJSONTextStreamingArrays(std::string_view text, M T::*... members) {
    static_assert(
        !requires(T & t) { T::didDecode(t); },
        "a type that checks itself after decoding sees its streamed arrays empty");
    std::tuple<coding_detail::ArrayCollector<typename coding_detail::StreamedArray<M>::Element>...>
        collectors{coding_detail::fieldKeyOf(members)...};
    return std::apply(
        [&](auto&... collector) {
            JSONArrayStream* const streams[] = {&collector...};
            std::optional<JSON> rest = parseJSONTextStreamingArrays(text, streams);
            if (!rest) return decodeJSONText<T>(text);
            // Every streamed element decoded, so the first failure here is the whole tree's.
            T out = decodeJSON<T>(*rest);
            rest.reset();
            auto take = [&](auto member, auto& from) {
                if (from.streamed()) out.*member = std::move(from.values);
            };
            (take(members, collector), ...);
            return out;
        },
        collectors);
}

}  // namespace vexelo
