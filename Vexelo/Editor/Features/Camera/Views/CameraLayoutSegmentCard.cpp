/*
 * Builds the controls for one webcam layout segment: position chips, sliders, toggles, two
 * transition sections and the Duplicate and Delete buttons. The constructor makes them all and
 * calls refresh(), which from then on only copies the inspector's state into them. Each handler
 * written here changes the inspector first and then calls edited if there is one; the shared
 * control helpers get the same callback. The card does not refresh itself after an edit, so the
 * owner's callback has to see to that.
 */
#include "Vexelo/Editor/Features/Camera/Views/CameraLayoutSegmentCard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraControlBindings.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The caption's font is copied, made heavier and set back, so its family and size stay as the
// caption helper chose them.
QLabel* sectionTitle(const QString& text, QWidget* parent) {
    QLabel* title = makeKelvarCaption(text, &KelvarPalette::textSecondary, parent);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    return title;
}

QFrame* segmentDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setContentsMargins(0, 2, 0, 2);
    return line;
}

// Builds the same style as the function of this name in CameraInspectorView.cpp. Each file has its
// own, so a change to the chips' look belongs in both.
QString presetChipStyle(bool highlighted) {
    const KelvarPalette palette = kelvarTheme(nullptr);
    const QColor text = highlighted ? palette.textPrimary : palette.textSecondary;
    const QColor fill = highlighted ? kelvarColorAtOpacity(palette.controlActiveSoft, 0.6)
                                    : QColor(Qt::transparent);
    const QColor outline = highlighted ? kelvarColorAtOpacity(palette.focusRing, 0.9)
                                       : kelvarColorAtOpacity(palette.controlBorder, 0.3);
    // The colours are written with alpha first, so an unhighlighted chip's fill reads #00000000
    // and its outline keeps its opacity. The border is 1.5px when highlighted and 0.5px otherwise.
    return QStringLiteral(
               "QPushButton { font-size: 9pt; font-weight: 500; padding: 5px 0px; "
               "border-radius: 5px; color: %1; background-color: %2; "
               "border: %3px solid %4; }")
        .arg(text.name(QColor::HexArgb), fill.name(QColor::HexArgb),
             highlighted ? QStringLiteral("1.5") : QStringLiteral("0.5"),
             outline.name(QColor::HexArgb));
}

}  // namespace

// The inspector is held by reference and must outlive the card. The edited callback may be empty,
// which the click handlers here test before each call.
CameraLayoutSegmentCard::CameraLayoutSegmentCard(CameraInspector& inspector,
                                                 std::function<void()> edited, QWidget* parent)
    : QWidget(parent), m_inspector(inspector) {
    using S = CameraInspectorSlider;
    using P = CameraInspectorPicker;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Captures by reference, which is fine because it is used only while the constructor runs.
    // Each row goes into m_rows with its slider, and refresh() finds the rows to update there and
    // nowhere else.
    const auto addRow = [&](S slider, QVBoxLayout* into) {
        InspectorSliderRow* row = makeCameraSliderRow(inspector, slider, this, edited);
        into->addWidget(row);
        m_rows.emplace_back(row, slider);
    };

    auto* position = new QVBoxLayout;
    position->setSpacing(6);
    position->addWidget(sectionTitle(QStringLiteral("Position"), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // The index of a label is the preset number the inspector gets, so this order has to agree
    // with the inspector's presets.
    const std::array<std::string_view, 5> labels{"Top Left", "Top Right", "Center", "Bottom Left",
                                                 "Bottom Right"};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* chip = new QPushButton(QString::fromUtf8(labels[i].data(), labels[i].size()), this);
        chip->setObjectName(chip->text());
        chip->setMinimumWidth(50);
        chip->setMaximumWidth(100);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // i and edited are captured by value, as the click comes long after the loop and the
        // constructor have ended.
        connect(chip, &QPushButton::clicked, this, [this, i, edited] {
            m_inspector.pressPositionPreset(i);
            if (edited) edited();
        });
        // The index is split over three columns: 3, Bottom Left, gives row 1, column 0, and 4,
        // Bottom Right, gives row 1, column 1.
        grid->addWidget(chip, static_cast<int>(i / 3), static_cast<int>(i % 3), Qt::AlignCenter);
        // refresh() uses each entry of m_presets without a null test, so all must be filled before
        // the constructor calls it.
        m_presets[i] = chip;
    }
    position->addLayout(grid);
    addRow(S::segmentPositionX, position);
    addRow(S::segmentPositionY, position);
    column->addLayout(position);
    column->addWidget(segmentDivider(this));
    addRow(S::segmentSize, column);
    addRow(S::segmentOpacity, column);

    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(8);
    m_visible = makeCameraToggle(inspector, CameraInspectorToggle::segmentVisible,
                                 QStringLiteral("Visible"), QStringLiteral("eye"),
                                 KelvarPhysicalControlSize::small, false, this, edited);
    m_fullFrame = makeCameraToggle(inspector, CameraInspectorToggle::segmentFullFrame,
                                   QStringLiteral("Full Frame"), QStringLiteral("rectangle.fill"),
                                   KelvarPhysicalControlSize::small, false, this, edited);
    toggles->addWidget(m_visible);
    toggles->addWidget(m_fullFrame);
    toggles->addStretch(1);
    column->addLayout(toggles);
    column->addWidget(segmentDivider(this));

    // Serves both transitions. The last three parameters are references to pointers, so the lambda
    // stores the new widgets straight in the members that refresh() uses; passed by value, those
    // members would stay unset.
    const auto transitionSection = [&](const QString& title, P kind, S duration, P direction,
                                       KelvarPhysicalSegmentedPicker*& kindPicker,
                                       QWidget*& directionGroup,
                                       KelvarPhysicalSegmentedPicker*& directionPicker) {
        auto* section = new QVBoxLayout;
        section->setSpacing(6);
        section->addWidget(sectionTitle(title, this));
        kindPicker = makeCameraPicker(inspector, kind, this, edited);
        // The title makes the names distinct: the first section's pickers become "Transition In
        // Kind" and "Transition In Direction".
        kindPicker->setObjectName(title + QStringLiteral(" Kind"));
        section->addWidget(kindPicker);
        addRow(duration, section);
        // The caption and the picker share one container, so that a single setVisible hides both
        // and leaves no lone caption behind.
        directionGroup = new QWidget(this);
        auto* directionColumn = new QVBoxLayout(directionGroup);
        directionColumn->setContentsMargins(0, 0, 0, 0);
        directionColumn->setSpacing(6);
        directionColumn->addWidget(makeKelvarCaption(
            QStringLiteral("Direction"), &KelvarPalette::textSecondary, directionGroup));
        directionPicker = makeCameraPicker(inspector, direction, directionGroup, edited);
        directionPicker->setObjectName(title + QStringLiteral(" Direction"));
        directionColumn->addWidget(directionPicker);
        section->addWidget(directionGroup);
        column->addLayout(section);
    };
    // The call order is the order on screen, since each call appends its section to the column.
    transitionSection(QStringLiteral("Transition In"), P::transitionIn,
                      S::segmentTransitionInDuration, P::transitionInDirection, m_transitionIn,
                      m_directionIn, m_directionInPicker);
    transitionSection(QStringLiteral("Transition Out"), P::transitionOut,
                      S::segmentTransitionOutDuration, P::transitionOutDirection, m_transitionOut,
                      m_directionOut, m_directionOutPicker);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(8);
    auto* duplicate = new QPushButton(QStringLiteral("Duplicate"), this);
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    duplicate->setObjectName("Duplicate");
    remove->setObjectName("Delete");
    applyKelvarSecondaryButtonLook(duplicate);
    applyKelvarSecondaryButtonLook(remove);
    // The inspector takes no segment argument here, so which segment is copied is its decision at
    // the time of the click.
    connect(duplicate, &QPushButton::clicked, this, [this, edited] {
        m_inspector.duplicateLayoutSegment();
        if (edited) edited();
    });
    connect(remove, &QPushButton::clicked, this, [this, edited] {
        m_inspector.deleteLayoutSegment();
        if (edited) edited();
    });
    actions->addWidget(duplicate);
    actions->addWidget(remove);
    actions->addStretch(1);
    column->addLayout(actions);
    // The controls above were made without their present values or highlights; this fills them in,
    // and needs every member pointer to be set by now.
    refresh();
}

// Reads everything from the inspector and writes only to the widgets, so it can run after any
// edit. It expects all the controls to exist.
void CameraLayoutSegmentCard::refresh() {
    using P = CameraInspectorPicker;
    // All chips are styled again, so the one that was highlighted before goes back to the plain
    // look.
    for (std::size_t i = 0; i < m_presets.size(); ++i) {
        const bool highlighted = m_inspector.isPositionPresetHighlighted(i);
        m_presets[i]->setProperty("highlighted", highlighted);
        m_presets[i]->setStyleSheet(presetChipStyle(highlighted));
    }
    // Only the values are updated; unlike the two direction groups below, no slider row is hidden
    // here.
    for (const auto& [row, slider] : m_rows)
        showCameraSliderRow(row, m_inspector.sliderRow(slider));
    showCameraToggle(m_visible, m_inspector, CameraInspectorToggle::segmentVisible);
    showCameraToggle(m_fullFrame, m_inspector, CameraInspectorToggle::segmentFullFrame);
    showCameraPicker(m_transitionIn, m_inspector, P::transitionIn);
    showCameraPicker(m_transitionOut, m_inspector, P::transitionOut);
    showCameraPicker(m_directionInPicker, m_inspector, P::transitionInDirection);
    showCameraPicker(m_directionOutPicker, m_inspector, P::transitionOutDirection);
    // Each side is asked for separately, so one transition can show its direction while the other
    // hides it. The picker inside was updated above even if its group is hidden, so it is current
    // when shown again.
    m_directionIn->setVisible(m_inspector.showsDirectionPicker(P::transitionInDirection));
    m_directionOut->setVisible(m_inspector.showsDirectionPicker(P::transitionOutDirection));
}

}  // namespace vexelo
