/*
 * Checks which keystroke the keyboard overlay shows at a given time and how it is spelled.
 * Builders make keystrokes and a project with the overlay switched on, and tables of cases are run
 * through Presentation::evaluate, which returns nothing or an event id with labels and settings.
 * The first table covers age, display mode and the merging of typed keys into one label. Later
 * ones add redaction detections, Returns and window changes to see which typing is held back. The
 * smaller tests call keyLabels, keyName, typingRunLabel and the edge padding directly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

namespace vexelo {
namespace keyboard_overlay_presentation_tests {

// The flag is not derived from the combo, so a caller who puts modifier symbols in front must also
// pass true. Each call makes a new random id; a test that wants to recognise an event has to keep
// the one it built.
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
    // Set explicitly, so the tests do not depend on the overlay's default state.
    project.keyboardOverlaySettings.isEnabled = true;
    project.keyboardOverlaySettings.displayMode = mode;
    project.keyboardOverlaySettings.displayDuration = duration;
    return project;
}

using Mode = TimelineKeyboardOverlayDisplayMode;
using Presentation = TimelineKeyboardOverlayPresentation;
using Labels = std::vector<std::string>;

// In UTF-8 each symbol takes three bytes, so a combo has to be split by symbol and not by char.
const std::string command = "\u2318";
const std::string shift = "\u21E7";

// One row of the evaluation table. The duration is the longest age a key may have at `time` and,
// when it is below 0.8 s, also the longest gap inside a typing run. `labels` is not looked at when
// nothing is shown.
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

// The age limit is inclusive: a key from 1 s with 1.5 s to live shows at 2.5 but not at 2.51. The
// gap limit is the smaller of 0.8 s and the duration, so 0.9 s breaks a run even with a duration
// of 2, and 0.6 s breaks it with 0.5. A run is reported under its newest key, which is why "hey"
// expects index 2.
TEST(KeyboardOverlayPresentationTest, EvaluatesTheNewestKeyOrTypingRun) {
    // A space continues a run only when a letter came before it in reach; then the trailing blank
    // is trimmed, giving "ab". After a gap of 1 s, or after another lone space, it is named
    // instead. Shift alone still counts as typing and keeps the capital, as in "/Us", while a
    // command combo stands by itself. In the last row the key from 1.6 s is left out because it is
    // later than the shown one from 1.3 s.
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
        // Evaluated at the row's time; keys with a later time are in the project too and have to
        // be ignored.
        const auto result = Presentation::evaluate(project, c.time);
        if (c.shown < 0) {
            EXPECT_FALSE(result) << c.name;
            continue;
        }
        // An ASSERT leaves the whole test, so a missing result is not dereferenced below, but the
        // rows after it are not run either.
        ASSERT_TRUE(result) << c.name;
        // Ids are random, so this tells apart keys with the same label, such as two spaces.
        EXPECT_EQ(result->eventID, c.events[static_cast<std::size_t>(c.shown)].id) << c.name;
        EXPECT_EQ(result->labels, c.labels) << c.name;
        EXPECT_EQ(result->settings, project.keyboardOverlaySettings) << c.name;
    }
}

TEST(KeyboardOverlayPresentationTest, NothingWhileTheOverlayIsOff) {
    // Holds both plain typing and a shortcut, each recent enough to show at 1.2 if the overlay
    // were on.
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
    // Leading modifier symbols become one label each and the remainder is trimmed into the last.
    // If nothing but white space remains, the name for the key code takes its place: " \n" with
    // code 36 gives "Return". Code 7 has no name, so an empty combo there yields no label at all.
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
    // Codes next to named ones (35, 50, 122, 127), one in between and both ends of the 16-bit
    // range, so a lookup by range instead of by exact code would fail.
    for (const std::uint16_t code : {0, 35, 50, 76, 122, 127, 65535})
        EXPECT_FALSE(Presentation::keyName(code)) << code;
}

// Keys typing `text` from `start`, one every `pace` seconds, as the recorder writes them: capitals
// and shifted symbols with shift, other letters upper-cased.
std::vector<TimelineKeystrokeEvent> typing(double start, const std::string& text,
                                           double pace = 0.1) {
    std::vector<TimelineKeystrokeEvent> keys;
    for (const char c : text) {
        // One key is added per character, so the number of keys so far is also the index of this
        // one: with pace 0.1 the third key comes 0.2 s after `start`.
        const double t = start + pace * static_cast<double>(keys.size());
        // Only the space gets its real key code; the other keys use 0, so their label depends on
        // the combo alone.
        if (c == ' ')
            keys.push_back(keystroke(t, " ", 49));
        else if ((c >= 'A' && c <= 'Z') || std::string("_!$&").find(c) != std::string::npos)
            keys.push_back(keystroke(t, shift + c, 0, true));
        else
            keys.push_back(
                keystroke(t, std::string(1, static_cast<char>(std::toupper(c))), 0, false));
    }
    return keys;
}

std::vector<TimelineKeystrokeEvent> keysOf(
    std::initializer_list<std::vector<TimelineKeystrokeEvent>> parts) {
    std::vector<TimelineKeystrokeEvent> all;
    // Parts are joined without sorting, and evaluation walks the stored order, so they must be
    // given in time order.
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TimelineRedactionDetection scannedSecret(double start, double end) {
    TimelineRedactionDetection detection;
    detection.id = Uuid::random();
    detection.kind = TimelineRedactionKind::apiKey;
    // The start is when the scan first saw the text on screen, which may be during its typing or
    // some time after it.
    detection.start = start;
    detection.end = end;
    detection.region = {0.1, 0.4, 0.3, 0.02};
    // The origin matters: the same detection marked as manual does not hold back typing.
    detection.origin = TimelineRedactionOrigin::ocr;
    return detection;
}

// One row of the secret table. The mode and the window events come last with defaults, so most
// rows can leave them out.
struct SecretCase {
    const char* name;
    std::vector<TimelineKeystrokeEvent> keys;
    TimelineRedactionDetection detection;
    double time;
    // None: the overlay shows nothing.
    std::optional<Labels> labels;
    Mode mode = Mode::allKeys;
    std::vector<TimelineContextEvent> windows = {};
};

const std::string control = "\u2303";
const TimelineKeystrokeEvent returnAt(double t) {
    // The combo is only white space, so the label "Return" has to come from key code 36. In the
    // cases below this key also ends a typed line.
    return keystroke(t, "\r", 36);
}

// A secret typed at a prompt: `ls`, Return, then `export K=sk9Xq2Lm` from 1.2 s (the scan's
// detection starts at 1.95 s, the last frame before the key's first character), a shortcut,
// Return at 3 s and `cd src` after it.
std::vector<TimelineKeystrokeEvent> typedSecretLine() {
    // With 0.1 s per key the middle part runs from 1.2 to 2.8 s, and `cd src` from 3.3 to 3.8 s.
    // The detection at 1.95 s falls between two keys of the middle part.
    return keysOf({typing(0.1, "ls"),
                   {returnAt(0.4)},
                   typing(1.2, "export K=sk9Xq2Lm"),
                   {keystroke(2.95, command + "K", 40, true), returnAt(3.0)},
                   typing(3.3, "cd src")});
}

// Hiding works on the typed line, not on the time span of the detection. Keys before the detection
// starts are held back too, as at 1.8, and so are keys typed after a pause, at 4.6, because no
// Return lies between. A Return or a change of window starts a new line, which shows although the
// detection runs on to 9 s.
TEST(KeyboardOverlayPresentationTest, TheTypingOfASecretTheScanFoundIsNotShown) {
    const TimelineRedactionDetection typed = scannedSecret(1.95, 9);
    // A detection need not begin while keys are going down: the one at 2.3 s starts 0.6 s after
    // the last key and still hides that line. One that starts just after a Return, at 1.85, leaves
    // the next command alone. So does one at 3 s, a full second after the last key, for the "q"
    // typed 2 s later. In shortcuts mode the shifted K at 1.9 s carries the modifier flag and
    // would otherwise pass as a shortcut.
    const SecretCase cases[] = {
        {"an earlier line shows", typedSecretLine(), typed, 0.35, Labels{"ls"}},
        {"the secret's line shows nothing as it is typed", typedSecretLine(), typed, 2.6,
         std::nullopt},
        {"its start shows nothing either", typedSecretLine(), typed, 1.8, std::nullopt},
        {"a shortcut on its line shows", typedSecretLine(), typed, 2.97, Labels{command, "K"}},
        {"its Return shows", typedSecretLine(), typed, 3.05, Labels{"Return"}},
        {"the next line shows whole", typedSecretLine(), typed, 3.85, Labels{"cd src"}},
        {"shifted characters of it show in neither mode", typedSecretLine(), typed, 2.2,
         std::nullopt, Mode::shortcutsOnly},
        {"a pause in its typing still hides the rest of its line",
         keysOf({typing(1.0, "K=ab12"), typing(4.0, "cd34ef"), {returnAt(5.0)}}),
         scannedSecret(1.15, 9), 4.6, std::nullopt},
        {"a secret read only once its typing stopped hides that typing",
         keysOf({typing(1.0, "K=ab12cd34"), {returnAt(3.0)}}), scannedSecret(2.3, 9), 2.0,
         std::nullopt},
        {"typing in another window after it shows",
         keysOf({typing(1.0, "K=ab12cd34"), typing(3.0, "note")}),
         scannedSecret(1.15, 9),
         3.35,
         Labels{"note"},
         Mode::allKeys,
         {{Uuid::random(), 2.5, std::nullopt, "Editor", "ide", std::nullopt}}},
        {"a secret a command printed leaves the next command shown",
         keysOf({typing(0.2, "cat .env"), {returnAt(1.8)}, typing(2.0, "ls")}),
         scannedSecret(1.85, 9), 2.15, Labels{"ls"}},
        {"a secret shown while nothing is typed hides nothing",
         keysOf({typing(1.0, "tail -f log"), typing(5.0, "q")}), scannedSecret(3.0, 9), 5.05,
         Labels{"q"}},
    };
    for (const SecretCase& c : cases) {
        // One second instead of the default 1.5 keeps older keys out of the way: at 1.8 the Return
        // from 0.4 s is 1.4 s old and would show with the longer duration.
        TimelineProject project = projectWithKeystrokes(c.keys, c.mode, 1.0);
        project.redactionSettings.isEnabled = true;
        project.redactionDetections = TimelineRedactionLane({c.detection});
        // Empty in most rows; a context event here marks the switch to another window.
        project.contextEvents = RecordedLane<TimelineContextEvent>(c.windows);
        const auto shown = Presentation::evaluate(project, c.time);
        if (!c.labels) {
            // The label is read only when there is a result, since the message is also built from
            // an empty optional otherwise.
            EXPECT_FALSE(shown) << c.name << ": " << (shown ? shown->labels.front() : "");
            continue;
        }
        ASSERT_TRUE(shown) << c.name;
        EXPECT_EQ(shown->labels, *c.labels) << c.name;
    }
}

// The overlay hides only what the redaction hides: a detection dismissed, drawn by hand, or with
// redaction off leaves the typing to be spelled.
TEST(KeyboardOverlayPresentationTest, TypingShowsWhereTheRedactionHidesNoSecret) {
    TimelineProject project = projectWithKeystrokes(typedSecretLine(), Mode::allKeys, 1.0);
    TimelineRedactionDetection detection = scannedSecret(1.95, 9);
    project.redactionSettings.isEnabled = true;
    project.redactionDetections = TimelineRedactionLane({detection});
    // The starting point: with redaction on and the scan's detection in place nothing shows. Each
    // copy below changes one thing, so that change alone brings the typing back.
    ASSERT_FALSE(Presentation::evaluate(project, 2.65));
    // What the run typed within the second before.
    const Labels spelled{"K=sk9Xq2Lm"};

    TimelineProject off = project;
    off.redactionSettings.isEnabled = false;
    ASSERT_TRUE(Presentation::evaluate(off, 2.65));
    // Only keys from the last second are spelled. At 2.65 that reaches back to the "t" at 1.7 s,
    // and the newest key is the one at 2.6 s; at 2.85 it starts with the "K" at 1.9 s.
    EXPECT_EQ(Presentation::evaluate(off, 2.65)->labels, Labels{"t K=sk9Xq2"});

    TimelineProject dismissed = project;
    // Dismissal goes by id, so it has to be the id of the very detection stored in the project.
    dismissed.redactionSettings.dismissedDetectionIDs = {detection.id};
    ASSERT_TRUE(Presentation::evaluate(dismissed, 2.85));
    EXPECT_EQ(Presentation::evaluate(dismissed, 2.85)->labels, spelled);

    TimelineProject drawn = project;
    // Id, kind and times stay the same; only the origin differs from the case that hides.
    detection.origin = TimelineRedactionOrigin::manual;
    drawn.redactionDetections = TimelineRedactionLane({detection});
    ASSERT_TRUE(Presentation::evaluate(drawn, 2.85));
    EXPECT_EQ(Presentation::evaluate(drawn, 2.85)->labels, spelled);

    // The run's label itself never holds the secret's keys, asked for directly.
    const TimelineKeystrokeEvent last = project.keystrokeEvents[project.keystrokeEvents.size() - 9];
    ASSERT_EQ(last.combo, "M");
    // The label function applies the hiding rule itself, so a caller that bypasses evaluate gets
    // nothing either. The project with redaction off shows that this key does have a label.
    EXPECT_FALSE(Presentation::typingRunLabel(project, last, last.t + 0.05, 1.0));
    EXPECT_TRUE(Presentation::typingRunLabel(off, last, last.t + 0.05, 1.0));
}

TEST(KeyboardOverlayEdgePadding, FollowsPositionSubtitleAndHeight) {
    using Position = TimelineKeyboardOverlayPosition;
    struct Row {
        Position position;
        bool subtitle;
        double height;
        double padding;
    };
    // The rows fit a share of the height with a lower bound. At the bottom 7 % of 1080 is 75.6,
    // while 21 at height 300 is raised to 28; with a subtitle 17 % gives 183.6, and 51 becomes 64.
    // At the top 5.5 % gives 59.4 with or without a subtitle, and 16.5 becomes 24.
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
