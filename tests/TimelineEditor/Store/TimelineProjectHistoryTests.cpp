#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Vexelo/TimelineEditor/Store/TimelineProjectHistory.h"

namespace vexelo {
namespace projecthistorytests {

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// Every number the rows below change, by its bits.
std::vector<std::uint64_t> numberBits(const TimelineProject& p) {
    std::vector<std::uint64_t> out{bits(p.duration),
                                   bits(p.outPoint),
                                   bits(p.playhead),
                                   bits(p.masterVolume),
                                   bits(p.audioSettings.eqLowGain),
                                   bits(p.webcamPipShadowOffsetX),
                                   bits(p.agentClockOffset),
                                   std::uint64_t(p.revision)};
    for (const TimelineSelectionItem& item : p.selectedTimelineItems)
        if (const auto* gap = std::get_if<TimelineSelectionItem::Gap>(&item.value))
            out.push_back(bits(gap->value.start));
    return out;
}

// The project with its NaN made a number, so that == compares the rest of it.
TimelineProject withoutNaN(TimelineProject p) {
    if (std::isnan(p.webcamPipShadowOffsetX)) p.webcamPipShadowOffsetX = 1234;
    return p;
}

TimelineProject firstVersion() {
    TimelineProject p;
    p.packageURL = "/tmp/history.vexelo";
    p.duration = p.outPoint = p.sourceDuration = 60;
    p.masterVolume = 0.0;
    p.revision = 3;
    p.chapters = {{Uuid::random(), 0, "Intro"}, {Uuid::random(), 30, "Middle"}};
    TimelineZoomSegment zoom;
    zoom.id = Uuid::random();
    zoom.start = 1;
    zoom.end = 3;
    p.zoomSegments = {zoom};
    return p;
}

TimelineSelectionItem gapAt(double start) {
    TimelineGapSelection gap;
    gap.start = start;
    gap.end = 2;
    return TimelineSelectionItem::gap(gap);
}

// Versions read back are the projects pushed, bit for bit, whether a version holds its settings
// with its neighbours or apart: a zero's sign (also nested, and inside the unordered selection),
// a NaN, the numbers each edit moves, a path and a list.
TEST(TimelineProjectHistory, GivesBackEveryVersionBitForBit) {
    using Change = std::function<void(TimelineProject&)>;
    const struct Row {
        const char* name;
        Change change;
    } rows[] = {
        {"the revision alone", [](TimelineProject& p) { ++p.revision; }},
        {"a cut's numbers",
         [](TimelineProject& p) {
             p.duration -= 1.3;
             p.outPoint = p.duration;
             p.playhead = -0.0;
         }},
        {"a setting's zero turns negative", [](TimelineProject& p) { p.masterVolume = -0.0; }},
        {"and back", [](TimelineProject& p) { p.masterVolume = 0.0; }},
        {"a nested setting's zero turns negative",
         [](TimelineProject& p) { p.audioSettings.eqLowGain = -0.0; }},
        {"a NaN setting",
         [](TimelineProject& p) {
             p.webcamPipShadowOffsetX = std::numeric_limits<double>::quiet_NaN();
         }},
        {"the NaN kept", [](TimelineProject& p) { ++p.revision; }},
        {"a selected gap at 0", [](TimelineProject& p) { p.selectedTimelineItems = {gapAt(0.0)}; }},
        {"the gap at -0", [](TimelineProject& p) { p.selectedTimelineItems = {gapAt(-0.0)}; }},
        {"the gap at 0 again", [](TimelineProject& p) { p.selectedTimelineItems = {gapAt(0.0)}; }},
        {"the clock offset's zero turns negative",
         [](TimelineProject& p) { p.agentClockOffset = -0.0; }},
        {"a path", [](TimelineProject& p) { p.packageURL = "/tmp/moved.vexelo"; }},
        {"a list",
         [](TimelineProject& p) {
             p.chapters.push_back({Uuid::random(), 45, "End"});
         }},
    };
    std::vector<TimelineProject> versions{firstVersion()};
    std::vector<std::string> names{"first"};
    for (const Row& row : rows) {
        TimelineProject next = versions.back();
        row.change(next);
        versions.push_back(std::move(next));
        names.push_back(row.name);
    }

    TimelineProjectHistory history;
    for (const TimelineProject& version : versions) history.push_back(version);
    ASSERT_EQ(history.size(), versions.size());
    for (std::size_t i = 0; i < versions.size(); ++i) {
        const TimelineProject read = history[i];
        EXPECT_EQ(numberBits(read), numberBits(versions[i])) << names[i];
        EXPECT_TRUE(withoutNaN(read) == withoutNaN(versions[i])) << names[i];
    }

    // The oldest go and the newest are taken back whole, as undo and the depth limit do.
    history.pop_front();
    history.pop_front();
    EXPECT_EQ(numberBits(history.front()), numberBits(versions[2]));
    for (std::size_t i = versions.size(); i-- > 2;) {
        const TimelineProject taken = history.takeBack();
        EXPECT_EQ(numberBits(taken), numberBits(versions[i])) << names[i];
        EXPECT_TRUE(withoutNaN(taken) == withoutNaN(versions[i])) << names[i];
    }
    EXPECT_TRUE(history.empty());
}

// A history compares as the versions it gives back; one made from a list holds them in order.
TEST(TimelineProjectHistory, ComparesByTheVersionsItGivesBack) {
    TimelineProject a = firstVersion();
    TimelineProject b = a;
    b.masterVolume = 0.5;
    const TimelineProjectHistory listed{a, b};
    TimelineProjectHistory pushed;
    pushed.push_back(a);
    EXPECT_FALSE(listed == pushed);
    pushed.push_back(b);
    EXPECT_TRUE(listed == pushed);
    EXPECT_EQ(listed.back().masterVolume, 0.5);
    TimelineProjectHistory other;
    other.push_back(b);
    other.push_back(a);
    EXPECT_FALSE(listed == other);
    std::vector<double> volumes;
    for (const TimelineProject& version : listed) volumes.push_back(version.masterVolume);
    EXPECT_EQ(volumes, (std::vector<double>{0.0, 0.5}));
}

}  // namespace projecthistorytests
}  // namespace vexelo
