/*
 * Shows the entrance and exit animations side by side, each as a caption, a looping icon and a
 * duration text. The row only forwards animations and themes to its two tiles, and each tile
 * passes them on to its icon and labels. A tile keeps its own copy of the theme because it paints
 * the icon's background itself.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnimationPreviewRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationMiniIcon.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditorValues.h"

namespace vexelo {

namespace {

// The colour is fixed at creation, so a later theme change has to set it again, as setTheme() does
// for both labels.
QLabel* makeSmallLabel(const QString& text, const AnimationEditorPalette& theme, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(animationEditorFont(8, QFont::Medium));
    label->setAlignment(Qt::AlignCenter);
    setLabelColor(label, theme.textMuted);
    return label;
}

}  // namespace

// Stacks caption, icon area and duration. The icon is a child of m_tile and is placed by hand,
// because m_tile has no layout.
AnimationPreviewTile::AnimationPreviewTile(const QString& label,
                                           const TimelineAnnotationAnimation& animation,
                                           const AnimationEditorPalette& theme, QWidget* parent)
    : QWidget(parent), m_theme(theme) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    m_label = makeSmallLabel(label, theme, this);
    // The icon loops framed 40 × 22 in the middle of a 48 × 28 tile.
    m_tile = new QWidget(this);
    m_tile->setFixedSize(48, 28);
    m_icon = new AnimationMiniIcon(animation, theme, m_tile);
    // Centres the icon: 4 + 40 + 4 = 48 across and 3 + 22 + 3 = 28 down.
    m_icon->setGeometry(4, 3, 40, 22);
    // Starts empty; the setAnimation() call at the end of the constructor fills in the text.
    m_duration = makeSmallLabel(QString(), theme, this);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
    layout->addWidget(m_tile, 0, Qt::AlignHCenter);
    layout->addWidget(m_duration, 0, Qt::AlignHCenter);
    setAnimation(animation);
}

// The duration text is set on every call, while the icon ignores an animation equal to the one it
// has.
void AnimationPreviewTile::setAnimation(const TimelineAnnotationAnimation& animation) {
    m_icon->setAnimation(animation);
    m_duration->setText(QString::fromStdString(animationPreviewDurationText(animation)));
}

// The labels hold their colour in their palettes and the icon holds its own theme, so each is
// updated separately. The final update() repaints the tile background from m_theme.
void AnimationPreviewTile::setTheme(const AnimationEditorPalette& theme) {
    setLabelColor(m_label, theme.textMuted);
    setLabelColor(m_duration, theme.textMuted);
    m_icon->setTheme(theme);
    m_theme = theme;
    update();
}

// m_tile is a plain widget that serves as a frame, so the background is drawn here at its
// geometry. Child widgets paint after their parent, which puts the icon on top.
void AnimationPreviewTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(m_theme.surfacePrimary, 0.6));
    painter.drawRoundedRect(QRectF(m_tile->geometry()), 4, 4);
}

// Keeps no theme or animation itself; the tiles hold them. Both tiles are children of the row and
// are deleted with it.
AnimationPreviewRow::AnimationPreviewRow(const TimelineAnnotationAnimation& entrance,
                                         const TimelineAnnotationAnimation& exit,
                                         const AnimationEditorPalette& theme, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_entrance = new AnimationPreviewTile("In", entrance, theme, this);
    m_exit = new AnimationPreviewTile("Out", exit, theme, this);
    layout->addWidget(m_entrance, 0, Qt::AlignVCenter);
    layout->addWidget(m_exit, 0, Qt::AlignVCenter);
}

// Both animations are passed together even if only one has changed; the icon of an unchanged one
// is not repainted by this.
void AnimationPreviewRow::setAnimations(const TimelineAnnotationAnimation& entrance,
                                        const TimelineAnnotationAnimation& exit) {
    m_entrance->setAnimation(entrance);
    m_exit->setAnimation(exit);
}

void AnimationPreviewRow::setTheme(const AnimationEditorPalette& theme) {
    m_entrance->setTheme(theme);
    m_exit->setTheme(theme);
}

}  // namespace vexelo
