#pragma once

// The Media tab without its widgets: the texts of its two cards, how each kind of library item
// is shown, an item's detail line, and putting an imported or recorded item on the timeline.

#include <functional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineMediaItem.h"

namespace vexelo {

class TimelineEditorStore;

inline constexpr std::string_view videoLibraryTitle = "Media Library";
inline constexpr std::string_view videoLibraryMessage =
    "Import videos into this project and append them to the timeline.";
inline constexpr std::string_view importVideoTitle = "Import Video";
inline constexpr std::string_view importVideoHelp = "Import a video file into this project";
inline constexpr std::string_view recordSegmentTitle = "Record Segment";
inline constexpr std::string_view recordSegmentHelp =
    "Record a new segment and add it to this project";
inline constexpr std::string_view projectMediaTitle = "Project Media";
inline constexpr std::string_view appendMediaTitle = "Append";
inline constexpr std::string_view appendMediaHelp =
    "Append this media item to the end of the timeline";
inline constexpr std::string_view insertMediaTitle = "Insert at Playhead";
inline constexpr std::string_view insertMediaHelp =
    "Insert this media item at the current playhead";

enum class MediaItemSymbolColor { focusRing, textSecondary };

struct MediaItemKindLook {
    std::string_view symbol;
    MediaItemSymbolColor color;
    std::string_view label;
};
MediaItemKindLook mediaItemKindLook(TimelineMediaItemKind kind);

// The kind's label, the duration and, when both are known, "<width>x<height>", joined by " · ".
std::string mediaItemDetailText(const TimelineMediaItem& item);
// Only items with a file of their own (every one but the project's recording) can be placed.
bool mediaItemHasPlacementActions(const TimelineMediaItem& item);

enum class MediaItemPlacement { append, insertAtPlayhead };

// What placing an item does beside the edit: the preview seeks to the project's playhead after
// it (telling whether playback runs), then the editing state is saved.
struct MediaItemPlacementPorts {
    std::function<void(double time, bool playing)> seekPlayers;
    std::function<bool()> isPlaying;
    std::function<void()> persist;
};
// Applies the one edit, then seeks and saves, whether or not the store changed anything.
void applyMediaItemPlacement(TimelineEditorStore& store, const Uuid& itemID,
                             MediaItemPlacement placement, const MediaItemPlacementPorts& ports);

}  // namespace vexelo
