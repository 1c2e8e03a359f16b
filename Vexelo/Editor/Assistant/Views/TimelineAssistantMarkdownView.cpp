#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMarkdownView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <cmath>

#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"

namespace vexelo {

namespace {

// A reply's colours are its own, the same in every theme: light text on the dark panel.
const QColor replyText(238, 241, 225, int(0.96 * 255));
const QColor replyQuoteText(238, 241, 225, int(0.78 * 255));
const QColor replyLink(204, 239, 118);
const QColor replyInlineCode(255, 255, 255, int(0.08 * 255));
const QColor replyCodeBlock(0, 0, 0, int(0.32 * 255));
const QColor replyQuoteBar(205, 240, 120, int(0.45 * 255));

constexpr double replyPoints = 12;
constexpr double replyCodePoints = 11.5;

QFont replyCodeFont() {
    QFont font = assistantFont(replyCodePoints);
    font.setFamilies({QStringLiteral("Monospace"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

void mergeFragment(QTextDocument& document, const QTextFragment& fragment,
                   const QTextCharFormat& format) {
    QTextCursor cursor(&document);
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

}  // namespace

TimelineAssistantMarkdownDocument::TimelineAssistantMarkdownDocument(QObject* parent)
    : QTextDocument(parent) {}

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
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(assistantFont(replyPoints));
    m_document->setUndoRedoEnabled(false);
}

void TimelineAssistantMarkdownView::setMarkdown(const std::string& markdown) {
    if (m_hasMarkdown && markdown == m_markdown) return;
    m_hasMarkdown = true;
    m_markdown = markdown;
    ++m_loadCount;
    m_document->setMarkdown(QString::fromStdString(markdown),
                            QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                            QTextDocument::MarkdownNoHTML));
    styleDocument();
    m_heights = {{{-1, 0}, {-1, 0}}};
    m_document->setTextWidth(std::max(1, width()));
    setAccessibleDescription(m_document->toPlainText());
    updateGeometry();
    update();
}

void TimelineAssistantMarkdownView::styleDocument() {
    QTextDocument& document = *m_document;
    const double em = QFontMetricsF(assistantFont(replyPoints)).height() / 1.2;
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        const int heading = blockFormat.headingLevel();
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
        if (first) blockFormat.setTopMargin(0);
        first = false;
        blockFormat.setLineHeight(142, QTextBlockFormat::ProportionalHeight);
        QTextCursor(block).setBlockFormat(blockFormat);

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat current = fragment.charFormat();
            QTextCharFormat format;
            if (heading > 0) {
                format.setProperty(QTextFormat::FontSizeAdjustment, 0);
                format.setFontWeight(QFont::Bold);
            }
            if (current.fontFixedPitch() || isCode) {
                format.setFont(replyCodeFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
                if (!isCode) format.setBackground(replyInlineCode);
            }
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

double TimelineAssistantMarkdownView::documentHeight(int width) const {
    if (m_document->isEmpty()) return 1;
    for (const auto& [w, h] : m_heights)
        if (w == width) return h;
    if (m_document->textWidth() != width) m_document->setTextWidth(width);
    const double height = m_document->size().height();
    m_heights[1] = m_heights[0];
    m_heights[0] = {width, height};
    return height;
}

int TimelineAssistantMarkdownView::heightForWidth(int width) const {
    return std::max(1, int(std::ceil(documentHeight(std::max(1, width)))));
}

QSize TimelineAssistantMarkdownView::sizeHint() const {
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
        updateGeometry();
    }
}

void TimelineAssistantMarkdownView::paintEvent(QPaintEvent*) {
    if (m_document->textWidth() != width()) m_document->setTextWidth(std::max(1, width()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, replyText);
    context.clip = rect();
    m_document->documentLayout()->draw(&painter, context);
    // The bar beside a quotation, which block formats cannot draw.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.property(QTextFormat::BlockQuoteLevel).toInt() <= 0) continue;
        const QTextLayout* lines = block.layout();
        if (!lines) continue;
        const QRectF box = lines->boundingRect().translated(lines->position());
        painter.fillRect(QRectF(0, box.top(), 2, box.height()), replyQuoteBar);
    }
}

}  // namespace vexelo
