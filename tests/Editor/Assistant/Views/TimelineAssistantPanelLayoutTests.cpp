#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include "AssistantViewsFixture.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantComposer.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantConversationList.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanel.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

// The panel in the sidebar's width in each of its states: no control is cut off or squeezed.
// With VEXELO_ASSISTANT_SHOTS naming a folder, each state is also saved there as a picture.

namespace vexelo::assistant_views_test {
namespace panel_layout_tests {

using Kind = TimelineAssistantActionKind;
using State = TimelineAssistantMessageState;

struct PanelState {
    const char* name;
    std::function<void(FakeAssistantPanelModel&)> set;
};

std::vector<PanelState> panelStates() {
    return {
        {"intro", [](FakeAssistantPanelModel&) {}},
        {"reply-with-cards",
         [](FakeAssistantPanelModel& m) {
             TimelineAssistantActionDraft title =
                 draft(Kind::addTitleCard, false, "Adds a title card over the first 3 s.");
             title.text = "Context matters";
             title.startTime = 0;
             title.endTime = 3;
             TimelineAssistantActionDraft webcam =
                 draft(Kind::setWebcamPipPosition, true, "Moves the webcam to the top left.");
             webcam.positionPreset = TimelineAssistantPositionPreset::topLeft;
             m.state.messages = {
                 userMessage("Add an intro title and move my webcam out of the way"),
                 reply("I can do **two** things:\n\n- add a title card\n- move the webcam\n\n"
                       "> The title shows for 3 s.\n\nUse `Apply All` to do both.",
                       State::suggestion, {title, webcam})};
         }},
        {"loading",
         [](FakeAssistantPanelModel& m) {
             m.state.messages = {userMessage("Trim the dead air"),
                                 reply("Reading the timeline…", State::loading)};
             m.state.isSending = true;
             m.activity.smartEditIsAnalyzing = true;
             m.activity.smartEditProgress = 0.28;
         }},
        {"error",
         [](FakeAssistantPanelModel& m) {
             m.state.messages = {
                 userMessage("Make it pop"),
                 reply("The planner refused the request: the prompt is too vague.", State::error)};
             m.activity.subtitleTranscriptionError = "The audio track could not be read.";
         }},
        {"attachments",
         [](FakeAssistantPanelModel& m) {
             for (const char* name : {"Screenshot from 2026-12-27 10-41-52.png", "diagram.webp"}) {
                 TimelineAssistantPlannerAttachment a;
                 a.filename = name;
                 m.state.imageAttachments.push_back(a);
             }
             m.state.attachmentError = "Attached images must be 5 MB or smaller.";
             m.state.draftPrompt = "Use these for the intro";
         }},
        {"command-popup",
         [](FakeAssistantPanelModel& m) {
             m.state.draftPrompt = "/";
             m.state.selectedCommandSuggestionIndex = 2;
         }},
        {"tool-chip", [](FakeAssistantPanelModel& m) { m.state.draftPrompt = "/webcam circle"; }},
        // A reply long enough to be laid out on a worker, one word of it unbroken, and the
        // failure of a planner that answered what could not be read.
        {"long-reply",
         [](FakeAssistantPanelModel& m) {
             m.state.messages = {
                 userMessage("Explain everything"),
                 reply("Here is the log:\n\n" + std::string(40'000, 'x') + "\n\nThat is all.",
                       State::suggestion),
                 userMessage("Again"),
                 reply("The assistant planner answered, but Vexelo could not read the answer."
                       "\n\nThe answer's \"actions[0].type\" holds a value Vexelo does not "
                       "know.",
                       State::error),
                 reply("Stopped.", std::nullopt)};
         }},
        // Long enough for the list's scroll bar: rows are laid out beside it.
        {"scrolled",
         [](FakeAssistantPanelModel& m) {
             for (int i = 0; i < 6; ++i) {
                 m.state.messages.push_back(userMessage("/lower-third Ada Lovelace"));
                 m.state.messages.push_back(
                     reply("Review the lower third card below.", State::suggestion,
                           {draft(Kind::addLowerThird, i % 2 == 0, "Adds a lower third.")}));
             }
         }},
    };
}

// No control of the panel is cut off or squeezed.
void expectEveryControlFits(TimelineAssistantPanel& panel) {
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&panel) || w->isWindow()) continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                             dynamic_cast<TimelineAssistantTextBlock*>(w) ||
                             dynamic_cast<TimelineAssistantStatusPill*>(w) ||
                             dynamic_cast<TimelineAssistantValueChip*>(w);
        if (!control) continue;
        // Inside a scrolling list a control must fit the list's width; the attachment strip
        // scrolls sideways, the list up and down.
        QWidget* frame = &panel;
        bool sideways = false;
        for (QWidget* up = w->parentWidget(); up && up != &panel; up = up->parentWidget())
            if (auto* scroller = qobject_cast<QScrollArea*>(up)) {
                frame = scroller->viewport();
                sideways = scroller->accessibleName() == "Attached images";
                break;
            }
        if (sideways) continue;
        const QRect at(w->mapTo(frame, QPoint(0, 0)), w->size());
        const std::string name =
            (w->accessibleName() + " " + w->property("text").toString()).toStdString();
        EXPECT_GE(at.left(), 0) << name;
        EXPECT_LE(at.right(), frame->rect().right()) << name;
        if (frame == &panel) {
            EXPECT_GE(at.top(), 0) << name;
            EXPECT_LE(at.bottom(), panel.rect().bottom()) << name;
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << name;
            EXPECT_GE(button->height(), button->minimumSizeHint().height()) << name;
        }
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) {
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << name;
        }
        // Neither a pill nor a chip is ever squeezed, nor a chip's value cut.
        if (dynamic_cast<TimelineAssistantStatusPill*>(w) ||
            dynamic_cast<TimelineAssistantValueChip*>(w))
            EXPECT_GE(w->width(), w->sizeHint().width()) << name;
        if (auto* chip = dynamic_cast<TimelineAssistantValueChip*>(w))
            EXPECT_EQ(chip->shownValue(), chip->value()) << name;
        // A block of text is as tall as its lines at its width.
        if (dynamic_cast<TimelineAssistantTextBlock*>(w))
            EXPECT_GE(w->height(), w->heightForWidth(w->width())) << name;
    }
}

TEST_F(AssistantViewsTest, PanelStatesFitTheSidebar) {
    const QString shots = qEnvironmentVariable("VEXELO_ASSISTANT_SHOTS");
    for (const PanelState& s : panelStates()) {
        SCOPED_TRACE(s.name);
        FakeAssistantPanelModel m;
        s.set(m);
        // The sidebar's place in the editor window, on the window's background.
        QWidget host;
        QPalette background = host.palette();
        background.setColor(QPalette::Window, kelvarTheme(&host).appBackground);
        host.setPalette(background);
        host.setAutoFillBackground(true);
        host.resize(373, 760);
        TimelineAssistantPanel panel(*context, m, &host);
        panel.resize(373, 760);
        host.show();
        QApplication::processEvents();
        expectEveryControlFits(panel);
        if (!shots.isEmpty()) {
            // The list at its end, as after its eased scroll.
            QVariantAnimation* scroll = panel.conversation()->scrollAnimation();
            scroll->setCurrentTime(scroll->duration());
            QDir().mkpath(shots);
            host.grab().save(shots + "/" + s.name + ".png");
            if (std::string(s.name) == "intro") {
                // The Tools popover is a window of its own.
                QTest::mouseClick(panel.composer()->toolsButton(), Qt::LeftButton);
                QApplication::processEvents();
                panel.composer()->toolsPopover()->grab().save(shots + "/tools-popover.png");
                panel.composer()->toolsPopover()->hide();
            }
        }
    }
}

TEST_F(AssistantViewsTest, RowsAreLaidOutBesideTheScrollBarOnceItAppears) {
    // The sidebar's width, and narrower ones a user may drag it to.
    for (const int width : {373, 330}) {
        SCOPED_TRACE(width);
        FakeAssistantPanelModel m;
        m.state.messages = {userMessage("/lower-third Ada Lovelace")};
        TimelineAssistantPanel panel(*context, m);
        panel.resize(width, 760);
        panel.show();
        QApplication::processEvents();
        QScrollBar* bar = panel.conversation()->verticalScrollBar();
        EXPECT_FALSE(bar->isVisible());
        for (int i = 0; i < 8; ++i) {
            m.state.messages.push_back(reply("Review the lower third card below.",
                                             State::suggestion,
                                             {draft(Kind::addLowerThird, i % 2, "Adds a card.")}));
            m.state.messages.push_back(userMessage("/lower-third Ada Lovelace"));
            m.changed();
            QApplication::processEvents();
            SCOPED_TRACE(i);
            expectEveryControlFits(panel);
        }
        ASSERT_TRUE(bar->isVisible());
        // The rows take the width the scroll bar leaves, and the bar is the theme's thin one.
        EXPECT_LE(panel.conversation()->widget()->width(),
                  panel.conversation()->viewport()->width());
        EXPECT_EQ(bar->width(), 8);
        EXPECT_TRUE(dynamic_cast<TimelineAssistantScrollBar*>(bar));
    }
}

}  // namespace panel_layout_tests
}  // namespace vexelo::assistant_views_test
