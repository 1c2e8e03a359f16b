/*
 * Describes a library item for display and puts one on the timeline, without keeping any state. A
 * placement is a fixed sequence of edit, seek and save, run on the store and the ports that the
 * caller passes in.
 */
#include "Vexelo/Editor/Features/Media/ProjectMediaPanel.h"

#include <fmt/format.h>

#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

MediaItemKindLook mediaItemKindLook(TimelineMediaItemKind kind) {
    switch (kind) {
        case TimelineMediaItemKind::primary:
            return {"recordingtape", MediaItemSymbolColor::focusRing, "Original recording"};
        case TimelineMediaItemKind::imported:
            return {"film", MediaItemSymbolColor::textSecondary, "Imported video"};
        case TimelineMediaItemKind::segment:
            return {"film", MediaItemSymbolColor::textSecondary, "Recorded segment"};
    }
    // The switch has no default, so a compiler can warn about a kind that lacks a case. This
    // return serves a value that matches none of them.
    return {"film", MediaItemSymbolColor::textSecondary, "Imported video"};
}

std::string mediaItemDetailText(const TimelineMediaItem& item) {
    std::string text = fmt::format("{} \u00B7 {}", mediaItemKindLook(item.kind).label,
                                   formatPlayheadTime(item.duration));
    if (item.naturalWidth && item.naturalHeight)
        text += fmt::format(" \u00B7 {}x{}", *item.naturalWidth, *item.naturalHeight);
    return text;
}

// The path alone decides; the item's kind is not looked at.
bool mediaItemHasPlacementActions(const TimelineMediaItem& item) {
    return item.relativePath.has_value();
}

void applyMediaItemPlacement(TimelineEditorStore& store, const Uuid& itemID,
                             MediaItemPlacement placement, const MediaItemPlacementPorts& ports) {
    if (placement == MediaItemPlacement::append)
        store.apply(TimelineEditOperation::AppendMediaItemToTimeline{.value = itemID});
    else
        store.apply(TimelineEditOperation::InsertMediaItemAtPlayhead{.value = itemID});
    // The playhead is read after the edit, so the seek goes to wherever the edit left it. Each
    // port may be empty, and without isPlaying the seek is told that playback is stopped.
    if (ports.seekPlayers)
        ports.seekPlayers(store.project().playhead, ports.isPlaying && ports.isPlaying());
    // Saved last, once the edit is in the store.
    if (ports.persist) ports.persist();
}

}  // namespace vexelo
