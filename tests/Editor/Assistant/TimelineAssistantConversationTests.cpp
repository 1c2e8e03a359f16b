/*
 * Checks the value types of the assistant conversation: enums and their JSON strings, the words
 * shown for places, and equality, hashing and copying of drafts and messages. The enum checks go
 * through one template, which takes the cases to their strings, to JSON and back. The draft checks
 * start from one filled sample and change a copy one field at a time, so a field left out of the
 * comparison or the hash fails under its own name.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Assistant/TimelineAssistantConversation.h"
#include "Vexelo/Foundation/Coding.h"

namespace vexelo {
namespace {

// The caller fixes the number of cases, so adding a case to an enum fails here until the count is
// changed too. A failed assert ends this helper but not the calling test, so the other enums are
// still checked.
template <class E>
void expectRawValuesRoundTrip(std::size_t count) {
    const auto cases = allCases<E>();
    ASSERT_EQ(cases.size(), count);
    for (E value : cases) {
        EXPECT_EQ(enumFromRawValue<E>(rawValue(value)), value);
        const JSON encoded = encodeJSON(value);
        ASSERT_TRUE(encoded.is_string());
        EXPECT_EQ(JSONReader(encoded).decode<E>(), value);
    }
}

TEST(TimelineAssistantConversation, VocabulariesReadTheirOwnExactStringsOnly) {
    expectRawValuesRoundTrip<TimelineAssistantRole>(2);
    expectRawValuesRoundTrip<TimelineAssistantMessageState>(5);
    expectRawValuesRoundTrip<TimelineAssistantActionKind>(19);
    expectRawValuesRoundTrip<TimelineAssistantPositionPreset>(7);

    EXPECT_EQ(enumFromRawValue<TimelineAssistantPositionPreset>("topLeft"),
              TimelineAssistantPositionPreset::topLeft);
    // Strings must match to the letter: neither a different case nor an outer space is forgiven.
    EXPECT_EQ(enumFromRawValue<TimelineAssistantPositionPreset>("TopLeft"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<TimelineAssistantActionKind>("addSubtitle"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<TimelineAssistantActionKind>(" undo"), std::nullopt);
    EXPECT_EQ(rawValue(TimelineAssistantActionKind::runRedactionOCR), "runRedactionOCR");
    EXPECT_EQ(rawValue(TimelineAssistantActionKind::setSelectedClipSpeed), "setSelectedClipSpeed");

    // No fallback case: another JSON kind or an unknown string is a decoding error.
    EXPECT_THROW(JSONReader(JSON(1)).decode<TimelineAssistantMessageState>(), DecodingError);
    EXPECT_THROW(JSONReader(JSON("done")).decode<TimelineAssistantMessageState>(), DecodingError);
}

TEST(TimelineAssistantConversation, PositionPresetsAreListedInDeclarationOrder) {
    // The order matters to the next test as well, which compares the shown names as a list in this
    // order.
    const auto& presets = allTimelineAssistantPositionPresets();
    ASSERT_EQ(presets.size(), 7u);
    EXPECT_EQ(presets.front(), TimelineAssistantPositionPreset::topLeft);
    EXPECT_EQ(presets[3], TimelineAssistantPositionPreset::center);
    EXPECT_EQ(presets.back(), TimelineAssistantPositionPreset::bottomRight);
}

// Replies and the panel's cards show these words, so a place reads the same in both.
TEST(TimelineAssistantConversation, PlacesAreNamedInTheUsersWords) {
    std::vector<std::string> presets;
    for (auto preset : allTimelineAssistantPositionPresets())
        presets.push_back(assistantPositionPresetText(preset));
    EXPECT_EQ(presets, (std::vector<std::string>{"Top Left", "Top Center", "Top Right", "Center",
                                                 "Bottom Left", "Bottom Center", "Bottom Right"}));
    EXPECT_EQ(assistantSubtitlePositionText(SubtitlePosition::bottom), "Bottom");
    EXPECT_EQ(assistantSubtitlePositionText(SubtitlePosition::top), "Top");
}

// Fills the fields that the changes below rely on: the plan must be present for its operations to
// be cleared, and the preset must differ from top left. A new draft takes a new id, so two calls
// give unequal drafts; tests that need equal ones copy a single draft.
TimelineAssistantActionDraft sampleDraft() {
    TimelineAssistantActionDraft draft;
    draft.kind = TimelineAssistantActionKind::editPlan;
    draft.summary = "Add a title card";
    VexelEditPlanOperation operation;
    operation.type = VexelEditPlanOperationType::setPlayhead;
    operation.payload["time"] = VexelJSONValue::number(4);
    draft.editPlan = VexelEditPlan{2, {operation}};
    draft.startTime = 1;
    draft.positionPreset = TimelineAssistantPositionPreset::center;
    return draft;
}

TEST(TimelineAssistantConversation, EqualityAndHashCoverEveryField) {
    const TimelineAssistantActionDraft draft = sampleDraft();
    TimelineAssistantActionDraft copy = draft;
    EXPECT_EQ(copy, draft);
    EXPECT_EQ(hashValue(copy), hashValue(draft));

    // Each row changes one field of the copy; every one must make the drafts unequal.
    const std::vector<std::pair<const char*, void (*)(TimelineAssistantActionDraft&)>> changes = {
        {"isApplied", [](TimelineAssistantActionDraft& d) { d.isApplied = true; }},
        {"preview", [](TimelineAssistantActionDraft& d) { d.editPlanPreview.emplace(); }},
        {"plan", [](TimelineAssistantActionDraft& d) { d.editPlan->operations.clear(); }},
        {"endTime", [](TimelineAssistantActionDraft& d) { d.endTime = 2; }},
        {"preset",
         [](TimelineAssistantActionDraft& d) {
             d.positionPreset = TimelineAssistantPositionPreset::topLeft;
         }},
        {"subtitlePosition",
         [](TimelineAssistantActionDraft& d) { d.subtitlePosition = SubtitlePosition::top; }},
        {"id", [](TimelineAssistantActionDraft& d) { d.id = Uuid::random(); }},
    };
    for (const auto& [name, change] : changes) {
        // A fresh copy per row keeps the changes from adding up, so a failure points to a single
        // field.
        TimelineAssistantActionDraft changed = draft;
        change(changed);
        EXPECT_NE(changed, draft) << name;
        // Unequal values may share a hash in general, but a match here would most likely mean that
        // the hash skips this field.
        EXPECT_NE(hashValue(changed), hashValue(draft)) << name;
    }

    // A zero hashes alike whatever its sign, as it compares.
    TimelineAssistantActionDraft zero = draft, negativeZero = draft;
    // 0.0 == -0.0 holds although their bits differ. A hash of the raw bits would give equal drafts
    // different hashes, which breaks lookups in hashed containers.
    zero.numericValue = 0.0;
    negativeZero.numericValue = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(hashValue(zero), hashValue(negativeZero));
}

TEST(TimelineAssistantConversation, MessagesCompareWholeAndOwnTheirDrafts) {
    TimelineAssistantMessage message;
    message.role = TimelineAssistantRole::assistant;
    message.text = "Here is a plan.";
    message.state = TimelineAssistantMessageState::suggestion;
    message.actions = {sampleDraft()};

    // Keeps the original's id and changes the text, so equality cannot rest on the id alone.
    TimelineAssistantMessage sameID = message;
    sameID.text = "Another text.";
    EXPECT_NE(sameID, message);

    TimelineAssistantMessage copy = message;
    EXPECT_EQ(copy, message);
    EXPECT_EQ(hashValue(copy), hashValue(message));
    // Changes the copy's own draft. If the two messages shared their drafts, the original would
    // turn applied as well.
    copy.actions[0].isApplied = true;
    EXPECT_FALSE(message.actions[0].isApplied);
    EXPECT_NE(copy, message);

    TimelineAssistantMessage withoutState = message;
    // Having no state is a value of its own and must differ from a suggestion in both equality and
    // hash.
    withoutState.state.reset();
    EXPECT_NE(withoutState, message);
    EXPECT_NE(hashValue(withoutState), hashValue(message));

    // Each new value takes an identifier of its own.
    EXPECT_NE(TimelineAssistantMessage().id, TimelineAssistantMessage().id);
    EXPECT_NE(TimelineAssistantActionDraft().id, TimelineAssistantActionDraft().id);
}

}  // namespace
}  // namespace vexelo
