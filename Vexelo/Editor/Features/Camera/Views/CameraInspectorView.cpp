/*
 * Shows the camera tab as a column of cards whose contents come from a CameraInspector. The
 * constructor makes a card view for each kind once, and refresh() then decides which are visible,
 * enabled and dimmed, and has them reread their values. Clicks in the custom rows change the
 * inspector and then call refresh(), and changes in the store lead to the same method, so one path
 * updates the tab. The row factories return a widget or layout, with a refresh closure where the
 * row shows state.
 */
#include "Vexelo/Editor/Features/Camera/Views/CameraInspectorView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorPageLayout.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The kind's numeric value is its index in m_cards, which has as many slots as
// cameraInspectorCardKinds has entries. The kinds must therefore number from 0 without gaps, or an
// index would fall outside the array.
constexpr std::size_t cameraCardSlot(CameraInspectorCardKind kind) {
    return static_cast<std::size_t>(kind);
}

// A line of the card's column with no margins of its own.
template <class Layout>
Layout* cameraRowLayout(QWidget* row, int spacing) {
    auto* layout = new Layout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Sets the whole look each time, since label, image and active state can all differ between
// refreshes. The object name follows the image, so it is no fixed key for finding the button.
void showKeyColorButton(QPushButton* view, const CameraKeyColorButtonLook& look) {
    view->setText(QString::fromStdString(look.accessibilityLabel));
    view->setObjectName(QString::fromStdString(look.systemImage));
    view->setProperty("systemImage", QString::fromStdString(look.systemImage));
    view->setToolTip(QString::fromStdString(look.tooltip));
    view->setAccessibleName(QString::fromStdString(look.accessibilityLabel));
    applyKelvarPhysicalButtonLook(view, KelvarPhysicalControlSize::small, look.active);
}

QString presetChipStyle(bool highlighted) {
    const KelvarPalette palette = kelvarTheme(nullptr);
    const QColor text = highlighted ? palette.textPrimary : palette.textSecondary;
    const QColor fill = highlighted ? kelvarColorAtOpacity(palette.controlActiveSoft, 0.6)
                                    : QColor(Qt::transparent);
    const QColor outline = highlighted ? kelvarColorAtOpacity(palette.focusRing, 0.9)
                                       : kelvarColorAtOpacity(palette.controlBorder, 0.3);
    // HexArgb puts alpha first, as in #AARRGGBB, which Qt style sheets read, so the see-through
    // colours survive as text; the transparent fill becomes #00000000. The four values go into one
    // arg() call and fill %1 to %4 in order.
    return QStringLiteral(
               "QPushButton { font-size: 9pt; font-weight: 500; padding: 5px 0px; "
               "border-radius: 5px; color: %1; background-color: %2; "
               "border: %3px solid %4; }")
        .arg(text.name(QColor::HexArgb), fill.name(QColor::HexArgb),
             highlighted ? QStringLiteral("1.5") : QStringLiteral("0.5"),
             outline.name(QColor::HexArgb));
}

}  // namespace

// rowWidgets() runs before m_inspector exists. That works because it only wraps this and member
// function pointers, and reads no member. An empty content check is replaced by
// timelineHasCameraContent, so refresh() can call it without a test. The keying identity starts at
// the state's present value, so the first refresh ends no drag. The store, the state and the other
// referenced objects must outlive the view.
CameraInspectorView::CameraInspectorView(TimelineEditorStore& store, CameraInspectorState& state,
                                         bool& showWebcamPip,
                                         InspectorDisclosureSectionSet& expandedSections,
                                         CameraContentCheck hasCameraContent, QWidget* parent)
    : QWidget(parent),
      m_inspector(store, state, showWebcamPip, expandedSections, rowWidgets()),
      m_hasCameraContent(
          hasCameraContent
              ? std::move(hasCameraContent)
              : [](const TimelineProject& project) { return timelineHasCameraContent(project); }),
      m_shownKeyingRefreshID(state.greenScreenControlsRefreshID) {
    auto* column = new InspectorPageLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    for (CameraInspectorCardKind kind : cameraInspectorCardKinds) {
        // A view is made even for a kind that is not to be shown yet, so refresh() can index
        // m_cards without a null test. The callback refreshes the whole tab, because an edit in
        // one card can change which others are shown or enabled.
        auto* view = new InspectorCardView(
            m_inspector.card(kind), store, expandedSections, [this] { refresh(); }, this);
        m_cards[cameraCardSlot(kind)] = view;
        column->addWidget(view);
    }

    // Playback moves the playhead at every tick; nothing here shows it.
    m_subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    refresh();
}

// Members go in reverse order of declaration, so m_subscription is destroyed first, while the
// inspector and the content check that its callback uses still exist. A member added after it
// would break that order.
CameraInspectorView::~CameraInspectorView() = default;

// Turns each row method into a shared callable that takes the parent widget. The callables hold a
// plain this, so they must not be run after the view is gone.
CameraRowWidgets CameraInspectorView::rowWidgets() {
    const auto maker = [this](InspectorCustomRowView (CameraInspectorView::*make)(QWidget*)) {
        return std::make_shared<const InspectorWidgetMaker>(
            [this, make](QWidget* parent) { return (this->*make)(parent); });
    };
    return {.showWebcamPip = maker(&CameraInspectorView::showWebcamPipToggle),
            .keyColorButtons = maker(&CameraInspectorView::keyColorButtons),
            .colorHeader = maker(&CameraInspectorView::colorHeader),
            .positionPresets = maker(&CameraInspectorView::positionChips)};
}

InspectorCustomRowView CameraInspectorView::showWebcamPipToggle(QWidget* parent) {
    auto* toggle =
        new KelvarPhysicalToggle(qText(camera_row::showWebcamPip), QStringLiteral("camera"),
                                 KelvarPhysicalControlSize::regular, true, parent);
    toggle->setToolTip(QStringLiteral("Show or hide the camera picture-in-picture overlay."));
    // The click handler does not set the toggle itself; refresh() reads the inspector again, so
    // the toggle ends up showing what was really stored.
    connect(toggle, &KelvarPhysicalToggle::clicked, this, [this](bool on) {
        m_inspector.setShowWebcamPip(on);
        refresh();
    });
    return {.widget = toggle,
            .refresh = [this, toggle] { toggle->setOn(m_inspector.showsWebcamPip()); }};
}

// The buttons are made without text or image, and get both from the refresh closure, which asks
// the inspector for each one's look.
InspectorCustomRowView CameraInspectorView::keyColorButtons(QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* buttons = cameraRowLayout<QHBoxLayout>(line, 8);
    std::vector<std::pair<QPushButton*, CameraKeyColorButton>> made;
    for (CameraKeyColorButton button :
         {CameraKeyColorButton::pick, CameraKeyColorButton::detect, CameraKeyColorButton::reset}) {
        auto* view = new QPushButton(line);
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        view->setMinimumHeight(28);
        connect(view, &QPushButton::clicked, this, [this, button] {
            m_inspector.pressKeyColorButton(button);
            refresh();
        });
        buttons->addWidget(view);
        made.emplace_back(view, button);
    }
    // The list of buttons is copied into the closure, as the local one ends with this call. The
    // pointers in it hold while the line widget lives.
    return {.widget = line, .refresh = [this, made] {
                for (const auto& [view, button] : made)
                    showKeyColorButton(view, m_inspector.keyColorButtonLook(button));
            }};
}

// Returns a layout instead of a widget, so the caption and the button are made as children of the
// parent directly. There is no refresh closure, as nothing in this row depends on the state.
InspectorCustomRowView CameraInspectorView::colorHeader(QWidget* parent) {
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // The stretch of 1 gives the caption all the spare width and keeps the reset button at the far
    // end.
    header->addWidget(makeKelvarCaption(qText(CameraInspector::colorCaption),
                                        &KelvarPalette::textSecondary, parent),
                      1);
    header->addSpacing(8);
    auto* reset = new QPushButton(QStringLiteral("↺"), parent);
    reset->setObjectName("resetWebcamColor");
    reset->setProperty("systemImage", QStringLiteral("arrow.counterclockwise"));
    reset->setFixedSize(24, 24);
    reset->setToolTip(QStringLiteral("Reset webcam color"));
    reset->setAccessibleName(QStringLiteral("Reset Webcam Color"));
    applyKelvarPhysicalButtonLook(reset, KelvarPhysicalControlSize::small, false);
    connect(reset, &QPushButton::clicked, this, [this] {
        m_inspector.resetWebcamColor();
        refresh();
    });
    header->addWidget(reset);
    return {.layout = header};
}

// The position of a label in the array is the preset number passed to the inspector, both for a
// click and for the highlight. Reordering the labels alone would make chips apply the wrong
// preset.
InspectorCustomRowView CameraInspectorView::positionChips(QWidget* parent) {
    auto* chips = new QWidget(parent);
    auto* grid = new QGridLayout(chips);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const std::array<std::string_view, 5> labels{"Top Left", "Top Right", "Center", "Bottom Left",
                                                 "Bottom Right"};
    std::vector<QPushButton*> made;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* chip = new QPushButton(qText(labels[i]), chips);
        chip->setObjectName(chip->text());
        chip->setMinimumWidth(50);
        chip->setMaximumWidth(100);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(chip, &QPushButton::clicked, this, [this, i] {
            m_inspector.pressPositionPreset(i);
            refresh();
        });
        // Three chips to a line: index 2, Center, lands in row 0, column 2, while index 4, Bottom
        // Right, gives 4 / 3 = 1 and 4 % 3 = 1, so row 1, column 1.
        grid->addWidget(chip, static_cast<int>(i / 3), static_cast<int>(i % 3), Qt::AlignCenter);
        made.push_back(chip);
    }
    // Every chip is restyled, not just the clicked one, because the chip that was highlighted
    // before must lose its look.
    return {.widget = chips, .refresh = [this, made] {
                for (std::size_t i = 0; i < made.size(); ++i) {
                    const bool highlighted = m_inspector.isPositionPresetHighlighted(i);
                    made[i]->setProperty("highlighted", highlighted);
                    made[i]->setStyleSheet(presetChipStyle(highlighted));
                }
            }};
}

QWidget* CameraInspectorView::card(CameraInspectorCardKind kind) const {
    return m_cards[cameraCardSlot(kind)]->frame();
}

// Reads the same slot as expandedStyleCard(); the style card's view holds both forms.
DisclosureCollapsedCard* CameraInspectorView::collapsedStyleCard() const {
    return m_cards[cameraCardSlot(CameraInspectorCardKind::style)]->collapsedFrame();
}

InspectorCardChrome* CameraInspectorView::expandedStyleCard() const {
    return m_cards[cameraCardSlot(CameraInspectorCardKind::style)]->expandedFrame();
}

// Works in a fixed order: hide the cards that dropped out, set up and show the rest, end stale
// drags, then refresh the contents. Calling it again with nothing changed leads to the same
// result.
void CameraInspectorView::refresh() {
    const std::vector<CameraInspectorCard> cards =
        m_inspector.cards(m_hasCameraContent(m_inspector.store().project()));
    // Every move of the playhead comes here while playing: a card shown before and after is
    // left shown, as hiding and showing it again repaints the whole inspector.
    std::array<bool, std::size(cameraInspectorCardKinds)> shown{};
    for (const CameraInspectorCard& model : cards) shown[cameraCardSlot(model.kind)] = true;
    for (std::size_t slot = 0; slot < m_cards.size(); ++slot)
        if (!shown[slot]) m_cards[slot]->setVisible(false);
    for (const CameraInspectorCard& model : cards) {
        InspectorCardView* view = m_cards[cameraCardSlot(model.kind)];
        // The gate is set before the card is made visible, so a card that returns does not appear
        // with its earlier opacity.
        view->setGate(m_inspector.isCardEnabled(model), m_inspector.cardOpacity(model));
        view->setVisible(true);
        // Written only for a card that carries a segment; for the others the property is left as
        // it was.
        if (model.segmentID)
            view->frame()->setProperty("webcamLayoutSegment",
                                       QString::fromStdString(model.segmentID->uuidString()));
    }

    // A new keying identity drops any drag in progress, so the sliders show the reset values.
    const Uuid refreshID = m_inspector.state().greenScreenControlsRefreshID;
    // The new identity is stored before any drag is ended, so a refresh started from within
    // endDrag() would not do this work again.
    if (refreshID != m_shownKeyingRefreshID) {
        m_shownKeyingRefreshID = refreshID;
        InspectorCardView* background =
            m_cards[cameraCardSlot(CameraInspectorCardKind::webcamBackground)];
        // Rows are looked up by object name, so these texts must match the names the rows carry. A
        // row that is not found is passed over.
        for (const char* keying : {"Strength", "Tolerance", "Edge Softness", "Spill Reduction"})
            if (auto* row = background->findChild<InspectorSliderRow*>(keying))
                if (row->slider()->isDragging()) row->slider()->endDrag();
    }
    // Comes last, so that a slider whose drag has just ended takes its value from the inspector.
    for (const CameraInspectorCard& model : cards) m_cards[cameraCardSlot(model.kind)]->refresh();
}

}  // namespace vexelo
