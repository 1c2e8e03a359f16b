/*
 * Builds a normalised project from a package folder. The long resolve checks the package, reads
 * and completes the sidecar, finds the movie, converts the recorded lists and plans zooms, tracks,
 * highlights and clips, in that order, because later plans read earlier results. The saved session
 * is laid over that plan afterwards, with the fresh zooms and highlights passed along beside it.
 * Paths leading out of the package are refused next, and normalisation comes last. A package that
 * cannot be opened ends in an exception, while a saved session that cannot be read becomes a
 * notice and the project opens from its recording.
 */
#include "Vexelo/Automation/Import/SidecarResolver.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "Vexelo/Automation/Import/SidecarActivityPoints.h"
#include "Vexelo/Automation/Import/SidecarAutomaticSpotlights.h"
#include "Vexelo/Automation/Import/SidecarAutomaticZoom.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineSessionDocument.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// Called from the constructor of SidecarResolverError, so the text is fixed when the error is
// made. Most of the messages name just the last part of the path, to stay short for the user.
std::string resolverErrorMessage(SidecarResolverError::Kind kind, const fs::path& url) {
    using K = SidecarResolverError::Kind;
    switch (kind) {
        case K::recordingFileMissing:
            return fmt::format("The recording \"{}\" is missing from the project package.",
                               url.filename().string());
        case K::invalidPackageURL:
            return fmt::format("\"{}\" is not a project package.", url.filename().string());
        case K::recordingNotRegularFile:
            return fmt::format(
                "The recording \"{}\" in the project package is not a regular file, so it is "
                "not opened.",
                url.filename().string());
        case K::recordingPathRefused:
            // The whole path is shown here: the file name of "../other/recording.mov" alone would
            // hide the part that leads out.
            return fmt::format(
                "The project package names its recording \"{}\", which lies outside the package.",
                url.string());
        case K::recordingInProgress:
            // The stem drops the package extension, so "Demo.vexelo" is called "Demo".
            return fmt::format(
                "\"{}\" is still being recorded: its project opens once its recording stops.",
                url.stem().string());
    }
    return "The project package cannot be opened.";
}

// A decoding error in words a user reads: what was expected and what the file holds there,
// rather than the coding layer's type names.
std::string plainDecodingError(const DecodingError& error) {
    // The first entries are type names as they stand in expectedType; the last ones are the
    // phrases that follow "but found" in a description. The match is exact, and a name not listed
    // here is shown unchanged.
    static constexpr std::pair<std::string_view, std::string_view> words[] = {
        {"Dictionary<String, Any>", "an object"},
        {"Array<Any>", "a list"},
        {"String", "text"},
        {"UUID", "an identifier"},
        {"Bool", "true or false"},
        {"Int", "a whole number"},
        {"Int64", "a whole number"},
        {"UInt16", "a whole number"},
        {"Float", "a number"},
        {"Double", "a number"},
        {"a dictionary", "an object"},
        {"an array", "a list"},
        {"a bool", "true or false"},
        {"a string", "text"},
    };
    const auto plain = [&](std::string_view name) {
        for (const auto& [from, to] : words)
            if (name == from) return std::string(to);
        return std::string(name);
    };
    std::string path;
    // Keys are joined with dots and indexes put in brackets: the keys "clips", 2 and "t" give
    // "clips[2].t". An error at the root has an empty path and gets no " at ..." part.
    for (const CodingKey& key : error.codingPath) {
        if (key.intValue)
            path += fmt::format("[{}]", *key.intValue);
        else
            path += (path.empty() ? "" : ".") + key.stringValue;
    }
    const std::string where = path.empty() ? "" : " at " + path;
    switch (error.kind) {
        case DecodingError::Kind::typeMismatch: {
            // What the file holds is stated only inside the description, so it is cut out between
            // the two markers; 11 is the length of " but found ". A description ending in "but
            // found a string instead." yields "a string", which becomes "text". Without both
            // markers in that order the message says "something else".
            const std::string& text = error.debugDescription;
            const std::size_t from = text.find(" but found ");
            const std::size_t to = text.rfind(" instead.");
            const std::string found =
                from != std::string::npos && to != std::string::npos && to > from
                    ? text.substr(from + 11, to - from - 11)
                    : std::string("something else");
            return fmt::format("{} was expected{}, but the file holds {}",
                               plain(error.expectedType), where, plain(found));
        }
        case DecodingError::Kind::valueNotFound:
            return fmt::format("{} was expected{}, but the file holds nothing there",
                               plain(error.expectedType), where);
        case DecodingError::Kind::keyNotFound:
            // For a missing key, expectedType is printed as the name of the key, so it is quoted
            // and not translated.
            return fmt::format("\"{}\" is missing{}", error.expectedType, where);
        case DecodingError::Kind::dataCorrupted:
            break;
    }
    // Final full stops are dropped because the place is appended, and because the caller sets the
    // result inside a longer sentence: "Bad value." becomes "Bad value at clips[2].t".
    std::string description = error.debugDescription;
    while (!description.empty() && description.back() == '.') description.pop_back();
    return description + where;
}

const Logger& resolverLog() {
    static const Logger log("SidecarResolver");
    return log;
}

// The recording's own media item has the same id on each resolution, unlike the converted
// keyframes and events, which get random ones.
const Uuid& primaryMediaItemID() {
    static const Uuid id = *Uuid::fromString("00000000-0000-0000-0000-000000000001");
    return id;
}

std::string lowercased(std::string text) {
    // The character goes in as unsigned char because std::tolower is undefined for negative
    // values, which bytes of non-ASCII text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reads just the last item, so the list must be in time order for the result to be its latest
// time. An empty list gives 0 and so has no effect on a maximum.
template <class Item>
double lastTime(const std::vector<Item>& items) {
    return items.empty() ? 0 : items.back().t;
}

// Sets the unreadable saved state aside under a name no file has, so that it is never written
// over, neither now nor by the next save of the project.
fs::path keepUnreadableSessionAside(const fs::path& file) {
    const fs::path folder = file.parent_path();
    for (int n = 1; n < 1000; ++n) {
        // The first copy has no number, the second ends in "-2", and the last one tried ends in
        // "-999".
        const fs::path aside =
            folder / (n == 1 ? std::string("timeline.session.unreadable.json")
                             : fmt::format("timeline.session.unreadable-{}.json", n));
        // RENAME_NOREPLACE makes the test for a free name and the rename one step. With a separate
        // check, a file that appeared in between would be overwritten.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        // Just a taken name is worth another try; a different failure, such as a read-only folder,
        // would not change with the number.
        if (errno != EEXIST)
            throw FileError(fmt::format("Could not set the unreadable \"{}\" aside: {}",
                                        file.filename().string(), std::strerror(errno)));
    }
    throw FileError(fmt::format("Could not set the unreadable \"{}\" aside: too many kept copies.",
                                file.filename().string()));
}

// The lists made by convertedLists. recordingDuration reads some of them first, and resolve then
// moves them into the import values, so they must not be used after that.
struct ConvertedRecording {
    std::vector<TimelineZoomKeyframe> zoomKeyframes;
    std::vector<TimelineWebcamPresentationSegment> presentation;
    std::vector<TimelineWebcamStyleKeyframe> styleKeyframes;
    std::vector<TimelineContextEvent> contextEvents;
    std::vector<TimelineKeystrokeEvent> keystrokes;
};

// Copies the sidecar's lists in their recorded order, which lastTime depends on, and gives each
// entry a new random id. Ids therefore differ between two resolutions of the same package.
ConvertedRecording convertedLists(const RecordingTelemetrySidecar& s) {
    ConvertedRecording c;
    c.zoomKeyframes.reserve(s.suggestedZoomEvents.size());
    for (const auto& z : s.suggestedZoomEvents) {
        TimelineZoomKeyframe k;
        k.id = Uuid::random();
        k.t = z.t;
        k.source = z.source;
        k.confidence = z.confidence;
        k.region = {z.region.x, z.region.y, z.region.width, z.region.height};
        k.interpolation = TimelineInterpolation::easeInOut;
        c.zoomKeyframes.push_back(std::move(k));
    }
    for (const auto& e : s.webcamPresentationEvents)
        c.presentation.push_back({Uuid::random(), e.t, e.isVisible, e.isFullFrame});
    // Takes the time apart from the style because it serves two sources: the timed style events
    // and the sidecar's single style, which is given time 0.
    auto styleKeyframe = [](double t, const auto& e) {
        TimelineWebcamStyleKeyframe k;
        k.id = Uuid::random();
        k.t = t;
        k.shape = e.shape;
        k.position = e.position;
        k.positionX = e.positionX;
        k.positionY = e.positionY;
        k.size = e.size;
        k.opacity = e.opacity;
        k.cornerRadius = e.cornerRadius;
        return k;
    };
    for (const auto& e : s.webcamStyleEvents) c.styleKeyframes.push_back(styleKeyframe(e.t, e));
    // The single style is a fallback: it becomes one keyframe at the start when there are no style
    // events, and is ignored as soon as there is one.
    if (c.styleKeyframes.empty() && s.webcamStyle)
        c.styleKeyframes.push_back(styleKeyframe(0, *s.webcamStyle));
    c.contextEvents.reserve(s.contextEvents.size());
    for (const auto& e : s.contextEvents)
        c.contextEvents.push_back(
            {Uuid::random(), e.t, e.appBundleID, e.appName, e.appCategory, e.windowTitle});
    c.keystrokes.reserve(s.keyEvents.size());
    for (const auto& e : s.keyEvents)
        c.keystrokes.push_back({Uuid::random(), e.t, e.keyCode, e.combo, e.hasModifiers});
    return c;
}

std::vector<TimelineClickEvent> convertedClicks(const RecordingTelemetrySidecar& s) {
    std::vector<TimelineClickEvent> clicks;
    clicks.reserve(s.clickEvents.size());
    for (const auto& c : s.clickEvents) clicks.push_back({c.t, c.position.x, c.position.y});
    return clicks;
}

// A sidecar without a scroll list gives the same empty result as one whose list is empty.
std::vector<TimelineScrollEvent> convertedScrolls(const RecordingTelemetrySidecar& s) {
    std::vector<TimelineScrollEvent> scrolls;
    if (!s.scrollEvents) return scrolls;
    scrolls.reserve(s.scrollEvents->size());
    for (const auto& e : *s.scrollEvents)
        scrolls.push_back({Uuid::random(), e.t, e.deltaXLines, e.deltaYLines, e.deltaXPoints,
                           e.deltaYPoints, e.isContinuous, e.phaseRaw, e.momentumPhaseRaw});
    return scrolls;
}

TimelineMediaItem primaryMediaItem(const RecordingTelemetrySidecar& s, const fs::path& movie,
                                   double duration) {
    TimelineMediaItem item;
    item.id = primaryMediaItemID();
    item.kind = TimelineMediaItemKind::primary;
    item.displayName = s.displayTitle(movie.stem().string());
    // A fixed name, whatever the sidecar calls its movie; the movie's real stem goes into the
    // display title above.
    item.originalFilename = "recording.mov";
    item.duration = duration;
    item.naturalWidth = s.captureSize.width;
    item.naturalHeight = s.captureSize.height;
    item.captureMetadata =
        TimelineMediaCaptureMetadata{s.captureSize.width, s.captureSize.height,
                                     static_cast<double>(s.frameRate), s.captureSourceType};
    // A constant date, so it does not change from one opening of the package to the next.
    item.importedAt = Date::fromUnixTime(0);
    return item;
}

}  // namespace

// The base class is built first, while url still holds its path; it is moved into m_url only
// afterwards.
SidecarResolverError::SidecarResolverError(Kind kind, fs::path url)
    : std::runtime_error(resolverErrorMessage(kind, url)), m_kind(kind), m_url(std::move(url)) {}

namespace SidecarResolver {

std::vector<TimelineCursorSample> cursorSamples(const RecordingTelemetrySidecar& s) {
    std::vector<TimelineCursorSample> samples;
    samples.reserve(s.cursorSamples.size());
    for (const auto& c : s.cursorSamples) {
        TimelineCursorSample sample{c.t, c.position.x, c.position.y, c.activity,
                                    c.kind.value_or(SyntheticCursorKind::arrow)};
        // Absent and false are treated alike: both leave the sample's own default in place.
        if (c.outsideCapture.value_or(false)) sample.outsideCapture = true;
        samples.push_back(sample);
    }
    return samples;
}

fs::path recordingMovieURL(const RecordingTelemetrySidecar& sidecar, const fs::path& sidecarURL) {
    // "./recording.mov" and ".\recording.mov" name the file beside the sidecar. Dropping them
    // as whole parts, never as text, keeps "..\./" and the like from turning into "..".
    std::string relative;
    // Walks the path part by part, split at "/". "./.\recording.mov" has the parts "." and
    // ".\recording.mov"; the first is dropped and the second loses its prefix, which leaves
    // "recording.mov".
    std::string_view rest = sidecar.recordingRelativePath;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        while (part.substr(0, 2) == ".\\") part.remove_prefix(2);
        // Empty parts go too, so "a//b" becomes "a/b" and a leading "/" is lost, making the path
        // relative to the folder. A ".." part is kept, for resolvePackagePath to judge.
        if (!part.empty() && part != ".") {
            if (!relative.empty()) relative += '/';
            relative += part;
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    try {
        return resolvePackagePath(sidecarURL.parent_path(), relative);
    } catch (const PackagePathError&) {
        // The error carries the path as the sidecar writes it, since there is no resolved path to
        // show.
        throw SidecarResolverError(SidecarResolverError::Kind::recordingPathRefused,
                                   sidecar.recordingRelativePath);
    }
}

double recordingDuration(const RecordingTelemetrySidecar& s,
                         const std::vector<TimelineZoomKeyframe>& zoomKeyframes,
                         const std::vector<TimelineWebcamPresentationSegment>& presentation,
                         const std::vector<TimelineWebcamStyleKeyframe>& styleKeyframes) {
    // Each of these lists counts with its last entry, so all of them must be in time order.
    double latest =
        std::max({lastTime(s.cursorSamples), lastTime(zoomKeyframes), lastTime(presentation),
                  lastTime(styleKeyframes), lastTime(s.keyEvents), lastTime(s.contextEvents)});
    if (s.scrollEvents) latest = std::max(latest, lastTime(*s.scrollEvents));
    if (s.ideEvents) latest = std::max(latest, lastTime(*s.ideEvents));
    // Browser events may lack a time, so the last one need not tell the latest; the whole list is
    // searched and an event without a time counts as 0.
    if (s.browserEvents)
        for (const auto& e : *s.browserEvents) latest = std::max(latest, e.t.value_or(0));
    // A stated length that is absent, infinite, not a number, zero or negative counts as 0. With
    // 12.0 stated and a last pointer sample at 12.4 the result is 12.4; with 15.0 stated it is
    // 15.0.
    const double stated =
        s.recordingDuration && std::isfinite(*s.recordingDuration) && *s.recordingDuration > 0
            ? *s.recordingDuration
            : 0;
    return std::max(latest, stated);
}

// For callers that do not show notices: they go to the log instead. If the inner call throws, the
// notices gathered up to then are not logged.
TimelineProject resolve(const fs::path& packageURL,
                        const TimelineBackgroundMusicCatalogIndex* musicCatalog,
                        const std::function<void(const fs::path& movie)>& recordingFound) {
    std::vector<SidecarResolverNotice> notices;
    TimelineProject project = resolve(packageURL, musicCatalog, notices, recordingFound);
    for (const auto& notice : notices) resolverLog().notice("{}", notice.message);
    return project;
}

// Notices are appended along the way, so a caller may already hold some when this throws.
TimelineProject resolve(const fs::path& packageURL,
                        const TimelineBackgroundMusicCatalogIndex* musicCatalog,
                        std::vector<SidecarResolverNotice>& notices,
                        const std::function<void(const fs::path& movie)>& recordingFound) {
    // Compared in lower case, so "Demo.VEXELO" is accepted as well.
    const std::string extension = lowercased(packageURL.extension().string());
    if (extension != ".vexelo" && extension != ".kelvar")
        throw SidecarResolverError(SidecarResolverError::Kind::invalidPackageURL, packageURL);
    // Its movie and session file are still being written: nothing is read yet.
    if (recordingTakeState(packageURL) == RecordingTakeState::recording)
        throw SidecarResolverError(SidecarResolverError::Kind::recordingInProgress, packageURL);

    const fs::path sidecarURL = RecordingTelemetrySidecar::resolveURL(packageURL);
    std::optional<RecordingTelemetrySidecar> read;
    std::error_code missing;
    // The entry itself is tested without following a link, so a dangling link still goes to read
    // and does not pass for an absent sidecar.
    if (fs::exists(fs::symlink_status(sidecarURL, missing)))
        read = RecordingTelemetrySidecar::read(sidecarURL);
    // Must come before the dereference below: without a sidecar, read is still empty here, and
    // this call either fills it from the movie or throws.
    completeUnfinishedRecording(packageURL, sidecarURL, read, notices);
    const RecordingTelemetrySidecar sidecar = std::move(*read);
    // Without a valid agent session the event list is empty, so the steps below need no case of
    // their own for it.
    const std::optional<AgentSessionEnvelope> envelope = loadAgentSessionIfValid(packageURL);
    const std::vector<AgentSessionEvent> agentEvents =
        envelope ? envelope->events : std::vector<AgentSessionEvent>{};

    const fs::path movie = recordingMovieURL(sidecar, sidecarURL);
    std::error_code ec;
    // Links are not followed here either: a link found at this path is not a regular file and is
    // refused below.
    const fs::file_status movieStatus = fs::symlink_status(movie, ec);
    if (!fs::exists(movieStatus))
        throw SidecarResolverError(SidecarResolverError::Kind::recordingFileMissing, movie);
    // Whoever opens it next would wait on a FIFO for ever.
    if (!fs::is_regular_file(movieStatus))
        throw SidecarResolverError(SidecarResolverError::Kind::recordingNotRegularFile, movie);
    // Comes after both checks, so the caller is not sent to open a missing movie or a FIFO.
    if (recordingFound) recordingFound(movie);
    // A kill while the finished movie was written again in the background left its copy.
    removeMovieRewriteLeftovers(packageURL, movie);

    ConvertedRecording lists = convertedLists(sidecar);
    // Has to be worked out before the lists are moved into the import values further down, where
    // they would be left empty.
    const double duration =
        recordingDuration(sidecar, lists.zoomKeyframes, lists.presentation, lists.styleKeyframes);

    std::vector<TimelineActivityPoint> points = activityPoints(sidecar);
    {
        // Agent points are put after the recorded ones, not merged by time, and the zoom planning
        // receives them in that order.
        std::vector<TimelineActivityPoint> agentPoints = agentActivityPoints(agentEvents);
        points.insert(points.end(), std::make_move_iterator(agentPoints.begin()),
                      std::make_move_iterator(agentPoints.end()));
    }
    std::vector<TimelineZoomSegment> freshZoomSegments;
    // A sidecar that does not state the setting counts as having automatic zooms on. When it is
    // off, the fresh list stays empty, and the highlights are planned without zooms.
    if (sidecar.autoZoomEnabled.value_or(true))
        freshZoomSegments = automaticZoomSegments(sidecar, points, agentEvents, duration);

    TimelineRecordingImportValues r;
    r.packageURL = packageURL;
    r.mediaURL = movie;
    r.sidecarURL = sidecarURL;
    r.mediaLibrary = {primaryMediaItem(sidecar, movie, duration)};
    r.duration = duration;
    r.zoomKeyframes = std::move(lists.zoomKeyframes);
    // Copied, not moved: the highlights and the saved session still need the fresh segments.
    r.zoomSegments = freshZoomSegments;
    r.activityPoints.assign(std::move(points));
    r.webcamPresentationSegments = std::move(lists.presentation);
    r.webcamStyleKeyframes = std::move(lists.styleKeyframes);
    r.keystrokeEvents.assign(std::move(lists.keystrokes));
    r.contextEvents.assign(std::move(lists.contextEvents));
    r.ideEvents.assign(sidecar.ideEvents.value_or(std::vector<IDERecordedEventPayload>{}));
    r.browserEvents.assign(
        sidecar.browserEvents.value_or(std::vector<BrowserRecordedEventPayload>{}));
    r.agentEvents.assign(agentEvents);
    if (envelope) r.agentClockOffset = envelope->clockOffset;
    r.cursorSamples.assign(cursorSamples(sidecar));
    r.clickEvents.assign(convertedClicks(sidecar));
    r.scrollEvents.assign(convertedScrolls(sidecar));
    r.pixelSize = CanvasSize{static_cast<double>(sidecar.captureSize.width),
                             static_cast<double>(sidecar.captureSize.height)};
    // Clamped while still 64 bits wide, before the cast to int: 5'000'000'000 becomes 1'000'000
    // and -5 becomes 0, where a bare cast could give an unrelated number.
    r.frameRate = static_cast<int>(std::clamp<std::int64_t>(sidecar.frameRate, 0, 1'000'000));
    r.cursorCaptureMode = sidecar.cursorCaptureMode;
    r.cursorEnabled = sidecar.cursorEnabled;
    r.defaultMusicStyleID = musicCatalog ? musicCatalog->defaultStyleID
                                         : TimelineBackgroundMusicCatalogIndex{}.defaultStyleID;

    TimelineProject project = makeNewRecordingProject(r);
    // The project has been made, so the import values are emptied here and do not hold their lists
    // through the planning below.
    r = TimelineRecordingImportValues();

    const bool syntheticOverlay = sidecar.cursorEnabled == true &&
                                  sidecar.cursorCaptureMode == CursorCaptureMode::syntheticOverlay;
    project.cursorSettings = cursorSettings(syntheticOverlay, agentEvents);
    // Depends on the capture mode alone. With the overlay mode and the pointer turned off,
    // syntheticOverlay is false, yet the video still counts as having no pointer in its picture.
    project.sourceVideoHasBakedCursor =
        sidecar.cursorCaptureMode != CursorCaptureMode::syntheticOverlay;
    // The first style keyframe decides where the webcam picture starts; without one the project
    // keeps its own position.
    if (!project.webcamStyleKeyframes.empty()) {
        const auto [x, y] =
            webcamPipCenter(project.webcamStyleKeyframes.front(), project.sourceAspectRatio);
        project.webcamPipPositionX = x;
        project.webcamPipPositionY = y;
    }

    std::vector<TimelineTrack> tracks = defaultTracks(sidecar);
    // Adds the agent lane just when there are events to show and defaultTracks has not supplied
    // one, so there are never two from this step. The binary search needs the tracks already
    // sorted by trackOrderLess.
    if (!agentEvents.empty() && std::none_of(tracks.begin(), tracks.end(), [](const auto& t) {
            return t.kind == TimelineTrackKind::agent;
        }))
        tracks.insert(std::upper_bound(tracks.begin(), tracks.end(), agentTrack(), trackOrderLess),
                      agentTrack());
    project.tracks = std::move(tracks);

    std::vector<TimelineAnnotation> freshHighlights;
    // Runs after the zooms and tracks because it is given both, the tracks through the project. An
    // unstated setting counts as on.
    if (sidecar.autoSpotlightEnabled.value_or(true))
        freshHighlights = automaticSpotlights(sidecar, freshZoomSegments, project, duration);
    project.annotations = freshHighlights;

    // Clips are laid out before visibility is worked out, since isTrackVisible takes the set of
    // tracks that have clips.
    project.trackClips = defaultClips(project);
    refreshTrackVisibility(project);

    const fs::path sessionFile = timelineSessionFilePath(packageURL);
    // Without a session file the project stays as planned from the recording. A dangling link
    // counts as present and is handled like other saved state that cannot be read.
    if (fs::exists(fs::symlink_status(sessionFile, ec))) {
        // Stays empty when reading or decoding fails, so the block that applies it is skipped and
        // the fresh project is left untouched.
        std::optional<TimelineSessionDocument> document;
        try {
            document = TimelineSessionDocument::decode(
                readPackageFileText(packageURL, timelineSessionFileName));
        } catch (const FileError& error) {
            // Renamed first, because the notice quotes the new name. If the rename fails, its
            // FileError is not caught by the handlers beside this one and leaves resolve, so the
            // project does not open with the unreadable file still in the way of the next save.
            const fs::path aside = keepUnreadableSessionAside(sessionFile);
            notices.push_back({SidecarResolverNotice::Kind::unreadableSavedSession,
                               fmt::format("The saved edits could not be read ({}); the project "
                                           "opened from its recording and the file was kept as "
                                           "\"{}\".",
                                           error.what(), aside.filename().string()),
                               aside});
        } catch (const PackagePathError& error) {
            const fs::path aside = keepUnreadableSessionAside(sessionFile);
            notices.push_back({SidecarResolverNotice::Kind::unreadableSavedSession,
                               fmt::format("The saved edits could not be read ({}); the project "
                                           "opened from its recording and the file was kept as "
                                           "\"{}\".",
                                           error.what(), aside.filename().string()),
                               aside});
        } catch (const DecodingError& error) {
            // Same steps as above, but the error is put into plain words first, as its own text
            // uses type names.
            const fs::path aside = keepUnreadableSessionAside(sessionFile);
            notices.push_back({SidecarResolverNotice::Kind::unreadableSavedSession,
                               fmt::format("The saved edits could not be read ({}); the project "
                                           "opened from its recording and the file was kept as "
                                           "\"{}\".",
                                           plainDecodingError(error), aside.filename().string()),
                               aside});
        }
        if (document) {
            // The saved session goes first because the remapping follows the screen clips, which
            // must be the edited ones by then. Without a saved session no remapping is done and
            // events keep their recording times.
            applySavedSession(*document, project, freshZoomSegments, freshHighlights);
            remapRecordedEvents(project);
        }
    }
    // Runs after the saved session, so that paths brought in by it are checked too, and before
    // normalisation, which then sees just the items that were kept.
    refusePathsOutsidePackage(project, notices);
    return project.normalized(musicCatalog);
}

}  // namespace SidecarResolver

}  // namespace vexelo
