/*
 * Draws the Info tab and keeps it in step with the project. A project change runs
 * ClipInfoInspectorView::refresh(), which updates the recording rows, the baked cursor note and
 * the part for the selected clip. The speed card remembers its clip by id; its controls send edits
 * to the store, and the stored result comes back to them through refresh(). Rows and clip part are
 * replaced only when their content or identity changes, so a control stays alive through the edits
 * it makes itself.
 */
#include "Vexelo/Editor/Features/Info/Views/ClipInfoInspectorView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QFont captionFont(QFont::Weight weight) {
    QFont font = kelvarCaptionFont();
    font.setWeight(weight);
    return font;
}

// A card that says why something is not available: its title and a wrapping message.
InspectorCardChrome* noteCard(std::string_view title, std::string_view message, QWidget* parent) {
    auto* card = new InspectorCardChrome(9, parent);
    card->contentLayout()->addWidget(inspectorCardHeader(qText(title), std::nullopt, card));
    QLabel* text = makeKelvarCaption(qText(message), &KelvarPalette::textSecondary, card);
    text->setObjectName(QStringLiteral("message"));
    card->contentLayout()->addWidget(text);
    return card;
}

// The label keeps its natural width and the value takes the rest of the line, wrapping when it is
// long. Both are aligned to the top, so the label stays beside the value's first line.
QWidget* detailRow(const RecordingDetailRow& row, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(qText(row.label));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new QLabel(qText(row.label), line);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(kelvarCaptionFont());
    bindKelvarLabelColor(label, &KelvarPalette::textSecondary);
    layout->addWidget(label, 0, Qt::AlignTop);
    auto* value = new QLabel(qText(row.value), line);
    value->setObjectName(QStringLiteral("value"));
    value->setFont(captionFont(QFont::Medium));
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bindKelvarLabelColor(value, &KelvarPalette::textPrimary);
    layout->addWidget(value, 1, Qt::AlignTop);
    return line;
}

// A preset's button: its label with 8 points of room each side, which it gives up before the
// label is cut when the inspector is narrow; filled while selected, always outlined.
class PresetButton : public QAbstractButton {
public:
    PresetButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
    }
    // For a label 30 wide the hint is 46 and the minimum 34: a tight row can take 12 from the
    // button and still leave 2 on each side of the text.
    QSize sizeHint() const override { return withRoom(16); }
    QSize minimumSizeHint() const override { return withRoom(4); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& palette = kelvarTheme(this);
        // Set by ClipSpeedCardView::refresh(). Until then the property does not exist and reads as
        // false.
        const bool selected = property("selected").toBool();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Inset by half the 0.5 pen width, so the outline lies wholly inside the widget and is not
        // clipped at its edges.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
        // Filled before the outline is drawn, so that the fill does not cover the inner half of
        // the line.
        if (selected) painter.fillPath(shape, kelvarColorAtOpacity(palette.controlActiveSoft, 0.6));
        painter.setPen(QPen(kelvarColorAtOpacity(palette.controlBorder, 0.3), 0.5));
        painter.drawPath(shape);
        painter.setPen(selected ? palette.textPrimary : palette.textSecondary);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Measured in the button's current font, so the width follows when refresh() switches the
    // label between medium and bold.
    QSize withRoom(int room) const {
        return {fontMetrics().horizontalAdvance(text()) + room, fontMetrics().height() + 8};
    }
};

}  // namespace

// The clip and track are read only while the card is built. The view keeps the clip's id alone and
// looks the clip up again for each refresh, so the references need not stay valid after
// construction.
ClipSpeedCardView::ClipSpeedCardView(TimelineEditorStore& store,
                                     InspectorDisclosureSectionSet& openSections,
                                     const TimelineTrackClip& clip, const TimelineTrack& track,
                                     QWidget* parent)
    : QWidget(parent), m_store(store), m_clipID(clip.id) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The rows' widgets are this view's own, which refresh() shows.
    const auto maker = [this](QWidget* (ClipSpeedCardView::*make)(QWidget*)) {
        // Each maker builds its row under the parent it is given and stores the controls in this
        // view's members. It is meant to run once per view: makePresetsRow() appends to m_presets,
        // whose indexes must match clipSpeedCardPresets.
        return std::make_shared<InspectorWidgetMaker>([this, make](QWidget* p) {
            return InspectorCustomRowView{.widget = (this->*make)(p)};
        });
    };
    // The Info tab refreshes the card after each change of the project.
    m_card = new InspectorCardView(
        clipSpeedCard(track, {.speed = maker(&ClipSpeedCardView::makeSpeedRow),
                              .presets = maker(&ClipSpeedCardView::makePresetsRow),
                              .ripple = maker(&ClipSpeedCardView::makeRippleRow)}),
        store, openSections, [] {}, this);
    layout->addWidget(m_card);
    // The makers leave the controls without the clip's values. This call fills them in and uses
    // m_speed and m_ripple unchecked, so the rows must exist by now.
    refresh();
}

ClipSpeedCardView::~ClipSpeedCardView() = default;

// The slider works in log10 units throughout: its range, the values it reports and the position
// refresh() gives it. The speed itself appears only as the text passed along with that position.
QWidget* ClipSpeedCardView::makeSpeedRow(QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(qText(clip_speed_row::speed));
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QString label = qText(clip_speed_row::speed);
    m_speed =
        new InspectorSliderRow(label, clipSpeedSliderMinimum, clipSpeedSliderMaximum,
                               QString::fromStdString(inspectorSliderHelpText("Speed")), widget);
    // A drag is one undo step however many speeds it passes through.
    m_speed->setEditGestureStore(m_store);
    line->addWidget(m_speed, 1);
    auto* reset = new ResetButton(widget);
    reset->setObjectName(QStringLiteral("resetSpeed"));
    reset->setAccessibleName(QStringLiteral("Reset Speed"));
    reset->setToolTip(QStringLiteral("Reset Speed"));
    line->addWidget(reset, 0, Qt::AlignVCenter);
    m_reset = reset;
    // Each reported value becomes an edit of the clip with this id, converted from log10 on the
    // way.
    connect(m_speed, &InspectorSliderRow::valueChanged, this,
            [this](double value) { applyClipSpeedFromSlider(m_store, m_clipID, value); });
    // 0 is the slider position of 1x and converts to exactly 1, so after a reset the 1x preset
    // matches as well.
    connect(reset, &QAbstractButton::clicked, this,
            [this] { applyClipSpeedFromSlider(m_store, m_clipID, 0); });
    return widget;
}

QWidget* ClipSpeedCardView::makePresetsRow(QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(qText(clip_speed_row::presets));
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    // The buttons are stored in the order of the table, because refresh() pairs them with the
    // presets by index.
    for (const ClipSpeedCardPreset& preset : clipSpeedCardPresets) {
        auto* button = new PresetButton(qText(preset.label), widget);
        button->setObjectName(qText(preset.label));
        button->setAccessibleName(QStringLiteral("Speed ") + qText(preset.label));
        button->setCursor(Qt::PointingHandCursor);
        // Reached with the Tab key, while a click does not take the focus from where it was.
        button->setFocusPolicy(Qt::TabFocus);
        // The seven share the row; what is left over widens them alike.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The preset's own number goes to the store without a trip through log10 and back, whose
        // rounding could miss the exact equality that selects the button.
        const double speed = preset.speed;
        connect(button, &QAbstractButton::clicked, this,
                [this, speed] { applyClipSpeed(m_store, m_clipID, speed); });
        line->addWidget(button);
        m_presets.push_back(button);
    }
    return widget;
}

// The toggle shows the project's setting and is not its owner: a click sends an edit, and
// refresh() sets the toggle from the stored value.
QWidget* ClipSpeedCardView::makeRippleRow(QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(qText(clip_speed_row::ripple));
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_ripple = new KelvarPhysicalSlideToggle(KelvarPhysicalSlideToggle::Size::small, widget);
    m_ripple->setObjectName(QStringLiteral("rippleToggle"));
    m_ripple->setAccessibleName(qText(rippleOnSpeedChangeTitle));
    m_ripple->setToolTip(QString::fromStdString(inspectorToggleHelpText(rippleOnSpeedChangeTitle)));
    line->addWidget(m_ripple, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_rippleTitle = new QLabel(qText(rippleOnSpeedChangeTitle), widget);
    m_rippleTitle->setObjectName(QStringLiteral("rippleTitle"));
    m_rippleTitle->setFont(captionFont(QFont::Medium));
    // Reads the setting when the colour is asked for instead of capturing it, so a later call does
    // not bring back the colour of an old state. refresh() sets the colour after an edit.
    bindKelvarLabelColor(m_rippleTitle, [this](const KelvarPalette& palette) {
        return m_store.project().rippleOnSpeedChange ? palette.physicalControlAccent
                                                     : palette.textPrimary;
    });
    texts->addWidget(m_rippleTitle);
    QLabel* description = makeKelvarCaption(qText(rippleOnSpeedChangeDescription),
                                            &KelvarPalette::textSecondary, widget);
    // Works on a copy of the caption's font and needs one sized in points, since pointSizeF() is
    // -1 for a font sized in pixels.
    QFont small = description->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    description->setFont(small);
    texts->addWidget(description);
    line->addLayout(texts, 1);
    connect(m_ripple, &KelvarPhysicalSlideToggle::clicked, this,
            [this](bool on) { setRippleOnSpeedChange(m_store, on); });
    return widget;
}

// Copies the stored state into the controls. For a speed of 2 the slider goes to about 0.301 with
// the text "2x", and the 2x button alone turns bold and filled.
void ClipSpeedCardView::refresh() {
    const TimelineProject& project = m_store.project();
    const std::optional<double> speed = clipSpeedOf(project, m_clipID);
    // The clip is gone from the project. The controls keep their last values, as there is nothing
    // to show in their place.
    if (!speed) return;
    m_speed->setDisplayedValue(clipSpeedSliderValue(*speed),
                               QString::fromStdString(clipSpeedValueText(*speed)));
    const KelvarPalette& palette = kelvarTheme(this);
    for (std::size_t i = 0; i < m_presets.size(); ++i) {
        const bool selected = isClipSpeedPresetSelected(*speed, clipSpeedCardPresets[i]);
        QAbstractButton* button = m_presets[i];
        // paintEvent() reads this property, but setting a dynamic property does not repaint a
        // widget by itself, hence the update() below.
        button->setProperty("selected", selected);
        button->setFont(captionFont(selected ? QFont::Bold : QFont::Medium));
        button->update();
    }
    const bool ripple = project.rippleOnSpeedChange;
    m_ripple->setOn(ripple);
    setKelvarLabelColor(m_rippleTitle,
                        ripple ? palette.physicalControlAccent : palette.textPrimary);
    m_card->refresh();
}

// Everything refresh() touches is built before the subscription is made, since its callback runs
// refresh() on this view.
ClipInfoInspectorView::ClipInfoInspectorView(TimelineEditorStore& store,
                                             InspectorDisclosureSectionSet& openSections,
                                             QWidget* parent)
    : QWidget(parent), m_store(store), m_openSections(openSections) {
    setAccessibleName(QStringLiteral("Info"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    m_recording = new InspectorCardChrome(9, this);
    m_recording->setObjectName(QStringLiteral("recording"));
    m_recording->contentLayout()->addWidget(
        inspectorCardHeader(qText(recordingCardTitle), std::nullopt, m_recording));
    m_detailRows = new QWidget(m_recording);
    auto* rows = new QVBoxLayout(m_detailRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    m_recording->contentLayout()->addWidget(m_detailRows);
    m_column->addWidget(m_recording);
    m_legacyNote = noteCard(legacyCursorNoteTitle, legacyCursorNoteMessage, this);
    m_legacyNote->setObjectName(QStringLiteral("legacyCursorNote"));
    m_column->addWidget(m_legacyNote);
    // Must stay the last item of the column: showClipPart() inserts at count() - 1 and counts on
    // the stretch being there. It also keeps the cards at the top when the tab is taller than they
    // are.
    m_column->addStretch(1);

    m_subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    // Fills the tab for the first time without waiting for a change in the project.
    refresh();
}

ClipInfoInspectorView::~ClipInfoInspectorView() = default;

// The pointers taken here lead into the project and are used only within this call. What outlasts
// it are copies: the row texts, the part's kind and the clip's id.
void ClipInfoInspectorView::refresh() {
    const TimelineProject& project = m_store.project();
    const TimelineMediaItem* primary = primaryMediaItem(project);
    // Null both when there is no primary recording and when it has no capture metadata; the rows
    // that need it are then left out.
    const TimelineMediaCaptureMetadata* capture =
        primary && primary->captureMetadata ? &*primary->captureMetadata : nullptr;
    showDetailRows(recordingDetailsRows(project, primary, capture));
    m_legacyNote->setVisible(project.sourceVideoHasBakedCursor);
    showClipPart(clipInfoPart(project));
}

void ClipInfoInspectorView::showDetailRows(const std::vector<RecordingDetailRow>& rows) {
    // Unchanged rows keep their labels, so text selected in a value survives unrelated edits. The
    // first call gets past this check, because the shown rows start empty and the new ones never
    // are.
    if (rows == m_shownRows) return;
    m_shownRows = rows;
    QLayout* layout = m_detailRows->layout();
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here. Deleting at once is fine for these labels, which send no edits, unlike the clip part
    // below.
    while (QLayoutItem* old = layout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    for (const RecordingDetailRow& row : rows) layout->addWidget(detailRow(row, m_detailRows));
}

std::vector<RecordingDetailRow> ClipInfoInspectorView::shownDetailRows() const {
    return m_shownRows;
}

// The cast holds because showClipPart() changes the kind and the widget together. The frame hold
// note is kept in the same pointer but is another type, so the kind has to be checked first.
ClipSpeedCardView* ClipInfoInspectorView::speedCard() const {
    return m_clipPartKind == ClipInfoPartKind::speedCard
               ? static_cast<ClipSpeedCardView*>(m_clipPart)
               : nullptr;
}

// A part is identified by its kind and clip id. If both match, the card is refreshed in place, so
// a slider being dragged is not destroyed by its own edit. If the same clip becomes a frame hold,
// the kind differs and the card gives way to the note.
void ClipInfoInspectorView::showClipPart(const ClipInfoPart& part) {
    // Empty when there is no part, so going from one selection without a part to another counts as
    // no change.
    const std::optional<Uuid> id =
        part.clip ? std::optional<Uuid>(part.clip->id) : std::optional<Uuid>();
    if (part.kind == m_clipPartKind && id == m_clipPartID) {
        if (ClipSpeedCardView* card = speedCard()) card->refresh();
        return;
    }
    // The old part may be the sender of the edit that changed the selection.
    if (m_clipPart) {
        // Hidden at once so that old and new are not seen together, and deleted only when control
        // is back in the event loop, after the sender's handler has returned.
        m_clipPart->hide();
        m_clipPart->deleteLater();
    }
    // All three are updated before the early return, so that speedCard() gives null once the part
    // is gone. The old widget may still sit hidden in the column, which does no harm to the
    // insertion: with card, note, old part and stretch the count is 4, and index 3 is still just
    // above the stretch.
    m_clipPart = nullptr;
    m_clipPartKind = part.kind;
    m_clipPartID = id;
    if (part.kind == ClipInfoPartKind::none) return;
    if (part.kind == ClipInfoPartKind::frameHoldNote) {
        m_clipPart = noteCard(clipSpeedCardTitle, frameHoldSpeedMessage, this);
        m_clipPart->setObjectName(QStringLiteral("frameHoldNote"));
    } else {
        // Both pointers are set for every kind but none, as clipInfoPart() fills them together.
        m_clipPart = new ClipSpeedCardView(m_store, m_openSections, *part.clip, *part.track, this);
        m_clipPart->setObjectName(QStringLiteral("clipSpeed"));
    }
    // The id has a value here, since the case without a clip has already returned. The key is made
    // from the clip's selection item, so a focus request for that clip can be matched to this
    // widget.
    setInspectorFocusKey(*m_clipPart, inspectorFocusKey(TimelineSelectionItem::clip(*id)));
    // Below the card and the note, above the stretch.
    m_column->insertWidget(m_column->count() - 1, m_clipPart);
    // At once, so that a focus request made in the same turn finds it.
    m_clipPart->show();
}

}  // namespace vexelo
