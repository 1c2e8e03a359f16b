#pragma once

// Pictures that the same inputs always make (a shadow's blurred layer, a card's tile), kept once
// per process so every control and window that needs one shares it. Bounded by count and by
// pixels; emptied when full, since a theme change brings a new handful. Safe from any thread.

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace vexelo {

template <class Key>
class KelvarPictureCache {
public:
    // A picture of more than `largestPixels` is not kept.
    KelvarPictureCache(std::size_t maxCount, qint64 maxPixels, qint64 largestPixels)
        : m_maxCount(maxCount), m_maxPixels(maxPixels), m_largestPixels(largestPixels) {}

    std::optional<QImage> find(const Key& key) const {
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_pictures.find(key);
        if (found == m_pictures.end()) return std::nullopt;
        return found->second;
    }

    void keep(Key key, const QImage& picture) {
        const qint64 pixels = qint64(picture.width()) * picture.height();
        if (pixels > m_largestPixels) return;
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_pictures.size() >= m_maxCount || m_pixels + pixels > m_maxPixels) {
            m_pictures.clear();
            m_pixels = 0;
        }
        m_pixels += pixels;
        m_pictures.emplace(std::move(key), picture);
    }

private:
    const std::size_t m_maxCount;
    const qint64 m_maxPixels;
    const qint64 m_largestPixels;
    mutable std::mutex m_lock;
    std::map<Key, QImage> m_pictures;
    qint64 m_pixels = 0;
};

// A path as numbers for a cache key: `first`, then each element's kind and point as seen from
// `origin`.
inline std::vector<double> kelvarPathKey(const QPainterPath& path, double first,
                                         QPointF origin = {}) {
    std::vector<double> key;
    key.reserve(std::size_t(path.elementCount()) * 3 + 1);
    key.push_back(first);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        key.push_back(double(element.type));
        key.push_back(element.x - origin.x());
        key.push_back(element.y - origin.y());
    }
    return key;
}

}  // namespace vexelo
