/*
 * Draws and animates a decorative mock screen that a virtual camera zooms into, moving between two
 * targets. The costly drawing (shadow, mock screen, glows, overlays) is done ahead in
 * ensurePictures, from a zero-delay timer rather than inside a paint. Each timer tick runs
 * advance, which picks the next animation values, works out the areas they change and hands them
 * to redraw. The paintEvent that follows lets refreshFrameCache bring the mock scene, and then the
 * cached frame, up to date in those areas, and copies the cache to the window. The Layout recorded
 * while the mock screen is painted tells the later steps where the button, token, caret and dot
 * lie. m_frameScene, m_sceneDrawn and m_flatSceneDrawn record what the caches hold, so new code
 * that changes the drawing must reset them or mark the area stale.
 */
#include "Vexelo/App/Onboarding/Views/WelcomeAutoZoomHero.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Room around the illustration for its drop shadow.
constexpr double sideMargin = 14;
constexpr double topMargin = 10;
// More room than above, because the shadow is drawn 6 points lower than the frame and frameRect
// pins the frame to the top margin.
constexpr double bottomMargin = 22;
// Width over height: the largest frame is 460 by 287.5 points.
constexpr double aspectRatio = 1.6;
constexpr double largestWidth = 460;

QColor at(const QColor& color, double opacity) {
    return kelvarColorAtOpacity(color, opacity);
}

// Turns the colour name kept in a code token's style into a colour of the current theme. The names
// are compared as text, so the pointer must not be null. A name not listed falls back to
// iconSecondary without notice: a style that uses a new name needs a line here too.
QColor paletteColor(const KelvarPalette& theme, const char* name) {
    const std::string_view field(name);
    if (field == "controlActive") return theme.controlActive;
    if (field == "textSecondary") return theme.textSecondary;
    if (field == "focusRing") return theme.focusRing;
    if (field == "warning") return theme.warning;
    if (field == "textMuted") return theme.textMuted;
    return theme.iconSecondary;
}

// Three box passes over the picture's pixels: close to a gaussian of `radius`.
void blur(QImage& image, int radius) {
    // A radius below one pixel leaves the image as it is.
    if (radius < 1) return;
    const int w = image.width();
    const int h = image.height();
    // Half the radius to each side: radius 12 gives box 6, so a pass averages 13 pixels.
    const int box = std::max(1, radius / 2);
    // A copy of one row or column, long enough for either direction. The averages are written over
    // the pixels they come from, so the window has to read the old values from here.
    std::vector<std::array<int, 4>> line(std::max(w, h));
    // Averages along the rows or along the columns. A running sum is carried from pixel to pixel,
    // so the cost does not grow with the radius.
    auto pass = [&](bool horizontal) {
        const int count = horizontal ? h : w;
        const int length = horizontal ? w : h;
        for (int i = 0; i < count; ++i) {
            // Pixel j of line i in the current direction. The cast needs a format of 32 bits a
            // pixel, and averaging the channels separately needs premultiplied colour, or
            // transparent pixels would tint the edges; glow supplies both.
            auto pixel = [&](int j) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(i))[j]
                                  : reinterpret_cast<QRgb*>(image.scanLine(j))[i];
            };
            for (int j = 0; j < length; ++j) {
                const QRgb p = pixel(j);
                line[j] = {qAlpha(p), qRed(p), qGreen(p), qBlue(p)};
            }
            std::array<int, 4> sum{};
            // The window around pixel 0. Positions beyond either end repeat the end pixel, so the
            // divisor stays the same along the whole line.
            for (int j = -box; j <= box; ++j) {
                const auto& v = line[std::clamp(j, 0, length - 1)];
                for (int c = 0; c < 4; ++c) sum[c] += v[c];
            }
            const int span = 2 * box + 1;
            for (int j = 0; j < length; ++j) {
                // The division rounds the four channels down alike, so a colour channel never ends
                // up above alpha and the pixel stays validly premultiplied.
                pixel(j) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                // Slides the window on by one. At j = 10 with box 6 it covers 4 to 16: pixel 4
                // leaves and pixel 17 enters, ready for the average at 11.
                const auto& out = line[std::clamp(j - box, 0, length - 1)];
                const auto& in = line[std::clamp(j + box + 1, 0, length - 1)];
                for (int c = 0; c < 4; ++c) sum[c] += in[c] - out[c];
            }
        }
    };
    for (int iteration = 0; iteration < 3; ++iteration) {
        pass(true);
        pass(false);
    }
}

// A soft glow of `shape` in `color`: the picture and where its top-left lies in the shape's
// coordinates.
QPixmap glow(const QPainterPath& shape, const QColor& color, double radius, double dpr,
             QPointF& origin) {
    // Grown by the radius on each side so that the blur has room to fade. The origin handed back
    // therefore lies above and to the left of the shape, and the picture has to be drawn there.
    const QRectF bounds = shape.boundingRect().adjusted(-radius, -radius, radius, radius);
    origin = bounds.topLeft();
    QImage image((bounds.size() * dpr).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the shape is blended over whatever is there.
    image.fill(Qt::transparent);
    {
        // In a scope of its own so that painting has ended before blur works on the pixels
        // directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpr, dpr);
        painter.translate(-bounds.topLeft());
        painter.fillPath(shape, color);
    }
    // The radius is in points and the blur counts device pixels: 12 points at a ratio of 2 blur
    // with 24.
    blur(image, static_cast<int>(radius * dpr));
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// The application's font at a size in pixels, so that text keeps its proportion to the mock screen
// whatever point size the user has. QFont refuses a pixel size of 0, hence the lower limit of 1.
QFont pixelFont(double pixels, QFont::Weight weight, bool monospaced = false) {
    QFont font = QApplication::font();
    if (monospaced)
        font.setStyleHint(QFont::Monospace), font.setFamily(QStringLiteral("monospace"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

}  // namespace

// Where the moving parts of the mock screen lie, in its own coordinates.
struct WelcomeAutoZoomHero::Layout {
    QRectF cta;
    // The font after fitting, kept because the button's width was measured with it.
    QFont ctaFont;
    QRectF token;
    // The token's colour without highlight, from which composeScene mixes toward the accent.
    QColor tokenColor;
    QRectF caret;
    QRectF recDot;
    // Top-left corners of the glow pictures, which reach beyond their shapes by the blur radius.
    QPointF ctaGlowOrigin;
    QPointF tokenGlowOrigin;
    QPointF caretGlowOrigin;
};

namespace {

// The call to action: drawn apart from the rest, above its glow.
void paintCallToAction(QPainter& p, const QRectF& cta, const QFont& font,
                       const KelvarPalette& theme) {
    QLinearGradient fill(cta.topLeft(), cta.bottomRight());
    fill.setColorAt(0, theme.controlActive);
    fill.setColorAt(1, theme.controlActiveSoft);
    const QPainterPath shape = kelvarContinuousRoundedRect(cta, cta.height() / 2);
    p.fillPath(shape, fill);
    p.setPen(QPen(at(theme.glassHighlight, 0.32), 1));
    // drawPath also fills with the current brush; without this the outline would paint over the
    // gradient.
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.setFont(font);
    p.setPen(at(theme.windowChrome, 0.92));
    p.drawText(cta, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Try Demo"));
}

// Paints the parts of the mock screen that stay the same, in points from its own top-left corner.
// The button, caret and recording dot are only measured here and reported back, since their look
// or their glow changes with time and composeScene draws them later. The palette is held by
// reference and must outlive the painter.
struct MockScreenPainter {
    const KelvarPalette& theme;
    double w;
    double h;

    void capsule(QPainter& p, const QRectF& r, const QBrush& fill) const {
        p.fillPath(kelvarContinuousRoundedRect(r, r.height() / 2), fill);
    }

    void titleBar(QPainter& p, double tb, QRectF& recDot) const {
        const double cy = tb / 2;
        const QColor lights[] = {theme.destructive, theme.warning, theme.controlActive};
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(at(lights[i], 0.85));
            // Left edges at 14, 28 and 42, so the third light ends at 50.
            p.drawEllipse(QRectF(14 + i * 14, cy - 4, 8, 8));
        }
        const QFont timeFont = pixelFont(10, QFont::DemiBold, true);
        const QFontMetricsF timeMetrics(timeFont);
        const QString time = QStringLiteral("00:04");
        const double timeWidth = timeMetrics.horizontalAdvance(time);
        // Laid out from the right edge inward: the time ends 14 points from it, and the 7-point
        // dot sits 6 points before the time.
        const double timeX = w - 14 - timeWidth;
        p.setFont(timeFont);
        p.setPen(theme.textMuted);
        p.drawText(QRectF(timeX, 0, timeWidth + 2, tb), Qt::AlignLeft | Qt::AlignVCenter, time);
        recDot = QRectF(timeX - 6 - 7, cy - 3.5, 7, 7);
        const QFont tagFont = pixelFont(10, QFont::Medium, true);
        const QFontMetricsF tagMetrics(tagFont);
        const QString tag = QStringLiteral("IDE");
        const double tagWidth = tagMetrics.horizontalAdvance(tag) + 20;
        const double tagHeight = tagMetrics.height() + 8;
        // The right edge of the third light. The tag is centred between there and the recording
        // dot, not in the window.
        const double left = 14 + 36;
        const double right = recDot.left();
        const QRectF tagBox((left + right - tagWidth) / 2, cy - tagHeight / 2, tagWidth, tagHeight);
        capsule(p, tagBox, at(theme.surfacePrimary, 0.66));
        p.setFont(tagFont);
        p.setPen(theme.textSecondary);
        p.drawText(tagBox, Qt::AlignCenter, tag);
    }

    void textLine(QPainter& p, double x, double y, double available, double fraction,
                  const QColor& color, double height) const {
        capsule(p, QRectF(x, y, available * fraction, height), color);
    }

    // Lays the pane out from top to bottom with a running y. The button's rectangle and fitted
    // font go back through the last two parameters, because it has to be drawn above a glow that
    // changes.
    void productPane(QPainter& p, const QRectF& pane, QRectF& cta, QFont& ctaFitted) const {
        const double pw = pane.width();
        const double ph = pane.height();
        const QPainterPath shape = kelvarContinuousRoundedRect(pane, 0.055 * pw);
        p.fillPath(shape, at(theme.surfaceSecondary, 0.62));
        // The inset comes from the width on all four sides, so the padding is even whatever the
        // pane's shape.
        const QRectF inner = pane.adjusted(0.075 * pw, 0.075 * pw, -0.075 * pw, -0.075 * pw);
        const double heroHeight = 0.25 * ph;
        const QFont headingFont = pixelFont(std::max(0.065 * ph, 10.0), QFont::Bold);
        const double headingHeight = QFontMetricsF(headingFont).height();
        const double textsHeight = headingHeight + 0.025 * ph + 7 + 0.018 * ph + 7;
        const QFont ctaFont = pixelFont(11, QFont::Bold);
        const double ctaHeight = QFontMetricsF(ctaFont).height() + 16;
        // The least gaps under the app image, under the text lines and under the button: for a
        // pane 200 high, 12 + 14 + 7 = 33. Height left over is split in three; two shares are
        // added to y below, and the third is simply what remains under the button. In a pane too
        // low for everything the share is 0.
        const double minimums = 0.06 * ph + 0.07 * ph + 0.035 * ph;
        const double extra =
            std::max(0.0, inner.height() - heroHeight - textsHeight - ctaHeight - minimums) / 3;
        double y = inner.top();

        // The app image.
        const QRectF tile(inner.left(), y, inner.width(), heroHeight);
        QLinearGradient tileFill(tile.topLeft(), tile.bottomRight());
        tileFill.setColorAt(0, at(theme.focusRing, 0.24));
        tileFill.setColorAt(0.5, at(theme.controlActiveSoft, 0.22));
        tileFill.setColorAt(1, at(theme.surfacePrimary, 0.68));
        const QPainterPath tileShape = kelvarContinuousRoundedRect(tile, 0.055 * tile.width());
        p.fillPath(tileShape, tileFill);
        const double symbol = 0.38 * heroHeight;
        paintKelvarSymbol(
            p, QRectF(tile.center() - QPointF(symbol / 2, symbol / 2), QSizeF(symbol, symbol)),
            QStringLiteral("newspaper"), at(theme.controlActive, 0.88));
        p.setPen(QPen(at(theme.glassHighlight, 0.2), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tileShape);
        y += heroHeight + 0.06 * ph + extra;

        p.setFont(headingFont);
        p.setPen(theme.textPrimary);
        p.drawText(QRectF(inner.left(), y, inner.width(), headingHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("Build a landing page"));
        y += headingHeight + 0.025 * ph;
        textLine(p, inner.left(), y, inner.width(), 0.88, at(theme.textSecondary, 0.64), 7);
        y += 7 + 0.018 * ph;
        textLine(p, inner.left(), y, inner.width(), 0.64, at(theme.textSecondary, 0.48), 7);
        y += 7 + 0.07 * ph + extra;

        // The call to action, its glow drawn by the frame.
        const double box = 0.42 * pw;
        // The title may shrink to fit the button's largest width, 42% of the pane.
        QFont fitted = ctaFont;
        const QString title = QStringLiteral("Try Demo");
        double textWidth = QFontMetricsF(fitted).horizontalAdvance(title);
        // 28 is the padding on both sides of the title together. The font shrinks to no less than
        // 0.8 of its size: 11 * 0.8 = 8.8, rounded to 9 pixels.
        if (textWidth + 28 > box) {
            const double factor = std::max(0.8, (box - 28) / textWidth);
            fitted.setPixelSize(std::max(1, int(std::lround(11 * factor))));
            textWidth = QFontMetricsF(fitted).horizontalAdvance(title);
        }
        // At the font's lower limit the title may still be too wide, and the box then limits the
        // button.
        cta = QRectF(inner.left(), y, std::min(box, textWidth + 28), ctaHeight);
        ctaFitted = fitted;
        // Measured from the box and not from the button's edge, so the lines beside it stay put
        // when the title's width changes.
        const double linesX = inner.left() + box + 0.055 * pw;
        const double available = std::max(0.0, inner.right() - linesX);
        // Centres the two 5-point lines and the gap between them on the button's middle.
        const double linesY = cta.center().y() - (5 + 0.018 * ph + 5) / 2;
        textLine(p, linesX, linesY, available, 0.36, at(theme.textMuted, 0.48), 5);
        textLine(p, linesX, linesY + 5 + 0.018 * ph, available, 0.28, at(theme.textMuted, 0.34), 5);

        // The border comes last so that nothing drawn in the pane covers it.
        p.setPen(QPen(at(theme.separator, 0.28), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

    // Draws the code rows and records the target row's first token and the caret behind it in the
    // layout. In a pane too narrow for that token they are not recorded, so the caller must pass a
    // layout that has been reset.
    void codePane(QPainter& p, const QRectF& pane, WelcomeAutoZoomHero::Layout& layout) const {
        const double pw = pane.width();
        const double ph = pane.height();
        const QPainterPath shape = kelvarContinuousRoundedRect(pane, 0.055 * pw);
        p.fillPath(shape, at(theme.windowChrome, 0.34));
        const QRectF inner = pane.adjusted(0.065 * pw, 0.065 * pw, -0.065 * pw, -0.065 * pw);
        double y = inner.top();
        const QFont tabFont = pixelFont(10, QFont::DemiBold, true);
        const double tabHeight = std::max(QFontMetricsF(tabFont).height(), 12.0);
        paintKelvarSymbol(p, QRectF(inner.left(), y, 12, tabHeight), QStringLiteral("curlybraces"),
                          at(theme.controlActive, 0.78));
        p.setFont(tabFont);
        p.setPen(theme.textSecondary);
        p.drawText(QRectF(inner.left() + 20, y, inner.width() - 20, tabHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LandingPage.tsx"));
        y += tabHeight + 0.035 * ph;
        const QFont numberFont = pixelFont(std::max(0.035 * ph, 6.0), QFont::Medium, true);
        const double numberHeight = QFontMetricsF(numberFont).height();
        for (const CodeLineRow& row : codeLineRows()) {
            // The caret beside the target token is 20 points tall, so its row is at least that
            // high; the others need only 9.
            const double rowHeight = std::max({numberHeight, 9.0, row.isTarget ? 20.0 : 0.0});
            const double cy = y + rowHeight / 2;
            const double numberBox = 0.12 * pw;
            p.setFont(numberFont);
            p.setPen(at(theme.textMuted, 0.44));
            p.drawText(QRectF(inner.left(), y, numberBox, rowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(row.lineNumber));
            double x = inner.left() + numberBox + 8 + row.indent + 6;
            for (int position = 0; position < 4; ++position) {
                // Tokens fill their slots from the front, and the first empty slot ends the row.
                if (!row.tokens[position]) break;
                const CodeToken& token = *row.tokens[position];
                const CodeTokenStyle& style = codeTokenStyle(token.kind);
                const QColor color = at(paletteColor(theme, style.paletteColor), style.opacity);
                // A line ends at the pane's inner edge, however narrow the pane.
                const double room = inner.right() - x;
                // A capsule narrower than it is high would no longer read as a bar, so the row
                // stops here.
                if (room < style.height) break;
                const QRectF bar(x, cy - style.height / 2, std::min(token.width, room),
                                 style.height);
                capsule(p, bar, color);
                // The bar has just been painted in its plain colour. When the token is in focus,
                // composeScene paints a tinted bar over this one, using the rectangle and colour
                // recorded here.
                if (row.isTarget && position == 0) {
                    layout.token = bar;
                    layout.tokenColor = color;
                    layout.caret = QRectF(bar.right() + 6, cy - 10, 3, 20);
                    // Makes room for the caret: a token 40 wide at x = 100 ends at 140, the caret
                    // takes 146 to 149 and the next token starts at 155.
                    x += 6 + 3;
                }
                // The full width counts even when the bar was cut short. The room left is then
                // negative, and the next token ends the row.
                x += token.width + 6;
            }
            y += rowHeight + 0.033 * ph;
        }
        p.setPen(QPen(at(theme.separator, 0.26), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

    // Expects a painter already scaled to points. The sharp and the flat screen pictures both come
    // from here, so their geometry in points is the same.
    void paint(QPainter& p, WelcomeAutoZoomHero::Layout& layout) const {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QLinearGradient background(0, 0, w, h);
        background.setColorAt(0, at(theme.surfaceRaised, 0.64));
        background.setColorAt(1, at(theme.surfacePrimary, 0.98));
        p.fillRect(QRectF(0, 0, w, h), background);
        const double tb = 0.13 * h;
        const double top = tb + 0.055 * h;
        // What the title bar, the gap under it and the bottom margin leave over: 74% of the
        // height.
        const double ph = h - top - 0.075 * h;
        titleBar(p, tb, layout.recDot);
        p.fillRect(QRectF(0, tb, w, 1), at(theme.separator, 0.45));
        // The panes and their gap take 0.43 + 0.035 + 0.42 = 0.885 of the width and are centred.
        // At w = 400 the first starts at 23, the second at 209, and it ends at 377, again 23 from
        // the edge.
        const double x0 = 0.055 * w + (0.89 * w - 0.885 * w) / 2;
        productPane(p, QRectF(x0, top, 0.43 * w, ph), layout.cta, layout.ctaFont);
        codePane(p, QRectF(x0 + 0.465 * w, top, 0.42 * w, ph), layout);
    }
};

// The click ring's diameter as it grows (`progress` 0 to 1) in an illustration of `side` points.
double pingDiameter(double side, double progress) {
    // Grows from 0.4 to 1.6 times 9% of the side: from 9 to 36 points for a side of 250.
    return 0.09 * side * (0.4 + 1.2 * progress);
}

// The recording dot's fade is drawn at this rate: a slow fade of a few pixels reads as smoothly
// as at the camera's 30 frames a second, which would keep the window painting all the time.
constexpr double dotFramesPerSecond = 15;

// The recording dot's fade, 1.2 s each way, once the pulse has started.
double pulseWave(double seconds) {
    // A cycle of 2.4 s: 0.6 s on the way up and 1.8 s on the way down both give 0.5 before easing.
    // A time before the start counts as 0.
    const double t = std::fmod(std::max(0.0, seconds), 2.4);
    return heroEaseInOut(t < 1.2 ? t / 1.2 : 1 - (t - 1.2) / 1.2);
}

}  // namespace

WelcomeAutoZoomHero::WelcomeAutoZoomHero(QWidget* parent)
    : QWidget(parent), m_layout(std::make_unique<Layout>()) {
    setObjectName(QStringLiteral("welcome-auto-zoom-hero"));
    // Clicks and hovering go to whatever lies behind the illustration.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Decorative: screen readers skip it.
    setAccessibleName(QString());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts consult heightForWidth only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A steady clock, so that setting the system time does not make the loop jump.
    m_clock = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    // Comes after the clock has been set, because now() calls it.
    m_loopStart = now();
    // Qt's default timers may be a few percent off, which would show as uneven motion.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WelcomeAutoZoomHero::advance);
}

// Defined here, where Layout is a complete type, as its owning pointer needs that to delete it.
WelcomeAutoZoomHero::~WelcomeAutoZoomHero() = default;

double WelcomeAutoZoomHero::now() const {
    return m_clock();
}

// The function must not be empty, as it is called right away. The loop starts again at the new
// clock's present time, since a start taken from another clock would give a meaningless phase.
void WelcomeAutoZoomHero::setClock(std::function<double()> seconds) {
    m_clock = std::move(seconds);
    m_loopStart = now();
}

// With values set, the widget shows exactly that moment and the timer stops. Without them the loop
// goes on at the phase the clock has reached meanwhile, because its start is left alone.
void WelcomeAutoZoomHero::setFrozenValues(std::optional<HeroAnimationValues> values) {
    m_frozen = values;
    updateTimer();
    redrawAll();
}

// Kept apart from m_reduceMotion so that either switch can hold the picture still without
// overwriting the other.
void WelcomeAutoZoomHero::setForceReduceMotion(bool force) {
    m_forceReduceMotion = force;
    updateTimer();
    redrawAll();
}

void WelcomeAutoZoomHero::setReduceMotion(bool reduce) {
    // Repeating the current setting must not start the loop over.
    if (m_reduceMotion == reduce) return;
    m_reduceMotion = reduce;
    // While the widget is hidden only the flag changes; showEvent starts the pulse if it is
    // needed.
    if (isVisible()) {
        if (reduce) {
            m_recPulse = false;
        } else if (!m_frozen) {
            // Motion back on: the loop begins again from its start.
            m_loopStart = now();
            m_recPulse = true;
            m_pulseStart = m_loopStart;
        }
    }
    updateTimer();
    redrawAll();
}

// Applies from the next values computed, without restarting the loop, so the phase can jump.
void WelcomeAutoZoomHero::setLoopDuration(double seconds) {
    m_loopDuration = seconds;
}

bool WelcomeAutoZoomHero::reduced() const {
    return m_reduceMotion || m_forceReduceMotion;
}

// Frozen values win over reduced motion, and both win over the clock.
HeroAnimationValues WelcomeAutoZoomHero::currentValues() const {
    if (m_frozen) return *m_frozen;
    if (reduced()) return staticHeroValues();
    return heroValues(heroPhase(now() - m_loopStart, m_loopDuration));
}

// The one place that starts and stops the timer, called whenever visibility, frozen values or a
// motion setting change. A call that finds nothing changed does nothing.
void WelcomeAutoZoomHero::updateTimer() {
    const bool animates = isVisible() && !m_frozen && !reduced();
    if (animates && !m_timer.isActive()) {
        const QScreen* display = screen();
        // Its own rate: the camera's glide reads smoothly at 30 frames a second, and every frame
        // repaints the moving parts, so a faster display gains nothing but work.
        const double refresh =
            display && display->refreshRate() > 1 ? display->refreshRate() : 60.0;
        // A 60 Hz display is held to 30 frames, an interval of 33 ms; one at 24 Hz keeps its rate
        // and gets 42 ms.
        const double rate = std::min(refresh, 30.0);
        m_frameMilliseconds = static_cast<int>(std::lround(1000 / rate));
        m_timer.start(m_frameMilliseconds);
        // Starts from the present, so that the first tick compares itself with the current moment
        // and does not count the whole pause as frames passed.
        m_shown = currentValues();
        m_advancedAt = m_caretTime = m_pulseTime = now();
    } else if (!animates && m_timer.isActive()) {
        m_timer.stop();
    }
}

// The largest rectangle of the fixed aspect ratio inside the margins, centred across and pinned to
// the top. At 430 by 284 the width allows 402 points and the height 252 * 1.6 = 403.2, so the
// frame is 402 by 251.25. A widget smaller than its margins gives an empty rectangle.
QRectF WelcomeAutoZoomHero::frameRect() const {
    const double room = std::max(0.0, width() - 2 * sideMargin);
    const double tall = std::max(0.0, height() - topMargin - bottomMargin);
    double w = std::min({room, tall * aspectRatio, largestWidth});
    w = std::max(w, 0.0);
    const double h = w / aspectRatio;
    return QRectF((width() - w) / 2, topMargin, w, h);
}

int WelcomeAutoZoomHero::heightForWidth(int width) const {
    const double w = std::min(width - 2 * sideMargin, largestWidth);
    // Rounded up so that the height does not make the frame narrower than the width allows: 430
    // gives 251.25 + 32, so 284.
    return static_cast<int>(std::ceil(std::max(0.0, w) / aspectRatio + topMargin + bottomMargin));
}

QSize WelcomeAutoZoomHero::sizeHint() const {
    return {430, heightForWidth(430)};
}

QSize WelcomeAutoZoomHero::minimumSizeHint() const {
    return {160, heightForWidth(160)};
}

// Marks the pictures as out of date and schedules one rebuild. Until it has run, paintEvent draws
// nothing.
void WelcomeAutoZoomHero::invalidatePictures() {
    m_picturesValid = false;
    // The widget leaves pixels unpainted or translucent, so Qt has to draw what lies behind it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Made after the layout has settled, outside any paint: they read the window's painting.
    if (m_picturesPending) return;
    // Further moves, resizes or theme changes before the rebuild share it: the flag stays set
    // until the deferred call clears it.
    m_picturesPending = true;
    // Before the window has painted for the first time, eventFilter schedules the rebuild instead,
    // so that the first paint does not wait for the pictures.
    if (!m_windowPainted) {
        window()->installEventFilter(this);
        return;
    }
    // With `this` as its context, the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the visibility test: a widget hidden by now gives up this rebuild, and
        // showEvent must be able to schedule another.
        m_picturesPending = false;
        if (!isVisible()) return;
        ensurePictures();
        redrawAll();
    });
}

// Watches only for the window's first paint, then removes itself. The event is passed on, so the
// window still paints.
bool WelcomeAutoZoomHero::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::Paint && !m_windowPainted) {
        m_windowPainted = true;
        watched->removeEventFilter(this);
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, [this] {
            // The same deferred rebuild as in invalidatePictures. The pending flag has been set
            // since the filter was installed, so no second one was scheduled in the meantime.
            m_picturesPending = false;
            if (!isVisible()) return;
            ensurePictures();
            redrawAll();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void WelcomeAutoZoomHero::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    invalidatePictures();
}

void WelcomeAutoZoomHero::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    invalidatePictures();
}

bool WelcomeAutoZoomHero::event(QEvent* event) {
    // The pictures have the theme's colours and the screen's pixel ratio baked in, so either
    // change makes them useless.
    if (event->type() == kelvarThemeChangeEventType() ||
        event->type() == QEvent::ScreenChangeInternal)
        invalidatePictures();
    return QWidget::event(event);
}

void WelcomeAutoZoomHero::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_picturesValid) invalidatePictures();
    // Hiding leaves m_recPulse set, so a widget shown again goes on with its old fade; only a
    // pulse that is off starts anew.
    if (!m_frozen && !reduced() && !m_recPulse) {
        m_recPulse = true;
        m_pulseStart = now();
    }
    updateTimer();
}

void WelcomeAutoZoomHero::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

// Draws the pictures for the current size, pixel ratio and theme, and does nothing while they are
// valid. The order matters: the edge copies from the backdrop, the button and glows need the
// layout that painting the screen fills in, and the combined darkening needs the sheen. For a
// frame under a point wide it returns false and leaves the pictures invalid; a later resize
// schedules another attempt.
bool WelcomeAutoZoomHero::ensurePictures() {
    if (m_picturesValid) return true;
    const QRectF frame = frameRect();
    if (frame.width() < 1) return false;
    const double dpr = devicePixelRatioF();
    const KelvarPalette& theme = kelvarTheme(this);
    const double w = frame.width();
    const double h = frame.height();
    // Follows the shorter side: a frame 251.25 high gets a radius of about 10.6.
    const double radius = 0.042 * std::min(w, h);
    const QPainterPath outline = kelvarContinuousRoundedRect(frame, radius);

    // The drop shadow and the frame's backdrop, over whatever the window draws below: that
    // back layer breathes, so the illustration lets it show through rather than keep a copy.
    m_backdrop = QPixmap((QSizeF(size()) * dpr).toSize());
    m_backdrop.setDevicePixelRatio(dpr);
    m_backdrop.fill(Qt::transparent);
    {
        QPainter painter(&m_backdrop);
        painter.setRenderHint(QPainter::Antialiasing);
        QPointF shadowOrigin;
        const QPixmap shadow = glow(outline.translated(0, 6), at(theme.physicalControlGlow, 0.18),
                                    22, dpr, shadowOrigin);
        painter.drawPixmap(shadowOrigin, shadow);
        QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
        fill.setColorAt(0, theme.surfaceSecondary);
        fill.setColorAt(0.5, theme.surfacePrimary);
        fill.setColorAt(1, at(theme.surfaceRaised, 0.85));
        painter.fillPath(outline, fill);
    }
    auto overlayImage = [](QSizeF size, double scale) {
        QImage image((size * scale).toSize().expandedTo(QSize(1, 1)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(scale);
        return image;
    };
    // The frame's backdrop under the mock screen, which is not opaque everywhere.
    auto paintScreen = [&](QImage& image, double scale, Layout& into) {
        // Replaces `image` with the complete mock screen at `scale` pixels a point and records the
        // moving parts' places in `into`.
        image = QImage((QSizeF(w, h) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // The image's pixel ratio is still 1 here, so the painter is scaled by hand. With the
        // ratio set beforehand it would be scaled twice.
        painter.scale(scale, scale);
        QLinearGradient fill(0, 0, 0, h);
        fill.setColorAt(0, theme.surfaceSecondary);
        fill.setColorAt(0.5, theme.surfacePrimary);
        fill.setColorAt(1, at(theme.surfaceRaised, 0.85));
        painter.fillRect(QRectF(0, 0, w, h), theme.windowChrome);
        painter.fillRect(QRectF(0, 0, w, h), fill);
        MockScreenPainter{theme, w, h}.paint(painter, into);
        // The painter has to let go of the image before the next line replaces it.
        painter.end();
        // Without an alpha channel the screen can be drawn as a plain copy. The format still has 4
        // bytes a pixel, which composeScene's row copies depend on.
        image = image.convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
    };

    // The frame's edge, laid over the content: what lies outside the rounded corners, the
    // outline and the rim light at the top, cut into four strips along the sides so that a
    // frame blends only them.
    {
        QPixmap edge((QSizeF(size()) * dpr).toSize());
        edge.setDevicePixelRatio(dpr);
        edge.fill(Qt::transparent);
        QPainter painter(&edge);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        painter.setClipPath(outside.subtracted(outline));
        painter.drawPixmap(QPointF(0, 0), m_backdrop);
        // The pen is centred on the outline, so half of its width falls inside the area clipped
        // away until now.
        painter.setClipping(false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(at(theme.separator, 0.5), 1));
        painter.drawPath(outline);
        // Ends at the frame's mid-height, so only the upper half of the outline catches the light.
        QLinearGradient rim(frame.topLeft(), QPointF(frame.left(), frame.center().y()));
        rim.setColorAt(0, at(theme.glassHighlight, 0.32));
        rim.setColorAt(1, Qt::transparent);
        painter.setPen(QPen(QBrush(rim), 1));
        painter.drawPath(outline);
        painter.end();
        // One point more on each side, for the outer half of the outline's pen.
        const QRect outer = frame.toAlignedRect().adjusted(-1, -1, 1, 1);
        // The corner radius rounded up, and 2 to spare: 10.55 gives 13.
        const int band = static_cast<int>(std::ceil(radius)) + 2;
        // The side strips run between the top and bottom ones without overlapping them; a
        // translucent pixel held in two strips would be blended twice.
        const QRect strips[] = {
            QRect(outer.left(), outer.top(), outer.width(), band),
            QRect(outer.left(), outer.bottom() - band + 1, outer.width(), band),
            QRect(outer.left(), outer.top() + band, band, outer.height() - 2 * band),
            QRect(outer.right() - band + 1, outer.top() + band, band, outer.height() - 2 * band)};
        for (int index = 0; index < 4; ++index) {
            // Copying from a pixmap counts in device pixels, while the strips are in points.
            const QRect device(QPointF(strips[index].topLeft() * dpr).toPoint(),
                               QSizeF(QSizeF(strips[index].size()) * dpr).toSize());
            QPixmap strip = edge.copy(device);
            strip.setDevicePixelRatio(dpr);
            m_edges[index] = {QPointF(strips[index].topLeft()), strip};
        }
    }
    // The mock screen, sharp enough for the deepest zoom, and at the display's own resolution
    // for unzoomed frames.
    *m_layout = Layout{};
    // Done at twice the display's ratio. The layout it fills in was reset just before, so no
    // rectangle from an earlier size survives.
    paintScreen(m_screen, dpr * 2, *m_layout);
    // The flat picture has the same geometry in points, so its layout is not needed.
    Layout unused;
    paintScreen(m_flatScreen, dpr, unused);
    const double screenScale = dpr * 2;
    {
        // A point of room around the button for its outline. composeScene draws the picture at
        // this same offset, so the two must change together.
        const QRectF box = m_layout->cta.adjusted(-1, -1, 1, 1);
        m_ctaPicture = overlayImage(box.size(), screenScale);
        QPainter painter(&m_ctaPicture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The picture's pixel ratio scales the painter already.
        painter.translate(-box.topLeft());
        paintCallToAction(painter, m_layout->cta, m_layout->ctaFont, theme);
    }
    const Layout& layout = *m_layout;
    {
        QPainterPath shape;
        shape.addRoundedRect(layout.cta, layout.cta.height() / 2, layout.cta.height() / 2);
        // The glows are stored at full strength and drawn with the opacity of the moment, so a
        // change of focus needs no new blur.
        m_ctaGlow =
            glow(shape, theme.physicalControlGlow, 12, screenScale, m_layout->ctaGlowOrigin);
        QPainterPath token;
        token.addRoundedRect(layout.token, layout.token.height() / 2, layout.token.height() / 2);
        m_tokenGlow = glow(token, theme.controlActive, 8, screenScale, m_layout->tokenGlowOrigin);
        QPainterPath caret;
        caret.addRoundedRect(layout.caret, 1.5, 1.5);
        m_caretGlow =
            glow(caret, theme.physicalControlGlow, 8, screenScale, m_layout->caretGlowOrigin);
    }

    auto overlayPixmap = [&](QSizeF size) {
        QPixmap pixmap((size * dpr).toSize().expandedTo(QSize(1, 1)));
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        return pixmap;
    };
    // The sheen over the top half.
    m_sheen = overlayPixmap(QSizeF(w, h / 2));
    {
        QPainter painter(&m_sheen);
        QLinearGradient sheen(0, 0, 0, h / 2);
        sheen.setColorAt(0, at(theme.glassHighlight, 0.38));
        sheen.setColorAt(0.5, at(theme.glassHighlight, 0.08));
        sheen.setColorAt(1, Qt::transparent);
        painter.fillRect(QRectF(0, 0, w, h / 2), sheen);
    }
    // The darkening around each target, at full strength.
    const double m = std::min(w, h);
    for (HeroTarget target : {HeroTarget::targetA, HeroTarget::targetB}) {
        // The target's enum value is the index, here and in paintFrame.
        QPixmap& vignette = m_vignettes[static_cast<int>(target)];
        vignette = overlayPixmap(QSizeF(w, h));
        QPainter painter(&vignette);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& geometry = heroTargetGeometry(target);
        QRadialGradient mask(QPointF(geometry.centerX * w, geometry.centerY * h), 0.52 * m);
        const QColor scrim = at(theme.overlayScrim, 0.22);
        // Distances are fractions of the gradient's radius, 0.52 of the shorter side. The stops at
        // 0.23 and 0.615 are both transparent, so the darkening begins about 0.32 of the side away
        // from the target and is full at 0.52.
        const double inner = 0.12 / 0.52;
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(inner, Qt::transparent);
        mask.setColorAt((inner + 1) / 2, Qt::transparent);
        mask.setColorAt(1, at(scrim, 0.88));
        painter.fillPath(kelvarContinuousRoundedRect(QRectF(0, 0, w, h), radius), mask);
        // With the sheen under it, for the frames where the camera is fully on the target: one
        // blend instead of two.
        QPixmap& both = m_sheenAndVignettes[static_cast<int>(target)];
        both = overlayPixmap(QSizeF(w, h));
        QPainter combined(&both);
        combined.drawPixmap(QPointF(0, 0), m_sheen);
        combined.drawPixmap(QPointF(0, 0), vignette);
    }
    // The reticles, centred in their pictures.
    for (HeroTarget target : {HeroTarget::targetA, HeroTarget::targetB}) {
        const double rh = 0.16 * h;
        const double rw = w * heroTargetGeometry(target).reticleWidth;
        const double rm = std::min(rw, rh);
        // Holds the glow's radius of 12 and half the stroke's width.
        const double pad = 16;
        QPixmap& reticle = m_reticles[static_cast<int>(target)];
        reticle = overlayPixmap(QSizeF(rw + 2 * pad, rh + 2 * pad));
        QPainter painter(&reticle);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(pad, pad, rw, rh);
        painter.fillPath(kelvarContinuousRoundedRect(box, 0.28 * rm),
                         at(theme.controlActiveSoft, 0.12));
        QPainterPath marks;
        for (const HeroSegment& s : reticleCornerSegments(rw, rh, 0.27 * rm, 0.28 * rm)) {
            marks.moveTo(pad + s.x0, pad + s.y0);
            marks.lineTo(pad + s.x1, pad + s.y1);
        }
        // glow fills the shape it is given, so the lines are first turned into the outline of
        // their stroke.
        const QPainterPath stroked = [&] {
            QPainterPathStroker stroker;
            stroker.setWidth(2.2);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            return stroker.createStroke(marks);
        }();
        QPointF origin;
        const QPixmap markGlow = glow(stroked, at(theme.physicalControlGlow, 0.7), 12, dpr, origin);
        painter.drawPixmap(origin, markGlow);
        painter.fillPath(stroked, theme.controlActive);
    }
    // The click ring at each of its sizes as it grows (steps of under a pixel).
    for (size_t step = 0; step < m_pingRings.size(); ++step) {
        // Sizes are spread evenly over the ring's progress, the first at 0 and the last at 1,
        // which takes at least two pictures. paintFrame chooses the nearest one.
        const double d = pingDiameter(m, double(step) / double(m_pingRings.size() - 1));
        QPixmap& ring = m_pingRings[step];
        // 3 points around the ring hold its 2-point pen; paintFrame counts on the same 6 in all.
        ring = overlayPixmap(QSizeF(d + 6, d + 6));
        QPainter painter(&ring);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.controlActive, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(d / 2 + 3, d / 2 + 3), d / 2, d / 2);
    }
    // The pointer with its shadow.
    {
        // Size and padding must equal those in pointerRect, which places this picture.
        const double c = 0.073 * m;
        const double pad = 10;
        m_pointer = overlayPixmap(QSizeF(c + 2 * pad, c + 2 * pad));
        QPainter painter(&m_pointer);
        painter.setRenderHint(QPainter::Antialiasing);
        const QImage arrow = kelvarSymbolImage(QStringLiteral("cursorarrow"),
                                               QSize(int(std::ceil(c)), int(std::ceil(c))), dpr);
        QPainterPath shadowShape;
        shadowShape.addRect(QRectF(pad + c * 0.25, pad + c * 0.15 + 3, c * 0.45, c * 0.65));
        QPointF origin;
        painter.drawPixmap(origin + QPointF(0, 0),
                           glow(shadowShape, at(theme.windowChrome, 0.65), 5, dpr, origin));
        QImage tinted = arrow;
        {
            QPainter tint(&tinted);
            // Keeps the symbol's alpha and replaces its colour, so the arrow takes the theme's
            // text colour.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(tinted.rect(), theme.textPrimary);
        }
        painter.drawImage(QRectF(pad, pad, c, c), tinted);
    }
    // The moving layers are drawn into copies of the screen pictures as frames need them.
    m_scene = m_screen.copy();
    // paintFrame draws the scene by its size in points, so the copy has to carry its base's ratio.
    m_scene.setDevicePixelRatio(m_screen.devicePixelRatio());
    m_flatScene = m_flatScreen.copy();
    m_flatScene.setDevicePixelRatio(m_flatScreen.devicePixelRatio());
    // The fresh copies contain no moving part yet. With the states empty, sceneChanges reports all
    // four parts, so they are drawn at the next paint.
    m_sceneDrawn.reset();
    m_flatSceneDrawn.reset();
    m_frameScene.reset();
    m_scenePending = m_flatScenePending = QRegion();
    m_picturesValid = true;
    return true;
}

// The place of the pointer's picture in the widget, padding included. The pointer follows the
// camera's pan but is not enlarged by its zoom.
QRectF WelcomeAutoZoomHero::pointerRect(const HeroAnimationValues& values) const {
    const QRectF frame = frameRect();
    const double w = frame.width();
    const double h = frame.height();
    const double v = std::clamp(values.vignette, 0.0, 1.0);
    const auto& geometry = heroTargetGeometry(values.activeTarget);
    const double c = 0.073 * std::min(w, h);
    const QPointF tip(frame.left() + w * (values.pointerX + v * geometry.panX),
                      frame.top() + h * (values.pointerY + v * geometry.panY));
    // From the arrow's tip to the middle of its picture: the tip sits 0.32 of the size from the
    // left and 0.22 from the top.
    const QPointF centre = tip + QPointF(0.18 * c, 0.28 * c);
    const double pad = 10;
    return QRectF(centre.x() - c / 2 - pad, centre.y() - c / 2 - pad, c + 2 * pad, c + 2 * pad);
}

namespace {

// Whether the frame is unzoomed and free of overlays. The comparisons are exact: a tiny remainder
// counts as movement, which costs a larger repaint but never misses one.
bool cameraRests(const HeroAnimationValues& values) {
    return values.scale == 1 && values.vignette == 0 && values.reticleOpacity == 0 &&
           values.clickPing == 0;
}

}  // namespace

// What a change of values touches: the whole frame while the camera or an overlay is at work,
// otherwise the pointer alone. Changes inside the mock screen are added separately in advance.
QRegion WelcomeAutoZoomHero::movingRegion(const HeroAnimationValues& values) const {
    const QRectF frame = frameRect();
    if (!cameraRests(values)) return QRegion(frame.toAlignedRect());
    return QRegion(pointerRect(values).toAlignedRect().adjusted(-1, -1, 1, 1));
}

// Maps points of the mock screen to the widget. The steps apply to a point in reverse order: about
// the anchor it is scaled, then panned and shifted to the frame. With scale 1.5 and the anchor at
// 100, a point at 120 lands on 130 before the pan. paintFrame and coveredRect work out the same
// mapping in their own way; all three must agree, or repaints miss what was drawn.
QTransform WelcomeAutoZoomHero::cameraTransform(const HeroAnimationValues& values) const {
    const QRectF frame = frameRect();
    const double v = std::clamp(values.vignette, 0.0, 1.0);
    const auto& geometry = heroTargetGeometry(values.activeTarget);
    const QPointF anchor(values.anchorX * frame.width(), values.anchorY * frame.height());
    QTransform camera;
    camera.translate(frame.left() + frame.width() * v * geometry.panX,
                     frame.top() + frame.height() * v * geometry.panY);
    camera.translate(anchor.x(), anchor.y());
    camera.scale(values.scale, values.scale);
    camera.translate(-anchor.x(), -anchor.y());
    return camera;
}

bool WelcomeAutoZoomHero::overlaysTheSame(const HeroAnimationValues& a,
                                          const HeroAnimationValues& b) {
    // Changes below a level of opacity show nothing.
    constexpr double opacityStep = 1.0 / 255;
    // Differences up to 1/255, about 0.0039, count as equal: 0.500 and 0.503 look the same, 0.500
    // and 0.505 do not. reticleSettle is a factor of size and has a finer limit.
    return a.activeTarget == b.activeTarget &&
           std::abs(a.reticleOpacity - b.reticleOpacity) <= opacityStep &&
           std::abs(a.vignette - b.vignette) <= opacityStep &&
           std::abs(a.clickPing - b.clickPing) <= opacityStep &&
           std::abs(a.reticleSettle - b.reticleSettle) <= 0.001;
}

// The longest way a corner of the screen moves between two moments, in points. The mapping is
// affine, so no point inside moves farther than that.
double WelcomeAutoZoomHero::cameraShift(const HeroAnimationValues& a,
                                        const HeroAnimationValues& b) const {
    const QRectF frame = frameRect();
    const QTransform first = cameraTransform(a);
    const QTransform second = cameraTransform(b);
    double shift = 0;
    for (const QPointF& corner :
         {QPointF(0, 0), QPointF(frame.width(), 0), QPointF(0, frame.height()),
          QPointF(frame.width(), frame.height())})
        shift = std::max(shift, QLineF(first.map(corner), second.map(corner)).length());
    return shift;
}

bool WelcomeAutoZoomHero::looksTheSame(const HeroAnimationValues& a,
                                       const HeroAnimationValues& b) const {
    // Nor does movement of less than half a device pixel.
    const double limit = 0.5 / devicePixelRatioF();
    return overlaysTheSame(a, b) && cameraShift(a, b) <= limit &&
           QLineF(pointerRect(a).center(), pointerRect(b).center()).length() <= limit;
}

// The part of the frame that the opaque mock screen fills completely, so that neither clearing nor
// backdrop is needed there.
QRect WelcomeAutoZoomHero::coveredRect(const HeroAnimationValues& values) const {
    const QRectF frame = frameRect();
    const double w = frame.width();
    const double h = frame.height();
    const double v = std::clamp(values.vignette, 0.0, 1.0);
    const auto& geometry = heroTargetGeometry(values.activeTarget);
    const QPointF anchor(values.anchorX * w, values.anchorY * h);
    // The camera's scaling about the anchor in one step: an anchor at (100, 100) and scale 1.5 put
    // the top-left corner at (-50, -50).
    const QRectF screen =
        QRectF(anchor * (1 - values.scale), QSizeF(w, h) * values.scale)
            .translated(frame.topLeft() + QPointF(w * v * geometry.panX, h * v * geometry.panY));
    // The whole pixels inside: the screen is drawn without antialiasing, so these are its own.
    const QRectF inside = screen.intersected(frame);
    // Left and top round up, right and bottom round down, and a QRect includes its last column: a
    // screen from 14.4 to 415.6 covers 15 to 414.
    return QRect(QPoint(int(std::ceil(inside.left())), int(std::ceil(inside.top()))),
                 QPoint(int(std::floor(inside.right())) - 1, int(std::floor(inside.bottom())) - 1));
}

// What is to be drawn now. A still picture reads the clock directly and shows the dot at full
// pulse. A running one uses what advance chose last, so a paint between two ticks shows the same
// moment as the last tick.
WelcomeAutoZoomHero::Moment WelcomeAutoZoomHero::moment() const {
    if (m_frozen || reduced()) return {currentValues(), now(), 1.0};
    return {m_shown, m_caretTime, m_recPulse ? pulseWave(m_pulseTime - m_pulseStart) : 0.0};
}

// Reduces a moment to the numbers the moving parts are drawn from, so that comparing two states
// tells whether their pixels differ.
WelcomeAutoZoomHero::SceneState WelcomeAutoZoomHero::sceneState(const Moment& moment) const {
    const HeroAnimationValues& values = moment.values;
    const double focus = values.reticleOpacity;
    SceneState state;
    state.ctaGlow = callToActionGlowOpacity(values.activeTarget == HeroTarget::targetA, focus);
    if (isCodeTokenHighlighted(0, true, values.activeTarget))
        state.tokenFocus = std::max(0.0, focus);
    state.caret = std::clamp(focus, 0.0, 1.0);
    // Without focus the caret is not drawn, and leaving the blink alone keeps it from counting as
    // a change.
    if (state.caret > 0) state.caretBlink = codeCaretBlink(moment.caretTime);
    state.dot = recordingDotOpacity(moment.pulse);
    return state;
}

// The rectangles, in points of the mock screen, of the parts that differ between the two states.
// Without an earlier state all of them are listed.
std::vector<QRectF> WelcomeAutoZoomHero::sceneChanges(const std::optional<SceneState>& from,
                                                      const SceneState& to) const {
    const Layout& layout = *m_layout;
    const auto around = [](const QPointF& origin, const QPixmap& picture, const QRectF& shape) {
        // The glow and its shape together, with 2 points to spare for soft edges.
        return QRectF(origin, picture.deviceIndependentSize()).united(shape).adjusted(-2, -2, 2, 2);
    };
    std::vector<QRectF> parts;
    if (!from || from->ctaGlow != to.ctaGlow)
        parts.push_back(around(layout.ctaGlowOrigin, m_ctaGlow, layout.cta));
    if (!from || from->tokenFocus != to.tokenFocus)
        parts.push_back(around(layout.tokenGlowOrigin, m_tokenGlow, layout.token));
    if (!from || from->caret != to.caret || from->caretBlink != to.caretBlink)
        parts.push_back(around(layout.caretGlowOrigin, m_caretGlow, layout.caret));
    if (!from || from->dot != to.dot) parts.push_back(layout.recDot.adjusted(-2, -2, 2, 2));
    return parts;
}

// Draws the moving parts into `scene` within `where`, which is in pixels, and leaves the other
// pixels alone. `base` must have the scene's size and format.
void WelcomeAutoZoomHero::composeScene(QImage& scene, const QImage& base, double scale,
                                       const QRegion& where, const SceneState& state) const {
    // Cut to the image, because the row copies below do not check their bounds.
    const QRegion pixels = where & scene.rect();
    if (pixels.isEmpty()) return;
    // In pixels while drawing: the clip then falls on whole pixels at any scale.
    const double ratio = scene.devicePixelRatio();
    scene.setDevicePixelRatio(1);
    // Puts the bare screen back first; translucent glows would otherwise build up over those of
    // earlier frames.
    for (const QRect& part : pixels)
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::memcpy(scene.scanLine(y) + part.left() * 4,
                        base.constScanLine(y) + part.left() * 4,
                        static_cast<size_t>(part.width()) * 4);
    const Layout& layout = *m_layout;
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(&scene);
    // In bands of 8 rows: the painter hands a blend of more than about a hundred spans (an
    // antialiased edge is a span a pixel) to its worker threads, which cost more to wake than
    // these small parts take to draw.
    const QRect bounds = pixels.boundingRect();
    for (int top = bounds.top(); top <= bounds.bottom(); top += 8) {
        const QRegion band = pixels & QRect(bounds.left(), top, bounds.width(), 8);
        if (band.isEmpty()) continue;
        painter.save();
        // Each pixel belongs to one band, so a part that spans several bands is still blended only
        // once everywhere.
        painter.setClipRegion(band);
        painter.scale(scale, scale);
        // At their own resolution the pictures are laid on whole pixels (they are blurred or
        // padded: a shift of less than one is not seen); the shapes are antialiased.
        const bool pictureAntialiasing = scale != m_ctaPicture.devicePixelRatio();
        // Off for the sharp scene, whose scale the pictures were made at, and on for the flat one,
        // where they are drawn at half their pixel size.
        painter.setRenderHint(QPainter::Antialiasing, pictureAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Only what reaches into this band: a shape left out costs nothing.
        const auto shows = [&](const QRectF& rect) {
            return band.intersects(QRectF(rect.topLeft() * scale, rect.size() * scale)
                                       .toAlignedRect()
                                       .adjusted(-2, -2, 2, 2));
        };
        if (state.ctaGlow > 0.001 &&
            shows(QRectF(layout.ctaGlowOrigin, m_ctaGlow.deviceIndependentSize()))) {
            painter.setOpacity(state.ctaGlow);
            painter.drawPixmap(layout.ctaGlowOrigin, m_ctaGlow);
            painter.setOpacity(1);
        }
        // The same rectangle as m_ctaPicture was made for. It is drawn whatever the focus, since
        // the bare screen has no button.
        const QRectF ctaBox = layout.cta.adjusted(-1, -1, 1, 1);
        if (shows(ctaBox)) painter.drawImage(ctaBox.topLeft(), m_ctaPicture);
        if (state.tokenFocus > 0 &&
            shows(QRectF(layout.tokenGlowOrigin, m_tokenGlow.deviceIndependentSize()))) {
            painter.setOpacity(state.tokenFocus * 0.22);
            painter.drawPixmap(layout.tokenGlowOrigin, m_tokenGlow);
            painter.setOpacity(1);
            if (shows(layout.token)) {
                painter.setRenderHint(QPainter::Antialiasing);
                // At 0 the token keeps its own colour and at 1 it takes the accent; a red of 0.2
                // going to 0.8 with a tint of 0.5 becomes 0.5.
                const double tint = codeTokenTint(true, state.tokenFocus);
                QColor mixed = layout.tokenColor;
                const QColor target = theme.controlActive;
                mixed.setRgbF(mixed.redF() + (target.redF() - mixed.redF()) * tint,
                              mixed.greenF() + (target.greenF() - mixed.greenF()) * tint,
                              mixed.blueF() + (target.blueF() - mixed.blueF()) * tint,
                              mixed.alphaF() + (target.alphaF() - mixed.alphaF()) * tint);
                painter.fillPath(
                    kelvarContinuousRoundedRect(layout.token, layout.token.height() / 2), mixed);
                painter.setRenderHint(QPainter::Antialiasing, pictureAntialiasing);
            }
        }
        if (state.caret > 0 &&
            shows(QRectF(layout.caretGlowOrigin, m_caretGlow.deviceIndependentSize()))) {
            painter.setOpacity(state.caret * 0.65);
            painter.drawPixmap(layout.caretGlowOrigin, m_caretGlow);
            if (shows(layout.caret)) {
                painter.setRenderHint(QPainter::Antialiasing);
                // Only the bar blinks; its glow follows the focus alone.
                painter.setOpacity(state.caretBlink * state.caret);
                const QPainterPath shape = kelvarContinuousRoundedRect(layout.caret, 1.5);
                painter.fillPath(shape, theme.textPrimary);
                // Screen blending can only lighten, so the accent adds to the bar's colour instead
                // of covering it. The mode is set back right after, for the parts that follow.
                painter.setCompositionMode(QPainter::CompositionMode_Screen);
                painter.fillPath(shape, at(theme.controlActive, 0.55));
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter.setRenderHint(QPainter::Antialiasing, pictureAntialiasing);
            }
            painter.setOpacity(1);
        }
        if (shows(layout.recDot)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(at(theme.destructive, state.dot));
            painter.drawEllipse(layout.recDot);
        }
        painter.restore();
    }
    painter.end();
    // Points again, as paintFrame expects; changed only after the painter has ended.
    scene.setDevicePixelRatio(ratio);
}

// Decides what this tick changes and asks for a repaint of just that. It leaves its choices in
// m_shown, m_caretTime and m_pulseTime, from which moment() builds the drawing.
void WelcomeAutoZoomHero::advance() {
    const HeroAnimationValues next = currentValues();
    const double time = now();
    // The time since the last tick in frames, at least 1. After 66 ms with frames of 33 ms it is
    // 2, and the camera must have moved 2 device pixels to count as zooming; otherwise ticks at
    // half the rate would make a slow drift look like a zoom.
    const double frames = std::max(1.0, (time - m_advancedAt) * 1000 / m_frameMilliseconds);
    m_advancedAt = time;
    QRegion dirty;
    bool zooming = false;
    // Changes below what the eye can tell (the zoom's plateau, the slow push of a hold) leave
    // the camera where it was drawn, so slow drifts still add up to a repaint.
    if (!m_picturesValid || !looksTheSame(m_shown, next)) {
        // A zoom in or out: the camera travels a device pixel or more a frame, or what lies
        // over it fades or grows.
        zooming = (!cameraRests(m_shown) || !cameraRests(next)) &&
                  (!overlaysTheSame(m_shown, next) ||
                   cameraShift(m_shown, next) * devicePixelRatioF() >= frames);
        // The old place has to be repainted as well as the new one, or the pointer would leave a
        // trail.
        dirty = movingRegion(m_shown) + movingRegion(next);
        m_shown = next;
    }
    // The camera's zooms at the full rate; the rest (the pointer's travel, a hold's slow push,
    // the dot, the caret) at half of it.
    const int interval = zooming ? m_frameMilliseconds : 2 * m_frameMilliseconds;
    // Set only when it differs, because a new interval restarts a running timer.
    if (m_timer.isActive() && m_timer.interval() != interval) m_timer.setInterval(interval);
    // The caret is drawn again when it blinks; the dot at its own rate.
    if (codeCaretBlink(time) != codeCaretBlink(m_caretTime)) m_caretTime = time;
    // (Less a little: the timer's frames come a few milliseconds early or late.)
    if (time < m_pulseTime || time - m_pulseTime >= 1 / dotFramesPerSecond - 0.01)
        m_pulseTime = time;
    // Compared with the state in the cached frame and not with the last tick, so a change that has
    // not been painted yet is still reported. Without pictures the layout and glows have no usable
    // geometry.
    if (m_picturesValid) {
        const QTransform camera = cameraTransform(m_shown);
        const QRect frame = frameRect().toAlignedRect();
        for (const QRectF& part : sceneChanges(m_frameScene, sceneState(moment())))
            dirty += camera.mapRect(part).toAlignedRect().adjusted(-1, -1, 1, 1).intersected(frame);
    }
    redraw(dirty);
}

// Changes go through here and not straight to update(): the region Qt passes to a paint does not
// say what is out of date in the cache, only m_staleCache does.
void WelcomeAutoZoomHero::redraw(const QRegion& region) {
    m_staleCache += region;
    update(region);
}

// Forgets what both scenes and the cached frame show. The pending regions can go too, since empty
// states make every moving part be reported again.
void WelcomeAutoZoomHero::redrawAll() {
    m_sceneDrawn.reset();
    m_flatSceneDrawn.reset();
    m_frameScene.reset();
    m_scenePending = m_flatScenePending = QRegion();
    redraw(QRegion(rect()));
}

// Updates the cached frame in two stages: the moving parts into a scene picture, then scene and
// overlays into the cache. The pictures must be valid, which paintEvent checks first.
void WelcomeAutoZoomHero::refreshFrameCache() {
    const double dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_frameCache.size() != pixels || m_frameCache.devicePixelRatio() != dpr) {
        m_frameCache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frameCache.setDevicePixelRatio(dpr);
        // The new image has undefined pixels, so the whole widget is marked for drawing.
        m_staleCache = QRegion(rect());
    }
    const Moment shown = moment();
    const SceneState wanted = sceneState(shown);
    const QTransform camera = cameraTransform(shown.values);
    // Whatever of the moving layers changed since the frame picture was drawn is drawn again,
    // however the change came (a still frame's caret blinks by the clock alone).
    for (const QRectF& part : sceneChanges(m_frameScene, wanted))
        m_staleCache += camera.mapRect(part).toAlignedRect().adjusted(-1, -1, 1, 1);
    m_frameScene = wanted;
    const QRegion stale = m_staleCache & rect();
    m_staleCache = QRegion();
    if (stale.isEmpty()) return;
    // The flat picture serves only while neither zoom nor pan shifts the screen.
    const bool zoomed = shown.values.scale != 1 || shown.values.vignette > 0;
    // Each scene has its own record of what it shows and what is still to be drawn: the one out of
    // use falls behind and catches up from its record when it is needed again.
    QImage& scene = zoomed ? m_scene : m_flatScene;
    std::optional<SceneState>& drawn = zoomed ? m_sceneDrawn : m_flatSceneDrawn;
    QRegion& pending = zoomed ? m_scenePending : m_flatScenePending;
    const QImage& base = zoomed ? m_screen : m_flatScreen;
    const double scale = base.devicePixelRatio();
    const auto inPixels = [scale](const QRectF& part) {
        return QRectF(part.topLeft() * scale, part.size() * scale).toAlignedRect();
    };
    if (drawn != wanted) {
        // `drawn` is set to the new state although parts out of view are not drawn yet. Those stay
        // in `pending` and are painted, with the state of that time, once the camera shows them.
        for (const QRectF& part : sceneChanges(drawn, wanted)) pending += inPixels(part);
        drawn = wanted;
    }
    // Only what this frame shows: the camera keeps much of the screen out of view.
    const QRegion seen =
        pending &
        inPixels(camera.inverted().mapRect(QRectF(stale.boundingRect()))).adjusted(-2, -2, 2, 2);
    composeScene(scene, base, scale, seen, wanted);
    pending -= seen;
    QPainter painter(&m_frameCache);
    // Cleared where the opaque screen will not lie.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The mode set above replaces pixels. Blending a transparent colour over them would leave the
    // previous frame standing.
    for (const QRect& part : stale - QRegion(coveredRect(shown.values)))
        painter.fillRect(part, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // In bands of 48 rows: the painter hands a blend of more rows to its worker threads, and for
    // pictures this small waking them costs more than the blend.
    const QRect bounds = stale.boundingRect();
    for (int top = bounds.top(); top <= bounds.bottom(); top += 48) {
        const QRegion band = stale & QRect(bounds.left(), top, bounds.width(), 48);
        if (band.isEmpty()) continue;
        painter.save();
        painter.setClipRegion(band);
        paintFrame(painter, band, shown, scene);
        painter.restore();
    }
}

void WelcomeAutoZoomHero::paintEvent(QPaintEvent* event) {
    if (!m_picturesValid) return;
    // Brings the cache up to date before the copy, so a paint that Qt asks for by itself, with
    // nothing changed, costs only the copying.
    refreshFrameCache();
    QPainter painter(this);
    const double dpr = m_frameCache.devicePixelRatio();
    const QRect bounds = event->region().boundingRect();
    for (int top = bounds.top(); top <= bounds.bottom(); top += 48) {
        const QRegion band = event->region() & QRect(bounds.left(), top, bounds.width(), 48);
        // The source rectangle counts the cache's own pixels: at a ratio of 2 a part at (10, 20)
        // is read from (20, 40).
        for (const QRect& part : band)
            painter.drawImage(part, m_frameCache,
                              QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr));
    }
}

// Draws one part of the frame from back to front: backdrop, screen, light and darkening, reticle,
// click ring, pointer and edge. `region` is in widget points and must already be the painter's
// clip. The painter must come without a transform, as the end of the method resets it.
void WelcomeAutoZoomHero::paintFrame(QPainter& painter, const QRegion& region, const Moment& moment,
                                     const QImage& scene) {
    const HeroAnimationValues& values = moment.values;
    const KelvarPalette& theme = kelvarTheme(this);

    const QRectF frame = frameRect();
    const double w = frame.width();
    const double h = frame.height();
    const double m = std::min(w, h);
    const double v = std::clamp(values.vignette, 0.0, 1.0);
    const auto& geometry = heroTargetGeometry(values.activeTarget);
    // What lies outside the part being drawn is left out.
    const auto shows = [&](const QRectF& inWidget) {
        return region.intersects(inWidget.toAlignedRect().adjusted(-2, -2, 2, 2));
    };
    // The backdrop only where the zoomed screen leaves it visible.
    const QRect covered = coveredRect(values);
    const double backdropScale = m_backdrop.devicePixelRatio();
    for (const QRect& part : region - QRegion(covered))
        painter.drawPixmap(
            part, m_backdrop,
            QRectF(QPointF(part.topLeft()) * backdropScale, QSizeF(part.size()) * backdropScale));
    // A plain rectangle clip: a rounded one would send every blend below through a clip mask.
    // The rounded corners are laid back over the content at the end.
    painter.setClipRect(frame, Qt::IntersectClip);
    // From here on coordinates count from the frame's corner, while `shows` still takes rectangles
    // in the widget.
    painter.translate(frame.topLeft());

    // The camera: zoomed about the anchor, then panned toward the middle.
    painter.save();
    // The pan grows with the vignette: with w = 400, panX = 0.1 and v = 0.5 the screen moves 20
    // points.
    painter.translate(w * v * geometry.panX, h * v * geometry.panY);
    const QPointF anchor(values.anchorX * w, values.anchorY * h);
    painter.translate(anchor);
    painter.scale(values.scale, values.scale);
    painter.translate(-anchor);
    // Unzoomed, the copy at the display's own resolution is a plain copy. Zoomed, the picture
    // of twice the resolution is sampled without filtering: at the zooms shown (up to 1.85) it
    // looks the same, and filtering every pixel was most of a frame's work.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), scene);
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // A light laid over the top half; drawn over, not screened: the same to the eye for a
    // highlight this faint, and the blend the painter does fastest.
    const int target = static_cast<int>(values.activeTarget);
    // The light and the darkening belong to the frame and not to the screen, so they are drawn
    // after the camera's transform is undone. At full strength the combined picture replaces both.
    if (v >= 1) {
        painter.drawPixmap(QPointF(0, 0), m_sheenAndVignettes[target]);
    } else {
        if (shows(QRectF(frame.topLeft(), m_sheen.deviceIndependentSize())))
            painter.drawPixmap(QPointF(0, 0), m_sheen);
        if (v > 0) {
            painter.setOpacity(v);
            painter.drawPixmap(QPointF(0, 0), m_vignettes[target]);
            painter.setOpacity(1);
        }
    }
    // The target's centre after the pan, without the zoom, which leaves the centre in place when
    // the anchor lies on it.
    const QPointF overlay(w * (geometry.centerX + v * geometry.panX),
                          h * (geometry.centerY + v * geometry.panY));
    if (values.reticleOpacity > 0) {
        const QPixmap& reticle = m_reticles[static_cast<int>(values.activeTarget)];
        // Never tested at less than its own size, even while it is drawn smaller.
        const QSizeF size = reticle.deviceIndependentSize() * std::max(1.0, values.reticleSettle);
        if (shows(QRectF(frame.topLeft() + overlay - QPointF(size.width() / 2, size.height() / 2),
                         size))) {
            painter.save();
            // A padded picture: its edges need no antialiasing, which would make a span of
            // every edge pixel.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setOpacity(values.reticleOpacity);
            const QSizeF own = reticle.deviceIndependentSize();
            if (values.reticleSettle == 1) {
                // At rest (most of the time it shows): a copy, not a resampling.
                painter.drawPixmap((overlay - QPointF(own.width() / 2, own.height() / 2)).toPoint(),
                                   reticle);
            } else {
                painter.translate(overlay);
                painter.scale(values.reticleSettle, values.reticleSettle);
                painter.drawPixmap(QPointF(-own.width() / 2, -own.height() / 2), reticle);
            }
            painter.restore();
        }
    }
    // The ring fades as it grows and is no stronger than the reticle: halfway, with a full
    // reticle, it has 0.72 * 0.5 = 0.36. At the end it reaches 0 and is not drawn.
    const double ping = 0.72 * (1 - values.clickPing) * values.reticleOpacity;
    const double d = pingDiameter(m, values.clickPing) + 6;
    if (ping > 0 &&
        shows(QRectF(frame.topLeft() + overlay - QPointF(d / 2, d / 2), QSizeF(d, d)))) {
        // The nearest size made in advance, so no ring is stroked or scaled during a frame. The
        // clamp keeps the index inside the array.
        const auto step = static_cast<size_t>(
            std::lround(std::clamp(values.clickPing, 0.0, 1.0) * double(m_pingRings.size() - 1)));
        const QPixmap& ring = m_pingRings[step];
        const QSizeF size = ring.deviceIndependentSize();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setOpacity(ping);
        painter.drawPixmap((overlay - QPointF(size.width() / 2, size.height() / 2)).toPoint(),
                           ring);
        painter.restore();
    }
    const QRectF pointer = pointerRect(values);
    // pointerRect counts from the widget, the painter from the frame.
    if (shows(pointer)) painter.drawPixmap(pointer.topLeft() - frame.topLeft(), m_pointer);
    // The region and the edge strips are in widget coordinates, so the shift to the frame must go
    // before the clip is set.
    painter.resetTransform();
    // Out of the frame's clip, but never past the part being drawn: the frame picture keeps
    // the rest as it was.
    painter.setClipRegion(region);
    for (const auto& [origin, strip] : m_edges)
        if (shows(QRectF(origin, strip.deviceIndependentSize()))) painter.drawPixmap(origin, strip);
}

}  // namespace vexelo
