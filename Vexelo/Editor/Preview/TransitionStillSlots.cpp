/*
 * Decides which render results reach the screen by comparing two counters: the last number issued
 * and the last one settled. begin() issues a number, and the finished render brings it back
 * through publish, fail or, for the still, keep. A number at or below the settled one is ignored.
 */
#include "Vexelo/Editor/Preview/TransitionStillSlots.h"

#include "Vexelo/Editor/Preview/TransitionPreviewRequests.h"

namespace vexelo {

std::optional<std::uint64_t> ClipTransitionStillSlot::begin(
    const std::optional<ClipTransitionPreviewRequest>& request) {
    const std::uint64_t render = ++m_issued;
    // With A on show and render 2 running for B, a return to A takes number 3 and settles it, so
    // B's late result is dropped.
    if (!request || m_key == request->key) {
        // Whatever runs for an earlier request is superseded.
        m_settled = render;
        if (!request) {
            m_hasImage = false;
            m_key.reset();
        }
        return std::nullopt;
    }
    return render;
}

bool ClipTransitionStillSlot::settles(std::uint64_t render) {
    if (render <= m_settled) return false;
    m_settled = render;
    return true;
}

// If render 4 publishes before render 3, the latter is refused; in the other order both are shown
// in turn.
bool ClipTransitionStillSlot::publish(std::uint64_t render, const std::string& key) {
    if (!settles(render)) return false;
    m_hasImage = true;
    m_key = key;
    return true;
}

void ClipTransitionStillSlot::fail(std::uint64_t render) {
    // An older failure says nothing about the request that replaced it.
    if (render != m_issued || !settles(render)) return;
    m_hasImage = false;
    m_key.reset();
}

// The key stays that of the image on show, so asking again for the frame that was not found starts
// another render.
void ClipTransitionStillSlot::keep(std::uint64_t render) {
    if (render == m_issued) settles(render);
}

void ClipTransitionStillSlot::invalidate() {
    m_key.reset();
    // Results already under way belong to the old project and are refused.
    m_settled = m_issued;
}

std::optional<std::uint64_t> ClipTransitionCompositeSlot::begin(
    const std::optional<ClipTransitionCompositePreviewRequest>& request) {
    const std::uint64_t render = ++m_issued;
    if (!request) {
        m_settled = render;
        m_hasImage = false;
        m_key.reset();
        m_signature.reset();
        return std::nullopt;
    }
    if (m_hasImage && m_key == request->key) {
        m_settled = render;
        return std::nullopt;
    }
    if (m_signature != request->signature) {
        m_hasImage = false;
        m_key.reset();
        // Recorded when the render is asked for, not when it arrives, so publish() can refuse
        // frames of the transition left behind.
        m_signature = request->signature;
    }
    return render;
}

bool ClipTransitionCompositeSlot::settles(std::uint64_t render) {
    if (render <= m_settled) return false;
    m_settled = render;
    return true;
}

bool ClipTransitionCompositeSlot::publish(std::uint64_t render, const std::string& key,
                                          const std::string& signature) {
    // The signature is tested first, so a refused frame leaves the settled number alone.
    if (m_signature != signature || render <= m_settled) return false;
    m_settled = render;
    m_hasImage = true;
    m_key = key;
    return true;
}

void ClipTransitionCompositeSlot::fail(std::uint64_t render) {
    if (render != m_issued || !settles(render)) return;
    m_hasImage = false;
    m_key.reset();
    m_signature.reset();
}

// The image and signature stay, so shows() still holds until the new frame arrives.
void ClipTransitionCompositeSlot::invalidate() {
    m_key.reset();
    m_settled = m_issued;
}

// Compares signatures, not keys: a slightly older frame of the same transition may be drawn.
bool ClipTransitionCompositeSlot::shows(
    const std::optional<ClipTransitionCompositePreviewRequest>& request) const {
    return request && m_hasImage && m_signature == request->signature;
}

}  // namespace vexelo
