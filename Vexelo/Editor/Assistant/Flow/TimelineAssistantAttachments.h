#pragma once

// Pictures attached to an assistant prompt: typed by their content, at most four of at most
// 5,000,000 bytes each, and copied into a folder of this user's own (mode 0700, in the runtime
// folder, else the cache folder) so the request carries what the user saw even if the original
// changes. The copies live only as long as the conversation needs them. Works on any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantPlannerWire.h"

namespace vexelo {

inline constexpr std::size_t assistantAttachmentLimit = 4;
inline constexpr std::uintmax_t assistantAttachmentByteLimit = 5'000'000;
inline constexpr const char* assistantAttachmentFolderName = "VexelAssistantAttachments";
inline constexpr const char* assistantAttachmentUnsupportedText =
    "Attach a PNG, JPEG, GIF, or WebP image.";
inline constexpr const char* assistantAttachmentTooLargeText =
    "Attached images must be 5 MB or smaller.";
inline constexpr const char* assistantAttachmentLimitText = "You can attach up to 4 images.";

// A picture that cannot be attached; the text is the one shown under the composer.
class TimelineAssistantAttachmentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<runtime folder>/VexelAssistantAttachments", or the same in the cache folder when there is no
// runtime folder.
std::filesystem::path defaultAssistantAttachmentFolder();

// Makes the folder (mode 0700) if missing and checks that it is a directory of this user's own,
// not a link, that no one else may enter. Throws TimelineAssistantAttachmentError otherwise.
void prepareAssistantAttachmentFolder(const std::filesystem::path& folder);

// One attachment from a picture file: its media type read from its content, its bytes in
// base64, and its copy "assistant-<UUID>.<extension>" in `folder`. Throws
// TimelineAssistantAttachmentError with the text to show.
TimelineAssistantPlannerAttachment makeAssistantImageAttachment(
    const std::filesystem::path& source, const std::filesystem::path& folder);

struct TimelineAssistantAttachmentBatch {
    std::vector<TimelineAssistantPlannerAttachment> attachments;
    // The last failure of the batch; a later success leaves it.
    std::optional<std::string> error;
};

// The files in order, while fewer than four are attached counting `alreadyAttached`; a file past
// the limit stops the batch.
TimelineAssistantAttachmentBatch makeAssistantImageAttachments(
    const std::vector<std::filesystem::path>& sources, std::size_t alreadyAttached,
    const std::filesystem::path& folder);

// Removes the attachment's copy, when it is a file directly inside `folder`.
void removeAssistantAttachmentCopy(const TimelineAssistantPlannerAttachment& attachment,
                                   const std::filesystem::path& folder);

}  // namespace vexelo
