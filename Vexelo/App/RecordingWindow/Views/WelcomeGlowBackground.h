#pragma once

// The back layer of the start chooser and the onboarding: the palette's window chrome with three
// soft radial glows. Its rest and glow pictures are each made once for a size and a palette; a
// frame of the breathing lays the glow picture over the rest picture at the step's opacity, and
// the timer wakes only when that step changes (see WelcomeGlowBreathing).

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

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
    bool picturesAreCurrent() const;
    void makePictures();
    void scheduleFrame();

    Clock m_clock;
    QTimer m_frame;
    bool m_breathing = false;
    bool m_obscured = false;
    std::unique_ptr<WelcomeGlowWindowWatch> m_windowWatch;
    double m_breathingStart = 0;
    int m_level = 0;
    WelcomeGlowBreathing m_breathingRule;
    // What the pictures were made for.
    QImage m_rest;
    QImage m_glow;
    QSize m_picturesSize;
    double m_picturesRatio = 0;
    std::array<QColor, 4> m_picturesColors;
};

}  // namespace vexelo
