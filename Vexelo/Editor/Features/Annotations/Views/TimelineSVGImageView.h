#pragma once

// The one view that puts an SVG file on screen (library thumbnails and preview, the asset card,
// the canvas, the watermark preview). It rasterises the file at the size it is shown, off the
// GUI thread, and shows its user's placeholder until a picture arrives or when there is none.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>

namespace vexelo {

enum class TimelineSVGContentMode { fit, fill };

class TimelineSVGImageView : public QWidget {
    Q_OBJECT

public:
    using PlaceholderFactory = std::function<QWidget*(QWidget* parent)>;

    TimelineSVGImageView(std::filesystem::path url, QSizeF targetSize,
                         TimelineSVGContentMode contentMode, const PlaceholderFactory& placeholder,
                         QWidget* parent = nullptr);

    // The identity of a rendering: path, the whole parts of the target size, and the mode
    // ("/a.svg|87x64|fit"). A change that keeps it renders nothing again.
    static QString taskKey(const std::filesystem::path& url, QSizeF targetSize,
                           TimelineSVGContentMode contentMode);
    QString taskKey() const { return taskKey(m_url, m_targetSize, m_contentMode); }

    const std::filesystem::path& url() const { return m_url; }
    QSizeF targetSize() const { return m_targetSize; }
    TimelineSVGContentMode contentMode() const { return m_contentMode; }
    void setURL(std::filesystem::path url);
    void setTargetSize(QSizeF targetSize);
    void setContentMode(TimelineSVGContentMode contentMode);

    // The last picture received; null before the first and after a failed rendering.
    const QImage& image() const { return m_image; }
    QWidget* placeholder() const { return m_placeholder; }
    // Renderings started since the view was made; a test's way to see that none was repeated.
    int renderCount() const { return m_renderCount; }

signals:
    // A rendering for the current key has ended, with a picture or without one.
    void renderFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void keyMayHaveChanged();
    void startRender();
    void receive(const QString& key, const QImage& image);
    void showPlaceholderIfNeeded();

    std::filesystem::path m_url;
    QSizeF m_targetSize;
    TimelineSVGContentMode m_contentMode;
    QWidget* m_placeholder = nullptr;
    QImage m_image;
    // The key of the last rendering started; results for other keys are dropped on arrival, so
    // a slow earlier rendering never replaces a newer one.
    QString m_renderedKey;
    int m_renderCount = 0;
};

}  // namespace vexelo
