/*
 * Creates one key widget per option and places the keys by preset, either directly on the picker
 * or on a row inside a scroll area. Layout runs once at the end of the constructor and again on
 * each resize, always from the keys' size hints. A click only emits optionPicked; the picture
 * changes when setSelectedIndex is called, which updates the keys and, if the selection changed
 * while visible, scrolls to the selected one. An option's index is also its key's position in
 * `m_segments`, and hover and selection both rely on that.
 */
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentKey.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentLook.h"

namespace vexelo {

namespace {

// The dark fade over one end of a scrolling row; the pointer passes through it.
class PickerOverflowFade : public QWidget {
public:
    // Its parent is the picker and not the scrolled row, so it stays at its end while the keys
    // move beneath it.
    PickerOverflowFade(KelvarFadeEdge edge, QWidget* parent) : QWidget(parent), m_edge(edge) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedWidth(int(kelvarOverflowFadeWidth));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintKelvarPhysicalSegmentedOverflowFade(painter, QRectF(rect()), m_edge);
    }

private:
    KelvarFadeEdge m_edge;
};

}  // namespace

KelvarPhysicalSegmentedPicker::KelvarPhysicalSegmentedPicker(std::vector<Option> options,
                                                             LayoutPreset preset, int controlHeight,
                                                             int itemSpacing,
                                                             int horizontalContentPadding,
                                                             QWidget* parent)
    : QWidget(parent),
      m_preset(preset),
      m_controlHeight(controlHeight),
      m_itemSpacing(itemSpacing),
      m_horizontalContentPadding(horizontalContentPadding) {
    // Only a wrapping picker grows in height, so it lets layouts ask heightForWidth; the other
    // presets are fixed at the control height.
    if (preset == LayoutPreset::wrapping) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    } else {
        setFixedHeight(controlHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    if (preset == LayoutPreset::scrollable || preset == LayoutPreset::fit) {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The hidden bar still holds the scroll range and value, which centreSelected and
        // scrollOffset use.
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // layOutKeys sets the row's size itself; a resizable widget would be resized by the scroll
        // area instead.
        m_scroll->setWidgetResizable(false);
        m_scroll->setAutoFillBackground(false);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_row = new QWidget;
        m_row->setAutoFillBackground(false);
        // The scroll area takes ownership of the row here, which is why the row is created without
        // a parent.
        m_scroll->setWidget(m_row);
        m_leadingFade = new PickerOverflowFade(KelvarFadeEdge::leading, this);
        m_trailingFade = new PickerOverflowFade(KelvarFadeEdge::trailing, this);
    } else {
        // The keys become direct children of the picker, and `m_scroll` and both fades stay null.
        m_row = this;
    }
    const int count = static_cast<int>(options.size());
    for (int i = 0; i < count; ++i) {
        const Option& option = options[static_cast<size_t>(i)];
        // Owned by `m_row` through Qt's parent link; `m_segments` only points to the keys.
        auto* key =
            new KelvarPhysicalSegmentKey(option.title, option.systemImage, controlHeight, m_row);
        key->setHorizontalContentPadding(horizontalContentPadding);
        // Only `scrollable` never makes a key narrower than its natural width.
        key->setShrinksLabel(preset != LayoutPreset::scrollable);
        // A seam belongs on a side that has a neighbour: of three keys the first gets the trailing
        // one, the middle both, the last the leading one. Wrapping sets this again for each row.
        key->setSeamShadows(i > 0, i < count - 1);
        // The ends align the bubble with the row's edges so it does not run past them.
        if (!option.helpText.isEmpty())
            kelvarTooltip(key, option.helpText, std::nullopt, double(helpTextMaximumWidth),
                          i == 0           ? Qt::AlignTop | Qt::AlignLeft
                          : i == count - 1 ? Qt::AlignTop | Qt::AlignRight
                                           : Qt::AlignTop | Qt::AlignHCenter);
        key->setAccessibleDescription(option.helpText);
        connect(key, &QAbstractButton::clicked, this, [this, i] {
            // The model decides what is selected; the old selection shows until it answers.
            emit optionPicked(i);
        });
        // Hover is kept by position: a late leave of the previous key never clears the next.
        connect(key, &KelvarPhysicalSegmentKey::pointerEntered, this,
                [this, i] { setHoveredIndex(i); });
        connect(key, &KelvarPhysicalSegmentKey::pointerLeft, this, [this, i] {
            if (m_hoveredIndex == i) setHoveredIndex(-1);
        });
        m_segments.push_back(key);
    }
    if (m_scroll) m_row->setAccessibleName(QStringLiteral("Options"));
    // Needs `m_segments` to be complete, since the layout walks all the keys.
    layOutKeys();
    showSelection();
}

// The width of all keys on one row, also for `wrapping`: three keys of 50 with a spacing of 4 give
// 12 + 150 + 8 = 170.
QSize KelvarPhysicalSegmentedPicker::sizeHint() const {
    int width = 2 * rowPadding;
    for (size_t i = 0; i < m_segments.size(); ++i)
        width += m_segments[i]->sizeHint().width() + (i > 0 ? m_itemSpacing : 0);
    return {width, m_controlHeight};
}

QSize KelvarPhysicalSegmentedPicker::minimumSizeHint() const {
    // These can shrink until just the two fades fit side by side, as the row scrolls or shares
    // below its natural width.
    if (m_preset == LayoutPreset::scrollable || m_preset == LayoutPreset::fit)
        return {2 * int(kelvarOverflowFadeWidth), m_controlHeight};
    if (m_preset == LayoutPreset::wrapping) {
        // The narrowest width at which each key is still whole, together with the height that
        // width needs.
        int widest = 0;
        for (const KelvarPhysicalSegmentKey* key : m_segments)
            widest = std::max(widest, key->sizeHint().width());
        const int width = 2 * rowPadding + widest;
        return {width, heightForWidth(width)};
    }
    return {2 * rowPadding, m_controlHeight};
}

bool KelvarPhysicalSegmentedPicker::hasHeightForWidth() const {
    return m_preset == LayoutPreset::wrapping;
}

int KelvarPhysicalSegmentedPicker::heightForWidth(int width) const {
    if (m_preset != LayoutPreset::wrapping) return m_controlHeight;
    // An empty picker has no rows but keeps the height of one.
    const int rows = std::max<int>(1, int(rowsAt(width).size()));
    const int keyHeight = int(kelvarSegmentKeyHeight(m_controlHeight));
    // The control height already covers the first row, so each further row adds a key and a gap:
    // with height 36, keys of 24 and spacing 4, three rows need 36 + 2 * 28 = 92.
    return m_controlHeight + (rows - 1) * (keyHeight + m_itemSpacing);
}

std::vector<std::vector<int>> KelvarPhysicalSegmentedPicker::rowsAt(int width) const {
    std::vector<std::vector<int>> rows;
    if (m_preset != LayoutPreset::wrapping) {
        rows.emplace_back();
        for (int i = 0; i < optionCount(); ++i) rows.back().push_back(i);
        return rows;
    }
    // Keys are taken in order and a row is filled until the next key does not fit. With room 100,
    // spacing 4 and keys of 40, 40 and 30, the second brings `used` to 84 and the third would need
    // 118, so the rows are {0, 1} and {2}. An exact fit stays on the row.
    const int room = width - 2 * rowPadding;
    int used = 0;
    for (int i = 0; i < optionCount(); ++i) {
        const int w = m_segments[size_t(i)]->sizeHint().width();
        // A key wider than the row still takes a row of its own.
        if (rows.empty() || used + m_itemSpacing + w > room) {
            rows.emplace_back();
            used = w;
        } else {
            used += m_itemSpacing + w;
        }
        rows.back().push_back(i);
    }
    return rows;
}

int KelvarPhysicalSegmentedPicker::scrollOffset() const {
    return m_scroll ? m_scroll->horizontalScrollBar()->value() : 0;
}

// Takes its rows from rowsAt, as heightForWidth does, so the rows placed here match the height
// asked for.
void KelvarPhysicalSegmentedPicker::layOutWrappedKeys() {
    const double keyHeight = kelvarSegmentKeyHeight(m_controlHeight);
    const int top = int(std::lround((m_controlHeight - keyHeight) / 2));
    const double room = width() - 2.0 * rowPadding;
    const std::vector<std::vector<int>> rows = rowsAt(width());
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<int>& row = rows[r];
        // A row from rowsAt holds at least one key, so the subtraction cannot wrap around and the
        // division below is never by zero.
        double natural = m_itemSpacing * double(row.size() - 1);
        for (int i : row) natural += m_segments[size_t(i)]->sizeHint().width();
        // The room left over is shared equally, so every row ends at the well's inset.
        const double extra = std::max(0.0, room - natural) / double(row.size());
        const int y = top + int(r) * (int(keyHeight) + m_itemSpacing);
        double x = rowPadding;
        for (size_t k = 0; k < row.size(); ++k) {
            KelvarPhysicalSegmentKey* key = m_segments[size_t(row[k])];
            // The limit matters for a key wider than the room, which is alone on its row and is
            // cut to it.
            const double w = std::min(room, key->sizeHint().width() + extra);
            // Both edges are rounded from the exact position, so rounding errors do not add up:
            // three touching keys of 33.33 starting at 6 have edges 6, 39, 73 and 106.
            const int left = int(std::lround(x));
            const int right = int(std::lround(x + w));
            key->setGeometry(left, y, right - left, int(keyHeight));
            key->setSeamShadows(k > 0, k + 1 < row.size());
            x += w + m_itemSpacing;
        }
    }
}

void KelvarPhysicalSegmentedPicker::layOutKeys() {
    if (m_preset == LayoutPreset::wrapping) return layOutWrappedKeys();
    const int count = optionCount();
    const double keyHeight = kelvarSegmentKeyHeight(m_controlHeight);
    // Below a control height of 32 the keys are taller than the inset leaves; the row stays
    // centred on the well.
    const int top = int(std::lround((m_controlHeight - keyHeight) / 2));
    if (m_preset == LayoutPreset::fill) {
        // What is left for the keys after the insets and gaps; with no keys there are no gaps to
        // take off.
        const double room = width() - 2.0 * rowPadding - m_itemSpacing * std::max(0, count - 1);
        const double keyWidth = count > 0 ? std::max(0.0, room / count) : 0;
        // Equal keys, unless one label would not fit its equal share: then each key takes the
        // row in proportion to its label, so a long label is not cut while short ones have room;
        // when the labels do not fit the row even so, the keys' side padding gives way first.
        const double padding = m_horizontalContentPadding;
        std::vector<double> labels(size_t(count), 0);
        double labelTotal = 0;
        bool cuts = false;
        for (int i = 0; i < count; ++i) {
            KelvarPhysicalSegmentKey* key = m_segments[size_t(i)];
            // The hint contains the key's present padding, which an earlier pass may have reduced.
            // Exchanging it for the full padding keeps the result independent of the last layout:
            // a hint of 60 at padding 4 counts as 72 at padding 10.
            const double natural =
                key->sizeHint().width() - 2 * key->horizontalContentPadding() + 2 * padding;
            cuts = cuts || natural > keyWidth;
            labels[size_t(i)] = natural - 2 * padding;
            labelTotal += labels[size_t(i)];
        }
        constexpr double leastPadding = 2;
        // The padding at which labels and padding just fill the room, held between the least and
        // the full one. Room 200 with labels of 100, 30 and 30 leaves 40 for six sides, about 6.7
        // each.
        const double fitted =
            count > 0 ? std::clamp((room - labelTotal) / (2.0 * count), leastPadding, padding)
                      : padding;
        std::vector<double> widths(size_t(count), keyWidth);
        if (cuts && room > 0) {
            double total = 0;
            for (int i = 0; i < count; ++i)
                total += widths[size_t(i)] = labels[size_t(i)] + 2 * fitted;
            // Stretches or shrinks the keys to fill the room exactly. With room 300 and the same
            // labels at padding 10 the keys want 120, 50 and 50, and become about 164, 68 and 68.
            for (double& w : widths) w *= room / total;
        }
        // Set on both paths, so that a row made wide again gets its full padding back.
        for (KelvarPhysicalSegmentKey* key : m_segments)
            key->setHorizontalContentPadding(cuts ? fitted : padding);
        double x = rowPadding;
        for (int i = 0; i < count; ++i) {
            const int left = int(std::lround(x));
            const int right = int(std::lround(x + widths[size_t(i)]));
            m_segments[size_t(i)]->setGeometry(left, top, right - left, int(keyHeight));
            x += widths[size_t(i)] + m_itemSpacing;
        }
        return;
    }
    // Only `scrollable` and `fit` get here, the presets for which the constructor made the scroll
    // area and fades.
    m_scroll->setGeometry(rect());
    std::vector<double> natural;
    double naturalTotal = 0;
    for (const KelvarPhysicalSegmentKey* key : m_segments) {
        natural.push_back(key->sizeHint().width());
        naturalTotal += natural.back();
    }
    const double room = width() - 2.0 * rowPadding - m_itemSpacing * std::max(0, count - 1);
    const bool overflows = naturalTotal > room;
    double share = 1;
    if (m_preset == LayoutPreset::fit && overflows && room > 0) {
        // The padding keeps its size, so the label bears the whole cut. With padding 20 in all,
        // keys of 120 and 80 in a room of 180 get a share of 0.9 and labels of 88 and 52, above
        // the limits 80 and 48. In a room of 160 the first label would get 76, so `share` becomes
        // 0 and the row scrolls.
        share = room / naturalTotal;
        const double padding = 2.0 * m_horizontalContentPadding;
        // Past the smallest label size the row scrolls instead.
        for (const double w : natural)
            if (w * share - padding < 0.8 * (w - padding)) share = 0;
    }
    const bool shares = m_preset == LayoutPreset::fit && overflows && share > 0;
    double x = rowPadding;
    for (int i = 0; i < count; ++i) {
        const double w = shares ? natural[size_t(i)] * share : natural[size_t(i)];
        const int left = int(std::lround(x));
        m_segments[size_t(i)]->setGeometry(left, top, int(std::lround(x + w)) - left,
                                           int(keyHeight));
        x += w + m_itemSpacing;
    }
    // After the loop `x` is one gap past the last key, which is taken off before the inset is
    // added; with no keys there is no gap.
    const int rowWidth = int(std::lround((count > 0 ? x - m_itemSpacing : x) + rowPadding));
    // A shared row is exactly as wide as the picker, so rounding cannot leave it a pixel to
    // scroll.
    m_row->resize(shares ? width() : std::max(rowWidth, width()), height());
    // `scrollable` shows its fades even when the keys fit; `fit` shows them only once it scrolls.
    const bool fades = m_preset == LayoutPreset::scrollable || (overflows && !shares);
    m_leadingFade->setVisible(fades);
    m_trailingFade->setVisible(fades);
    m_leadingFade->setGeometry(0, 0, int(kelvarOverflowFadeWidth), height());
    m_trailingFade->setGeometry(width() - int(kelvarOverflowFadeWidth), 0,
                                int(kelvarOverflowFadeWidth), height());
    m_leadingFade->raise();
    m_trailingFade->raise();
}

// An index outside the options counts as no selection. The keys are updated even if nothing
// changed, but the row scrolls only for a new selection, so repeating a value does not undo the
// user's scrolling. A hidden picker is centred when it is shown.
void KelvarPhysicalSegmentedPicker::setSelectedIndex(int index) {
    if (index < 0 || index >= optionCount()) index = -1;
    const bool changed = index != m_selectedIndex;
    m_selectedIndex = index;
    showSelection();
    if (changed && isVisible()) centreSelected(true);
}

void KelvarPhysicalSegmentedPicker::showSelection() {
    for (int i = 0; i < optionCount(); ++i) m_segments[size_t(i)]->setActive(i == m_selectedIndex);
    // Keys that are not selected lie above the selected one, so its glow passes under them.
    if (m_selectedIndex >= 0) m_segments[size_t(m_selectedIndex)]->lower();
    if (m_leadingFade) {
        m_leadingFade->raise();
        m_trailingFade->raise();
    }
}

// -1 matches no key and so clears the hover from all of them.
void KelvarPhysicalSegmentedPicker::setHoveredIndex(int index) {
    m_hoveredIndex = index;
    for (int i = 0; i < optionCount(); ++i) m_segments[size_t(i)]->setHovered(i == index);
}

void KelvarPhysicalSegmentedPicker::centreSelected(bool animated) {
    if (!m_scroll || m_selectedIndex < 0) return;
    const KelvarPhysicalSegmentKey* key = m_segments[size_t(m_selectedIndex)];
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    // The key's position within the row equals the scroll value that would bring it to the left
    // edge, so half the viewport is taken off. With a viewport of 200 and a maximum of 300, a key
    // centred at 450 wants 350 and gets 300; one at 40 wants -60 and gets 0.
    const int target = std::clamp(key->geometry().center().x() - m_scroll->viewport()->width() / 2,
                                  bar->minimum(), bar->maximum());
    if (!animated || !kelvarAnimationsEnabled()) {
        bar->setValue(target);
        return;
    }
    // Made on first use and kept, so valueChanged is connected once and not again for each scroll.
    if (!m_scrollAnimation) {
        m_scrollAnimation = new QVariantAnimation(this);
        connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
                [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    }
    const KelvarAnimationCurve curve = kelvarEaseOut(200);
    // A running scroll is stopped and the new one starts from the bar's present value, so a quick
    // second selection turns the movement without a jump.
    m_scrollAnimation->stop();
    m_scrollAnimation->setDuration(curve.durationMs);
    m_scrollAnimation->setEasingCurve(curve.easing);
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void KelvarPhysicalSegmentedPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutKeys();
}

// The zero timer waits for the event loop, when the scroll range is up to date. Passing `this` as
// context drops the call if the picker is destroyed first.
void KelvarPhysicalSegmentedPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the row is laid out, the selected key comes to the centre without animation.
    if (m_scroll) QTimer::singleShot(0, this, [this] { centreSelected(false); });
}

// Covers the whole picker; the scroll area, its viewport and the row do not fill their
// backgrounds, so the well shows between the keys.
void KelvarPhysicalSegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintKelvarPhysicalSegmentedBackground(painter, QRectF(rect()));
}

}  // namespace vexelo
