#pragma once

// The processing state of a coding-agent recording, kept as "post-recording.json" in the root
// of its package so that the editor window, the agent bridge and the agent see the same state,
// also after the application was quit part-way.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

enum class PostRecordingJobStatus { pending, running, completed, failed };

template <>
struct EnumTraits<PostRecordingJobStatus> {
    static constexpr std::string_view name = "PostRecordingJobStatus";
    static constexpr EnumCase<PostRecordingJobStatus> cases[] = {
        {PostRecordingJobStatus::pending, "pending"},
        {PostRecordingJobStatus::running, "running"},
        {PostRecordingJobStatus::completed, "completed"},
        {PostRecordingJobStatus::failed, "failed"},
    };
};

enum class PostRecordingStage {
    preparing,
    selectingTranscript,
    importingSession,
    generatingSuggestions,
    savingProject,
    completed,
    failed,
};

template <>
struct EnumTraits<PostRecordingStage> {
    static constexpr std::string_view name = "PostRecordingStage";
    static constexpr EnumCase<PostRecordingStage> cases[] = {
        {PostRecordingStage::preparing, "preparing"},
        {PostRecordingStage::selectingTranscript, "selectingTranscript"},
        {PostRecordingStage::importingSession, "importingSession"},
        {PostRecordingStage::generatingSuggestions, "generatingSuggestions"},
        {PostRecordingStage::savingProject, "savingProject"},
        {PostRecordingStage::completed, "completed"},
        {PostRecordingStage::failed, "failed"},
    };
};

struct PostRecordingJob {
    static constexpr std::string_view fileName = "post-recording.json";
    // An active job not written for this long was left behind by a run that ended.
    static constexpr double staleInterval = 900.0;
    static constexpr std::string_view staleMessage = "Agent session processing stopped.";
    static constexpr std::string_view staleErrorMessage =
        "Processing was interrupted before it completed. Stop a new recording or import the "
        "session again.";

    std::int64_t version = 1;
    Uuid id;
    PostRecordingJobStatus status = PostRecordingJobStatus::pending;
    PostRecordingStage stage = PostRecordingStage::preparing;
    double progress = 0;
    std::string message;
    Date createdAt;
    Date updatedAt;
    std::optional<Date> completedAt;
    std::optional<std::string> errorMessage;
    std::vector<std::string> warnings;
    std::optional<std::int64_t> importedEventCount;
    std::optional<std::int64_t> pacingSuggestionCount;

    bool operator==(const PostRecordingJob&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static PostRecordingJob fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;

    // Pending or running, whatever the stage.
    bool isActive() const;

    // The job failed as interrupted at `now`; counts, id and dates of creation are kept.
    PostRecordingJob staleRewritten(Date now) const;

    static std::filesystem::path fileURL(const std::filesystem::path& packageURL);

    // Writes the job atomically to the package's "post-recording.json", pretty-printed with
    // sorted keys and slashes escaped. Throws EncodingError or FileError; the old file then
    // stays as it was.
    static void save(const PostRecordingJob& job, const std::filesystem::path& packageURL);

    // Nothing when the package holds no "post-recording.json". A file that cannot be read or
    // decoded throws (FileError, DecodingError) and is left as it is. With `now`, an active job
    // not updated for staleInterval seconds or more comes back failed and is saved so; a failed
    // save throws.
    static std::optional<PostRecordingJob> load(const std::filesystem::path& packageURL,
                                                std::optional<Date> now = std::nullopt);
};

}  // namespace vexelo

template <>
struct std::hash<vexelo::PostRecordingJob> {
    std::size_t operator()(const vexelo::PostRecordingJob& job) const {
        return vexelo::hashValue(job);
    }
};
