/*
 * Builds the timeline's row of tools, history, transport, time readouts, zoom and sidebar switch,
 * and keeps it in step with the store and the editor state. User input goes out through store
 * edits or the caller's actions; the controls are brought up to date by refresh(), which compares
 * most of them with the current values first. A store change that only moves the playhead takes
 * the shorter path through showPlayhead(). The transport keys are the exception to updating in
 * place: they are replaced when playback starts or stops. Resizing switches the row between full
 * and compact widths.
 */
#include "Vexelo/Editor/Timeline/Views/TimelineTransportToolbar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineProjectLength.h"
#include "Vexelo/Editor/Timeline/TimelineTransportRules.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonGroup.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeView.h"

namespace vexelo {

namespace {

using TransportOption = TimelineBladeControlOption;

// The order is the contract between picker and state: a picked index reads this table and
// toolIndex() searches it. The segments and their accessible names in the constructor must follow
// the same order.
constexpr TransportOption transportToolOptions[] = {
    TransportOption::select, TransportOption::bladeSelected, TransportOption::bladeAll};
// Index 0 is the inspector and 1 the assistant; refresh() writes the reverse mapping out by hand,
// so a change of order must be made there too.
constexpr EditorSidebarMode transportSidebarModes[] = {EditorSidebarMode::ui,
                                                       EditorSidebarMode::ai};

// Turns an option into its segment, so bladeAll gives 2. An option outside the table falls back to
// 0, the select tool, which keeps the index valid for the picker.
int toolIndex(TransportOption option) {
    for (int i = 0; i < 3; ++i)
        if (transportToolOptions[i] == option) return i;
    return 0;
}

// Both readouts come from here so their digits match in size. A read-only one is passed an empty
// commit callback; an editable one reports the entered time in seconds through `commit`.
TimelineSegmentedTimeView* transportTimeField(bool editable, std::function<void(double)> commit,
                                              const QString& name, const QString& help,
                                              QWidget* parent) {
    TimelineSegmentedTimeView::Configuration configuration;
    configuration.digitHeight = 34;
    configuration.controlHeight = TimelineTransportToolbar::controlHeight;
    configuration.interDigitSpacing = 2;
    configuration.isEditable = editable;
    configuration.onCommit = std::move(commit);
    auto* field = new TimelineSegmentedTimeView(configuration, parent);
    // Always as wide as its digits: a narrow editor squeezes the zoom slider instead.
    field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    field->setAccessibleName(name);
    field->setAccessibleDescription(help);
    // An editable readout's hover layer shows its own help; a second bubble would cover it.
    if (!editable) kelvarTooltip(field, help);
    return field;
}

}  // namespace

// The order of construction matters: the playhead readout must be in m_timeRow before
// rebuildTransport() runs, and every control must exist before the final refresh() touches them.
// The store and the state are held by reference and must outlive the toolbar.
TimelineTransportToolbar::TimelineTransportToolbar(TimelineEditorStore& store,
                                                   const TimelineEditorState& state,
                                                   Actions actions, QWidget* parent)
    : QWidget(parent), m_store(store), m_state(state), m_actions(std::move(actions)) {
    setAccessibleName(QStringLiteral("Timeline toolbar"));
    setFixedHeight(controlHeight + 12);
    const int h = controlHeight;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // This stretch and the equal one before the sidebar switch centre the inner group in the space
    // left of that switch.
    row->addStretch(1);
    auto* inner = new QHBoxLayout;
    inner->setSpacing(12);
    row->addLayout(inner);

    m_tools = new KelvarPhysicalSegmentedPicker(
        {{{}, QStringLiteral("Select and move timeline items (V)"), QStringLiteral("cursorarrow")},
         {QStringLiteral("1"), QStringLiteral("Split the selected track at the playhead (S)"),
          QStringLiteral("scissors")},
         {QStringLiteral("All"), QStringLiteral("Split all tracks at the playhead (Shift-S)"),
          QStringLiteral("scissors")}},
        KelvarPhysicalSegmentedPicker::LayoutPreset::fill, h, 2, 10, this);
    // resizeEvent() restores this width, and those of the history and sidebar groups, from its own
    // table; change them together.
    m_tools->setFixedWidth(176);
    m_tools->setAccessibleName(QStringLiteral("Timeline tool"));
    const char* toolNames[] = {"Select tool", "Blade on the selected track", "Blade on all tracks"};
    for (int i = 0; i < 3; ++i) m_tools->segment(i)->setAccessibleName(toolNames[i]);
    connect(m_tools, &KelvarPhysicalSegmentedPicker::optionPicked, this, [this](int index) {
        const TransportOption option = transportToolOptions[index];
        // updateState is called without a check, so the caller must supply it, while previewTime
        // and togglePlayback may be left empty.
        m_actions.updateState(
            [option](TimelineEditorState& s) { chooseTimelineBladeOption(s, option); });
    });
    inner->addWidget(m_tools);

    m_history = new KelvarPhysicalButtonGroup(
        {{{},
          QStringLiteral("arrow.uturn.backward"),
          QStringLiteral("Revert the most recent timeline edit (Ctrl+Z)."),
          QKeySequence(Qt::CTRL | Qt::Key_Z)},
         {{},
          QStringLiteral("arrow.uturn.forward"),
          QStringLiteral("Restore the most recently reverted timeline edit (Ctrl+Shift+Z)."),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        h, this);
    m_history->setFixedWidth(96);
    m_history->setAccessibleName(QStringLiteral("Undo and redo"));
    m_history->key(0)->setAccessibleName(QStringLiteral("Undo"));
    m_history->key(1)->setAccessibleName(QStringLiteral("Redo"));
    // The keys do not test for an empty stack here; refresh() disables each one while its stack
    // has nothing to offer.
    connect(m_history, &KelvarPhysicalButtonGroup::triggered, this, [this](int index) {
        if (index == 0) {
            m_store.undo();
        } else {
            m_store.redo();
        }
    });
    inner->addWidget(m_history);

    m_timeRow = new QHBoxLayout;
    m_timeRow->setSpacing(10);
    m_playhead = transportTimeField(false, {}, QStringLiteral("Playhead time"),
                                    QStringLiteral("Current playhead time."), this);
    m_timeRow->addWidget(m_playhead, 0, Qt::AlignVCenter);
    // Lands at index 1 of the row, right after the playhead readout; the length readout is
    // appended behind it.
    rebuildTransport();
    // The readout shows the project's out point, and a committed value goes to the store instead
    // of being kept here, so refresh() shows whatever end the store settled on.
    m_length = transportTimeField(
        true, [this](double seconds) { commitExactProjectEnd(m_store, seconds); },
        QStringLiteral("Project length"),
        QStringLiteral("Project duration. Click to enter an exact end time."), this);
    m_timeRow->addWidget(m_length, 0, Qt::AlignVCenter);
    inner->addLayout(m_timeRow);

    auto* zoom = new QWidget(this);
    zoom->setMinimumHeight(h);
    zoom->setAccessibleName(QStringLiteral("Timeline zoom"));
    kelvarTooltip(zoom, QStringLiteral("Zoom the timeline in or out to change time-scale detail."));
    auto* zoomRow = new QHBoxLayout(zoom);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->setSpacing(6);
    auto* magnifier = new QLabel(zoom);
    magnifier->setPixmap(
        kelvarSymbolIcon(QStringLiteral("magnifyingglass"), kelvarTheme(this).textSecondary, 14)
            .pixmap(14, 14));
    zoomRow->addWidget(magnifier);
    m_zoom =
        new KelvarSlider(TimelineEditorMetrics::minTimelineScale,
                         TimelineEditorMetrics::maxTimelineScale, KelvarControlSize::small, zoom);
    m_zoom->setAccessibleName(QStringLiteral("Timeline zoom"));
    m_zoom->setMinimumWidth(120);
    m_zoom->setMaximumWidth(220);
    m_zoom->setFixedHeight(h);
    m_zoom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Writes the scale to the store and leaves the label alone; refresh() fills the label from the
    // store's value.
    connect(m_zoom, &KelvarSlider::valueChanged, this,
            [this](double value) { setTimelineScaleFromSlider(m_store, value); });
    zoomRow->addWidget(m_zoom, 1);
    m_scaleLabel = new QLabel(zoom);
    m_scaleLabel->setAccessibleName(QStringLiteral("Timeline scale"));
    // A fixed width keeps the slider from changing size as the scale text gets longer or shorter.
    m_scaleLabel->setFixedWidth(44);
    m_scaleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont digits = m_scaleLabel->font();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    m_scaleLabel->setFont(digits);
    // HexArgb keeps the theme colour's alpha, which the default form of name() would drop.
    m_scaleLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(kelvarTheme(this).textSecondary.name(QColor::HexArgb)));
    zoomRow->addWidget(m_scaleLabel);
    inner->addWidget(zoom);

    row->addStretch(1);
    m_sidebar = new KelvarPhysicalSegmentedPicker(
        {{QStringLiteral("UI"), QStringLiteral("Show the editor inspector."), {}},
         {QStringLiteral("AI"), QStringLiteral("Show the timeline assistant."), {}}},
        KelvarPhysicalSegmentedPicker::LayoutPreset::fill, h, 2, 10, this);
    m_sidebar->setFixedWidth(96);
    m_sidebar->setAccessibleName(QStringLiteral("Editor sidebar mode"));
    m_sidebar->setObjectName(QStringLiteral("timeline-sidebar-mode-toggle"));
    m_sidebar->segment(0)->setAccessibleName(QStringLiteral("Show the inspector"));
    m_sidebar->segment(1)->setAccessibleName(QStringLiteral("Show the assistant"));
    connect(m_sidebar, &KelvarPhysicalSegmentedPicker::optionPicked, this, [this](int index) {
        const EditorSidebarMode mode = transportSidebarModes[index];
        m_actions.updateState([mode](TimelineEditorState& s) { chooseEditorSidebarMode(s, mode); });
    });
    row->addWidget(m_sidebar);

    // Subscribed once all controls exist, since a notification goes straight to them. The
    // conditions cover store properties only: changes in m_state, such as the tool, the sidebar
    // mode or playback, show up the next time refresh() runs.
    m_subscription = m_store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        // Playback moves the playhead at every tick: only the readout shows it.
        if (changes.isPlayheadMoveAlone()) return showPlayhead();
        if (changes.contains(TimelineEditorStoreProperty::project) ||
            changes.contains(TimelineEditorStoreProperty::timelineScale) ||
            changes.contains(TimelineEditorStoreProperty::undoStack) ||
            changes.contains(TimelineEditorStoreProperty::redoStack))
            refresh();
    });
    refresh();
}

TimelineTransportToolbar::~TimelineTransportToolbar() = default;

void TimelineTransportToolbar::setRecordButton(QWidget* button) {
    button->setParent(this);
    // Placed by the transport's current index, not a fixed one: with the playhead at 0 and the
    // transport at 1, the button goes to 2 and the length readout moves to 3.
    m_timeRow->insertWidget(m_timeRow->indexOf(m_transport) + 1, button, 0, Qt::AlignVCenter);
}

void TimelineTransportToolbar::showPlayhead() {
    // A preview time from the caller takes precedence over the playhead stored in the project.
    const double playhead =
        m_actions.previewTime ? m_actions.previewTime() : m_store.project().playhead;
    if (m_playhead->time() != playhead) m_playhead->setTime(playhead);
}

// Makes a new key group for the current playback state and puts it in the old one's place. Called
// once by the constructor, then by refresh() whenever isPlaying differs from m_shownPlaying.
void TimelineTransportToolbar::rebuildTransport() {
    // The play key's symbol and help follow playback; the kit's keys are made with theirs.
    const bool playing = m_state.isPlaying;
    // Read before the swap. The old group stays in the layout until it is deleted, so inserting at
    // its index pushes it one place back, and its removal leaves the neighbours, a record button
    // included, in their order.
    const int position = m_transport ? m_timeRow->indexOf(m_transport) : 1;
    // Deletion waits for the event loop because this can run inside the old group's own triggered
    // signal, when a key press toggles playback and leads to a refresh.
    if (m_transport) m_transport->deleteLater();
    m_transport = new KelvarPhysicalButtonGroup(
        {{{},
          QStringLiteral("backward.end.fill"),
          QStringLiteral("Move the playhead to the project start."),
          {}},
         {{},
          playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
          playing ? QStringLiteral("Pause (Space)") : QStringLiteral("Play (Space)"),
          {}},
         {{},
          QStringLiteral("forward.end.fill"),
          QStringLiteral("Move the playhead to the project end."),
          {}}},
        controlHeight, this);
    m_transport->setFixedWidth(144);
    m_transport->setAccessibleName(QStringLiteral("Transport"));
    m_transport->key(0)->setAccessibleName(QStringLiteral("Jump to start"));
    m_transport->key(1)->setAccessibleName(playing ? QStringLiteral("Pause")
                                                   : QStringLiteral("Play"));
    m_transport->key(2)->setAccessibleName(QStringLiteral("Jump to end"));
    m_transport->setActive(1, playing);
    // The outer keys move the playhead to the project's in and out points, not to zero or the last
    // clip. The middle key does nothing when no togglePlayback was given.
    connect(m_transport, &KelvarPhysicalButtonGroup::triggered, this, [this](int index) {
        const TimelineProject& project = m_store.project();
        if (index == 0) {
            m_store.apply(TimelineEditOperation::SetPlayhead{project.inPoint});
        } else if (index == 2) {
            m_store.apply(TimelineEditOperation::SetPlayhead{project.outPoint});
        } else if (m_actions.togglePlayback) {
            m_actions.togglePlayback();
        }
    });
    m_timeRow->insertWidget(position, m_transport, 0, Qt::AlignVCenter);
    // Without this record refresh() would see a difference each time and rebuild the keys on every
    // call.
    m_shownPlaying = playing;
}

void TimelineTransportToolbar::refresh() {
    // Runs several times at every tick of playback, and setting a control lays it out and
    // repaints it even to the value it shows: each is set only when its value differs.
    const TimelineProject& project = m_store.project();
    // The picker shows one choice where the state has two fields, the interaction mode and the
    // split scope, so both are folded into one option first.
    const int tool = toolIndex(timelineBladeOption(m_state.interactionMode, m_state.splitScope));
    if (m_tools->selectedIndex() != tool) m_tools->setSelectedIndex(tool);
    const bool canUndo = !m_store.undoStack().empty();
    const bool canRedo = !m_store.redoStack().empty();
    if (m_history->isOptionEnabled(0) != canUndo) m_history->setOptionEnabled(0, canUndo);
    if (m_history->isOptionEnabled(1) != canRedo) m_history->setOptionEnabled(1, canRedo);
    // Compared with what the keys show, so a start and stop between two refreshes costs no
    // rebuild.
    if (m_state.isPlaying != m_shownPlaying) rebuildTransport();
    showPlayhead();
    if (m_length->time() != project.outPoint) m_length->setTime(project.outPoint);
    m_zoom->setValue(m_store.timelineScale());
    const QString scale = QString::fromStdString(timelineScaleLabel(m_store.timelineScale()));
    if (m_scaleLabel->text() != scale) m_scaleLabel->setText(scale);
    const int sidebar = editorSidebarMode(m_state) == EditorSidebarMode::ai ? 1 : 0;
    if (m_sidebar->selectedIndex() != sidebar) m_sidebar->setSelectedIndex(sidebar);
}

void TimelineTransportToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Narrower than the row at its full widths: the key groups give up their spare room and the
    // zoom slider shrinks, so the readouts keep their digits.
    // Measured while the groups are at their full widths.
    if (!m_compact) m_fullWidth = layout()->minimumSize().width();
    // While compact, m_fullWidth keeps its last full measurement. The compact minimum is smaller,
    // and comparing with that would switch the row back too early. If the full row needs 900, then
    // 899 turns compact on and 900 turns it off.
    const bool compact = width() < m_fullWidth;
    if (compact == m_compact) return;
    m_compact = compact;
    // The transport keys are not listed and keep their fixed width in both modes.
    const std::pair<QWidget*, int> groups[] = {{m_tools, 176}, {m_history, 96}, {m_sidebar, 96}};
    for (const auto& [group, full] : groups) {
        // Lowers only the minimum; the maximum set by setFixedWidth() stays, so a group can take
        // any width between the two. A hint of 80 lets the tools shrink from 176 to 80, while a
        // hint of 200 is capped at 176 so the minimum never passes the maximum.
        if (compact)
            group->setMinimumWidth(std::min(full, group->sizeHint().width()));
        else
            group->setFixedWidth(full);
    }
    // The full value repeats the constructor's minimum, so leaving compact mode restores the
    // starting layout.
    m_zoom->setMinimumWidth(compact ? 24 : 120);
    // Laid out again now, for the size this event brings.
    layout()->activate();
}

}  // namespace vexelo
