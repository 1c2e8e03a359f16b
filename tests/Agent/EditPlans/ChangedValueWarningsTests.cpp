// Values an agent gave that the engine had to change are applied changed, and the answer says
// which and to what; none is changed without a word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../TimelineEditor/EditorFixtures.h"
#include "EditPlanTesting.h"

namespace vexelo {
namespace {

using test::compile;
using test::planOf;

// Each row holds one operation and the full list of warnings it must give. It is compiled by
// itself, so no row depends on another. Rows with an empty list pin the other half of the rule: a
// value already in range passes without a warning.
TEST(ChangedValueWarnings, EveryChangedValueIsNamedWithWhatWasUsed) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.duration = 18.85;
    const std::string zoom = f.zoomSegmentB.uuidString();
    const std::string clip = f.screenClipB.uuidString();
    // Shared ending of the warnings for single times. The title card rows spell out a longer
    // ending, because their range also has a minimum length.
    const std::string project = "the project runs from 0 to 18.85 s.";
    struct Row {
        std::string operation;
        std::vector<std::string> warnings;
    };
    // Two title card rows show how the minimum length shapes the result. Start 50 and end 60 both
    // lie past 18.85, so the end becomes 18.85 and the start 18.85 - 0.1 = 18.75. With start 5 and
    // end 2 the start is valid and stays, and the end becomes 5 + 0.1 = 5.1.
    const std::vector<Row> rows = {
        {R"({"type":"addTitleCard","text":"Late","start":50,"end":60})",
         {"addTitleCard.start 50 was changed to 18.75: the range must lie inside the project (0 "
          "to 18.85 s) and last at least 0.1 s.",
          "addTitleCard.end 60 was changed to 18.85: the range must lie inside the project (0 to "
          "18.85 s) and last at least 0.1 s."}},
        {R"({"type":"addTitleCard","text":"Back","start":5,"end":2})",
         {"addTitleCard.end 2 was changed to 5.1: the range must lie inside the project (0 to "
          "18.85 s) and last at least 0.1 s."}},
        {R"({"type":"addTitleCard","text":"Inside","start":2,"end":5})", {}},
        {R"({"type":"addChapter","title":"Early","time":-5})",
         {"addChapter.time -5 was changed to 0: " + project}},
        {R"({"type":"addChapter","title":"Far","time":1e308})",
         {"addChapter.time 1e+308 was changed to 18.85: " + project}},
        {R"({"type":"setClipSpeed","clipID":")" + clip + R"(","speed":100})",
         {"setClipSpeed.speed 100 was changed to 12: clip speeds run from 0.2 to 12."}},
        {R"({"type":"updateZoomSegment","zoomSegmentID":")" + zoom + R"(","magnification":50})",
         {"updateZoomSegment.magnification 50 was changed to 20: magnification runs from 1 to "
          "20."}},
        {R"({"type":"updateZoomSegment","zoomSegmentID":")" + zoom + R"(","magnification":4})", {}},
        {R"({"type":"updateZoomSegment","zoomSegmentID":")" + zoom + R"(","start":-1,"end":99})",
         {"updateZoomSegment.start -1 was changed to 0: " + project,
          "updateZoomSegment.end 99 was changed to 18.85: " + project}},
        {R"({"type":"splitAllClips","time":40})",
         {"splitAllClips.time 40 was changed to 18.85: " + project}},
    };
    // Whole lists are compared, so an extra warning, a missing one, another order or other wording
    // fails.
    for (const Row& row : rows)
        EXPECT_EQ(compile(planOf({row.operation}), f.project).warnings, row.warnings)
            << row.operation;
}

}  // namespace
}  // namespace vexelo
