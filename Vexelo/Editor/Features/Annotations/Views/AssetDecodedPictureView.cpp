/*
 * Runs a decode function on the global thread pool and swaps one content widget for another when
 * the result arrives. The constructor shows the placeholder and starts the job, the job posts its
 * image to the application object's thread, and receive() there chooses the picture, the failure
 * view or nothing.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AssetDecodedPictureView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>

namespace vexelo {

AssetDecodedPictureView::AssetDecodedPictureView(Decode decode, AssetPictureView::Scaling scaling,
                                                 double cornerRadius, QWidget* placeholder,
                                                 FailedView failed, QWidget* parent)
    : QWidget(parent),
      m_scaling(scaling),
      m_cornerRadius(cornerRadius),
      m_failed(std::move(failed)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    showContent(placeholder);
    QPointer<AssetDecodedPictureView> view(this);
    // The worker only carries the QPointer. It is tested inside the queued call, on the thread
    // where widgets are destroyed, so no deletion can fall between the test and the use.
    QThreadPool::globalInstance()->start([view, decode = std::move(decode)] {
        std::optional<QImage> image = decode ? decode() : std::nullopt;
        const QImage result = image ? std::move(*image) : QImage();
        // The row may be rebuilt, or closed, before the picture arrives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [view, result] {
                if (view) view->receive(result);
            },
            Qt::QueuedConnection);
    });
}

void AssetDecodedPictureView::showContent(QWidget* content) {
    if (m_content) {
        // deleteLater() keeps the old widget alive until control returns to the event loop, so
        // hiding it stops it showing beside its replacement.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (!m_content) return;
    m_content->setParent(this);
    layout()->addWidget(m_content);
    m_content->show();
}

void AssetDecodedPictureView::receive(const QImage& image) {
    // State is set before the signal, so slots of decodeFinished() see isPending() false and the
    // final image().
    m_pending = false;
    m_image = image;
    if (!m_image.isNull()) {
        showContent(new AssetPictureView(m_image, m_scaling, m_cornerRadius, this));
    } else if (m_failed) {
        showContent(m_failed(this));
    } else {
        showContent(nullptr);
        hide();
    }
    emit decodeFinished();
}

}  // namespace vexelo
