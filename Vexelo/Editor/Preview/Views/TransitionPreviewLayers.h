#pragma once

// The preview's transition stills: the composed frame of the transition at the preview time,
// made by the preview's frame source and kept while the time moves inside one transition, and
// until it is on show, the layers that stand in for it over the last picture (the other clip's
// still, the slide and wipe, the colour and the film burn). Lives on the GUI thread; its still
// renders run on workers of its own.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Editor/Preview/TransitionPreviewRequests.h"
#include "Vexelo/Editor/Preview/TransitionStillRendering.h"
#include "Vexelo/Editor/Preview/TransitionStillSlots.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"

class QPainter;

namespace vexelo {

struct PreviewFrameGeometry;
struct TimelineProject;

class TransitionPreviewLayers {
public:
    // `owner` is repainted when a still arrives; a still that arrives after it has gone is
    // dropped.
    explicit TransitionPreviewLayers(QWidget* owner);
    ~TransitionPreviewLayers();

    struct CompositeAsk {
        bool inTransition = false;
        // The render to compose for, when the composed frame on show is not current, with the
        // key and signature of its request.
        std::optional<std::uint64_t> render;
        std::string key;
        std::string signature;
    };
    // The transition at t on a canvas of `pixelRatio` pixels a point: the requests, the still's
    // render, and whether the frame must be composed. `geometry` gives the canvas with the
    // recording's frame placed at t; asked only inside a transition.
    CompositeAsk update(const TimelineProject& project, double t, const CanvasRect& contentRect,
                        const std::function<const PreviewFrameGeometry&()>& geometry,
                        double pixelRatio, const std::optional<double>& measuredFrameRate);
    // The frame source composed the frame of `render` (a null picture: it could not).
    void composed(const CompositeAsk& asked, const QImage& picture);
    // The project changed: both stills are made again, the ones on show kept until then.
    void invalidate();

    // The composed frame of the current transition, when one is on show.
    const QImage* composite() const;
    // Whether layers stand in over the picture: inside a transition whose frame is not on show.
    bool standsIn() const { return m_state && !composite(); }
    // Over `picture` drawn in `canvas`, the layers that stand in for the transition while its
    // composed frame is not on show; `screen` is the recording's frame.
    void paintStandIn(QPainter& painter, const QRectF& canvas, const QRectF& screen,
                      const QImage& picture) const;

    const std::optional<ClipTransitionPreviewRequest>& stillRequest() const {
        return m_stillRequest;
    }
    const std::optional<ClipTransitionCompositePreviewRequest>& compositeRequest() const {
        return m_compositeRequest;
    }
    const QImage& still() const { return m_still; }

    // Runs the still's renders; replaceable so a render can be held back.
    std::function<ClipTransitionStillResult(const TimelineProject&,
                                            const ClipTransitionPreviewRequest&, std::int32_t)>
        renderStill = renderClipTransitionStill;

private:
    void stillRendered(std::uint64_t render, const std::string& key,
                       ClipTransitionStillResult result);

    QPointer<QWidget> m_owner;
    double m_time = 0;
    std::optional<ClipTransitionState> m_state;
    std::optional<ClipTransitionPreviewRequest> m_stillRequest;
    std::optional<ClipTransitionCompositePreviewRequest> m_compositeRequest;
    ClipTransitionStillSlot m_stillSlot;
    ClipTransitionCompositeSlot m_compositeSlot;
    // What each still's task is bound to: its request's key, or "none". A render starts only
    // when that changes.
    std::optional<std::string> m_stillTask;
    std::optional<std::string> m_compositeTask;
    QImage m_still;
    QImage m_composite;
    // Declared last: its threads stop before what their results reach.
    std::unique_ptr<TransitionStillWorkers> m_workers;
};

}  // namespace vexelo
