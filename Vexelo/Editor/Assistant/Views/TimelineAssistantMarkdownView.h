#pragma once

// One reply of the assistant, drawn from its markdown text. The planner's text is remote input:
// it is read as markdown only (no HTML, no script), and the document refuses every resource it
// names, so a reply never reads a file or the network. The view takes no mouse input (clicks and
// the wheel reach the list behind it) and is as tall as its document at its width.

#include <QTextDocument>
#include <QWidget>
#include <array>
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
    explicit TimelineAssistantMarkdownView(QWidget* parent = nullptr);

    // Builds the document again only when the text differs from the one shown.
    void setMarkdown(const std::string& markdown);
    const std::string& markdown() const { return m_markdown; }
    // How many times a text was laid out into the document.
    int loadCount() const { return m_loadCount; }
    const TimelineAssistantMarkdownDocument& document() const { return *m_document; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void styleDocument();
    double documentHeight(int width) const;

    TimelineAssistantMarkdownDocument* m_document;
    // The heights of the last widths asked, so that measuring a row of a long conversation again
    // does not lay its document out again.
    mutable std::array<std::pair<int, double>, 2> m_heights{{{-1, 0}, {-1, 0}}};
    std::string m_markdown;
    bool m_hasMarkdown = false;
    int m_loadCount = 0;
};

}  // namespace vexelo
