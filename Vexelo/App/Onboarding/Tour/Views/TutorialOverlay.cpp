/*
 * Shows the current tour step over one window's content as a dimming scrim with a cut-out and a
 * callout card. Overlays register in one list; a refresh of any of them, set off by coordinator
 * signals, window and content events or the follow timer, looks at those sharing its coordinator,
 * picks one owner for the step and calls apply on all, so the others hide. apply fills and
 * measures the card, asks for its placement, then places, stacks and fades the two layers. Buttons
 * and keys change the coordinator, whose signals lead back to refresh.
 */
#include "Vexelo/App/Onboarding/Tour/Views/TutorialOverlay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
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
#include <algorithm>
#include <vector>

#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Anchors move with layouts and scrolling; while a coach mark shows it looks again this often.
constexpr int anchorFollowMilliseconds = 200;
constexpr int cardMoveMilliseconds = 180;
constexpr int fadeMilliseconds = 180;
// The card's shadow: radius 18, 10 down.
constexpr double cardShadowRadius = 18;
constexpr QPointF cardShadowOffset(0, 10);
// Room kept around the card for its shadow. Radius and drop together take 28 of these 40; a shadow
// that outgrows the margin is cut off at the picture's edge.
constexpr int cardShadowMargin = 40;

// Every overlay alive, in the order they were made: of those of one coordinator and surface,
// one shows the step.
std::vector<TutorialOverlay*>& liveTutorialOverlays() {
    // Holds plain pointers: the constructor adds and the destructor must remove, or a later
    // refresh would call into a dead overlay.
    static std::vector<TutorialOverlay*> overlays;
    return overlays;
}
// Counts window activations: a higher number means active more recently, and 0 that no activation
// was seen.
std::uint64_t tutorialActivationClock = 0;
// Set while a refresh runs. Showing, hiding and raising layers can send events that ask for
// another refresh, which would otherwise nest inside the first.
bool tutorialOverlaysRefreshing = false;

// Assistive technology meets the card as a modal dialog, as the skip confirmation is one.
class TutorialCalloutAccessible : public QAccessibleWidget {
public:
    explicit TutorialCalloutAccessible(QWidget* card)
        : QAccessibleWidget(card, QAccessible::Dialog) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = true;
        return state;
    }
};

// TutorialCalloutCard has no Q_OBJECT, so Qt asks for it under its base's name, "QFrame"; the
// object name tells it from other frames. A null answer leaves the object to Qt's other factories.
QAccessibleInterface* tutorialCalloutAccessibleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QFrame") || !object ||
        object->objectName() != QLatin1String("tutorial-callout"))
        return nullptr;
    auto* card = qobject_cast<QWidget*>(object);
    return card ? new TutorialCalloutAccessible(card) : nullptr;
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
        // Nine gaps of 6, nine dots of 6 and the capsule of 18 make 126 for ten steps. paintEvent
        // steps by the same sizes, so the two must change together.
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
            // `m_number` counts from 1. At step 3 the dots start at 0 and 12, the capsule at 24,
            // and the next dot at 24 + 18 + 6 = 48.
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
        // Clicks fall through to what lies beneath, so the user can press the highlighted control
        // while the scrim is up.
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

    // The card's place in the scrim: its shadow is drawn here, from a picture made once for
    // the card's size, so a move repaints only the shadow's old and new places.
    void setCardRect(const QRect& card) {
        if (card == m_card) return;
        // The old place is marked before it is overwritten and the new one after; with either left
        // out, shadow would stay behind or be missing. A card not placed yet has empty bounds and
        // marks nothing.
        update(shadowBounds(m_card));
        m_card = card;
        update(shadowBounds(m_card));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath scrim;
        // Inside the cut-out a point lies in both shapes, and under the odd-even rule twice counts
        // as outside, so the spotlight stays undimmed. Without a spotlight the rectangle alone is
        // filled.
        scrim.setFillRule(Qt::OddEvenFill);
        scrim.addRect(rect());
        const double radius = m_placement.cornerRadius;
        if (const auto& s = m_placement.spotlight) scrim.addRoundedRect(*s, radius, radius);
        painter.fillPath(scrim, theme.overlayScrim);
        if (const auto& s = m_placement.spotlight) {
            if (m_glow) {
                // A soft glow: a few wider, fainter strokes under the ring.
                for (int i = 3; i >= 1; --i) {
                    // Drawn from wide to narrow: width 14 at opacity 0.095, then 10 at about
                    // 0.127, then 6 at 0.19. The overlaps add up towards the ring, which makes the
                    // light fade outwards.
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
        if (!m_card.isEmpty() && event->region().intersects(shadowBounds(m_card))) {
            const QColor color = kelvarColorAtOpacity(theme.shadowColor, 0.42);
            // The picture is made again when the card's size, the colour or the screen's pixel
            // ratio changes. Its position is not part of this, so a gliding card of one size
            // reuses it at each frame.
            if (m_shadow.isNull() || m_shadowSize != m_card.size() || m_shadowColor != color ||
                m_shadow.devicePixelRatio() != devicePixelRatioF())
                makeShadow(color);
            painter.drawImage(shadowBounds(m_card).topLeft(), m_shadow);
        }
    }

private:
    static QRect shadowBounds(const QRect& card) {
        if (card.isEmpty()) return {};
        return card.adjusted(-cardShadowMargin, -cardShadowMargin, cardShadowMargin,
                             cardShadowMargin);
    }

    void makeShadow(const QColor& color) {
        const double ratio = devicePixelRatioF();
        const QSize size = shadowBounds(m_card).size();
        // Sized in device pixels: a card of 340 by 200 has bounds of 420 by 280, which at ratio 2
        // gives 840 by 560. The ratio is set before the painter starts, so that drawing below
        // stays in logical units.
        m_shadow = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_shadow.setDevicePixelRatio(ratio);
        m_shadow.fill(Qt::transparent);
        QPainter painter(&m_shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(
            QRectF(cardShadowMargin, cardShadowMargin, m_card.width(), m_card.height()), 16, 16);
        kelvarDrawShadow(painter, shape, {color, cardShadowRadius, cardShadowOffset});
        // The card lies over the middle: only what shows around it is kept.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // Clear mode erases whatever the brush colour is. The radius of 16 in this shape has to
        // match the one the card paints with, or gaps or shadow would show at its corners.
        painter.fillPath(shape, Qt::black);
        m_shadowSize = m_card.size();
        m_shadowColor = color;
    }

    TutorialCalloutPlacement m_placement;
    bool m_glow = true;
    QRect m_card;
    QImage m_shadow;
    QSize m_shadowSize;
    QColor m_shadowColor;
};

// The callout: counter and "Skip", title and text, dots and "Next"/"Done" or the action hint.
class TutorialCalloutCard : public QFrame {
public:
    explicit TutorialCalloutCard(QWidget* parent) : QFrame(parent) {
        // Before anything makes assistive technology ask for the card's interface and keep it.
        static const bool accessibleAsDialog = [] {
            QAccessible::installFactory(tutorialCalloutAccessibleFactory);
            return true;
        }();
        (void)accessibleAsDialog;
        // tutorialCalloutAccessibleFactory looks for exactly this name; changed in one place
        // alone, the card would no longer be announced as a dialog.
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
        // The hint and the button share this place in the footer; setStep shows one of them, and
        // the hidden one takes no room in the layout.
        footer->addWidget(m_hint, 1);
        m_advance = new QPushButton(this);
        m_advance->setFont(tutorialFont(this, 0.9, QFont::DemiBold));
        applyKelvarPhysicalButtonLook(m_advance, KelvarPhysicalControlSize::small, true);
        footer->addWidget(m_advance);
        column->addLayout(footer);
    }

    QPushButton* skip() const { return m_skip; }
    QPushButton* advance() const { return m_advance; }

    // Fills the card first and measures it last: the texts and which footer item shows decide the
    // height, and apply reads that height for the placement right after.
    void setStep(const TutorialStep& step, int number, int count, double width) {
        m_counter->setText(QStringLiteral("Step %1 of %2").arg(number).arg(count));
        m_title->setText(qText(step.title));
        m_body->setText(qText(step.body));
        m_dots->setProgress(number, count);
        const bool byButton = step.advance == TutorialAdvanceMode::nextButton;
        m_hint->setVisible(!byButton);
        m_advance->setVisible(byButton);
        const QString title = number == count ? QStringLiteral("Done") : QStringLiteral("Next");
        m_advance->setText(title);
        m_advance->setAccessibleName(title);
        const int w = int(std::round(width));
        setFixedWidth(w);
        // Wrapped labels get taller as the card gets narrower, so the height is asked for at the
        // rounded width set just before.
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w)
                                                    : layout()->totalSizeHint().height();
        setFixedHeight(h);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, the border's line of width 1 covers whole pixels and is
        // not cut at the widget's edge.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        // Opaque: the controls under the card must not show through its text.
        QColor surface = theme.surfacePrimary;
        surface.setAlphaF(1);
        painter.setBrush(surface);
        painter.drawRoundedRect(shape, 16, 16);
        painter.setBrush(kelvarColorAtOpacity(theme.surfaceSecondary, 0.18));
        painter.drawRoundedRect(shape, 16, 16);
        painter.setPen(QPen(kelvarColorAtOpacity(theme.focusRing, 0.38), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, 16, 16);
    }

private:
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
    connect(m_cardMove, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_card->move(value.toPoint());
        // The shadow is painted by the scrim, so it has to be moved along with the card, turned
        // from the host's coordinates into the scrim's.
        m_scrim->setCardRect(m_card->geometry().translated(-m_scrim->pos()));
    });
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(fadeMilliseconds);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        for (QWidget* layer : {static_cast<QWidget*>(m_scrim), static_cast<QWidget*>(m_card)})
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layer->graphicsEffect()))
                effect->setOpacity(value.toDouble());
    });
    // Comes when a fade runs to its end, not when stop() cuts it off, so a fade-out that is turned
    // round does not hide the layers that are coming back.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        const bool shown = m_fade->endValue().toDouble() > 0.5;
        // The layers draw straight again: an effect renders them apart at every paint.
        m_scrim->setGraphicsEffect(nullptr);
        m_card->setGraphicsEffect(nullptr);
        m_card->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        if (!shown) {
            m_scrim->hide();
            m_card->hide();
        }
    });
    connect(&m_coordinator, &TutorialCoordinator::isActiveChanged, this, &TutorialOverlay::refresh);
    connect(&m_coordinator, &TutorialCoordinator::currentStepIndexChanged, this,
            &TutorialOverlay::refresh);
    connect(&m_coordinator, &TutorialCoordinator::isPausedChanged, this, &TutorialOverlay::refresh);
    content->installEventFilter(this);
    // Return moves on from a step with a button, as a dialog's default button does, and Escape
    // asks to end the tour: once the focused control has passed the key on to its window.
    m_keyWindow = content->window();
    if (m_keyWindow != content) m_keyWindow->installEventFilter(this);
    // A window already active sends no activation event for this overlay to see, so it is counted
    // here.
    if (m_keyWindow && m_keyWindow->isActiveWindow()) m_activatedAt = ++tutorialActivationClock;
    // Registered before the refresh, which finds overlays through the list alone.
    liveTutorialOverlays().push_back(this);
    refresh();
}

TutorialOverlay::~TutorialOverlay() {
    auto& overlays = liveTutorialOverlays();
    // Out of the list first, so that no refresh from here on reaches this overlay.
    overlays.erase(std::remove(overlays.begin(), overlays.end(), this), overlays.end());
    if (m_skipConfirmation) m_skipConfirmation->deleteLater();
    // The layers are children of the host, which may live longer than this overlay, so they are
    // deleted by hand.
    delete m_scrim.data();
    delete m_card.data();
    // Another window may show the step now.
    if (!tutorialOverlaysRefreshing)
        for (TutorialOverlay* other : overlays)
            if (&other->m_coordinator == &m_coordinator) {
                // Waits for the event loop, when this destructor is done; the call is dropped if
                // `other` is destroyed before then. One overlay is enough, as its refresh covers
                // all that share the coordinator.
                QTimer::singleShot(0, other, &TutorialOverlay::refresh);
                break;
            }
}

void TutorialOverlay::setKeepClear(TutorialKeepClearSource keepClear) {
    m_keepClear = std::move(keepClear);
    refresh();
}

// False as soon as a fade-out starts: apply clears the index before the layers are gone.
bool TutorialOverlay::isShown() const {
    return m_shownIndex.has_value();
}

bool TutorialOverlay::isFading() const {
    return m_fade->state() == QAbstractAnimation::Running;
}

QWidget* TutorialOverlay::card() const {
    return m_card;
}

QPushButton* TutorialOverlay::skipButton() const {
    return m_card->skip();
}

// Null while nothing is shown and on steps that wait for an action. The Return key relies on this
// to leave such steps alone.
QPushButton* TutorialOverlay::advanceButton() const {
    return isShown() && m_card->advance()->isVisibleTo(m_card) ? m_card->advance() : nullptr;
}

bool TutorialOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_keyWindow && event->type() == QEvent::KeyPress && isShown()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier, which is taken out here; with
        // Shift, Ctrl or another modifier held, the key is not taken.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            advanceButton()) {
            m_coordinator.advance();
            return true;
        }
        if (plain && key->key() == Qt::Key_Escape) {
            askToSkip();
            return true;
        }
    }
    if (watched == m_keyWindow && event->type() == QEvent::WindowActivate) {
        m_activatedAt = ++tutorialActivationClock;
        refresh();
    }
    // A move counts too: where scrim and card are siblings of the content, they do not travel with
    // it.
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                                 event->type() == QEvent::Show || event->type() == QEvent::Hide))
        refresh();
    return QObject::eventFilter(watched, event);
}

std::optional<QRectF> TutorialOverlay::anchorRectFor(const TutorialStep& step) const {
    if (!m_anchors || !m_content) return std::nullopt;
    const TutorialAnchorRects anchors = m_anchors(m_content);
    if (const auto found = anchors.find(step.anchor); found != anchors.end()) return found->second;
    return std::nullopt;
}

bool TutorialOverlay::canShow(const TutorialStep& step) const {
    if (!m_content || step.surface != m_surface || m_coordinator.isPaused()) return false;
    const QWidget* window = m_content->window();
    // A minimized window can still count as visible in Qt, so its state is checked apart.
    return m_content->isVisible() && !(window->windowState() & Qt::WindowMinimized);
}

void TutorialOverlay::refresh() {
    if (tutorialOverlaysRefreshing) return;
    tutorialOverlaysRefreshing = true;
    // Of the windows that can show the step, the one with its control, then the most recently
    // active, then the first made.
    const TutorialStep* step = m_coordinator.currentStep();
    struct Candidate {
        TutorialOverlay* overlay;
        std::optional<QRectF> anchor;
    };
    std::vector<Candidate> candidates;
    for (TutorialOverlay* overlay : liveTutorialOverlays())
        if (&overlay->m_coordinator == &m_coordinator)
            candidates.push_back({overlay, std::nullopt});
    const Candidate* owner = nullptr;
    if (step) {
        // For Record and Export a missing anchor does not lower a window's rank, so the latest
        // activation alone decides.
        const bool toolbarStep = step->anchor == TutorialAnchorID::recordButton ||
                                 step->anchor == TutorialAnchorID::exportButton;
        const auto rank = [&](const Candidate& candidate) {
            // Compared part by part: a window with the control, activated at 2, is (true, 2) and
            // beats one without it at (false, 5). On a toolbar step both start with true and 5
            // wins. The strict comparison below keeps the earlier made overlay on a tie.
            return std::pair(toolbarStep || candidate.anchor.has_value(),
                             candidate.overlay->m_activatedAt);
        };
        for (Candidate& candidate : candidates) {
            if (!candidate.overlay->canShow(*step)) continue;
            candidate.anchor = candidate.overlay->anchorRectFor(*step);
            if (!owner || rank(candidate) > rank(*owner)) owner = &candidate;
        }
    }
    for (const Candidate& candidate : candidates)
        candidate.overlay->apply(owner == &candidate ? step : nullptr, candidate.anchor);
    tutorialOverlaysRefreshing = false;
}

void TutorialOverlay::apply(const TutorialStep* step, std::optional<QRectF> anchorRect) {
    if (!m_content) return;
    const bool reduceMotion = m_reduceMotion && m_reduceMotion();
    if (!step) {
        const bool wasShown = m_shownIndex.has_value();
        m_shownIndex.reset();
        m_cardMove->stop();
        m_follow->stop();
        // The question is withdrawn when its step goes away, without counting as a skip.
        if (m_skipConfirmation) m_skipConfirmation->reject();
        if (wasShown && !reduceMotion && m_content->isVisible()) {
            fadeTo(false);
        } else if (!(isFading() && m_fade->endValue().toDouble() < 0.5)) {
            // finish() signals active and then the index, so this can run twice in a row. The
            // first call starts the fade-out; the second finds it running towards 0 and leaves it
            // alone. Otherwise the layers go at once.
            m_fade->stop();
            m_scrim->setGraphicsEffect(nullptr);
            m_card->setGraphicsEffect(nullptr);
            m_scrim->hide();
            m_card->hide();
        }
        return;
    }
    const int index = m_coordinator.currentStepIndex();
    const int count = static_cast<int>(m_coordinator.steps().size());
    const QSizeF size(m_content->size());
    const double width = tutorialCalloutWidth(size.width());
    m_card->setStep(*step, index + 1, count, width);
    m_placement =
        tutorialCalloutPlacement(step->anchor, anchorRect, size, m_card->height(),
                                 m_keepClear ? m_keepClear(m_content) : std::vector<QRectF>{});
    // Has to come before placeCard, which reckons the shadow's place from the scrim's position.
    m_scrim->setGeometry(QRect(contentOrigin(), m_content->size()));
    m_scrim->setPlacement(m_placement, !reduceMotion);
    const bool appearing = !m_shownIndex.has_value();
    // Both flags are read before `m_shownIndex` takes the new index. From step 5 to 6 in one
    // window the card glides; when it first appears it is put in place directly and fades in.
    const bool stepChanged = m_shownIndex && *m_shownIndex != index;
    placeCard(m_placement.cardCenter, stepChanged && !reduceMotion);
    m_shownIndex = index;
    // Pages added to the content later would otherwise cover the coach mark. Raised only when
    // not already on top: a raise repaints both.
    const QObjectList& siblings = m_scrim->parentWidget()->children();
    // A widget's child list is in stacking order, the last on top, so the scrim must be second to
    // last and the card last. The size check keeps the index from going below 0.
    if (siblings.size() < 2 || siblings[siblings.size() - 2] != m_scrim.data() ||
        siblings.back() != m_card.data()) {
        m_scrim->raise();
        m_card->raise();
    }
    if (appearing && !reduceMotion)
        fadeTo(true);
    else if (appearing)
        m_fade->stop();
    // Shown after fadeTo has set the starting opacity, so a layer that fades in does not flash up
    // at full strength first.
    m_scrim->show();
    m_card->show();
    // Starting a running timer would begin its interval again, and refreshes in quick succession
    // could keep it from firing.
    if (!m_follow->isActive()) m_follow->start();
}

void TutorialOverlay::fadeTo(bool shown) {
    // A fade turned round midway goes on from where it is: a fade-out stopped at 0.4 becomes a
    // fade-in from 0.4 to 1, with no jump.
    const double from = isFading() ? m_fade->currentValue().toDouble() : (shown ? 0.0 : 1.0);
    m_fade->stop();
    for (QWidget* layer : {static_cast<QWidget*>(m_scrim), static_cast<QWidget*>(m_card)}) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layer->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(layer);
            layer->setGraphicsEffect(effect);
        }
        effect->setOpacity(from);
    }
    // A card on its way out takes no clicks.
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_fade->setStartValue(from);
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->start();
}

void TutorialOverlay::placeCard(QPointF center, bool animated) {
    // From centre to top-left corner, in the host's coordinates: centre x 500 with a card 340 wide
    // gives 330, and a content 20 from the host's left makes it 350.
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
    m_scrim->setCardRect(QRect(target, m_card->size()).translated(-m_scrim->pos()));
}

QPoint TutorialOverlay::contentOrigin() const {
    // A content without a parent hosts the layers itself, and its own corner is their origin.
    return m_scrim->parentWidget() == m_content ? QPoint() : m_content->pos();
}

void TutorialOverlay::askToSkip() {
    // One question at a time: Skip or Escape pressed again while it is open does nothing.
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
    // Return and Escape both keep the tour going, so leaving it takes a deliberate choice of the
    // other button.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_skipConfirmation = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, skip](QAbstractButton* button) {
        if (button == skip) m_coordinator.finish();
    });
    // open() returns at once, so the follow timer and the other overlays keep working while the
    // question stands.
    box->open();
}

}  // namespace vexelo
