#pragma once

// Value hashing: a type feeds its fields in declaration order into a Hasher. Which inputs are
// fed is fixed by each type; the mixing function is our own and never stored.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

class Hasher;

// Specialise for types hashed by other means than a member `hashInto(Hasher&) const`.
template <class T>
struct HashTraits;

template <class T>
concept HasHashInto = requires(const T& v, Hasher& h) {
    v.hashInto(h);
};

template <class T>
concept Hashable = HasHashInto<T> || requires(Hasher& h, const T& v) {
    HashTraits<T>::hashInto(h, v);
};

class Hasher {
public:
    Hasher() = default;
    // For telling apart values that compare equal: each -0 fed (the only double two equal values
    // can differ in, NaN never being equal) is noted in `negativeZeros` by its place among the
    // doubles fed. Values that compare equal have equal bits when their lists are equal.
    explicit Hasher(std::vector<std::uint32_t>* negativeZeros) : m_negativeZeros(negativeZeros) {}

    // Noted instead of a place where the order of the doubles fed is not fixed (an unordered set).
    static constexpr std::uint32_t unorderedNegativeZero = 0xFFFFFFFFu;

    void combineWord(std::uint64_t word) {
        m_state = mix(m_state ^ (word + 0x9E3779B97F4A7C15ull + (m_state << 6) + (m_state >> 2)));
    }

    void combine(bool v) { combineWord(v ? 1 : 2); }

    template <std::integral I>
    requires(!std::same_as<I, bool>) void combine(I v) {
        combineWord(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    }

    // -0 hashes like 0; every NaN alike.
    void combine(double v) {
        if (m_negativeZeros) {
            if (v == 0 && std::signbit(v)) m_negativeZeros->push_back(m_doublesFed);
            ++m_doublesFed;
        }
        if (v == 0) v = 0;
        if (v != v) {
            combineWord(0x7FF8000000000000ull);
            return;
        }
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        combineWord(bits);
    }
    void combine(float v) { combine(static_cast<double>(v)); }

    void combine(std::string_view s) {
        combineWord(s.size());
        combineWord(std::hash<std::string_view>{}(s));
    }
    void combine(const std::string& s) { combine(std::string_view(s)); }
    void combine(const char* s) { combine(std::string_view(s)); }

    template <RawValueEnum E>
    void combine(E v) {
        combine(rawValue(v));
    }

    // Enumerations without raw values hash by case.
    template <class E>
    requires(std::is_enum_v<E> && !RawValueEnum<E>) void combine(E v) {
        combine(static_cast<std::int64_t>(v));
    }

    template <class T>
    void combine(const std::optional<T>& v) {
        combine(v.has_value());
        if (v) combine(*v);
    }

    template <class T>
    void combine(const std::vector<T>& v) {
        combineWord(v.size());
        for (const auto& e : v) combine(e);
    }

    template <class K, class V>
    void combine(const std::map<K, V>& m) {
        combineWord(m.size());
        for (const auto& [k, v] : m) {
            combine(k);
            combine(v);
        }
    }

    template <class K>
    void combine(const std::set<K>& s) {
        combineWord(s.size());
        for (const auto& k : s) combine(k);
    }

    // Unordered sets hash alike whatever their iteration order.
    template <class K, class H, class Eq>
    void combine(const std::unordered_set<K, H, Eq>& s) {
        std::uint64_t sum = 0;
        std::vector<std::uint32_t> zeros;
        for (const auto& k : s) {
            Hasher h(m_negativeZeros ? &zeros : nullptr);
            h.combine(k);
            sum += h.finalize();
        }
        if (!zeros.empty()) m_negativeZeros->push_back(unorderedNegativeZero);
        combineWord(s.size());
        combineWord(sum);
    }

    template <class T>
    requires(HasHashInto<T>) void combine(const T& v) { v.hashInto(*this); }

    template <class T>
    requires(!HasHashInto<T> && requires(Hasher & h, const T& v) {
        HashTraits<T>::hashInto(h, v);
    }) void combine(const T& v) {
        HashTraits<T>::hashInto(*this, v);
    }

    std::uint64_t finalize() const { return mix(m_state + 0x632BE59BD9B4E019ull); }

private:
    static std::uint64_t mix(std::uint64_t x) {
        x ^= x >> 30;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 27;
        x *= 0x94D049BB133111EBull;
        x ^= x >> 31;
        return x;
    }

    std::uint64_t m_state = 0x243F6A8885A308D3ull;
    std::vector<std::uint32_t>* m_negativeZeros = nullptr;
    std::uint32_t m_doublesFed = 0;
};

template <class T>
std::size_t hashValue(const T& v) {
    Hasher h;
    h.combine(v);
    return static_cast<std::size_t>(h.finalize());
}

// For unordered containers of value types: std::unordered_set<Item, ValueHash>.
struct ValueHash {
    template <class T>
    std::size_t operator()(const T& v) const {
        return hashValue(v);
    }
};

}  // namespace vexelo
