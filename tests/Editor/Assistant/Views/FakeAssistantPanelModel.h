/*
 * Stands in for the assistant's model with plain public state that a test writes and reads
 * directly. Setters with an effect on the views store the value and then run the changed handler,
 * while requests such as submit, stop, apply or undo are only logged and leave the state as it
 * was. A test that edits state or activity itself has to call changed() before a view that listens
 * can follow. What the composer may show or send is computed from state on each query, so it
 * cannot go stale.
 */
#pragma once

// A panel model for the views' tests and benchmark: it keeps the state a test sets, derives the
// composer's values by the table's rules and records every call the views make.

#include <string>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantPanelModel.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"

namespace vexelo::assistant_views_test {

class FakeAssistantPanelModel : public TimelineAssistantPanelModel {
public:
    TimelineAssistantState state;
    TimelineAssistantActivity activity;
    // What assistantEditUndoBlocker answers for every message.
    std::optional<std::string> undoBlocker;
    // What acceptHighlightedAssistantCommandSuggestion answers.
    bool acceptsHighlight = false;
    // Every call, as "name" or "name:argument".
    std::vector<std::string> calls;

    // Runs the handler directly, inside the setter that called it, so the new value must be stored
    // first. Without a handler it does nothing.
    void changed() {
        if (m_handler) m_handler();
    }
    // Matches the whole entry, argument included: "clearTool" is found by that text, a draft only
    // by "setDraftPrompt:" plus its full text.
    bool called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }

    void setChangedHandler(std::function<void()> handler) override {
        m_handler = std::move(handler);
    }
    // Hands out the member itself, so a view holding this reference sees a test's edits at once,
    // even before changed().
    const TimelineAssistantState& assistantState() const override { return state; }
    const TimelineAssistantActivity& assistantActivity() const override { return activity; }

    std::optional<TimelineAssistantCommandDefinition> selectedAssistantTool() const override {
        if (!state.selectedToolTrigger) return std::nullopt;
        return definition(*state.selectedToolTrigger);
    }
    // A chosen tool wins over the typed text. Otherwise the first word must equal a trigger
    // exactly: "/webcam circle" gives /webcam, while "/sub" gives nothing.
    std::optional<TimelineAssistantCommandDefinition> activeAssistantCommand() const override {
        if (auto tool = selectedAssistantTool()) return tool;
        const std::vector<std::string_view> pieces = assistantWhitespacePieces(state.draftPrompt);
        if (pieces.empty()) return std::nullopt;
        return definition(std::string(pieces.front()));
    }
    std::vector<TimelineAssistantCommandDefinition> assistantCommandSuggestions() const override {
        std::vector<TimelineAssistantCommandDefinition> rows =
            TimelineAssistantCommandDefinition::suggestions(state.draftPrompt);
        // At most six rows are offered, though the full list of commands is longer.
        if (rows.size() > 6) rows.resize(6);
        return rows;
    }
    // Whether rows exist plays no part: "/zzz" shows a popup with no rows. Once the first word is
    // a complete trigger, the popup gives way to the command.
    bool isShowingAssistantCommandSuggestions() const override {
        return !state.selectedToolTrigger && assistantTrimmed(state.draftPrompt).starts_with('/') &&
               !activeAssistantCommand();
    }
    // Text, a tool or an image is enough by itself. A draft of only spaces and line breaks trims
    // to nothing and does not count.
    bool canSendAssistantPrompt() const override {
        return !state.isSending && (!assistantTrimmed(state.draftPrompt).empty() ||
                                    state.selectedToolTrigger || !state.imageAttachments.empty());
    }
    bool isAssistantBusy() const override {
        return state.isSending || activity.smartEditIsAnalyzing || activity.isTranscribingSubtitles;
    }
    std::optional<std::string> assistantEditUndoBlocker(const Uuid&) const override {
        return undoBlocker;
    }

    void setAssistantDraftPrompt(std::string text) override {
        calls.push_back("setDraftPrompt:" + text);
        state.draftPrompt = std::move(text);
        changed();
    }
    // Focus changes notify the views but are not logged, so they never appear in a test that
    // compares the whole of calls.
    void setAssistantComposerFocused(bool focused) override {
        state.composerIsFocused = focused;
        changed();
    }
    void setSelectedAssistantCommandSuggestionIndex(int index) override {
        calls.push_back("setIndex:" + std::to_string(index));
        state.selectedCommandSuggestionIndex = index;
        changed();
    }
    void clearSelectedAssistantTool() override {
        calls.push_back("clearTool");
        state.selectedToolTrigger.reset();
        changed();
    }
    void setAssistantActionPickerPresented(bool presented) override {
        calls.push_back(std::string("picker:") + (presented ? "1" : "0"));
        state.isActionPickerPresented = presented;
        changed();
    }
    // The draft and isSending stay untouched; a test that wants the busy state sets it.
    void submitAssistantComposer() override { calls.push_back("submit"); }
    void stopAssistantRequest() override { calls.push_back("stop"); }
    void chooseAssistantTool(const TimelineAssistantCommandDefinition& d) override {
        calls.push_back("chooseTool:" + d.trigger);
    }
    void applyAssistantCommand(const TimelineAssistantCommandDefinition& d) override {
        calls.push_back("applyCommand:" + d.trigger);
    }
    // The answer is the test's choice and does not depend on the rows or the index.
    bool acceptHighlightedAssistantCommandSuggestion() override {
        calls.push_back("acceptHighlight");
        return acceptsHighlight;
    }
    void addAssistantImageAttachments(const std::vector<std::string>& paths) override {
        std::string joined;
        // Several paths in one call become one entry joined by commas, which tells it from one
        // call per path.
        for (const std::string& p : paths) joined += (joined.empty() ? "" : ",") + p;
        calls.push_back("addImages:" + joined);
    }
    void removeAssistantImageAttachment(const Uuid& id) override {
        calls.push_back("removeImage:" + id.uuidString());
    }
    void setAssistantImageImporterPresented(bool presented) override {
        calls.push_back(std::string("importer:") + (presented ? "1" : "0"));
        state.isImageImporterPresented = presented;
        changed();
    }
    void applyAssistantAction(const Uuid& messageID, const Uuid& actionID) override {
        calls.push_back("apply:" + messageID.uuidString() + "/" + actionID.uuidString());
    }
    void applyAllAssistantActions(const Uuid& messageID) override {
        calls.push_back("applyAll:" + messageID.uuidString());
    }
    void dismissAssistantAction(const Uuid& actionID) override {
        calls.push_back("dismiss:" + actionID.uuidString());
    }
    void revealAssistantActionInInspector(const Uuid& messageID, const Uuid& actionID) override {
        calls.push_back("reveal:" + messageID.uuidString() + "/" + actionID.uuidString());
    }
    void undoAssistantEdit(const Uuid& messageID) override {
        calls.push_back("undo:" + messageID.uuidString());
    }
    void applyAutoEditSuggestion(const Uuid& id) override {
        calls.push_back("applySuggestion:" + id.uuidString());
    }
    void dismissAutoEditSuggestion(const Uuid& id) override {
        calls.push_back("dismissSuggestion:" + id.uuidString());
    }
    void closeAssistantPanel() override { calls.push_back("close"); }

private:
    // Compares triggers exactly, without trimming or ignoring case, and returns a copy of the
    // first match.
    static std::optional<TimelineAssistantCommandDefinition> definition(
        const std::string& trigger) {
        for (const auto& d : TimelineAssistantCommandDefinition::all())
            if (d.trigger == trigger) return d;
        return std::nullopt;
    }

    // Empty until a view or test sets it. It may capture a widget, so it has to be cleared before
    // that widget goes if the model lives longer.
    std::function<void()> m_handler;
};

}  // namespace vexelo::assistant_views_test
