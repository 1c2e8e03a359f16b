/*
 * Lets the user pick an animation kind from a popup list that exists only while it is open. A
 * click on the button builds the popup with one row per offered kind. A click on a row reports the
 * kind to the handler first and closes the popup afterwards. Each way of closing ends in a Hide
 * event, and eventFilter does the clean-up there, so the row pointers and the popup pointer are
 * reset in one place. The selector does not change its own animation on a choice; that waits for
 * setAnimation.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnimationKindSelector.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationMenuThumbnail.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditorValues.h"

namespace vexelo {

namespace {

// Shared by the button and the rows, so their contents keep the same inset.
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 7;
constexpr double cornerRadius = 7;
constexpr double chevronWidth = 7;

// The size is passed along because a string_view need not end in a null character.
QString kindTitle(TimelineAnnotationAnimationKind kind) {
    std::string_view title = animationKindTitle(kind);
    return QString::fromUtf8(title.data(), qsizetype(title.size()));
}

// Works on its own by-value copy, so the caller's animation keeps its kind while the copy keeps
// every other field, the slide direction among them.
TimelineAnnotationAnimation withKind(TimelineAnnotationAnimation animation,
                                     TimelineAnnotationAnimationKind kind) {
    animation.kind = kind;
    return animation;
}

// Two stacked chevrons, one up and one down: the mark of a menu that opens a list.
void drawUpDownChevrons(QPainter& painter, QPointF centre, const QColor& color) {
    // The two marks reach from 5 above the centre to 5 below it with a gap of 3 between them. That
    // total of 10 is the minimum content height in sizeHint().
    const double half = chevronWidth / 2;
    QPainterPath path;
    path.moveTo(centre.x() - half, centre.y() - 1.5);
    path.lineTo(centre.x(), centre.y() - 5);
    path.lineTo(centre.x() + half, centre.y() - 1.5);
    path.moveTo(centre.x() - half, centre.y() + 1.5);
    path.lineTo(centre.x(), centre.y() + 5);
    path.lineTo(centre.x() + half, centre.y() + 1.5);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void drawCheckmark(QPainter& painter, const QRectF& slot, const QColor& color) {
    const QPointF c = slot.center();
    QPainterPath path;
    path.moveTo(c.x() - 4.5, c.y());
    path.lineTo(c.x() - 1.5, c.y() + 3.5);
    path.lineTo(c.x() + 4.5, c.y() - 4);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

}  // namespace

AnimationKindSelectorButton::AnimationKindSelectorButton(const AnimationEditorPalette& theme,
                                                         QWidget* parent)
    : QAbstractButton(parent), m_theme(theme) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AnimationKindSelectorButton::setTheme(const AnimationEditorPalette& theme) {
    m_theme = theme;
    update();
}

// Adds up the title, a gap of 8, the chevrons and the padding. A title 50 wide and 16 high gives
// 50 + 8 + 7 + 20 = 85 by 16 + 14 = 30.
QSize AnimationKindSelectorButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int content = metrics.horizontalAdvance(text()) + 8 + int(chevronWidth);
    return {content + 2 * horizontalPadding, std::max(metrics.height(), 10) + 2 * verticalPadding};
}

void AnimationKindSelectorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the outline, 1 wide, lies wholly inside the widget instead of being
    // cut at its edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(kelvarColorAtOpacity(m_theme.controlBorder, 0.45), 1));
    painter.setBrush(kelvarColorAtOpacity(m_theme.surfacePrimary, 0.78));
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);

    // Takes away the same gap, chevrons and padding that sizeHint() adds: at a width of 85 the
    // title gets 85 - 10 - 25 = 50. In a narrower button the title is elided before it can run
    // into the chevrons.
    const QRect textRect =
        rect().adjusted(horizontalPadding, verticalPadding,
                        -(horizontalPadding + 8 + int(chevronWidth)), -verticalPadding);
    painter.setPen(m_theme.textPrimary);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    drawUpDownChevrons(painter,
                       QPointF(width() - horizontalPadding - chevronWidth / 2, height() / 2.0),
                       m_theme.textMuted);
}

// Lays out checkmark slot, thumbnail and title as child widgets. All three let mouse events
// through, so a click anywhere on them reaches the row, which is the button.
AnimationKindSelectorRow::AnimationKindSelectorRow(TimelineAnnotationAnimationKind kind,
                                                   const TimelineAnnotationAnimation& current,
                                                   const AnimationEditorPalette& theme,
                                                   QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_theme(theme) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The label below shows this text; paintEvent does not draw it.
    setText(kindTitle(kind));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding,
                               verticalPadding);
    layout->setSpacing(8);
    // The checkmark keeps its width on every row, so all titles line up.
    m_checkmarkSlot = new QWidget(this);
    m_checkmarkSlot->setFixedSize(12, 14);
    m_checkmarkSlot->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_thumbnail = new AnimationMenuThumbnail(withKind(current, kind), theme, this);
    m_thumbnail->setFixedSize(20, 14);
    m_title = new QLabel(text(), this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    setLabelColor(m_title, theme.textPrimary);
    layout->addWidget(m_checkmarkSlot);
    layout->addWidget(m_thumbnail);
    layout->addWidget(m_title);
    layout->addStretch();
    // Sets the initial checked state, which needs m_thumbnail to exist already.
    setCurrentAnimation(current);
}

// The row's own kind stays fixed. Only its checked state and the thumbnail's remaining fields
// follow the new animation, so a changed slide direction shows in the list at once.
void AnimationKindSelectorRow::setCurrentAnimation(const TimelineAnnotationAnimation& current) {
    m_isCurrent = current.kind == m_kind;
    m_thumbnail->setAnimation(withKind(current, m_kind));
    update();
}

void AnimationKindSelectorRow::setTheme(const AnimationEditorPalette& theme) {
    m_theme = theme;
    m_thumbnail->setTheme(theme);
    setLabelColor(m_title, theme.textPrimary);
    update();
}

// Paints only the highlight and checkmark of the current row. The slot is an empty widget that
// reserves space, and its geometry tells where the mark goes.
void AnimationKindSelectorRow::paintEvent(QPaintEvent*) {
    if (!m_isCurrent) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(m_theme.focusRing, 0.18));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    drawCheckmark(painter, QRectF(m_checkmarkSlot->geometry()), m_theme.focusRing);
}

AnimationKindSelector::AnimationKindSelector(
    QString title, const TimelineAnnotationAnimation& animation,
    std::vector<TimelineAnnotationAnimationKind> availableKinds, SelectHandler onSelect,
    const AnimationEditorPalette& theme, QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_animation(animation),
      m_availableKinds(std::move(availableKinds)),
      m_onSelect(std::move(onSelect)),
      m_theme(theme) {
    m_button = new AnimationKindSelectorButton(theme, this);
    m_button->setText(kindTitle(animation.kind));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_button, &QAbstractButton::clicked, this, [this] { present(); });
}

// The filter comes off before the delete. Otherwise a Hide event sent while the popup is destroyed
// would run eventFilter, which clears m_popover and schedules a second deletion.
AnimationKindSelector::~AnimationKindSelector() {
    if (m_popover) {
        m_popover->removeEventFilter(this);
        delete m_popover;
    }
}

// Does not call the handler, so an owner may call this from inside it without a loop. With the
// list closed m_rows is empty and only the button changes.
void AnimationKindSelector::setAnimation(const TimelineAnnotationAnimation& animation) {
    m_animation = animation;
    m_button->setText(kindTitle(animation.kind));
    m_button->updateGeometry();
    m_button->update();
    for (AnimationKindSelectorRow* row : m_rows) row->setCurrentAnimation(animation);
}

void AnimationKindSelector::setTheme(const AnimationEditorPalette& theme) {
    m_theme = theme;
    m_button->setTheme(theme);
    for (AnimationKindSelectorRow* row : m_rows) row->setTheme(theme);
    // An open popup fills its background from its own palette, so it must be recoloured here; a
    // closed one picks up m_theme when present() builds it.
    if (m_popover) {
        QPalette palette = m_popover->palette();
        palette.setColor(QPalette::Window, theme.surfaceSecondary);
        m_popover->setPalette(palette);
    }
}

// Builds the list afresh from the current animation and theme, and does nothing if one is already
// open. The popup is centred under the button: for a button 300 wide it starts at x = 150 - 110 =
// 40, and for one 180 wide at -20, overhanging both sides equally.
void AnimationKindSelector::present() {
    if (m_popover) return;
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setFixedSize(popoverWidth, popoverHeight);
    popover->setAutoFillBackground(true);
    QPalette palette = popover->palette();
    palette.setColor(QPalette::Window, m_theme.surfaceSecondary);
    popover->setPalette(palette);

    auto* scroll = new QScrollArea(popover);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the viewport, so the rows fill it and the horizontal scroll bar
    // can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget() below hands its ownership to the scroll area.
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(4);
    for (TimelineAnnotationAnimationKind kind : m_availableKinds) {
        auto* row = new AnimationKindSelectorRow(kind, m_animation, m_theme, list);
        // `kind` is captured by value because the loop variable is gone by the time the row is
        // clicked.
        connect(row, &QAbstractButton::clicked, this, [this, kind] { choose(kind); });
        rows->addWidget(row);
        m_rows.push_back(row);
    }
    // Takes up the spare height when there are few kinds, so the rows stay together at the top.
    rows->addStretch();
    scroll->setWidget(list);
    auto* frameLayout = new QVBoxLayout(popover);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(scroll);

    // Below the button, centred on it.
    popover->move(m_button->mapToGlobal(
        QPoint(m_button->width() / 2 - popoverWidth / 2, m_button->height())));
    // The filter and m_popover are both set before show(), so even an immediate hide finds the
    // state that eventFilter cleans up.
    popover->installEventFilter(this);
    m_popover = popover;
    popover->show();
}

// Closing only hides the popup; the Hide event then makes eventFilter release it.
void AnimationKindSelector::dismiss() {
    if (m_popover) m_popover->close();
}

void AnimationKindSelector::choose(TimelineAnnotationAnimationKind kind) {
    // The owner may rebuild or drop the selector while handling the choice.
    QPointer<AnimationKindSelector> self(this);
    // Runs while the list is still open, so a setAnimation() call from the handler also updates
    // the rows. Picking the kind that is already current is reported too.
    if (m_onSelect) m_onSelect(kind);
    // If the handler deleted the selector, `self` is null and no member may be touched.
    if (self) dismiss();
}

bool AnimationKindSelector::eventFilter(QObject* watched, QEvent* event) {
    // A click outside closes the popup as well; either way the list is gone.
    if (watched == m_popover && event->type() == QEvent::Hide) {
        // These are plain pointers to widgets that die with the popup, so they are dropped before
        // it goes.
        m_rows.clear();
        m_popover->removeEventFilter(this);
        // Deletion waits for the event loop, because the popup is still handling this event and a
        // row's click may still be running further up the stack.
        m_popover->deleteLater();
        // Comes last, since the lines above still use the pointer. Once it is null, present() can
        // open a new list.
        m_popover = nullptr;
    }
    // The event is passed on, not swallowed, so the popup still processes its own hide.
    return QWidget::eventFilter(watched, event);
}

}  // namespace vexelo
