/*
 * Builds a column of two tinted notice boxes, one asking for a relaunch and one about keyboard
 * capture, and shows or hides them from the recording window's state. The constructor creates
 * every widget once, and refresh() then only switches visibility and fills in the restart message.
 * Nothing in the class calls refresh() again after construction, so the owner has to call it when
 * a permission changes. The buttons act on the capture engine and the permissions coordinator
 * reached through the shared state. A free function here also paints the card backdrop used by
 * other views.
 */
#include "Vexelo/App/RecordingSetup/Views/PermissionBanners.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/App/RecordingSetup/Views/RecordingSetupBinding.h"
#include "Vexelo/App/RecordingSetup/Views/VexeloRelaunch.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Sources/SystemSettingsPanes.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QFont bannerFont(QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    font.setWeight(weight);
    return font;
}

// A rounded notice box, tinted by one palette colour.
class PermissionBannerBox : public QWidget {
public:
    // The colours come in as pointers to palette members, not as values. paintEvent() looks them
    // up in the current theme each time, so a repaint after a theme change needs no new box.
    PermissionBannerBox(QColor KelvarPalette::*fill, double fillOpacity,
                        QColor KelvarPalette::*stroke, double strokeOpacity, QWidget* parent)
        : QWidget(parent),
          m_fill(fill),
          m_fillOpacity(fillOpacity),
          m_stroke(stroke),
          m_strokeOpacity(strokeOpacity) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the outline inside the widget. On a box 100 wide the path
        // runs from 0.5 to 99.5, and the 0.75 pen reaches from 0.125 to 99.875; without the inset
        // the outer half of the line would be cut off.
        const QPainterPath shape =
            kelvarContinuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
        painter.fillPath(shape, kelvarColorAtOpacity(theme.*m_fill, m_fillOpacity));
        painter.setPen(QPen(kelvarColorAtOpacity(theme.*m_stroke, m_strokeOpacity), 0.75));
        painter.drawPath(shape);
    }

private:
    QColor KelvarPalette::*m_fill;
    double m_fillOpacity;
    QColor KelvarPalette::*m_stroke;
    double m_strokeOpacity;
};

// The returned row has no parent yet: the caller's addLayout() takes ownership of it, while both
// labels already belong to the box. Its title label is bound to the palette's primary text colour.
QHBoxLayout* bannerTitleRow(const QString& symbol, QColor KelvarPalette::*symbolColor,
                            const QString& title, QWidget* box, int spacing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    auto* icon = new QLabel(box);
    icon->setFixedWidth(16);
    icon->setPixmap(kelvarSymbolIcon(symbol, kelvarTheme(box).*symbolColor, 14).pixmap(14, 14));
    row->addWidget(icon);
    auto* text = new QLabel(title, box);
    text->setFont(bannerFont(QFont::DemiBold));
    bindKelvarLabelColor(text, &KelvarPalette::textPrimary);
    // The stretch gives the title all the width left over, which keeps the icon at the left edge.
    row->addWidget(text, 1);
    return row;
}

QPushButton* bannerButton(const QString& title, const QString& symbol, bool active,
                          QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    // The symbol is not drawn here. Its name is only stored as a dynamic property, set before the
    // button look is applied.
    button->setProperty("systemImage", symbol);
    applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, active);
    return button;
}

// The label comes back without text. The hint sets its text once in the constructor, while the
// restart message gets its text in refresh().
QLabel* bannerText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(bannerFont(QFont::Normal));
    label->setWordWrap(true);
    bindKelvarLabelColor(label, &KelvarPalette::textSecondary);
    return label;
}

}  // namespace

// The painter is used as it comes: antialiasing is up to the caller, and the pen and brush stay
// changed afterwards. The 1 wide outline is centred on the rect's edge, so half of it falls
// outside; a caller painting up to a widget's border has to pass a rect inset by 0.5.
void paintSettingsCardBackground(QPainter& painter, const QRectF& rect, const QWidget* themed) {
    const KelvarPalette& theme = kelvarTheme(themed);
    const QPainterPath shape = kelvarContinuousRoundedRect(rect, 10);
    // The two fills stack. With opaque palette colours they cover 1 - 0.76 * 0.88, about 33 % of
    // what lies beneath.
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfaceSecondary, 0.24));
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfacePrimary, 0.12));
    QPen outline(kelvarColorAtOpacity(theme.separator, 0.32), 1, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter.setPen(outline);
    // drawPath() also fills with the current brush, so one left over from the caller would cover
    // the two faint fills.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void PermissionBanners::relaunchApplication() {
    // The active window is null when no window of this application has the focus, so the callee
    // may be handed null.
    relaunchVexelo(QApplication::activeWindow());
}

PermissionBanners::PermissionBanners(RecordingWindowState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("permission-banners"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_restartNotice = new PermissionBannerBox(&KelvarPalette::controlActiveSoft, 0.14,
                                              &KelvarPalette::controlActive, 0.28, this);
    m_restartNotice->setObjectName(QStringLiteral("permission-restart-notice"));
    auto* restart = new QVBoxLayout(m_restartNotice);
    restart->setContentsMargins(10, 10, 10, 10);
    restart->setSpacing(10);
    restart->addLayout(
        bannerTitleRow(QStringLiteral("arrow.clockwise.circle"), &KelvarPalette::textPrimary,
                       QString::fromUtf8(permissionRestartTitle), m_restartNotice, 6));
    m_restartMessage = bannerText(m_restartNotice);
    restart->addWidget(m_restartMessage);
    auto* relaunch = bannerButton(QStringLiteral("Relaunch Vexelo"),
                                  QStringLiteral("arrow.clockwise"), false, m_restartNotice);
    // The lambda captures nothing, but passing this as context still ties the connection to the
    // widget's lifetime.
    connect(relaunch, &QPushButton::clicked, this,
            [] { PermissionBanners::relaunchApplication(); });
    restart->addWidget(relaunch, 0, Qt::AlignLeft);
    layout->addWidget(m_restartNotice);

    m_inputMonitoringHint =
        new PermissionBannerBox(&KelvarPalette::warning, 0.12, &KelvarPalette::warning, 0.28, this);
    m_inputMonitoringHint->setObjectName(QStringLiteral("input-monitoring-hint"));
    auto* hint = new QVBoxLayout(m_inputMonitoringHint);
    hint->setContentsMargins(10, 10, 10, 10);
    hint->setSpacing(10);
    hint->addLayout(bannerTitleRow(QStringLiteral("keyboard"), &KelvarPalette::controlActive,
                                   QString::fromUtf8(inputMonitoringHintTitle),
                                   m_inputMonitoringHint, 8));
    auto* explanation = bannerText(m_inputMonitoringHint);
    explanation->setText(QString::fromUtf8(inputMonitoringHintText));
    hint->addWidget(explanation);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* openSettings = bannerButton(QStringLiteral("Open Settings"), QStringLiteral("gear"), true,
                                      m_inputMonitoringHint);
    // Access is requested before the settings pane opens, and the engine and the coordinator are
    // asked to refresh last. The handler does not touch the banners themselves.
    connect(openSettings, &QPushButton::clicked, this, [this] {
        CaptureEngine& engine = m_state.captureEngine();
        engine.requestKeyboardCaptureAccess();
        openInputMonitoringSettings();
        engine.refreshKeyboardCaptureAvailability();
        m_state.permissionsCoordinator().refreshAsync();
    });
    auto* retry = bannerButton(QStringLiteral("Retry"), QString(), false, m_inputMonitoringHint);
    // Retry only repeats the access request and leaves the settings pane closed.
    connect(retry, &QPushButton::clicked, this,
            [this] { m_state.captureEngine().requestKeyboardCaptureAccess(); });
    buttons->addWidget(openSettings);
    buttons->addWidget(retry);
    buttons->addStretch();
    hint->addLayout(buttons);
    layout->addWidget(m_inputMonitoringHint);
    // This has to come last, since it uses both boxes and the message label without checking for
    // null.
    refresh();
}

void PermissionBanners::refresh() {
    // One input is taken for all the decisions below, so the boxes and the widget around them
    // cannot disagree.
    const PermissionBannerInput input = permissionBannerInput(m_state);
    m_restartNotice->setVisible(input.showsRestartNotice());
    if (input.showsRestartNotice())
        m_restartMessage->setText(QString::fromStdString(input.permissionRestartMessage()));
    m_inputMonitoringHint->setVisible(input.showsInputMonitoringHint());
    // The widget's own visibility comes from the input and not from the boxes' isVisible(). A box
    // inside a hidden parent reports false even after setVisible(true), so once hidden this widget
    // would stay hidden.
    setVisible(input.showsRestartNotice() || input.showsInputMonitoringHint());
}

}  // namespace vexelo
