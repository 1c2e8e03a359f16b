/*
 * Paints a widget's backdrop from two prepared pictures, rest and glow, and breathes by changing
 * the opacity of the second over the first. requestPictures starts a numbered job on the thread
 * pool; its results are queued back to the GUI thread, where takePictures drops those whose number
 * or key is out of date. While breathing, advanceFrame picks the step and scheduleFrame arms a
 * one-shot timer for the next one. Hiding or covering the window breaks that chain, and showEvent,
 * setObscured, a focus change or the cover check takes it up again. The worker uses copies, so the
 * widget's members are touched on the GUI thread alone.
 */
#include "Vexelo/App/RecordingWindow/Views/WelcomeGlowBackground.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QScreen>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// One radial glow. The centre is a fraction of the layer's width and height, the radii are logical
// pixels. The fade to clear at the end radius is added when drawing, so it is not among the
// colours.
struct WelcomeGlowLayer {
    QPointF unitCentre;
    double startRadius;
    double endRadius;
    std::vector<QColor> colors;
};

// A Gaussian blur of `sigma` pixels, rows then columns; what lies beyond the edges is clear.
void blurPremultiplied(QImage& image, double sigma) {
    if (sigma <= 0) return;
    // Three sigma hold nearly all of a Gaussian's weight: a sigma of 1.5 gives a reach of 5 and 11
    // weights.
    const int reach = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<int> weights(static_cast<size_t>(2 * reach + 1));
    double total = 0;
    std::vector<double> exact(weights.size());
    for (int i = -reach; i <= reach; ++i)
        total += exact[static_cast<size_t>(i + reach)] = std::exp(-(i * i) / (2 * sigma * sigma));
    // Fixed point with 65536 as one. The sums stay near 255 * 65536, far inside an int; as each
    // weight is rounded by itself, they may add up to slightly more or less than one, which the
    // clamp below absorbs.
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = static_cast<int>(std::lround(exact[i] / total * 65536));
    const int w = image.width(), h = image.height();
    std::vector<QRgb> line(static_cast<size_t>(std::max(w, h)));
    // pixel(n, i) yields a reference to pixel i of line n, so the same code serves rows and
    // columns. Each line is copied first because results are written in place, while later pixels
    // still need their unblurred neighbours.
    const auto pass = [&](int count, int length, auto pixel) {
        for (int n = 0; n < count; ++n) {
            for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = pixel(n, i);
            for (int i = 0; i < length; ++i) {
                int sums[4] = {0, 0, 0, 0};
                for (int k = -reach; k <= reach; ++k) {
                    // The weights are not scaled up for the skipped pixels, so they count as
                    // transparent and the edges fade.
                    if (i + k < 0 || i + k >= length) continue;
                    const QRgb value = line[static_cast<size_t>(i + k)];
                    const int weight = weights[static_cast<size_t>(k + reach)];
                    sums[0] += qAlpha(value) * weight;
                    sums[1] += qRed(value) * weight;
                    sums[2] += qGreen(value) * weight;
                    sums[3] += qBlue(value) * weight;
                }
                for (int& sum : sums) sum = std::clamp((sum + 32768) >> 16, 0, 255);
                // In premultiplied form no colour may exceed its alpha; each channel is rounded on
                // its own, so this cap keeps the rule.
                pixel(n, i) = qRgba(std::min(sums[1], sums[0]), std::min(sums[2], sums[0]),
                                    std::min(sums[3], sums[0]), sums[0]);
            }
        }
    };
    // Two one-way passes equal the full square blur at far less cost: with a reach of 5, 22
    // samples a pixel in place of 121.
    pass(h, w,
         [&](int y, int x) -> QRgb& { return reinterpret_cast<QRgb*>(image.scanLine(y))[x]; });
    pass(w, h,
         [&](int x, int y) -> QRgb& { return reinterpret_cast<QRgb*>(image.scanLine(y))[x]; });
}

// The largest difference of one colour channel between two pictures of one size.
int largestChannelDifference(const QImage& first, const QImage& second) {
    // Both pictures must hold 32-bit pixels, and the second must be at least as large as the
    // first, whose size sets the loops. Alpha is not compared.
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            largest = std::max({largest, std::abs(qRed(a[x]) - qRed(b[x])),
                                std::abs(qGreen(a[x]) - qGreen(b[x])),
                                std::abs(qBlue(a[x]) - qBlue(b[x]))});
    }
    return largest;
}

double steadySeconds() {
    // Started inside the initialiser, as an unstarted QElapsedTimer gives no usable time. Zero is
    // the first call, so only differences between readings mean anything.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

}  // namespace

// Asks X to report when the layer's window is wholly covered, and tells the layer.
class WelcomeGlowWindowWatch : public QAbstractNativeEventFilter {
public:
    WelcomeGlowWindowWatch(WelcomeGlowBackground& layer, xcb_connection_t* connection,
                           xcb_window_t window)
        : m_layer(layer), m_window(window) {
        // Added to the events Qt asked for, which a plain change would replace.
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr);
        // Without a reply no filter is installed, and the layer is simply never reported as
        // obscured by this watch.
        if (!attributes) return;
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        free(attributes);
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WelcomeGlowWindowWatch() override {
        // The application object may already be gone when the layer is destroyed.
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }
    xcb_window_t window() const { return m_window; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
        const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
        // A partly covered window counts as seen; only full cover stops the frames.
        if (visibility->window == m_window)
            m_layer.setObscured(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
        // False lets Qt handle the event as well.
        return false;
    }

private:
    WelcomeGlowBackground& m_layer;
    xcb_window_t m_window;
};

QImage welcomeGlowPicture(const KelvarPalette& palette, QSize logicalSize, double devicePixelRatio,
                          bool glowPhase) {
    // The images are sized in device pixels, 800 x 600 at a ratio of 1.5 being 1200 x 900, while
    // the painters below keep to logical units through the ratio set on each image.
    const QSize pixels = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    const double w = logicalSize.width(), h = logicalSize.height(), s = std::max(w, h);
    const auto at = [](const QColor& color, double opacity) {
        return kelvarColorAtOpacity(color, opacity);
    };
    // The glow phase is stronger, wider and shifted towards the lower right. For a longer side of
    // 800 its main glow ends at 464, against 336 at rest.
    const std::vector<WelcomeGlowLayer> layers =
        glowPhase
            ? std::vector<WelcomeGlowLayer>{{{0.58, 0.34},
                                             24,
                                             0.58 * s,
                                             {at(palette.controlActiveSoft, 0.42),
                                              at(palette.controlActiveSoft, 0.12)}},
                                            {{0.22, 0.24}, 0, 340, {at(palette.focusRing, 0.2)}},
                                            {{0.72, 0.68},
                                             0,
                                             300,
                                             {at(palette.physicalControlGlow, 0.14)}}}
            : std::vector<WelcomeGlowLayer>{
                  {{0.43, 0.44},
                   8,
                   0.42 * s,
                   {at(palette.controlActiveSoft, 0.24), at(palette.controlActiveSoft, 0.05)}},
                  {{0.13, 0.34}, 0, 220, {at(palette.focusRing, 0.08)}},
                  {{0.62, 0.58}, 0, 180, {at(palette.physicalControlGlow, 0.04)}}};
    // Premultiplied, so that the blur can average clear and coloured pixels without the clear ones
    // tinting the result.
    QImage stack(pixels, QImage::Format_ARGB32_Premultiplied);
    stack.setDevicePixelRatio(devicePixelRatio);
    stack.fill(Qt::transparent);
    {
        // Scoped so that painting has ended before the blur writes to the pixels directly.
        QPainter painter(&stack);
        for (const WelcomeGlowLayer& layer : layers) {
            const QPointF centre(layer.unitCentre.x() * w, layer.unitCentre.y() * h);
            // From the start circle (0) out to the end circle (1), its colours evenly spaced,
            // then clear.
            QRadialGradient gradient(centre, layer.endRadius, centre, layer.startRadius);
            // Two colours land at 0 and 0.5 with clear at 1; a single colour lands at 0 and fades
            // all the way.
            const double spacing = 1.0 / static_cast<double>(layer.colors.size());
            for (size_t i = 0; i < layer.colors.size(); ++i)
                gradient.setColorAt(static_cast<double>(i) * spacing, layer.colors[i]);
            gradient.setColorAt(1.0, Qt::transparent);
            painter.fillRect(QRectF(0, 0, w, h), gradient);
        }
    }
    // The blur counts device pixels, so sigma grows with the ratio and looks equally soft on each
    // screen.
    blurPremultiplied(stack, (glowPhase ? 1.5 : 0.5) * devicePixelRatio);
    QImage picture(pixels, QImage::Format_RGB32);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(palette.windowChrome);
    QPainter painter(&picture);
    painter.drawImage(QPointF(0, 0), stack);
    return picture;
}

WelcomeGlowBackground::WelcomeGlowBackground(QWidget* parent)
    : QWidget(parent), m_clock(&steadySeconds) {
    // Every pixel is painted here: nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Each frame arms the next one, so nothing ticks between two steps.
    m_frame.setSingleShot(true);
    connect(&m_frame, &QTimer::timeout, this, &WelcomeGlowBackground::advanceFrame);
    m_coverCheck.setSingleShot(true);
    // While another window covers the layer, this looks again twice a second; advanceFrame repeats
    // all the checks itself.
    m_coverCheck.setInterval(500);
    connect(&m_coverCheck, &QTimer::timeout, this, &WelcomeGlowBackground::advanceFrame);
}

bool WelcomeGlowBackground::isCoveredByWindows() const {
    const QWidget* own = window();
    if (own->isMinimized()) return true;
    // An active window is taken as uncovered without looking at the others. A hidden one is left
    // to the callers, which test isVisible() themselves.
    if (own->isActiveWindow() || !own->isVisible()) return false;
    const QRect area = own->geometry();
    const auto topLevels = QApplication::topLevelWidgets();
    return std::any_of(topLevels.begin(), topLevels.end(), [&](const QWidget* other) {
        const Qt::WindowType type = other->windowType();
        // One window must cover the whole area by itself: two that hide half each do not count,
        // nor do popups and tool tips.
        return other != own && (type == Qt::Window || type == Qt::Dialog) && other->isVisible() &&
               !other->isMinimized() && !other->testAttribute(Qt::WA_DontShowOnScreen) &&
               other->geometry().contains(area);
    });
}

bool WelcomeGlowBackground::isSeen() const {
    return isVisible() && !m_obscured && !isCoveredByWindows();
}

void WelcomeGlowBackground::watchCovering() {
    // setBreathing(true) comes here each time, and a second connection would run every focus
    // change twice.
    if (m_watchesCovering) return;
    m_watchesCovering = true;
    // Another window coming to the front, or this one again: the frames stop or go on at once.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (m_breathing && isVisible()) advanceFrame();
    });
}

// Defined here because the header only declares WelcomeGlowWindowWatch, and unique_ptr needs the
// full type to delete it.
WelcomeGlowBackground::~WelcomeGlowBackground() = default;

void WelcomeGlowBackground::setObscured(bool obscured) {
    if (m_obscured == obscured) return;
    m_obscured = obscured;
    // No polling is needed in this state, as X reports when the window shows again.
    if (obscured) {
        m_frame.stop();
        m_coverCheck.stop();
    } else if (m_breathing && isVisible())
        advanceFrame();
}

// Belongs before setBreathing(true), which reads the start time from whichever clock is in place
// then. The function must not be empty, as it is called unchecked.
void WelcomeGlowBackground::setClock(Clock clock) {
    m_clock = std::move(clock);
}

void WelcomeGlowBackground::setBreathing(bool breathing) {
    // Asking again for the same state must not restart the swing.
    if (m_breathing == breathing) return;
    m_breathing = breathing;
    if (!breathing) {
        m_frame.stop();
        m_coverCheck.stop();
        // Rest returns at once, without a fade; the pictures are kept for the next time.
        if (m_level != 0) {
            m_level = 0;
            update();
        }
        return;
    }
    m_breathingStart = m_clock();
    watchCovering();
    // If the layer is not seen yet, showEvent or a change in covering starts the frames later.
    if (isSeen()) scheduleFrame();
}

int WelcomeGlowBackground::scheduledFrameMilliseconds() const {
    return m_frame.isActive() ? m_frame.interval() : -1;
}

bool WelcomeGlowBackground::hasPictures() const {
    return picturesAreCurrent() && (!m_breathing || !m_glow.isNull());
}

void WelcomeGlowBackground::advanceFrame() {
    m_coverCheck.stop();
    // Being shown or uncovered by X arrives as an event, so no timer is left running here. Cover
    // by our own windows is polled below.
    if (!m_breathing || !isVisible() || m_obscured) {
        m_frame.stop();
        return;
    }
    if (isCoveredByWindows()) {
        m_frame.stop();
        m_coverCheck.start();
        return;
    }
    if (!hasPictures()) {
        // The frames begin when the pictures arrive.
        m_frame.stop();
        requestPictures();
        return;
    }
    // The step comes from the clock, not from a count of frames, so after a pause the layer joins
    // the swing where it would be by now.
    const int level = m_breathingRule.levelAt(m_clock() - m_breathingStart);
    if (level != m_level) {
        m_level = level;
        update();
    }
    scheduleFrame();
}

void WelcomeGlowBackground::scheduleFrame() {
    // Checked here too, since setBreathing calls this without going through advanceFrame.
    if (!hasPictures()) {
        m_frame.stop();
        requestPictures();
        return;
    }
    // Read anew each time, as the window may have moved to another screen. At 60 Hz, steps are at
    // least about 17 ms apart; a rate of 1 or less is ignored and the former value kept.
    const QScreen* shown = screen();
    if (shown && shown->refreshRate() > 1)
        m_breathingRule.displayFrameSeconds = 1 / shown->refreshRate();
    const double now = m_clock() - m_breathingStart;
    const double due = m_breathingRule.nextFrameAt(now);
    if (due == WelcomeGlowBreathing::never) {
        m_frame.stop();
        return;
    }
    // Rounded up so the timer is not set short of the change: 12.3 ms becomes 13. The minimum of 1
    // keeps it from firing again at once.
    m_frame.start(std::max(1, static_cast<int>(std::ceil((due - now) * 1000))));
}

// Holds just the four colours that welcomeGlowPicture reads, so a change elsewhere in the palette
// does not remake the pictures.
WelcomeGlowBackground::PictureKey WelcomeGlowBackground::currentPictureKey() const {
    const KelvarPalette& palette = kelvarTheme(this);
    return {size(),
            devicePixelRatioF(),
            {palette.windowChrome, palette.controlActiveSoft, palette.focusRing,
             palette.physicalControlGlow}};
}

bool WelcomeGlowBackground::picturesAreCurrent() const {
    return !m_rest.isNull() && m_picturesKey == currentPictureKey();
}

void WelcomeGlowBackground::requestPictures() {
    if (size().isEmpty()) return;
    const PictureKey key = currentPictureKey();
    const bool current = picturesAreCurrent();
    const bool wantsGlow = m_breathing || m_level > 0;
    if (current && (!wantsGlow || !m_glow.isNull())) return;
    // Every paint without current pictures comes here, so a job already making enough is left to
    // finish. A rest-only job is not enough once the glow is wanted.
    if (m_jobKey == key && (m_jobMakesGlow || !wantsGlow)) return;
    // The new number makes every earlier job's delivery stale; the older worker still runs to its
    // end, but its result is dropped.
    const std::uint64_t job = ++m_job;
    m_jobKey = key;
    m_jobMakesGlow = wantsGlow;
    // The rest picture is reused when only the glow is missing.
    const QImage rest = current ? m_rest : QImage();
    const KelvarPalette palette = kelvarTheme(this);
    // The layer may be destroyed before the worker is done. The pointer is only copied on the
    // worker and is tested on the GUI thread.
    QPointer<WelcomeGlowBackground> self(this);
    QThreadPool::globalInstance()->start([self, job, key, rest, palette, wantsGlow] {
        const auto deliver = [&](QImage madeRest, QImage glow, int levels, bool last) {
            QMetaObject::invokeMethod(
                qApp,
                [self, job, key, madeRest = std::move(madeRest), glow = std::move(glow), levels,
                 last] {
                    if (self) self->takePictures(job, key, madeRest, glow, levels, last);
                },
                Qt::QueuedConnection);
        };
        QImage madeRest = rest;
        if (madeRest.isNull()) {
            madeRest = welcomeGlowPicture(palette, key.size, key.ratio, false);
            // The rest picture is shown at once; the glow, three times the work, follows.
            if (wantsGlow) deliver(madeRest, QImage(), 0, false);
        }
        if (!wantsGlow) return deliver(std::move(madeRest), QImage(), 0, true);
        QImage glow = welcomeGlowPicture(palette, key.size, key.ratio, true);
        // The number of steps follows from how far apart the two pictures are.
        const int levels = WelcomeGlowBreathing::stepsFor(largestChannelDifference(madeRest, glow));
        deliver(std::move(madeRest), std::move(glow), levels, true);
    });
}

void WelcomeGlowBackground::takePictures(std::uint64_t job, const PictureKey& key, QImage rest,
                                         QImage glow, int levels, bool last) {
    if (job != m_job) return;
    // Cleared before the calls to requestPictures below, which would otherwise take this finished
    // job for one still under way and start nothing.
    if (last) {
        m_jobKey.reset();
        m_jobMakesGlow = false;
    }
    if (key != currentPictureKey()) {
        // Resized or restyled meanwhile: made again for what the layer is now.
        if (last) requestPictures();
        return;
    }
    m_picturesKey = key;
    m_rest = std::move(rest);
    m_glow = std::move(glow);
    // The old blend came from the former pictures, and an equal step number would pass it off as
    // current.
    m_blendLevel = -1;
    // Zero steps while only the rest picture is here: the paint shows rest, and no frame is
    // scheduled.
    m_breathingRule.levels = m_glow.isNull() ? 0 : levels;
    if (m_level == 0 || !m_glow.isNull()) update();
    if (last && m_breathing && isSeen()) {
        // Breathing may have been turned on while unseen during a rest-only job, so the glow is
        // still to be made.
        if (m_glow.isNull())
            requestPictures();
        else
            advanceFrame();
    }
}

void WelcomeGlowBackground::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // This comparison is also how a changed palette or pixel ratio is noticed at a repaint.
    if (!picturesAreCurrent()) {
        // The flat chrome first; the glows follow when their pictures are made.
        painter.fillRect(rect(), kelvarTheme(this).windowChrome);
        requestPictures();
        return;
    }
    // Step 3 of 12 gives 0.25. The cap covers a step left from earlier pictures that had more
    // levels.
    const double opacity =
        m_breathingRule.levels > 0 && !m_glow.isNull()
            ? std::min(1.0, static_cast<double>(m_level) / m_breathingRule.levels)
            : 0.0;
    // In bands of fewer than a hundred rows: Qt hands a taller blend to its thread pool and
    // waits for it, which costs a breathing step more than the blend itself.
    constexpr int band = 96;
    const QImage* shown = opacity <= 0 ? &m_rest : &m_glow;
    if (opacity > 0 && opacity < 1) {
        if (m_blendLevel != m_level) {
            // The blend carries no device pixel ratio of its own, so the bands in this loop count
            // its own pixels.
            if (m_blend.size() != m_rest.size()) m_blend = QImage(m_rest.size(), m_rest.format());
            QPainter blend(&m_blend);
            for (int top = 0; top < m_blend.height(); top += band) {
                const QRect rows(0, top, m_blend.width(), std::min(band, m_blend.height() - top));
                // Both pictures are opaque, so rest at full opacity wipes the former blend; at
                // 0.25 the result is three quarters rest and one quarter glow.
                blend.setOpacity(1);
                blend.drawImage(rows, m_rest, rows);
                blend.setOpacity(opacity);
                blend.drawImage(rows, m_glow, rows);
            }
            m_blendLevel = m_level;
        }
        shown = &m_blend;
    }
    // Taken from the rest picture, as the blend has none set. Source rectangles count image
    // pixels: at a ratio of 2, logical row 96 starts at image row 192.
    const double ratio = m_rest.devicePixelRatio();
    const QRect bounds = event->region().boundingRect();
    // QRect::bottom() is the last row inside, hence the + 1 below: rows 0 to 199 are drawn as 96,
    // 96 and 8.
    for (int top = bounds.top(); top <= bounds.bottom(); top += band) {
        const QRect rows(bounds.left(), top, bounds.width(),
                         std::min(band, bounds.bottom() + 1 - top));
        painter.drawImage(QRectF(rows), *shown,
                          QRectF(QRectF(rows).topLeft() * ratio, QSizeF(rows.size()) * ratio));
    }
}

void WelcomeGlowBackground::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Made again for the new size; the old pictures are of no use.
    m_rest = QImage();
    m_glow = QImage();
    m_blend = QImage();
    m_blendLevel = -1;
    // A hidden layer waits for showEvent, so resizing it costs no rendering.
    if (isVisible()) requestPictures();
}

void WelcomeGlowBackground::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (x11 && x11->connection()) {
        // The visibility event belongs to the top-level window, not to this child. If the layer
        // has moved to another window, the watch is replaced and the old window's state forgotten.
        const auto shownIn = static_cast<xcb_window_t>(window()->winId());
        if (!m_windowWatch || m_windowWatch->window() != shownIn) {
            m_obscured = false;
            m_windowWatch =
                std::make_unique<WelcomeGlowWindowWatch>(*this, x11->connection(), shownIn);
        }
    }
    requestPictures();
    // Resumes the chain that hideEvent cut; if the pictures are still missing, takePictures does
    // so when they arrive.
    if (m_breathing) advanceFrame();
}

void WelcomeGlowBackground::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing is drawn while another screen is up.
    m_frame.stop();
    m_coverCheck.stop();
}

}  // namespace vexelo
