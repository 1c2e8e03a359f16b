#pragma once

// The sidebar's switch between the inspector and the assistant, which lie in one place: a spring
// of response 0.32 s and damping fraction 0.84, along which one side fades out as the other fades
// in. Both sides stay in place until the spring lands, however far it overshoots; a side fully
// shown carries no effect and a side fully faded out is hidden.

#include <QObject>

class QWidget;

namespace vexelo {

class KelvarAnimatedValue;

class InspectorSidebarFade : public QObject {
public:
    // The sides outlive the fade (it is their parent's child).
    InspectorSidebarFade(QWidget& inspectorSide, QWidget& assistantSide, bool assistantShown,
                         QObject* parent);

    // Springs towards the assistant (true) or the inspector, and shows both sides as the spring
    // stands now.
    void showAssistant(bool shown);

private:
    void showSides();

    QWidget& m_inspector;
    QWidget& m_assistant;
    // 0 with the inspector shown, 1 with the assistant.
    KelvarAnimatedValue* m_fade;
};

}  // namespace vexelo
