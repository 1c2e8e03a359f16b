#pragma once

// The last transcription of a project, kept in "transcription.cache.json" and reused while the
// project's audio timing and its recording are unchanged. The file lives in the application's
// cache folder, one folder per project package, so transcribing never writes into a package.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

inline constexpr int transcriptionCacheVersion = 11;
inline constexpr std::string_view transcriptionCacheFileName = "transcription.cache.json";

struct CachedTranscription {
    int version = transcriptionCacheVersion;
    std::optional<std::string> timelineSignature;
    std::vector<TimelineSubtitleSegment> segments;
    std::optional<std::vector<TimelineTranscriptWord>> words;

    CachedTranscription();
    CachedTranscription(const CachedTranscription&);
    CachedTranscription(CachedTranscription&&) noexcept;
    CachedTranscription& operator=(const CachedTranscription&);
    CachedTranscription& operator=(CachedTranscription&&) noexcept;
    ~CachedTranscription();
    bool operator==(const CachedTranscription&) const;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static CachedTranscription fromJSON(const JSONReader& r);
    JSON toJSON() const;
};

// Cues and words of one transcription, both on the project timeline.
struct SubtitleTranscription {
    std::vector<TimelineSubtitleSegment> segments;
    std::vector<TimelineTranscriptWord> words;

    bool operator==(const SubtitleTranscription&) const = default;
};

struct TranscriptionCache {
    // The audio timing of the project: its durations and the layout of its microphone clips
    // (given in microphone-clip order), every number with four decimals, then the identity of
    // the recording that is transcribed (its path, size and modification time), so a replaced
    // recording never answers from an older transcription.
    static std::string timelineSignature(const TimelineProject& project,
                                         const std::vector<TimelineTrackClip>& microphoneClips);
    // "<path>:<size>:<modification time in ns>", or "<path>:missing" when it cannot be read.
    static std::string mediaIdentity(const std::filesystem::path& media);

    // Where the project's cache file is: "transcription.cache.json" directly inside its package
    // folder, so the transcript travels with the package. Empty for a project without a package.
    static std::filesystem::path cacheURL(const TimelineProject& project);

    // The stored cues (in stored order) and words (sorted by start) when the file holds the
    // current version, exactly `signature` and at least one cue; nothing when the file is
    // missing, undecodable or stale. Throws FileError when the file exists but cannot be read.
    static std::optional<SubtitleTranscription> loadCachedTranscription(
        const TimelineProject& project, const std::string& signature);

    // Replaces the cache file as a whole, compact JSON. Throws FileError (or EncodingError)
    // naming what failed; the caller logs it and keeps its result.
    static void saveCachedTranscription(const std::vector<TimelineSubtitleSegment>& segments,
                                        const std::vector<TimelineTranscriptWord>& words,
                                        const TimelineProject& project,
                                        const std::string& signature);
};

}  // namespace vexelo
