#pragma once

// Shared ownership counted in the object itself, and objects laid out with their arrays in one
// block. An undo history keeps many small immutable pieces (chunk lists, chunks, runs of times),
// and a control block, a second pointer and a separate array beside each would be a good part
// of each one. The count is atomic: versions are read and let go of on other threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace vexelo {

class RefCounted {
    template <class>
    friend class CountedRef;
    mutable std::atomic<std::uint32_t> m_refs{1};
};

// T derives from RefCounted; it is let go of through T::destroy when it has one, else delete.
template <class T>
class CountedRef {
public:
    CountedRef() = default;
    CountedRef(std::nullptr_t) {}
    // Takes over an object just made, whose count is one.
    static CountedRef adopt(T* made) {
        CountedRef ref;
        ref.m_p = made;
        return ref;
    }
    CountedRef(const CountedRef& other) : m_p(other.m_p) {
        if (m_p) m_p->m_refs.fetch_add(1, std::memory_order_relaxed);
    }
    CountedRef(CountedRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    // A reference to a const object from one to the object.
    template <class U>
    requires std::is_same_v<T, const U> CountedRef(CountedRef<U> other) : m_p(other.release()) {}
    CountedRef& operator=(CountedRef other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~CountedRef() {
        if (m_p && m_p->m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            using Object = std::remove_const_t<T>;
            if constexpr (requires { Object::destroy(m_p); })
                Object::destroy(m_p);
            else
                delete m_p;
        }
    }

    T* get() const { return m_p; }
    T& operator*() const { return *m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    std::uint32_t use_count() const {
        return m_p ? m_p->m_refs.load(std::memory_order_acquire) : 0;
    }
    void reset() { *this = CountedRef(); }
    // Gives up the reference without letting go of it.
    T* release() { return std::exchange(m_p, nullptr); }
    friend bool operator==(const CountedRef& a, const CountedRef& b) { return a.m_p == b.m_p; }
    friend bool operator==(const CountedRef& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

// A header H followed by `na` As and then `nb` Bs, in one allocation with no room for growth.
// H is constructed with the arguments given; the arrays are the caller's to construct.
template <class H, class A, class B = char>
struct TrailingArrays {
    static constexpr std::size_t roundUp(std::size_t n, std::size_t a) {
        return (n + a - 1) / a * a;
    }
    static constexpr std::size_t aAt = roundUp(sizeof(H), alignof(A));
    static constexpr std::size_t bAt(std::size_t na) {
        return roundUp(aAt + na * sizeof(A), alignof(B));
    }
    static constexpr std::size_t bytes(std::size_t na, std::size_t nb) {
        return bAt(na) + nb * sizeof(B);
    }

    template <class... Args>
    static H* allocate(std::size_t na, std::size_t nb, Args&&... args) {
        static_assert(alignof(H) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        static_assert(alignof(A) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        static_assert(std::is_trivially_destructible_v<B>);
        void* raw = ::operator new(bytes(na, nb));
        try {
            return new (raw) H(std::forward<Args>(args)...);
        } catch (...) {
            ::operator delete(raw);
            throw;
        }
    }
    static A* as(const H* h) {
        return std::launder(reinterpret_cast<A*>(
            const_cast<std::byte*>(reinterpret_cast<const std::byte*>(h)) + aAt));
    }
    static B* bs(const H* h, std::size_t na) {
        return std::launder(reinterpret_cast<B*>(
            const_cast<std::byte*>(reinterpret_cast<const std::byte*>(h)) + bAt(na)));
    }
    // Destroys the `na` As, then H, and frees the block.
    static void destroy(const H* h, std::size_t na) {
        std::destroy_n(as(h), na);
        h->~H();
        ::operator delete(const_cast<void*>(static_cast<const void*>(h)));
    }
};

}  // namespace vexelo
