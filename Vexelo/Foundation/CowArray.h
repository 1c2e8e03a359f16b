#pragma once

// Value arrays whose copies share one storage until one of them is changed, so that copying a
// project with hours of recorded samples and thousands of edited items costs a pointer a list,
// and comparing two copies of one storage needs no visit of its elements.
//
// CowArray changes only through mutableElements(), so a read can never clone a large recorded
// array by accident. CowVector reads and writes like a std::vector: every non-const access
// clones a shared storage first, which suits the project's editable lanes that edit code changes
// in place.
//
// A list of an item type with CowPacking can also be held packed, as an undo snapshot keeps it:
// in pieces of shared items with their re-timed fields apart, built against the packed copy of
// an earlier version so that every piece, item and run of times that did not change is shared,
// and a run of times moved alike is held as the earlier run less the shift. A ripple cut then
// costs the history the items it touched and a shift for each piece after it, not the list.

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Vexelo/Foundation/CountedRef.h"
#include "Vexelo/Foundation/CowPacking.h"
#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

template <class T>
concept CowPackableItem = requires(const T& item, T& out) {
    typename CowPacking<T>::Times;
    { CowPacking<T>::times(item) } -> std::same_as<typename CowPacking<T>::Times>;
    CowPacking<T>::setTimes(out, CowPacking<T>::times(item));
};

// A packed list: pieces of up to about `pieceItems` shared items, each with its own times.
// Immutable once built, so versions and their copies share it freely. The list, each piece's
// items and each run of times are one block apiece, counted in themselves.
template <class T>
class CowPackedList : public RefCounted {
public:
    using Times = typename CowPacking<T>::Times;

    // A piece's items.
    class Items : public RefCounted {
        using Layout = TrailingArrays<Items, std::shared_ptr<const T>>;

    public:
        using Item = std::shared_ptr<const T>;

        static CountedRef<const Items> make(std::vector<Item>&& items) {
            Items* block = Layout::allocate(items.size(), 0, items.size());
            std::uninitialized_move(items.begin(), items.end(), Layout::as(block));
            return CountedRef<Items>::adopt(block);
        }
        static void destroy(const Items* items) { Layout::destroy(items, items->m_count); }

        std::size_t size() const { return m_count; }
        const Item& operator[](std::size_t j) const { return Layout::as(this)[j]; }
        const Item* begin() const { return Layout::as(this); }
        const Item* end() const { return Layout::as(this) + m_count; }

    private:
        friend Layout;
        explicit Items(std::size_t count) : m_count(static_cast<std::uint32_t>(count)) {}
        std::uint32_t m_count;
    };

    static constexpr std::size_t pieceItems = 16;

    // A piece's times: held as they are, or as an earlier version's run with every time less
    // `shift` (as a ripple cut moves the items after it), but for the items `at` whose times
    // that subtraction does not give bit for bit, held beside them. Chains stay short, so a
    // read applies a few subtractions a time. A run that is a pure shift is a few words.
    class TimesRun : public RefCounted {
        using Layout = TrailingArrays<TimesRun, Times, std::uint32_t>;

    public:
        // Without a base, `values` are all the times; with one, the exceptions at `at`.
        static CountedRef<const TimesRun> make(CountedRef<const TimesRun> base, double shift,
                                               std::span<const Times> values,
                                               std::span<const std::uint32_t> at) {
            const std::size_t n = values.size();
            TimesRun* run = Layout::allocate(n, base ? n : 0, std::move(base), shift, n);
            std::uninitialized_copy(values.begin(), values.end(), Layout::as(run));
            if (run->base) std::copy(at.begin(), at.end(), Layout::bs(run, n));
            return CountedRef<TimesRun>::adopt(run);
        }
        static void destroy(const TimesRun* run) { Layout::destroy(run, run->m_held); }

        CountedRef<const TimesRun> base;
        double shift = 0;
        std::uint32_t depth = 0;

        std::size_t heldCount() const { return m_held; }

        // The times as the run holds them, into `out` (sized to the piece).
        void read(Times* out, std::size_t count) const {
            const Times* values = Layout::as(this);
            if (!base) {
                std::copy(values, values + m_held, out);
                return;
            }
            base->read(out, count);
            for (std::size_t j = 0; j < count; ++j) out[j] = cowShifted(out[j], shift);
            const std::uint32_t* at = Layout::bs(this, m_held);
            for (std::size_t k = 0; k < m_held; ++k) out[at[k]] = values[k];
        }

    private:
        friend Layout;
        TimesRun(CountedRef<const TimesRun> from, double by, std::size_t held)
            : base(std::move(from)),
              shift(by),
              depth(base ? base->depth + 1 : 0),
              m_held(static_cast<std::uint32_t>(held)) {}
        std::uint32_t m_held;
    };

    struct Piece {
        CountedRef<const Items> items;
        CountedRef<const TimesRun> times;
    };

    // Chains longer than this are held as plain times again.
    static constexpr std::uint32_t longestShiftChain = 48;

    std::size_t size() const { return m_size; }
    std::span<const Piece> pieces() const { return {Layout::as(this), m_count}; }

    std::vector<T> unpacked() const {
        std::vector<T> out;
        out.reserve(m_size);
        std::vector<Times> times;
        for (const Piece& piece : pieces()) {
            const std::size_t count = piece.items->size();
            times.resize(count);
            piece.times->read(times.data(), count);
            for (std::size_t j = 0; j < count; ++j) {
                out.push_back(*(*piece.items)[j]);
                CowPacking<T>::setTimes(out.back(), times[j]);
            }
        }
        return out;
    }

    // `elements` packed, sharing with `previous` (an earlier version's packed copy, or null)
    // every piece whose items match apart from their times, every run of times that did not
    // change, and every item of a changed piece still found near where it was. Without an
    // earlier copy, the items are those of `storage` (which holds `elements`, and is never
    // changed while shared) when given: the first packed copy then shares the list it packs.
    static CountedRef<const CowPackedList> pack(
        const std::vector<T>& elements, const CowPackedList* previous,
        const std::shared_ptr<const std::vector<T>>& storage = nullptr) {
        std::vector<Piece> pieces;
        Packer(pieces, elements, previous, previous ? nullptr : storage).run();
        CowPackedList* packed = Layout::allocate(pieces.size(), 0, pieces.size(), elements.size());
        std::uninitialized_move(pieces.begin(), pieces.end(), Layout::as(packed));
        return CountedRef<CowPackedList>::adopt(packed);
    }
    static void destroy(const CowPackedList* list) { Layout::destroy(list, list->m_count); }

private:
    using Layout = TrailingArrays<CowPackedList, Piece>;
    friend Layout;

    CowPackedList(std::size_t count, std::size_t size)
        : m_count(static_cast<std::uint32_t>(count)), m_size(size) {}

    static bool sameApartFromTimes(const T& item, const T& stored) {
        T retimed = stored;
        CowPacking<T>::setTimes(retimed, CowPacking<T>::times(item));
        return retimed == item;
    }

    class Packer {
    public:
        Packer(std::vector<Piece>& out, const std::vector<T>& elements,
               const CowPackedList* previous, std::shared_ptr<const std::vector<T>> storage)
            : m_out(out), m_elements(elements), m_storage(std::move(storage)) {
            if (!previous) return;
            m_old = previous->pieces();
            m_starts.reserve(m_old->size() + 1);
            std::size_t n = 0;
            for (const Piece& piece : *m_old) {
                m_starts.push_back(n);
                n += piece.items->size();
            }
            m_starts.push_back(n);
        }

        void run() {
            const std::size_t n = m_elements.size();
            std::size_t a = 0;
            while (a < n) {
                if (atPieceStart()) {
                    // New pieces end where the earlier version's did, so that the next one can
                    // be shared: an item inserted or removed then costs the one piece around it.
                    if (m_items.size() >= pieceItems / 2) flush();
                    if (pieceMatches(m_c, a)) {
                        const Piece& piece = (*m_old)[m_c];
                        const std::size_t count = piece.items->size();
                        if (m_items.empty()) {
                            m_out.push_back(Piece{piece.items, timesOf(a, count, &piece)});
                        } else {
                            // Too few loose items for a piece of their own: this piece's join
                            // them, and the next piece is shared again.
                            m_items.insert(m_items.end(), piece.items->begin(), piece.items->end());
                            flush();
                        }
                        a += count;
                        m_o += count;
                        ++m_c;
                        continue;
                    }
                }
                take(a, reusedItem(a));
                ++a;
            }
            flush();
        }

    private:
        static constexpr std::size_t lookahead = 4;
        static constexpr std::size_t pieceWindow = 8;

        bool atPieceStart() const { return m_old && m_c < m_old->size() && m_o == m_starts[m_c]; }

        bool pieceMatches(std::size_t c, std::size_t a) const {
            const Items& items = *(*m_old)[c].items;
            if (a + items.size() > m_elements.size()) return false;
            for (std::size_t j = 0; j < items.size(); ++j)
                if (!sameApartFromTimes(m_elements[a + j], *items[j])) return false;
            return true;
        }

        const std::shared_ptr<const T>& oldItem(std::size_t o) const {
            const std::size_t c =
                static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), o) -
                                         m_starts.begin()) -
                1;
            return (*(*m_old)[c].items)[o - m_starts[c]];
        }

        void moveTo(std::size_t o) {
            m_o = o;
            while (m_c < m_old->size() && m_starts[m_c + 1] <= m_o) ++m_c;
        }

        // The earlier version's item for element a when one near the place reached matches it
        // apart from its times (items after it that no element took were removed), else a new one.
        std::shared_ptr<const T> reusedItem(std::size_t a) {
            const T& element = m_elements[a];
            if (m_old) {
                const std::size_t total = m_starts.back();
                for (std::size_t o = m_o; o < std::min(total, m_o + lookahead); ++o)
                    if (sameApartFromTimes(element, *oldItem(o))) {
                        std::shared_ptr<const T> item = oldItem(o);
                        moveTo(o + 1);
                        return item;
                    }
                // Many items removed: the next pieces that start with this element.
                for (std::size_t c = m_c + 1; c < std::min(m_old->size(), m_c + 1 + pieceWindow);
                     ++c)
                    if (sameApartFromTimes(element, *(*(*m_old)[c].items)[0])) {
                        std::shared_ptr<const T> item = (*(*m_old)[c].items)[0];
                        moveTo(m_starts[c] + 1);
                        return item;
                    }
            }
            if (m_storage) return std::shared_ptr<const T>(m_storage, &element);
            return std::make_shared<const T>(element);
        }

        // The times of elements [a, a + count): an old piece's run when they are its times, or
        // that run shifted when one subtraction gives most of them, else held as they are.
        CountedRef<const TimesRun> timesOf(std::size_t a, std::size_t count, const Piece* old) {
            std::vector<Times> times;
            times.reserve(count);
            for (std::size_t j = 0; j < count; ++j)
                times.push_back(CowPacking<T>::times(m_elements[a + j]));
            if (old) {
                std::vector<Times> was(count);
                old->times->read(was.data(), count);
                if (sameBits(was, times)) return old->times;
                if (old->times->depth < longestShiftChain)
                    if (auto run = shiftedRun(old->times, was, times)) return run;
            }
            return TimesRun::make(nullptr, 0, times, {});
        }

        static bool sameBits(const std::vector<Times>& a, const std::vector<Times>& b) {
            for (std::size_t j = 0; j < a.size(); ++j)
                if (!cowSameBits(a[j], b[j])) return false;
            return true;
        }

        // `times` as `was` less the one shift that gives the most of them exactly, tried first
        // with the shift the last piece took (a cut moves every later item alike) and then with
        // each one an item moved by: a subtraction rounds to the times' own precision, so items
        // either side of a power of two move by shifts a bit apart. Null when too many items
        // are not given exactly.
        CountedRef<const TimesRun> shiftedRun(const CountedRef<const TimesRun>& base,
                                              const std::vector<Times>& was,
                                              const std::vector<Times>& times) {
            const std::size_t count = times.size();
            // The items that `shift` does not give, counted up to one past `limit`.
            const auto misses = [&](double shift, std::size_t limit) {
                std::size_t n = 0;
                for (std::size_t j = 0; j < count && n <= limit; ++j)
                    n += !cowSameBits(cowShifted(was[j], shift), times[j]);
                return n;
            };
            std::optional<double> shift;
            std::size_t fewest = count / 4 + 1;
            const auto consider = [&](double candidate) {
                if (shift &&
                    std::bit_cast<std::uint64_t>(candidate) == std::bit_cast<std::uint64_t>(*shift))
                    return;
                const std::size_t n = misses(candidate, fewest - 1);
                if (n < fewest) {
                    shift = candidate;
                    fewest = n;
                }
            };
            if (m_lastShift) consider(*m_lastShift);
            for (std::size_t j = 0; j < count && fewest > 0; ++j)
                if (const auto moved = cowShiftBetween(was[j], times[j])) consider(*moved);
            if (!shift) return nullptr;
            std::vector<Times> held;
            std::vector<std::uint32_t> at;
            for (std::size_t j = 0; j < count; ++j)
                if (!cowSameBits(cowShifted(was[j], *shift), times[j])) {
                    at.push_back(static_cast<std::uint32_t>(j));
                    held.push_back(times[j]);
                }
            m_lastShift = shift;
            return TimesRun::make(base, *shift, held, at);
        }

        void take(std::size_t a, std::shared_ptr<const T> item) {
            if (m_items.empty()) m_itemsFrom = a;
            m_items.push_back(std::move(item));
            if (m_items.size() < pieceItems) return;
            // A full piece waits for the earlier version's piece to end when it ends soon.
            if (m_old && m_c < m_old->size() && m_o > m_starts[m_c] &&
                m_starts[m_c + 1] - m_o <= pieceItems / 2 && m_items.size() < 2 * pieceItems)
                return;
            flush();
        }

        void flush() {
            if (m_items.empty()) return;
            const std::size_t count = m_items.size();
            CountedRef<const Items> items = Items::make(std::move(m_items));
            m_items = {};
            m_out.push_back(Piece{std::move(items), timesOf(m_itemsFrom, count, nullptr)});
        }

        std::vector<Piece>& m_out;
        const std::vector<T>& m_elements;
        // What `m_elements` lives in, when new items may point into it.
        std::shared_ptr<const std::vector<T>> m_storage;
        std::optional<std::span<const Piece>> m_old;
        // m_starts[c]: the index in the earlier version of piece c's first item; last, its size.
        std::vector<std::size_t> m_starts;
        // The earlier version's next item, and the piece that holds it.
        std::size_t m_o = 0;
        std::size_t m_c = 0;
        // Items gathered for a new piece, for elements from m_itemsFrom on.
        std::vector<typename Items::Item> m_items;
        std::size_t m_itemsFrom = 0;
        std::optional<double> m_lastShift;
    };

    std::uint32_t m_count;
    std::size_t m_size;
};

// Nothing, for item types that are never packed.
template <class T>
struct CowPackedHolder {};
template <CowPackableItem T>
struct CowPackedHolder<T> {
    CountedRef<const CowPackedList<T>> list;
};

template <class T>
class CowStorage {
public:
    using value_type = T;
    using size_type = std::size_t;
    using const_iterator = typename std::vector<T>::const_iterator;

    static constexpr bool packable = CowPackableItem<T>;

    CowStorage() = default;
    CowStorage(std::vector<T> elements)
        : m_storage(elements.empty() ? nullptr
                                     : std::make_shared<std::vector<T>>(std::move(elements))) {}
    CowStorage(std::initializer_list<T> elements) : CowStorage(std::vector<T>(elements)) {}

    std::size_t size() const {
        if constexpr (packable)
            if (!m_storage && m_packed.list) return m_packed.list->size();
        return m_storage ? m_storage->size() : 0;
    }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return elements()[i]; }
    const T& at(std::size_t i) const { return elements().at(i); }
    const T& front() const { return elements().front(); }
    const T& back() const { return elements().back(); }
    const T* data() const { return elements().data(); }
    const_iterator begin() const { return elements().begin(); }
    const_iterator end() const { return elements().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // A list held packed unpacks here on its first read, so a packed list is read by one thread
    // at a time (an undo snapshot is; the project the store hands out never is packed only).
    const std::vector<T>& elements() const {
        static const std::vector<T> none;
        if constexpr (packable)
            if (!m_storage && m_packed.list) unpack();
        return m_storage ? *m_storage : none;
    }
    operator const std::vector<T>&() const { return elements(); }

    // The storage to change, cloned first when another copy still shares it. A clone has room
    // for `room` more elements, so that a change which grows the list right after the clone
    // does not move it again (and leave twice its size as slack in the copy an undo step keeps).
    std::vector<T>& mutableElements(std::size_t room = 0) {
        if constexpr (packable) {
            if (!m_storage && m_packed.list) unpack();
            m_packed.list.reset();
        }
        if (!m_storage) {
            m_storage = std::make_shared<std::vector<T>>();
        } else if (m_storage.use_count() > 1) {
            auto clone = std::make_shared<std::vector<T>>();
            clone->reserve(m_storage->size() + room);
            clone->insert(clone->end(), m_storage->begin(), m_storage->end());
            m_storage = std::move(clone);
        }
        return *m_storage;
    }

    void clear() {
        m_storage.reset();
        m_packed = {};
    }
    void assign(std::vector<T> elements) { *this = CowStorage(std::move(elements)); }

    bool sharesStorageWith(const CowStorage& other) const {
        if constexpr (packable)
            if (m_packed.list || other.m_packed.list) {
                if (m_packed.list == other.m_packed.list) return true;
                if (m_storage && m_storage == other.m_storage) return true;
                return empty() && other.empty();
            }
        return m_storage == other.m_storage;
    }

    bool operator==(const CowStorage& other) const {
        if (sharesStorageWith(other)) return true;
        return elements() == other.elements();
    }
    bool operator==(const std::vector<T>& other) const { return elements() == other; }

    void hashInto(Hasher& h) const { h.combine(elements()); }

    // ---- Packing, for the undo history (item types with CowPacking only) --------------------

    // Whether a packed copy is held, beside the elements or instead of them.
    bool isPacked() const requires packable { return m_packed.list != nullptr; }

    // Builds the packed copy, when none is held, against `earlier`'s (another version of the
    // list, which may hold none): what did not change between the two is shared.
    void keepPacked(const CowStorage* earlier) requires packable {
        if (m_packed.list) return;
        const CowPackedList<T>* previous = earlier ? earlier->m_packed.list.get() : nullptr;
        m_packed.list = CowPackedList<T>::pack(elements(), previous, m_storage);
    }

    // Lets go of the elements where the packed copy holds them: what an undo snapshot keeps.
    void releaseUnpacked() requires packable {
        if (m_packed.list) m_storage.reset();
    }

    // Unpacks now, as the project being edited must be.
    void unpackNow() const requires packable {
        if (!m_storage && m_packed.list) unpack();
    }

    const CowPackedList<T>* packedList() const requires packable { return m_packed.list.get(); }

private:
    void unpack() const requires packable {
        std::vector<T> items = m_packed.list->unpacked();
        if (!items.empty()) m_storage = std::make_shared<std::vector<T>>(std::move(items));
    }

    mutable std::shared_ptr<std::vector<T>> m_storage;
    // Equal to the elements whenever held; dropped by any change.
    [[no_unique_address]] CowPackedHolder<T> m_packed;
};

template <class T>
class CowArray : public CowStorage<T> {
public:
    using CowStorage<T>::CowStorage;

    void push_back(T value) { this->mutableElements(1).push_back(std::move(value)); }
    void assign(std::vector<T> elements) { *this = CowArray(std::move(elements)); }
    bool sharesStorageWith(const CowArray& other) const {
        return CowStorage<T>::sharesStorageWith(other);
    }
    bool operator==(const CowArray& other) const { return CowStorage<T>::operator==(other); }
    bool operator==(const std::vector<T>& other) const { return this->elements() == other; }
};

template <class T>
class CowVector : public CowStorage<T> {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename CowStorage<T>::const_iterator;
    using CowStorage<T>::CowStorage;
    using CowStorage<T>::operator[];
    using CowStorage<T>::front;
    using CowStorage<T>::back;
    using CowStorage<T>::begin;
    using CowStorage<T>::end;
    using CowStorage<T>::data;

    using CowStorage<T>::at;
    T& operator[](std::size_t i) { return this->mutableElements()[i]; }
    T& at(std::size_t i) { return this->mutableElements().at(i); }
    T& front() { return this->mutableElements().front(); }
    T& back() { return this->mutableElements().back(); }
    T* data() { return this->mutableElements().data(); }
    iterator begin() { return this->mutableElements().begin(); }
    iterator end() { return this->mutableElements().end(); }

    void push_back(T value) { this->mutableElements(1).push_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        return this->mutableElements(1).emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { this->mutableElements().pop_back(); }
    void reserve(std::size_t n) {
        this->mutableElements(n > this->size() ? n - this->size() : 0).reserve(n);
    }
    void resize(std::size_t n) {
        this->mutableElements(n > this->size() ? n - this->size() : 0).resize(n);
    }
    // Positions are taken as offsets, so an iterator obtained before the clone still names the
    // same element afterwards.
    iterator insert(const_iterator at, T value) {
        const auto offset = at - CowStorage<T>::begin();
        auto& v = this->mutableElements(1);
        return v.insert(v.begin() + offset, std::move(value));
    }
    template <class It>
    iterator insert(const_iterator at, It first, It last) {
        const auto offset = at - CowStorage<T>::begin();
        auto& v = this->mutableElements(static_cast<std::size_t>(std::distance(first, last)));
        return v.insert(v.begin() + offset, first, last);
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        const auto from = first - CowStorage<T>::begin();
        const auto to = last - CowStorage<T>::begin();
        auto& v = this->mutableElements();
        return v.erase(v.begin() + from, v.begin() + to);
    }
    void assign(std::vector<T> elements) { *this = CowVector(std::move(elements)); }
    template <class It>
    void assign(It first, It last) {
        *this = CowVector(std::vector<T>(first, last));
    }
    void swap(CowVector& other) noexcept { std::swap(*this, other); }

    bool sharesStorageWith(const CowVector& other) const {
        return CowStorage<T>::sharesStorageWith(other);
    }
    bool operator==(const CowVector& other) const { return CowStorage<T>::operator==(other); }
    bool operator==(const std::vector<T>& other) const { return this->elements() == other; }
};

template <class T>
CowArray(std::vector<T>) -> CowArray<T>;
template <class T>
CowVector(std::vector<T>) -> CowVector<T>;

// Removes the elements that match; a vector where none matches keeps the storage it shares.
template <class T, class Pred>
std::size_t erase_if(CowVector<T>& items, Pred pred) {
    const CowStorage<T>& read = items;
    if (std::none_of(read.begin(), read.end(), pred)) return 0;
    return std::erase_if(items.mutableElements(), pred);
}

}  // namespace vexelo
