/*
 * Shows one button for each offered tab and reports clicks and hovers, but does not change its own
 * selection: onSelect and onHover tell the owner, who answers with setTabs. That call sets which
 * buttons are visible, checked and hovered, starts the move to a newly selected tab and places the
 * floating title. Painting is split: the rail draws the shapes behind the tabs, each button draws
 * its icon on top, and one animated value drives both. The title may live in another widget, so
 * the rail has to reposition and delete it itself.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorTabRail.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/InspectorRail.h"
#include "Vexelo/Editor/Inspector/Views/InspectorTabShapes.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

using M = InspectorRailMetrics;

constexpr double tabSpringResponse = 0.24;
constexpr double tabSpringDamping = 0.84;

const KelvarAnimationCurve& tabSelectionSpring() {
    return kelvarSpringCurve<tabSpringResponse, tabSpringDamping>();
}

// One tab's icon, with no background of its own, since the rail paints that beneath it. The rail
// writes iconShift and hovered from outside and then calls update.
class InspectorTabButton : public QAbstractButton {
public:
    InspectorTabButton(InspectorTab tab, QWidget* parent) : QAbstractButton(parent), m_tab(tab) {
        setAccessibleName(qText(inspectorTabTitle(tab)));
        setObjectName(qText(rawValue(tab)));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(M::buttonSize, M::buttonSize);
        // Makes Qt send the HoverEnter and HoverLeave events that event() turns into
        // onHoverChange.
        setAttribute(Qt::WA_Hover);
        kelvarTooltip(this, qText(inspectorTabHelpText(tab)), std::nullopt, std::nullopt,
                      Qt::AlignTop | Qt::AlignRight);
    }

    InspectorTab tab() const { return m_tab; }
    std::function<void(bool)> onHoverChange;
    // How far the icon has moved towards the panel, 0 to selectedIconShift.
    double iconShift = 0;
    // Set by setTabs from the owner's state, not by the button's own hover events, so the lit icon
    // and the floating title follow the same tab.
    bool hovered = false;

protected:
    // The rail checks the selected tab: a click only asks for it.
    void nextCheckState() override {}

    // The hover events are only observed here; the base class still gets them.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter && onHoverChange) onHoverChange(true);
        if (e->type() == QEvent::HoverLeave && onHoverChange) onHoverChange(false);
        return QAbstractButton::event(e);
    }

    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(inspectorTabButtonOpacity(isChecked(), hovered));
        QColor ink = theme.textSecondary;
        if (isChecked())
            ink = theme.textPrimary;
        else if (hovered)
            ink = kelvarColorAtOpacity(theme.textPrimary, 0.82);
        const std::string_view symbol = inspectorTabSymbolName(m_tab);
        const QString symbolName = qText(symbol);
        // The icon is 16 square, centred in the shifted button. In a button 36 wide at rest the
        // centre is at 18 and the icon spans 10 to 26; a shift of 3 moves it to 13 to 29.
        const QRectF square = QRectF(rect()).translated(iconShift, 0);
        const QRectF iconRect(square.center().x() - 8, square.center().y() - 8, 16, 16);
        if (hasKelvarSymbol(symbolName)) {
            paintKelvarSymbol(painter, iconRect, symbolName, ink);
        } else {
            // Without a symbol of that name the button shows the first two characters of its
            // accessible name, which the constructor set to the tab's title.
            QFont font = painter.font();
            font.setPixelSize(11);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(square, Qt::AlignCenter, accessibleName().left(2));
        }
    }

private:
    InspectorTab m_tab;
};

// The hovered tab's title: a capsule that never takes the pointer.
class InspectorHoverTitle : public QWidget {
public:
    explicit InspectorHoverTitle(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("inspectorHoverTitle"));
        // The title lies over other widgets, so the pointer has to pass through to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFixedWidth(M::hoverTitleFrameWidth);
        hide();
    }

    QString title;

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        // The capsule is as wide as its text while the widget keeps a fixed width, so a short
        // title leaves the empty space on its left. For a frame 100 wide and a capsule of 60, it
        // runs from 39.5 to 99.5, the half pixel leaving room for the border.
        const double w = metrics.horizontalAdvance(title) + 2 * M::hoverTitleHorizontalPadding;
        const double h = metrics.height() + 2 * M::hoverTitleVerticalPadding;
        // Trailing-aligned in its frame: it ends at the rail's left edge.
        const QRectF capsule(width() - w - 0.5, 0.5, w, h);
        painter.setBrush(kelvarColorAtOpacity(theme.surfaceRaised, 0.92));
        painter.setPen(QPen(kelvarColorAtOpacity(theme.focusRing, 0.55), 1));
        painter.drawRoundedRect(capsule, M::hoverTitleRadius, M::hoverTitleRadius);
        painter.setPen(theme.textPrimary);
        painter.drawText(capsule, Qt::AlignCenter, title);
    }
};

}  // namespace

InspectorTabRail::InspectorTabRail(QWidget* parent, QWidget* titleHost)
    : QWidget(parent),
      m_titleHost(titleHost),
      m_hoverTitle(new InspectorHoverTitle(this)),
      m_selection(new KelvarAnimatedValue(
          1,
          [this] {
              // Slides the two icons in opposite directions: at 0.25 the new tab's icon has a
              // quarter of the full shift and the old one's three quarters. The selected tab is
              // tested first, so it wins while both members name the same tab, as they do before
              // the first change. The cast holds because only the constructor fills m_buttons,
              // with InspectorTabButton objects.
              for (auto& [tab, widget] : m_buttons) {
                  auto* button = static_cast<InspectorTabButton*>(widget);
                  const double shift = m_selection->value();
                  button->iconShift = tab == m_selected ? M::selectedIconShift * shift
                                      : tab == m_previousSelected
                                          ? M::selectedIconShift * (1 - shift)
                                          : 0;
                  button->update();
              }
              update();
          },
          this)) {
    setAccessibleName(QStringLiteral("Inspector tabs"));
    setFixedWidth(railWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, M::topPadding, 0, 0);
    layout->setSpacing(M::buttonSpacing);
    for (InspectorTab tab : allInspectorTabs()) {
        auto* button = new InspectorTabButton(tab, this);
        // A click does not emit toggled as well, because nextCheckState is empty, so onSelect runs
        // once for it.
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            if (onSelect) onSelect(tab);
        });
        // A screen reader's toggle flips the checked state without a click: checking a tab
        // selects it, and the selected tab cannot be unchecked.
        connect(button, &QAbstractButton::toggled, this, [this, tab, button](bool checked) {
            // The setChecked calls in setTabs emit toggled too; without this test they would be
            // reported as choices of the user.
            if (m_showingTabs) return;
            if (!checked) {
                // Checking the button again would otherwise emit toggled and report the tab as
                // newly selected.
                const QSignalBlocker quiet(button);
                button->setChecked(true);
                return;
            }
            if (onSelect) onSelect(tab);
        });
        // Posted: a hover may arrive from inside another widget's show or hide (the synthetic
        // Enter Qt sends to what lies beneath), where no state refresh may run.
        button->onHoverChange = [this, tab](bool entered) {
            // The rail is the context object, so a call still queued when the rail is destroyed is
            // dropped. onHover is tested when the call runs, not when it is posted.
            QMetaObject::invokeMethod(
                this,
                [this, tab, entered] {
                    if (onHover) onHover(tab, entered);
                },
                Qt::QueuedConnection);
        };
        layout->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons[tab] = button;
    }
    layout->addStretch(1);
}

InspectorTabRail::~InspectorTabRail() {
    // Once moved to the host the title is no longer a child of the rail, so Qt would not delete it
    // along with the rail. If the host went first the pointer is null and this does nothing.
    delete m_hoverTitle.data();
}

void InspectorTabRail::setTabs(const std::function<bool(InspectorTab)>& isAvailable,
                               InspectorTab selected, std::optional<InspectorTab> hovered) {
    m_available = availableInspectorTabs(isAvailable);
    // Only a change of tab restarts the move; a call that merely updates the hover or the offered
    // tabs lets a running one carry on. Both members are set before the animated value changes,
    // because its callback reads them to tell the incoming icon from the outgoing one.
    if (selected != m_selected) {
        m_previousSelected = m_selected;
        m_selected = selected;
        m_selection->setValue(0);
        m_selection->animateTo(1, tabSelectionSpring());
    }
    m_hovered = hovered;
    // Covers the rest of the call and is undone on return, so a toggle from outside is heard again
    // afterwards.
    const QScopedValueRollback showing(m_showingTabs, true);
    for (auto& [tab, widget] : m_buttons) {
        auto* button = static_cast<InspectorTabButton*>(widget);
        button->setVisible(std::find(m_available.begin(), m_available.end(), tab) !=
                           m_available.end());
        button->setChecked(tab == selected);
        // An empty optional equals no tab, so with nothing hovered every button is cleared.
        button->hovered = hovered == tab;
        // Needed when no move runs, as on a first call that selects the tab the rail starts with:
        // the animation is not started then, so the shift is set directly. During a move the
        // callback sets it.
        if (tab == selected && m_selection->value() >= 1) button->iconShift = M::selectedIconShift;
        button->update();
    }
    auto* title = static_cast<InspectorHoverTitle*>(m_hoverTitle.data());
    if (hovered) title->title = qText(inspectorTabTitle(*hovered));
    placeHoverTitle();
    update();
}

// Works from m_available and m_hovered, so setTabs stores both before calling it. No position for
// the hovered tab, or no hovered tab, hides the title.
void InspectorTabRail::placeHoverTitle() {
    if (!m_hoverTitle) return;
    const std::optional<int> y = inspectorRailHoverTitleY(m_available, m_hovered);
    if (!y) {
        m_hoverTitle->hide();
        return;
    }
    // The stack is one button wide and centred in the rail: its trailing edge lies 42 points
    // from the rail's left edge, and the title's frame ends 42 points before that.
    const int stackTrailing = (railWidth + M::buttonSize) / 2;
    const QPoint inRail(stackTrailing + M::hoverTitleOffsetX - M::hoverTitleFrameWidth, *y);
    // Over the main column and whatever it shows, as the window's own tooltips are.
    QWidget* host = m_titleHost ? m_titleHost : window();
    // The host is looked up on each call because window() changes when the rail is put into
    // another window. Changing the parent hides a widget, which is why show() has to follow.
    if (m_hoverTitle->parentWidget() != host) m_hoverTitle->setParent(host);
    // mapTo needs the host to be an ancestor of the rail, so a titleHost given to the constructor
    // must be one. A rail that is itself the window is its own host and needs no mapping.
    const QPoint at = host == this ? inRail : mapTo(host, inRail);
    const QFontMetrics metrics(m_hoverTitle->font());
    m_hoverTitle->setGeometry(at.x(), at.y(), M::hoverTitleFrameWidth,
                              metrics.height() + 2 * M::hoverTitleVerticalPadding + 2);
    m_hoverTitle->raise();
    m_hoverTitle->show();
    m_hoverTitle->update();
}

// The title is placed in the host's coordinates and does not follow the rail by itself, so moves
// and resizes place it again.
void InspectorTabRail::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeHoverTitle();
}

void InspectorTabRail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHoverTitle();
}

// A parent paints before its children, so these shapes end up behind the icons. The selected tab
// gets only its own shape, even while hovered.
void InspectorTabRail::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [tab, widget] : m_buttons) {
        if (!widget->isVisible()) continue;
        const QRectF square = QRectF(widget->geometry());
        const bool hovered = m_hovered == tab;
        if (tab == m_selected) {
            // Reaches towards the panel; the rail's edge cuts it where the panel begins.
            const double progress = std::clamp(m_selection->value(), 0.0, 1.0);
            QRectF shape(0, 0, M::selectedShapeWidth, M::selectedShapeHeight);
            shape.moveCenter(square.center() + QPointF(M::selectedShapeShift, 0));
            painter.setOpacity(progress);
            // Painted from back to front: a shadow one unit lower, two translucent surfaces, then
            // a stroke that leaves the right edge open. Progress is clamped because it serves as
            // the opacity here, while the icons use the value as it comes.
            painter.fillPath(leftRoundedTabShape(shape.translated(0, 1), M::selectedShapeRadius),
                             kelvarColorAtOpacity(theme.shadowColor, 0.18));
            painter.fillPath(leftRoundedTabShape(shape, M::selectedShapeRadius),
                             kelvarColorAtOpacity(theme.surfaceRaised, 0.85));
            painter.fillPath(leftRoundedTabShape(shape, M::selectedShapeRadius),
                             kelvarColorAtOpacity(theme.surfacePrimary, 0.34));
            painter.setPen(QPen(kelvarColorAtOpacity(theme.glassStroke, 0.42), 0.75));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(leftRoundedTabOpenStrokeShape(shape, M::selectedShapeRadius));
            // The loop goes on to other tabs, whose hover shape would otherwise take on the fading
            // opacity.
            painter.setOpacity(1);
        } else if (hovered) {
            QRectF shape(0, 0, M::unselectedShapeSize, M::unselectedShapeSize);
            shape.moveCenter(square.center());
            painter.setBrush(kelvarColorAtOpacity(theme.surfacePrimary, 0.06));
            painter.setPen(QPen(kelvarColorAtOpacity(theme.controlBorder, 0.12), 0.5));
            painter.drawRoundedRect(shape, M::unselectedShapeRadius, M::unselectedShapeRadius);
        }
    }
}

// Also gives the button of a tab that is hidden at the moment; null only when the rail has none
// for it. The rail keeps ownership.
QWidget* InspectorTabRail::button(InspectorTab tab) const {
    const auto found = m_buttons.find(tab);
    return found == m_buttons.end() ? nullptr : found->second;
}

}  // namespace vexelo
