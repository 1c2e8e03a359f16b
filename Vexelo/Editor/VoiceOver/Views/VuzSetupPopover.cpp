/*
 * Lets the user choose mode, microphone and camera in a popup window with an arrow at its lower
 * edge, and start a take from it. The flow's session holds the choices: a click or pick goes to
 * the flow, and refresh() rebuilds the controls from the session, so the widgets are no second
 * source of truth. The constructor measures the rows once and fixes the size, on which the mask,
 * the painted shape and presentAbove() all depend. Showing and hiding are reported to the flow
 * from the events themselves.
 */
#include "Vexelo/Editor/VoiceOver/Views/VuzSetupPopover.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "Vexelo/Editor/VoiceOver/TimelineVuzFlow.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzLevelMeter.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzViewText.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr int setupPadding = 18;
// Mode titles shrink this far before they are cut.
constexpr double modeTitleMinimumScale = 0.82;

QFont semiboldCaption(double points) {
    QFont font = kelvarCaptionFont();
    font.setPointSizeF(points);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

// Qt::Popup makes the popover a window of its own that closes on a click outside it; hideEvent()
// passes that on to the flow.
VuzSetupPopover::VuzSetupPopover(TimelineVuzFlow& flow, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_flow(flow) {
    setAccessibleName(QStringLiteral("Record Voice-over"));
    setAttribute(Qt::WA_TranslucentBackground);
    const KelvarPalette& theme = kelvarTheme(this);

    auto* column = new QVBoxLayout(this);
    // The arrow is painted inside the widget, below the content, so its height is added to the
    // bottom margin to keep the rows off it.
    column->setContentsMargins(setupPadding, setupPadding, setupPadding,
                               setupPadding + arrowHeight);
    column->setSpacing(16);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        vuzLabel(QStringLiteral("Record Voice-over"), vuzHeadlineFont(), theme.textPrimary, this),
        0, Qt::AlignBaseline);
    titleRow->addStretch(1);
    m_refresh = new QPushButton(this);
    m_refresh->setAccessibleName(QStringLiteral("Refresh sources"));
    m_refresh->setIcon(
        kelvarSymbolIcon(QStringLiteral("arrow.clockwise"), theme.textSecondary, 14));
    m_refresh->setFlat(true);
    m_refresh->setFixedSize(22, 22);
    m_refresh->setFocusPolicy(Qt::NoFocus);
    m_refresh->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    kelvarTooltip(m_refresh,
                  QStringLiteral("Refresh the available microphone and camera sources."));
    pointerCursor(m_refresh, PointerCursorKind::pointingHand);
    // The pickers do not follow the flow by themselves, so they are filled again once the device
    // lists have been asked for.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        m_flow.refreshVuzDevices();
        refresh();
    });
    titleRow->addWidget(m_refresh);
    header->addLayout(titleRow);
    header->addWidget(vuzLabel(QStringLiteral("Add narration, or narration with webcam."),
                               kelvarCaptionFont(), theme.textSecondary, this));
    column->addLayout(header);

    // Mode buttons, an equal share each.
    auto* modes = new QHBoxLayout;
    modes->setSpacing(10);
    // m_modes has the order of timelineVuzModeOptions. refresh() relies on that, both to find the
    // active button and to take m_modes[1] for the camera mode.
    for (int i = 0; i < 2; ++i) {
        const TimelineVuzModeOption option = timelineVuzModeOptions[i];
        auto* button = new QPushButton(QString::fromUtf8(vuzModeOptionTitle(option).data()), this);
        button->setProperty("systemImage", QString::fromUtf8(vuzModeOptionSymbol(option).data()));
        button->setAccessibleName(button->text());
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("kelvarMinimumScale", modeTitleMinimumScale);
        applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::regular, false, 36);
        // An equal share of the row, whatever the titles' lengths.
        button->setFixedWidth((contentWidth - 2 * setupPadding - 10) / 2);
        connect(button, &QPushButton::clicked, this, [this, option] {
            m_flow.selectVuzMode(option);
            refresh();
        });
        modes->addWidget(button, 1);
        m_modes[i] = button;
    }
    column->addLayout(modes);

    // Devices.
    auto* devices = new QVBoxLayout;
    devices->setSpacing(12);
    auto* microphone = new QVBoxLayout;
    microphone->setSpacing(7);
    microphone->addWidget(
        vuzLabel(QStringLiteral("Microphone"), semiboldCaption(10), theme.textSecondary, this));
    m_microphones = new QComboBox(this);
    m_microphones->setAccessibleName(QStringLiteral("Microphone"));
    microphone->addWidget(m_microphones);
    // Shows the level of the session, like the meter in the overlay; showLevel() feeds it without
    // rebuilding the pickers.
    m_meter = new VuzLevelMeter(this);
    microphone->addWidget(m_meter);
    devices->addLayout(microphone);
    auto* camera = new QVBoxLayout;
    camera->setSpacing(7);
    auto* cameraRow = new QHBoxLayout;
    cameraRow->addWidget(
        vuzLabel(QStringLiteral("Camera"), semiboldCaption(10), theme.textSecondary, this));
    cameraRow->addStretch(1);
    m_cameraState = vuzLabel({}, semiboldCaption(9), theme.textSecondary, this);
    m_cameraState->setAccessibleName(QStringLiteral("Camera state"));
    cameraRow->addWidget(m_cameraState);
    camera->addLayout(cameraRow);
    m_cameras = new QComboBox(this);
    m_cameras->setAccessibleName(QStringLiteral("Camera"));
    camera->addWidget(m_cameras);
    devices->addLayout(camera);
    column->addLayout(devices);
    // Both pickers share one handler and differ only in where the choice goes.
    const auto picked = [this](QComboBox* picker, bool audio) {
        connect(picker, &QComboBox::currentIndexChanged, this, [this, picker, audio](int index) {
            // Filling a picker also moves its index, and clearing one reports -1; neither is a
            // choice by the user.
            if (m_filling || index < 0) return;
            const QString id = picker->itemData(index).toString();
            std::optional<std::string> chosen;
            // The Default entry carries an empty identifier and is passed on as no choice at all,
            // not as an empty string.
            if (!id.isEmpty()) chosen = id.toStdString();
            if (audio)
                m_flow.setAudioDeviceID(chosen);
            else
                m_flow.setCameraDeviceID(chosen);
        });
    };
    picked(m_microphones, true);
    picked(m_cameras, false);

    // The last failure, at most two lines.
    m_error = new QLabel(this);
    m_error->setAccessibleName(QStringLiteral("Recording error"));
    m_error->setFont(kelvarCaptionFont());
    m_error->setWordWrap(true);
    setKelvarLabelColor(m_error, QColor(255, 69, 58));
    // Longer messages are cut after two lines, which is also the height that the frame is measured
    // with below.
    m_error->setMaximumHeight(2 * QFontMetrics(m_error->font()).lineSpacing());
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_error);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    applyKelvarPhysicalButtonLook(m_cancel, KelvarPhysicalControlSize::regular, false, 34);
    m_cancel->setFixedWidth(104);
    // Cancel does not hide the window itself; it withdraws the setup from the flow and leaves the
    // hiding to whoever follows the flow.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_flow.setVuzSetupPresented(false); });
    m_start = new QPushButton(QStringLiteral("Start Recording"), this);
    m_start->setAccessibleName(QStringLiteral("Start Recording"));
    m_start->setProperty("kelvarMinimumScale", modeTitleMinimumScale);
    applyKelvarPhysicalButtonLook(m_start, KelvarPhysicalControlSize::regular, true, 34);
    m_start->setFixedWidth(150);
    connect(m_start, &QPushButton::clicked, this, [this] { m_flow.startVuzRecording(); });
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    column->addLayout(buttons);

    // This desktop's fonts and pickers are taller than the frame was drawn for, and a squeezed
    // picker shows a cut-off name: the frame is made once as tall as the rows are with a
    // two-line message (never less than its drawn size), so a message never changes it.
    m_error->setText(QStringLiteral("M\nM"));
    // A layout leaves out hidden widgets, so the message has to be visible for its two lines to
    // count in the size hint.
    m_error->setVisible(true);
    column->activate();
    // The size hint contains the arrow through the bottom margin. It is taken off here to compare
    // content with content, and added again for the window: with an arrow of 10, a hint of 410
    // stands for 400 of content.
    m_contentHeight = std::max(contentHeight, column->sizeHint().height() - arrowHeight);
    setFixedSize(contentWidth, m_contentHeight + arrowHeight);
    // Without a compositor the window system draws no translucency: the corners beside the
    // rounded shape and the arrow are cut off.
    setMask(QRegion(shape().toFillPolygon().toPolygon()));
    // Replaces the measuring text with the session's message, or hides the label, and fills the
    // pickers for the first time.
    refresh();
}

QRect VuzSetupPopover::contentRect() const {
    return QRect(0, 0, contentWidth, m_contentHeight);
}

// Rebuilds the list from scratch with Default in front. A chosen identifier that is not among the
// entries leaves Default selected, and so does no choice; the stored choice itself is not touched
// here.
void VuzSetupPopover::fillPicker(QComboBox* picker,
                                 const std::vector<std::pair<QString, QString>>& entries,
                                 const std::optional<std::string>& chosen) {
    // clear(), the first addItem() and setCurrentIndex() each can emit currentIndexChanged.
    // Without the flag the first of them would send Default to the flow and overwrite the user's
    // choice.
    m_filling = true;
    picker->clear();
    picker->addItem(QStringLiteral("Default"), QString());
    int selected = 0;
    for (const auto& [id, name] : entries) {
        picker->addItem(name, id);
        // The entry just added is the last one: with Default and two devices the count is 3, so
        // the second device has index 2.
        if (chosen && id.toStdString() == *chosen) selected = picker->count() - 1;
    }
    picker->setCurrentIndex(selected);
    m_filling = false;
}

// Safe to repeat at any time while the popover exists, as it only reads the session and writes
// widgets.
void VuzSetupPopover::refresh() {
    const TimelineVuzSession& session = m_flow.session();
    for (int i = 0; i < 2; ++i) {
        const bool active = vuzCaptureMode(timelineVuzModeOptions[i]) == session.vuzMode;
        // The look is applied only to a button whose state differs, so a refresh without a change
        // of mode restyles nothing.
        if (isKelvarButtonActive(m_modes[i]) != active)
            applyKelvarPhysicalButtonLook(m_modes[i], KelvarPhysicalControlSize::regular, active,
                                          36);
    }
    std::vector<std::pair<QString, QString>> microphones, cameras;
    for (const TimelineVuzDeviceOption& o : session.vuzAudioDeviceOptions)
        microphones.emplace_back(QString::fromStdString(o.id), QString::fromStdString(o.name));
    for (const TimelineVuzDeviceOption& o : session.vuzCameraDeviceOptions)
        cameras.emplace_back(QString::fromStdString(o.id), QString::fromStdString(o.name));
    fillPicker(m_microphones, microphones, session.vuzAudioDeviceID);
    fillPicker(m_cameras, cameras, session.vuzCameraDeviceID);
    const bool camera = session.vuzMode == VuzCaptureMode::audioAndWebcam;
    const bool hasCamera = !session.vuzCameraDeviceOptions.empty();
    // The mode is asked first: in the camera mode the text is Enabled even with an empty list, and
    // only otherwise do the devices decide between Off and No camera found.
    m_cameraState->setText(camera      ? QStringLiteral("Enabled")
                           : hasCamera ? QStringLiteral("Off")
                                       : QStringLiteral("No camera found"));
    // The camera mode is offered only where a camera is.
    m_modes[1]->setEnabled(hasCamera);
    m_modes[1]->setToolTip(hasCamera ? QString()
                                     : QStringLiteral("No camera was found on this computer."));
    // A camera can be picked only in the mode that uses one. The dimmed picker still shows the
    // stored choice.
    m_cameras->setEnabled(camera);
    setKelvarOpacity(m_cameras, camera ? 1 : 0.55);
    const QString error =
        session.vuzErrorMessage ? QString::fromStdString(*session.vuzErrorMessage) : QString();
    m_error->setText(error);
    // An absent message and an empty one are treated alike. Hiding the label leaves the window's
    // size as it is, because that was fixed in the constructor.
    m_error->setVisible(!error.isEmpty());
    showLevel();
}

void VuzSetupPopover::showLevel() {
    m_meter->setLevel(m_flow.session().vuzLevel);
}

void VuzSetupPopover::presentAbove(const QWidget& anchor) {
    // A popup is placed in screen coordinates, so the middle of the anchor's upper edge is mapped
    // to them first.
    const QPoint top = anchor.mapToGlobal(QPoint(anchor.width() / 2, 0));
    // Centres the window over that point with its lower edge, where the arrow ends, on the anchor:
    // for a point at 500, 700 a window of 300 by 400 goes to 350, 300.
    QPoint at(top.x() - width() / 2, top.y() - height());
    if (const QScreen* screen = anchor.screen()) {
        const QRect area = screen->availableGeometry();
        // On a screen narrower than the popover the right limit would lie left of the left one,
        // which std::clamp does not allow; the inner max makes both equal, and the popover starts
        // at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        // Only the top is held, so on a low screen the header stays visible and the popover moves
        // down over the anchor.
        at.setY(std::max(at.y(), area.top()));
    }
    move(at);
    show();
    raise();
}

void VuzSetupPopover::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // The flow hears of the popover before the controls are filled, so that refresh() shows what
    // the flow has set up in response.
    m_flow.vuzSetupDidAppear();
    refresh();
}

// Runs for each way of closing, also for hide() called by the editor's presentation, so the flow
// can be told false when it already has that value.
void VuzSetupPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Closed by a click elsewhere while the setup is open: the setup is dismissed; closed
    // because the phase moved on: nothing more.
    m_flow.setVuzSetupPresented(false);
}

// The outline serves twice, as the window's mask and as the painted shape, which keeps the two in
// agreement.
QPainterPath VuzSetupPopover::shape() const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(contentRect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const double mid = contentWidth / 2.0;
    QPainterPath arrow;
    // The arrow's base starts half a unit inside the body, whose edge is at m_contentHeight - 0.5;
    // the overlap lets united() merge both into one outline without a line between them. The tip
    // stays half a unit inside the window.
    arrow.moveTo(mid - arrowHeight - 2, m_contentHeight - 1);
    arrow.lineTo(mid, m_contentHeight + arrowHeight - 0.5);
    arrow.lineTo(mid + arrowHeight + 2, m_contentHeight - 1);
    arrow.closeSubpath();
    return shape.united(arrow);
}

void VuzSetupPopover::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = this->shape();
    // The order counts: surfaceRaised lies over surfacePrimary, and the border is drawn last so
    // that neither fill covers it.
    painter.fillPath(shape, theme.surfacePrimary);
    painter.fillPath(shape, theme.surfaceRaised);
    painter.setPen(QPen(kelvarColorAtOpacity(theme.controlBorder, 0.6), 1));
    painter.drawPath(shape);
}

}  // namespace vexelo
