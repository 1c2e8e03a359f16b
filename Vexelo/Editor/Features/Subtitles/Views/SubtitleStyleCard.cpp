/*
 * Builds the controls for the project's subtitle style, mostly from lists of models that carry a
 * label, a read function and an apply function. A control never changes the style itself: it
 * applies the user's choice to the store, whose change notice leads to refresh(), and that sets
 * every control from the stored style. Each control or captioned group is also registered under
 * its style group, which is what lets refresh() show only the groups that matter for the current
 * style. Options and switches are matched to their models by index, so the order of those lists
 * has to be the same at construction and on refresh.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleStyleCard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFontMenu.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Kit/WrappingRowLayout.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace {

using StyleGroup = SubtitleStyleGroup;

// A caption above a control, as the Preset, Font and Position groups show them.
QWidget* captionedGroup(const QString& caption, QWidget* control, QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(makeKelvarCaption(caption, &KelvarPalette::textSecondary, group));
    // Adding the control to this layout makes the group its parent, whatever parent it was created
    // with. Showing or hiding the group therefore takes the caption and the control along
    // together.
    column->addWidget(control);
    return group;
}

}  // namespace

SubtitleStyleCard::SubtitleStyleCard(TimelineEditorStore& store, QWidget* parent)
    : InspectorCardChrome(9, parent), m_store(store) {
    const KelvarPalette theme = kelvarTheme(nullptr);
    QVBoxLayout* column = contentLayout();
    column->addWidget(inspectorCardHeader(QStringLiteral("Style"), std::nullopt, this));

    std::vector<KelvarPhysicalSegmentedPicker::Option> presetOptions;
    // Options are added in the order of subtitleStylePresets(), because the picker reports only an
    // index and the handler below looks the preset up in that same list.
    for (TimelineSubtitleStylePreset preset : subtitleStylePresets())
        presetOptions.push_back({qText(displayName(preset)),
                                 QString::fromStdString(subtitlePresetHelpText(preset)),
                                 {}});
    m_presets = new KelvarPhysicalSegmentedPicker(
        std::move(presetOptions), KelvarPhysicalSegmentedPicker::LayoutPreset::wrapping, 28, 2, 12,
        this);
    connect(m_presets, &KelvarPhysicalSegmentedPicker::optionPicked, this, [this](int index) {
        applySubtitleStylePreset(m_store, subtitleStylePresets()[static_cast<size_t>(index)]);
    });
    m_groups[StyleGroup::preset] = captionedGroup(QStringLiteral("Preset"), m_presets, this);

    m_font = new QComboBox(this);
    m_font->setToolTip(QStringLiteral("Choose the typeface used for subtitle text."));
    fillInspectorFontMenu(*m_font, InspectorFontMenuFaces::shown);
    // QComboBox emits activated only for a choice made by the user, so refresh() can select a font
    // without writing it back to the store.
    connect(m_font, &QComboBox::activated, this, [this](int index) {
        // Each menu item carries its font family as an integer, so the choice does not depend on
        // the item's position or visible name.
        applySubtitleFontFamily(m_store, static_cast<TimelineTextReplacementFontFamily>(
                                             m_font->itemData(index).toInt()));
    });
    m_groups[StyleGroup::font] = captionedGroup(QStringLiteral("Font"), m_font, this);

    for (const SubtitleStyleSlider& model : subtitleStyleSliders()) {
        auto* row = new InspectorSliderRow(
            qText(model.label), model.minimum, model.maximum,
            QString::fromStdString(inspectorSliderHelpText(model.label)), this);
        row->setEditGestureStore(m_store);
        connect(row, &InspectorSliderRow::valueChanged, this,
                [this, apply = model.apply](double value) { apply(m_store, value); });
        // The row is stored twice: m_sliders is used to set its value, m_groups to place it and to
        // show or hide it. It carries its own label, so it needs no captioned group.
        m_sliders[model.group] = row;
        m_groups[model.group] = row;
    }

    auto* toggles = new QWidget(this);
    auto* wrapping = new WrappingRowLayout(16, 8, toggles);
    wrapping->setContentsMargins(0, 2, 0, 0);
    for (const SubtitleStyleToggle& model : subtitleStyleToggles()) {
        auto* item = new QWidget(toggles);
        auto* line = new QHBoxLayout(item);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* toggle =
            new KelvarPhysicalSlideToggle(KelvarPhysicalSlideToggle::Size::regular, item);
        // The visible title is a separate label beside the switch, so assistive tools need the
        // name on the switch itself.
        toggle->setAccessibleName(qText(model.title));
        line->addWidget(toggle);
        line->addWidget(makeKelvarCaption(qText(model.title), &KelvarPalette::textSecondary, item));
        // Set on the item rather than the switch, so the help also appears over the caption.
        item->setToolTip(qText(model.helpText));
        connect(toggle, &KelvarPhysicalSlideToggle::clicked, this,
                [this, apply = model.apply](bool on) { apply(m_store, on); });
        wrapping->addWidget(item);
        // The switches are kept in model order, as refresh() pairs the switch at index i with the
        // model at index i. Skipping a model here would shift every later pair.
        m_toggles.push_back(toggle);
    }
    // All switches form one group, so they are shown or hidden together and not one by one.
    m_groups[StyleGroup::toggles] = toggles;

    for (const SubtitleStyleColor& model : subtitleStyleColors()) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(makeKelvarCaption(qText(model.label), &KelvarPalette::textSecondary, row));
        auto* well = new KelvarColorWell(row);
        line->addWidget(well);
        row->setToolTip(QString::fromStdString(subtitleColorHelpText(model.label)));
        connect(well, &KelvarColorWell::colorPicked, this,
                [this, apply = model.apply, opacity = model.showsOpacity](const QColor& picked) {
                    TimelineRGBAColor color = colorSRGBComponents(picked);
                    // Without an opacity control the picked colour is opaque.
                    if (!opacity) color.a = 1;
                    apply(m_store, color);
                });
        // The well is kept for setting its colour and the whole row for visibility, so that hiding
        // a colour hides its caption as well.
        m_colors[model.group] = well;
        m_groups[model.group] = row;
    }

    std::vector<KelvarPhysicalSegmentedPicker::Option> positionOptions;
    // As with the presets, the order of the options is what turns a picked index back into a
    // position.
    for (SubtitlePosition position : subtitlePositions())
        positionOptions.push_back({QString::fromStdString(subtitlePositionTitle(position)),
                                   QString::fromStdString(subtitlePositionHelpText(position)),
                                   {}});
    m_position = new KelvarPhysicalSegmentedPicker(
        std::move(positionOptions), KelvarPhysicalSegmentedPicker::LayoutPreset::fill, 28, 2, 10,
        this);
    connect(m_position, &KelvarPhysicalSegmentedPicker::optionPicked, this, [this](int index) {
        applySubtitlePosition(m_store, subtitlePositions()[static_cast<size_t>(index)]);
    });
    m_groups[StyleGroup::position] = captionedGroup(QStringLiteral("Position"), m_position, this);

    // Text Color and Background share one line, 16 apart.
    auto* colorLine = new QHBoxLayout;
    colorLine->setSpacing(16);
    // These two rows are left out of the order list below, since adding them to the column as well
    // would pull them out of this line. They stay in m_groups, so each can still be hidden on its
    // own.
    colorLine->addWidget(m_groups[StyleGroup::textColor]);
    colorLine->addWidget(m_groups[StyleGroup::backgroundColor]);
    // The stretch takes the spare width and keeps both rows at the left edge.
    colorLine->addStretch(1);

    // The order on screen from top to bottom, independent of the order in which the groups were
    // built. Every group named here must already be in m_groups, since looking up a missing key
    // would add a null widget.
    const StyleGroup order[] = {
        StyleGroup::preset,        StyleGroup::font,          StyleGroup::fontSize,
        StyleGroup::toggles,       StyleGroup::strokeWidth,   StyleGroup::strokeColor,
        StyleGroup::shadowRadius,  StyleGroup::shadowOpacity, StyleGroup::shadowX,
        StyleGroup::shadowY,       StyleGroup::shadowColor,   StyleGroup::position,
        StyleGroup::verticalNudge, StyleGroup::cornerRadius,  StyleGroup::maxWidth,
    };
    for (StyleGroup group : order) column->addWidget(m_groups[group]);
    column->addLayout(colorLine);

    // Playback moves the playhead at every tick; the style does not depend on it.
    m_subscription = watchBeyondPlayhead(
        m_store, [this] { refresh(); }, ProjectEditWatched::everything);
    // None of the controls has been given a value yet, so this first call fills them and hides the
    // groups that do not apply.
    refresh();
}

SubtitleStyleCard::~SubtitleStyleCard() = default;

InspectorSliderRow* SubtitleStyleCard::sliderRow(SubtitleStyleGroup group) const {
    // A group without a slider, such as the font, yields null. Using find also keeps the lookup
    // from adding an entry to the map.
    const auto found = m_sliders.find(group);
    return found == m_sliders.end() ? nullptr : found->second;
}

KelvarColorWell* SubtitleStyleCard::colorWell(SubtitleStyleGroup group) const {
    const auto found = m_colors.find(group);
    return found == m_colors.end() ? nullptr : found->second;
}

void SubtitleStyleCard::refresh() {
    const SubtitleStyleSettings& style = m_store.project().subtitleSettings;
    // Held in a local so that begin and end in the search below belong to the same list.
    const auto presets = subtitleStylePresets();
    const TimelineSubtitleStylePreset matching = matchingSubtitleStylePreset(style);
    // The distance from the start is the option's index: a match on the third preset gives 2. If
    // the matching preset is not in the list, the result is the list's length, one past the last
    // option.
    m_presets->setSelectedIndex(
        static_cast<int>(std::find(presets.begin(), presets.end(), matching) - presets.begin()));
    selectInspectorFontMenuFamily(*m_font, style.fontFamily, InspectorFontMenuFaces::shown);
    const auto positions = subtitlePositions();
    m_position->setSelectedIndex(static_cast<int>(
        std::find(positions.begin(), positions.end(), style.position) - positions.begin()));

    for (size_t i = 0; i < m_toggles.size(); ++i)
        m_toggles[i]->setOn(subtitleStyleToggles()[i].read(style));
    for (const SubtitleStyleSlider& model : subtitleStyleSliders()) {
        // The value is read once, so the slider's position and its text describe the same number.
        const double value = model.read(style);
        m_sliders[model.group]->setDisplayedValue(value,
                                                  QString::fromStdString(model.valueText(value)));
    }
    for (const SubtitleStyleColor& model : subtitleStyleColors())
        m_colors[model.group]->setColor(qColorFromRGBA(model.read(style)));

    // Which groups apply depends on the style itself, so a change to one setting can make others
    // appear or disappear.
    const std::vector<StyleGroup> visible = visibleSubtitleStyleGroups(style);
    // The loop goes over all registered groups, so those no longer listed are hidden too. Hidden
    // widgets take no space in the layout, and the remaining rows close up.
    for (const auto& [group, widget] : m_groups)
        widget->setVisible(std::find(visible.begin(), visible.end(), group) != visible.end());
}

}  // namespace vexelo
