#pragma once

// One inspector card built from its table of rows (InspectorCard.h): the card's frame, or the two
// forms of a disclosure card, with a kit widget for each row. Every change the user makes goes
// through the row's setter to the store; refresh() reads every row's getters again. A custom row
// gets the widget its maker makes.

#include <QWidget>
#include <functional>
#include <memory>

#include "Vexelo/Editor/Inspector/InspectorCard.h"

class QAbstractButton;
class QLayout;

namespace vexelo {

class DisclosureCollapsedCard;
class InspectorCardChrome;
class TimelineEditorStore;

// A custom row is a widget, or a layout whose widgets then belong to the row's container (a
// control whose shadow reaches past its line is not clipped by a widget of the line's height).
struct InspectorCustomRowView {
    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    // Shows the project again; none for a widget that shows nothing of it.
    std::function<void()> refresh;
};

// Makes the widget of a custom row that carries it (InspectorCustom::maker).
class InspectorWidgetMaker {
public:
    explicit InspectorWidgetMaker(std::function<InspectorCustomRowView(QWidget* parent)> make)
        : m_make(std::move(make)) {}
    InspectorCustomRowView make(QWidget* parent) const { return m_make(parent); }

private:
    std::function<InspectorCustomRowView(QWidget* parent)> m_make;
};

// The tiles of a preset grid of pictures: the feature's buttons, each drawing its preset and
// whether it is the chosen one.
class InspectorPresetPictures {
public:
    virtual ~InspectorPresetPictures() = default;
    virtual QAbstractButton* makeTile(const InspectorPresetTile& tile, QWidget* parent) const = 0;
    virtual void showChosen(QAbstractButton* tile, bool chosen) const = 0;
};

class InspectorCardView : public QWidget {
    Q_OBJECT
public:
    // The view keeps the table; `openSections` outlives it. Without `edited` the card follows the
    // store itself: it reads its rows again after every change of the project (a playhead move
    // alone excepted) and every change the user makes in it. A page that shows several cards
    // passes `edited` instead, which runs after every change the user makes and after a
    // disclosure opens or closes, and refreshes the card itself.
    InspectorCardView(InspectorCard card, TimelineEditorStore& store,
                      InspectorDisclosureSectionSet& openSections,
                      std::function<void()> edited = {}, QWidget* parent = nullptr);
    ~InspectorCardView() override;

    // The table the card is built from.
    const InspectorCard& card() const;
    // Shows every row as its getters say now.
    void refresh();
    // Disables and dims the card's frames (both forms of a disclosure card).
    void setGate(bool enabled, double opacity);

    // The frame shown: the card's own, or the form of a disclosure card its section is in.
    QWidget* frame() const;
    // The two forms of a disclosure card; none for another card.
    DisclosureCollapsedCard* collapsedFrame() const;
    InspectorCardChrome* expandedFrame() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace vexelo
