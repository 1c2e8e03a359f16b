#pragma once

// The picture a lane last painted of the part of it the timeline shows. A lane of an edited hour
// at a middle zoom shows thousands of items, and the timeline repaints it whenever anything over
// it moves (the playhead, the canvas's hover line): such a frame copies the picture. It is drawn
// again when the lane says what it shows changed (only over the part it names, when it names
// one), or when its size, the part shown, the pixel ratio or the theme differ. The picture is the
// size of the part shown, and is let go when the lane is hidden.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <functional>

class QPainter;
class QWidget;

namespace vexelo {

class LaneStripPicture {
public:
    // Draws the lane's `exposed` part (lane coordinates) through the painter.
    using Draw = std::function<void(QPainter& painter, const QRect& exposed)>;

    // Something the lane draws changed: the next paint draws it again.
    void invalidate() { ++m_revision; }
    // What the lane draws over `area` (lane coordinates) changed, and nothing else: the next
    // paint draws that part again.
    void invalidate(const QRect& area) { m_dirty += area; }
    // Fills `exposed` of `lane` through `painter` (begun on the lane): from the picture where
    // the lane shows, drawing it again first when it is out of date; directly elsewhere.
    void paint(QWidget& lane, QPainter& painter, const QRect& exposed, const Draw& draw);
    void release() { m_picture = QImage(); }
    bool holdsPicture() const { return !m_picture.isNull(); }
    // The part of the lane its picture holds (lane coordinates).
    QRect pictureRect() const { return m_key.shown; }

    // Off, every paint draws directly: for comparing a kept picture with what it stands for.
    static void setKeepingPictures(bool keeping);
    static bool keepingPictures();

private:
    struct Key {
        std::uint64_t revision = 0;
        QRect shown;
        QSize size;
        double ratio = 0;
        const void* palette = nullptr;
        bool operator==(const Key& other) const {
            return revision == other.revision && shown == other.shown && size == other.size &&
                   ratio == other.ratio && palette == other.palette;
        }
    };

    // False when no picture could be made.
    bool redraw(const Key& key, const QPainter& like, const Draw& draw);

    std::uint64_t m_revision = 0;
    QRegion m_dirty;
    Key m_key;
    QImage m_picture;
};

}  // namespace vexelo
