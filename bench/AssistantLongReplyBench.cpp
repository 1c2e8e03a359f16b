// A planner answer at the reply bound, from the moment its body has arrived until the panel shows
// it: the answer read, the reply made (drafts bounded), the row built, the first paint, and the
// whole document laid out on a worker and painted. The figure is the GUI thread's own time (its
// CPU time: waiting on the worker costs it nothing), against the 200 ms budget, for three
// answers: a megabyte of markdown, a megabyte that is one unbroken word, and as many actions as
// the bound holds.
// For comparison it also times laying the megabyte of markdown out whole on the GUI thread, as
// the panel did before.

#include <QApplication>
#include <QLayout>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerClient.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantEditPlans.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantConversationList.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMarkdownView.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMessageRow.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "tests/Editor/Assistant/Views/FakeAssistantPanelModel.h"

using namespace vexelo;
using assistant_views_test::FakeAssistantPanelModel;

namespace {

constexpr double budgetMs = 200;

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Paragraphs, lists, quotes and code, as a long answer has them.
std::string markdownOf(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += "## Part " + std::to_string(i) + "\n\nThe clip at **" + std::to_string(i) +
                ":00** has a pause of `2.4 s` after the intro; cutting it shortens the demo.\n\n"
                "- trim the start\n- keep the title card\n- move the webcam to the left\n\n"
                "> The narration stays in sync.\n\n```\ncut " +
                std::to_string(i) + ":03 to " + std::to_string(i) + ":05\n```\n\n";
    }
    text.resize(bytes);
    return text;
}

// A 200 answer body of at most the bound: the message and, when asked, actions.
std::string answerBody(const std::string& message, int actions) {
    nlohmann::json body = {{"message", message},
                           {"needsConfirmation", false},
                           {"needsClarification", false},
                           {"actions", nlohmann::json::array()},
                           {"warnings", nlohmann::json::array()},
                           {"unsupportedReasons", nlohmann::json::array()}};
    for (int i = 0; i < actions; ++i)
        body["actions"].push_back({{"id", std::to_string(i)},
                                   {"type", "addCallout"},
                                   {"summary", "Add a callout."},
                                   {"text", "Look here"}});
    return body.dump();
}

struct Shown {
    double firstMs = 0;  // GUI-thread time until the first paint
    double wholeMs = 0;  // GUI-thread time until the whole reply is painted
    double wallMs = 0;   // what the user waits for the whole
};

Shown showAnswer(const std::string& body) {
    TimelineEditorStore store{TimelineProject{}};
    FakeAssistantPanelModel model;
    TimelineAssistantConversationList list(model, store);
    list.resize(373, 700);
    list.show();
    TimelineAssistantMessage user;
    user.text = "Explain the whole timeline";
    model.state.messages.push_back(user);
    list.refresh(std::nullopt);
    QApplication::processEvents();

    const double wall0 = wallMs();
    const double cpu0 = threadMs();
    const auto outcome = decodePlanResponse(TimelineAssistantPlannerHTTPAnswer{200, body});
    const auto* response = std::get_if<TimelineAssistantPlannerResponse>(&outcome);
    if (!response) {
        std::printf("the answer was refused\n");
        return {};
    }
    model.state.messages.push_back(assistantReplyMessage(*response, store));
    list.refresh(std::nullopt);
    list.widget()->layout()->activate();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    list.viewport()->grab();
    Shown shown;
    shown.firstMs = threadMs() - cpu0;
    const auto* row = list.rows().back();
    const auto complete = [&] { return !row->markdownView() || row->markdownView()->isComplete(); };
    // Looking every 10 ms costs the GUI thread a little of its own, counted in the figure.
    while (!complete()) {
        QApplication::processEvents();
        if (!complete()) QThread::msleep(10);
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    list.viewport()->grab();
    shown.wholeMs = threadMs() - cpu0;
    shown.wallMs = wallMs() - wall0;
    return shown;
}

void print(const char* name, const Shown& shown) {
    std::printf(
        "assistant reply at the bound, %s: GUI thread %.1f ms to first paint, %.1f ms in all "
        "(/budget %.0f ms = %.2f); whole reply shown after %.0f ms\n",
        name, shown.firstMs, shown.wholeMs, budgetMs, shown.wholeMs / budgetMs, shown.wallMs);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t room = plannerReplyByteLimit - answerBody("", 0).size() - 64;
    showAnswer(answerBody(markdownOf(4096), 0));  // warm the fonts and the layout code

    const std::string markdown = markdownOf(room);
    print("1 MB of markdown", showAnswer(answerBody(markdown, 0)));
    print("1 MB unbroken word", showAnswer(answerBody(std::string(room, 'w'), 0)));
    // As many actions as the bound holds (20,000 would pass it).
    int actions = 1000;
    while (answerBody("Many callouts.", actions + 500).size() < plannerReplyByteLimit)
        actions += 500;
    const std::string name = std::to_string(actions) + " actions";
    print(name.c_str(), showAnswer(answerBody("Many callouts.", actions)));

    // Before: the whole megabyte laid out on the GUI thread.
    const double cpu0 = threadMs();
    QTextDocument document;
    document.setMarkdown(QString::fromStdString(markdown));
    document.setTextWidth(345);
    document.size();
    const double wholeOnGUI = threadMs() - cpu0;
    std::printf(
        "1 MB of markdown laid out whole on the GUI thread: %.1f ms (/budget %.0f ms = %.2f)\n",
        wholeOnGUI, budgetMs, wholeOnGUI / budgetMs);
    return 0;
}
