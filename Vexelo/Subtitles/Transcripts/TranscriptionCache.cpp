/*
 * Keeps a project's transcription as JSON in its package and returns it only while the signature
 * still matches. The caller builds the signature from the timeline and the media file and passes
 * it to both load and save. Content that does not parse, decode or match counts as a miss, while
 * encoding failures and a missing package on save are thrown.
 */
#include "Vexelo/Subtitles/Transcripts/TranscriptionCache.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace fs = std::filesystem;

CachedTranscription::CachedTranscription() = default;
CachedTranscription::CachedTranscription(const CachedTranscription&) = default;
CachedTranscription::CachedTranscription(CachedTranscription&&) noexcept = default;
CachedTranscription& CachedTranscription::operator=(const CachedTranscription&) = default;
CachedTranscription& CachedTranscription::operator=(CachedTranscription&&) noexcept = default;
CachedTranscription::~CachedTranscription() = default;
bool CachedTranscription::operator==(const CachedTranscription&) const = default;

template <class Visit>
void CachedTranscription::codingFields(Visit&& visit) {
    using T = CachedTranscription;
    // These strings are the keys in the saved file, so renaming one cuts off files written under
    // the old name.
    visit(required("version", &T::version), optional("timelineSignature", &T::timelineSignature),
          required("segments", &T::segments), optional("words", &T::words));
}

CachedTranscription CachedTranscription::fromJSON(const JSONReader& r) {
    return decodeFields<CachedTranscription>(r);
}
JSON CachedTranscription::toJSON() const {
    return encodeFields(*this);
}

namespace {

// Fixed precision makes equal text out of tiny differences: 12.34561 and 12.34564 both give
// 12.3456.
std::string fourDecimals(double value) {
    return fmt::format("{:.4f}", value);
}

}  // namespace

// Path, size and modification time stand in for the content, which is not read. Rewriting the file
// with the same bytes therefore still changes the identity. An unreadable size or time gives the
// "missing" form instead of an exception.
std::string TranscriptionCache::mediaIdentity(const fs::path& media) {
    std::error_code error;
    const auto size = fs::file_size(media, error);
    if (error) return fmt::format("{}:missing", media.string());
    const auto modified = fs::last_write_time(media, error);
    if (error) return fmt::format("{}:missing", media.string());
    // Counted from the file clock's own epoch, which differs between standard libraries; the
    // number serves only for comparison.
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    return fmt::format("{}:{}:{}", media.string(), size, nanoseconds);
}

std::string TranscriptionCache::timelineSignature(
    const TimelineProject& project, const std::vector<TimelineTrackClip>& microphoneClips) {
    // Without microphone clips, durations of 12.5 give "raw:12.5000:12.5000;media=" and the
    // identity. Clips are written in the order given, so the same clips in another order produce a
    // different signature.
    std::string signature = microphoneClips.empty() ? "raw:" : "mic:";
    signature += fourDecimals(project.duration);
    signature += ':';
    signature += fourDecimals(project.sourceDuration);
    if (!microphoneClips.empty()) {
        signature += ':';
        for (std::size_t i = 0; i < microphoneClips.size(); ++i) {
            const auto& clip = microphoneClips[i];
            if (i > 0) signature += '|';
            signature += fmt::format("{}:{}:{}:{}:{}:{}:{}", clip.id.uuidString(), clip.trackID,
                                     fourDecimals(clip.start), fourDecimals(clip.end),
                                     fourDecimals(clip.sourceStart), fourDecimals(clip.sourceEnd),
                                     fourDecimals(clip.speed));
        }
    }
    signature += ";media=";
    signature += mediaIdentity(project.mediaURL);
    return signature;
}

fs::path TranscriptionCache::cacheURL(const TimelineProject& project) {
    // An empty path stands for a project without a package: load treats it as a miss, save as an
    // error.
    if (project.packageURL.empty()) return {};
    return project.packageURL / std::string(transcriptionCacheFileName);
}

std::optional<SubtitleTranscription> TranscriptionCache::loadCachedTranscription(
    const TimelineProject& project, const std::string& signature) {
    const fs::path path = cacheURL(project);
    if (path.empty()) return std::nullopt;
    std::error_code error;
    // Only a file that does not exist is a miss here; other status errors go on to the read.
    if (fs::status(path, error).type() == fs::file_type::not_found) return std::nullopt;
    // A file that is there but cannot be read is the caller's failure, not a cache miss.
    const std::string bytes = readFileText(path);

    CachedTranscription cached;
    try {
        cached = decodeJSON<CachedTranscription>(JSON::parse(bytes));
    } catch (const JSON::exception&) {
        return std::nullopt;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    // A file without a signature or without segments also counts as a miss, so a cached result
    // always has at least one segment.
    if (cached.version != transcriptionCacheVersion || cached.timelineSignature != signature ||
        cached.segments.empty())
        return std::nullopt;

    SubtitleTranscription transcription;
    transcription.segments = std::move(cached.segments);
    if (cached.words) transcription.words = std::move(*cached.words);
    // Words come back in ascending start order whatever their order in the file; segments keep the
    // file's order.
    std::stable_sort(transcription.words.begin(), transcription.words.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    return transcription;
}

void TranscriptionCache::saveCachedTranscription(
    const std::vector<TimelineSubtitleSegment>& segments,
    const std::vector<TimelineTranscriptWord>& words, const TimelineProject& project,
    const std::string& signature) {
    // The version is left at the type's own default, which loading compares with
    // transcriptionCacheVersion.
    CachedTranscription cached;
    cached.timelineSignature = signature;
    cached.segments = segments;
    cached.words = words;

    std::string text;
    // Encoding finishes before the file is touched, so a failure here leaves an earlier cache as
    // it was.
    try {
        text = cached.toJSON().dump();
    } catch (const JSON::exception& error) {
        throw EncodingError(
            fmt::format("Could not encode the transcription cache: {}", error.what()));
    }

    const fs::path path = cacheURL(project);
    if (path.empty())
        throw FileError("Could not write the transcription cache: the project has no package.");
    writeFileAtomically(path, text);
}

}  // namespace vexelo
