#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

namespace vexelo {
namespace keyboard_overlay_presentation_tests {

TimelineKeystrokeEvent keystroke(double t, std::string combo, std::uint16_t keyCode = 0,
                                 bool hasModifiers = false) {
    return TimelineKeystrokeEvent{Uuid::random(), t, keyCode, std::move(combo), hasModifiers};
}

// A project with the keystroke overlay on in `mode` for `duration` seconds and these keys.
TimelineProject projectWithKeystrokes(std::vector<TimelineKeystrokeEvent> events,
                                      TimelineKeyboardOverlayDisplayMode mode,
                                      double duration = 1.5) {
    TimelineProject project;
    project.keystrokeEvents = RecordedLane<TimelineKeystrokeEvent>(std::move(events));
    project.keyboardOverlaySettings.isEnabled = true;
    project.keyboardOverlaySettings.displayMode = mode;
    project.keyboardOverlaySettings.displayDuration = duration;
    return project;
}

using Mode = TimelineKeyboardOverlayDisplayMode;
using Presentation = TimelineKeyboardOverlayPresentation;
using Labels = std::vector<std::string>;

const std::string command = "\u2318";
const std::string shift = "\u21E7";

struct Case {
    const char* name;
    std::vector<TimelineKeystrokeEvent> events;
    Mode mode;
    double duration;
    double time;
    // Index into `events` of the keystroke shown, or -1 for nothing.
    int shown;
    Labels labels;
};

TEST(KeyboardOverlayPresentationTest, EvaluatesTheNewestKeyOrTypingRun) {
    const Case cases[] = {
        {"a key exactly the duration old is shown",
         {keystroke(1, "x")},
         Mode::allKeys,
         1.5,
         2.5,
         0,
         {"x"}},
        {"a key older than the duration is not",
         {keystroke(1, "x")},
         Mode::allKeys,
         1.5,
         2.51,
         -1,
         {}},
        {"a later key is passed over",
         {keystroke(1, "x"), keystroke(3, "y")},
         Mode::allKeys,
         1.5,
         2,
         0,
         {"x"}},
        {"the newest key wins over older ones",
         {keystroke(1, "s", 1, true), keystroke(1.2, "c", 8, true)},
         Mode::shortcutsOnly,
         1.5,
         1.3,
         1,
         {"c"}},
        {"shortcuts only skips plain keys",
         {keystroke(1, command + "S", 1, true), keystroke(1.8, "A", 0)},
         Mode::shortcutsOnly,
         1.5,
         2,
         0,
         {command, "S"}},
        {"typed letters make one word",
         {keystroke(1, "h", 4), keystroke(1.3, "e", 14), keystroke(1.6, "y", 16)},
         Mode::allKeys,
         1.5,
         1.7,
         2,
         {"hey"}},
        {"a gap above 0.8 s breaks the run",
         {keystroke(1, "a"), keystroke(1.9, "b", 11)},
         Mode::allKeys,
         2,
         1.95,
         1,
         {"b"}},
        {"a short duration is the gap limit",
         {keystroke(1, "a"), keystroke(1.6, "b", 11)},
         Mode::allKeys,
         0.5,
         1.65,
         1,
         {"b"}},
        {"a space between letters stays in the run",
         {keystroke(1, "a"), keystroke(1.2, "b", 11), keystroke(1.4, " ", 49),
          keystroke(1.6, "c", 8)},
         Mode::allKeys,
         1.5,
         1.65,
         3,
         {"ab c"}},
        {"another named key between letters does not break the run",
         {keystroke(1, "a"), keystroke(1.2, "b", 11), keystroke(1.4, "", 48),
          keystroke(1.6, "c", 8)},
         Mode::allKeys,
         1.5,
         1.65,
         3,
         {"abc"}},
        // The recorder writes combos upper-cased: plain letters were typed small, shifted ones
        // as recorded.
        {"typed text keeps its letters and spaces as typed",
         {keystroke(1, "L", 37), keystroke(1.1, "S", 1), keystroke(1.2, " ", 49),
          keystroke(1.3, "-", 27), keystroke(1.4, "L", 37), keystroke(1.5, "A", 0),
          keystroke(1.6, " ", 49), keystroke(1.7, "/", 44), keystroke(1.8, shift + "U", 32, true),
          keystroke(1.9, "S", 1)},
         Mode::allKeys,
         1.5,
         1.95,
         9,
         {"ls -la /Us"}},
        {"a space typed in a run continues it",
         {keystroke(1, "a"), keystroke(1.2, "b", 11), keystroke(1.4, " ", 49)},
         Mode::allKeys,
         1.5,
         1.45,
         2,
         {"ab"}},
        {"a space on its own shows its name",
         {keystroke(1, "a"), keystroke(2, " ", 49)},
         Mode::allKeys,
         1.5,
         2.05,
         1,
         {"Space"}},
        {"a space after a space on its own shows its name",
         {keystroke(1, " ", 49), keystroke(1.2, " ", 49)},
         Mode::allKeys,
         1.5,
         1.25,
         1,
         {"Space"}},
        {"a space with a modifier is a shortcut",
         {keystroke(1, "a"), keystroke(1.2, command + " ", 49, true)},
         Mode::allKeys,
         1.5,
         1.25,
         1,
         {command, "Space"}},
        {"a shortcut is never merged into a run",
         {keystroke(1, "a"), keystroke(1.2, command + shift + "K", 40, true)},
         Mode::allKeys,
         1.5,
         1.3,
         1,
         {command, shift, "K"}},
        {"three characters are no typing",
         {keystroke(1, "a"), keystroke(1.2, "abc", 8)},
         Mode::allKeys,
         1.5,
         1.3,
         1,
         {"abc"}},
        {"a key without labels lets an older one show",
         {keystroke(1, "q", 12), keystroke(1.2, "", 7)},
         Mode::allKeys,
         1.5,
         1.3,
         0,
         {"q"}},
        // The walk goes by stored order, the run by time: the last stored key is shown, with the
        // run of keys before it in time.
        {"keys stored out of time order",
         {keystroke(1.6, "y", 16), keystroke(1, "h", 4), keystroke(1.3, "e", 14)},
         Mode::allKeys,
         1.5,
         1.7,
         2,
         {"he"}},
    };
    for (const Case& c : cases) {
        const TimelineProject project = projectWithKeystrokes(c.events, c.mode, c.duration);
        const auto result = Presentation::evaluate(project, c.time);
        if (c.shown < 0) {
            EXPECT_FALSE(result) << c.name;
            continue;
        }
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->eventID, c.events[static_cast<std::size_t>(c.shown)].id) << c.name;
        EXPECT_EQ(result->labels, c.labels) << c.name;
        EXPECT_EQ(result->settings, project.keyboardOverlaySettings) << c.name;
    }
}

TEST(KeyboardOverlayPresentationTest, NothingWhileTheOverlayIsOff) {
    TimelineProject project = projectWithKeystrokes(
        {keystroke(1, "a"), keystroke(1.1, command + "S", 1, true)}, Mode::allKeys);
    project.keyboardOverlaySettings.isEnabled = false;
    EXPECT_FALSE(Presentation::evaluate(project, 1.2));
}

TEST(KeyboardOverlayPresentationTest, KeyLabelsSplitModifiersAndNameBlankKeys) {
    struct Row {
        const char* name;
        TimelineKeystrokeEvent event;
        Labels labels;
    };
    const Row rows[] = {
        {"modifiers then the key",
         keystroke(0, command + shift + "K", 40, true),
         {command, shift, "K"}},
        {"a modifier with a blank key takes its name",
         keystroke(0, command + " ", 49, true),
         {command, "Space"}},
        {"white space alone takes the key's name", keystroke(0, " \n", 36), {"Return"}},
        {"the rest is trimmed", keystroke(0, "\u2303 Tab ", 48, true), {"\u2303", "Tab"}},
        {"an unnamed blank key has no labels", keystroke(0, "", 7), {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Presentation::keyLabels(row.event), row.labels) << row.name;
}

TEST(KeyboardOverlayPresentationTest, OnlyTheTenNamedKeysHaveNames) {
    const std::pair<std::uint16_t, const char*> named[] = {
        {36, "Return"}, {48, "Tab"},   {49, "Space"},  {51, "Delete"}, {53, "Esc"},
        {117, "Del"},   {123, "Left"}, {124, "Right"}, {125, "Down"},  {126, "Up"}};
    for (const auto& [code, name] : named) EXPECT_EQ(Presentation::keyName(code), name);
    for (const std::uint16_t code : {0, 35, 50, 76, 122, 127, 65535})
        EXPECT_FALSE(Presentation::keyName(code)) << code;
}

TEST(KeyboardOverlayEdgePadding, FollowsPositionSubtitleAndHeight) {
    using Position = TimelineKeyboardOverlayPosition;
    struct Row {
        Position position;
        bool subtitle;
        double height;
        double padding;
    };
    const Row rows[] = {
        {Position::bottom, false, 1080, 75.6}, {Position::bottom, false, 300, 28},
        {Position::bottom, true, 1080, 183.6}, {Position::bottom, true, 300, 64},
        {Position::top, false, 1080, 59.4},    {Position::top, true, 1080, 59.4},
        {Position::top, false, 300, 24},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(keyboardOverlayEdgePadding(r.position, r.subtitle, r.height), r.padding, 1e-9)
            << int(r.position) << " " << r.subtitle << " " << r.height;
}

}  // namespace keyboard_overlay_presentation_tests
}  // namespace vexelo
