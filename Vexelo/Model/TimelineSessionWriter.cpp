#include "Vexelo/Model/TimelineSessionWriter.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FileDescriptor.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace {

template <class List>
std::optional<List> unlessEmpty(const List& list) {
    if (list.empty()) return std::nullopt;
    return list;
}

template <class T, class Timing>
std::optional<std::vector<T>> unlessEmpty(const RecordedLane<T, Timing>& lane) {
    if (lane.empty()) return std::nullopt;
    return lane.toVector();
}

std::optional<bool> onlyWhen(bool value, bool written) {
    if (value != written) return std::nullopt;
    return value;
}

// Voice-over tracks, imported media tracks and the cursor-visibility strip's track: the
// recording import cannot rebuild them.
bool isCustomTrack(const TimelineTrack& track) {
    return track.mediaRelativePath.has_value() || track.id == "vuz_audio" ||
           track.id == "vuz_webcam" || track.kind == TimelineTrackKind::cursor;
}

}  // namespace

TimelineSessionDocument timelineSessionDocument(const TimelineProject& p) {
    TimelineSessionDocument d;
    d.inPoint = p.inPoint;
    d.outPoint = p.outPoint;
    d.playhead = p.playhead;
    d.projectDuration = p.duration;
    d.masterVolume = p.masterVolume;
    d.audioSettings = p.audioSettings;
    d.trackAudioSettings = unlessEmpty(p.trackAudioSettings);
    d.mediaLibrary = unlessEmpty(p.mediaLibrary);

    std::vector<TimelineTrack> custom;
    for (const TimelineTrack& track : p.tracks) {
        if (!track.isVisible) d.hiddenTrackIDs.push_back(track.id);
        if (isCustomTrack(track)) custom.push_back(track);
    }
    d.customTracks = unlessEmpty(custom);

    d.backgroundMusicSelection = p.backgroundMusicSelection;
    d.soundEffectsSettings = p.soundEffectsSettings;
    d.exportSettings = p.exportSettings;
    d.outputAspectPreset = p.outputAspectPreset;
    d.customOutputAspectWidth = p.customOutputAspectWidth;
    d.customOutputAspectHeight = p.customOutputAspectHeight;
    d.backgroundSettings = p.backgroundSettings;
    d.redactionSettings = p.redactionSettings;
    d.cursorSettings = p.cursorSettings;
    d.zoomSettings = p.zoomSettings;
    d.sourceVideoHasBakedCursor = p.sourceVideoHasBakedCursor;
    d.cursorVisibilitySegments = unlessEmpty(p.cursorVisibilitySegments);

    d.webcamPipSizeOverride = p.webcamPipSizeOverride;
    d.webcamPipShapeOverride = p.webcamPipShapeOverride;
    d.webcamPipCornerRadiusOverride = p.webcamPipCornerRadiusOverride;
    d.webcamPipPositionX = p.webcamPipPositionX;
    d.webcamPipPositionY = p.webcamPipPositionY;
    d.webcamPipStrokeEnabled = p.webcamPipStrokeEnabled;
    d.webcamPipStrokeWidth = p.webcamPipStrokeWidth;
    d.webcamPipStrokeOpacity = p.webcamPipStrokeOpacity;
    d.webcamPipStrokeColor = p.webcamPipStrokeColor;
    d.webcamPipShadowEnabled = p.webcamPipShadowEnabled;
    d.webcamPipShadowRadius = p.webcamPipShadowRadius;
    d.webcamPipShadowOpacity = p.webcamPipShadowOpacity;
    d.webcamPipShadowOffsetX = p.webcamPipShadowOffsetX;
    d.webcamPipShadowOffsetY = p.webcamPipShadowOffsetY;
    if (p.webcamBackgroundMode != TimelineWebcamBackgroundMode::normal)
        d.webcamBackgroundMode = p.webcamBackgroundMode;
    if (p.webcamMatteMethod != TimelineWebcamMatteMethod::personSegmentation)
        d.webcamMatteMethod = p.webcamMatteMethod;
    // Exact comparisons of every number: one difference writes the whole value.
    if (p.greenScreenSettings != TimelineGreenScreenSettings::defaultValue())
        d.greenScreenSettings = p.greenScreenSettings;
    if (p.webcamColorCorrectionSettings != TimelineWebcamColorCorrectionSettings::defaultValue())
        d.webcamColorCorrectionSettings = p.webcamColorCorrectionSettings;
    if (p.webcamCrop != TimelineWebcamCropInsets::defaultValue()) d.webcamCrop = p.webcamCrop;

    d.trackClips = p.trackClips;
    d.clipTransitions = unlessEmpty(p.clipTransitions);
    d.introTransition = p.introTransition;
    d.outroTransition = p.outroTransition;
    d.zoomSegments = p.zoomSegments.toVector();
    d.punch3DSegments = unlessEmpty(p.punch3DSegments);
    d.zoomKeyframes = p.zoomKeyframes;

    // The import derives highlight annotations afresh; an empty list the user made must say so.
    d.annotations = p.annotations.toVector();
    d.annotationPresets = unlessEmpty(p.annotationPresets);
    if (!p.annotationDefaultPresets.isEmpty())
        d.annotationDefaultPresets = p.annotationDefaultPresets;
    d.visualAssetLibrary = unlessEmpty(p.visualAssetLibrary);
    d.visualAssets = unlessEmpty(p.visualAssets);

    d.subtitleSegments = unlessEmpty(p.subtitleSegments);
    d.transcriptWords = unlessEmpty(p.transcriptWords);
    d.autoEditSuggestions = unlessEmpty(p.autoEditSuggestions);
    d.chapters = unlessEmpty(p.chapters);
    d.redactionDetections = unlessEmpty(p.redactionDetections);
    d.textReplacementOverlays = unlessEmpty(p.textReplacementOverlays);
    d.subtitleSettings = p.subtitleSettings;
    d.keyboardOverlaySettings = p.keyboardOverlaySettings;
    d.watermarkSettings = p.watermarkSettings;
    d.webcamLayoutEnabled = onlyWhen(p.webcamLayoutEnabled, true);
    d.webcamLayoutSegments = unlessEmpty(p.webcamLayoutSegments);
    d.redactionsLaneCollapsed = onlyWhen(p.redactionsLaneCollapsed, true);
    d.overlaysLaneCollapsed = onlyWhen(p.overlaysLaneCollapsed, true);
    d.sourceDuration = p.sourceDuration;
    d.rippleOnSpeedChange = onlyWhen(p.rippleOnSpeedChange, false);
    return d;
}

namespace {

// Forward slashes are written escaped, as the file has always held them.
JSONTextWriter::Options sessionFileOptions() {
    JSONTextWriter::Options options;
    options.slashes = JSONSlashStyle::escaped;
    return options;
}

}  // namespace

std::string timelineSessionFileText(const TimelineProject& normalizedProject) {
    return packageJSONTextOf(timelineSessionDocument(normalizedProject), sessionFileOptions());
}

void saveTimelineSession(const TimelineProject& project,
                         const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    const TimelineProject normalized = project.normalized(musicCatalog);
    // Written as it is made: the hour's text never sits whole in memory, and a failure part-way
    // (a number with no JSON form) removes the temporary and leaves the old file.
    writePackageJSONOf(timelineSessionFilePath(normalized.packageURL),
                       timelineSessionDocument(normalized), sessionFileOptions());
}

namespace {

std::int64_t nanoseconds(const timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// A write's times come from a clock that ticks in steps: a few milliseconds on most Linux file
// systems, two seconds on FAT. Times at least this much older than the moment they were seen
// cannot be given again by a later write.
constexpr std::int64_t settledAfterNanoseconds = 3'000'000'000;

// A 64-bit digest of a stream of bytes, the same however the stream is cut into pieces.
class ContentDigest {
public:
    void add(std::string_view bytes) {
        m_length += bytes.size();
        const char* at = bytes.data();
        const char* const end = at + bytes.size();
        while (at != end && m_filled != 0) take(std::uint8_t(*at++));
        for (; end - at >= 8; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            mixIn(word);
        }
        while (at != end) take(std::uint8_t(*at++));
    }

    std::uint64_t value() const {
        std::uint64_t state = m_state ^ (m_word * 0x9E3779B97F4A7C15ull) ^ (m_length << 3);
        state ^= state >> 33;
        state *= 0xFF51AFD7ED558CCDull;
        state ^= state >> 33;
        state *= 0xC4CEB9FE1A85EC53ull;
        state ^= state >> 33;
        return state;
    }

private:
    void take(std::uint8_t byte) {
        m_word |= std::uint64_t(byte) << (8 * m_filled);
        if (++m_filled == 8) {
            mixIn(m_word);
            m_word = 0;
            m_filled = 0;
        }
    }
    void mixIn(std::uint64_t word) {
        word *= 0x87C37B91114253D5ull;
        word = (word << 31) | (word >> 33);
        word *= 0x4CF5AD432745937Full;
        m_state ^= word;
        m_state = ((m_state << 27) | (m_state >> 37)) * 5 + 0x52DCE729;
    }

    std::uint64_t m_state = 0x243F6A8885A308D3ull;
    std::uint64_t m_word = 0;
    int m_filled = 0;
    std::uint64_t m_length = 0;
};

std::int64_t wallClockNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

TimelineSessionFileVersion statVersion(const struct stat& info, std::int64_t seenAt) {
    TimelineSessionFileVersion version;
    version.exists = true;
    version.device = std::uint64_t(info.st_dev);
    version.inode = std::uint64_t(info.st_ino);
    version.size = std::uint64_t(info.st_size);
    version.modifiedNanoseconds = nanoseconds(info.st_mtim);
    version.changedNanoseconds = nanoseconds(info.st_ctim);
    version.settled = std::max(version.modifiedNanoseconds, version.changedNanoseconds) +
                          settledAfterNanoseconds <
                      seenAt;
    return version;
}

bool sameStat(const TimelineSessionFileVersion& a, const TimelineSessionFileVersion& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNanoseconds == b.modifiedNanoseconds &&
           a.changedNanoseconds == b.changedNanoseconds;
}

// The session file's stat, and its digest unless `readBytes` is false. What is not a regular
// file (a link, a FIFO) is not read: its stat stands for its bytes, so any change of it counts.
TimelineSessionFileVersion versionIn(int folder, bool readBytes = true) {
    static const std::string name(timelineSessionFileName);
    // Taken before the stat: a write after it gets times no older than this.
    const std::int64_t seenAt = wallClockNanoseconds();
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
    TimelineSessionFileVersion version = statVersion(info, seenAt);
    if (!readBytes) return version;
    const auto statDigest = [&] {
        ContentDigest stat;
        for (const std::uint64_t field :
             {std::uint64_t(info.st_mode), version.device, version.inode, version.size,
              std::uint64_t(version.modifiedNanoseconds),
              std::uint64_t(version.changedNanoseconds)})
            stat.add(std::string_view(reinterpret_cast<const char*>(&field), sizeof field));
        return stat.value();
    };
    // Beyond what an open would read, the stat stands for the bytes too.
    if (!S_ISREG(info.st_mode) || version.size > maximumReadFileSize) {
        version.digest = statDigest();
        return version;
    }
    const FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    struct stat opened {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || opened.st_ino != info.st_ino ||
        opened.st_dev != info.st_dev) {
        // Replaced in between: a version that matches no file.
        version.settled = false;
        version.digest = ~std::uint64_t{0};
        return version;
    }
    ContentDigest digest;
    std::string chunk(std::size_t{1} << 16, '\0');
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw FileError(fmt::format("Could not read \"{}\": {}", timelineSessionFileName,
                                        std::strerror(errno)));
        if (n == 0) break;
        total += std::size_t(n);
        if (total > maximumReadFileSize) {
            // Grew while it was read: a version that matches no file.
            version.settled = false;
            version.digest = ~std::uint64_t{0};
            return version;
        }
        digest.add(std::string_view(chunk.data(), std::size_t(n)));
    }
    version.digest = digest.value();
    return version;
}

// versionIn, or for a file that cannot be read now a version that matches no file, so that the
// next save compares again.
TimelineSessionFileVersion readVersionIn(int folder) {
    try {
        return versionIn(folder);
    } catch (const FileError&) {
        TimelineSessionFileVersion version = versionIn(folder, false);
        version.settled = false;
        version.digest = ~std::uint64_t{0};
        return version;
    }
}

// Whether the file in `folder` still holds the bytes of `expected`: stat first, the bytes only
// when stat cannot tell.
bool holdsExpectedBytes(int folder, const TimelineSessionFileVersion& expected) {
    const TimelineSessionFileVersion now = versionIn(folder, false);
    if (now.exists != expected.exists) return false;
    if (!now.exists) return true;
    if (now.size != expected.size) return false;
    if (expected.settled && sameStat(now, expected)) return true;
    return sameTimelineSessionContent(versionIn(folder), expected);
}

// The name beside the session file that no file has yet.
std::filesystem::path freshConflictCopy(int folder, const std::filesystem::path& package) {
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? std::string("timeline.session.conflict.json")
                                        : fmt::format("timeline.session.conflict-{}.json", n);
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return package / name;
    }
    throw FileError(fmt::format(
        "Could not keep this window's version of \"{}\": too many kept copies beside it.",
        timelineSessionFileName));
}

// writePackageJSONOf, keeping the digest of what it wrote.
std::uint64_t writeSessionDocument(const std::filesystem::path& path,
                                   const TimelineSessionDocument& document) {
    AtomicFileWriter file(path);
    ContentDigest digest;
    std::string buffer;
    JSONTextWriter w(
        buffer, sessionFileOptions(),
        [&](std::string_view piece) {
            file.write(piece);
            digest.add(piece);
        },
        packageFileChunkBytes);
    writeJSON(w, document);
    buffer += '\n';
    w.flush();
    file.commit();
    return digest.value();
}

FileDescriptor lockedPackageFolder(const std::filesystem::path& package) {
    FileDescriptor folder(::open(package.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        throw FileError(fmt::format("Could not open the project folder \"{}\": {}",
                                    package.string(), std::strerror(errno)));
    // Held from the check to the rename; another editor's save waits for it.
    while (::flock(folder.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            throw FileError(fmt::format("Could not lock the project folder \"{}\": {}",
                                        package.string(), std::strerror(errno)));
    return folder;
}

TimelineSessionFileVersion writeSessionIn(int folder, const std::filesystem::path& package,
                                          const TimelineSessionDocument& document) {
    const std::uint64_t digest = writeSessionDocument(timelineSessionFilePath(package), document);
    // Just written, so never settled: the next check compares the bytes.
    TimelineSessionFileVersion written = versionIn(folder, false);
    written.settled = false;
    written.digest = digest;
    return written;
}

}  // namespace

TimelineSessionFileVersion timelineSessionFileVersion(const std::filesystem::path& packageFolder) {
    const FileDescriptor folder(::open(packageFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return {};
    return readVersionIn(folder.get());
}

bool sameTimelineSessionContent(const TimelineSessionFileVersion& a,
                                const TimelineSessionFileVersion& b) {
    if (a.exists != b.exists) return false;
    return !a.exists || (a.size == b.size && a.digest == b.digest);
}

TimelineSessionChangedOnDisk::TimelineSessionChangedOnDisk(std::filesystem::path keptAs,
                                                           TimelineSessionFileVersion found)
    : std::runtime_error(fmt::format(
          "the project changed on disk: another editor saved \"{}\" after this window read "
          "it. That file was left as it is, and this window's version was kept beside it as "
          "\"{}\".",
          timelineSessionFileName, keptAs.filename().string())),
      m_keptAs(std::move(keptAs)),
      m_found(found) {}

TimelineSessionFileVersion saveTimelineSessionOver(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog,
    const TimelineSessionFileVersion& expected,
    const std::optional<std::filesystem::path>& keptAs) {
    const TimelineProject normalized = project.normalized(musicCatalog);
    const std::filesystem::path& package = normalized.packageURL;
    const FileDescriptor folder = lockedPackageFolder(package);
    const TimelineSessionDocument document = timelineSessionDocument(normalized);
    if (!holdsExpectedBytes(folder.get(), expected)) {
        const std::filesystem::path copy =
            keptAs ? *keptAs : freshConflictCopy(folder.get(), package);
        writePackageJSONOf(copy, document, sessionFileOptions());
        // Read under the lock: no other save can have come between the check and this.
        throw TimelineSessionChangedOnDisk(copy, readVersionIn(folder.get()));
    }
    return writeSessionIn(folder.get(), package, document);
}

}  // namespace vexelo
