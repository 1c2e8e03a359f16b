#pragma once

// Value arrays whose copies share one storage until one of them is changed, so that copying a
// project with hours of recorded samples and thousands of edited items costs a pointer a list,
// and comparing two copies of one storage needs no visit of its elements.
//
// CowArray changes only through mutableElements(), so a read can never clone a large recorded
// array by accident. CowVector reads and writes like a std::vector: every non-const access
// clones a shared storage first, which suits the project's editable lanes that edit code changes
// in place.

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

template <class T>
class CowStorage {
public:
    using value_type = T;
    using size_type = std::size_t;
    using const_iterator = typename std::vector<T>::const_iterator;

    CowStorage() = default;
    CowStorage(std::vector<T> elements)
        : m_storage(elements.empty() ? nullptr
                                     : std::make_shared<std::vector<T>>(std::move(elements))) {}
    CowStorage(std::initializer_list<T> elements) : CowStorage(std::vector<T>(elements)) {}

    std::size_t size() const { return m_storage ? m_storage->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return (*m_storage)[i]; }
    const T& at(std::size_t i) const { return elements().at(i); }
    const T& front() const { return m_storage->front(); }
    const T& back() const { return m_storage->back(); }
    const T* data() const { return elements().data(); }
    const_iterator begin() const { return elements().begin(); }
    const_iterator end() const { return elements().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    const std::vector<T>& elements() const {
        static const std::vector<T> none;
        return m_storage ? *m_storage : none;
    }
    operator const std::vector<T>&() const { return elements(); }

    // The storage to change, cloned first when another copy still shares it. A clone has room
    // for `room` more elements, so that a change which grows the list right after the clone
    // does not move it again (and leave twice its size as slack in the copy an undo step keeps).
    std::vector<T>& mutableElements(std::size_t room = 0) {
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

    void clear() { m_storage.reset(); }
    void assign(std::vector<T> elements) { *this = CowStorage(std::move(elements)); }

    bool sharesStorageWith(const CowStorage& other) const { return m_storage == other.m_storage; }

    bool operator==(const CowStorage& other) const {
        if (m_storage == other.m_storage) return true;
        return elements() == other.elements();
    }
    bool operator==(const std::vector<T>& other) const { return elements() == other; }

    void hashInto(Hasher& h) const { h.combine(elements()); }

private:
    std::shared_ptr<std::vector<T>> m_storage;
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
