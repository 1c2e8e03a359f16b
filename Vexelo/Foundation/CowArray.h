#pragma once

// A value array whose copies share one storage until one of them is changed, so that copying
// a project with hours of recorded samples costs a pointer, and comparing two copies of one
// storage needs no visit of its elements.

#include <initializer_list>
#include <memory>
#include <vector>

#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

template <class T>
class CowArray {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    CowArray() = default;
    CowArray(std::vector<T> elements)
        : m_storage(elements.empty() ? nullptr
                                     : std::make_shared<std::vector<T>>(std::move(elements))) {}
    CowArray(std::initializer_list<T> elements) : CowArray(std::vector<T>(elements)) {}

    std::size_t size() const { return m_storage ? m_storage->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return (*m_storage)[i]; }
    const T& front() const { return m_storage->front(); }
    const T& back() const { return m_storage->back(); }
    const_iterator begin() const { return elements().begin(); }
    const_iterator end() const { return elements().end(); }

    const std::vector<T>& elements() const {
        static const std::vector<T> none;
        return m_storage ? *m_storage : none;
    }

    // The storage to change, cloned first when another copy still shares it.
    std::vector<T>& mutableElements() {
        if (!m_storage)
            m_storage = std::make_shared<std::vector<T>>();
        else if (m_storage.use_count() > 1)
            m_storage = std::make_shared<std::vector<T>>(*m_storage);
        return *m_storage;
    }

    void push_back(T value) { mutableElements().push_back(std::move(value)); }
    void clear() { m_storage.reset(); }
    void assign(std::vector<T> elements) { *this = CowArray(std::move(elements)); }

    bool sharesStorageWith(const CowArray& other) const { return m_storage == other.m_storage; }

    bool operator==(const CowArray& other) const {
        if (m_storage == other.m_storage) return true;
        return elements() == other.elements();
    }

    void hashInto(Hasher& h) const { h.combine(elements()); }

private:
    std::shared_ptr<std::vector<T>> m_storage;
};

}  // namespace vexelo
