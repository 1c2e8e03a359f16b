#pragma once

// The back layer of the start chooser and the onboarding: the palette's window chrome with three
// soft radial glows. Its rest and glow pictures are each made once for a size and a palette, off
// the GUI thread: until they arrive the layer is the flat window chrome, so a window's first
// paint waits for no blur. A frame of the breathing lays the glow picture over the rest picture
// at the step's opacity, once per step: a repaint of a part at the same step (under a child that
// animates) copies that blend. The timer wakes only when the step changes (see
// WelcomeGlowBreathing).

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Vexelo/App/RecordingWindow/WelcomeGlowBreathing.h"

namespace vexelo {

struct KelvarPalette;

// The layer's picture at `logicalSize` for `devicePixelRatio`, at rest or in the glow phase:
// opaque, the three glows blurred over the palette's window chrome.
QImage welcomeGlowPicture(const KelvarPalette& palette, QSize logicalSize, double devicePixelRatio,
                          bool glowPhase);

class WelcomeGlowWindowWatch;

class WelcomeGlowBackground : public QWidget {
public:
    // Seconds on a steady clock.
    using Clock = std::function<double()>;

    explicit WelcomeGlowBackground(QWidget* parent = nullptr);
    ~WelcomeGlowBackground() override;

    // Breathing, the layer swings between its two pictures while it is shown; otherwise it stays
    // at rest.
    void setBreathing(bool breathing);
    bool isBreathing() const { return m_breathing; }
    // The step shown now, 0 (rest) to `levels()`.
    int level() const { return m_level; }
    int levels() const { return m_breathingRule.levels; }
    // Milliseconds until the next frame; -1 when none is due.
    int scheduledFrameMilliseconds() const;

    // Whether the layer's window is wholly covered by others (as X reports it, without a
    // compositor): then no frame is drawn, as nothing of it would be seen.
    void setObscured(bool obscured);
    bool isObscured() const { return m_obscured; }
    // Whether the layer's window is minimised, or another window of the program (a project
    // window) lies over the whole of it while it is not the active one: what Qt tells, with or
    // without a compositor. Looked at again at every step and, while covered, now and then.
    bool isCoveredByWindows() const;

    // Whether the pictures for the layer's size and palette are here (the glow picture too
    // while it breathes); until then it paints the flat window chrome.
    bool hasPictures() const;

    void setClock(Clock clock);
    // What the frame timer runs: the step at the clock's time, repainted when it changed, and the
    // next frame scheduled.
    void advanceFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct PictureKey {
        QSize size;
        double ratio = 0;
        std::array<QColor, 4> colors;
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey currentPictureKey() const;
    bool picturesAreCurrent() const;
    // Starts making what is missing for the current key on a worker, unless that is under way.
    void requestPictures();
    // `last`: the job's final delivery; an earlier one brings the rest picture alone.
    void takePictures(std::uint64_t job, const PictureKey& key, QImage rest, QImage glow,
                      int levels, bool last);
    void scheduleFrame();
    // Whether a frame may be drawn now: shown, not obscured, not covered.
    bool isSeen() const;
    void watchCovering();

    Clock m_clock;
    QTimer m_frame;
    bool m_breathing = false;
    bool m_obscured = false;
    // Looks again whether the covering window went away: one may close without any focus change.
    QTimer m_coverCheck;
    bool m_watchesCovering = false;
    std::unique_ptr<WelcomeGlowWindowWatch> m_windowWatch;
    double m_breathingStart = 0;
    int m_level = 0;
    WelcomeGlowBreathing m_breathingRule;
    // What the pictures were made for.
    QImage m_rest;
    QImage m_glow;
    PictureKey m_picturesKey;
    // The rest picture with the glow over it at `m_blendLevel`'s opacity; -1: none.
    QImage m_blend;
    int m_blendLevel = -1;
    // The job under way: its number, key and whether it makes the glow picture.
    std::uint64_t m_job = 0;
    std::optional<PictureKey> m_jobKey;
    bool m_jobMakesGlow = false;
};

}  // namespace vexelo
