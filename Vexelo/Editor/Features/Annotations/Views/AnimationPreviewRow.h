/*
 * Declares the widgets that preview an overlay's entrance and exit animations: a row with one tile
 * for each, and a tile that joins a label, an icon and a duration label. Animations and theme are
 * given at construction and can be replaced later through the setters, so a change does not need
 * new widgets. The accessors hand out the child widgets as plain pointers.
 */
#pragma once

#include <QString>
#include <QWidget>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"

class QLabel;

namespace vexelo {

class AnimationMiniIcon;

// One labelled preview: the label, the looping icon on a small rounded tile and the duration.
class AnimationPreviewTile : public QWidget {
    Q_OBJECT

public:
    AnimationPreviewTile(const QString& label, const TimelineAnnotationAnimation& animation,
                         const AnimationEditorPalette& theme, QWidget* parent);

    void setAnimation(const TimelineAnnotationAnimation& animation);
    void setTheme(const AnimationEditorPalette& theme);

    QLabel* label() const { return m_label; }
    AnimationMiniIcon* icon() const { return m_icon; }
    QLabel* durationLabel() const { return m_duration; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Held by value, so the tile does not depend on how long the caller's palette lives.
    AnimationEditorPalette m_theme;
    QLabel* m_label = nullptr;
    QWidget* m_tile = nullptr;
    AnimationMiniIcon* m_icon = nullptr;
    QLabel* m_duration = nullptr;
};

// The "In" and "Out" previews of an overlay's entrance and exit animations, side by side.
class AnimationPreviewRow : public QWidget {
    Q_OBJECT

public:
    // The default theme is evaluated at each call that leaves it out; a later theme change has to
    // come through setTheme.
    AnimationPreviewRow(const TimelineAnnotationAnimation& entrance,
                        const TimelineAnnotationAnimation& exit,
                        const AnimationEditorPalette& theme = AnimationEditorPalette::current(),
                        QWidget* parent = nullptr);

    void setAnimations(const TimelineAnnotationAnimation& entrance,
                       const TimelineAnnotationAnimation& exit);
    void setTheme(const AnimationEditorPalette& theme);

    AnimationPreviewTile* entranceTile() const { return m_entrance; }
    AnimationPreviewTile* exitTile() const { return m_exit; }

private:
    AnimationPreviewTile* m_entrance = nullptr;
    AnimationPreviewTile* m_exit = nullptr;
};

}  // namespace vexelo
