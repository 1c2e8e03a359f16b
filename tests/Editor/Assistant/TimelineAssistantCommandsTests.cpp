/*
 * Checks how slash text typed to the assistant turns into local commands, ready-made replies or
 * nothing. The tests are tables: a row holds the typed text and the exact value expected, so a new
 * form of a command needs just a new row. One test covers parsing, one the reading of times and
 * ranges, and one the command table with its suggestions and argument splitting. No project is
 * involved and the tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Editor/Assistant/TimelineAssistantCommands.h"

namespace vexelo {
namespace assistant_commands_tests {

using Command = TimelineAssistantLocalCommand;
using Plain = Command::Plain;
using Result = Command::ParseResult;
using P = TimelineAssistantPositionPreset;

// Wraps one case as a whole parse result. A text that gives two commands, such as a webcam shape
// with a place, builds its list in the row instead.
Result one(Command::Case value) {
    return Command{std::move(value)};
}

Result reply(const char* text) {
    return Command::Reply{text};
}

const char* const rangeReply = "Use a range like `/cut-range 3:15 to 12:33`.";

TEST(TimelineAssistantCommands, ParserTable) {
    struct Row {
        const char* text;
        // Empty means that the parser does not claim the text, as for blank text, a bare slash or
        // `/zoom in`. A known command with a bad argument can yield a reply instead, which tells
        // the user what to type.
        std::optional<Result> expected;
    };
    // Times become seconds: 3:15 is 3 * 60 + 15 = 195 and 1:02:03 is 3600 + 120 + 3 = 3723.
    // Command words ignore case, but subtitle positions do not: `/subtitles Top` falls back to
    // transcribing, while `desktop` matches because it contains `top`. Speeds are held between 0.2
    // and 12, so 40 becomes 12 and 0.05 becomes 0.2, whereas a speed that is not finite gets a
    // reply. `/split soon` gives a split without a time, but nan or inf is refused.
    const std::vector<Row> rows = {
        {"   ", std::nullopt},
        {"/", std::nullopt},
        {"/zoom in", std::nullopt},
        {"/TRIM", one(Plain::smartTrim)},
        {"  /trim the silences ", one(Plain::smartTrim)},
        {"/filler-cuts now", one(Plain::fillerCuts)},
        {"/subtitles", one(Plain::transcribeSubtitles)},
        {"/subtitles top", one(Command::SubtitlePositionCommand{SubtitlePosition::top})},
        {"/subtitles Top", one(Plain::transcribeSubtitles)},
        {"/subtitles desktop", one(Command::SubtitlePositionCommand{SubtitlePosition::top})},
        {"/style", reply("For now style commands support subtitle position: top, center, or "
                         "bottom.")},
        {"/style middle", one(Command::SubtitlePositionCommand{SubtitlePosition::center})},
        {"/style bottom", one(Command::SubtitlePositionCommand{SubtitlePosition::bottom})},
        {"/subtitle", reply("Tell me the subtitle text to add at the playhead.")},
        {"/subtitle Hello World", one(Command::AddSubtitle{"Hello World"})},
        {"/SUBTITLE  Ça Va\n", one(Command::AddSubtitle{"Ça Va"})},
        // Unicode spaces separate too (an ideographic space here).
        {"/subtitle\u3000Hi", one(Command::AddSubtitle{"Hi"})},
        {"/cut-range 3:15 to 12:33", one(Command::CutRange{195, 753})},
        {"/cut 1:00-2:00", one(Command::CutRange{60, 120})},
        {"/cut 1:00\u20132:00", one(Command::CutRange{60, 120})},
        {"/cut-range 1:02:03 to 1:02:04.5", one(Command::CutRange{3723, 3724.5})},
        {"/cut-range 12:33 to 3:15", reply(rangeReply)},
        {"/cut-range 3:15 TO 12:33", reply(rangeReply)},
        {"/cut 1-2-3", reply(rangeReply)},
        {"/cut-range 5", reply(rangeReply)},
        {"/cut nan to 5", reply(rangeReply)},
        {"/cut 1 to inf", reply(rangeReply)},
        {"/speedup 2x", one(Command::SpeedSelected{2})},
        {"/speedup X1.5", one(Command::SpeedSelected{1.5})},
        {"/speedup 40", one(Command::SpeedSelected{12})},
        {"/speedup 0.05", one(Command::SpeedSelected{0.2})},
        {"/speedup typing", one(Plain::speedUpTyping)},
        {"/speed-up", one(Plain::speedUpTyping)},
        {"/speedup 1,5", one(Plain::speedUpTyping)},
        {"/speedup nan", reply("Use a finite speed, like `/speedup 1.5x`.")},
        {"/speedup inf", reply("Use a finite speed, like `/speedup 1.5x`.")},
        {"/speedup -Infinity", reply("Use a finite speed, like `/speedup 1.5x`.")},
        {"/speedup 1e999", reply("Use a finite speed, like `/speedup 1.5x`.")},
        {"/webcam Circle Top Left",
         Result{std::vector<Command>{Command{Command::WebcamShape{"circle"}},
                                     Command{Command::WebcamPosition{P::topLeft}}}}},
        {"/webcam rounded", one(Command::WebcamShape{"roundedRect"})},
        {"/webcam square bottom-right",
         Result{std::vector<Command>{Command{Command::WebcamShape{"square"}},
                                     Command{Command::WebcamPosition{P::bottomRight}}}}},
        {"/webcam center", reply("Try `/webcam circle`, `/webcam square`, or `/webcam top-left`.")},
        {"/overlay lower third", one(Plain::addLowerThird)},
        {"/overlay Title", reply("Choose an overlay: lower third, title, or callout.")},
        {"/overlay title", one(Plain::addTitleCard)},
        {"/overlay note annotation", one(Plain::addCallout)},
        {"/lowerthird Jane Doe", one(Plain::addLowerThird)},
        {"/title Launch", one(Plain::addTitleCard)},
        {"/callout", one(Plain::addCallout)},
        {"/split", one(Command::Split{std::nullopt})},
        {"/split 1:30", one(Command::Split{90})},
        {"/split soon", one(Command::Split{std::nullopt})},
        {"/split nan", reply("Use a split time like `/split 1:30`.")},
        {"/split 1:inf", reply("Use a split time like `/split 1:30`.")},
        {"/delete all", one(Plain::deleteSelected)},
        {"/duplicate", one(Plain::duplicateSelected)},
    };
    // The comparison is reported as a bare false, so the typed text is added to name the row that
    // failed.
    for (const auto& row : rows) EXPECT_TRUE(Command::parse(row.text) == row.expected) << row.text;
}

TEST(TimelineAssistantCommands, TimeReadings) {
    struct Row {
        const char* text;
        std::optional<double> seconds;
    };
    // A part may exceed 59, so 1:75 is 60 + 75 = 135, and an empty part is skipped, so 3::15 still
    // reads as 195. A comma works as a decimal point. A minus sign is accepted on bare seconds but
    // not with colons. Spaces around the text are dropped, yet the one inside `1: 5` makes it
    // unreadable.
    const std::vector<Row> rows = {
        {"90s", 90},
        {"1:05,5", 65.5},
        {"3::15", 195},
        {"1:75", 135},
        {"1m30s", std::nullopt},
        {"-5", -5},
        {"-1:30", std::nullopt},
        {" 2:00:00 ", 7200},
        {"1:2:3:4", std::nullopt},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1: 5", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(Command::parseTime(row.text), row.seconds) << row.text;
    EXPECT_EQ(Command::parseTimeRange("0:50 \u2014 1:30"), (std::pair<double, double>{50, 90}));
    EXPECT_EQ(Command::parseTimeRange("1:30 to 0:50"), std::nullopt);
    EXPECT_EQ(Command::parseTimeRange("0:50 to 1:30 to 2:00"), std::nullopt);
}

// Keeps the order of the rows, so the checks below cover both which rows match and how they are
// sorted.
std::vector<std::string> triggers(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& row : TimelineAssistantCommandDefinition::suggestions(text))
        out.push_back(row.trigger);
    return out;
}

TEST(TimelineAssistantCommands, TableSuggestionsAndArguments) {
    const auto& table = TimelineAssistantCommandDefinition::all();
    ASSERT_EQ(table.size(), 12u);
    EXPECT_EQ(table[1].prefill, "/cut-range ");
    EXPECT_EQ(table[8].prefill, "/lower-third");
    EXPECT_FALSE(table[7].resolvesLocally);
    for (const auto& row : table) {
        // A prefill that ends in a space lets the argument follow at once. The four triggers
        // listed here take none, so their prefill must end at the word.
        const bool expectsArgument = row.prefill.ends_with(' ');
        const auto noArgument = {"/trim", "/fillers", "/subtitles", "/lower-third"};
        EXPECT_EQ(expectsArgument,
                  std::find(noArgument.begin(), noArgument.end(), row.trigger) == noArgument.end())
            << row.trigger;
    }

    EXPECT_EQ(triggers("/").size(), 12u);
    EXPECT_TRUE(triggers("cut").empty());
    // Outer spaces and case do not count. The trigger `/fillers` does not contain `cut`, so a row
    // can also match by its other text.
    EXPECT_EQ(triggers("  /Cut "), (std::vector<std::string>{"/cut-range", "/fillers"}));
    EXPECT_EQ(triggers("/sp"), (std::vector<std::string>{"/speedup"}));
    // The space stands where the trigger has a hyphen, so this is more than a prefix match on the
    // trigger.
    EXPECT_EQ(triggers("/cut r"), (std::vector<std::string>{"/cut-range"}));
    // Rows keep the table's order, whichever rule kept them: /subtitle and /subtitles (by their
    // titles) come before /title (by its trigger), as they do in the table.
    EXPECT_EQ(triggers("/ti"), (std::vector<std::string>{"/subtitle", "/subtitles", "/title"}));
    EXPECT_TRUE(triggers("/cut-range 3:15").empty());

    EXPECT_EQ(assistantCommandArgument("/cut-range 3:15 to 12:33"), "3:15 to 12:33");
    EXPECT_EQ(assistantCommandArgument("/subtitles"), "");
    EXPECT_EQ(assistantCommandArgument("/subtitle  Hello "), "Hello");
    // With no space after the first word there is no argument, even if the word starts like a
    // known command.
    EXPECT_EQ(assistantCommandArgument("/cuts"), "");
    EXPECT_EQ(assistantCommandArgument("/webcam "), "");
}

}  // namespace assistant_commands_tests
}  // namespace vexelo
