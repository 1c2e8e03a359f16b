/*
 * Reads the saved editing state of a project package and lays it over a project rebuilt from
 * elsewhere. loadTimelineSession drives the path: it looks for the session file, decodes it into a
 * TimelineSessionDocument, copies the fields into a copy of the project and normalizes the result.
 * Most document fields are optional, and a missing one generally leaves the project's value in
 * place. The order inside applyTimelineSessionDocument matters for tracks and for annotation
 * presets, where later steps read what earlier ones stored.
 */
#include "Vexelo/Model/TimelineSessionDocument.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/JSONArrayStreaming.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"

namespace vexelo {

// Defaulted out of line, so code that copies, moves, compares or destroys a document calls these
// definitions instead of expanding the work for every field at each place.
TimelineSessionDocument::TimelineSessionDocument() = default;
TimelineSessionDocument::TimelineSessionDocument(const TimelineSessionDocument&) = default;
TimelineSessionDocument::TimelineSessionDocument(TimelineSessionDocument&&) noexcept = default;
TimelineSessionDocument& TimelineSessionDocument::operator=(const TimelineSessionDocument&) =
    default;
TimelineSessionDocument& TimelineSessionDocument::operator=(TimelineSessionDocument&&) noexcept =
    default;
TimelineSessionDocument::~TimelineSessionDocument() = default;
bool TimelineSessionDocument::operator==(const TimelineSessionDocument&) const = default;

// Decoded in field order, so the first failing key is the one reported.
template <class Visit>
void TimelineSessionDocument::codingFields(Visit&& visit) {
    using D = TimelineSessionDocument;
    // inPoint, outPoint, playhead, zoomKeyframes and hiddenTrackIDs are required, and
    // applyTimelineSessionDocument copies them without a presence check. A new field should be
    // optional if documents written without it must still load. overlaysVisible also answers to an
    // older key. An entry here covers only the coding; the field needs its own line in
    // applyTimelineSessionDocument to reach the project.
    visit(required("inPoint", &D::inPoint), required("outPoint", &D::outPoint),
          required("playhead", &D::playhead), optional("projectDuration", &D::projectDuration),
          optional("masterVolume", &D::masterVolume), optional("audioSettings", &D::audioSettings),
          optional("trackAudioSettings", &D::trackAudioSettings),
          optional("mediaLibrary", &D::mediaLibrary), optional("customTracks", &D::customTracks),
          optional("backgroundMusicSelection", &D::backgroundMusicSelection),
          optional("soundEffectsSettings", &D::soundEffectsSettings),
          optional("exportSettings", &D::exportSettings),
          optional("outputAspectPreset", &D::outputAspectPreset),
          optional("customOutputAspectWidth", &D::customOutputAspectWidth),
          optional("customOutputAspectHeight", &D::customOutputAspectHeight),
          optional("backgroundSettings", &D::backgroundSettings),
          optional("redactionSettings", &D::redactionSettings),
          optional("cursorSettings", &D::cursorSettings),
          optional("zoomSettings", &D::zoomSettings),
          optional("sourceVideoHasBakedCursor", &D::sourceVideoHasBakedCursor),
          optional("cursorVisibilitySegments", &D::cursorVisibilitySegments),
          optional("webcamPipSizeOverride", &D::webcamPipSizeOverride),
          optional("webcamPipShapeOverride", &D::webcamPipShapeOverride),
          optional("webcamPipCornerRadiusOverride", &D::webcamPipCornerRadiusOverride),
          optional("webcamPipPositionX", &D::webcamPipPositionX),
          optional("webcamPipPositionY", &D::webcamPipPositionY),
          optional("webcamPipStrokeEnabled", &D::webcamPipStrokeEnabled),
          optional("webcamPipStrokeWidth", &D::webcamPipStrokeWidth),
          optional("webcamPipStrokeOpacity", &D::webcamPipStrokeOpacity),
          optional("webcamPipStrokeColor", &D::webcamPipStrokeColor),
          optional("webcamPipShadowEnabled", &D::webcamPipShadowEnabled),
          optional("webcamPipShadowRadius", &D::webcamPipShadowRadius),
          optional("webcamPipShadowOpacity", &D::webcamPipShadowOpacity),
          optional("webcamPipShadowOffsetX", &D::webcamPipShadowOffsetX),
          optional("webcamPipShadowOffsetY", &D::webcamPipShadowOffsetY),
          optional("webcamBackgroundMode", &D::webcamBackgroundMode),
          optional("webcamMatteMethod", &D::webcamMatteMethod),
          optional("greenScreenSettings", &D::greenScreenSettings),
          optional("webcamColorCorrectionSettings", &D::webcamColorCorrectionSettings),
          optional("webcamCrop", &D::webcamCrop), optional("trackClips", &D::trackClips),
          optional("clipTransitions", &D::clipTransitions),
          optional("introTransition", &D::introTransition),
          optional("outroTransition", &D::outroTransition),
          optional("zoomSegments", &D::zoomSegments),
          optional("punch3DSegments", &D::punch3DSegments),
          required("zoomKeyframes", &D::zoomKeyframes),
          required("hiddenTrackIDs", &D::hiddenTrackIDs), optional("annotations", &D::annotations),
          optional("annotationPresets", &D::annotationPresets),
          optional("annotationDefaultPresets", &D::annotationDefaultPresets),
          optional("visualAssetLibrary", &D::visualAssetLibrary),
          optional("visualAssets", &D::visualAssets),
          optional("overlaysVisible", &D::overlaysVisible).legacy("visualAssetsVisible"),
          optional("subtitleSegments", &D::subtitleSegments),
          optional("transcriptWords", &D::transcriptWords),
          optional("autoEditSuggestions", &D::autoEditSuggestions),
          optional("chapters", &D::chapters),
          optional("redactionDetections", &D::redactionDetections),
          optional("textReplacementOverlays", &D::textReplacementOverlays),
          optional("subtitleSettings", &D::subtitleSettings),
          optional("keyboardOverlaySettings", &D::keyboardOverlaySettings),
          optional("watermarkSettings", &D::watermarkSettings),
          optional("webcamLayoutEnabled", &D::webcamLayoutEnabled),
          optional("webcamLayoutSegments", &D::webcamLayoutSegments),
          optional("redactionsLaneCollapsed", &D::redactionsLaneCollapsed),
          optional("overlaysLaneCollapsed", &D::overlaysLaneCollapsed),
          optional("sourceDuration", &D::sourceDuration),
          optional("rippleOnSpeedChange", &D::rippleOnSpeedChange));
}

// Starts from a JSON tree that already exists; decode below starts from text.
TimelineSessionDocument TimelineSessionDocument::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineSessionDocument>(r);
}
TimelineSessionDocument TimelineSessionDocument::decode(std::string_view text) {
    // The whole tree of an edited hour is several times its text, in small pieces: built on a
    // reading thread's fresh heap it costs thousands of page faults. Element by element, a few
    // pages serve every element.
    using D = TimelineSessionDocument;
    // Names the lists to be read one element at a time. hiddenTrackIDs and annotationPresets are
    // lists too but are not among them. A new field that can grow with the length of the recording
    // belongs here as well as in codingFields.
    return decodeJSONTextStreamingArrays<D>(
        text, &D::mediaLibrary, &D::customTracks, &D::cursorVisibilitySegments, &D::trackClips,
        &D::clipTransitions, &D::zoomSegments, &D::punch3DSegments, &D::zoomKeyframes,
        &D::annotations, &D::visualAssets, &D::subtitleSegments, &D::transcriptWords,
        &D::autoEditSuggestions, &D::chapters, &D::redactionDetections, &D::textReplacementOverlays,
        &D::webcamLayoutSegments);
}
JSON TimelineSessionDocument::toJSON() const {
    return encodeFields(*this);
}
void TimelineSessionDocument::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineSessionDocument::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
// JSON has no literal for NaN or infinity, so this tells whether the document holds a number that
// plain JSON cannot express.
bool TimelineSessionDocument::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineSessionDocument::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

std::filesystem::path timelineSessionFilePath(const std::filesystem::path& packageFolder) {
    return packageFolder / timelineSessionFileName;
}

// An empty result has one meaning: the package has no session file. If the check itself fails,
// FileError is thrown, so a caller cannot mistake an inaccessible folder for a project that was
// never saved.
std::optional<TimelineSessionDocument> readTimelineSessionDocument(
    const std::filesystem::path& packageFolder) {
    const std::filesystem::path path = timelineSessionFilePath(packageFolder);
    std::error_code ec;
    // This overload does not throw. It returns false both for a missing file and for a failed
    // check, and only the latter leaves ec set.
    if (!std::filesystem::exists(path, ec)) {
        // A folder we may not look into is an error, not a package without saved state.
        if (ec) throw FileError("Could not look for \"" + path.string() + "\": " + ec.message());
        return std::nullopt;
    }
    return TimelineSessionDocument::decode(
        readPackageFileText(packageFolder, timelineSessionFileName));
}

namespace {

// Three overloads share this name, and the type of the project field selects one: a plain value, a
// CowVector or a RecordedLane. The latter two take a saved std::vector, which differs from the
// field's own type.
template <class T>
void replaceIfPresent(T& field, const std::optional<T>& saved) {
    // Tests whether the key was present, not what it holds: a saved false, 0 or empty value still
    // replaces the project's.
    if (saved) field = *saved;
}

template <class T>
void replaceIfPresent(CowVector<T>& field, const std::optional<std::vector<T>>& saved) {
    if (saved) field = *saved;
}

template <class T, class Timing>
void replaceIfPresent(RecordedLane<T, Timing>& field, const std::optional<std::vector<T>>& saved) {
    // A RecordedLane takes its new contents through assign instead of operator=.
    if (saved) field.assign(*saved);
}

// For project fields that are themselves optional, which replaceIfPresent cannot match because T
// would be deduced in two ways. A missing key keeps the project's value, so it cannot be used to
// empty the field.
template <class T>
void replaceOptionalIfPresent(std::optional<T>& field, const std::optional<T>& saved) {
    if (saved) field = saved;
}

// A default must name a project preset of its own kind; library presets cannot be defaults.
void pruneDefaultPresetIDs(TimelineProject& project) {
    // Goes through every category, because each can have a default of its own.
    for (TimelineAnnotationPresetCategory category : allCases<TimelineAnnotationPresetCategory>()) {
        std::optional<Uuid> id = project.annotationDefaultPresets.presetID(category);
        if (!id) continue;
        // Both the ID and the category must match. A default that points to a preset no longer in
        // the project, or to one of another category, is cleared, while the remaining defaults
        // stay as they are.
        bool named = std::any_of(project.annotationPresets.begin(), project.annotationPresets.end(),
                                 [&](const TimelineAnnotationPreset& p) {
                                     return p.id == *id && p.kind.category() == category;
                                 });
        if (!named) project.annotationDefaultPresets.setPresetID(std::nullopt, category);
    }
}

}  // namespace

// Changes p in place and leaves d untouched. Values are copied as saved, without checking them
// against each other; loadTimelineSession normalizes the project afterwards, and another caller
// would have to do the same to get an equivalent result.
void applyTimelineSessionDocument(const TimelineSessionDocument& d, TimelineProject& p) {
    // Tracks: visibility from the hidden list, then the tracks only the document knows.
    const std::unordered_set<std::string> hidden(d.hiddenTrackIDs.begin(), d.hiddenTrackIDs.end());
    // Sets every track rather than only hiding some, so an empty hidden list makes all of them
    // visible, whatever the rebuilt project had.
    for (TimelineTrack& track : p.tracks) track.isVisible = !hidden.contains(track.id);
    if (d.customTracks) {
        // Collected before anything is appended, then extended by the loop below with each ID it
        // meets.
        std::unordered_set<std::string> known;
        for (const TimelineTrack& track : p.tracks) known.insert(track.id);
        for (const TimelineTrack& saved : *d.customTracks) {
            // insert reports false for an ID seen before, so the project's own track wins over a
            // saved one, and the first of two saved duplicates wins over the second. With "a" in
            // the project and "a", "b", "b" in the document, a single "b" is appended.
            if (!known.insert(saved.id).second) continue;
            TimelineTrack track = saved;
            // The hidden list decides here too, overriding the visibility stored with the saved
            // track.
            track.isVisible = !hidden.contains(track.id);
            p.tracks.push_back(std::move(track));
        }
    }
    // Older documents: wins over the hidden list for the overlays track.
    if (d.overlaysVisible) {
        // Runs after the custom tracks are appended, so an overlays track among them can be found
        // as well. Only the first track of that kind is changed, and without one the saved value
        // has no effect.
        auto overlays = std::find_if(p.tracks.begin(), p.tracks.end(), [](const TimelineTrack& t) {
            return t.kind == TimelineTrackKind::overlays;
        });
        if (overlays != p.tracks.end()) overlays->isVisible = *d.overlaysVisible;
    }

    // These three keys are required, so the document always has a value for them.
    p.inPoint = d.inPoint;
    p.outPoint = d.outPoint;
    p.playhead = d.playhead;
    // The key and the project field have different names: projectDuration fills duration, while
    // sourceDuration below keeps its name.
    replaceIfPresent(p.duration, d.projectDuration);
    replaceIfPresent(p.sourceDuration, d.sourceDuration);
    replaceIfPresent(p.masterVolume, d.masterVolume);
    replaceIfPresent(p.audioSettings, d.audioSettings);
    replaceIfPresent(p.trackAudioSettings, d.trackAudioSettings);
    replaceIfPresent(p.mediaLibrary, d.mediaLibrary);
    replaceIfPresent(p.backgroundMusicSelection, d.backgroundMusicSelection);
    replaceIfPresent(p.soundEffectsSettings, d.soundEffectsSettings);
    replaceIfPresent(p.exportSettings, d.exportSettings);
    replaceIfPresent(p.outputAspectPreset, d.outputAspectPreset);
    // Width and height are handled independently, so a document with only one of them changes just
    // that one.
    replaceOptionalIfPresent(p.customOutputAspectWidth, d.customOutputAspectWidth);
    replaceOptionalIfPresent(p.customOutputAspectHeight, d.customOutputAspectHeight);
    replaceIfPresent(p.backgroundSettings, d.backgroundSettings);
    replaceIfPresent(p.redactionSettings, d.redactionSettings);
    replaceIfPresent(p.cursorSettings, d.cursorSettings);
    replaceIfPresent(p.zoomSettings, d.zoomSettings);
    replaceIfPresent(p.sourceVideoHasBakedCursor, d.sourceVideoHasBakedCursor);
    replaceIfPresent(p.cursorVisibilitySegments, d.cursorVisibilitySegments);

    // The size, shape, corner radius and position fields are optional in the project too, hence
    // the other helper; the stroke and shadow fields after them are plain values.
    replaceOptionalIfPresent(p.webcamPipSizeOverride, d.webcamPipSizeOverride);
    replaceOptionalIfPresent(p.webcamPipShapeOverride, d.webcamPipShapeOverride);
    replaceOptionalIfPresent(p.webcamPipCornerRadiusOverride, d.webcamPipCornerRadiusOverride);
    replaceOptionalIfPresent(p.webcamPipPositionX, d.webcamPipPositionX);
    replaceOptionalIfPresent(p.webcamPipPositionY, d.webcamPipPositionY);
    replaceIfPresent(p.webcamPipStrokeEnabled, d.webcamPipStrokeEnabled);
    replaceIfPresent(p.webcamPipStrokeWidth, d.webcamPipStrokeWidth);
    replaceIfPresent(p.webcamPipStrokeOpacity, d.webcamPipStrokeOpacity);
    replaceIfPresent(p.webcamPipStrokeColor, d.webcamPipStrokeColor);
    replaceIfPresent(p.webcamPipShadowEnabled, d.webcamPipShadowEnabled);
    replaceIfPresent(p.webcamPipShadowRadius, d.webcamPipShadowRadius);
    replaceIfPresent(p.webcamPipShadowOpacity, d.webcamPipShadowOpacity);
    replaceIfPresent(p.webcamPipShadowOffsetX, d.webcamPipShadowOffsetX);
    replaceIfPresent(p.webcamPipShadowOffsetY, d.webcamPipShadowOffsetY);
    replaceIfPresent(p.webcamBackgroundMode, d.webcamBackgroundMode);
    replaceIfPresent(p.webcamMatteMethod, d.webcamMatteMethod);
    replaceIfPresent(p.greenScreenSettings, d.greenScreenSettings);
    replaceIfPresent(p.webcamColorCorrectionSettings, d.webcamColorCorrectionSettings);
    replaceIfPresent(p.webcamCrop, d.webcamCrop);

    // An empty clip list the user made is kept; only a missing key keeps the rebuilt clips.
    replaceIfPresent(p.trackClips, d.trackClips);
    replaceIfPresent(p.clipTransitions, d.clipTransitions);
    // Unlike the optional fields around them, the two transitions are assigned even when their key
    // is missing, so a document without an intro transition removes the one in the project.
    p.introTransition = d.introTransition;
    p.outroTransition = d.outroTransition;
    // A required list, so it replaces the project's keyframes every time, and an empty one clears
    // them.
    p.zoomKeyframes = d.zoomKeyframes;
    replaceIfPresent(p.zoomSegments, d.zoomSegments);
    replaceIfPresent(p.punch3DSegments, d.punch3DSegments);

    replaceIfPresent(p.annotations, d.annotations);
    if (d.annotationPresets) {
        // Sorted in a copy because the document is const. The project's order thus comes from the
        // sort and not from the order in the file.
        auto presets = *d.annotationPresets;
        sortAnnotationPresetsLatestFirst(presets);
        p.annotationPresets = std::move(presets);
    }
    // Has to follow the presets above, because pruning looks the defaults up in
    // p.annotationPresets. If the document has defaults but no presets, they are checked against
    // the presets the project already had.
    if (d.annotationDefaultPresets) {
        p.annotationDefaultPresets = *d.annotationDefaultPresets;
        pruneDefaultPresetIDs(p);
    }
    replaceIfPresent(p.visualAssetLibrary, d.visualAssetLibrary);
    replaceIfPresent(p.visualAssets, d.visualAssets);

    // From here on the fields do not depend on one another, so their order carries no meaning.
    replaceIfPresent(p.subtitleSegments, d.subtitleSegments);
    replaceIfPresent(p.transcriptWords, d.transcriptWords);
    replaceIfPresent(p.autoEditSuggestions, d.autoEditSuggestions);
    replaceIfPresent(p.chapters, d.chapters);
    replaceIfPresent(p.redactionDetections, d.redactionDetections);
    replaceIfPresent(p.textReplacementOverlays, d.textReplacementOverlays);
    replaceIfPresent(p.subtitleSettings, d.subtitleSettings);
    replaceIfPresent(p.keyboardOverlaySettings, d.keyboardOverlaySettings);
    replaceIfPresent(p.watermarkSettings, d.watermarkSettings);
    replaceIfPresent(p.webcamLayoutEnabled, d.webcamLayoutEnabled);
    replaceIfPresent(p.webcamLayoutSegments, d.webcamLayoutSegments);
    replaceIfPresent(p.redactionsLaneCollapsed, d.redactionsLaneCollapsed);
    replaceIfPresent(p.overlaysLaneCollapsed, d.overlaysLaneCollapsed);
    replaceIfPresent(p.rippleOnSpeedChange, d.rippleOnSpeedChange);
}

// Returns a new project and leaves rebuilt as it was. Errors from finding the session file are not
// caught here, so they reach the caller instead of yielding a project that looks unedited.
TimelineProject loadTimelineSession(const TimelineProject& rebuilt,
                                    const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    std::optional<TimelineSessionDocument> document =
        readTimelineSessionDocument(rebuilt.packageURL);
    // Without a session file the rebuilt project is normalized with the same catalog, so both
    // paths return a normalized project.
    if (!document) return rebuilt.normalized(musicCatalog);
    TimelineProject project = rebuilt;
    applyTimelineSessionDocument(*document, project);
    // Comes last so that it works on the merged values, not on those of the rebuilt project alone.
    return project.normalized(musicCatalog);
}

}  // namespace vexelo
