#pragma once

// What the privacy lane does without its widgets: its two segment-lane kinds (drawn redactions and
// text replacements), the look of one block and the edits of a block's context menu, which go
// through the Privacy inspector so that running analyses stop. The clicks, drags and menus
// themselves are the SegmentLane's. Lives on the store's thread.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Features/Privacy/PrivacyLaneItems.h"
#include "Vexelo/Editor/Timeline/SegmentLane.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class PrivacyInspector;
class TimelineEditorStore;
struct TimelineProject;

struct PrivacyLaneViewState : SegmentLaneViewState {};

// Everything one block shows.
struct PrivacyLaneBlockState {
    TimelineSampleTimeRange shownRange;
    PrivacyLaneBlockFrame frame;
    bool selected = false;
    bool analysing = false;
    // Only while not analysing.
    bool needsRefresh = false;
    std::string title;
    // Empty when there is nothing to say.
    std::string tooltip;
    bool showsLabel = false;
    double fillOpacity = 0;
};

// The codes of a block's menu rows.
enum class PrivacyLaneMenuAction { jumpHere, refreshTracking, setProjectEndToSegmentEnd, remove };

// The lane's kinds: manual redactions and text replacements, in that order.
const SegmentLaneKind& redactionLaneKind();
const SegmentLaneKind& textReplacementLaneKind();
std::vector<const SegmentLaneKind*> privacyLaneKinds();

class PrivacyLane {
public:
    // `inspector` holds the running region analyses and must use `store`; both must outlive the
    // lane.
    PrivacyLane(TimelineEditorStore& store, PrivacyInspector& inspector,
                SegmentLanePorts ports = {});
    ~PrivacyLane();

    PrivacyLane(const PrivacyLane&) = delete;
    PrivacyLane& operator=(const PrivacyLane&) = delete;

    const PrivacyLaneViewState& state() const { return m_state; }
    TimelineEditorStore& store() const { return m_store; }
    PrivacyInspector& inspector() const { return m_inspector; }
    SegmentLane& segments() { return m_segments; }
    // Listeners hear of every change of the drag state or tool.
    [[nodiscard]] Subscription subscribe(
        std::function<void(const PrivacyLaneViewState&)> listener) {
        return m_observable.subscribe(std::move(listener));
    }
    void setInteractionMode(TimelineInteractionMode mode) { m_segments.setInteractionMode(mode); }
    void setLaneContentLeadingInset(double inset) { m_segments.setLaneContentLeadingInset(inset); }

    // ---- The lane
    std::vector<PrivacyLaneItem> items() const;
    double height() const;
    bool isCollapsed() const;
    // Flips the collapsed flag as an edit (undoable).
    void toggleCollapsed();
    TimelineLaneScale scale(double laneWidth) const { return m_segments.scale(laneWidth); }

    // ---- One block
    static const SegmentLaneKind& kindOf(const PrivacyLaneItem& item);
    static SegmentLaneSpan spanOf(const PrivacyLaneItem& item) {
        return {item.id, item.start, item.end};
    }
    // The preview range while a drag holds one for the item, else the item's own range.
    TimelineSampleTimeRange displayRange(const PrivacyLaneItem& item) const;
    PrivacyLaneBlockState blockState(const PrivacyLaneItem& item, double laneWidth) const;
    // A single click: a redaction selects in every tool, a replacement only with `select`.
    void handleItemClick(const PrivacyLaneItem& item, TimelineClickModifiers modifiers);

    // ---- The context menu, alike for both kinds
    static const std::vector<SegmentLaneMenuRow>& menuEntries();
    // Acts on `item` alone (as captured when the block was built); `shownRange` is the range
    // the block showed then.
    void performMenuAction(PrivacyLaneMenuAction action, const PrivacyLaneItem& item,
                           const TimelineSampleTimeRange& shownRange);

    // ---- Drags (see SegmentLane). `pushesClosedHand` is set for the first change of a move,
    // when the view should show the closed hand.
    bool dragChanged(const PrivacyLaneItem& item, TimelineClipEditMode mode, double translation,
                     double laneWidth, bool* pushesClosedHand = nullptr);
    // Applies the edits and saves; returns whether the release was handled.
    bool dragEnded(const PrivacyLaneItem& item, TimelineClipEditMode mode);

private:
    void perform(PrivacyLaneMenuAction action, const PrivacyLaneItem& item,
                 const TimelineSampleTimeRange& shownRange);

    TimelineEditorStore& m_store;
    PrivacyInspector& m_inspector;
    PrivacyLaneViewState m_state;
    Observable<PrivacyLaneViewState> m_observable;
    SegmentLane m_segments;
};

}  // namespace vexelo
