/*
 * Turns one InspectorCard, a table of rows with getters, into live widgets and keeps them in step
 * with the model. The constructor builds the whole widget tree once, and nearly every row adds a
 * refresher, a closure that reads its getters and updates its widget. A user's edit travels from
 * the widget through a setInspector function to the store, then through changed(), which leads to
 * the refreshers showing what the model now holds. Widgets and closures hold references into the
 * card stored in Impl, so that copy must stay in place as long as they live. Groups and subcards
 * nest by running the same building steps again.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureAffordance.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureExpandedHeader.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSlideToggleRow.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderFeed.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSoundPreview.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Keeps an absent text apart from an empty one: the card header leaves out its subtitle line for
// nullopt, while an empty string would still get a label and its spacing.
std::optional<QString> optionalText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return qText(*text);
}

QLabel* cardGroupTitle(const QString& text, QWidget* parent) {
    QLabel* title = makeKelvarCaption(text, &KelvarPalette::textSecondary, parent);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    return title;
}

// Passes a wheel over an unfocused menu on to the scrolling page instead of the menu.
class CardMenuWheelGuard : public QObject {
public:
    using QObject::QObject;
    // Installed on the combo box itself, so watched is that menu and the cast to QWidget holds.
    // Returning false hands the event to the menu as usual, which is what a focused menu gets.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* menu = static_cast<QWidget*>(watched);
        if (menu->hasFocus()) return false;
        // Both steps are needed. Returning true keeps the combo box from changing its index, and
        // the ignored state makes Qt offer the wheel event to the parent widgets until one of them
        // scrolls.
        event->ignore();
        return true;
    }
};

KelvarPhysicalControlSize kitToggleSize(InspectorToggleSize size) {
    switch (size) {
        case InspectorToggleSize::small:
            return KelvarPhysicalControlSize::small;
        case InspectorToggleSize::regular:
            return KelvarPhysicalControlSize::regular;
    }
    // Reached just for a value outside the enumeration; the switch has no default so that the
    // compiler can warn when a new size is added without a case.
    return KelvarPhysicalControlSize::small;
}

// A label placed on top of a button. Being transparent to the mouse, it lets clicks, hover and
// tooltips reach the button beneath instead of stopping them over the text.
QLabel* passiveLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A disclosure group's title line: a click anywhere on it asks to open or close the group, and
// its marks light up while the pointer is over it.
class DisclosureGroupHeader : public QWidget {
public:
    using QWidget::QWidget;
    // Must be set before the header can be clicked, since calling an empty std::function throws.
    // disclosureGroupWidget fills it while building, and also hands a copy to the button inside
    // the header.
    std::function<void()> clicked;
    // Borrowed pointers: the marks sit inside the header's button and are destroyed with the
    // header's widget tree.
    std::vector<DisclosureAffordance*> marks;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the line cancels the click, as the widget that took the press also
        // receives the release. The group is toggled before the base class sees the event, so the
        // header must survive the toggle; it does, because opening and closing just shows or hides
        // the body.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            clicked();
        QWidget::mouseReleaseEvent(event);
    }
    void enterEvent(QEnterEvent* event) override {
        for (DisclosureAffordance* mark : marks) mark->setHovered(true);
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        for (DisclosureAffordance* mark : marks) mark->setHovered(false);
        QWidget::leaveEvent(event);
    }
};

// Writes the colour as #AARRGGBB, the form style sheets read with its alpha. White at alpha 128
// becomes #80ffffff; the shorter default form would lose the transparency.
QString colorName(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// The mark of a preset list's line that is not the chosen one: an open ring, which the symbol
// set does not hold.
QPixmap presetRingPixmap(const QColor& color, int points) {
    // The pixmap has twice as many pixels as points and a ratio of 2, so it stays sharp on dense
    // screens while the painter still works in points. For 13 points it is 26 by 26 pixels, and
    // the ellipse spans 1 to 12. The pen of 1.5 reaches 0.75 past that, to 0.25 and 12.75, so the
    // ring is not cut at the edge.
    QPixmap ring(points * 2, points * 2);
    ring.setDevicePixelRatio(2);
    ring.fill(Qt::transparent);
    QPainter painter(&ring);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.drawEllipse(QRectF(1, 1, points - 2, points - 2));
    return ring;
}

}  // namespace

// The state behind one card view. The frames and rows are owned by the Qt widget tree under view,
// and this struct keeps plain pointers to them. Closures made during building capture this
// struct's address as well as references to rows, so neither it nor the card inside may be
// replaced while the widgets can still send signals.
struct InspectorCardView::Impl {
    InspectorCardView& view;
    // The rows' widgets keep references into it: it never moves.
    const InspectorCard card;
    // The store and the set of open sections are borrowed, and both must outlive the view.
    // Subcards receive the same two references, so opening a section anywhere is visible to every
    // view that shares the set.
    TimelineEditorStore& store;
    InspectorDisclosureSectionSet& openSections;
    // May be empty. When set, it is told of every change and its receiver takes over the
    // refreshing; when empty, the view refreshes itself and watches the store.
    std::function<void()> edited;

    // Either plain is set, or collapsed and expanded are set together; build decides this once
    // from card.disclosure. The others stay null, which setGate and frame rely on.
    InspectorCardChrome* plain = nullptr;
    DisclosureCollapsedCard* collapsed = nullptr;
    InspectorCardChrome* expanded = nullptr;
    // One per row: shows it as its getters say.
    std::vector<std::function<void()>> refreshers;
    // Stays empty when edited is given. As the last member it is destroyed first, while the card
    // and the refreshers above it still exist.
    Subscription subscription;

    // Called after every edit and every toggle of a section. With an edited callback the view does
    // not refresh itself here: whoever gave the callback must call refresh, or the widgets keep
    // showing the old state.
    void changed() {
        if (edited)
            edited();
        else
            view.refresh();
    }
    // A card without a disclosure counts as open. The first test also guards the second, which
    // reads the section out of the optional.
    bool isOpen() const {
        return !card.disclosure ||
               isInspectorSectionExpanded(openSections, card.disclosure->section);
    }

    void build();
    // Appends one widget or layout per row and registers the refreshers in the same order. It
    // calls rowWidget, which comes back here for groups, so nested rows end up in the one flat
    // list of refreshers.
    void addRows(const std::vector<InspectorRow>& rows, QWidget* parent, QBoxLayout* into);
    QWidget* rowWidget(const InspectorRow& row, QWidget* parent);
    QWidget* sliderWidget(const InspectorRow& row, const InspectorSlider& slider, QWidget* parent);
    QWidget* toggleWidget(const InspectorRow& row, const InspectorToggle& toggle, QWidget* parent);
    QWidget* pickerWidget(const InspectorRow& row, const InspectorPicker& picker, QWidget* parent);
    QWidget* colorWidget(const InspectorRow& row, const InspectorColor& color, QWidget* parent);
    QWidget* captionWidget(const InspectorRow& row, const InspectorCaption& caption,
                           QWidget* parent);
    QWidget* groupWidget(const InspectorRow& row, const InspectorGroup& group, QWidget* parent);
    QWidget* menuWidget(const InspectorRow& row, const InspectorPicker& picker, QWidget* parent);
    QWidget* numberFieldWidget(const InspectorRow& row, const InspectorNumberField& field,
                               QWidget* parent);
    QWidget* presetGridWidget(const InspectorRow& row, const InspectorPresetGrid& grid,
                              QWidget* parent);
    QWidget* presetCapsulesWidget(const InspectorRow& row, const InspectorPresetGrid& grid,
                                  QWidget* parent);
    QWidget* buttonsWidget(const InspectorRow& row, const InspectorButtons& buttons,
                           QWidget* parent);
    QWidget* soundButtonWidget(const InspectorRow& row, const InspectorSoundButton& sound,
                               QWidget* parent);
    QWidget* presetPicturesWidget(const InspectorRow& row, const InspectorPresetGrid& grid,
                                  QWidget* parent);
    QWidget* presetListWidget(const InspectorRow& row, const InspectorPresetGrid& grid,
                              QWidget* parent);
    QWidget* colorHexWidget(const InspectorRow& row, const InspectorColorHex& hex, QWidget* parent);
    QWidget* disclosureGroupWidget(const InspectorRow& row, const InspectorDisclosureGroup& group,
                                   QWidget* parent);
};

// Runs once, from the constructor. For a card with a disclosure it makes both the collapsed and
// the expanded form at once, so that opening and closing is a matter of visibility and the
// pointers held by the refreshers stay valid. Nothing shows model values yet apart from fixed
// texts; the refresh after building supplies them.
void InspectorCardView::Impl::build() {
    auto* column = new QVBoxLayout(&view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString title = qText(card.title);
    const std::optional<QString> subtitle = optionalText(card.subtitle);
    if (!card.disclosure) {
        plain = new InspectorCardChrome(9, &view);
        plain->setObjectName(qText(card.name));
        plain->contentLayout()->addWidget(inspectorCardHeader(title, subtitle, plain));
        addRows(card.rows, plain, plain->contentLayout());
        column->addWidget(plain);
        return;
    }
    const InspectorDisclosure& disclosure = *card.disclosure;
    // Shared by both forms: it flips the section in the set, so the same closure opens from the
    // collapsed card and closes from the header. The set is the one record of what is open; no
    // flag is kept in the view.
    const auto toggle = [this] {
        toggleInspectorSection(openSections, card.disclosure->section);
        changed();
    };
    // The summary is left out here because refresh sets it from its getter each time, which also
    // covers the first showing.
    collapsed = new DisclosureCollapsedCard(title, subtitle, std::nullopt, &view);
    collapsed->setObjectName(qText(disclosure.collapsedName));
    QObject::connect(collapsed, &DisclosureCollapsedCard::expandRequested, &view, toggle);
    column->addWidget(collapsed);

    expanded = new InspectorCardChrome(9, &view);
    expanded->setObjectName(qText(disclosure.expandedName));
    // The header, the divider and the body stand 12 apart, while the rows keep their own gap of
    // 14. That difference is why the rows sit in a separate body widget with its own column.
    expanded->contentLayout()->setSpacing(12);
    auto* header = new DisclosureExpandedHeader(title, subtitle, expanded);
    QObject::connect(header, &DisclosureExpandedHeader::collapseRequested, &view, toggle);
    expanded->contentLayout()->addWidget(header);
    expanded->contentLayout()->addWidget(disclosureDivider(expanded));
    auto* body = new QWidget(expanded);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(14);
    // The rows get the body as parent and not the frame, so they are hidden along with it and take
    // their spacing from its column.
    addRows(card.rows, body, bodyColumn);
    expanded->contentLayout()->addWidget(body);
    column->addWidget(expanded);
}

// The rows passed in must live inside the stored card: each closure below keeps a reference to its
// row, which would dangle for a temporary vector.
void InspectorCardView::Impl::addRows(const std::vector<InspectorRow>& rows, QWidget* parent,
                                      QBoxLayout* into) {
    for (const InspectorRow& row : rows) {
        // Custom rows are handled here and not in rowWidget because their maker may return a
        // layout, which cannot be passed back as a widget.
        if (row.kind() == InspectorRowKind::custom) {
            const InspectorCustom& maker = std::get<InspectorCustom>(row.control);
            // A table made without its view's widgets (a test of the rows alone) has none.
            if (!maker.maker) continue;
            InspectorCustomRowView custom = maker.maker->make(parent);
            // Pushed before the visibility and enabled refreshers, so a custom row first updates
            // its content and then has the row's own conditions applied to it.
            if (custom.refresh) refreshers.push_back(std::move(custom.refresh));
            // A layout has no visibility or enabled state of its own, so such a row skips the two
            // refreshers below and depends on the refresh its maker returned.
            if (custom.layout) {
                into->addLayout(custom.layout);
                continue;
            }
            into->addWidget(custom.widget);
            if (row.shown)
                refreshers.push_back(
                    [widget = custom.widget, &row] { widget->setVisible(row.shown()); });
            // Built-in rows look after their enabled state in their own refreshers; for a custom
            // widget it has to be done here.
            if (row.enabled)
                refreshers.push_back(
                    [widget = custom.widget, &row] { widget->setEnabled(row.enabled()); });
            continue;
        }
        QWidget* widget = rowWidget(row, parent);
        into->addWidget(widget);
        // Registered after the refreshers that rowWidget added for the same row, so it runs later
        // and has the last word on whether the row's widget is visible. Rows without a shown
        // getter are left alone.
        if (row.shown) refreshers.push_back([widget, &row] { widget->setVisible(row.shown()); });
    }
}

// Picks the builder for a row's kind. The kind and the alternative held in row.control must agree,
// as std::get throws on a mismatch. Each builder returns the outermost widget of its row, because
// that is the one addRows places and hides.
QWidget* InspectorCardView::Impl::rowWidget(const InspectorRow& row, QWidget* parent) {
    switch (row.kind()) {
        case InspectorRowKind::slider:
            return sliderWidget(row, std::get<InspectorSlider>(row.control), parent);
        case InspectorRowKind::toggle:
            return toggleWidget(row, std::get<InspectorToggle>(row.control), parent);
        case InspectorRowKind::picker:
            return pickerWidget(row, std::get<InspectorPicker>(row.control), parent);
        case InspectorRowKind::color:
            return colorWidget(row, std::get<InspectorColor>(row.control), parent);
        case InspectorRowKind::caption:
            return captionWidget(row, std::get<InspectorCaption>(row.control), parent);
        case InspectorRowKind::custom:
            return nullptr;  // addRows places it
        case InspectorRowKind::group:
            return groupWidget(row, std::get<InspectorGroup>(row.control), parent);
        case InspectorRowKind::numberField:
            return numberFieldWidget(row, std::get<InspectorNumberField>(row.control), parent);
        case InspectorRowKind::presetGrid:
            return presetGridWidget(row, std::get<InspectorPresetGrid>(row.control), parent);
        case InspectorRowKind::subcard: {
            // The nested view takes its own copy of the card, so its rows refer to that copy and
            // not to this one. It is handed the same edited callback: if there is one, an edit
            // inside the subcard is reported to the same receiver; if there is none, the subcard
            // watches the store by itself.
            auto* subcard = new InspectorCardView(*std::get<InspectorSubcard>(row.control).card,
                                                  store, openSections, edited, parent);
            if (!row.name.empty()) subcard->setObjectName(qText(row.name));
            if (!row.label.empty()) subcard->setAccessibleName(qText(row.label));
            // A refresh of the outer card has to reach the subcard's rows too, since they are held
            // in the subcard's own list of refreshers and not in this one.
            refreshers.push_back([subcard] { subcard->refresh(); });
            return subcard;
        }
        case InspectorRowKind::buttons:
            return buttonsWidget(row, std::get<InspectorButtons>(row.control), parent);
        case InspectorRowKind::soundButton:
            return soundButtonWidget(row, std::get<InspectorSoundButton>(row.control), parent);
        case InspectorRowKind::colorHex:
            return colorHexWidget(row, std::get<InspectorColorHex>(row.control), parent);
        case InspectorRowKind::disclosureGroup:
            return disclosureGroupWidget(row, std::get<InspectorDisclosureGroup>(row.control),
                                         parent);
        case InspectorRowKind::divider: {
            auto* line = new QFrame(parent);
            if (!row.name.empty()) line->setObjectName(qText(row.name));
            line->setFrameShape(QFrame::HLine);
            line->setContentsMargins(0, 2, 0, 2);
            return line;
        }
    }
    return nullptr;
}

// Makes the slider row, wires it at the pace the row asks for and, if a reset value exists, wraps
// it in a line together with a reset button. The limits given to the constructor are a start; the
// refresher replaces them with the current ones.
QWidget* InspectorCardView::Impl::sliderWidget(const InspectorRow& row,
                                               const InspectorSlider& slider, QWidget* parent) {
    auto* widget =
        new InspectorSliderRow(qText(row.label), slider.minimum, slider.maximum,
                               qText(inspectorRowHelpText(row)), parent, qText(slider.systemImage));
    widget->setObjectName(qText(row.objectName()));
    switch (slider.pace) {
        case InspectorSliderPace::everyValue:
            // At this pace every value the slider reports is written to the store and followed by
            // changed().
            widget->setEditGestureStore(store);
            QObject::connect(widget, &InspectorSliderRow::valueChanged, widget,
                             [this, &row](double v) {
                                 setInspectorSlider(store, row, v);
                                 changed();
                             });
            break;
        case InspectorSliderPace::newestPerTurn:
            // Here the feed takes the slider's values and the edit function, and the view merely
            // learns through the callback that something changed. No valueChanged connection is
            // made, as a second path would write the same drag twice.
            new InspectorSliderFeed(*widget->slider(), store, slider.edit, [this] { changed(); });
            break;
    }
    refreshers.push_back([widget, &row] {
        // Range, value, text, enabled state and opacity come from one look computed on each
        // refresh, so limits that depend on other settings can move while the card is on screen.
        // The range goes in ahead of the value so that the value is placed on the current scale.
        const InspectorSliderLook look = inspectorSliderLook(row);
        widget->setRange(look.minimum, look.maximum);
        widget->setDisplayedValue(look.value, qText(look.valueText));
        widget->setEnabled(look.enabled);
        setKelvarOpacity(widget, look.opacity);
    });
    // Without a reset value the slider row is returned as it is, with no wrapper around it.
    if (!slider.resetValue) return widget;
    // The reset button stands to the slider's right, on the row's line.
    auto* line = new QWidget(parent);
    line->setObjectName(qText(row.objectName()));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The slider moves into the line, and the line is what gets returned. A shown getter on the
    // row thus hides the slider and its reset button together.
    widget->setParent(line);
    layout->addWidget(widget, 1);
    auto* reset = new ResetButton(line);
    reset->setObjectName(qText("Reset " + row.label));
    reset->setToolTip(reset->objectName());
    reset->setAccessibleName(reset->objectName());
    layout->addWidget(reset);
    QObject::connect(reset, &ResetButton::clicked, reset, [this, &row] {
        // The result tells whether the reset did anything; when it did not, there is no change to
        // report and no refresh is started.
        if (resetInspectorSlider(store, row)) changed();
    });
    return line;
}

// There are two forms: a labelled row with a sliding switch, leading or trailing, and a bevelled
// key. Both send the requested state to the store and then read isOn back, so if the model does
// not take the new state, the next refresh puts the control back to what the model says.
QWidget* InspectorCardView::Impl::toggleWidget(const InspectorRow& row,
                                               const InspectorToggle& toggle, QWidget* parent) {
    if (toggle.look != InspectorToggleLook::key) {
        // A switch row without a help text gets one made from its label. The key form below sets a
        // tooltip only when the row brings its own text.
        const std::string help =
            row.helpText.empty() ? inspectorToggleHelpText(row.label) : row.helpText;
        auto* widget =
            new InspectorSlideToggleRow(qText(row.label), qText(toggle.systemImage), qText(help),
                                        toggle.look == InspectorToggleLook::slideRowTrailing
                                            ? InspectorSlideToggleRow::SwitchPlace::trailing
                                            : InspectorSlideToggleRow::SwitchPlace::leading,
                                        parent);
        if (!row.name.empty()) widget->setObjectName(qText(row.name));
        QObject::connect(widget, &InspectorSlideToggleRow::switched, widget, [this, &row](bool on) {
            setInspectorToggle(store, row, on);
            changed();
        });
        refreshers.push_back([widget, &row, &toggle] {
            widget->setOn(toggle.isOn());
            widget->setEnabled(isInspectorRowEnabled(row));
        });
        return widget;
    }
    // The key form takes its size and whether it fills the width from the toggle's description;
    // the two looks above have no use for either.
    auto* widget = new KelvarPhysicalToggle(qText(row.label), qText(toggle.systemImage),
                                            kitToggleSize(toggle.size), toggle.fillWidth, parent);
    if (!row.name.empty()) widget->setObjectName(qText(row.name));
    if (!row.helpText.empty()) widget->setToolTip(qText(row.helpText));
    QObject::connect(widget, &KelvarPhysicalToggle::clicked, widget, [this, &row](bool on) {
        setInspectorToggle(store, row, on);
        changed();
    });
    refreshers.push_back([widget, &row, &toggle] {
        widget->setOn(toggle.isOn());
        widget->setEnabled(isInspectorRowEnabled(row));
    });
    return widget;
}

// Offers a choice as segments, or as a drop-down menu when picker.menu is set. In both forms the
// index of an option in picker.options is what goes to the store and what selected() returns, so
// the options must be added in that order with none left out.
QWidget* InspectorCardView::Impl::pickerWidget(const InspectorRow& row,
                                               const InspectorPicker& picker, QWidget* parent) {
    if (picker.menu) return menuWidget(row, picker, parent);
    std::vector<KelvarPhysicalSegmentedPicker::Option> options;
    for (const InspectorPickerOption& option : picker.options)
        options.push_back({qText(option.title), qText(option.helpText), qText(option.systemImage)});
    // With a caption, the picker sits 6 under it and the row's visibility is the pair's.
    QWidget* widget = parent;
    QVBoxLayout* captioned = nullptr;
    // Without a label the picker is made directly under parent and returned. With one, a small
    // column holds the caption and the picker, and the row's object name still goes to the picker
    // itself, so a lookup by name finds the control and not its wrapper.
    if (!row.label.empty()) {
        widget = new QWidget(parent);
        captioned = new QVBoxLayout(widget);
        captioned->setContentsMargins(0, 0, 0, 0);
        captioned->setSpacing(6);
        captioned->addWidget(
            makeKelvarCaption(qText(row.label), &KelvarPalette::textSecondary, widget));
    }
    // Segments are 2 apart, sharing the width or wrapping onto more lines.
    auto* view = new KelvarPhysicalSegmentedPicker(
        std::move(options),
        picker.layout == InspectorPickerLayout::wrapping
            ? KelvarPhysicalSegmentedPicker::LayoutPreset::wrapping
            : KelvarPhysicalSegmentedPicker::LayoutPreset::fill,
        picker.segmentHeight, 2, picker.segmentPadding, widget);
    if (!row.objectName().empty()) view->setObjectName(qText(row.objectName()));
    QObject::connect(view, &KelvarPhysicalSegmentedPicker::optionPicked, view,
                     [this, &row](int index) {
                         setInspectorPicker(store, row, index);
                         changed();
                     });
    // Runs after a pick as well, so the marked segment is the one the model reports and not simply
    // the last one clicked.
    refreshers.push_back([view, &row, &picker] {
        view->setSelectedIndex(picker.selected());
        view->setEnabled(isInspectorRowEnabled(row));
    });
    // captioned is null exactly when there was no label, and then widget is still the caller's
    // parent, which must not be returned as this row's widget.
    if (!captioned) return view;
    captioned->addWidget(view);
    return widget;
}

// The fill placement gives a bare well that stretches over the row; the other two put a caption
// and a well on one line. In each case a picked colour is converted to sRGB components for the
// store, and the well is set again from the model on refresh.
QWidget* InspectorCardView::Impl::colorWidget(const InspectorRow& row, const InspectorColor& color,
                                              QWidget* parent) {
    if (color.well == InspectorColorWellPlacement::fill) {
        auto* well = new KelvarColorWell(parent);
        well->setObjectName(qText(row.objectName()));
        well->setToolTip(qText(row.helpText));
        well->setAccessibleName(qText(row.helpText));
        well->setMinimumSize(10, 34);
        // The height is pinned to 34 by equal limits, while QWIDGETSIZE_MAX leaves the width free
        // to grow with the card.
        well->setMaximumSize(QWIDGETSIZE_MAX, 34);
        well->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QObject::connect(well, &KelvarColorWell::colorPicked, well, [this, &row](const QColor& c) {
            setInspectorColor(store, row, colorSRGBComponents(c));
            changed();
        });
        refreshers.push_back([well, &color] { well->setColor(qColorFromRGBA(color.color())); });
        return well;
    }
    auto* widget = new QWidget(parent);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(makeKelvarCaption(qText(row.label), &KelvarPalette::textSecondary, widget));
    auto* well = new KelvarColorWell(widget);
    well->setObjectName(qText(row.objectName()));
    // Where the stretch stands decides the place. Before the well it pushes the well to the far
    // edge; after it, it keeps caption and well together at the start, 8 apart.
    switch (color.well) {
        case InspectorColorWellPlacement::trailing:
            line->addStretch(1);
            line->addWidget(well);
            break;
        case InspectorColorWellPlacement::besideLabel:
            line->setSpacing(8);
            line->addWidget(well);
            line->addStretch(1);
            break;
        case InspectorColorWellPlacement::fill:
            break;  // made above
    }
    QObject::connect(well, &KelvarColorWell::colorPicked, well, [this, &row](const QColor& c) {
        setInspectorColor(store, row, colorSRGBComponents(c));
        changed();
    });
    refreshers.push_back([well, &color] { well->setColor(qColorFromRGBA(color.color())); });
    return widget;
}

// A caption is either fixed, taken from the row's label, or live, read from a getter. The live one
// starts empty because the first refresh fills it in.
QWidget* InspectorCardView::Impl::captionWidget(const InspectorRow& row,
                                                const InspectorCaption& caption, QWidget* parent) {
    QLabel* label = makeKelvarCaption(caption.text ? QString() : qText(row.label),
                                      &KelvarPalette::textSecondary, parent);
    if (!row.name.empty()) label->setObjectName(qText(row.name));
    // Fixed captions need no refresher, as their text cannot change while the card exists.
    if (caption.text)
        refreshers.push_back([label, &caption] {
            const std::optional<std::string> text = caption.text();
            label->setText(text ? qText(*text) : QString());
            // No text hides the label, so the column does not keep an empty line and its spacing.
            // An empty string that is present counts as text and leaves the label visible.
            label->setVisible(text.has_value());
        });
    return label;
}

// Lays a list of rows out in a line or a column of its own, with optional title. The rows'
// refreshers join the card's list directly, so the group itself has nothing to refresh; a shown
// getter on the group hides all its rows through the parent widget.
QWidget* InspectorCardView::Impl::groupWidget(const InspectorRow& row, const InspectorGroup& group,
                                              QWidget* parent) {
    auto* widget = new QWidget(parent);
    if (!row.name.empty()) widget->setObjectName(qText(row.name));
    QBoxLayout* layout = nullptr;
    if (group.axis == InspectorGroupAxis::horizontal)
        layout = new QHBoxLayout(widget);
    else
        layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, group.topMargin, 0, 0);
    layout->setSpacing(group.spacing);
    // The title is simply the first item of the layout: above the rows in a vertical group, in
    // front of them on the same line in a horizontal one.
    if (!row.label.empty()) layout->addWidget(cardGroupTitle(qText(row.label), widget));
    addRows(group.rows, widget, layout);
    // The stretch at the end takes up the spare width, so the controls keep their natural size at
    // the start of the line. With rowsFillWidth it is left out and the rows share that width
    // themselves.
    if (group.axis == InspectorGroupAxis::horizontal && !group.rowsFillWidth) layout->addStretch(1);
    return widget;
}

QWidget* InspectorCardView::Impl::menuWidget(const InspectorRow& row, const InspectorPicker& picker,
                                             QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!row.label.empty()) column->addWidget(cardGroupTitle(qText(row.label), widget));
    auto* menu = new QComboBox(widget);
    // The wheel scrolls the inspector: the menu changes only when opened or focused.
    menu->setFocusPolicy(Qt::StrongFocus);
    // The menu is the guard's parent, so the filter lives exactly as long as the menu it watches.
    menu->installEventFilter(new CardMenuWheelGuard(menu));
    menu->setObjectName(qText(row.objectName()));
    // A menu without a label would be announced without a name, so the object name stands in for
    // it.
    menu->setAccessibleName(qText(row.label.empty() ? row.objectName() : row.label));
    if (!row.helpText.empty()) menu->setToolTip(qText(row.helpText));
    for (const InspectorPickerOption& option : picker.options) menu->addItem(qText(option.title));
    column->addWidget(menu);
    // Only the user's choice edits; showing the model's index sends nothing.
    QObject::connect(menu, &QComboBox::activated, menu, [this, &row](int index) {
        setInspectorPicker(store, row, index);
        changed();
    });
    refreshers.push_back([menu, &row, &picker] {
        const int index = picker.selected();
        // Setting the index from code does not emit activated, so a refresh cannot loop back into
        // another edit. An index of -1 makes the combo box show no choice.
        if (menu->currentIndex() != index) menu->setCurrentIndex(index);
        menu->setEnabled(isInspectorRowEnabled(row));
    });
    return widget;
}

// A small caption over a text field and its unit. The typed text stays in the field until it is
// committed, then the store gets the raw string and the field is filled again from the model, so
// what the user sees afterwards is the model's own wording of the number.
QWidget* InspectorCardView::Impl::numberFieldWidget(const InspectorRow& row,
                                                    const InspectorNumberField& field,
                                                    QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* label = makeKelvarCaption(qText(row.label), &KelvarPalette::textMuted, widget);
    QFont small = label->font();
    small.setPointSizeF(9);
    label->setFont(small);
    column->addWidget(label);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    auto* edit = new QLineEdit(widget);
    edit->setObjectName(qText(row.objectName()));
    edit->setAccessibleName(qText(row.label));
    edit->setFixedWidth(52);
    QFont digits = edit->font();
    digits.setStyleHint(QFont::Monospace);
    edit->setFont(digits);
    const KelvarPalette& palette = kelvarTheme(parent);
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; border-radius: 5px; padding: 4px 5px; "
                       "color: %1; background-color: %2; }")
            .arg(palette.textPrimary.name(QColor::HexArgb),
                 kelvarColorAtOpacity(palette.surfacePrimary, 0.7).name(QColor::HexArgb)));
    if (!row.helpText.empty()) edit->setToolTip(qText(row.helpText));
    line->addWidget(edit);
    QLabel* unit = makeKelvarCaption(qText(field.unit), &KelvarPalette::textMuted, widget);
    unit->setFont(small);
    line->addWidget(unit);
    line->addStretch(1);
    column->addLayout(line);
    // Return and the loss of focus both end the typing; the text goes to the store once, and
    // only when the user changed it.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, edit, &row] {
        // Qt sets this flag when the user edits and clears it on setText. Typing 12 and pressing
        // Return sends 12 once; leaving the field afterwards finds the flag cleared and sends
        // nothing. Passing through the field without typing sends nothing either.
        if (!edit->isModified()) return;
        // Has to be cleared before changed(). On Return the field still has the focus, and the
        // refresher below would take a modified, focused field for one being typed in and leave
        // the typed text standing instead of the committed value.
        edit->setModified(false);
        setInspectorNumberField(store, row, edit->text().toStdString());
        changed();
    });
    refreshers.push_back([edit, &row] {
        // The text being typed stays until it is committed.
        if (!edit->hasFocus() || !edit->isModified())
            edit->setText(qText(inspectorNumberFieldText(row)));
        edit->setEnabled(isInspectorRowEnabled(row));
    });
    return widget;
}

// The tile look is built here, the other looks have their own builders. All of them report a
// choice by its index in the tiles and mark the tile whose index grid.matching() returns; no match
// leaves every tile unmarked.
QWidget* InspectorCardView::Impl::presetGridWidget(const InspectorRow& row,
                                                   const InspectorPresetGrid& grid,
                                                   QWidget* parent) {
    switch (grid.look) {
        case InspectorPresetLook::tiles:
            break;
        case InspectorPresetLook::capsules:
            return presetCapsulesWidget(row, grid, parent);
        case InspectorPresetLook::pictures:
            return presetPicturesWidget(row, grid, parent);
        case InspectorPresetLook::list:
            return presetListWidget(row, grid, parent);
    }
    auto* block = new QWidget(parent);
    if (!row.name.empty()) block->setObjectName(qText(row.name));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* layout = new QGridLayout;
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(8);
    // A column count of zero or less would make the division and remainder below fail, so at least
    // one column is used.
    const int columns = std::max(1, grid.columns);
    std::vector<QPushButton*> tiles;
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        const InspectorPresetTile& tile = grid.tiles[i];
        // The bevelled key without a label of its own: the symbol above a title of up to two
        // lines, which the key's one-line label cannot show.
        auto* button = new QPushButton(block);
        button->setObjectName(qText(tile.title));
        button->setAccessibleName(qText(tile.title));
        button->setToolTip(qText(tile.title));
        button->setMaximumWidth(120);
        // The width policy ignores the title's natural width, so long titles do not widen the
        // inspector. A tile grows up to 120 and, through the refresher, does not go below 60.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto* label = new QVBoxLayout(button);
        label->setContentsMargins(4, 6, 4, 6);
        label->setSpacing(6);
        auto* symbol = passiveLabel({}, button);
        symbol->setObjectName(QStringLiteral("symbol"));
        // The symbol's name is kept on the label because the picture is drawn again in each
        // refresh, in the ink colour that fits the tile's state at that time.
        symbol->setProperty("systemImage", qText(tile.systemImage));
        symbol->setAlignment(Qt::AlignCenter);
        auto* title = passiveLabel(qText(tile.title), button);
        title->setObjectName(QStringLiteral("title"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        label->addStretch(1);
        label->addWidget(symbol);
        label->addWidget(title);
        label->addStretch(1);
        // The index is captured by value, since i goes on counting after this closure is made; the
        // row is captured by reference because it stays in the card.
        QObject::connect(button, &QPushButton::clicked, button, [this, &row, index = int(i)] {
            setInspectorPresetGrid(store, row, index);
            changed();
        });
        // Fills the grid row by row. With 3 columns, tile 4 goes to row 4 / 3 = 1 and column 4 % 3
        // = 1, the middle of the second line.
        layout->addWidget(button, int(i) / columns, int(i) % columns);
        tiles.push_back(button);
    }
    column->addLayout(layout);
    QLabel* badge = nullptr;
    // Without a badge text no badge exists, and the pointer stays null for the refresher to test.
    if (!grid.unmatchedBadge.empty()) {
        badge = new QLabel(qText(grid.unmatchedBadge), block);
        badge->setObjectName(qText(grid.unmatchedBadgeName));
        const KelvarPalette& palette = kelvarTheme(&view);
        badge->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: 9px; "
                           "padding: 3px 8px; font-weight: 600; }")
                .arg(palette.focusRing.name(QColor::HexArgb),
                     kelvarColorAtOpacity(palette.controlActiveSoft, 0.4).name(QColor::HexArgb)));
        auto* badgeRow = new QHBoxLayout;
        badgeRow->addWidget(badge);
        badgeRow->addStretch(1);
        column->addLayout(badgeRow);
    }
    refreshers.push_back([tiles, badge, &row, &grid] {
        // Read once for the whole pass, so that all tiles and the badge agree. An empty optional
        // compares unequal to every index, so no tile is drawn as chosen then and the badge
        // appears.
        const std::optional<int> match = grid.matching();
        const bool usable = isInspectorRowEnabled(row);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            QPushButton* button = tiles[i];
            // The look takes the chosen state as an argument, so it is applied again on each
            // refresh and not just at creation. The minimum width is set after it.
            applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, match == int(i),
                                          68.0);
            button->setMinimumWidth(60);
            button->setEnabled(usable);
            const KelvarPalette& palette = kelvarTheme(button);
            const QColor ink = usable ? palette.neutral900 : palette.textMuted;
            // The two labels are found by the object names given above; renaming one there without
            // changing it here would leave the tile without its symbol or its title colour.
            if (auto* symbol = button->findChild<QLabel*>(QStringLiteral("symbol")))
                symbol->setPixmap(
                    kelvarSymbolIcon(symbol->property("systemImage").toString(), ink, 14)
                        .pixmap(14, 14));
            if (auto* title = button->findChild<QLabel*>(QStringLiteral("title")))
                title->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 8pt; "
                                                    "font-weight: 500; background: transparent; }")
                                         .arg(ink.name(QColor::HexArgb)));
        }
        if (badge) badge->setVisible(!match);
    });
    return block;
}

// A single line of small rounded buttons sharing the width equally. Colours depend on which one is
// chosen, so the style sheet is written in the refresher and the buttons are made without one.
QWidget* InspectorCardView::Impl::presetCapsulesWidget(const InspectorRow& row,
                                                       const InspectorPresetGrid& grid,
                                                       QWidget* parent) {
    auto* line = new QWidget(parent);
    if (!row.name.empty()) line->setObjectName(qText(row.name));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    std::vector<QPushButton*> capsules;
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        const InspectorPresetTile& tile = grid.tiles[i];
        // The short text is preferred on the capsule, while the object name and accessible name
        // stay with the title, so lookups do not depend on the shortened wording.
        auto* button = new QPushButton(qText(tile.text.empty() ? tile.title : tile.text), line);
        button->setObjectName(qText(tile.title));
        button->setAccessibleName(qText(tile.title));
        // They share the card's width rather than widening the inspector.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QObject::connect(button, &QPushButton::clicked, button, [this, &row, index = int(i)] {
            setInspectorPresetGrid(store, row, index);
            changed();
        });
        layout->addWidget(button, 1);
        capsules.push_back(button);
    }
    refreshers.push_back([this, line, capsules, &row, &grid] {
        // Applied to the line, which passes the state on to all capsules. A row without an enabled
        // getter leaves the line as it is.
        if (row.enabled) line->setEnabled(row.enabled());
        const KelvarPalette& palette = kelvarTheme(&view);
        const std::optional<int> match = grid.matching();
        for (std::size_t i = 0; i < capsules.size(); ++i) {
            // Compares an optional with an index: with no match this is false for each capsule and
            // all are drawn in the muted colours.
            const bool selected = match == int(i);
            const QColor text = selected ? palette.focusRing : palette.textMuted;
            const QColor fill = kelvarColorAtOpacity(palette.surfacePrimary, 0.5);
            const QColor stroke = selected ? kelvarColorAtOpacity(palette.focusRing, 0.6)
                                           : kelvarColorAtOpacity(palette.controlBorder, 0.3);
            capsules[i]->setProperty("selected", selected);
            capsules[i]->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; background-color: %2; border: 1px "
                               "solid %3; border-radius: 9px; padding: 3px 6px; font-size: 9px; "
                               "font-weight: 500; }")
                    .arg(text.name(QColor::HexArgb), fill.name(QColor::HexArgb),
                         stroke.name(QColor::HexArgb)));
        }
    });
    return line;
}

// One to several push buttons that trigger actions and hold no value. What can change later, such
// as a title, a selected state or a blocker, is optional per button, and the refresher touches
// only what a button actually provides.
QWidget* InspectorCardView::Impl::buttonsWidget(const InspectorRow& row,
                                                const InspectorButtons& buttons, QWidget* parent) {
    // A single button that fills the width needs no wrapping line: it is made directly under
    // parent and returned as the row. A single button of natural width still gets a line, because
    // the stretch behind it keeps it from being widened.
    const bool alone = buttons.buttons.size() == 1 && buttons.width == InspectorButtonWidth::fill;
    QWidget* line = parent;
    QHBoxLayout* layout = nullptr;
    if (!alone) {
        line = new QWidget(parent);
        // A single button carries the row's name itself.
        if (buttons.buttons.size() > 1 && !row.name.empty()) line->setObjectName(qText(row.name));
        layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
    }
    std::vector<QPushButton*> made;
    for (std::size_t i = 0; i < buttons.buttons.size(); ++i) {
        const InspectorButton& button = buttons.buttons[i];
        auto* widget = new QPushButton(qText(inspectorButtonTitle(button)), line);
        // The title serves as object name when the button has none of its own.
        widget->setObjectName(qText(button.name.empty() ? button.title : button.name));
        widget->setAccessibleName(widget->text());
        if (!button.helpText.empty()) widget->setToolTip(qText(button.helpText));
        switch (buttons.look) {
            case InspectorButtonLook::key:
                if (!button.systemImage.empty())
                    widget->setProperty("systemImage", qText(button.systemImage));
                // Ignoring the titles' natural width lets the keys divide the row evenly however
                // long their titles are.
                if (buttons.width == InspectorButtonWidth::fill)
                    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                if (buttons.minimumTitleScale)
                    widget->setProperty("kelvarMinimumScale", *buttons.minimumTitleScale);
                // Keys that share the row's width cut their titles rather than the row.
                if (buttons.elidesTitles || buttons.width == InspectorButtonWidth::fill)
                    widget->setProperty("kelvarElidesLabel", true);
                // selected is optional, so its presence is checked before the call; a button
                // without it is drawn as not selected.
                applyKelvarPhysicalButtonLook(widget, KelvarPhysicalControlSize::small,
                                              button.selected && button.selected(),
                                              buttons.keyHeight);
                break;
            case InspectorButtonLook::secondary:
                applyKelvarSecondaryButtonLook(widget);
                break;
            case InspectorButtonLook::destructive:
                // The icon is tinted with the palette's destructive colour here, as a flat button
                // has no frame to carry the warning.
                widget->setIcon(kelvarSymbolIcon(qText(button.systemImage),
                                                 kelvarTheme(parent).destructive, 12));
                widget->setFlat(true);
                widget->setCursor(Qt::PointingHandCursor);
                break;
            case InspectorButtonLook::plain:
                break;
        }
        // Both the row and the button's position are handed to the store function, which is why i
        // is captured by value and must match the order of buttons.buttons.
        QObject::connect(widget, &QPushButton::clicked, widget, [this, &row, i] {
            pressInspectorButton(store, row, i);
            changed();
        });
        if (layout) layout->addWidget(widget);
        made.push_back(widget);
    }
    if (layout && buttons.width == InspectorButtonWidth::natural) layout->addStretch(1);
    // made holds the buttons in the same order as buttons.buttons, so one index addresses both.
    // Every pass asks the blocker afresh, which lets a button become usable as soon as its reason
    // is gone.
    refreshers.push_back([made, &row, &buttons] {
        const bool usable = isInspectorRowEnabled(row);
        for (std::size_t i = 0; i < made.size(); ++i) {
            const InspectorButton& button = buttons.buttons[i];
            QPushButton* widget = made[i];
            if (button.currentTitle) {
                const QString title = qText(button.currentTitle());
                widget->setText(title);
                widget->setAccessibleName(title);
            }
            // Only keys draw a selected state, and only those that can change need to be drawn
            // again.
            if (button.selected && buttons.look == InspectorButtonLook::key)
                applyKelvarPhysicalButtonLook(widget, KelvarPhysicalControlSize::small,
                                              button.selected(), buttons.keyHeight);
            const std::optional<std::string> blocker = inspectorButtonBlocker(button);
            // While a button is blocked its tooltip gives the reason; once free it goes back to
            // the help text. For example, in a usable row a blocker that returns a text leaves the
            // button disabled with that text as its tooltip.
            if (button.blocker) widget->setToolTip(qText(blocker ? *blocker : button.helpText));
            // Both conditions must allow the press: the row is usable and nothing blocks the
            // button. With neither a blocker nor an enabled getter the state is left untouched.
            if (button.blocker || row.enabled) widget->setEnabled(usable && !blocker);
        }
    });
    // alone implies exactly one button, so front() is valid here. An empty list of buttons takes
    // the other branch and gives an empty line.
    return alone ? made.front() : line;
}

// The preview supplies the widget, the button and the error display; this function connects them
// to the refresh. The result is copied into the closure, so the local variable may go out of
// scope.
QWidget* InspectorCardView::Impl::soundButtonWidget(const InspectorRow& row,
                                                    const InspectorSoundButton& sound,
                                                    QWidget* parent) {
    const InspectorSoundPreview preview =
        makeInspectorSoundPreview(qText(row.label), sound.play, sound.lastError, parent);
    refreshers.push_back([preview, &row] {
        preview.button->setEnabled(isInspectorRowEnabled(row));
        // The last error is shown again on each refresh, along with the button's state.
        preview.showError();
    });
    // Rows with their own enabled getter also disable everything around the button; the others
    // leave the surrounding widget alone.
    if (row.enabled)
        refreshers.push_back(
            [widget = preview.widget, &row] { widget->setEnabled(isInspectorRowEnabled(row)); });
    return preview.widget;
}

// --- Preset pictures and lists, the colour well with hex entry, the disclosure group.

QWidget* InspectorCardView::Impl::presetPicturesWidget(const InspectorRow& row,
                                                       const InspectorPresetGrid& grid,
                                                       QWidget* parent) {
    // The tiles are made and marked by grid.pictures, which must therefore be set for this look;
    // this function supplies the grid, the tooltips and the clicks.
    auto* widget = new QWidget(parent);
    if (!row.name.empty()) widget->setObjectName(qText(row.name));
    auto* layout = new QGridLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(8);
    const int columns = std::max(1, grid.columns);
    std::vector<QAbstractButton*> tiles;
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        QAbstractButton* tile = grid.pictures->makeTile(grid.tiles[i], widget);
        tile->setToolTip(qText(grid.tiles[i].helpText));
        QObject::connect(tile, &QAbstractButton::clicked, tile, [this, &row, index = int(i)] {
            setInspectorPresetGrid(store, row, index);
            changed();
        });
        layout->addWidget(tile, int(i) / columns, int(i) % columns, Qt::AlignCenter);
        tiles.push_back(tile);
    }
    // Equal stretch gives all columns the same share of the width, and the tiles are centred in
    // their cells. Columns without a tile count too, so a half-filled line keeps the same
    // positions as a full one.
    for (int column = 0; column < columns; ++column) layout->setColumnStretch(column, 1);
    refreshers.push_back([tiles, &grid] {
        const std::optional<int> match = grid.matching();
        for (std::size_t i = 0; i < tiles.size(); ++i)
            grid.pictures->showChosen(tiles[i], match == int(i));
    });
    return widget;
}

// A list whose lines can come and go while the card is shown. Building makes just the empty
// container; the refresher asks for the current tiles, makes the lines anew when their names
// differ from those on screen, and then restyles them all to show the current choice.
QWidget* InspectorCardView::Impl::presetListWidget(const InspectorRow& row,
                                                   const InspectorPresetGrid& grid,
                                                   QWidget* parent) {
    auto* list = new QWidget(parent);
    if (!row.name.empty()) list->setObjectName(qText(row.name));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // What is on screen now: the names are compared with the new ones, and names and buttons have
    // the same order and length.
    struct Lines {
        std::vector<std::string> names;
        std::vector<QPushButton*> buttons;
    };
    // Shared through a pointer because the refresher's call operator is const and a vector
    // captured by value could not be changed in it. The record also has to last from one refresh
    // to the next.
    auto lines = std::make_shared<Lines>();
    const auto tileName = [](const InspectorPresetTile& tile) {
        return tile.name.empty() ? tile.title : tile.name;
    };
    refreshers.push_back([this, list, layout, lines, tileName, &row, &grid] {
        const std::vector<InspectorPresetTile> tiles = inspectorPresetTiles(grid);
        std::vector<std::string> names;
        for (const InspectorPresetTile& tile : tiles) names.push_back(tileName(tile));
        // On the first refresh the record is empty, so any tiles lead to the lines being made.
        // Later, going from a, b to a, b, c makes all three anew, while an unchanged list keeps
        // its buttons and with them the keyboard focus.
        if (names != lines->names) {
            // A line may be the sender of the change being shown: the old ones go later.
            for (QPushButton* button : lines->buttons) {
                layout->removeWidget(button);
                // deleteLater takes effect when control is back in the event loop; until then the
                // old line would still be seen without hiding it first.
                button->hide();
                button->deleteLater();
            }
            lines->buttons.clear();
            lines->names = names;
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                const InspectorPresetTile& tile = tiles[i];
                auto* button = new QPushButton(list);
                button->setObjectName(qText(names[i]));
                button->setAccessibleName(qText(tile.title));
                button->setToolTip(qText(tile.helpText));
                button->setCursor(Qt::PointingHandCursor);
                button->setMinimumHeight(34);
                auto* content = new QHBoxLayout(button);
                content->setContentsMargins(10, 8, 10, 8);
                // The texts and the mark are laid over an empty button as labels that let the
                // mouse through, because a push button can show just one text of its own.
                content->setSpacing(10);
                auto* text =
                    passiveLabel(qText(tile.text.empty() ? tile.title : tile.text), button);
                auto* detail = passiveLabel(qText(tile.detail), button);
                detail->setObjectName(QStringLiteral("detail"));
                auto* mark = passiveLabel({}, button);
                mark->setObjectName(QStringLiteral("selectionMark"));
                content->addWidget(text);
                content->addWidget(detail);
                content->addStretch(1);
                content->addWidget(mark);
                QObject::connect(button, &QPushButton::clicked, list, [this, &row, index = int(i)] {
                    setInspectorPresetGrid(store, row, index);
                    changed();
                });
                layout->addWidget(button);
                lines->buttons.push_back(button);
            }
        }
        const KelvarPalette& palette = kelvarTheme(&view);
        const std::optional<int> match = grid.matching();
        for (std::size_t i = 0; i < lines->buttons.size(); ++i) {
            QPushButton* button = lines->buttons[i];
            const bool selected = match == int(i);
            button->setProperty("selected", selected);
            // The rule for the label named detail is more specific than the one for all labels, so
            // the detail stays muted while the main text takes the primary colour.
            button->setStyleSheet(
                QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; "
                               "border-radius: 10px; text-align: left; } QLabel { color: %3; } "
                               "QLabel#detail { color: %4; }")
                    .arg(colorName(selected ? kelvarColorAtOpacity(palette.controlActiveSoft, 0.28)
                                            : kelvarColorAtOpacity(palette.surfacePrimary, 0.38)),
                         colorName(selected ? kelvarColorAtOpacity(palette.focusRing, 0.4)
                                            : kelvarColorAtOpacity(palette.controlBorder, 0.24)),
                         colorName(palette.textPrimary), colorName(palette.textMuted)));
            // Both marks are 13 points wide, so choosing another line changes the picture without
            // shifting the layout.
            if (auto* mark = button->findChild<QLabel*>(QStringLiteral("selectionMark")))
                mark->setPixmap(
                    selected ? kelvarSymbolIcon(QStringLiteral("checkmark.circle.fill"),
                                                palette.focusRing, 13)
                                   .pixmap(13, 13)
                             : presetRingPixmap(kelvarColorAtOpacity(palette.textMuted, 0.8), 13));
        }
    });
    return list;
}

// A colour well and a text field that edit the same colour. The well writes to the store at once;
// the field passes on each keystroke through hex.typed and writes to the store when editing ends.
// Both are then set from hex, which holds the text to show.
QWidget* InspectorCardView::Impl::colorHexWidget(const InspectorRow& row,
                                                 const InspectorColorHex& hex, QWidget* parent) {
    auto* line = new QWidget(parent);
    if (!row.name.empty()) line->setObjectName(qText(row.name));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* well = new KelvarColorWell(line);
    well->setObjectName(qText(hex.wellName));
    well->setAccessibleName(qText(hex.wellTitle));
    auto* field = new QLineEdit(line);
    field->setObjectName(qText(hex.fieldTitle));
    field->setAccessibleName(qText(hex.fieldTitle));
    field->setPlaceholderText(qText(hex.fieldTitle));
    field->setText(qText(hex.text()));
    const KelvarPalette palette = kelvarTheme(&view);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 7px 10px; border-radius: 8px; color: %1; "
                       "background-color: %2; border: 1px solid %3; }")
            .arg(palette.textPrimary.name(QColor::HexArgb),
                 kelvarColorAtOpacity(palette.surfaceSecondary, 0.6).name(QColor::HexArgb),
                 kelvarColorAtOpacity(palette.controlBorder, 0.65).name(QColor::HexArgb)));
    layout->addWidget(well);
    layout->addWidget(field, 1);
    QObject::connect(well, &KelvarColorWell::colorPicked, well, [this, &row](const QColor& c) {
        setInspectorColor(store, row, colorSRGBComponents(c));
        changed();
    });
    // textEdited is emitted for the user's typing and not for setText, so the refresher below can
    // write into the field without being taken for input.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [&hex](const QString& text) { hex.typed(text.toStdString()); });
    // Return and leaving the field commit once; Qt reports the second only after a new edit.
    QObject::connect(field, &QLineEdit::editingFinished, field, [this, field, &row] {
        setInspectorColorHex(store, row, field->text().toStdString());
        changed();
    });
    refreshers.push_back([well, field, &hex] {
        well->setColor(qColorFromRGBA(hex.color()));
        const QString text = qText(hex.text());
        // Written only when different, since setText moves the cursor to the end and clears the
        // undo history, which would disturb someone who is typing.
        if (field->text() != text) field->setText(text);
    });
    return line;
}

// A title line that opens and closes the rows below it, inside a card and without a frame. Its
// open state lies in the same set as that of the cards, under group.section, so groups with the
// same section open and close together.
QWidget* InspectorCardView::Impl::disclosureGroupWidget(const InspectorRow& row,
                                                        const InspectorDisclosureGroup& group,
                                                        QWidget* parent) {
    auto* widget = new QWidget(parent);
    if (!row.name.empty()) widget->setObjectName(qText(row.name));
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(group.spacing);
    auto* header = new DisclosureGroupHeader(widget);
    header->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(cardGroupTitle(qText(row.label), header));
    line->addStretch(1);
    // The marks are drawn by the affordances; the flat button under them keeps the key and the
    // accessible name.
    auto* button = new QPushButton(header);
    button->setObjectName(qText(row.objectName() + ".disclosure"));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    if (!row.helpText.empty()) button->setToolTip(qText(row.helpText));
    auto* inButton = new QHBoxLayout(button);
    inButton->setContentsMargins(0, 0, 0, 0);
    inButton->addStretch(1);
    auto* show = new DisclosureAffordance(QStringLiteral("chevron.down.circle.fill"),
                                          QStringLiteral("Show"), button);
    auto* hide = new DisclosureAffordance(QStringLiteral("chevron.up.circle.fill"),
                                          QStringLiteral("Hide"), button);
    header->marks = {show, hide};
    // The marks let the mouse through so that the button beneath gets the click. Their highlight
    // comes from the header, which covers the whole line, and not from their own hover.
    for (DisclosureAffordance* mark : {show, hide}) {
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        inButton->addWidget(mark);
    }
    // Only one mark is visible at a time, so the button is made large enough for either. With
    // hints of 60 by 20 and 56 by 22 it gets 60 by 22, and the line does not jump when the marks
    // change places.
    button->setMinimumSize(show->sizeHint().expandedTo(hide->sizeHint()));
    line->addWidget(button);
    column->addWidget(header);
    auto* body = new QWidget(widget);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(group.spacing);
    // Adds the refreshers of the inner rows to the card's list. They run on each refresh even
    // while the group is closed, unlike the rows of a closed card, so the body can be shown
    // without reading them again.
    addRows(group.rows, body, rows);
    column->addWidget(body);
    header->clicked = [this, &group] {
        toggleInspectorSection(openSections, group.section);
        changed();
    };
    // The button stores its own copy of the function, so clicked has to be assigned before this
    // line. The button takes keyboard presses and clicks on itself, the header takes clicks on the
    // rest of the line, and one click toggles the group once.
    QObject::connect(button, &QPushButton::clicked, button, header->clicked);
    refreshers.push_back([this, button, show, hide, body, &row, &group] {
        // Button name, marks and body are all derived from this one value, so they cannot
        // disagree. The accessible name tells what a press would do: Hide while open, Show while
        // closed.
        const bool open = isInspectorSectionExpanded(openSections, group.section);
        button->setAccessibleName(qText((open ? "Hide " : "Show ") + row.label));
        show->setVisible(!open);
        hide->setVisible(open);
        body->setVisible(open);
    });
    return widget;
}

// The order matters: building fills the list of refreshers, and the closing refresh runs them to
// show the first values and to pick the open or closed form. Before that call both forms of a
// disclosure card are unhidden and the rows show no model values.
InspectorCardView::InspectorCardView(InspectorCard card, TimelineEditorStore& store,
                                     InspectorDisclosureSectionSet& openSections,
                                     std::function<void()> edited, QWidget* parent)
    : QWidget(parent), m(new Impl{*this, std::move(card), store, openSections, std::move(edited)}) {
    m->build();
    // A caller that gave an edited callback is responsible for calling refresh after changes, so
    // no watch is set up and the work is not done twice.
    if (!m->edited)
        // Playback moves the playhead at every tick; a card shows nothing that follows it.
        m->subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    refresh();
}

InspectorCardView::~InspectorCardView() = default;

const InspectorCard& InspectorCardView::card() const {
    return m->card;
}

// Brings the whole view in line with the model, and may be called at any time after construction.
// It writes to the widgets and not to the store. Subcards are refreshed through their own entry in
// the list.
void InspectorCardView::refresh() {
    if (m->card.disclosure) {
        const bool open = m->isOpen();
        // The summary is set even while the card is open, so it is current at the moment the card
        // closes.
        if (m->card.disclosure->summary)
            m->collapsed->setSummary(optionalText(m->card.disclosure->summary()));
        m->collapsed->setVisible(!open);
        m->expanded->setVisible(open);
        // A closed card's rows are read again when it opens.
        if (!open) return;
    }
    for (const std::function<void()>& refresher : m->refreshers) refresher();
}

// Disables and fades the card from outside without touching the rows' own states. A row that its
// refresher disabled stays disabled when the gate opens, and one enabled while the gate is closed
// stays unusable, because Qt combines a widget's state with that of its parents.
void InspectorCardView::setGate(bool enabled, double opacity) {
    for (QWidget* frame : {static_cast<QWidget*>(m->plain), static_cast<QWidget*>(m->collapsed),
                           static_cast<QWidget*>(m->expanded)}) {
        // A card has either the plain frame or the two disclosure frames, so at least one entry is
        // null. Both disclosure frames are set, visible or not, so the gate still holds after the
        // card is opened or closed.
        if (!frame) continue;
        frame->setEnabled(enabled);
        setKelvarOpacity(frame, opacity);
    }
}

// Gives the frame that belongs to the current state. For a disclosure card the answer changes with
// each toggle, so a caller should ask again and not keep the pointer as the visible one.
QWidget* InspectorCardView::frame() const {
    if (m->plain) return m->plain;
    return m->isOpen() ? static_cast<QWidget*>(m->expanded) : m->collapsed;
}

// Null for a card without a disclosure, as is the expanded frame below; otherwise the frame exists
// even while it is hidden.
DisclosureCollapsedCard* InspectorCardView::collapsedFrame() const {
    return m->collapsed;
}

InspectorCardChrome* InspectorCardView::expandedFrame() const {
    return m->expanded;
}

}  // namespace vexelo
