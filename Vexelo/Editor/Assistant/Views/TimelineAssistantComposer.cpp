/*
 * Builds the assistant's prompt composer and keeps it in step with the panel model. State flows
 * one way: refresh() reads the model's assistant state and sets text, rows, chips, buttons,
 * popover and file dialog from it. Input flows the other way: typing, keys, clicks and drops call
 * the model, and widgets built from its lists change at the next refresh. The m_refreshing flag
 * separates the two directions, so a change made by a refresh is not sent back as if the user had
 * made it. Rows and chips are rebuilt when their list differs from the one last shown.
 */
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantComposer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "Vexelo/Editor/Assistant/TimelineAssistantPanelModel.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanelText.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// A picture's usual name shows whole, and a chip with its symbol and remove button still fits the
// strip of the sidebar's panel.
constexpr int assistantAttachmentNameWidth = 220;

// The prompt grows with its text up to this many laid-out lines; beyond that its height stays put
// and the vertical scroll bar takes over.
constexpr int composerMaximumLines = 4;
// Used for both the popover's fixed width and the size hint of its rows, which subtract 24 for the
// popover's two 12 pixel margins: 260 - 24 leaves 236 for a row.
constexpr int toolsPopoverWidth = 260;

// The Tools button: the filter symbol, "Tools" and a chevron on a capsule.
class TimelineAssistantToolsButton : public QAbstractButton {
public:
    explicit TimelineAssistantToolsButton(QWidget* parent) : QAbstractButton(parent) {
        setAccessibleName(QStringLiteral("Tools"));
        setToolTip(QStringLiteral("Show assistant tools"));
        setFocusPolicy(Qt::TabFocus);
        new PointerCursorModifier(this, PointerCursorKind::pointingHand);
        // The size is measured once, here, with the caption font as it is at construction.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(assistantCaptionFont(QFont::DemiBold));
        // Left to right: margin 9, symbol 16, gap 6, text, gap 6, chevron 10, margin 9. A 30 pixel
        // text gives 86. paintEvent() repeats these offsets as literals, so a change here must be
        // made there too.
        return {9 + 16 + 6 + metrics.horizontalAdvance(QStringLiteral("Tools")) + 6 + 10 + 9,
                std::max(metrics.height(), 16) + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const KelvarPalette& theme = kelvarTheme(this);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kelvarColorAtOpacity(theme.surfacePrimary, 0.48));
        // A corner radius of half the height turns the rectangle into a capsule.
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        const QColor ink = theme.textSecondary;
        const double mid = height() / 2.0;
        paintKelvarSymbol(painter, QRectF(9, mid - 8, 16, 16),
                          QStringLiteral("line.3.horizontal.decrease.circle"), ink);
        // The font is set before measuring because fontMetrics() answers for the painter's current
        // font, and the chevron's place depends on that width.
        painter.setFont(assistantCaptionFont(QFont::DemiBold));
        painter.setPen(ink);
        const int textWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("Tools"));
        painter.drawText(QRect(9 + 16 + 6, 0, textWidth + 1, height()), Qt::AlignVCenter,
                         QStringLiteral("Tools"));
        paintKelvarSymbol(painter, QRectF(9 + 16 + 6 + textWidth + 6, mid - 5, 10, 10),
                          QStringLiteral("chevron.down"), ink);
    }
};

// The composer's box, which takes dropped picture files.
class TimelineAssistantComposerBox : public TimelineAssistantSurface {
public:
    // The callback gets all dropped URLs and returns whether it took at least one; that answer
    // decides whether the drop is accepted.
    TimelineAssistantComposerBox(std::function<bool(const QList<QUrl>&)> onDrop, QWidget* parent)
        : TimelineAssistantSurface(
              {13, &KelvarPalette::controlIdle, 1, &KelvarPalette::controlBorder, 0.45}, parent),
          m_onDrop(std::move(onDrop)) {
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Qt sends the later move and drop events only to a widget that accepted the enter event,
        // so a drag without a local file is turned away here.
        if (hasLocalFile(event->mimeData())) event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (hasLocalFile(event->mimeData())) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        // Acceptance follows what was really taken, not the earlier check of the drag.
        if (m_onDrop(event->mimeData()->urls())) event->acceptProposedAction();
    }

private:
    // Picture data that carries no file is refused: only files are attached.
    static bool hasLocalFile(const QMimeData* data) {
        if (!data->hasUrls()) return false;
        const QList<QUrl> urls = data->urls();
        // One local file is enough: a drag that mixes a file with a web link is let in, and
        // handleDroppedURLs() skips the link.
        return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
    }

    std::function<bool(const QList<QUrl>&)> m_onDrop;
};

// Turns the wheel's up and down into sideways scrolling of the attachment strip, which has no
// scroll bar of its own.
class TimelineAssistantSidewaysWheel : public QObject {
public:
    // The strip is the parent, so the filter lives exactly as long as the scroll area it points to
    // and nobody needs to keep a pointer to it.
    explicit TimelineAssistantSidewaysWheel(QScrollArea* strip) : QObject(strip), m_strip(strip) {
        // Wheel events reach a scroll area through its viewport, so the filter has to sit there
        // and not on the strip itself.
        strip->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        // A wheel or touchpad event that already has a sideways part is left to the scroll area's
        // own handling.
        if (delta.y() == 0 || delta.x() != 0) return false;
        QScrollBar* bar = m_strip->horizontalScrollBar();
        // A usual wheel notch is 120 units, which moves the strip by 60 pixels. Turning the wheel
        // up gives a positive delta and scrolls left; setValue() keeps the result within the bar's
        // range.
        bar->setValue(bar->value() - delta.y() / 2);
        // Consumes the event even at either end of the strip, so it doesn't go on to scroll
        // something around the composer.
        return true;
    }

private:
    QScrollArea* m_strip;
};

}  // namespace

TimelineAssistantCommandRow::TimelineAssistantCommandRow(
    TimelineAssistantCommandDefinition definition, int index, QWidget* parent)
    : QAbstractButton(parent), m_definition(std::move(definition)) {
    setAccessibleName(qText(m_definition.trigger));
    setAccessibleDescription(qText(m_definition.argumentHint));
    // A click on a row must not take the keyboard focus from the prompt, whose key handler moves
    // and accepts the highlight.
    setFocusPolicy(Qt::NoFocus);
    setProperty("assistantRowIndex", index);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new PointerCursorModifier(this, PointerCursorKind::pointingHand);
}

void TimelineAssistantCommandRow::setHighlighted(bool highlighted) {
    // refreshPopup() calls this for each row on every refresh; the test avoids repainting rows
    // whose state did not change.
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    update();
}

QSize TimelineAssistantCommandRow::sizeHint() const {
    const QFontMetrics caption(assistantCaptionFont(QFont::DemiBold));
    // The width is only a starting value, as the Expanding policy stretches the row across the
    // popup. The height leaves room for the symbol when the font is smaller than 16 pixels.
    return {200, std::max(caption.height(), 16) + 8};
}

void TimelineAssistantCommandRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    if (m_highlighted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kelvarColorAtOpacity(theme.focusRing, 0.16));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const double mid = height() / 2.0;
    paintKelvarSymbol(painter, QRectF(6, mid - 7, 16, 14), qText(m_definition.systemImage),
                      theme.focusRing);
    const QFont triggerFont = assistantCaptionFont(QFont::DemiBold);
    const QString trigger = qText(m_definition.trigger);
    const int triggerWidth = QFontMetrics(triggerFont).horizontalAdvance(trigger);
    painter.setFont(triggerFont);
    painter.setPen(theme.textPrimary);
    // x runs along the row: symbol margin, symbol and gap first, then the trigger. The trigger is
    // drawn whole; the hint takes what is left.
    int x = 6 + 16 + 8;
    painter.drawText(QRect(x, 0, triggerWidth + 1, height()), Qt::AlignVCenter, trigger);
    x += triggerWidth + 8;
    const QFont hintFont = assistantFont(10);
    painter.setFont(hintFont);
    painter.setPen(theme.textSecondary);
    // In a row 300 wide with a 60 pixel trigger, x is 30 + 60 + 8 = 98 and the hint gets 300 - 6 -
    // 98 = 196. A long trigger in a narrow row would make this negative, hence the floor of zero.
    const int room = std::max(0, width() - 6 - x);
    painter.drawText(
        QRect(x, 0, room, height()), Qt::AlignVCenter,
        QFontMetrics(hintFont).elidedText(qText(m_definition.argumentHint), Qt::ElideRight, room));
}

TimelineAssistantQuickActionRow::TimelineAssistantQuickActionRow(
    TimelineAssistantCommandDefinition definition, QWidget* parent)
    : QAbstractButton(parent), m_definition(std::move(definition)) {
    setAccessibleName(qText(m_definition.trigger));
    setAccessibleDescription(qText(m_definition.argumentHint));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new PointerCursorModifier(this, PointerCursorKind::pointingHand);
}

// Reserves one or two lines for the hint, judged by its width on a single line. With 260 - 24 - 16
// - 8 = 212 pixels for text, a 150 pixel hint gets one line and a 300 pixel hint two.
QSize TimelineAssistantQuickActionRow::sizeHint() const {
    const QFontMetrics caption(assistantCaptionFont(QFont::DemiBold));
    const QFontMetrics hint(assistantFont(10));
    const int hintWidth = std::max(1, toolsPopoverWidth - 24 - 16 - 8);
    const int hintLines =
        hint.horizontalAdvance(qText(m_definition.argumentHint)) > hintWidth ? 2 : 1;
    // Caption, a 1 pixel gap, the hint's lines and 2 spare pixels, in the order paintEvent()
    // stacks them. Caption height 14 and two lines of 12 give 14 + 1 + 24 + 2 = 41.
    return {toolsPopoverWidth - 24, caption.height() + 1 + hintLines * hint.lineSpacing() + 2};
}

void TimelineAssistantQuickActionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    // Hover is read at paint time; the row keeps no highlight state of its own.
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kelvarColorAtOpacity(theme.focusRing, 0.1));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    paintKelvarSymbol(painter, QRectF(0, 1, 16, 14), qText(m_definition.systemImage),
                      theme.focusRing);
    const QFont captionFont = assistantCaptionFont(QFont::DemiBold);
    const int captionHeight = QFontMetrics(captionFont).height();
    const int x = 16 + 8;
    painter.setFont(captionFont);
    painter.setPen(theme.textPrimary);
    painter.drawText(QRect(x, 0, width() - x, captionHeight), Qt::AlignVCenter,
                     qText(m_definition.trigger));
    painter.setFont(assistantFont(10));
    painter.setPen(theme.textSecondary);
    // The hint gets the whole height under the caption and wraps by words, which is why sizeHint()
    // has to foresee a second line.
    painter.drawText(QRect(x, captionHeight + 1, width() - x, height() - captionHeight - 1),
                     Qt::AlignTop | Qt::TextWordWrap, qText(m_definition.argumentHint));
}

TimelineAssistantQuickActions::TimelineAssistantQuickActions(TimelineAssistantPanelModel& model,
                                                             QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeAssistantLabel(QStringLiteral("Quick Actions"),
                                         assistantCaptionFont(QFont::DemiBold),
                                         &KelvarPalette::textPrimary, 1, false, this));
    for (const TimelineAssistantCommandDefinition& definition :
         TimelineAssistantCommandDefinition::all()) {
        auto* row = new TimelineAssistantQuickActionRow(definition, this);
        // The definition is captured by value, so the handler does not depend on the list the loop
        // walks. Clearing the presented flag is what closes the popover: refreshPresentations()
        // hides it once the flag is false.
        QObject::connect(row, &QAbstractButton::clicked, this, [m = &model, definition] {
            m->applyAssistantCommand(definition);
            m->setAssistantActionPickerPresented(false);
        });
        column->addWidget(row);
        m_rows.push_back(row);
    }
}

TimelineAssistantToolsPopover::TimelineAssistantToolsPopover(TimelineAssistantPanelModel& model,
                                                             QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_model(model) {
    // Leaves the corners outside the rounded outline transparent. The background is therefore
    // wholly up to paintEvent().
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Assistant tools"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    m_actions = new TimelineAssistantQuickActions(model, this);
    column->addWidget(m_actions);
    setFixedWidth(toolsPopoverWidth);
}

// Places the popover under the anchor, or above it where the screen has no room below, and shows
// it.
void TimelineAssistantToolsPopover::showBelow(const QWidget* anchor) {
    // A window of its own: it takes the theme of the editor's window.
    if (KelvarThemeContainer* editor = KelvarThemeContainer::of(anchor);
        editor && editor->store() && !KelvarThemeContainer::of(this))
        new KelvarThemeContainer(this, *editor->store());
    // The placement below reads width() and height(), so the popover must have its final size
    // first.
    adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    QPoint at = below;
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // With a button at y 1000 that is 28 high, a popover 300 high and a screen ending at 1079,
        // below is 1032 and 1032 + 300 passes the end, so the popover goes to 1000 - 4 - 300 =
        // 696.
        if (below.y() + height() > room.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - 4 - height());
        // The inner max covers a popover wider than the screen: the upper bound would fall under
        // the lower one, which std::clamp does not allow. The left edge wins then.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        // Comes last, so that a popover too tall for either side still shows its top edge.
        at.setY(std::max(at.y(), room.top()));
    }
    move(at);
    show();
}

void TimelineAssistantToolsPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    // Half a pixel inwards puts the centre of the 1 pixel border on pixel centres, which keeps it
    // sharp and inside the widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(shape, 10, 10);
    painter.fillPath(outline, theme.surfacePrimary);
    painter.fillPath(outline, theme.surfaceRaised);
    painter.setPen(QPen(kelvarColorAtOpacity(theme.controlBorder, 0.6), 1));
    painter.drawPath(outline);
}

// Runs both when Qt closes the popup and when refreshPresentations() hides it. In the first case
// the model's flag is still set, and the next refresh would open the popover again if it were not
// cleared here. In the second it is already false and the model is not called.
void TimelineAssistantToolsPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (m_model.assistantState().isActionPickerPresented)
        m_model.setAssistantActionPickerPresented(false);
}

TimelineAssistantAttachmentChip::TimelineAssistantAttachmentChip(
    TimelineAssistantPanelModel& model, const TimelineAssistantPlannerAttachment& attachment,
    QWidget* parent)
    : TimelineAssistantSurface({0, &KelvarPalette::surfacePrimary, 0.55, std::nullopt, 0, true},
                               parent),
      m_id(attachment.id) {
    const QString name = qText(attachment.filename);
    setAccessibleName(QStringLiteral("Attached image ") + name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);
    row->addWidget(new TimelineAssistantSymbolView(QStringLiteral("photo"), 10,
                                                   &KelvarPalette::textSecondary, this));
    // The same font measures and draws the name; with two different ones the shortened text could
    // miss its width.
    const QFont font = assistantFont(10, QFont::DemiBold);
    m_name = makeAssistantLabel(
        QFontMetrics(font).elidedText(name, Qt::ElideMiddle, assistantAttachmentNameWidth), font,
        &KelvarPalette::textSecondary, 1, false, this);
    // A file's name is the user's, not markup: a tooltip would read "<img …>" as a picture.
    m_name->setToolTip(Qt::convertFromPlainText(name));
    row->addWidget(m_name);
    m_remove = new TimelineAssistantSymbolButton(
        {QStringLiteral("xmark"), 8, &KelvarPalette::textSecondary, 12},
        QStringLiteral("Remove image ") + name, this);
    m_remove->setToolTip(QStringLiteral("Remove image"));
    // A copy of the id, since the attachment passed in need not outlive this constructor. The
    // click only asks the model to remove it; the chip itself goes when refreshAttachments() finds
    // the list of ids changed.
    const Uuid id = attachment.id;
    QObject::connect(m_remove, &QAbstractButton::clicked, this,
                     [m = &model, id] { m->removeAssistantImageAttachment(id); });
    row->addWidget(m_remove);
    // Keeps the chip at its natural size, so spare room in the strip goes to the stretch after the
    // last chip.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TimelineAssistantPromptField::TimelineAssistantPromptField(QWidget* parent)
    : QPlainTextEdit(parent) {
    setAccessibleName(QStringLiteral("Assistant prompt"));
    setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab character.
    setTabChangesFocus(true);
    // With drops off here, a file dragged over the text goes to the composer's box, which attaches
    // it. The editor would otherwise take it as text.
    setAcceptDrops(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    // Lets the surface of the box show through behind the text.
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    // fitHeight() adds up line heights and a few fixed pixels; a document margin would be missing
    // from that sum.
    document()->setDocumentMargin(0);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fitHeight(); });
    fitHeight();
}

// Sets the field's height from its text. Runs after each text change and each resize, and
// refresh() calls it directly after setting text with signals blocked.
void TimelineAssistantPromptField::fitHeight() {
    // Lines as laid out at the current width, wrapped lines included.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // An empty prompt is one line high, a text of seven lines is four high.
    lines = std::clamp(lines, 1, composerMaximumLines);
    // Three lines at a spacing of 16 without a frame give 3 * 16 + 0 + 4 = 52.
    const int height = lines * fontMetrics().lineSpacing() + 2 * frameWidth() + 4;
    // setFixedHeight() leads to resizeEvent(), which calls this method again; the test ends that
    // circle. The minimum is compared too, because a layout may have given the right height by
    // chance without it being fixed.
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

void TimelineAssistantPromptField::keyPressEvent(QKeyEvent* event) {
    // The handler sees each key before the editor does. If it returns true the key is used up and
    // types nothing; if it returns false, or none is set, the editor handles the key as usual.
    if (keyHandler && keyHandler(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TimelineAssistantPromptField::focusInEvent(QFocusEvent* event) {
    // The editor's own handling comes first, so the listener runs when the field has already dealt
    // with the focus change.
    QPlainTextEdit::focusInEvent(event);
    if (focusChanged) focusChanged(true);
}

void TimelineAssistantPromptField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (focusChanged) focusChanged(false);
}

void TimelineAssistantPromptField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently, so lines are counted again after the editor has
    // taken the new size.
    fitHeight();
}

TimelineAssistantComposer::TimelineAssistantComposer(TimelineAssistantPanelModel& model,
                                                     QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The popup is added before the box and so appears above it.
    buildPopup(column);
    buildBox(column);
    m_popover = new TimelineAssistantToolsPopover(model, this);
    // Must stay last: it touches the widgets of both builders and the popover.
    refresh();
}

TimelineAssistantComposer::~TimelineAssistantComposer() {
    // The popover tells the model when it hides; the model may be gone with the panel.
    delete m_popover;
    // The dialog belongs to the window, not to the composer, and can outlive it. Cutting its
    // connections keeps a late choice or close from calling into a destroyed composer.
    if (m_importer) m_importer->disconnect(this);
}

void TimelineAssistantComposer::buildPopup(QVBoxLayout* column) {
    m_popup = new TimelineAssistantSurface(
        {9, &KelvarPalette::surfacePrimary, 0.72, &KelvarPalette::focusRing, 0.22}, this);
    m_popup->setAccessibleName(QStringLiteral("Command suggestions"));
    m_popupLayout = new QVBoxLayout(m_popup);
    m_popupLayout->setContentsMargins(8, 8, 8, 8);
    m_popupLayout->setSpacing(6);
    // Hidden until refreshPopup() finds suggestions to offer.
    m_popup->hide();
    column->addWidget(m_popup);
}

void TimelineAssistantComposer::buildBox(QVBoxLayout* column) {
    auto* box = new TimelineAssistantComposerBox(
        [this](const QList<QUrl>& urls) { return handleDroppedURLs(urls); }, this);
    box->setAccessibleName(QStringLiteral("Assistant composer"));
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(8);

    m_attachmentArea = new QWidget(box);
    auto* area = new QVBoxLayout(m_attachmentArea);
    area->setContentsMargins(8, 8, 8, 0);
    area->setSpacing(6);
    auto* strip = new QScrollArea(m_attachmentArea);
    strip->setAccessibleName(QStringLiteral("Attached images"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    makeAssistantScrollAreaClear(strip);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_chipsStrip = new QWidget;
    m_chipsStrip->setAutoFillBackground(false);
    m_chipsLayout = new QHBoxLayout(m_chipsStrip);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(6);
    // The stretch stays the last item. It pushes the chips to the left, and refreshAttachments()
    // inserts each chip before it.
    m_chipsLayout->addStretch(1);
    strip->setWidget(m_chipsStrip);
    // Repeated on purpose: QScrollArea::setWidget() switches the background fill on for the widget
    // it is given.
    m_chipsStrip->setAutoFillBackground(false);
    // One row of chips high.
    strip->setFixedHeight(QFontMetrics(assistantFont(10, QFont::DemiBold)).height() + 10);
    new TimelineAssistantSidewaysWheel(strip);
    area->addWidget(strip);
    m_attachmentError = makeAssistantLabel({}, assistantFont(10), &KelvarPalette::destructive, 1,
                                           true, m_attachmentArea);
    area->addWidget(m_attachmentError);
    inside->addWidget(m_attachmentArea);

    m_prompt = new TimelineAssistantPromptField(box);
    m_prompt->keyHandler = [this](QKeyEvent* event) { return handleKeyPress(event); };
    m_prompt->focusChanged = [this](bool focused) {
        // Focus moved by refresh() comes from the model and is not reported back to it; nor is a
        // focus state the model already has.
        if (!m_refreshing && m_model.assistantState().composerIsFocused != focused)
            m_model.setAssistantComposerFocused(focused);
    };
    QObject::connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] { promptEdited(); });
    auto* promptRow = new QVBoxLayout;
    promptRow->setContentsMargins(10, 9, 10, 0);
    promptRow->addWidget(m_prompt);
    inside->addLayout(promptRow);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(7, 0, 7, 6);
    controls->setSpacing(8);
    m_toolChip = new TimelineAssistantSurface(
        {0, &KelvarPalette::surfacePrimary, 0.48, std::nullopt, 0, true}, box);
    m_toolChip->setAccessibleName(QStringLiteral("Selected tool"));
    m_toolChipLayout = new QHBoxLayout(m_toolChip);
    m_toolChipLayout->setContentsMargins(9, 6, 9, 6);
    m_toolChipLayout->setSpacing(7);
    m_toolTrigger = makeAssistantLabel({}, assistantCaptionFont(QFont::DemiBold),
                                       &KelvarPalette::textSecondary, 1, false, m_toolChip);
    m_toolChipLayout->addWidget(m_toolTrigger);
    m_toolRemove = new TimelineAssistantSymbolButton(
        {QStringLiteral("xmark"), 9, &KelvarPalette::textSecondary, 12},
        QStringLiteral("Remove tool"), m_toolChip);
    m_toolRemove->setToolTip(QStringLiteral("Remove tool"));
    // Removing the tool also empties the draft, so the prompt doesn't keep text that belonged to
    // the tool.
    QObject::connect(m_toolRemove, &QAbstractButton::clicked, this, [this] {
        m_model.clearSelectedAssistantTool();
        m_model.setAssistantDraftPrompt({});
    });
    m_toolChipLayout->addWidget(m_toolRemove);
    controls->addWidget(m_toolChip);

    m_toolsButton = new TimelineAssistantToolsButton(box);
    // Only flips the model's flag; refreshPresentations() shows or hides the popover to match.
    QObject::connect(m_toolsButton, &QAbstractButton::clicked, this, [this] {
        m_model.setAssistantActionPickerPresented(
            !m_model.assistantState().isActionPickerPresented);
    });
    controls->addWidget(m_toolsButton);

    m_attach = new TimelineAssistantSymbolButton(
        {QStringLiteral("paperclip"), 12, &KelvarPalette::textSecondary, 24,
         &KelvarPalette::surfacePrimary, 0.48},
        QStringLiteral("Attach image"), box);
    m_attach->setToolTip(QStringLiteral("Attach image"));
    // Raises a flag and nothing more. The file dialog is opened by refreshPresentations() when it
    // sees the flag.
    QObject::connect(m_attach, &QAbstractButton::clicked, this,
                     [this] { m_model.setAssistantImageImporterPresented(true); });
    controls->addWidget(m_attach);
    controls->addStretch(1);

    // One button for sending and stopping; refreshSend() gives it the symbol, colour and tooltip
    // of the moment.
    m_send = new TimelineAssistantSymbolButton(
        {QStringLiteral("arrow.up"), 12, &KelvarPalette::timelineCanvasBackground, 24},
        QStringLiteral("Send"), box);
    QObject::connect(m_send, &QAbstractButton::clicked, this, [this] { sendPressed(); });
    controls->addWidget(m_send);
    inside->addLayout(controls);
    column->addWidget(box);
}

QWidget* TimelineAssistantComposer::commandPopup() const {
    // isHidden() tells whether the popup itself was hidden, where isVisible() would also be false
    // while the window around it is not yet shown. The two accessors below rely on the same
    // difference.
    return m_popup->isHidden() ? nullptr : m_popup;
}

QWidget* TimelineAssistantComposer::attachmentArea() const {
    return m_attachmentArea->isHidden() ? nullptr : m_attachmentArea;
}

QWidget* TimelineAssistantComposer::toolChip() const {
    return m_toolChip->isHidden() ? nullptr : m_toolChip;
}

// Brings every part of the composer in line with the model. A call that arrives while one is
// running returns at once, so a model call made from inside a refresh can't recurse.
void TimelineAssistantComposer::refresh() {
    if (m_refreshing) return;
    m_refreshing = true;
    const TimelineAssistantState& state = m_model.assistantState();
    const QString prompt = qText(state.draftPrompt);
    // The text is replaced only where it differs. After ordinary typing the model already holds
    // the same text, and setting it again would move the caret and drop the undo history.
    if (m_prompt->toPlainText() != prompt) {
        // Silences textChanged for this block. That also silences the field's own connection to
        // fitHeight(), hence the direct call below.
        const QSignalBlocker quiet(m_prompt);
        m_prompt->setPlainText(prompt);
        m_prompt->moveCursor(QTextCursor::End);
        m_prompt->fitHeight();
    }
    m_prompt->setPlaceholderText(qText(assistantComposerPlaceholder(state)));
    // The model can ask for focus, but a field that is not on screen is left alone until a later
    // refresh finds it visible.
    if (state.composerIsFocused && !m_prompt->hasFocus() && m_prompt->isVisible())
        m_prompt->setFocus(Qt::OtherFocusReason);
    refreshPopup();
    refreshAttachments();
    refreshTool();
    refreshSend();
    // Comes after refreshTool(), which decides whether the Tools button is visible; the popover
    // opens only below a visible button.
    refreshPresentations();
    m_refreshing = false;
}

void TimelineAssistantComposer::refreshPopup() {
    const bool visible = m_model.isShowingAssistantCommandSuggestions();
    const std::vector<TimelineAssistantCommandDefinition> rows =
        visible ? m_model.assistantCommandSuggestions()
                : std::vector<TimelineAssistantCommandDefinition>{};
    std::vector<std::string> triggers;
    for (const TimelineAssistantCommandDefinition& row : rows) triggers.push_back(row.trigger);
    // Rows are compared by trigger alone and kept when the triggers and their order are the same.
    // Typing that doesn't change the offer therefore leaves the widgets in place.
    if (triggers != m_shownTriggers) {
        for (TimelineAssistantCommandRow* row : m_commandRows) retireAssistantWidget(row);
        m_commandRows.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* row = new TimelineAssistantCommandRow(rows[i], int(i), m_popup);
            // Definition and index are copied for the handler, because the vector they come from
            // ends with this call.
            const TimelineAssistantCommandDefinition definition = rows[i];
            const int index = int(i);
            QObject::connect(row, &QAbstractButton::clicked, this,
                             [m = &m_model, definition, index] {
                                 m->chooseAssistantTool(definition);
                                 m->setSelectedAssistantCommandSuggestionIndex(index);
                             });
            m_popupLayout->addWidget(row);
            m_commandRows.push_back(row);
        }
        m_shownTriggers = std::move(triggers);
    }
    const int selected = m_model.assistantState().selectedCommandSuggestionIndex;
    // Runs on every refresh, as the arrow keys move the highlight without changing the rows.
    for (std::size_t i = 0; i < m_commandRows.size(); ++i)
        m_commandRows[i]->setHighlighted(int(i) == selected);
    m_popup->setVisible(visible);
}

void TimelineAssistantComposer::refreshAttachments() {
    const TimelineAssistantState& state = m_model.assistantState();
    std::vector<Uuid> ids;
    for (const TimelineAssistantPlannerAttachment& a : state.imageAttachments) ids.push_back(a.id);
    // Compared by id and in order, so adding, removing or reordering attachments rebuilds the
    // chips, while any other refresh keeps them.
    if (ids != m_shownAttachments) {
        for (TimelineAssistantAttachmentChip* chip : m_chips) retireAssistantWidget(chip);
        m_chips.clear();
        for (const TimelineAssistantPlannerAttachment& attachment : state.imageAttachments) {
            auto* chip = new TimelineAssistantAttachmentChip(m_model, attachment, m_chipsStrip);
            // The number of chips so far is the next free place before the stretch: with two chips
            // the third goes to index 2 and the stretch moves to 3.
            m_chipsLayout->insertWidget(int(m_chips.size()), chip);
            m_chips.push_back(chip);
        }
        m_shownAttachments = std::move(ids);
    }
    // The strip's parent is the scroll area's viewport, and the viewport's parent is the scroll
    // area, which is the widget to hide.
    m_chipsStrip->parentWidget()->parentWidget()->setVisible(!m_chips.empty());
    m_attachmentError->setVisible(state.attachmentError.has_value());
    m_attachmentError->setText(qText(state.attachmentError.value_or(std::string())));
    // An error shows even without a chip, for instance when the first picture was refused.
    m_attachmentArea->setVisible(!m_chips.empty() || state.attachmentError.has_value());
}

void TimelineAssistantComposer::refreshTool() {
    const std::optional<TimelineAssistantCommandDefinition> active =
        m_model.activeAssistantCommand();
    // The tool's chip and the Tools button take turns: one of them is shown, depending on whether
    // a command is active.
    m_toolChip->setVisible(active.has_value());
    m_toolsButton->setVisible(!active.has_value());
    if (!active) return;
    const QString symbol = qText(active->systemImage);
    // The symbol view gets its symbol at construction, so another symbol means another view. It is
    // also null before the first tool; deleting a null pointer does nothing.
    if (!m_toolSymbol || m_toolSymbolName != symbol) {
        delete m_toolSymbol;
        m_toolSymbol =
            new TimelineAssistantSymbolView(symbol, 12, &KelvarPalette::textSecondary, m_toolChip);
        // Index 0 puts the new view left of the trigger and the remove button, which were added
        // when the box was built.
        m_toolChipLayout->insertWidget(0, m_toolSymbol);
        m_toolSymbolName = symbol;
    }
    m_toolTrigger->setText(qText(active->trigger));
}

// Three states: busy shows an enabled stop button, idle with something to send an enabled arrow,
// and idle otherwise a faded arrow that can't be pressed. Busy wins over whether the prompt could
// be sent.
void TimelineAssistantComposer::refreshSend() {
    const bool busy = m_model.isAssistantBusy();
    const bool canSend = m_model.canSendAssistantPrompt();
    TimelineAssistantSymbolButton::Look look{
        busy ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up"),
        12,
        &KelvarPalette::timelineCanvasBackground,
        24,
        busy || canSend ? &KelvarPalette::focusRing : &KelvarPalette::textMuted,
        busy || canSend ? 1.0 : 0.35};
    m_send->setLook(look);
    const QString tip = busy ? QStringLiteral("Stop") : QStringLiteral("Send");
    m_send->setToolTip(tip);
    m_send->setAccessibleName(tip);
    m_send->setEnabled(busy || canSend);
}

// Matches the popover and the file dialog to the model's two flags. Each is compared with what is
// on screen first, so repeated refreshes neither open it twice nor move it.
void TimelineAssistantComposer::refreshPresentations() {
    const TimelineAssistantState& state = m_model.assistantState();
    if (state.isActionPickerPresented && !m_popover->isVisible() && m_toolsButton->isVisible())
        m_popover->showBelow(m_toolsButton);
    else if (!state.isActionPickerPresented && m_popover->isVisible())
        m_popover->hide();

    // While a dialog is known, no second one opens, however many refreshes come by with the flag
    // still set.
    if (state.isImageImporterPresented && !m_importer) {
        auto* dialog = new QFileDialog(window(), QStringLiteral("Attach Image"));
        dialog->setAccessibleName(QStringLiteral("Attach image"));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        openKelvarDialogIn(*dialog, KelvarDialogFolderKind::pictures);
        dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::filesSelected, this,
                         [this](const QStringList& files) {
                             std::vector<std::string> paths;
                             for (const QString& file : files) paths.push_back(file.toStdString());
                             m_model.addAssistantImageAttachments(paths);
                         });
        // finished comes for a choice and for a cancel alike. The flag must be cleared in both
        // cases, or a refresh after the dialog is gone would open a new one.
        QObject::connect(dialog, &QFileDialog::finished, this, [this] {
            if (m_model.assistantState().isImageImporterPresented)
                m_model.setAssistantImageImporterPresented(false);
        });
        m_importer = dialog;
        // Not exec: the editor goes on drawing while the dialog is up.
        dialog->open();
    }
}

void TimelineAssistantComposer::promptEdited() {
    // Text set by a refresh came from the model and is not written back.
    if (m_refreshing) return;
    m_model.setAssistantDraftPrompt(m_prompt->toPlainText().toStdString());
    // The highlight stays on its row while that row is still offered.
    const int rows = int(m_model.assistantCommandSuggestions().size());
    const int index = m_model.assistantState().selectedCommandSuggestionIndex;
    // If typing cuts five rows to two while index 4 is highlighted, the index becomes 1. With no
    // rows left it becomes 0, never -1.
    if (index >= rows) m_model.setSelectedAssistantCommandSuggestionIndex(std::max(rows - 1, 0));
}

// Returns true when the key is used up and false to let the editor have it. The order of the
// checks matters: auto-repeat, Shift+Return, the suggestions, then plain Return. Held keys other
// than Return go to the editor, so holding a letter or an arrow still works there.
bool TimelineAssistantComposer::handleKeyPress(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A held key acts once; a held Return neither sends again nor types line breaks.
    if (event->isAutoRepeat()) return isReturn;
    // Has to come before the other Return cases, or Shift+Return would accept a suggestion or
    // submit. The insertion is an ordinary edit, so promptEdited() passes the new text to the
    // model.
    if (isReturn && (event->modifiers() & Qt::ShiftModifier)) {
        m_prompt->textCursor().insertText(QStringLiteral("\n"));
        return true;
    }
    // Zero while the popup is not offered, which leaves Up and Down to move the caret in the text.
    const int rows = m_model.isShowingAssistantCommandSuggestions()
                         ? int(m_model.assistantCommandSuggestions().size())
                         : 0;
    const int index = m_model.assistantState().selectedCommandSuggestionIndex;
    if (rows > 0) {
        if (event->key() == Qt::Key_Down) {
            // The highlight stops at the ends instead of wrapping round: with three rows, Down on
            // index 2 stays at 2, and Up on 0 stays at 0.
            m_model.setSelectedAssistantCommandSuggestionIndex(std::min(rows - 1, index + 1));
            return true;
        }
        if (event->key() == Qt::Key_Up) {
            m_model.setSelectedAssistantCommandSuggestionIndex(std::max(0, index - 1));
            return true;
        }
        // When the model accepts no suggestion, Return falls through to the submit below.
        if (isReturn && m_model.acceptHighlightedAssistantCommandSuggestion()) return true;
    }
    if (isReturn) {
        // Return submits; it never types a line break.
        if (m_model.canSendAssistantPrompt()) m_model.submitAssistantComposer();
        return true;
    }
    return false;
}

// Hands local files to the model one by one in the order they were dropped and skips other URLs.
// File types are not checked here. The result says whether there was a local file at all, not
// whether the model could attach it.
bool TimelineAssistantComposer::handleDroppedURLs(const QList<QUrl>& urls) {
    bool taken = false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        taken = true;
        m_model.addAssistantImageAttachments({url.toLocalFile().toStdString()});
    }
    return taken;
}

// Asks the model afresh at the moment of the press. Busy is tested first, so a press during a
// request stops it and sends nothing.
void TimelineAssistantComposer::sendPressed() {
    if (m_model.isAssistantBusy())
        m_model.stopAssistantRequest();
    else if (m_model.canSendAssistantPrompt())
        m_model.submitAssistantComposer();
}

}  // namespace vexelo
