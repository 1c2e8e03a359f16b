#pragma once

// A picture of the project decoded on a worker, so that building a row or a card never waits on
// the disk or the decoder. It shows its placeholder until the picture arrives, then the picture
// (as an AssetPictureView) or, when the file does not decode, the view its user shows for that.

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "Vexelo/UI/Kit/AssetSymbolTile.h"

namespace vexelo {

class AssetDecodedPictureView : public QWidget {
    Q_OBJECT
public:
    // Runs on a worker: it holds its own copies of what it reads.
    using Decode = std::function<std::optional<QImage>()>;
    // What stands where the file does not decode; without one the view hides itself.
    using FailedView = std::function<QWidget*(QWidget* parent)>;

    // Takes over `placeholder`.
    AssetDecodedPictureView(Decode decode, AssetPictureView::Scaling scaling, double cornerRadius,
                            QWidget* placeholder, FailedView failed, QWidget* parent = nullptr);

    bool isPending() const { return m_pending; }
    // The decoded picture; null while pending and when the file did not decode.
    const QImage& image() const { return m_image; }
    // What the view shows now: the placeholder, the picture or the failure's view.
    QWidget* content() const { return m_content; }

signals:
    // The decoding has ended; image() tells whether it gave a picture.
    void decodeFinished();

private:
    void receive(const QImage& image);
    void showContent(QWidget* content);

    AssetPictureView::Scaling m_scaling;
    double m_cornerRadius;
    FailedView m_failed;
    QWidget* m_content = nullptr;
    QImage m_image;
    bool m_pending = true;
};

}  // namespace vexelo
