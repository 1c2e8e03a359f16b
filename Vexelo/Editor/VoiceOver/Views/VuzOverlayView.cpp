/*
 * Builds the four cards of a take once, all as children of one view, and afterwards only shows,
 * hides, fills and places them. refresh() is the way in: it copies the flow's phase into m_phase,
 * picks the visible card, lays everything out and, if the phase changed, starts a fade. One
 * animated value drives both the opacity of the entering widget and the scrim, which paintEvent()
 * draws under the cards. The buttons only call the flow; what they cause becomes visible with the
 * next refresh().
 */
#include "Vexelo/Editor/VoiceOver/Views/VuzOverlayView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "Vexelo/Editor/VoiceOver/TimelineVuzFlow.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzLevelMeter.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzViewText.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

using OverlayPhase = TimelineVuzPhase::Kind;

constexpr double countdownScrim = 0.38;
constexpr double preparingScrim = 0.32;
constexpr int hudInset = 18;
constexpr int reviewWidth = 540;
constexpr int reviewMargin = 20;
constexpr double phaseSpringResponse = 0.18;
constexpr double phaseSpringDamping = 0.85;

// A card on a thin, translucent surface in a rounded shape (a capsule when `radius` is none).
class VuzOverlayCard : public QWidget {
public:
    // A given radius suits the large cards; with none the corners follow the height, so the shape
    // stays a capsule whatever the font makes of it.
    VuzOverlayCard(std::optional<double> radius, QWidget* parent)
        : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 1-wide outline is centred on its path, so half a unit is taken off each side to keep
        // it whole inside the widget. A card 40 high gives a box of 39 and, without a radius,
        // corners of 19.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = m_radius.value_or(box.height() / 2);
        QPainterPath shape;
        shape.addRoundedRect(box, r, r);
        // A thin, nearly opaque material: the preview shows through only a little.
        painter.fillPath(shape, kelvarColorAtOpacity(theme.surfacePrimary, 0.9));
        painter.setPen(QPen(QColor(255, 255, 255, 36), 1));
        painter.drawPath(shape);
    }

private:
    std::optional<double> m_radius;
};

// A small spinning arc: a recorder is being prepared.
class VuzSpinner : public QWidget {
public:
    explicit VuzSpinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(18, 18);
        setAccessibleName(QStringLiteral("Preparing"));
        // One turn takes 900 ms and repeats without end. The value itself is read in paintEvent(),
        // so a change needs nothing but a repaint.
        m_turn = new QVariantAnimation(this);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(900);
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The endless animation runs only while the spinner is shown; otherwise it would go on waking
    // the view behind a hidden card.
    void showEvent(QShowEvent*) override { m_turn->start(); }
    void hideEvent(QHideEvent*) override { m_turn->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts angles in sixteenths of a degree, counter-clockwise; the minus sign
        // makes the arc turn clockwise. A quarter turn of 90 gives -1440, and the span of 270 * 16
        // leaves a gap of 90 degrees.
        const int start = int(-m_turn->currentValue().toDouble() * 16);
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), start, 270 * 16);
    }

private:
    QVariantAnimation* m_turn;
};

// The white dot of a take being recorded.
class VuzRecordingDot : public QWidget {
public:
    explicit VuzRecordingDot(QWidget* parent) : QWidget(parent) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 59, 48));
        painter.drawEllipse(QRectF(rect()));
    }
};

QPushButton* overlayButton(const QString& title, const QString& symbol, bool active, int height,
                           QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    // Without a symbol the property stays unset and the button carries its title alone, as both
    // Cancel buttons do.
    if (!symbol.isEmpty()) button->setProperty("systemImage", symbol);
    // A click must not take the keyboard focus away from the widget that has it.
    button->setFocusPolicy(Qt::NoFocus);
    applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::regular, active, height);
    return button;
}

}  // namespace

VuzOverlayView::VuzOverlayView(TimelineVuzFlow& flow, QWidget* parent)
    : QWidget(parent), m_flow(flow) {
    setAccessibleName(QStringLiteral("Voice-over"));
    const QColor white(255, 255, 255);

    // Countdown.
    m_countdown = new VuzOverlayCard(22, this);
    m_countdown->setAccessibleName(QStringLiteral("Countdown"));
    auto* countdown = new QVBoxLayout(m_countdown);
    countdown->setContentsMargins(28, 28, 28, 28);
    countdown->setSpacing(14);
    QFont number = QApplication::font();
    number.setPixelSize(92);
    number.setWeight(QFont::Bold);
    number.setStyleHint(QFont::SansSerif);
    // Made empty; refresh() writes the number, so the card's first size hint is that of an empty
    // label until then.
    m_number = vuzLabel({}, number, white, m_countdown);
    m_number->setAccessibleName(QStringLiteral("Seconds left"));
    m_number->setAlignment(Qt::AlignCenter);
    countdown->addWidget(m_number, 0, Qt::AlignHCenter);
    countdown->addWidget(
        vuzLabel(QStringLiteral("Get ready to record"), vuzHeadlineFont(), white, m_countdown), 0,
        Qt::AlignHCenter);
    auto* cancelCountdown = overlayButton(QStringLiteral("Cancel"), {}, false, 36, m_countdown);
    connect(cancelCountdown, &QPushButton::clicked, this, [this] { m_flow.cancelVuzRecording(); });
    countdown->addWidget(cancelCountdown, 0, Qt::AlignHCenter);

    // Preparing.
    m_preparing = new VuzOverlayCard(20, this);
    m_preparing->setAccessibleName(QStringLiteral("Preparing recorder"));
    auto* preparing = new QVBoxLayout(m_preparing);
    preparing->setContentsMargins(24, 24, 24, 24);
    preparing->setSpacing(12);
    preparing->addWidget(new VuzSpinner(m_preparing), 0, Qt::AlignHCenter);
    preparing->addWidget(
        vuzLabel(QStringLiteral("Preparing recorder..."), vuzHeadlineFont(), white, m_preparing), 0,
        Qt::AlignHCenter);
    auto* cancelPreparing = overlayButton(QStringLiteral("Cancel"), {}, false, 34, m_preparing);
    connect(cancelPreparing, &QPushButton::clicked, this, [this] { m_flow.cancelVuzRecording(); });
    preparing->addWidget(cancelPreparing, 0, Qt::AlignHCenter);

    // Recording indicator.
    m_hud = new VuzOverlayCard(std::nullopt, this);
    m_hud->setAccessibleName(QStringLiteral("Recording dub"));
    auto* hud = new QHBoxLayout(m_hud);
    hud->setContentsMargins(12, 8, 12, 8);
    hud->setSpacing(8);
    hud->addWidget(new VuzRecordingDot(m_hud), 0, Qt::AlignVCenter);
    QFont caption = kelvarCaptionFont();
    caption.setWeight(QFont::DemiBold);
    hud->addWidget(vuzLabel(QStringLiteral("Recording dub"), caption, white, m_hud), 0,
                   Qt::AlignVCenter);
    m_meter = new VuzLevelMeter(m_hud);
    // A fixed width overrides the meter's expanding policy, so the capsule gets a definite size
    // from its hint.
    m_meter->setFixedWidth(90);
    hud->addWidget(m_meter, 0, Qt::AlignVCenter);

    // Review panel.
    m_review = new VuzOverlayCard(16, this);
    m_review->setAccessibleName(QStringLiteral("Review dub take"));
    auto* review = new QHBoxLayout(m_review);
    review->setContentsMargins(16, 16, 16, 16);
    review->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(vuzLabel(QStringLiteral("Review dub take"), vuzHeadlineFont(),
                              kelvarTheme(this).textPrimary, m_review));
    m_reviewLine = vuzLabel({}, kelvarCaptionFont(), kelvarTheme(this).textSecondary, m_review);
    m_reviewLine->setAccessibleName(QStringLiteral("Take"));
    texts->addWidget(m_reviewLine);
    review->addLayout(texts);
    // Flexible, at least 28 points with the row's spacing on both sides.
    review->addSpacerItem(new QSpacerItem(28 - 2 * 12, 0, QSizePolicy::Expanding));
    m_discard =
        overlayButton(QStringLiteral("Discard"), QStringLiteral("trash"), false, 36, m_review);
    m_redo = overlayButton(QStringLiteral("Redo"), QStringLiteral("arrow.clockwise"), false, 36,
                           m_review);
    m_add = overlayButton(QStringLiteral("Add"), QStringLiteral("checkmark.circle.fill"), true, 36,
                          m_review);
    for (QPushButton* button : {m_discard, m_redo, m_add}) review->addWidget(button);
    connect(m_discard, &QPushButton::clicked, this, [this] { m_flow.discardVuzTake(); });
    connect(m_redo, &QPushButton::clicked, this, [this] { m_flow.redoVuzTake(); });
    connect(m_add, &QPushButton::clicked, this, [this] { m_flow.keepVuzTake(); });

    // Starts at 1, the end of a fade, so that nothing counts as entering. It has to exist before
    // refresh() below, which may start the first fade.
    m_appearance = new KelvarAnimatedValue(
        1, [this] { showAppearance(); }, this);
    // The view begins in a phase that shows no card. If the flow is already further on, refresh()
    // sees a change and brings that card in as usual.
    m_phase = TimelineVuzPhase{TimelineVuzPhase::Kind::setup};
    refresh();
}

// Mixes from the scrim at the start of the fade to the one of m_phase: from 0.38 to 0.32, halfway
// gives 0.35. A spring can run past its target, so the value is held within 0 and 1.
double VuzOverlayView::paintedScrimOpacity() const {
    const double t = std::clamp(m_appearance->value(), 0.0, 1.0);
    return m_scrimFrom + (scrimOpacity() - m_scrimFrom) * t;
}

double VuzOverlayView::scrimOpacity() const {
    if (m_phase.kind == OverlayPhase::countdown) return countdownScrim;
    if (m_phase.kind == OverlayPhase::starting) return preparingScrim;
    return 0;
}

// The order matters: the texts are set before place() reads the size hints, and m_phase is
// replaced only after the old phase has been compared and its scrim read.
void VuzOverlayView::refresh() {
    const TimelineVuzPhase phase = m_flow.phase();
    const OverlayPhase kind = phase.kind;
    m_number->setText(QString::number(phase.countdown));
    const std::optional<TimelineVuzReviewTake>& take = m_flow.reviewTake();
    const QString line = take ? QString::fromStdString(vuzReviewLine(*take)) : QString();
    m_reviewLine->setText(line);
    m_reviewLine->setVisible(!line.isEmpty());
    m_countdown->setVisible(kind == OverlayPhase::countdown);
    m_preparing->setVisible(kind == OverlayPhase::starting);
    m_hud->setVisible(kind == OverlayPhase::recording);
    m_review->setVisible(kind == OverlayPhase::review);
    const bool shown = kind != OverlayPhase::idle && kind != OverlayPhase::setup;
    // A countdown going from 3 to 2 changes the phase but not its kind, and then only the number
    // fades in again; going from countdown to recording changes both, and the whole card fades in.
    const bool phaseChanged = !(phase == m_phase);
    const bool kindChanged = phase.kind != m_phase.kind;
    // Read while m_phase is still the old one, because paintedScrimOpacity() aims at that phase's
    // scrim. A fade that is cut short thus continues from what is on screen, while a hidden view
    // starts from 0.
    const double scrimBefore = isVisible() ? paintedScrimOpacity() : 0;
    m_phase = phase;
    showLevel();
    // Depends on the new m_phase, which decides the mask.
    place();
    // Hidden explicitly: a child never hidden would show with its parent.
    if (isHidden() == shown) setVisible(shown);
    if (shown) raise();
    if (phaseChanged && shown) appear(kindChanged, scrimBefore);
    if (phaseChanged) update();
}

// Called only for a phase with a card, so the last branch below stands for the review.
void VuzOverlayView::appear(bool wholeCard, double scrimBefore) {
    QWidget* card = m_phase.kind == OverlayPhase::countdown   ? m_countdown
                    : m_phase.kind == OverlayPhase::starting  ? m_preparing
                    : m_phase.kind == OverlayPhase::recording ? m_hud
                                                              : m_review;
    QWidget* appearing = wholeCard ? card : m_number;
    // If the previous fade was interrupted, its widget would keep a partial opacity and come back
    // half transparent the next time it is shown.
    if (m_appearing && m_appearing != appearing) setKelvarOpacity(m_appearing, 1);
    m_appearing = appearing;
    m_scrimFrom = scrimBefore;
    m_appearance->setValue(0);
    m_appearance->animateTo(1, kelvarSpringCurve<phaseSpringResponse, phaseSpringDamping>());
    // Applies the starting value at once, so the new card is not seen at full opacity before the
    // animation's first step.
    showAppearance();
}

// Runs on each step of the animation. The repaint is needed for the scrim, which follows the same
// value even when no widget has entered yet.
void VuzOverlayView::showAppearance() {
    if (m_appearing) setKelvarOpacity(m_appearing, std::clamp(m_appearance->value(), 0.0, 1.0));
    update();
}

void VuzOverlayView::showLevel() {
    m_meter->setLevel(m_flow.session().vuzLevel);
}

void VuzOverlayView::resizeEvent(QResizeEvent*) {
    place();
}

// Lays out all cards, hidden ones too, so that showing one needs no further layout. Runs on a
// resize and on each refresh, since texts, phase and the keystroke overlay's settings all have a
// say.
void VuzOverlayView::place() {
    const QRect area = rect();
    const auto centre = [&](QWidget* card) {
        const QSize size = card->sizeHint();
        // QRect::center() rounds down for even sizes, which the + 1 makes up for: in an area 800
        // wide the centre is 399, and a card of 200 starts at 399 - 100 + 1 = 300, with 300 left
        // on either side.
        card->setGeometry(QRect(QPoint(area.center().x() - size.width() / 2 + 1,
                                       area.center().y() - size.height() / 2 + 1),
                                size));
    };
    centre(m_countdown);
    centre(m_preparing);
    const QSize hud = m_hud->sizeHint();
    m_hud->setGeometry(hudInset, hudInset, hud.width(), hud.height());
    // The panel is 540 wide where there is room and otherwise leaves 20 on each side: an area of
    // 500 gives 460. Below 40 the width stops at 0 instead of turning negative.
    const int width = std::min(reviewWidth, std::max(0, area.width() - 2 * reviewMargin));
    const int height = m_review->sizeHint().height();
    // The take plays back under the panel: it leaves the edge the keystroke overlay shows at.
    const TimelineKeyboardOverlaySettings& keys = m_flow.project().keyboardOverlaySettings;
    const bool keysAtBottom =
        keys.isEnabled && keys.position == TimelineKeyboardOverlayPosition::bottom;
    // In an area 600 high a panel of 70 lies at 600 - 20 - 70 = 510, or at 20 when the keystrokes
    // are at the bottom.
    m_review->setGeometry((area.width() - width) / 2,
                          keysAtBottom ? reviewMargin : area.height() - reviewMargin - height,
                          width, height);
    // Over the preview, the indicator and the panel take the pointer only on themselves.
    if (m_phase.kind == OverlayPhase::recording)
        setMask(QRegion(m_hud->geometry()));
    else if (m_phase.kind == OverlayPhase::review)
        setMask(QRegion(m_review->geometry()));
    else
        clearMask();
}

void VuzOverlayView::paintEvent(QPaintEvent*) {
    const double scrim = paintedScrimOpacity();
    // Recording and review have no scrim, so once the fade has ended the preview stays undimmed. A
    // countdown's 0.38 becomes an alpha of 97.
    if (scrim <= 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(scrim * 255))));
}

}  // namespace vexelo
