#pragma once

// What the preview holds of the two transition stills, and the rules for a render's result: a
// still is made only when its key changes; a newer render always wins over an older one that
// finishes later; a composite of another transition is never shown. Every render is numbered
// when it is asked for; the numbers only grow. A slot holds the key of the image on show; the
// view holds the image beside it, stores it when a publish is taken and drops it whenever
// `hasImage` turns false. Not synchronised: one thread (the GUI's) works a slot.

#include <cstdint>
#include <optional>
#include <string>

namespace vexelo {

struct ClipTransitionPreviewRequest;
struct ClipTransitionCompositePreviewRequest;

class ClipTransitionStillSlot {
public:
    // The render to start for `request`, numbered; none when there is no request (the still is
    // cleared) or its still is current.
    std::optional<std::uint64_t> begin(const std::optional<ClipTransitionPreviewRequest>& request);
    // A render's image: true when the view is to show it. Dropped when a newer render has finished,
    // or a newer request has cleared or kept the still.
    bool publish(std::uint64_t render, const std::string& key);
    // The media could not be opened or decoded: the still is cleared, unless a newer render
    // decides.
    void fail(std::uint64_t render);
    // The decode gave no frame: the still stays as it is.
    void keep(std::uint64_t render);
    // The project changed: the current still is made again for the next request, and shown
    // until then.
    void invalidate();

    bool hasImage() const { return m_hasImage; }
    const std::optional<std::string>& key() const { return m_key; }

private:
    bool settles(std::uint64_t render);
    bool m_hasImage = false;
    std::optional<std::string> m_key;
    std::uint64_t m_issued = 0;
    // Results of this render or earlier are superseded.
    std::uint64_t m_settled = 0;
};

class ClipTransitionCompositeSlot {
public:
    // As the still's; a request of another signature empties the image at once, one of the same
    // signature keeps the previous frame on show while the new one renders.
    std::optional<std::uint64_t> begin(
        const std::optional<ClipTransitionCompositePreviewRequest>& request);
    // Dropped as the still's, and when the slot has moved to another signature.
    bool publish(std::uint64_t render, const std::string& key, const std::string& signature);
    // Every failure empties the slot, unless a newer render decides.
    void fail(std::uint64_t render);
    void invalidate();

    // Whether the image belongs to the transition of `request`: only then is it drawn.
    bool shows(const std::optional<ClipTransitionCompositePreviewRequest>& request) const;

    bool hasImage() const { return m_hasImage; }
    const std::optional<std::string>& key() const { return m_key; }
    const std::optional<std::string>& signature() const { return m_signature; }

private:
    bool settles(std::uint64_t render);
    bool m_hasImage = false;
    std::optional<std::string> m_key;
    std::optional<std::string> m_signature;
    std::uint64_t m_issued = 0;
    std::uint64_t m_settled = 0;
};

}  // namespace vexelo
