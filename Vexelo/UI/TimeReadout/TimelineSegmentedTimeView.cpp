/*
 * Shows an editable time readout in Qt: a case with segmented digits, a state ring, a caret and
 * two buttons. Clicks, hover, keys and focus are handed to the editor, which holds the state and
 * answers through onChange. That leads to editorChanged, which updates the buttons, the layout,
 * the display and last the focus, each reading the editor's state back. The view owns the editor,
 * the metrics and the cached glyph row; its display draws from them and remembers what it last
 * showed. Since playback sets a time at every tick, sizes, glyphs, shadows and repaints are
 * compared with the last ones and redone only where they differ.
 */
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"
#include "Vexelo/UI/Hover/KelvarPictureCache.h"
#include "Vexelo/UI/Hover/KelvarShadow.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"
#include "Vexelo/UI/TimeReadout/SegmentedDigitView.h"

namespace vexelo {
namespace {

const QColor acceptGreen = QColor::fromRgbF(0.45f, 1.0f, 0.55f);
const QColor refuseRed = QColor::fromRgbF(1.0f, 0.32f, 0.28f);

QColor readoutColor(SegmentedTimeColor role, const QColor& active) {
    switch (role) {
        case SegmentedTimeColor::clear:
            return QColor(0, 0, 0, 0);
        case SegmentedTimeColor::active:
            return active;
        case SegmentedTimeColor::accept:
            return acceptGreen;
        case SegmentedTimeColor::refuse:
            return refuseRed;
    }
    return QColor(0, 0, 0, 0);
}

// The channels are mixed one by one, `t` running from 0 for `from` to 1 for `to`. Halfway from
// clear to the accept green gives that green at half alpha.
QColor mixedReadoutColor(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    // A clear end fades the other colour's alpha instead of passing through black.
    const QColor a = from.alpha() == 0 ? QColor(to.red(), to.green(), to.blue(), 0) : from;
    const QColor b = to.alpha() == 0 ? QColor(from.red(), from.green(), from.blue(), 0) : to;
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

// The kinds without a curve of their own share the ease-out below the switch. For `none` the curve
// has no effect on time, as readoutSeconds gives it 0.
QEasingCurve::Type readoutCurve(SegmentedTimeAnimation animation) {
    switch (animation) {
        case SegmentedTimeAnimation::flashIn:
            return QEasingCurve::InQuad;
        case SegmentedTimeAnimation::editingToggle:
            return QEasingCurve::InOutQuad;
        case SegmentedTimeAnimation::none:
        case SegmentedTimeAnimation::hover:
        case SegmentedTimeAnimation::flashOut:
            break;
    }
    return QEasingCurve::OutQuad;
}

double readoutSeconds(SegmentedTimeAnimation animation) {
    switch (animation) {
        case SegmentedTimeAnimation::none:
            return 0;
        case SegmentedTimeAnimation::hover:
            return 0.12;
        case SegmentedTimeAnimation::flashIn:
            return 0.08;
        case SegmentedTimeAnimation::flashOut:
            return 0.2;
        case SegmentedTimeAnimation::editingToggle:
            return 0.18;
    }
    return 0;
}

// Nothing is returned for a key without a role, so event() can tell such a key from a named one
// and look at its text instead. keyPressEvent turns nothing into `other`. The keypad's Enter
// counts as Return.
std::optional<SegmentedTimeKey> readoutKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return SegmentedTimeKey::returnKey;
        case Qt::Key_Escape:
            return SegmentedTimeKey::escape;
        case Qt::Key_Left:
            return SegmentedTimeKey::leftArrow;
        case Qt::Key_Right:
            return SegmentedTimeKey::rightArrow;
        case Qt::Key_Home:
            return SegmentedTimeKey::home;
        case Qt::Key_Up:
            return SegmentedTimeKey::upArrow;
        case Qt::Key_End:
            return SegmentedTimeKey::end;
        case Qt::Key_Down:
            return SegmentedTimeKey::downArrow;
        case Qt::Key_Backspace:
            return SegmentedTimeKey::deleteBackward;
        case Qt::Key_Delete:
            return SegmentedTimeKey::deleteForward;
        default:
            return std::nullopt;
    }
}

// The plain confirm and cancel buttons: a bold check mark or cross of our own drawing.
class SegmentedTimeSymbolButton : public QAbstractButton {
public:
    enum class Symbol { checkmark, xmark };

    SegmentedTimeSymbolButton(Symbol symbol, QWidget* parent)
        : QAbstractButton(parent), m_symbol(symbol) {
        // A button that took the focus on a click would take it from the display, and losing the
        // focus while editing already settles the draft, before the click itself is handled.
        setFocusPolicy(Qt::NoFocus);
    }

    // The widget is rounded up to whole pixels, so a size of 12.4 gives a square of 13, while the
    // symbol is drawn at the unrounded size.
    void setSymbolSize(double size) {
        m_size = size;
        setFixedSize(static_cast<int>(std::ceil(size)), static_cast<int>(std::ceil(size)));
    }

    // Drawn at 0.35 when dimmed.
    void setDimmed(bool dimmed) {
        m_dimmed = dimmed;
        update();
    }

    // The fade of the button pair, 0 to 1. It multiplies the dimming: a dimmed button halfway in
    // is drawn at 0.35 * 0.5 = 0.175.
    void setPresentation(double presentation) {
        m_presentation = presentation;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity((m_dimmed ? 0.35 : 1.0) * m_presentation);
        const double s = m_size;
        // The stroke grows with the symbol but stays at least 1.6 wide: size 12 gives 1.68, size
        // 10 would give 1.4 and gets 1.6.
        QPen pen(theme.textPrimary, std::max(1.6, 0.14 * s), Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath path;
        // The points are fractions of the size, so both symbols scale with it. The cross is two
        // separate strokes, hence the second moveTo.
        if (m_symbol == Symbol::checkmark) {
            path.moveTo(0.18 * s, 0.54 * s);
            path.lineTo(0.41 * s, 0.76 * s);
            path.lineTo(0.84 * s, 0.26 * s);
        } else {
            path.moveTo(0.24 * s, 0.24 * s);
            path.lineTo(0.76 * s, 0.76 * s);
            path.moveTo(0.76 * s, 0.24 * s);
            path.lineTo(0.24 * s, 0.76 * s);
        }
        painter.drawPath(path);
    }

    // The whole square takes clicks.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    Symbol m_symbol;
    double m_size = 12;
    bool m_dimmed = false;
    double m_presentation = 1;
};

// Over an idle editable case: takes the click that opens the editor, tracks the hover and
// carries the pointing hand and the tooltip.
class SegmentedTimeHoverLayer : public QWidget {
public:
    // Both callbacks are called without a test, so neither may be empty. The layer paints nothing
    // itself and the display shows through it.
    SegmentedTimeHoverLayer(QWidget* parent, std::function<void(bool)> hover,
                            std::function<void()> click)
        : QWidget(parent), m_hover(std::move(hover)), m_click(std::move(click)) {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void enterEvent(QEnterEvent*) override { m_hover(true); }
    void leaveEvent(QEvent*) override { m_hover(false); }
    // The editor opens on the press, not the release, and with whichever mouse button. The base
    // handler is not called, as it would ignore the event and pass it on to the display.
    void mousePressEvent(QMouseEvent*) override { m_click(); }

private:
    std::function<void(bool)> m_hover;
    std::function<void()> m_click;
};

// One element for the whole display: its glyphs are not read out one by one. Its value is
// also its text, the only part of a label a screen reader on Linux reads beyond the name.
class SegmentedTimeAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SegmentedTimeAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    // The result travels as a void pointer, and with two base classes the text interface lies at
    // another address than the object. The cast to that base must therefore come first.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Only the value is answered here. The other kinds, such as the name set on the display, come
    // from the base class.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return valueText();
        return QAccessibleWidget::text(kind);
    }

    // Offsets from outside are clamped, and a negative end means the end of the text. With the ten
    // characters "0123456789", 3 and -1 give the last seven, and 8 and 2 give an empty string
    // because the end cannot fall before the start.
    QString text(int startOffset, int endOffset) const override {
        const QString value = valueText();
        const int start = std::clamp(startOffset, 0, int(value.size()));
        const int end =
            endOffset < 0 ? int(value.size()) : std::clamp(endOffset, start, int(value.size()));
        return value.mid(start, end - start);
    }
    int characterCount() const override { return int(valueText().size()); }
    // From here on the text is offered as plain reading matter: no selection, a cursor fixed at 0,
    // no character positions. The calls that would change any of this do nothing.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        return {};
    }

    // The hover layer is a child widget of the display; reporting no children keeps it from being
    // listed below this element.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

private:
    // The casts rely on two facts: the factory makes this object for displays only, and a
    // display's parent is its view. Moving a display under another parent would break the second.
    // The value is asked of the editor at each call, so none is stored that could grow old.
    QString valueText() const {
        auto* display = static_cast<TimelineSegmentedTimeDisplay*>(widget());
        auto* view = static_cast<TimelineSegmentedTimeView*>(display->parentWidget());
        return QString::fromStdString(view->editor().accessibilityValueText());
    }
};

// Qt asks with the class name from the meta-object, namespace included, so renaming the class or
// the namespace means changing this string too. Null lets Qt go on to other factories.
QAccessibleInterface* segmentedTimeAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vexelo::TimelineSegmentedTimeDisplay") && object &&
        object->isWidgetType()) {
        return new SegmentedTimeAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

// The static is initialised once, so the factory is registered a single time however many displays
// are made.
void installSegmentedTimeAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(segmentedTimeAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

// Reads the view's editor at once, so the view has to set the editor's editability before it makes
// the display.
TimelineSegmentedTimeDisplay::TimelineSegmentedTimeDisplay(TimelineSegmentedTimeView* view)
    : QWidget(view), m_view(view) {
    installSegmentedTimeAccessibility();
    setAccessibleName(QStringLiteral("Current time"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // A read-only readout has no click, hover, pointing hand or tooltip of its own.
    if (!view->m_editor.isEditable()) return;
    // The layer is made only here; later changes of state just show or hide it.
    auto* layer = new SegmentedTimeHoverLayer(
        this,
        [this](bool hovering) {
            TimelineSegmentedTimeEditor& editor = m_view->m_editor;
            // Leaving is always passed on, so a hover cannot stay lit after the editor opens under
            // the pointer. Entering counts only over an idle, editable readout.
            if (!hovering || (editor.isEditable() && !editor.isEditing())) {
                editor.setHovering(hovering);
            }
        },
        [this] {
            TimelineSegmentedTimeEditor& editor = m_view->m_editor;
            if (editor.isEditable() && !editor.isEditing()) editor.beginEditing();
        });
    layer->setAccessibleName(QStringLiteral("Set project end time"));
    pointerCursor(layer, PointerCursorKind::pointingHand);
    kelvarTooltip(layer, QStringLiteral("Click to set an exact project end time."));
    m_hoverLayer = layer;
}

// In the display's own coordinates. The margin on every side leaves room for the shadow and glow,
// since a widget cannot paint outside itself. Glyphs, caret and hover layer are all placed from
// this rectangle.
QRectF TimelineSegmentedTimeDisplay::caseRect() const {
    const TimelineSegmentedTimeMetrics& m = m_view->metrics();
    return QRectF(caseMargin, caseMargin, m_view->caseWidth(), m.caseHeight);
}

// The editor's offset starts at the first glyph's left edge, so the case's left edge and the
// padding are added. It is given the same digit height and spacing as glyphFrames uses, which
// keeps the caret in step with the digits.
QRectF TimelineSegmentedTimeDisplay::caretRect() const {
    const TimelineSegmentedTimeMetrics& m = m_view->metrics();
    const QRectF box = caseRect();
    const double offset =
        m_view->m_editor.caretOffset(m.digitHeight, m.caretWidth, m_view->interDigitSpacing());
    return QRectF(box.left() + m.horizontalPadding + offset, box.top() + m.verticalPadding,
                  m.caretWidth, m.digitHeight);
}

void TimelineSegmentedTimeDisplay::setCaretOpacity(double opacity) {
    m_caretOpacity = opacity;
    update();
}

// Set by the animation started in sync: 0 shows the ring style being left, 1 the new one. Each
// step repaints the display.
void TimelineSegmentedTimeDisplay::setRingProgress(double progress) {
    m_ringProgress = progress;
    update();
}

// Compares the editor's state with what was last shown and starts only what differs. The given
// animation times the ring; the caret keeps its own short fade. At the end it decides between
// repainting everything and repainting single digits.
void TimelineSegmentedTimeDisplay::sync(SegmentedTimeAnimation animation) {
    const TimelineSegmentedTimeEditor& editor = m_view->m_editor;
    const bool editable = editor.isEditable();
    if (const Qt::FocusPolicy policy = editable ? Qt::StrongFocus : Qt::NoFocus;
        focusPolicy() != policy)
        setFocusPolicy(policy);
    if (m_hoverLayer) {
        const bool shown = editable && !editor.isEditing();
        // Told once, shown or hidden it stays so.
        if (!m_hoverLayer->testAttribute(Qt::WA_WState_ExplicitShowHide) ||
            m_hoverLayer->isHidden() == shown)
            m_hoverLayer->setVisible(shown);
        if (const QRect place = caseRect().toAlignedRect(); m_hoverLayer->geometry() != place)
            m_hoverLayer->setGeometry(place);
    }

    // A caret or a running fade reaches beyond single digits, so the whole display is repainted
    // then. The opacity test also catches a caret fade still on its way.
    bool whole = editor.isEditing() || m_ringProgress < 1 || m_caretOpacity != m_caretTarget;
    const SegmentedTimeRingStyle target = editor.ringStyle();
    if (target != m_ringTo) {
        // The old target becomes the starting style before the new one replaces it, and the
        // progress goes back to 0, so that paintEvent mixes from the one to the other.
        m_ringFrom = m_ringTo;
        m_ringTo = target;
        m_ringProgress = 0;
        whole = true;
        animateKelvarProperty(this, "ringProgress", 1.0, readoutSeconds(animation),
                              readoutCurve(animation));
    }
    const double caretTarget = editor.caretVisible() ? 1.0 : 0.0;
    if (caretTarget != m_caretTarget) {
        m_caretTarget = caretTarget;
        whole = true;
        animateKelvarProperty(this, "caretOpacity", caretTarget, 0.08, QEasingCurve::InOutQuad);
    }
    // A copy, because it is kept below as the row last shown, while the view's own row is rebuilt
    // at the next new text.
    std::vector<SegmentedGlyph> glyphs = m_view->glyphs();
    // Only the kinds are compared: from 1:15.50 to 1:15.51 the row is the same and one digit
    // changes, while from 9:59.99 to 10:00.00 a glyph is added and everything behind it moves.
    const bool sameRow = glyphs.size() == m_shownGlyphs.size() &&
                         std::equal(glyphs.begin(), glyphs.end(), m_shownGlyphs.begin(),
                                    [](const SegmentedGlyph& a, const SegmentedGlyph& b) {
                                        return a.kind == b.kind;
                                    });
    if (whole || !sameRow || m_shownCase != caseRect()) {
        // The full repaint covers the digits held back as well, so they are forgotten.
        m_heldDigits = QRegion();
        update();
    } else {
        // During playback the hundredths change at every tick and the rest seldom does: only
        // the digits that changed are drawn again, over the case as it is.
        const std::vector<QRectF> frames = glyphFrames(glyphs);
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            if (!(glyphs[i] == m_shownGlyphs[i])) {
                // Held places are added up, not replaced. The remembered row moves on with every
                // sync, so a digit that changed two ticks ago would no longer show up as a
                // difference.
                if (m_digitRepaintsHeld)
                    m_heldDigits += glyphDirtyRect(frames[i]);
                else
                    update(glyphDirtyRect(frames[i]));
            }
    }
    m_shownGlyphs = std::move(glyphs);
    m_shownCase = caseRect();
}

// Ending the hold first asks for the repaints gathered so far, or those digits would stay as they
// were on the screen until their next change.
void TimelineSegmentedTimeDisplay::setDigitRepaintsHeld(bool held) {
    if (!held) releaseHeldDigitRepaints();
    m_digitRepaintsHeld = held;
}

// True when there was something to repaint. The region is emptied, so a second call in a row does
// nothing.
bool TimelineSegmentedTimeDisplay::releaseHeldDigitRepaints() {
    if (m_heldDigits.isEmpty()) return false;
    update(m_heldDigits);
    m_heldDigits = QRegion();
    return true;
}

// One frame a glyph, from left to right, in the display's coordinates. Widths and gaps are added
// up as in the view's glyphs(), which makes the case's width from them; a change in one belongs in
// the other. Widths 10, 4 and 10 with a gap of 2 start at 0, 12 and 18 and end at 28.
std::vector<QRectF> TimelineSegmentedTimeDisplay::glyphFrames(
    const std::vector<SegmentedGlyph>& glyphs) const {
    const TimelineSegmentedTimeMetrics& m = m_view->metrics();
    const QRectF box = caseRect();
    const double h = m.digitHeight;
    double x = box.left() + m.horizontalPadding;
    const double top = box.top() + m.verticalPadding;
    std::vector<QRectF> frames;
    frames.reserve(glyphs.size());
    for (const SegmentedGlyph& glyph : glyphs) {
        const double width = segmentedGlyphWidth(glyph, h);
        frames.emplace_back(x, top, width, h);
        x += width + m_view->interDigitSpacing();
    }
    return frames;
}

// sync asks for repaints with this rectangle and paintEvent picks the glyphs to draw by it. Both
// need the same margin, or a digit could be cleared at its rim and not drawn again.
QRect TimelineSegmentedTimeDisplay::glyphDirtyRect(const QRectF& frame) {
    // The segments are drawn antialiased: a pixel more on each side.
    return frame.toAlignedRect().adjusted(-1, -1, 1, 1);
}

namespace {

// Everything a readout's blurred shadow layer depends on.
struct ReadoutShadowKey {
    std::vector<double> shape;
    int width = 0;
    int height = 0;
    double ratio = 1;
    quint64 color = 0;
    double radius = 0;
    double dy = 0;

    // Orders the keys field by field for the cache. Whatever alters the picture has to be compared
    // here, or two different shadows would share one image. The sideways offset is missing because
    // drawShadow always passes 0 for it.
    bool operator<(const ReadoutShadowKey& other) const {
        return std::tie(shape, width, height, ratio, color, radius, dy) <
               std::tie(other.shape, other.width, other.height, other.ratio, other.color,
                        other.radius, other.dy);
    }
};

// The playhead's and the length's readouts, in every window, cast the same few shadows: each
// is blurred once. The glow's colour and radius follow the readout's hover and editing.
KelvarPictureCache<ReadoutShadowKey>& readoutShadows() {
    static KelvarPictureCache<ReadoutShadowKey> layers(32, INT64_MAX, INT64_MAX);
    return layers;
}

}  // namespace

// Looks in three steps: the display's own layer if nothing has changed, then the cache shared by
// all displays, and only then a new blur. The image is as large as the widget, not just the case,
// so its size is part of the key.
void TimelineSegmentedTimeDisplay::drawShadow(QPainter& painter, ShadowLayer& layer,
                                              const QPainterPath& shape, const QColor& color,
                                              double radius, double dy) {
    // The playhead's readout repaints at every tick of playback while its case stays as it is:
    // a blurred shadow is drawn once over nothing and laid over the same pixels again after.
    if (!(radius > 0) || color.alpha() == 0) {
        drawKelvarShadow(painter, shape, color, radius, 0, dy);
        return;
    }
    // The image is made in device pixels: a widget of 100 by 40 at a ratio of 2 needs 200 by 80. A
    // move to a screen with another ratio fails the test below and renews the layer.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QRectF bounds = shape.boundingRect();
    // The bounds are quick to compare at every repaint; the full path is turned into a key only
    // when this test fails.
    if (layer.image.size() != pixels || layer.image.devicePixelRatio() != ratio ||
        layer.shape != bounds || layer.color != color || layer.radius != radius || layer.dy != dy) {
        ReadoutShadowKey key;
        key.shape = kelvarPathKey(shape, double(int(painter.renderHints())));
        key.width = pixels.width();
        key.height = pixels.height();
        key.ratio = ratio;
        key.color = quint64(color.rgba64());
        key.radius = radius;
        key.dy = dy;
        if (std::optional<QImage> found = readoutShadows().find(key)) {
            layer.image = *found;
        } else {
            layer.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            layer.image.setDevicePixelRatio(ratio);
            // A new QImage holds undefined pixels, so it must be cleared before a translucent
            // shadow is drawn on it.
            layer.image.fill(Qt::transparent);
            QPainter shadowPainter(&layer.image);
            // The render hints are part of the key, so the cached picture has to be drawn with the
            // same ones.
            shadowPainter.setRenderHints(painter.renderHints());
            drawKelvarShadow(shadowPainter, shape, color, radius, 0, dy);
            // The painter must let go of the image before the cache and this layer share it.
            shadowPainter.end();
            readoutShadows().keep(std::move(key), layer.image);
        }
        layer.shape = bounds;
        layer.color = color;
        layer.radius = radius;
        layer.dy = dy;
    }
    painter.drawImage(QPointF(0, 0), layer.image);
}

// Draws from the outside in: dark outline, highlight, bevel, and the state ring last so that it
// lies on top. paintEvent works out how far these lines reach inwards from the bevel's inset of
// 1.8 and pen of 0.65, so other insets or widths here need the same change there.
void TimelineSegmentedTimeDisplay::paintCaseEdges(QPainter& painter, const QPainterPath& shape,
                                                  const QColor& borderColor,
                                                  double borderWidth) const {
    const KelvarPalette& theme = kelvarTheme(this);
    const QRectF box = caseRect();
    const double r = m_view->metrics().cornerRadius;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.72f), 1.5));
    painter.drawPath(shape);

    QLinearGradient highlight(box.topLeft(), box.bottomLeft());
    highlight.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.24f));
    highlight.setColorAt(1.0 / 3, kelvarColorAtOpacity(theme.glassStroke, 0.22));
    highlight.setColorAt(2.0 / 3, kelvarColorAtOpacity(theme.separator, 0.18));
    highlight.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.46f));
    // The corner radius shrinks about as much as the rectangle, which keeps the curves parallel,
    // and stops at 0 for a case with nearly square corners.
    const double highlightRadius = std::max(r - 0.8, 0.0);
    painter.setPen(QPen(QBrush(highlight), 0.9));
    painter.drawRoundedRect(box.adjusted(0.8, 0.8, -0.8, -0.8), highlightRadius, highlightRadius);

    QLinearGradient bevel(box.topLeft(), box.bottomLeft());
    bevel.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.08f));
    bevel.setColorAt(0.5, QColor(0, 0, 0, 0));
    bevel.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.34f));
    const double bevelRadius = std::max(r - 1.9, 0.0);
    painter.setPen(QPen(QBrush(bevel), 0.65));
    painter.drawRoundedRect(box.adjusted(1.8, 1.8, -1.8, -1.8), bevelRadius, bevelRadius);

    // A width of 0 must be skipped, as Qt draws such a pen as a line one pixel wide.
    if (borderWidth > 0 && borderColor.alpha() > 0) {
        painter.setPen(QPen(borderColor, borderWidth));
        painter.drawPath(shape);
    }
}

// Paints from back to front: drop shadow, glow, fills, edges, glyphs, caret. During playback the
// region is often just a few digits, and then the edges and the untouched glyphs are left out.
void TimelineSegmentedTimeDisplay::paintEvent(QPaintEvent* event) {
    const KelvarPalette& theme = kelvarTheme(this);
    const TimelineSegmentedTimeMetrics& m = m_view->metrics();
    const TimelineSegmentedTimeEditor& editor = m_view->m_editor;
    const QColor active = m_view->activeColor();
    const QColor inactive = m_view->inactiveColor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF box = caseRect();
    const double r = m.cornerRadius;
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);

    // Colour, width and glow all follow the one progress value, so they arrive together: a border
    // going from 0 to 2 is 0.5 wide at 0.25.
    const double t = std::clamp(m_ringProgress, 0.0, 1.0);
    const QColor borderColor = mixedReadoutColor(
        kelvarColorAtOpacity(readoutColor(m_ringFrom.border, active), m_ringFrom.borderOpacity),
        kelvarColorAtOpacity(readoutColor(m_ringTo.border, active), m_ringTo.borderOpacity), t);
    const double borderWidth =
        m_ringFrom.borderWidth + (m_ringTo.borderWidth - m_ringFrom.borderWidth) * t;
    const QColor glowColor = mixedReadoutColor(
        kelvarColorAtOpacity(readoutColor(m_ringFrom.glow, active), m_ringFrom.glowOpacity),
        kelvarColorAtOpacity(readoutColor(m_ringTo.glow, active), m_ringTo.glowOpacity), t);
    const double glowRadius =
        m_ringFrom.glowRadius + (m_ringTo.glowRadius - m_ringFrom.glowRadius) * t;

    // The outline, highlight, bevel and ring lie along the case's edge, within `reach` of it
    // (the innermost pen's inset and half width, a point of antialiasing). A repaint of digits
    // alone, at every tick of playback, lies inside them and leaves them as they are.
    const double reach = std::max(1.8 + 0.65 / 2, borderWidth / 2) + 1;
    const double straight = r + reach;
    // Rounds inwards, so that only pixels wholly inside count. QRect's corner points are
    // inclusive, hence the -1: from 3.1 to 20.7 gives the pixels 4 to 19.
    const auto inner = [](const QRectF& rect) {
        return QRegion(
            QRect(QPoint(int(std::ceil(rect.left())), int(std::ceil(rect.top()))),
                  QPoint(int(std::floor(rect.right())) - 1, int(std::floor(rect.bottom())) - 1)));
    };
    // Two overlapping rectangles form a cross: one keeps away from the top and bottom by the
    // corner radius as well, the other from the left and right. The four corners, where the edge
    // curves inwards, stay outside it.
    const QRegion clear = inner(box.adjusted(reach, straight, -reach, -straight)) +
                          inner(box.adjusted(straight, reach, -straight, -reach));
    const bool edges = !(event->region() - clear).isEmpty();

    // Shadow and glow are drawn for digit repaints too. The fill above them is slightly
    // transparent, so leaving them out would give the repainted digits a different background from
    // their surroundings.
    drawShadow(painter, m_dropShadow, shape, QColor::fromRgbF(0, 0, 0, 0.24f), 4, 1);
    drawShadow(painter, m_glow, shape, glowColor, glowRadius, 0);

    // Inside its edge the case covers whole pixels: the same fill as a rectangle's.
    const QColor fills[] = {kelvarColorAtOpacity(theme.windowChrome, 0.97),
                            QColor::fromRgbF(1, 1, 1, 0.028f)};
    painter.setPen(Qt::NoPen);
    for (const QColor& fill : fills) {
        if (edges) {
            painter.setBrush(fill);
            painter.drawPath(shape);
        } else {
            for (const QRect& rect : event->region()) painter.fillRect(rect, fill);
        }
    }
    if (edges) paintCaseEdges(painter, shape, borderColor, borderWidth);

    // The glyph row; a glyph outside what is drawn again is left as it is.
    const double h = m.digitHeight;
    // A reference into the view's cache. It holds through the loop because nothing here changes
    // the text from which the row is made.
    const std::vector<SegmentedGlyph>& glyphs = m_view->glyphs();
    const std::vector<QRectF> frames = glyphFrames(glyphs);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const SegmentedGlyph& glyph = glyphs[i];
        const QRectF& frame = frames[i];
        if (!event->region().intersects(glyphDirtyRect(frame))) continue;
        if (glyph.kind == SegmentedGlyph::Kind::digit) {
            SegmentedDigitView::paintDigit(painter, frame, glyph.digit, active, inactive);
        } else {
            SegmentedSeparatorView::paintSeparator(painter, frame,
                                                   glyph.kind == SegmentedGlyph::Kind::colon
                                                       ? SegmentedSeparatorView::Kind::colon
                                                       : SegmentedSeparatorView::Kind::decimal,
                                                   h, active);
        }
    }

    // The opacity is faded by sync, so the caret may be half visible here. Once editing ends it is
    // not drawn, whatever opacity is left.
    if (editor.isEditing() && m_caretOpacity > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kelvarColorAtOpacity(readoutColor(editor.caretColor(), active),
                                              std::clamp(m_caretOpacity, 0.0, 1.0)));
        painter.drawRect(caretRect());
    }
}

bool TimelineSegmentedTimeDisplay::event(QEvent* event) {
    // While editing, the keys the readout takes reach it before the window's shortcuts (Escape
    // closes the window's modes), as a text field's do.
    if (event->type() == QEvent::ShortcutOverride && m_view->m_editor.isEditing()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (readoutKey(key->key()) || !key->text().isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Repeats of a held key are not given to the editor, so holding Backspace deletes once. Keys the
// editor does not use go to the base class, from where they can reach the parent.
void TimelineSegmentedTimeDisplay::keyPressEvent(QKeyEvent* event) {
    TimelineSegmentedTimeEditor& editor = m_view->m_editor;
    if (!editor.isEditing() || event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const SegmentedTimeKeyPress press{readoutKey(event->key()).value_or(SegmentedTimeKey::other),
                                      event->text().toStdString()};
    if (editor.handleKeyPress(press)) {
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

// Qt has already moved the focus when this arrives, so if the editor reports a change, syncFocus
// finds both sides agreeing and does not ask for the focus again.
void TimelineSegmentedTimeDisplay::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_view->m_editor.setFieldFocused(true);
}

void TimelineSegmentedTimeDisplay::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_view->m_editor.setFieldFocused(false);
}

// The order matters. Time and editability come first because the display reads them while it is
// built, and onChange is connected last because editorChanged uses the display and both buttons.
TimelineSegmentedTimeView::TimelineSegmentedTimeView(Configuration configuration, QWidget* parent,
                                                     KelvarDelayScheduler& scheduler,
                                                     InlineKeyEditingRegistry& registry)
    : QWidget(parent),
      m_editor(scheduler, registry),
      m_metrics(TimelineSegmentedTimeMetrics::make(configuration.digitHeight,
                                                   configuration.controlHeight)),
      m_interDigitSpacing(configuration.interDigitSpacing),
      m_activeColor(configuration.activeColor),
      m_inactiveColor(configuration.inactiveColor) {
    m_editor.setTime(configuration.time);
    m_editor.setEditable(configuration.isEditable);
    m_editor.onCommit = std::move(configuration.onCommit);

    m_display = new TimelineSegmentedTimeDisplay(this);
    auto* confirm =
        new SegmentedTimeSymbolButton(SegmentedTimeSymbolButton::Symbol::checkmark, this);
    auto* cancel = new SegmentedTimeSymbolButton(SegmentedTimeSymbolButton::Symbol::xmark, this);
    confirm->setAccessibleName(QStringLiteral("Confirm"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    for (auto* button : {confirm, cancel}) {
        button->setSymbolSize(m_metrics.buttonSymbolSize);
        // Hidden explicitly, as Qt would otherwise show the buttons together with the view.
        button->hide();
        pointerCursor(button, PointerCursorKind::pointingHand);
    }
    kelvarTooltip(confirm, QStringLiteral("Confirm"), QStringLiteral("Return"));
    kelvarTooltip(cancel, QStringLiteral("Cancel"), QStringLiteral("Esc"));
    m_confirm = confirm;
    m_cancel = cancel;
    connect(confirm, &QAbstractButton::clicked, this, [this] {
        m_editor.commitDraft();
        // Still editing means the draft was not taken. The focus is asked for from the event loop,
        // after the click has been dealt with, and the state is tested again because the editor
        // may have closed by then. With the display as context, the call is dropped if the display
        // is gone.
        if (m_editor.isEditing()) {
            // The click may have moved the focus; the open editor takes it back.
            QTimer::singleShot(0, m_display, [this] {
                if (m_editor.isEditing()) m_display->setFocus(Qt::OtherFocusReason);
            });
        }
    });
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_editor.cancelEditing(); });

    m_editor.onChange = [this](SegmentedTimeAnimation animation) { editorChanged(animation); };
    // Nothing was reported while the editor was being filled, so the first state is applied by
    // hand, without animation.
    editorChanged(SegmentedTimeAnimation::none);
}

// The callbacks are removed first, so closing an open editor neither lays out nor reports anything
// from a view that is being destroyed.
TimelineSegmentedTimeView::~TimelineSegmentedTimeView() {
    m_editor.onChange = nullptr;
    m_editor.onCommit = nullptr;
    m_editor.handleDisappear();
}

void TimelineSegmentedTimeView::setTime(double time) {
    // Playback sets a new time at every tick. Closed and unfocused, the readout's focus is as
    // the last change left it: the display tells the editor of each focus it gains or loses.
    m_timeAlone = !m_editor.isEditing() && !m_editor.isFieldFocused();
    // The flag is set only around this call, so it marks just the changes reported from within it.
    // editorChanged then skips the layout for an unchanged width, and the focus.
    m_editor.setTime(time);
    m_timeAlone = false;
}

// Without a colour of its own the readout asks the theme at each call, so no theme colour is
// stored here.
QColor TimelineSegmentedTimeView::activeColor() const {
    return m_activeColor.value_or(kelvarTheme(this).segmentedTimeActive);
}

QColor TimelineSegmentedTimeView::inactiveColor() const {
    return m_inactiveColor.value_or(kelvarTheme(this).segmentedTimeInactive);
}

// Two tests guard the work. An equal time returns the row at once; a new time is formatted, but
// the row is rebuilt only for a new text: 75.501 and 75.504 both show 1:15.50. The reference is
// good until the text next changes.
const std::vector<SegmentedGlyph>& TimelineSegmentedTimeView::glyphs() const {
    // Asked several times for each new time, by the layout, the size hint, the sync and the
    // paint: the time is formatted once per new time, the glyphs and width made once per text.
    const bool editing = m_editor.isEditing();
    if (!editing && m_glyphTime && *m_glyphTime == m_editor.time()) return m_glyphs;
    std::string text = m_editor.displayText();
    if (!m_glyphText || *m_glyphText != text) {
        m_glyphs = segmentedGlyphsOfText(text);
        m_glyphText = std::move(text);
        double width = 2 * m_metrics.horizontalPadding;
        for (const SegmentedGlyph& glyph : m_glyphs)
            width += segmentedGlyphWidth(glyph, m_metrics.digitHeight);
        // An empty draft has no glyphs, and size() - 1 would wrap round to a huge unsigned number.
        if (m_glyphs.size() > 1) width += (m_glyphs.size() - 1) * m_interDigitSpacing;
        m_caseWidth = width;
    }
    // A draft changes without the time changing, so no time is remembered while editing. The first
    // call after closing therefore formats the time again, even if it is the same as before.
    m_glyphTime = editing ? std::nullopt : std::optional<double>(m_editor.time());
    return m_glyphs;
}

// The call refreshes the row, and the width with it; reading the member alone could give the width
// of an earlier text.
double TimelineSegmentedTimeView::caseWidth() const {
    glyphs();
    return m_caseWidth;
}

// Driven by the buttons' animation. The value sets their opacity and, through layOut, how far they
// have slid, so the two stay together.
void TimelineSegmentedTimeView::setButtonsPresentation(double presentation) {
    m_buttonsPresentation = presentation;
    for (auto* button : {m_confirm, m_cancel}) {
        static_cast<SegmentedTimeSymbolButton*>(button)->setPresentation(presentation);
    }
    layOut();
}

// The buttons stand in the display's right margin, so that margin is taken off again. With a case
// of 100, a margin of 10 and symbols of 12, the width is 120 without buttons and 10 + 100 + 4 + 12
// = 126 with them. It changes at once, not along with the slide.
QSize TimelineSegmentedTimeView::sizeHint() const {
    const int margin = TimelineSegmentedTimeDisplay::caseMargin;
    double width = caseWidth() + 2 * margin;
    if (m_buttonsShown) width += -margin + 4 + m_metrics.buttonSymbolSize;
    return QSize(static_cast<int>(std::ceil(width)),
                 static_cast<int>(std::ceil(m_metrics.caseHeight + 2 * margin)));
}

// Each change in the editor comes through here. Buttons and sizes are settled before the display
// is synced, as its repaints depend on the case. The focus comes last, because moving it sends
// events that can lead back into the editor and to this method.
void TimelineSegmentedTimeView::editorChanged(SegmentedTimeAnimation animation) {
    const bool showButtons = m_editor.isEditable() && m_editor.isEditing();
    // Playback changes the time alone at every tick: the button is told only of a new validity.
    const bool valid = m_editor.isDraftValid();
    if (m_shownDraftValid != valid) {
        m_shownDraftValid = valid;
        static_cast<SegmentedTimeSymbolButton*>(m_confirm)->setDimmed(!valid);
        // A disabled button sends no clicks, so an invalid draft cannot be confirmed with it.
        m_confirm->setEnabled(valid);
    }
    if (showButtons != m_buttonsShown) {
        m_buttonsShown = showButtons;
        if (showButtons) {
            m_confirm->show();
            m_cancel->show();
            m_buttonsPresentation = 0;
            animateKelvarProperty(this, "buttonsPresentation", 1.0, 0.18, QEasingCurve::InOutQuad);
        } else {
            animateKelvarProperty(this, "buttonsPresentation", 0.0, 0.18, QEasingCurve::InOutQuad,
                                  [this] {
                                      // The editor may open again during the 0.18 s fade, and then
                                      // the buttons must stay.
                                      if (!m_buttonsShown) {
                                          m_confirm->hide();
                                          m_cancel->hide();
                                      }
                                  });
        }
    }
    // The playhead's time changes at every tick of playback and the readout's size seldom
    // does: only a new size asks the toolbar for a new layout, and a new time of the same width
    // leaves everything where it is.
    if (!m_timeAlone || caseWidth() != m_laidOutCaseWidth) {
        // The hint is kept because the width can change while the rounded size does not.
        if (const QSize hint = sizeHint(); hint != m_hintedSize) {
            m_hintedSize = hint;
            updateGeometry();
        }
        layOut();
    }
    m_display->sync(animation);
    if (!m_timeAlone) syncFocus();
}

// Brings Qt's focus in line with the editor's. Where the two already agree it does nothing, and
// that ends the round of focus event, editor change and sync. The focus is asked for only while
// the view is visible.
void TimelineSegmentedTimeView::syncFocus() {
    if (!m_editor.isFieldFocused() && m_display->hasFocus()) {
        m_display->clearFocus();
    } else if (m_editor.isFieldFocused() && !m_display->hasFocus() && isVisible()) {
        m_display->setFocus(Qt::MouseFocusReason);
    }
}

void TimelineSegmentedTimeView::layOut() {
    const int margin = TimelineSegmentedTimeDisplay::caseMargin;
    const double span = caseWidth();
    // Remembered for editorChanged, which skips the layout during playback as long as the width
    // equals this one.
    m_laidOutCaseWidth = span;
    const QSize displaySize(static_cast<int>(std::ceil(span + 2 * margin)),
                            static_cast<int>(std::ceil(m_metrics.caseHeight + 2 * margin)));
    // Centres the display in the view: 40 high with a display of 30 starts at 5. In a view that is
    // too low it starts at 0, so that the top is not cut off.
    const int top = std::max(0, (height() - displaySize.height()) / 2);
    // Laid out at every tick of playback, mostly to the same places: a widget given its own
    // geometry again still works out what it covers.
    const auto place = [](QWidget* widget, const QRect& geometry) {
        if (widget->geometry() != geometry) widget->setGeometry(geometry);
    };
    place(m_display, QRect(QPoint(0, top), displaySize));
    if (m_display->m_hoverLayer)
        place(m_display->m_hoverLayer, m_display->caseRect().toAlignedRect());
    // The buttons stand 4 points right of the case, sliding in from their leading edge.
    const double s = m_metrics.buttonSymbolSize;
    const double columnHeight = 2 * s + m_metrics.buttonSpacing;
    // At 0 the buttons stand a whole symbol width to the left, at 1 in their place; halfway with a
    // symbol of 12 they are 6 short of it.
    const double slide = (1 - std::clamp(m_buttonsPresentation, 0.0, 1.0)) * s;
    const double left = margin + span + 4 - slide;
    // The two buttons are centred on the case as one column. For a case of 30, symbols of 12 and a
    // spacing of 2 the column is 26 high and begins 2 below the case's top, with the cancel button
    // 14 below the confirm button.
    const double columnTop = top + margin + (m_metrics.caseHeight - columnHeight) / 2;
    const auto moveTo = [](QWidget* widget, const QPoint& at) {
        if (widget->pos() != at) widget->move(at);
    };
    moveTo(m_confirm,
           QPoint(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(columnTop))));
    moveTo(m_cancel,
           QPoint(static_cast<int>(std::lround(left)),
                  static_cast<int>(std::lround(columnTop + s + m_metrics.buttonSpacing))));
}

void TimelineSegmentedTimeView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window keeps its readouts; only a readout taken off the screen closes.
    if (!event->spontaneous()) m_editor.handleDisappear();
}

// The display is centred by the view's height, so a new size needs a new layout even when the text
// is unchanged.
void TimelineSegmentedTimeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

}  // namespace vexelo
