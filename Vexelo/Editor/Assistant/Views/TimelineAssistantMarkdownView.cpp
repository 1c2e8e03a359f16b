/*
 * Turns markdown into styled text documents, measures them for the layout and paints them.
 * setMarkdown fills m_document through loadReplyDocument; for a long text it also queues
 * startBackgroundLayout, whose worker runs the same loader and posts its result to
 * adoptBackgroundLayout, which stores it in m_whole. Measuring and painting prefer m_whole and
 * fall back to m_document. The view's fields are touched on the GUI thread only; the worker shares
 * just the constant text and the atomic m_generation, which tells it and adoptBackgroundLayout
 * whether the text has been replaced since.
 */
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMarkdownView.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"

namespace vexelo {

namespace {

// A reply's colours are its own, the same in every theme: light text on the dark panel.
const QColor replyText(238, 241, 225, int(0.96 * 255));
const QColor replyQuoteText(238, 241, 225, int(0.78 * 255));
const QColor replyLink(204, 239, 118);
// The alpha is a fraction of 255 cut to a whole number: 0.08 gives 20, 0.32 gives 81.
const QColor replyInlineCode(255, 255, 255, int(0.08 * 255));
const QColor replyCodeBlock(0, 0, 0, int(0.32 * 255));
const QColor replyQuoteBar(205, 240, 120, int(0.45 * 255));

constexpr double replyPoints = 12;
constexpr double replyCodePoints = 11.5;

// If neither family is installed, the style hint and the fixed pitch steer Qt's font matching
// towards another monospaced font.
QFont replyCodeFont() {
    QFont font = assistantFont(replyCodePoints);
    font.setFamilies({QStringLiteral("Monospace"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// Merging changes only the properties set in the format, so bold or italic text from the markdown
// keeps its look when a colour or background is added.
void mergeFragment(QTextDocument& document, const QTextFragment& fragment,
                   const QTextCharFormat& format) {
    QTextCursor cursor(&document);
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

// The fonts are made on the GUI thread: a worker only copies them.
struct ReplyFonts {
    QFont body = assistantFont(replyPoints);
    QFont code = replyCodeFont();
};

// Runs on the GUI thread for m_document and on a worker for a whole long text, so it may touch
// nothing but its arguments and constants. The markdown is parsed first, then each block and its
// fragments are restyled over what the parser set.
void loadReplyDocument(QTextDocument& document, const QString& markdown, const ReplyFonts& fonts) {
    document.setDocumentMargin(0);
    document.setDefaultFont(fonts.body);
    // Without this the restyling below would be recorded as undo steps that nobody uses.
    document.setUndoRedoEnabled(false);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setMarkdown(assistantBreakableText(markdown),
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                         QTextDocument::MarkdownNoHTML));
    // The margins scale with the body font: a font height of 18 gives an em of 15, so a heading
    // gets 10.5 above and 3.75 below.
    const double em = QFontMetricsF(fonts.body).height() / 1.2;
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        const int heading = blockFormat.headingLevel();
        // Read before the block format is changed: the code branch clears the non-breakable flag,
        // and the fragment loop still needs to know that this was code.
        const bool isCode =
            blockFormat.nonBreakableLines() || blockFormat.hasProperty(QTextFormat::BlockCodeFence);
        const bool isQuote = blockFormat.property(QTextFormat::BlockQuoteLevel).toInt() > 0;
        const bool inList = block.textList() != nullptr;
        // Headings are the size of body text and stand out only by weight and margins.
        if (heading > 0) {
            blockFormat.setTopMargin(0.7 * em);
            blockFormat.setBottomMargin(0.25 * em);
        } else if (isCode) {
            blockFormat.setTopMargin(0.55 * em);
            blockFormat.setBottomMargin(0.55 * em);
            blockFormat.setBackground(replyCodeBlock);
            // The panel is narrow: code wraps too rather than running out of it.
            blockFormat.setNonBreakableLines(false);
        } else if (isQuote) {
            blockFormat.setTopMargin(0.55 * em);
            blockFormat.setBottomMargin(0.55 * em);
            blockFormat.setLeftMargin(0.8 * em + 2);
            blockFormat.setIndent(0);
        } else if (inList) {
            blockFormat.setTopMargin(0.18 * em);
            blockFormat.setBottomMargin(0.18 * em);
        } else {
            blockFormat.setTopMargin(0.45 * em);
            blockFormat.setBottomMargin(0.45 * em);
        }
        // The first block loses its top margin so that the text starts at the top edge of the
        // view.
        if (first) blockFormat.setTopMargin(0);
        first = false;
        blockFormat.setLineHeight(142, QTextBlockFormat::ProportionalHeight);
        // This replaces the block's whole format. It works because blockFormat began as a copy, so
        // the quote level survives, and paintEvent needs it to find the quotations.
        QTextCursor(block).setBlockFormat(blockFormat);

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat current = fragment.charFormat();
            QTextCharFormat format;
            if (heading > 0) {
                // Qt's markdown reader enlarges headings through this property; zero brings them
                // back to body size.
                format.setProperty(QTextFormat::FontSizeAdjustment, 0);
                format.setFontWeight(QFont::Bold);
            }
            if (current.fontFixedPitch() || isCode) {
                format.setFont(fonts.code, QTextCharFormat::FontPropertiesSpecifiedOnly);
                if (!isCode) format.setBackground(replyInlineCode);
            }
            // The link colour wins over the quote colour, so a link inside a quotation still looks
            // like one.
            if (current.isAnchor()) {
                format.setForeground(replyLink);
                format.setFontUnderline(false);
            } else if (isQuote) {
                format.setForeground(replyQuoteText);
            }
            if (!format.properties().isEmpty()) mergeFragment(document, fragment, format);
        }
    }
}

// The first part of a long text: up to a line break near the bound, or a character's edge.
std::string firstPart(const std::string& text, std::size_t bound) {
    // The cut is in bytes of UTF-8. With a bound of 4096, a last line break at 3000 cuts there and
    // leaves the break out; one at 1000 lies below half the bound, so the cut falls at 4096, or a
    // few bytes earlier if that would split a character.
    if (text.size() <= bound) return text;
    std::size_t end = text.rfind('\n', bound);
    if (end == std::string::npos || end < bound / 2) {
        end = bound;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    }
    return text.substr(0, end);
}

// A worker's document on its way to the GUI thread; deleted there if nobody takes it.
struct LaidDocument {
    TimelineAssistantMarkdownDocument* document = nullptr;
    ~LaidDocument() { delete document; }
};

}  // namespace

TimelineAssistantMarkdownDocument::TimelineAssistantMarkdownDocument(QObject* parent)
    : QTextDocument(parent) {}

// The empty result leaves the resource missing, and the base class, which could read a local file,
// is not called.
QVariant TimelineAssistantMarkdownDocument::loadResource(int, const QUrl&) {
    ++m_refused;
    return {};
}

TimelineAssistantMarkdownView::TimelineAssistantMarkdownView(QWidget* parent)
    : QWidget(parent), m_document(new TimelineAssistantMarkdownDocument(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    loadReplyDocument(*m_document, {}, ReplyFonts{});
}

// The counter is shared with the workers, so it outlives the view and they can still read it after
// this.
TimelineAssistantMarkdownView::~TimelineAssistantMarkdownView() {
    // Workers still running skip their work, and what they send back is deleted unread.
    ++*m_generation;
}

// The reference may go stale: setMarkdown and adoptBackgroundLayout both delete m_whole.
const TimelineAssistantMarkdownDocument& TimelineAssistantMarkdownView::document() const {
    return m_whole ? *m_whole : *m_document;
}

bool TimelineAssistantMarkdownView::isComplete() const {
    return !m_isLong || (m_whole && m_wholeWidth == std::max(1, width()));
}

void TimelineAssistantMarkdownView::setMarkdown(const std::string& markdown) {
    // The flag lets a first empty text through, which would otherwise equal the initial m_markdown
    // and never count as loaded.
    if (m_hasMarkdown && markdown == m_markdown) return;
    m_hasMarkdown = true;
    m_markdown = markdown;
    ++m_loadCount;
    // From here on a running worker's result belongs to an older text: it skips the layout if it
    // has not begun, and adoptBackgroundLayout drops whatever it sends.
    ++*m_generation;
    delete m_whole;
    m_whole = nullptr;
    m_pendingWidth = 0;
    // The limit counts bytes, not characters: 16384 bytes are still laid out here, 16385 go to a
    // worker.
    m_isLong = markdown.size() > backgroundLayoutBytes;
    const std::string shown = m_isLong ? firstPart(markdown, firstPartBytes) : markdown;
    m_document->clear();
    loadReplyDocument(*m_document, QString::fromStdString(shown), ReplyFonts{});
    // The cached heights belong to the old text. The width -1 marks an empty entry, since
    // heightForWidth never asks for less than 1.
    m_heights = {{{-1, 0}, {-1, 0}}};
    m_document->setTextWidth(std::max(1, width()));
    if (m_isLong) {
        // Workers read this copy without a lock because it is never changed; a new text gets a new
        // one.
        m_longText = std::make_shared<const std::string>(markdown);
        // On the next turn: a new row is given its width by the list's layout first.
        if (!m_startPending) {
            // Several texts set in one turn share a single start, which reads the newest text and
            // width when it runs. By then the text may be short again, hence the check of
            // m_isLong.
            m_startPending = true;
            QTimer::singleShot(0, this, [this] {
                m_startPending = false;
                if (m_isLong) startBackgroundLayout(std::max(1, width()));
            });
        }
    } else {
        m_longText.reset();
        setAccessibleDescription(m_document->toPlainText().remove(QChar(0x200B)));
    }
    updateGeometry();
    update();
}

void TimelineAssistantMarkdownView::startBackgroundLayout(int width) {
    if (m_workerRunning) {
        // One worker at a time: the newest width waits for the running one.
        m_pendingWidth = width;
        return;
    }
    m_workerRunning = true;
    m_pendingWidth = 0;
    const unsigned generation = m_generation->load();
    QPointer<TimelineAssistantMarkdownView> view(this);
    QThreadPool::globalInstance()->start(
        [view, text = m_longText, current = m_generation, generation, width, fonts = ReplyFonts{}] {
            // Shared because the result passes through two closures. Whoever takes the document
            // must null the pointer, or the destructor deletes it too.
            auto laid = std::make_shared<LaidDocument>();
            double height = 0;
            QString plainText;
            if (current->load() == generation) {
                laid->document = new TimelineAssistantMarkdownDocument;
                loadReplyDocument(*laid->document, QString::fromStdString(*text), fonts);
                laid->document->setTextWidth(width);
                height = laid->document->size().height();
                plainText = laid->document->toPlainText().remove(QChar(0x200B));
                // A QObject can only be pushed to another thread from the one it lives in, and
                // only without a parent, so the worker does this and the view becomes the parent
                // later.
                laid->document->moveToThread(QCoreApplication::instance()->thread());
            }
            // Posted even when the layout was skipped, because only adoptBackgroundLayout clears
            // m_workerRunning. The application is the receiver, so the view pointer is first
            // tested on the GUI thread, where the view is deleted.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [view, laid, width, height, plainText, generation] {
                    if (!view) return;
                    TimelineAssistantMarkdownDocument* document = laid->document;
                    laid->document = nullptr;
                    view->adoptBackgroundLayout(document, width, height, plainText, generation);
                },
                Qt::QueuedConnection);
        });
}

void TimelineAssistantMarkdownView::adoptBackgroundLayout(
    TimelineAssistantMarkdownDocument* document, int width, double height, const QString& plainText,
    unsigned generation) {
    // Cleared first, or the restarts below would only note a pending width and no worker would
    // run.
    m_workerRunning = false;
    const int now = std::max(1, this->width());
    if (generation != m_generation->load() || !document) {
        delete document;
        // A newer text is waiting for the worker.
        if (m_isLong) startBackgroundLayout(m_pendingWidth ? m_pendingWidth : now);
        return;
    }
    document->setParent(this);
    delete m_whole;
    m_whole = document;
    m_wholeWidth = width;
    m_wholeHeight = height;
    ++m_backgroundLayouts;
    setAccessibleDescription(plainText);
    // A width that changed meanwhile needs another round. If the worker used 400 and the view is
    // now 320 wide, the 400 document is shown with an estimated height until the one for 320
    // arrives.
    if (now != width) startBackgroundLayout(now);
    updateGeometry();
    update();
}

double TimelineAssistantMarkdownView::documentHeight(int width) const {
    if (m_whole) {
        // At another width the lines reflow: about as much text per line as the width allows.
        if (width == m_wholeWidth) return m_wholeHeight;
        // The area is kept: 3000 high at width 400 is taken as 4000 at width 300.
        return m_wholeHeight * double(m_wholeWidth) / double(std::max(1, width));
    }
    if (m_document->isEmpty()) return 1;
    for (const auto& [w, h] : m_heights)
        if (w == width) return h;
    // Measuring leaves the document at the asked width, which need not be the view's; paintEvent
    // sets it back before drawing.
    if (m_document->textWidth() != width) m_document->setTextWidth(width);
    const double height = m_document->size().height();
    // The newest width goes in front and the older of the two drops out: after 320, 300 and 310
    // the entries are 310 and 300.
    m_heights[1] = m_heights[0];
    m_heights[0] = {width, height};
    return height;
}

int TimelineAssistantMarkdownView::heightForWidth(int width) const {
    // Rounded up so that the last line is not cut: 40.2 becomes 41.
    return std::max(1, int(std::ceil(documentHeight(std::max(1, width)))));
}

QSize TimelineAssistantMarkdownView::sizeHint() const {
    // Before the first layout the view has no useful width, so a typical one stands in.
    const int w = width() > 1 ? width() : 320;
    return {w, heightForWidth(w)};
}

QSize TimelineAssistantMarkdownView::minimumSizeHint() const {
    return {1, 1};
}

void TimelineAssistantMarkdownView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        m_document->setTextWidth(std::max(1, width()));
        // A start that is still queued reads the new width by itself, and a whole document already
        // at this width needs no worker.
        if (m_isLong && !m_startPending && !(m_whole && m_wholeWidth == width()))
            startBackgroundLayout(width());
        updateGeometry();
    }
}

void TimelineAssistantMarkdownView::paintEvent(QPaintEvent* event) {
    // A long text's whole document is never laid out here; until it is ready at this width, the
    // one at an earlier width is drawn as it stands.
    QTextDocument* shown = m_whole ? m_whole : m_document;
    if (!m_whole && m_document->textWidth() != width())
        m_document->setTextWidth(std::max(1, width()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(event->rect());
    QAbstractTextDocumentLayout::PaintContext context;
    // Text without a colour of its own is drawn in the palette's text colour; links and quotations
    // carry theirs in the document.
    context.palette.setColor(QPalette::Text, replyText);
    // Only what is exposed: a long reply is far taller than the list shows.
    context.clip = QRectF(event->rect());
    shown->documentLayout()->draw(&painter, context);
    // The bar beside a quotation, which block formats cannot draw.
    for (QTextBlock block = shown->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.property(QTextFormat::BlockQuoteLevel).toInt() <= 0) continue;
        const QTextLayout* lines = block.layout();
        if (!lines) continue;
        // The lines' rectangle is relative to the block, so it is moved to the block's place in
        // the document before it is compared with the exposed area.
        const QRectF box = lines->boundingRect().translated(lines->position());
        if (!box.intersects(context.clip)) continue;
        painter.fillRect(QRectF(0, box.top(), 2, box.height()), replyQuoteBar);
    }
}

}  // namespace vexelo
