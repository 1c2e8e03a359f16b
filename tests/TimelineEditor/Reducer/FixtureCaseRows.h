#pragma once

// Table rows that run one operation on a fresh editor fixture and check its flag and exactly the
// project fields it changed.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/ReducerTestSupport.h"

namespace vexelo::reducertest {

// An id that no fixture item has.
inline const Uuid missing = fixtures::fixtureID(250);

struct CaseRow {
    const char* name;
    std::function<void(fixtures::EditorFixture&)> setup;
    std::function<TimelineEditOperation(const fixtures::EditorFixture&)> operation;
    bool changed;
    std::vector<std::string> fields;
};

// `prepare` runs on every fixture before the row's own setup.
inline void runCaseRows(const std::vector<CaseRow>& rows,
                        const std::function<void(fixtures::EditorFixture&)>& prepare = {}) {
    for (const CaseRow& row : rows) {
        fixtures::EditorFixture f = fixtures::makeEditorFixture();
        if (prepare) prepare(f);
        if (row.setup) row.setup(f);
        const TimelineProject before = f.project;
        EXPECT_EQ(reduceEdit(f.project, row.operation(f)), row.changed) << row.name;
        EXPECT_EQ(fixtures::changedFields(before, f.project), row.fields) << row.name;
    }
}

// The ids of a lane's items, in order.
inline std::vector<Uuid> ids(const auto& list) {
    std::vector<Uuid> out;
    for (const auto& item : list) out.push_back(item.id);
    return out;
}

}  // namespace vexelo::reducertest
