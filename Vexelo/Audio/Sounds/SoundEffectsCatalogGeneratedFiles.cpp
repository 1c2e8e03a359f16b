// The synthesised sounds' files in the caches folder, made on first use and reused after.

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

#include "Vexelo/Audio/Sounds/GeneratedClickSounds.h"
#include "Vexelo/Audio/Sounds/GeneratedTransitionSounds.h"
#include "Vexelo/Audio/Sounds/SoundEffectWAVWriter.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

// Bumped whenever the synthesis changes, so old cached renders are never picked up.
constexpr std::string_view generatedClickFileSuffix = "-v4.wav";
// Versioned apart from the click suffix, so a change to one kind of synthesis leaves the cached
// files of the other kind in use.
constexpr std::string_view generatedWhooshFileSuffix = "-v1.wav";

// Only the tilde is rewritten: "tap~2" becomes "tap-var2-v4.wav". The rest of the id is kept, so
// each suffix form of a voice gets a cache file of its own.
std::string generatedClickFileName(std::string_view id) {
    std::string name;
    for (char c : id) {
        if (c == '~')
            name += "-var";
        else
            name += c;
    }
    return name + std::string(generatedClickFileSuffix);
}

// A cached render is used only when it still reads as the file we would write: the header of
// `sampleCount` samples and exactly that much data. Anything else is rendered again.
bool generatedFileReads(const fs::path& path, std::size_t sampleCount) {
    // The error_code overloads make a missing or unreadable path an ordinary false here instead of
    // an exception.
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    const auto size = fs::file_size(path, error);
    // Each sample takes two bytes, so 1000 samples must give exactly headerSize + 2000 bytes. A
    // truncated file fails here before it is opened.
    if (error || size != SoundEffectWAVWriter::headerSize + 2 * sampleCount) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> header(SoundEffectWAVWriter::headerSize);
    if (!in.read(reinterpret_cast<char*>(header.data()),
                 static_cast<std::streamsize>(header.size())))
        return false;
    return header == SoundEffectWAVWriter::header(sampleCount);
}

// The lambda runs only when the cached file is rejected, and before this function returns, so
// callers may capture their locals by reference. Both generators pass the same sample count that
// their render is expected to produce; if the two differed, the cache check would fail on each
// call and the sound would be rendered again.
template <class Render>
std::optional<fs::path> generatedSoundFile(const std::string& fileName, std::size_t sampleCount,
                                           Render&& render) {
    try {
        const fs::path path = SoundEffectsCatalog::generatedSoundsFolder() / fileName;
        if (generatedFileReads(path, sampleCount)) return path;
        const std::vector<std::uint8_t> bytes = render();
        writeFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return path;
    } catch (const std::exception&) {
        // No caches folder or no write: the sound simply has no file.
        return std::nullopt;
    }
}

}  // namespace

fs::path SoundEffectsCatalog::generatedSoundsFolder() {
    const fs::path caches = applicationCachesDirectory();
    // An empty path joined with "SoundEffects" would be a relative folder under the working
    // directory. The exception ends up in generatedSoundFile, which turns it into "no file".
    if (caches.empty())
        throw fs::filesystem_error("No caches folder",
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    const fs::path folder = caches / "SoundEffects";
    fs::create_directories(folder);
    return folder;
}

std::optional<fs::path> SoundEffectsCatalog::generateClickFile(std::string_view id) {
    const auto parsed = GeneratedClickSounds::parseID(id);
    const GeneratedClickSounds::ClickVoice* voice = GeneratedClickSounds::voice(parsed.baseID);
    // The voice is looked up by the base id, without suffixes, and variants 0 to 3 are accepted; 4
    // gives no file.
    if (!voice || parsed.variant < 0 || parsed.variant > 3) return std::nullopt;
    return generatedSoundFile(generatedClickFileName(id), GeneratedClickSounds::sampleCount, [&] {
        // The phase shapes the voice first and the variant then alters that result. The render
        // receives the full id, not the base id.
        auto shaped = GeneratedClickSounds::applyVariant(
            GeneratedClickSounds::applyPhase(*voice, parsed.phase), parsed.variant);
        return GeneratedClickSounds::render(shaped, id);
    });
}

std::optional<fs::path> SoundEffectsCatalog::generateWhooshFile(std::string_view id) {
    const GeneratedTransitionSounds::WhooshVoice* voice = GeneratedTransitionSounds::voice(id);
    if (!voice) return std::nullopt;
    return generatedSoundFile(std::string(id) + std::string(generatedWhooshFileSuffix),
                              GeneratedTransitionSounds::sampleCount(*voice),
                              [&] { return GeneratedTransitionSounds::render(*voice, id); });
}

void SoundEffectsCatalog::renderGeneratedFiles(const SoundEffectsCatalog& catalog) {
    // Called for its side effect of making the file; the returned path is dropped.
    for (const SoundEffectTrack& track : catalog.allTracks()) fileURL(track);
}

}  // namespace vexelo
