#pragma once

// One reply of the assistant, drawn from its markdown text. The planner's text is remote input:
// it is read as markdown only (no HTML, no script), and the document refuses every resource it
// names, so a reply never reads a file or the network. The view takes no mouse input (clicks and
// the wheel reach the list behind it) and is as tall as its document at its width. Every line
// wraps, a word longer than the width anywhere.
//
// A long text is never laid out on the GUI thread: the view shows its first part at once and
// builds the whole document on a worker, at the view's width, and again when the width changes;
// meanwhile it shows the last whole document it has (or the first part), and estimates heights
// at other widths from it.

#include <QTextDocument>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace vexelo {

class TimelineAssistantMarkdownDocument : public QTextDocument {
public:
    explicit TimelineAssistantMarkdownDocument(QObject* parent = nullptr);
    // How many resources (pictures, style sheets) the text asked for and was refused.
    int refusedResourceCount() const { return m_refused; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int m_refused = 0;
};

class TimelineAssistantMarkdownView : public QWidget {
public:
    // Texts longer than this are laid out on a worker; the first part shown at once is about
    // this long.
    static constexpr std::size_t backgroundLayoutBytes = 16 * 1024;
    static constexpr std::size_t firstPartBytes = 4 * 1024;

    explicit TimelineAssistantMarkdownView(QWidget* parent = nullptr);
    ~TimelineAssistantMarkdownView() override;

    // Builds the document again only when the text differs from the one shown.
    void setMarkdown(const std::string& markdown);
    const std::string& markdown() const { return m_markdown; }
    // How many times a text was laid out into the document.
    int loadCount() const { return m_loadCount; }
    // The document shown: while a long text is laid out, its first part (or the whole at an
    // earlier width).
    const TimelineAssistantMarkdownDocument& document() const;
    // Whether the whole text is shown at the view's width.
    bool isComplete() const;
    // How many whole documents a worker laid out for this view.
    int backgroundLayoutCount() const { return m_backgroundLayouts; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double documentHeight(int width) const;
    void startBackgroundLayout(int width);
    void adoptBackgroundLayout(TimelineAssistantMarkdownDocument* document, int width,
                               double height, const QString& plainText, unsigned generation);

    // The text laid out here: a short one whole, a long one's first part.
    TimelineAssistantMarkdownDocument* m_document;
    // A long text's whole document, at m_wholeWidth; null until the first worker is done.
    TimelineAssistantMarkdownDocument* m_whole = nullptr;
    int m_wholeWidth = 0;
    double m_wholeHeight = 0;
    bool m_isLong = false;
    // The text being laid out, shared with the workers; they skip work of an older text.
    std::shared_ptr<const std::string> m_longText;
    std::shared_ptr<std::atomic<unsigned>> m_generation =
        std::make_shared<std::atomic<unsigned>>(0);
    bool m_workerRunning = false;
    bool m_startPending = false;
    int m_pendingWidth = 0;
    int m_backgroundLayouts = 0;
    // The heights of the last widths asked, so that measuring a row of a long conversation again
    // does not lay its document out again.
    mutable std::array<std::pair<int, double>, 2> m_heights{{{-1, 0}, {-1, 0}}};
    std::string m_markdown;
    bool m_hasMarkdown = false;
    int m_loadCount = 0;
};

}  // namespace vexelo
