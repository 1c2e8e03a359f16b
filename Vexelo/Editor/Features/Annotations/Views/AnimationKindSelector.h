#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"

class QLabel;

namespace vexelo {

class AnimationMenuThumbnail;

// The full-width menu button naming the current kind.
class AnimationKindSelectorButton : public QAbstractButton {
    Q_OBJECT

public:
    AnimationKindSelectorButton(const AnimationEditorPalette& theme, QWidget* parent);

    void setTheme(const AnimationEditorPalette& theme);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationEditorPalette m_theme;
};

// One kind in the selector's list: a checkmark for the current kind, a looping thumbnail of
// the kind (with the current slide direction) and its title.
class AnimationKindSelectorRow : public QAbstractButton {
    Q_OBJECT

public:
    AnimationKindSelectorRow(TimelineAnnotationAnimationKind kind,
                             const TimelineAnnotationAnimation& current,
                             const AnimationEditorPalette& theme, QWidget* parent);

    TimelineAnnotationAnimationKind kind() const { return m_kind; }
    // Checked and highlighted: the row of the current kind.
    bool isCurrent() const { return m_isCurrent; }
    AnimationMenuThumbnail* thumbnail() const { return m_thumbnail; }

    void setCurrentAnimation(const TimelineAnnotationAnimation& current);
    void setTheme(const AnimationEditorPalette& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineAnnotationAnimationKind m_kind;
    bool m_isCurrent = false;
    AnimationEditorPalette m_theme;
    QWidget* m_checkmarkSlot = nullptr;
    AnimationMenuThumbnail* m_thumbnail = nullptr;
    QLabel* m_title = nullptr;
};

// Picks the kind of an entrance or exit animation: a menu button that opens a scrollable list
// of the offered kinds below it. It only reports the chosen kind; the owner builds the new
// animation, applies it and shows it again with setAnimation.
class AnimationKindSelector : public QWidget {
    Q_OBJECT

public:
    using SelectHandler = std::function<void(TimelineAnnotationAnimationKind)>;

    AnimationKindSelector(QString title, const TimelineAnnotationAnimation& animation,
                          std::vector<TimelineAnnotationAnimationKind> availableKinds,
                          SelectHandler onSelect,
                          const AnimationEditorPalette& theme = AnimationEditorPalette::current(),
                          QWidget* parent = nullptr);
    ~AnimationKindSelector() override;

    // Which animation the selector serves ("Entrance", "Exit"); the owner draws it.
    const QString& title() const { return m_title; }
    const TimelineAnnotationAnimation& animation() const { return m_animation; }
    void setAnimation(const TimelineAnnotationAnimation& animation);
    const std::vector<TimelineAnnotationAnimationKind>& availableKinds() const {
        return m_availableKinds;
    }
    const AnimationEditorPalette& theme() const { return m_theme; }
    void setTheme(const AnimationEditorPalette& theme);

    AnimationKindSelectorButton* button() const { return m_button; }
    // True while the list is open.
    bool isPresented() const { return m_popover != nullptr; }
    QFrame* popover() const { return m_popover; }
    // The open list's rows in list order; empty while it is closed.
    std::vector<AnimationKindSelectorRow*> rows() const { return m_rows; }

    static constexpr int popoverWidth = 220;
    static constexpr int popoverHeight = 260;

private:
    void present();
    void dismiss();
    void choose(TimelineAnnotationAnimationKind kind);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString m_title;
    TimelineAnnotationAnimation m_animation;
    std::vector<TimelineAnnotationAnimationKind> m_availableKinds;
    SelectHandler m_onSelect;
    AnimationEditorPalette m_theme;
    AnimationKindSelectorButton* m_button = nullptr;
    QPointer<QFrame> m_popover;
    std::vector<AnimationKindSelectorRow*> m_rows;
};

}  // namespace vexelo
