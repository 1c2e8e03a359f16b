/*
 * Gives each view test an offscreen application, an empty project in a store, and observers and a
 * context built on that store. A test that needs other data fills a TimelineProject, calls
 * makeStore and only then builds its widgets, because makeStore replaces the store, observers and
 * context that earlier widgets were given.
 */
#pragma once

// The views' tests share one application, a store of a small project, the context around it and
// the fake model; and builders of messages and drafts.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <memory>

#include "FakeAssistantPanelModel.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "tests/Support/OffscreenApplication.h"

namespace vexelo::assistant_views_test {

inline TimelineAssistantMessage reply(std::string text,
                                      std::optional<TimelineAssistantMessageState> state,
                                      std::vector<TimelineAssistantActionDraft> actions = {}) {
    TimelineAssistantMessage m;
    m.role = TimelineAssistantRole::assistant;
    m.text = std::move(text);
    m.state = state;
    m.actions = std::move(actions);
    return m;
}

// Leaves role and state at the defaults of TimelineAssistantMessage.
inline TimelineAssistantMessage userMessage(std::string text) {
    TimelineAssistantMessage m;
    m.text = std::move(text);
    return m;
}

inline TimelineAssistantActionDraft draft(TimelineAssistantActionKind kind, bool applied = false,
                                          std::string summary = "A change") {
    TimelineAssistantActionDraft d;
    d.kind = kind;
    d.isApplied = applied;
    d.summary = std::move(summary);
    return d;
}

// The buttons under `root` that are shown, by text.
template <class Button = QAbstractButton>
Button* buttonTitled(const QWidget* root, const QString& text) {
    // isHidden() is false for a button that is not visible merely because its window has not been
    // shown, so such buttons are found too. No match gives null.
    for (Button* b : root->findChildren<Button*>())
        if (b->text() == text && !b->isHidden()) return b;
    return nullptr;
}

class AssistantViewsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::ensureOffscreenApplication<QApplication>("EditorAssistantViewsTests");
    }
    void SetUp() override { makeStore(TimelineProject{}); }
    void makeStore(const TimelineProject& project) {
        // The context is built from the observers and the store, so both are dropped, users first,
        // before the assignment below destroys the old store.
        context.reset();
        observers.reset();
        store = std::make_unique<TimelineEditorStore>(project);
        observers = std::make_unique<TimelineEditorObservers>(state, store->project(),
                                                              TimelineEditorObserverHooks{});
        context = std::make_unique<EditorContext>(EditorContext{*store, state, *observers});
    }

    FakeAssistantPanelModel model;
    TimelineEditorState state;
    // Members are destroyed from the last up: context, observers, store, then the state and model
    // they were built with.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorObservers> observers;
    std::unique_ptr<EditorContext> context;
};

}  // namespace vexelo::assistant_views_test
