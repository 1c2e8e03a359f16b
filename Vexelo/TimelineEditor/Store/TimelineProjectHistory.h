#pragma once

// A store's undo or redo history: project versions, oldest first.
//
// Each version keeps its lists (which share with its neighbours whatever an edit did not change)
// and the few numbers nearly every edit moves. The rest of the project, its paths, settings,
// styles and selection, is held once for a run of versions that have it alike: an edit that
// cuts the timeline costs the history what it changed in the lists and a few words, not another
// copy of every setting and path.

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineProjectHistory {
    struct Version;

public:
    using value_type = TimelineProject;
    using size_type = std::size_t;

    // Versions are read by value, put together from their parts.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::forward_iterator_tag;
        using value_type = TimelineProject;
        using difference_type = std::ptrdiff_t;
        using reference = TimelineProject;
        using pointer = void;

        const_iterator() = default;
        TimelineProject operator*() const { return (*m_history)[m_index]; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++m_index;
            return old;
        }
        bool operator==(const const_iterator& o) const { return m_index == o.m_index; }

    private:
        friend class TimelineProjectHistory;
        const_iterator(const TimelineProjectHistory* history, std::size_t index)
            : m_history(history), m_index(index) {}
        const TimelineProjectHistory* m_history = nullptr;
        std::size_t m_index = 0;
    };

    TimelineProjectHistory();
    TimelineProjectHistory(std::initializer_list<TimelineProject> versions);
    TimelineProjectHistory(const TimelineProjectHistory&);
    TimelineProjectHistory(TimelineProjectHistory&&) noexcept;
    TimelineProjectHistory& operator=(const TimelineProjectHistory&);
    TimelineProjectHistory& operator=(TimelineProjectHistory&&) noexcept;
    ~TimelineProjectHistory();

    std::size_t size() const { return m_versions.size(); }
    bool empty() const { return m_versions.empty(); }
    TimelineProject operator[](std::size_t i) const;
    TimelineProject front() const { return (*this)[0]; }
    TimelineProject back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Keeps `version` as the newest; its lists held packed let go of their elements.
    void push_back(TimelineProject version);
    // Removes the newest version and gives it back whole.
    TimelineProject takeBack();
    void pop_front();
    void clear() { m_versions.clear(); }

    // Version by version, as the projects they give back compare.
    bool operator==(const TimelineProjectHistory& other) const;

private:
    // What one version keeps of its own; `rest` holds every other field, these left at their
    // defaults in it.
    struct Version {
        std::shared_ptr<const TimelineProject> rest;
#define VEXELO_PROJECT_LIST(member) decltype(TimelineProject::member) member;
#include "Vexelo/Model/TimelineProjectLists.def"
#undef VEXELO_PROJECT_LIST
#define VEXELO_HISTORY_FIELD(member) decltype(TimelineProject::member) member;
#include "Vexelo/TimelineEditor/Store/TimelineProjectHistoryFields.def"
#undef VEXELO_HISTORY_FIELD
    };

    std::deque<Version> m_versions;
};

}  // namespace vexelo
