#pragma once

// The tiles shown where no picture is: a rounded rectangle in surfacePrimary with a symbol
// centred on it in textSecondary ("photo" for a raster file that cannot be read,
// "scribble.variable" while an SVG renders, "photo.badge.plus" for a watermark without a logo).

#include <QString>
#include <QWidget>

namespace vexelo {

class AssetSymbolTile : public QWidget {
    Q_OBJECT
public:
    AssetSymbolTile(const QString& systemImage, double cornerRadius, QWidget* parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    double cornerRadius() const { return m_cornerRadius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemImage;
    double m_cornerRadius;
};

// The tile shown while an SVG library item renders (corner radius 8 in the asset inspector, 6 in
// the library rows).
AssetSymbolTile* visualAssetPlaceholder(double cornerRadius, QWidget* parent = nullptr);
// A picture drawn inside its frame, scaled to fit (letterboxed) or to fill (cropped), clipped to
// a rounded rectangle and outlined in separator at 60 % opacity.
class AssetPictureView : public QWidget {
    Q_OBJECT
public:
    enum class Scaling { fit, fill };

    AssetPictureView(const QImage& image, Scaling scaling, double cornerRadius,
                     QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    Scaling scaling() const { return m_scaling; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    Scaling m_scaling;
    double m_cornerRadius;
};

}  // namespace vexelo
