#include "Vexelo/App/Onboarding/Tour/Views/TutorialOverlay.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Anchors move with layouts and scrolling; while a coach mark shows it looks again this often.
constexpr int anchorFollowMilliseconds = 200;
constexpr int cardMoveMilliseconds = 180;

QString tutorialText(const std::string& text) {
    return QString::fromStdString(text);
}

QFont tutorialFont(const QWidget* widget, double scale, QFont::Weight weight) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    return font;
}

// The progress dots: the current step's a wider capsule.
class TutorialProgressDots : public QWidget {
public:
    using QWidget::QWidget;

    void setProgress(int number, int count) {
        // The overlay follows its anchor on a timer: the same progress again draws nothing.
        if (number == m_number && count == m_count) return;
        m_number = number;
        m_count = count;
        setFixedSize(std::max(0, (m_count - 1) * 6 + 6 * (m_count - 1) + 18), 6);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        double x = 0;
        for (int i = 0; i < m_count; ++i) {
            const bool current = i + 1 == m_number;
            const double w = current ? 18 : 6;
            painter.setBrush(current ? theme.controlActive
                                     : kelvarColorAtOpacity(theme.controlIdle, 0.48));
            painter.drawRoundedRect(QRectF(x, 0, w, 6), 3, 3);
            x += w + 6;
        }
    }

private:
    int m_number = 1;
    int m_count = 0;
};

}  // namespace

// The dimming over the whole content with its cut-out, the ring and the record step's arrow.
// Takes no clicks.
class TutorialScrimView : public QWidget {
public:
    explicit TutorialScrimView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setPlacement(const TutorialCalloutPlacement& placement, bool glow) {
        // Repainted only when the spotlight moved: the scrim covers the whole content.
        if (placement == m_placement && glow == m_glow) return;
        m_placement = placement;
        m_glow = glow;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath scrim;
        scrim.setFillRule(Qt::OddEvenFill);
        scrim.addRect(rect());
        const double radius = m_placement.cornerRadius;
        if (const auto& s = m_placement.spotlight) scrim.addRoundedRect(*s, radius, radius);
        painter.fillPath(scrim, theme.overlayScrim);
        if (const auto& s = m_placement.spotlight) {
            if (m_glow) {
                // A soft glow: a few wider, fainter strokes under the ring.
                for (int i = 3; i >= 1; --i) {
                    painter.setPen(
                        QPen(kelvarColorAtOpacity(theme.focusRing, 0.38 / (i + 1)), 2 + i * 4));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRoundedRect(*s, radius, radius);
                }
            }
            painter.setPen(QPen(kelvarColorAtOpacity(theme.focusRing, 0.92), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(*s, radius, radius);
        }
        if (const auto& arrow = m_placement.arrowCenter) {
            // An upward arrow 16 high, pointing at the toolbar, on a soft shadow.
            QPainterPath path;
            path.moveTo(*arrow + QPointF(0, 7));
            path.lineTo(*arrow + QPointF(0, -7));
            path.moveTo(*arrow + QPointF(-5.5, -1.5));
            path.lineTo(*arrow + QPointF(0, -7));
            path.lineTo(*arrow + QPointF(5.5, -1.5));
            painter.strokePath(path, QPen(kelvarColorAtOpacity(theme.shadowColor, 0.5), 4.5,
                                          Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.strokePath(
                path, QPen(theme.controlActive, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }

private:
    TutorialCalloutPlacement m_placement;
    bool m_glow = true;
};

// The callout: counter and "Skip", title and text, dots and "Next"/"Done" or the action hint.
class TutorialCalloutCard : public QFrame {
public:
    explicit TutorialCalloutCard(QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("tutorial-callout"));
        setAccessibleName(QStringLiteral("Tutorial"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(12);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        m_counter = new QLabel(this);
        m_counter->setFont(tutorialFont(this, 0.9, QFont::DemiBold));
        bindKelvarLabelColor(m_counter, &KelvarPalette::controlActive);
        header->addWidget(m_counter);
        header->addStretch(1);
        header->addSpacing(8);
        m_skip = new QPushButton(QStringLiteral("Skip"), this);
        m_skip->setAccessibleName(QStringLiteral("Skip tutorial"));
        m_skip->setFont(tutorialFont(this, 0.9, QFont::DemiBold));
        applyKelvarPhysicalButtonLook(m_skip, KelvarPhysicalControlSize::small, false);
        header->addWidget(m_skip);
        column->addLayout(header);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        m_title = new QLabel(this);
        m_title->setWordWrap(true);
        m_title->setFont(tutorialFont(this, 1.1, QFont::Bold));
        bindKelvarLabelColor(m_title, &KelvarPalette::textPrimary);
        texts->addWidget(m_title);
        m_body = new QLabel(this);
        m_body->setWordWrap(true);
        bindKelvarLabelColor(m_body, &KelvarPalette::textSecondary);
        texts->addWidget(m_body);
        column->addLayout(texts);

        auto* footer = new QHBoxLayout;
        footer->setSpacing(6);
        m_dots = new TutorialProgressDots(this);
        footer->addWidget(m_dots, 0, Qt::AlignVCenter);
        footer->addSpacing(12);
        m_hint = new QLabel(QString::fromLatin1(tutorialActionHint), this);
        m_hint->setWordWrap(true);
        m_hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_hint->setFont(tutorialFont(this, 0.9, QFont::DemiBold));
        bindKelvarLabelColor(m_hint, &KelvarPalette::textSecondary);
        footer->addWidget(m_hint, 1);
        m_advance = new QPushButton(this);
        m_advance->setFont(tutorialFont(this, 0.9, QFont::DemiBold));
        applyKelvarPhysicalButtonLook(m_advance, KelvarPhysicalControlSize::small, true);
        footer->addWidget(m_advance);
        column->addLayout(footer);

        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(36);
        shadow->setOffset(0, 10);
        setGraphicsEffect(shadow);
        refreshShadow();
    }

    QPushButton* skip() const { return m_skip; }
    QPushButton* advance() const { return m_advance; }

    void setStep(const TutorialStep& step, int number, int count, double width) {
        m_counter->setText(QStringLiteral("Step %1 of %2").arg(number).arg(count));
        m_title->setText(tutorialText(step.title));
        m_body->setText(tutorialText(step.body));
        m_dots->setProgress(number, count);
        const bool byButton = step.advance == TutorialAdvanceMode::nextButton;
        m_hint->setVisible(!byButton);
        m_advance->setVisible(byButton);
        const QString title = number == count ? QStringLiteral("Done") : QStringLiteral("Next");
        m_advance->setText(title);
        m_advance->setAccessibleName(title);
        const int w = int(std::round(width));
        setFixedWidth(w);
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w)
                                                    : layout()->totalSizeHint().height();
        setFixedHeight(h);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == kelvarThemeChangeEventType()) refreshShadow();
        return QFrame::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kelvarColorAtOpacity(theme.surfacePrimary, 0.96));
        painter.drawRoundedRect(shape, 16, 16);
        painter.setBrush(kelvarColorAtOpacity(theme.surfaceSecondary, 0.18));
        painter.drawRoundedRect(shape, 16, 16);
        painter.setPen(QPen(kelvarColorAtOpacity(theme.focusRing, 0.38), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, 16, 16);
    }

private:
    void refreshShadow() {
        if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect()))
            shadow->setColor(kelvarColorAtOpacity(kelvarTheme(this).shadowColor, 0.42));
    }

    QLabel* m_counter = nullptr;
    QPushButton* m_skip = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    TutorialProgressDots* m_dots = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_advance = nullptr;
};

TutorialOverlay::TutorialOverlay(QWidget* content, TutorialSurface surface,
                                 TutorialCoordinator& coordinator, TutorialAnchorSource anchors,
                                 std::function<bool()> reduceMotion)
    : QObject(content),
      m_content(content),
      m_surface(surface),
      m_coordinator(coordinator),
      m_anchors(std::move(anchors)),
      m_reduceMotion(std::move(reduceMotion)) {
    // The coach mark sits beside the content rather than inside it: a stacked content shows
    // only its pages to assistive technology, and the card must be reachable.
    QWidget* host = content->parentWidget() ? content->parentWidget() : content;
    m_scrim = new TutorialScrimView(host);
    m_scrim->hide();
    m_card = new TutorialCalloutCard(host);
    m_card->hide();
    connect(m_card->skip(), &QPushButton::clicked, this, &TutorialOverlay::askToSkip);
    connect(m_card->advance(), &QPushButton::clicked, &m_coordinator,
            &TutorialCoordinator::advance);
    m_follow = new QTimer(this);
    m_follow->setInterval(anchorFollowMilliseconds);
    connect(m_follow, &QTimer::timeout, this, &TutorialOverlay::refresh);
    m_cardMove = new QVariantAnimation(this);
    m_cardMove->setDuration(cardMoveMilliseconds);
    m_cardMove->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_cardMove, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_card->move(value.toPoint()); });
    connect(&m_coordinator, &TutorialCoordinator::isActiveChanged, this, &TutorialOverlay::refresh);
    connect(&m_coordinator, &TutorialCoordinator::currentStepIndexChanged, this,
            &TutorialOverlay::refresh);
    content->installEventFilter(this);
    // Return moves on from a step with a button, as a dialog's default button does: once the
    // focused control has passed the key on to its window.
    m_keyWindow = content->window();
    if (m_keyWindow != content) m_keyWindow->installEventFilter(this);
    refresh();
}

TutorialOverlay::~TutorialOverlay() {
    if (m_skipConfirmation) m_skipConfirmation->deleteLater();
    delete m_scrim.data();
    delete m_card.data();
}

bool TutorialOverlay::isShown() const {
    return m_shownIndex.has_value();
}

QWidget* TutorialOverlay::card() const {
    return m_card;
}

QPushButton* TutorialOverlay::skipButton() const {
    return m_card->skip();
}

QPushButton* TutorialOverlay::advanceButton() const {
    return isShown() && m_card->advance()->isVisibleTo(m_card) ? m_card->advance() : nullptr;
}

bool TutorialOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_keyWindow && event->type() == QEvent::KeyPress && advanceButton()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_coordinator.advance();
            return true;
        }
    }
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                                 event->type() == QEvent::Show))
        refresh();
    return QObject::eventFilter(watched, event);
}

void TutorialOverlay::refresh() {
    if (!m_content) return;
    const TutorialStep* step = m_coordinator.currentStep();
    const bool shows = step && step->surface == m_surface;
    if (!shows) {
        m_shownIndex.reset();
        m_cardMove->stop();
        m_follow->stop();
        m_scrim->hide();
        m_card->hide();
        if (m_skipConfirmation) m_skipConfirmation->reject();
        return;
    }
    const int index = m_coordinator.currentStepIndex();
    const int count = static_cast<int>(m_coordinator.steps().size());
    const QSizeF size(m_content->size());
    const double width = tutorialCalloutWidth(size.width());
    m_card->setStep(*step, index + 1, count, width);
    std::optional<QRectF> anchorRect;
    if (m_anchors) {
        const TutorialAnchorRects anchors = m_anchors(m_content);
        if (const auto found = anchors.find(step->anchor); found != anchors.end())
            anchorRect = found->second;
    }
    const bool reduceMotion = m_reduceMotion && m_reduceMotion();
    m_placement = tutorialCalloutPlacement(step->anchor, anchorRect, size, m_card->height());
    m_scrim->setGeometry(QRect(contentOrigin(), m_content->size()));
    m_scrim->setPlacement(m_placement, !reduceMotion);
    const bool stepChanged = m_shownIndex && *m_shownIndex != index;
    placeCard(m_placement.cardCenter, stepChanged && !reduceMotion);
    m_shownIndex = index;
    // Pages added to the content later would otherwise cover the coach mark. Raised only when
    // not already on top: a raise repaints both.
    const QObjectList& siblings = m_scrim->parentWidget()->children();
    if (siblings.size() < 2 || siblings[siblings.size() - 2] != m_scrim.data() ||
        siblings.back() != m_card.data()) {
        m_scrim->raise();
        m_card->raise();
    }
    m_scrim->show();
    m_card->show();
    if (!m_follow->isActive()) m_follow->start();
}

void TutorialOverlay::placeCard(QPointF center, bool animated) {
    const QPoint target =
        contentOrigin() + QPoint(int(std::round(center.x() - m_card->width() / 2.0)),
                                 int(std::round(center.y() - m_card->height() / 2.0)));
    if (animated) {
        m_cardMove->stop();
        m_cardMove->setStartValue(m_card->pos());
        m_cardMove->setEndValue(target);
        m_cardMove->start();
        return;
    }
    // A running move keeps its course unless the target itself moved.
    if (m_cardMove->state() == QAbstractAnimation::Running &&
        m_cardMove->endValue().toPoint() == target)
        return;
    m_cardMove->stop();
    m_card->move(target);
}

QPoint TutorialOverlay::contentOrigin() const {
    return m_scrim->parentWidget() == m_content ? QPoint() : m_content->pos();
}

void TutorialOverlay::askToSkip() {
    if (m_skipConfirmation) return;
    auto* box = new QMessageBox(m_content->window());
    box->setObjectName(QStringLiteral("tutorial-skip-confirmation"));
    box->setWindowTitle(QStringLiteral("Skip the tutorial?"));
    box->setText(QStringLiteral("Skip the tutorial?"));
    box->setInformativeText(QStringLiteral("You can replay it later from the Help menu."));
    box->setIcon(QMessageBox::NoIcon);
    QPushButton* skip =
        box->addButton(QStringLiteral("Skip Tutorial"), QMessageBox::DestructiveRole);
    skip->setAccessibleName(QStringLiteral("Skip Tutorial"));
    QPushButton* keep = box->addButton(QStringLiteral("Keep Going"), QMessageBox::RejectRole);
    keep->setAccessibleName(QStringLiteral("Keep Going"));
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_skipConfirmation = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, skip](QAbstractButton* button) {
        if (button == skip) m_coordinator.finish();
    });
    box->open();
}

}  // namespace vexelo
