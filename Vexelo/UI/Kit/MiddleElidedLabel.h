#pragma once

// A one-line label that shortens its text in the middle ("screen-rec…-final.png") to the width
// it is given, so both the start and the extension of a file name stay readable.

#include <QLabel>

namespace vexelo {

class MiddleElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit MiddleElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // The whole text; text() is what fits.
    const QString& fullText() const { return m_fullText; }
    void setFullText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_fullText;
};

}  // namespace vexelo
