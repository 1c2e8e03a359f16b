/*
 * Builds the widgets of the Extensions tab: a column of cards that are created once, shown or
 * hidden as the project changes, and refilled with new bodies. A store change or a handled click
 * leads to `refresh()`, which asks the Qt-free functions what to show, builds each body and swaps
 * it in through `replaceBody()`. Clicks go to `m_inspector`, which edits the store or the view
 * state; clicks that may leave the project unchanged call `edited()` themselves afterwards. The
 * agent card is the exception to rebuilding: its widgets stay and just receive new values. The
 * helpers at the top supply the labels, chips, tiles and grids that the bodies are made of.
 */
#include "Vexelo/Editor/Features/IDE/Views/ActivityInspectorView.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarMenuButton.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Shared by the row's right margin and by its painting, so the space kept free and the symbol
// drawn there stay the same size.
constexpr int checkMarkSize = 12;

// The caption font with its size and weight replaced, so small texts keep the kit's family. The
// last argument changes nothing in the result; it marks the texts whose digits should line up.
QFont sizedFont(double points, QFont::Weight weight, bool monospacedDigits = false) {
    QFont font = kelvarCaptionFont();
    font.setPointSizeF(points);
    font.setWeight(weight);
    // The caption family's digits are already of one width.
    (void)monospacedDigits;
    return font;
}

QFont captionFont(QFont::Weight weight = QFont::Normal) {
    QFont font = kelvarCaptionFont();
    font.setWeight(weight);
    return font;
}

// `maxLines` picks the behaviour: 0 wraps without a limit, 1 stays on one line and may be cut, and
// a larger number wraps under a height cap. The colour is named as a palette member rather than
// passed as a value, so the caller needs no palette at hand.
QLabel* label(const QString& text, const QFont& font, QColor KelvarPalette::*color, QWidget* parent,
              int maxLines = 0) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    bindKelvarLabelColor(l, color);
    if (maxLines != 1) l->setWordWrap(true);
    // A one-line text is cut at the card's edge rather than widening the inspector.
    if (maxLines == 1) l->setMinimumWidth(1);
    // The cap is in pixels and clips without an ellipsis. With a line spacing of 14 and two lines
    // it is 14 * 2 + 2 = 30, so a third line is not seen.
    if (maxLines > 1) l->setMaximumHeight(QFontMetrics(font).lineSpacing() * maxLines + 2);
    return l;
}

// A capsule chip: the text in a small medium font on a faint fill.
class ActivityChip : public QWidget {
public:
    ActivityChip(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
        setFont(sizedFont(9, QFont::Medium));
        setAccessibleName(text);
        // Maximum lets a chip shrink below its hint but never grow past it, so spare width in a
        // line goes to the stretch after the chips.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Two points of slack: the advance is rounded and elision compares it exactly.
        return {metrics.horizontalAdvance(m_text) + 16, metrics.height() + 6};
    }
    // A chip may shrink to 120 pixels and no further, and a shorter one does not shrink at all: a
    // hint of 200 gives a minimum of 120, a hint of 80 gives 80. Long file names therefore get
    // elided instead of forcing the card wider.
    QSize minimumSizeHint() const override {
        const QSize hint = sizeHint();
        return {std::min(hint.width(), 120), hint.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& palette = kelvarTheme(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side puts the one-pixel outline on pixel centres and keeps it
        // inside the widget, where its outer half would otherwise be clipped.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(kelvarColorAtOpacity(palette.controlBorder, 0.24), 1));
        p.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.5));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(palette.textMuted);
        // The 12 is the sum of the 7 and 5 pixel insets of the text rectangle below. Change them
        // together, or the text is elided too early or cut without an ellipsis.
        const QString shown = QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, width() - 12);
        p.drawText(rect().adjusted(7, 0, -5, 0), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    QString m_text;
};

// A tile of the actions grid or the details grid: two lines on a framed rounded rectangle.
class ActivityTile : public QAbstractButton {
public:
    // `detail` swaps the roles of the two lines: an action tile stresses its title, a detail tile
    // mutes the name and stresses the value. The lines are child labels, so the button's own
    // painting covers the frame alone.
    ActivityTile(const QString& title, const QString& subtitle, bool detail, QWidget* parent)
        : QAbstractButton(parent), m_radius(detail ? 12 : 10) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(3);
        if (detail) {
            column->addWidget(
                label(title, sizedFont(9, QFont::DemiBold), &KelvarPalette::textMuted, this, 1));
            column->addWidget(label(subtitle, sizedFont(10, QFont::DemiBold),
                                    &KelvarPalette::textPrimary, this, 2));
        } else {
            column->addWidget(
                label(title, captionFont(QFont::DemiBold), &KelvarPalette::textPrimary, this, 1));
            QFont small = kelvarCaptionFont();
            small.setPointSizeF(small.pointSizeF() - 1);
            column->addWidget(label(subtitle, small, &KelvarPalette::textSecondary, this, 2));
        }
        // The button has no text of its own, as both lines live in child labels; without this name
        // a screen reader would find an unnamed button.
        setAccessibleName(title + QStringLiteral(": ") + subtitle);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Detail tiles only display a value, so the Tab key should not stop at them.
        if (detail) setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& palette = kelvarTheme(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // This opacity reaches the frame and its fill alone, because the child labels paint
        // themselves with their own painters.
        if (!isEnabled()) p.setOpacity(0.55);
        p.setPen(QPen(kelvarColorAtOpacity(palette.controlBorder, 0.35), 1));
        p.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.55));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    double m_radius;
};

// An empty list gives a line that holds nothing but its stretch and still takes a slot in the
// column, so callers check for chips first.
QWidget* chipLine(const std::vector<std::string>& chips, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const std::string& chip : chips) layout->addWidget(new ActivityChip(qText(chip), line));
    layout->addStretch(1);
    return line;
}

// The time and the title of a row.
QWidget* rowTitleLine(double time, const QString& title, bool selected, QWidget* parent,
                      const QString& mark = {}) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label(qText(formatPlayheadTime(time)), sizedFont(10, QFont::DemiBold, true),
                            selected ? &KelvarPalette::textPrimary : &KelvarPalette::textSecondary,
                            line, 1));
    QLabel* titleLabel =
        label(title, captionFont(QFont::DemiBold), &KelvarPalette::textPrimary, line, 1);
    // Ignored takes the title's own length out of the layout: it gets whatever width the time and
    // the mark leave over. A long title is cut there and does not push the mark out of the row.
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(titleLabel, 1);
    // Since the title takes all the stretch, the mark ends up at the right edge. Without a mark no
    // label is added, which avoids an empty gap there.
    if (!mark.isEmpty())
        layout->addWidget(
            label(mark, sizedFont(8, QFont::DemiBold), &KelvarPalette::warning, line, 1));
    return line;
}

// "12 captured" and its caption, on one line.
QWidget* countLine(std::size_t count, const char* caption, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(label(qText(capturedCountText(count)), captionFont(QFont::DemiBold),
                            &KelvarPalette::textPrimary, line, 1));
    layout->addWidget(
        label(QString::fromUtf8(caption), captionFont(), &KelvarPalette::textSecondary, line, 1));
    layout->addStretch(1);
    return line;
}

// The layout installed here is a QVBoxLayout, and callers rely on that: they cast `layout()` back
// to it to call `addLayout`, which the QLayout base does not offer. Using another layout here
// would break those casts.
QWidget* column(QWidget* parent, int spacing) {
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return body;
}

InspectorCardChrome* makeCard(const QString& title, QWidget* parent) {
    auto* card = new InspectorCardChrome(9, parent);
    card->setAccessibleName(title);
    card->setObjectName(title);
    // The header goes in first and stays for the card's lifetime; bodies are appended after it, so
    // replacing one leaves the title alone.
    card->contentLayout()->addWidget(inspectorCardHeader(title, std::nullopt, card));
    return card;
}

constexpr int gridSpacing = 8;
constexpr int actionTileMinimumWidth = 132;
constexpr int detailChipMinimumWidth = 140;
// The content padding of both sides, taken off the tab's width to get the room a grid has inside
// its card.
constexpr int cardInset = 2 * InspectorCardChrome::contentPadding;

// As many columns of at least `minimum` as the width holds, one at least.
int gridColumns(int width, int minimum) {
    // n tiles need n * minimum + (n - 1) * spacing, so adding one spacing to the room makes the
    // division exact. With 272 pixels of room and a minimum of 132 it is 280 / 140 = 2 columns;
    // with 271 it is 279 / 140 = 1. The floor of one also covers a very narrow tab and keeps
    // `addToGrid()` from dividing by zero.
    return std::max(1, (width - cardInset + gridSpacing) / (minimum + gridSpacing));
}

// Fills row by row, taking the number of tiles already there as the next position: with two
// columns the sixth tile has n = 5 and lands in row 2, column 1. All tiles of a grid must be added
// this way and with the same column count, or cells collide.
void addToGrid(QGridLayout* grid, QWidget* tile, int columns) {
    const int n = grid->count();
    grid->addWidget(tile, n / columns, n % columns);
}

}  // namespace

// The selection is given at construction, and the view shows a new one by building new rows. A
// selected row widens its right margin to 10 + 12 + 10 = 32 pixels, so that no text runs under the
// check mark.
ActivityRowButton::ActivityRowButton(bool selected, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 9, 10 + (selected ? checkMarkSize + 10 : 0), 9);
    layout->setSpacing(4);
    m_content = layout;
    // Selection follows the project and the tab state, not the button's own checked state, so a
    // click must not toggle anything here.
    setCheckable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize ActivityRowButton::sizeHint() const {
    return layout()->sizeHint();
}
QSize ActivityRowButton::minimumSizeHint() const {
    return layout()->minimumSize();
}

void ActivityRowButton::paintEvent(QPaintEvent*) {
    const KelvarPalette& palette = kelvarTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        p.setPen(QPen(kelvarColorAtOpacity(palette.focusRing, 0.45), 1));
        p.setBrush(kelvarColorAtOpacity(palette.controlActiveSoft, 0.32));
    } else {
        p.setPen(QPen(kelvarColorAtOpacity(palette.controlBorder, 0.28), 1));
        p.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.42));
    }
    p.drawRoundedRect(r, 10, 10);
    // Matches the margin reserved in the constructor: in a row 300 wide the mark spans 278 to 290,
    // and the content ends at 268.
    if (m_selected)
        paintKelvarSymbol(p, QRectF(width() - 10 - checkMarkSize, 9, checkMarkSize, checkMarkSize),
                          QStringLiteral("checkmark.circle.fill"), palette.focusRing);
    if (hasFocus()) {
        p.setPen(QPen(palette.focusRing, 1.5));
        p.setBrush(Qt::NoBrush);
        // The focus ring lies one pixel inside the border, with the radius reduced by the same
        // amount so the two curves stay parallel. It is drawn last and in addition to the selected
        // look, since a row can be both.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 9, 9);
    }
}

ActivityInspectorView::ActivityInspectorView(TimelineEditorStore& store, ActivityTabState& state,
                                             std::function<void(InspectorTab)> showTab,
                                             ActivityInspector::ScreenClipAt screenClipAt,
                                             QWidget* parent)
    : QWidget(parent),
      m_inspector(store, state, std::move(showTab), std::move(screenClipAt)),
      m_agentDrag(store) {
    setAccessibleName(QStringLiteral("Extensions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* unavailable = new InspectorCardChrome(9, this);
    unavailable->setObjectName(QStringLiteral("Extension Activity"));
    unavailable->setAccessibleName(QStringLiteral("Extension Activity"));
    unavailable->contentLayout()->addWidget(inspectorCardHeader(
        QStringLiteral("Extension Activity"),
        QStringLiteral("No editor or browser activity captured."), unavailable));
    m_unavailable = unavailable;
    layout->addWidget(m_unavailable);

    m_editorEvents = makeCard(QStringLiteral("Editor Events"), this);
    m_editorActivity = makeCard(QStringLiteral("Editor Activity"), this);
    m_browser = makeCard(QStringLiteral("Browser Events"), this);
    m_agent = makeCard(QStringLiteral("Agent Session"), this);
    for (QWidget* card :
         {static_cast<QWidget*>(m_editorEvents), static_cast<QWidget*>(m_editorActivity),
          static_cast<QWidget*>(m_browser), static_cast<QWidget*>(m_agent)})
        layout->addWidget(card);
    layout->addStretch(1);

    // The agent card keeps its widgets, so a drag of its slider survives the refresh it causes.
    auto* agentBody = column(m_agent, 10);
    auto* summary = new QHBoxLayout;
    summary->setSpacing(8);
    m_agentCount =
        label({}, captionFont(QFont::DemiBold), &KelvarPalette::textPrimary, agentBody, 1);
    m_agentOffset = label({}, sizedFont(kelvarCaptionFont().pointSizeF(), QFont::Normal, true),
                          &KelvarPalette::textSecondary, agentBody, 1);
    summary->addWidget(m_agentCount);
    summary->addStretch(1);
    summary->addWidget(m_agentOffset);
    agentBody->layout()->addItem(summary);
    m_agentSlider = new KelvarSlider(agentClockOffsetMinimum, agentClockOffsetMaximum,
                                     KelvarControlSize::small, agentBody);
    m_agentSlider->setAccessibleName(QStringLiteral("Agent clock offset"));
    agentBody->layout()->addWidget(m_agentSlider);
    agentBody->layout()->addWidget(
        makeKelvarCaption(QStringLiteral("Adjust transcript alignment against the recording."),
                          &KelvarPalette::textSecondary, agentBody));
    m_agentError = makeKelvarCaption({}, &KelvarPalette::warning, agentBody);
    m_agentError->setAccessibleName(QStringLiteral("Agent session file error"));
    agentBody->layout()->addWidget(m_agentError);
    m_agent->contentLayout()->addWidget(agentBody);
    // Every value change of a drag falls between these two calls, so the drag object knows where
    // the run of edits starts and stops.
    connect(m_agentSlider, &KelvarSlider::dragStarted, this, [this] { m_agentDrag.begin(); });
    connect(m_agentSlider, &KelvarSlider::dragEnded, this, [this] { m_agentDrag.end(); });
    connect(m_agentSlider, &KelvarSlider::valueChanged, this, [this](double value) {
        // Snaps the slider's free value to the nearest step: 1.23 / 0.05 is 24.6, rounds to 25 and
        // gives 1.25.
        const double stepped = std::round(value / agentClockOffsetStep) * agentClockOffsetStep;
        // Moving within one step sends no edit: with 1.25 in the project, 1.26 rounds back to 1.25
        // and ends here. Without the check each small movement of the mouse would write the same
        // offset to the store again.
        if (stepped == m_inspector.store().project().agentClockOffset) return;
        m_inspector.setAgentClockOffset(stepped);
    });

    m_subscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        // A moving playhead changes nothing these cards show, and reacting to it would rebuild
        // every row at each step. Even the split action depends on the event's own time, not on
        // the playhead.
        if (changes.contains(TimelineEditorStoreProperty::project) &&
            !changes.isPlayheadMoveAlone())
            refresh();
        else if (changes.contains(TimelineEditorStoreProperty::agentSessionError))
            refreshAgentCard();
    });
    // The first fill; until now the cards hold just their headers, and later calls come from
    // changes and clicks.
    refresh();
}

ActivityInspectorView::~ActivityInspectorView() = default;

// Like the four accessors below, gives null while the card is not offered. `isHidden()` reads the
// card's own flag, so the answer is right even before the window is on screen, when `isVisible()`
// would still be false.
QWidget* ActivityInspectorView::unavailableCard() const {
    return m_unavailable->isHidden() ? nullptr : m_unavailable;
}
QWidget* ActivityInspectorView::editorEventsCard() const {
    return m_editorEvents->isHidden() ? nullptr : m_editorEvents;
}
QWidget* ActivityInspectorView::editorActivityCard() const {
    return m_editorActivity->isHidden() ? nullptr : m_editorActivity;
}
QWidget* ActivityInspectorView::browserEventsCard() const {
    return m_browser->isHidden() ? nullptr : m_browser;
}
QWidget* ActivityInspectorView::agentSessionCard() const {
    return m_agent->isHidden() ? nullptr : m_agent;
}

// `body` is a reference to the view's member and ends up pointing at `made`, or null when the card
// has nothing to show. The new body is added before the old one goes, so the focus has somewhere
// to move.
void ActivityInspectorView::replaceBody(InspectorCardChrome* card, QWidget*& body, QWidget* made) {
    // The old body may hold the button whose click led here: it goes once the click is done.
    if (made) card->contentLayout()->addWidget(made);
    if (body) {
        // Focus stays on the same control of the new body, so the inspector does not scroll
        // away to whatever takes it next.
        QWidget* focused = QApplication::focusWidget();
        // The control is matched by object name, which is why rows are named by their index in the
        // project's list: the focus on "ideEvent7" finds the same event again even if its position
        // on screen changed. Controls without a name lose the focus.
        if (made && focused && body->isAncestorOf(focused) && !focused->objectName().isEmpty())
            if (auto* same = made->findChild<QWidget*>(focused->objectName())) same->setFocus();
        // Deletion waits for the event loop, so the old body is hidden at once; otherwise both
        // bodies would take up room in the card until then.
        body->hide();
        body->deleteLater();
    }
    body = made;
}

// Called after clicks that may change view state alone, about which the store sends nothing. If
// the store did report a change, the bodies are simply built twice, and the clicked button still
// lives until its handler has returned.
void ActivityInspectorView::edited() {
    refresh();
}

void ActivityInspectorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // These must be the same widths and minimums that `buildEditorActivityBody()` uses for its
    // grids, or a change in its column count would go unnoticed here.
    const std::pair columns{gridColumns(width(), actionTileMinimumWidth),
                            gridColumns(width(), detailChipMinimumWidth)};
    // Resizing sends many events, but the grids change just when a column more or less fits; the
    // rebuild is limited to those moments.
    if (columns == m_gridColumns) return;
    m_gridColumns = columns;
    // Only the selected event's grids depend on the width.
    if (!m_editorActivityBody) return;
    if (const auto selected =
            selectedIDEEventIndex(m_inspector.store().project(), m_inspector.state()))
        replaceBody(m_editorActivity, m_editorActivityBody, buildEditorActivityBody(*selected));
}

// Visibility is set for all cards first, then each body is rebuilt from the current project. A
// card that is not offered gets a null body, which drops its old rows and the indices their
// handlers hold.
void ActivityInspectorView::refresh() {
    const TimelineProject& project = m_inspector.store().project();
    const ActivityCards cards = activityCards(project, m_inspector.state());
    m_unavailable->setHidden(!cards.unavailable);
    m_editorEvents->setHidden(!cards.editorEvents);
    m_editorActivity->setHidden(!cards.editorActivity);
    m_browser->setHidden(!cards.browserEvents);
    m_agent->setHidden(!cards.agentSession);
    replaceBody(m_editorEvents, m_editorEventsBody,
                cards.editorEvents ? buildEditorEventsBody() : nullptr);
    const std::optional<std::size_t> selected =
        cards.editorActivity ? selectedIDEEventIndex(project, m_inspector.state()) : std::nullopt;
    replaceBody(m_editorActivity, m_editorActivityBody,
                selected ? buildEditorActivityBody(*selected) : nullptr);
    replaceBody(m_browser, m_browserBody, cards.browserEvents ? buildBrowserBody() : nullptr);
    // While hidden the card may show old values; it is filled again here as soon as it is offered.
    if (cards.agentSession) refreshAgentCard();
}

QWidget* ActivityInspectorView::buildEditorEventsBody() {
    const TimelineProject& project = m_inspector.store().project();
    const ActivityTabState& state = m_inspector.state();
    QWidget* body = column(m_editorEvents, 10);
    // Counts the whole list, not the rows below: with 200 events it says 200 while at most 13 rows
    // follow, the recent 12 and a selected older one.
    body->layout()->addWidget(countLine(project.ideEvents.size(), "Recent editor activity", body));
    const std::vector<IDEEventListSection> sections =
        ideEventSections(recentIDEEvents(project, state));
    if (sections.empty()) {
        body->layout()->addWidget(makeKelvarCaption(QStringLiteral("No editor activity yet."),
                                                    &KelvarPalette::textSecondary, body));
        return body;
    }
    const std::optional<std::size_t> selected = selectedIDEEventIndex(project, state);
    QWidget* list = column(body, 8);
    for (const IDEEventListSection& section : sections) {
        // A collapsed section keeps its header, count and bulk actions; just its rows are not
        // built.
        const bool collapsed = state.collapsedSectionIDs.contains(section.id);
        QWidget* sectionView = column(list, 6);
        sectionView->setObjectName(qText(section.id));
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        auto* toggle = new QToolButton(sectionView);
        toggle->setAutoRaise(true);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setIcon(kelvarSymbolIcon(
            collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
            kelvarTheme(this).textSecondary, 10));
        toggle->setText(qText(section.title) + QStringLiteral("  ") +
                        qText(ideSectionCountText(section.events.size())));
        toggle->setFont(captionFont(QFont::DemiBold));
        toggle->setAccessibleName(qText(section.title) + QStringLiteral(" section"));
        toggle->setObjectName(qText(section.id) + QStringLiteral("Toggle"));
        toggle->setMinimumWidth(1);
        // The handler outlives `sections`, which is local to this call, so it needs its own copy
        // of the id.
        const std::string id = section.id;
        connect(toggle, &QToolButton::clicked, this, [this, id] {
            m_inspector.toggleSectionCollapsed(id);
            edited();
        });
        header->addWidget(toggle);
        header->addStretch(1);
        // Built from the section's shown events, so a bulk action covers the recent rows and not
        // the project's whole list. It also works while the section is collapsed.
        const IDEBulkActions bulk = ideBulkActions(section);
        if (bulk.offered()) {
            auto* menuButton = new KelvarMenuButton(sectionView);
            menuButton->setText(QStringLiteral("Bulk Actions"));
            menuButton->setIcon(kelvarSymbolIcon(QStringLiteral("ellipsis.circle"),
                                                 kelvarTheme(this).textSecondary, 11));
            menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The mini control size: the section's title keeps its room.
            menuButton->setFont(sizedFont(9, QFont::Normal));
            menuButton->setPopupMode(QToolButton::InstantPopup);
            menuButton->setAccessibleName(QStringLiteral("Bulk Actions for ") +
                                          qText(section.title));
            menuButton->setObjectName(qText(section.id) + QStringLiteral("BulkActions"));
            // QToolButton does not take ownership in `setMenu`; the parent given here is what
            // deletes the menu along with the button.
            auto* menu = new QMenu(menuButton);
            if (!bulk.zoomCues.empty()) {
                // The action carries its own copy of the events, so it works on exactly the ones
                // its title counted.
                const auto events = bulk.zoomCues;
                menu->addAction(qText(bulkZoomCueTitle(events.size())), this,
                                [this, events] { m_inspector.addBulkZoomCues(events); });
            }
            if (!bulk.codeNotes.empty()) {
                const auto events = bulk.codeNotes;
                menu->addAction(qText(bulkCodeNoteTitle(events.size())), this,
                                [this, events] { m_inspector.addBulkCodeNotes(events); });
            }
            menuButton->setMenu(menu);
            header->addWidget(menuButton);
        }
        static_cast<QVBoxLayout*>(sectionView->layout())->addLayout(header);
        if (!collapsed) {
            for (const IndexedIDEEvent& row : section.events) {
                // Compares with the event's index in the project's list, not its place in the
                // section. An empty selection equals no index, so then no row is marked.
                const bool isSelected = selected == row.first;
                auto* button = new ActivityRowButton(isSelected, sectionView);
                const IDERecordedEventPayload& e = row.second;
                button->contentLayout()->addWidget(
                    rowTitleLine(e.t, qText(e.title()), isSelected, button));
                button->contentLayout()->addWidget(label(qText(e.detailSummary()), captionFont(),
                                                         &KelvarPalette::textSecondary, button, 2));
                const std::vector<std::string> chips = ideEventRowChips(e);
                if (!chips.empty()) button->contentLayout()->addWidget(chipLine(chips, button));
                button->setAccessibleName(qText(formatPlayheadTime(e.t)) + QStringLiteral(" ") +
                                          qText(e.title()));
                button->setObjectName(QStringLiteral("ideEvent%1").arg(row.first));
                const std::size_t index = row.first;
                connect(button, &QAbstractButton::clicked, this, [this, index] {
                    m_inspector.jumpToIDEEvent(index);
                    // Two events with one signature change nothing in the project.
                    edited();
                });
                sectionView->layout()->addWidget(button);
            }
        }
        list->layout()->addWidget(sectionView);
    }
    body->layout()->addWidget(list);
    return body;
}

// The index must lie inside the project's list, as nothing here checks it; both callers pass what
// `selectedIDEEventIndex()` has just returned. The handlers keep this index, which stays right
// because a change of the project rebuilds the body.
QWidget* ActivityInspectorView::buildEditorActivityBody(std::size_t index) {
    const IDERecordedEventPayload e = m_inspector.store().project().ideEvents[index];
    QWidget* body = column(m_editorActivity, 12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QFont subheadline = kelvarSubheadlineFont();
    subheadline.setWeight(QFont::DemiBold);
    texts->addWidget(label(qText(e.title()), subheadline, &KelvarPalette::textPrimary, body));
    texts->addWidget(
        label(qText(e.detailSummary()), captionFont(), &KelvarPalette::textSecondary, body));
    header->addLayout(texts, 1);
    auto* jump = new QPushButton(QStringLiteral("Jump to Event"), body);
    jump->setAccessibleName(QStringLiteral("Jump to Event"));
    jump->setObjectName(QStringLiteral("jumpToEvent"));
    applyKelvarSecondaryButtonLook(jump);
    jump->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The kit's flat look draws its title at 13 pixels, with padding on both sides.
    QFont lookFont = QApplication::font();
    lookFont.setPixelSize(13);
    // The button's width is fixed to its hint, which may be measured in another font than the one
    // drawn; this minimum makes room for the real text, with 36 pixels on top for the padding.
    jump->setMinimumWidth(QFontMetrics(lookFont).horizontalAdvance(jump->text()) + 36);
    connect(jump, &QPushButton::clicked, this, [this, index] {
        m_inspector.jumpToIDEEvent(index);
        edited();
    });
    header->addWidget(jump, 0, Qt::AlignTop);
    static_cast<QVBoxLayout*>(body->layout())->addLayout(header);

    if (e.file && !e.file->empty()) {
        QFont mono = captionFont();
        // The hint lets Qt choose another fixed-width font where no family of that name exists.
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        QLabel* path = label(qText(*e.file), mono, &KelvarPalette::textMuted, body, 2);
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        path->setAccessibleName(QStringLiteral("File path"));
        body->layout()->addWidget(path);
    }

    QWidget* actions = column(body, 8);
    actions->layout()->addWidget(label(QStringLiteral("Actions"), captionFont(QFont::DemiBold),
                                       &KelvarPalette::textSecondary, actions, 1));
    // Asks for the clip at the event's time, not at the playhead, so the offered actions depend on
    // the event alone.
    const std::vector<IDEInspectorAction> list =
        ideInspectorActions(e, m_inspector.screenClipPlaysAt(e.t));
    if (list.empty()) {
        actions->layout()->addWidget(
            makeKelvarCaption(QStringLiteral("No actions available for this event."),
                              &KelvarPalette::textSecondary, actions));
    } else {
        auto* grid = new QGridLayout;
        grid->setSpacing(gridSpacing);
        for (const IDEInspectorAction& action : list) {
            auto* tile =
                new ActivityTile(qText(action.title), qText(action.subtitle), false, actions);
            tile->setObjectName(qText(action.id));
            tile->setEnabled(action.isEnabled);
            const std::string id = action.id;
            // No `edited()` here: what an action changes in the project comes back through the
            // store subscription.
            connect(tile, &QAbstractButton::clicked, this,
                    [this, id, index] { m_inspector.performAction(id, index); });
            addToGrid(grid, tile, gridColumns(width(), actionTileMinimumWidth));
        }
        static_cast<QVBoxLayout*>(actions->layout())->addLayout(grid);
    }
    body->layout()->addWidget(actions);

    auto* details = new QGridLayout;
    details->setSpacing(gridSpacing);
    for (const auto& [name, value] : e.detailRows()) {
        auto* chip = new ActivityTile(qText(name), qText(value), true, body);
        // The tile is a button by type but has nothing to run, so it is disabled, which also gives
        // it the fainter frame.
        chip->setEnabled(false);
        addToGrid(details, chip, gridColumns(width(), detailChipMinimumWidth));
    }
    static_cast<QVBoxLayout*>(body->layout())->addLayout(details);
    return body;
}

// Works like the editor list but without sections: one flat run of at most 15 rows, the recent 14
// and a selected older one, under a count of all captured events.
QWidget* ActivityInspectorView::buildBrowserBody() {
    const TimelineProject& project = m_inspector.store().project();
    const ActivityTabState& state = m_inspector.state();
    QWidget* body = column(m_browser, 10);
    body->layout()->addWidget(
        countLine(project.browserEvents.size(), "Recent page activity", body));
    const std::vector<IndexedBrowserEvent> rows = recentBrowserEvents(project, state);
    if (rows.empty()) {
        body->layout()->addWidget(makeKelvarCaption(QStringLiteral("No browser activity yet."),
                                                    &KelvarPalette::textSecondary, body));
        return body;
    }
    QWidget* list = column(body, 8);
    for (const auto& [index, e] : rows) {
        const bool isSelected = state.selectedBrowserEventIndex == index;
        auto* button = new ActivityRowButton(isSelected, list);
        // A missing time is shown as 0, the same value the list is sorted by, so such rows stand
        // at the top with a time that fits their place.
        const double t = e.t.value_or(0);
        button->contentLayout()->addWidget(
            rowTitleLine(t, qText(browserEventCategoryTitle(e)), isSelected, button,
                         e.hasSensitivePrivacyFlags() ? QStringLiteral("Sensitive") : QString()));
        button->contentLayout()->addWidget(label(qText(e.displayTitle()),
                                                 captionFont(QFont::DemiBold),
                                                 &KelvarPalette::textPrimary, button, 1));
        button->contentLayout()->addWidget(label(qText(e.detailSummary()), captionFont(),
                                                 &KelvarPalette::textSecondary, button, 2));
        if (auto origin = browserOriginChip(e))
            button->contentLayout()->addWidget(chipLine({*origin}, button));
        button->setAccessibleName(qText(formatPlayheadTime(t)) + QStringLiteral(" ") +
                                  qText(e.displayTitle()));
        button->setObjectName(QStringLiteral("browserEvent%1").arg(index));
        // A plain copy for the handler: C++17 does not let a lambda capture a structured binding,
        // and `rows` is gone by the time of the click.
        const std::size_t picked = index;
        connect(button, &QAbstractButton::clicked, this, [this, picked] {
            m_inspector.selectBrowserEvent(picked);
            // The playhead alone moves: the rows show the new selection from here.
            edited();
        });
        list->layout()->addWidget(button);
    }
    body->layout()->addWidget(list);
    return body;
}

void ActivityInspectorView::refreshAgentCard() {
    const TimelineProject& project = m_inspector.store().project();
    m_agentCount->setText(qText(agentEventCountText(project.agentEvents.size())));
    m_agentOffset->setText(qText(agentClockOffsetText(project.agentClockOffset)));
    // During a drag the handle stays where the hand put it, for instance at 1.23, while the
    // project already holds the stepped 1.25. Writing that back would make the handle jump under
    // the mouse.
    if (!m_agentSlider->isDragging()) m_agentSlider->setValue(project.agentClockOffset);
    const std::optional<std::string>& error = m_inspector.store().agentSessionError();
    m_agentError->setText(error ? QStringLiteral("Could not update the agent session file: ") +
                                      qText(*error)
                                : QString());
    // Hidden without an error, so the empty caption takes no room below the slider.
    m_agentError->setVisible(error.has_value());
}

}  // namespace vexelo
