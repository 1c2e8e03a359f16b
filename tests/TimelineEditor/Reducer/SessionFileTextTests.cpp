// The session file written by the streaming writer holds exactly the bytes the tree path printed,
// for the edited hour and for the project after each edit case.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EditCaseTable.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

constexpr double recordedDensity = 0.05;

// The text as it was written before the writer: the tree, printed, then every slash escaped.
std::string treeSessionText(const TimelineProject& normalized) {
    const std::string text = packageJSONText(encodeJSON(timelineSessionDocument(normalized)));
    // Copied in runs between slashes into room made once: the text is megabytes, 252 times.
    std::string escaped;
    escaped.reserve(text.size() + std::size_t(std::count(text.begin(), text.end(), '/')));
    std::size_t from = 0;
    for (std::size_t slash; (slash = text.find('/', from)) != std::string::npos; from = slash + 1) {
        escaped.append(text, from, slash - from);
        escaped += "\\/";
    }
    escaped.append(text, from);
    return escaped;
}

void expectSameSessionText(const TimelineProject& project) {
    const TimelineProject normalized = project.normalized(nullptr);
    const std::string expected = treeSessionText(normalized);
    ASSERT_EQ(timelineSessionFileText(normalized), expected);
    JSONTextWriter::Options checked;
    checked.slashes = JSONSlashStyle::escaped;
    checked.checksKeyOrder = true;
    ASSERT_EQ(packageJSONTextOf(timelineSessionDocument(normalized), checked), expected);
}

TEST(SessionFileText, TheEditedHourAndEveryEditCaseWriteTheTreeBytes) {
    const TimelineProject project = editcases::editedHourProject(recordedDensity);
    expectSameSessionText(project);
    ASSERT_GT(timelineSessionFileText(project.normalized(nullptr)).size(), 100'000u);

    const auto cases = editcases::makeEditCases(project, recordedDensity);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        TimelineEditorStore store(project);
        for (const auto& step : cases[i].setup) store.apply(step);
        store.apply(cases[i].operation);
        expectSameSessionText(store.project());
    }
}

}  // namespace
}  // namespace vexelo
