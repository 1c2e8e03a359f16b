// The assistant's conversation list with markdown replies: appending one message (a reply with
// a few paragraphs, a list and code) and showing it, at 2 messages and at 200. Rows are kept by
// message id, so the append should cost the same at both lengths; the ratio is printed.

#include <QApplication>
#include <QLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Vexelo/Editor/Assistant/Views/TimelineAssistantConversationList.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "tests/Editor/Assistant/Views/FakeAssistantPanelModel.h"

using namespace vexelo;
using assistant_views_test::FakeAssistantPanelModel;

namespace {

TimelineAssistantMessage benchMessage(int i) {
    TimelineAssistantMessage m;
    if (i % 2 == 0) {
        m.text = "Trim the pauses after minute " + std::to_string(i);
        return m;
    }
    m.role = TimelineAssistantRole::assistant;
    m.state = TimelineAssistantMessageState::suggestion;
    m.text = "I found **three** pauses near `" + std::to_string(i) +
             ":00`.\n\n- one at the start\n- one in the middle\n- one at the end\n\n"
             "> Cutting them shortens the demo by about 4 s.\n\n```\ncut 0:03 to 0:05\n```\n";
    return m;
}

// Seconds of the median of `runs` appends of one reply to a conversation of `count` messages.
double appendSeconds(int count, int runs) {
    TimelineEditorStore store{TimelineProject{}};
    FakeAssistantPanelModel model;
    TimelineAssistantConversationList list(model, store);
    list.resize(373, 700);
    list.show();
    for (int i = 0; i < count; ++i) model.state.messages.push_back(benchMessage(i));
    list.refresh(std::nullopt);
    list.widget()->layout()->activate();
    QApplication::processEvents();
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        model.state.messages.push_back(benchMessage(1));
        const auto start = std::chrono::steady_clock::now();
        list.refresh(std::nullopt);
        list.widget()->layout()->activate();
        // What the rows ask for on the next turn (their own layouts) counts too.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        model.state.messages.pop_back();
        list.refresh(std::nullopt);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int runs = 41;
    appendSeconds(2, 5);  // warm the fonts and the layout code
    const double small = appendSeconds(2, runs);
    const double large = appendSeconds(200, runs);
    std::printf(
        "assistant list: append one markdown reply at 2 messages %.3f ms, at 200 %.3f ms, "
        "ratio %.2f\n",
        small * 1e3, large * 1e3, large / small);
    return 0;
}
