/*
 * Turns two JSON manifests into sound files under a resources folder. For sound effects it decodes
 * and checks the manifest, makes the bytes of each sound, records their digest and duration in the
 * manifest held in memory, and writes that manifest out at the end. For music it reads the JSON
 * fields directly and writes one rendered loop per track, with no manifest of its own. Both paths
 * go through the same helpers for reading, path checking and writing.
 */
#include "Vexelo/Audio/SoundResources/SoundResourceBuilder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Vexelo/Audio/SoundResources/MusicLoopSynthesizer.h"
#include "Vexelo/Audio/SoundResources/SoundEffectResourceRecipes.h"
#include "Vexelo/Audio/SoundResources/SoundResourceDigest.h"
#include "Vexelo/Audio/Sounds/SoundEffectWAVWriter.h"
#include "Vexelo/Audio/Sounds/SoundEffectsManifest.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the bytes reach the parser without line-end translation.
std::string readSourceFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SoundResourceError("Cannot read " + path.string());
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) throw SoundResourceError("Cannot read " + path.string());
    return text;
}

// A view of the vector's own bytes, not a copy, so it must not outlive the vector.
std::string_view asText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// `relative` inside `folder`, or an error naming what it belongs to.
fs::path resourcePathInside(const fs::path& folder, const fs::path& relative,
                            const std::string& owner) {
    // Normalising works on the text alone and leaves ".." only at the front of a relative path, so
    // looking at the first part is enough. "a/../b.wav" becomes "b.wav" and is accepted;
    // "a/../../b.wav" becomes "../b.wav" and is refused. A path ending in a slash, such as
    // "loops/", has no file name and is refused too. The empty check must come before begin() is
    // dereferenced.
    const fs::path normal = relative.lexically_normal();
    if (relative.empty() || relative.has_root_path() || normal.empty() || *normal.begin() == ".." ||
        !normal.has_filename())
        throw SoundResourceError(owner + ": the path \"" + relative.string() +
                                 "\" does not stay inside its folder");
    return folder / normal;
}

// Expects the extension without its dot: "WAV" matches, ".wav" does not.
bool isWAVExtension(std::string extension) {
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "wav";
}

// The parent folders are made first, since a relative path may name subfolders that do not exist
// yet.
void writeResourceFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    writeFileAtomically(path, bytes);
}

// Throws at the first broken rule: sound ids are unique, a category has at most one default sound,
// and a default sound exists and belongs to the category that names it.
void checkSoundEffectsInvariants(const SoundEffectsManifest& manifest) {
    std::set<std::string> ids;
    for (const SoundEffectTrack& sound : manifest.sounds)
        if (!ids.insert(sound.id).second)
            throw SoundResourceError("The sound id \"" + sound.id + "\" occurs twice");
    std::set<SoundEffectCategory> withDefault;
    for (const SoundEffectCategoryManifestEntry& entry : manifest.categories) {
        // Skipped before the insertion below, so a category may have no default, and a repeated
        // entry counts as a clash only when both name one.
        if (!entry.defaultSoundID) continue;
        if (!withDefault.insert(entry.id).second)
            throw SoundResourceError("The category \"" + std::string(rawValue(entry.id)) +
                                     "\" names two default sounds");
        auto sound =
            std::find_if(manifest.sounds.begin(), manifest.sounds.end(),
                         [&](const SoundEffectTrack& s) { return s.id == *entry.defaultSoundID; });
        if (sound == manifest.sounds.end() || sound->category != entry.id)
            throw SoundResourceError("The default sound \"" + *entry.defaultSoundID +
                                     "\" is no sound of its category");
    }
}

}  // namespace

void buildSoundEffectResources(const fs::path& manifestPath, const fs::path& resourcesDirectory) {
    SoundEffectsManifest manifest;
    try {
        // A failed read already throws SoundResourceError with the path in it and passes this
        // handler by; only decoding errors are wrapped.
        manifest = decodeJSONText<SoundEffectsManifest>(readSourceFile(manifestPath));
    } catch (const DecodingError& e) {
        throw SoundResourceError(manifestPath.string() + ": " + e.what());
    }
    // Runs before anything is written, so a manifest that breaks these rules leaves no files
    // behind.
    checkSoundEffectsInvariants(manifest);

    const fs::path folder = resourcesDirectory / "SoundEffects";
    // Taken by non-const reference because the digest and duration are stored back into the
    // manifest that is written after the loop.
    for (SoundEffectTrack& sound : manifest.sounds) {
        std::vector<std::uint8_t> bytes;
        // The click and whoosh voices are rendered into the caches folder when first played;
        // their digest here is of the very bytes that render gives.
        if (const auto* click = GeneratedClickSounds::voice(sound.id)) {
            bytes = GeneratedClickSounds::render(*click, sound.id);
        } else if (const auto* whoosh = GeneratedTransitionSounds::voice(sound.id)) {
            bytes = GeneratedTransitionSounds::render(*whoosh, sound.id);
        } else if (const auto* recipe = soundEffectResourceRecipe(sound.id)) {
            // Both the declared extension and the file name are checked, so that the manifest
            // cannot give WAV bytes another format's name.
            if (!isWAVExtension(sound.file.fileExtension) ||
                !isWAVExtension(fs::path(sound.file.fileName)
                                    .extension()
                                    .string()
                                    .substr(std::min<std::size_t>(1, sound.file.fileName.size()))))
                throw SoundResourceError("The sound \"" + sound.id +
                                         "\" must name a .wav file: the build makes WAV files");
            bytes = renderSoundEffectResource(*recipe, sound.id);
            const fs::path relative = fs::path(sound.file.relativePath) / sound.file.fileName;
            writeResourceFile(
                resourcePathInside(folder, relative, "The sound \"" + sound.id + "\""),
                asText(bytes));
        } else {
            // Reached when none of the three tables knows the id. Files of earlier sounds may
            // already be written by then, but the manifest is not.
            throw SoundResourceError("The build has no way to make the sound \"" + sound.id + "\"");
        }
        // Done for all three kinds of sound, including those whose bytes are not written to a file
        // here.
        sound.file.sha256 = sha256Hex(bytes);
        // Counts two bytes per sample at 48000 samples a second: 15360 bytes after the header are
        // 7680 samples, or 0.16 s. The subtraction is unsigned, so it relies on the renderers
        // returning at least a whole header.
        sound.file.duration =
            static_cast<double>((bytes.size() - SoundEffectWAVWriter::headerSize) / 2) / 48000;
    }
    // Written last, so an error in any sound leaves this file untouched.
    writeResourceFile(resourcesDirectory / "sound-effects-manifest.json",
                      packageJSONText(encodeJSON(manifest)));
}

void buildBackgroundMusicResources(const fs::path& manifestPath,
                                   const fs::path& resourcesDirectory) {
    const std::string text = readSourceFile(manifestPath);
    JSON manifest;
    try {
        manifest = parseJSONText(text);
    } catch (const DecodingError& e) {
        throw SoundResourceError(manifestPath.string() + ": " + e.what());
    }
    const JSON* tracks =
        manifest.is_object() && manifest.contains("tracks") ? &manifest["tracks"] : nullptr;
    if (!tracks || !tracks->is_array())
        throw SoundResourceError(manifestPath.string() + ": no list of tracks");
    // Checks the object, the key and the value's type before reading, so a malformed entry ends in
    // an error naming its owner.
    auto field = [&](const JSON& object, const char* key, const std::string& owner) {
        if (!object.is_object() || !object.contains(key) || !object[key].is_string())
            throw SoundResourceError(owner + " has no text \"" + key + "\"");
        return object[key].get<std::string>();
    };

    const fs::path folder = resourcesDirectory / "Music";
    for (const JSON& track : *tracks) {
        // The id is read first, under a general owner name, because the later messages quote it.
        const std::string id = field(track, "id", "A music track");
        const std::string owner = "The music track \"" + id + "\"";
        const std::string style = field(track, "style", owner);
        // A missing "file" becomes a default JSON value, and the next call to field reports it as
        // lacking its "extension".
        const JSON file = track.is_object() && track.contains("file") ? track["file"] : JSON();
        if (!isWAVExtension(field(file, "extension", owner)))
            throw SoundResourceError(owner + " must name a .wav file: the build makes WAV loops");
        const fs::path path = resourcePathInside(folder, field(file, "relativePath", owner), owner);
        // The rendered vector is a temporary that lives until the end of this statement, which
        // keeps the view from asText valid during the write.
        writeResourceFile(path, asText(MusicLoopSynthesizer::render(style, id)));
    }
}

}  // namespace vexelo
