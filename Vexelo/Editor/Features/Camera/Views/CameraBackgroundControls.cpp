/*
 * Builds the controls for removing the webcam background once, then only updates and shows or
 * hides them. The constructor creates the widgets and connects them so that each user action goes
 * first to the shared CameraInspector and then to the edited callback. Values travel back only
 * through refresh(), which reads the inspector again and writes the result into the existing
 * widgets. The widgets therefore hold no settings of their own, and whoever owns this one has to
 * call refresh() after the model or the view state changes.
 */
#include "Vexelo/Editor/Features/Camera/Views/CameraBackgroundControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraControlBindings.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureExpandedHeader.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Shared by the collapsed card and the expanded header, so the disclosure keeps the same wording
// in both forms.
const QString advancedTitle = QStringLiteral("Advanced Green Screen");
const QString advancedSubtitle = QStringLiteral("Tune color sampling and edges.");

// The look is not set here: the button stays without text until showKeyColorButton runs, which the
// constructor's closing refresh() ensures. The click handler holds the inspector by reference, so
// the inspector must outlive the button, while the callback is copied and may be empty.
QPushButton* makeKeyColorButton(CameraInspector& inspector, CameraKeyColorButton button,
                                QWidget* parent, const std::function<void()>& edited) {
    auto* view = new QPushButton(parent);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view->setMinimumHeight(28);
    QObject::connect(view, &QPushButton::clicked, view, [&inspector, button, edited] {
        inspector.pressKeyColorButton(button);
        if (edited) edited();
    });
    return view;
}

// Called on every refresh because the look can change with the inspector's state. The object name
// follows the symbol name, so code that finds the button by object name must expect it to change
// along with the look. The visible text is the accessibility label, which keeps the two the same.
void showKeyColorButton(QPushButton* view, const CameraKeyColorButtonLook& look) {
    view->setText(QString::fromStdString(look.accessibilityLabel));
    view->setObjectName(QString::fromStdString(look.systemImage));
    view->setProperty("systemImage", QString::fromStdString(look.systemImage));
    view->setToolTip(QString::fromStdString(look.tooltip));
    view->setAccessibleName(QString::fromStdString(look.accessibilityLabel));
    applyKelvarPhysicalButtonLook(view, KelvarPhysicalControlSize::small, look.active);
}

}  // namespace

// Child widgets are owned through their Qt parents, so the raw pointer members need no deletion.
// The inspector is kept by reference and must outlive this widget.
CameraBackgroundControls::CameraBackgroundControls(CameraInspector& inspector,
                                                   std::function<void()> edited, QWidget* parent)
    : QWidget(parent), m_inspector(inspector), m_edited(std::move(edited)) {
    const KelvarPalette palette = kelvarTheme(nullptr);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    m_mode = makeCameraPicker(inspector, CameraInspectorPicker::backgroundMode, this, m_edited);
    m_mode->setObjectName("backgroundModePicker");
    column->addWidget(m_mode);
    // The caption is a string_view, so its length is passed along with the pointer instead of
    // relying on a terminating null.
    column->addWidget(
        makeKelvarCaption(QString::fromUtf8(CameraInspector::backgroundCaption.data(),
                                            CameraInspector::backgroundCaption.size()),
                          &KelvarPalette::textSecondary, this));
    m_matte = makeCameraPicker(inspector, CameraInspectorPicker::matteMethod, this, m_edited);
    m_matte->setObjectName("matteMethodPicker");
    column->addWidget(m_matte);
    // Strength sits in the outer column, not in the advanced card, so it stays reachable while
    // that card is collapsed.
    m_strength =
        makeCameraSliderRow(inspector, CameraInspectorSlider::greenScreenStrength, this, m_edited);
    column->addWidget(m_strength);

    // Expanding and collapsing use the same toggle. It changes only the inspector's section state;
    // the two cards swap when refresh() next reads that state.
    const auto toggleAdvanced = [this] {
        m_inspector.toggleInspectorSection(InspectorDisclosureSectionID::greenScreenAdvanced);
        if (m_edited) m_edited();
    };
    m_advancedCollapsed = new DisclosureCollapsedCard(
        advancedTitle, advancedSubtitle, QStringLiteral("Key color, tolerance, edge, spill"), this);
    m_advancedCollapsed->setObjectName("greenScreenAdvancedCollapsed");
    connect(m_advancedCollapsed, &DisclosureCollapsedCard::expandRequested, this, toggleAdvanced);
    column->addWidget(m_advancedCollapsed);

    // Collapsed and expanded forms both exist from the start, and refresh() shows at most one of
    // them. Keeping both alive means the sliders inside survive a collapse.
    m_advancedExpanded = new InspectorCardChrome(9, this);
    m_advancedExpanded->setObjectName("greenScreenAdvancedExpanded");
    QVBoxLayout* expanded = m_advancedExpanded->contentLayout();
    expanded->setSpacing(12);
    auto* header =
        new DisclosureExpandedHeader(advancedTitle, advancedSubtitle, m_advancedExpanded);
    connect(header, &DisclosureExpandedHeader::collapseRequested, this, toggleAdvanced);
    expanded->addWidget(header);
    expanded->addWidget(disclosureDivider(m_advancedExpanded));
    auto* controls = new QWidget(m_advancedExpanded);
    auto* controlsColumn = new QVBoxLayout(controls);
    controlsColumn->setContentsMargins(0, 0, 0, 0);
    controlsColumn->setSpacing(14);
    expanded->addWidget(controls);

    // The key color row and its three buttons share one block with spacing 10, tighter than the 14
    // between that block and the sliders below it.
    auto* keyBlock = new QWidget(controls);
    auto* keyColumn = new QVBoxLayout(keyBlock);
    keyColumn->setContentsMargins(0, 0, 0, 0);
    keyColumn->setSpacing(10);
    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(8);
    colorRow->addWidget(
        makeKelvarCaption(QStringLiteral("Key Color"), &KelvarPalette::textSecondary, keyBlock));
    m_keyColor = new KelvarColorWell(keyBlock);
    m_keyColor->setObjectName("keyColorWell");
    // A picked color is converted to sRGB components before it reaches the inspector; refresh()
    // later sets the well from the inspector's color again.
    connect(m_keyColor, &KelvarColorWell::colorPicked, this, [this](const QColor& color) {
        m_inspector.applyGreenScreenKeyColor(colorSRGBComponents(color));
        if (m_edited) m_edited();
    });
    colorRow->addWidget(m_keyColor);
    colorRow->addStretch(1);
    keyColumn->addLayout(colorRow);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_pick = makeKeyColorButton(inspector, CameraKeyColorButton::pick, keyBlock, m_edited);
    m_detect = makeKeyColorButton(inspector, CameraKeyColorButton::detect, keyBlock, m_edited);
    m_reset = makeKeyColorButton(inspector, CameraKeyColorButton::reset, keyBlock, m_edited);
    buttons->addWidget(m_pick);
    buttons->addWidget(m_detect);
    buttons->addWidget(m_reset);
    keyColumn->addLayout(buttons);
    controlsColumn->addWidget(keyBlock);

    m_tolerance = makeCameraSliderRow(inspector, CameraInspectorSlider::greenScreenTolerance,
                                      controls, m_edited);
    m_edgeSoftness = makeCameraSliderRow(inspector, CameraInspectorSlider::greenScreenEdgeSoftness,
                                         controls, m_edited);
    m_spillReduction = makeCameraSliderRow(
        inspector, CameraInspectorSlider::greenScreenSpillReduction, controls, m_edited);
    controlsColumn->addWidget(m_tolerance);
    controlsColumn->addWidget(m_edgeSoftness);
    controlsColumn->addWidget(m_spillReduction);
    column->addWidget(m_advancedExpanded);

    // Recorded before the first refresh() so that the initial pass does not count as a rebuild.
    // From then on, only a new identity in the inspector's state does.
    m_shownRefreshID = inspector.state().greenScreenControlsRefreshID;
    refresh();
}

// Brings every control in line with the inspector. It creates nothing, so it can be called
// repeatedly, and it relies on all the widget members having been set by the constructor.
void CameraBackgroundControls::refresh() {
    showCameraPicker(m_mode, m_inspector, CameraInspectorPicker::backgroundMode);
    showCameraPicker(m_matte, m_inspector, CameraInspectorPicker::matteMethod);
    m_matte->setVisible(m_inspector.showsMatteMethodPicker());

    const bool keying = m_inspector.showsGreenScreenControls();
    const bool expanded =
        m_inspector.isSectionExpanded(InspectorDisclosureSectionID::greenScreenAdvanced);
    // Visibility depends on two flags. With keying on and the section closed, Strength and the
    // collapsed card show; opening the section swaps the collapsed card for the expanded one. With
    // keying off all three are hidden, yet the section's open state is kept and applies again when
    // keying returns.
    m_strength->setVisible(keying);
    m_advancedCollapsed->setVisible(keying && !expanded);
    m_advancedExpanded->setVisible(keying && expanded);

    // A new refresh identity drops any drag in progress, so the sliders show the reset values.
    const Uuid refreshID = m_inspector.state().greenScreenControlsRefreshID;
    // The comparison must come before the stored identity is overwritten, otherwise a change would
    // never be noticed. Storing it right away makes each new identity act once: the first refresh
    // after a reset sees a difference, the next one does not.
    const bool rebuilt = refreshID != m_shownRefreshID;
    m_shownRefreshID = refreshID;
    const std::pair<InspectorSliderRow*, CameraInspectorSlider> rows[] = {
        {m_strength, CameraInspectorSlider::greenScreenStrength},
        {m_tolerance, CameraInspectorSlider::greenScreenTolerance},
        {m_edgeSoftness, CameraInspectorSlider::greenScreenEdgeSoftness},
        {m_spillReduction, CameraInspectorSlider::greenScreenSpillReduction},
    };
    // The drag is ended before the new value is written, and only on a new identity. An ordinary
    // refresh, such as one caused by the drag's own edits, leaves the drag running.
    for (const auto& [row, slider] : rows) {
        if (rebuilt && row->slider()->isDragging()) row->slider()->endDrag();
        showCameraSliderRow(row, m_inspector.sliderRow(slider));
    }
    m_keyColor->setColor(qColorFromRGBA(m_inspector.greenScreenKeyColor()));
    // The three looks are fetched again on each pass because the picking state can change without
    // any edit to the project.
    showKeyColorButton(m_pick, m_inspector.keyColorButtonLook(CameraKeyColorButton::pick));
    showKeyColorButton(m_detect, m_inspector.keyColorButtonLook(CameraKeyColorButton::detect));
    showKeyColorButton(m_reset, m_inspector.keyColorButtonLook(CameraKeyColorButton::reset));
}

}  // namespace vexelo
