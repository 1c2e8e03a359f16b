/*
 * Keeps one shared preset list in a JSON file and reconciles it three ways on each save: the
 * caller's list, the list that caller last loaded, and the file as it stands at that moment.
 * Loading decodes, forces the library scope and sorts, without taking the lock. A save must create
 * the folder, take the lock, read, merge, encode, move an undecodable file aside and only then
 * write. Nothing is remembered between calls, so the caller has to pass the returned list back as
 * the next base.
 */
#include "Vexelo/Model/TimelineAnnotationPresetLibrary.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace fs = std::filesystem;
using Preset = TimelineAnnotationPreset;
using Persistence = TimelineAnnotationPresetLibraryPersistence;

namespace {

// The JSON object on disk. One key table serves both reading and writing, so a member left out of
// it would be neither saved nor loaded.
struct LibraryDocument {
    // Any integer is accepted; the value is not looked at.
    std::int64_t version = 1;
    std::vector<Preset> presets;

    template <class Visit>
    static void codingFields(Visit&& visit) {
        visit(required("version", &LibraryDocument::version),
              required("presets", &LibraryDocument::presets));
    }
    static LibraryDocument fromJSON(const JSONReader& r) {
        return decodeFields<LibraryDocument>(r);
    }
    JSON toJSON() const { return encodeFields(*this); }
    void writeJSON(JSONTextWriter& w) const { writeFields(w, *this); }
};

// The list is taken by value, so the caller's presets keep their own scope. The merge compares
// whole presets with `!=`; without this step a difference in scope alone would count as an edit
// made in this window.
std::vector<Preset> asLibraryPresets(std::vector<Preset> presets) {
    for (Preset& p : presets) p.scope = TimelineAnnotationPresetScope::library;
    return presets;
}

// Read and decode errors pass through: load hands them to its caller, while save catches them and
// treats the file as unreadable.
std::vector<Preset> readLibraryFile(const fs::path& file) {
    LibraryDocument document = decodeJSONText<LibraryDocument>(readFileText(file));
    std::vector<Preset> presets = asLibraryPresets(std::move(document.presets));
    sortAnnotationPresetsLatestFirst(presets);
    return presets;
}

// A missing file gives false, but a lookup that fails for another reason throws. Reporting such a
// file as absent would make load return an empty library.
bool fileExists(const fs::path& file) {
    std::error_code ec;
    bool exists = fs::exists(file, ec);
    if (ec) throw FileError("Could not look for \"" + file.string() + "\": " + ec.message());
    return exists;
}

// Held while a save reads, merges and replaces the library. The lock file is never replaced,
// unlike the library file, which each save renames over.
class LibraryLock {
public:
    // Blocks until no other holder has the lock. O_CLOEXEC keeps the descriptor out of programs
    // this process starts; an inherited copy would hold the lock even after the destructor closes
    // ours.
    explicit LibraryLock(const fs::path& lockFile) {
        m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) throw FileError(failure("Could not open", lockFile));
        // A signal can interrupt the wait with EINTR, which is no failure, so the call is
        // repeated.
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            // Built before close, which may change the errno that the message reports.
            std::string message = failure("Could not lock", lockFile);
            ::close(m_fd);
            throw FileError(message);
        }
    }
    ~LibraryLock() { ::close(m_fd); }  // closing releases the lock
    // A copy would close the same descriptor a second time.
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

private:
    static std::string failure(std::string_view what, const fs::path& path) {
        return fmt::format("{} \"{}\": {}", what, path.string(), std::strerror(errno));
    }
    int m_fd = -1;
};

// A free name beside the library for a file we could not read, so its presets can still be
// recovered by hand.
fs::path unreadableLibraryPath(const fs::path& folder) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // Two unreadable files within one second share a stamp, so the second gets "-2", the next
    // "-3". The caller holds the library lock, so no other save can take the name between this
    // check and the rename.
    for (int n = 1;; ++n) {
        std::string name = n == 1
                               ? fmt::format("AnnotationPresets.unreadable-{}.json", stamp)
                               : fmt::format("AnnotationPresets.unreadable-{}-{}.json", stamp, n);
        fs::path candidate = folder / name;
        if (!fileExists(candidate)) return candidate;
    }
}

const Preset* firstWithID(const std::unordered_map<Uuid, const Preset*>& index, const Uuid& id) {
    auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

// The map points into `presets`, so that vector must outlive it and must not grow meanwhile.
// emplace ignores an id already present: the first preset with an id is the one found.
std::unordered_map<Uuid, const Preset*> indexByID(const std::vector<Preset>& presets) {
    std::unordered_map<Uuid, const Preset*> index;
    for (const Preset& p : presets) index.emplace(p.id, &p);
    return index;
}

// Example: the base is {A, B}, mine is {A, C}, the file holds {A, B, D}. A is on both sides, so
// the later copy stays; C is new here and stays; B was removed here and goes; D came from another
// window and is added. The result is A, C and D, sorted by time.
std::vector<Preset> mergedLibrary(const std::vector<Preset>& mine,
                                  const std::vector<Preset>& lastLoaded,
                                  const std::vector<Preset>& onDisk) {
    const auto mineByID = indexByID(mine), baseByID = indexByID(lastLoaded),
               diskByID = indexByID(onDisk);
    std::vector<Preset> merged;
    merged.reserve(mine.size() + onDisk.size());
    for (const Preset& m : mine) {
        const Preset* disk = firstWithID(diskByID, m.id);
        if (!disk) {
            // Gone from the file although this window saw it there: another window removed it.
            // Keep it only when it was changed here since.
            const Preset* base = firstWithID(baseByID, m.id);
            // No base entry means the preset was created here, so its absence from the file is no
            // removal.
            if (!base || *base != m) merged.push_back(m);
            continue;
        }
        // On equal times this window's copy wins.
        merged.push_back(disk->updatedAt > m.updatedAt ? *disk : m);
    }
    // A removal here wins even when another window has updated the preset since.
    for (const Preset& d : onDisk) {
        if (firstWithID(mineByID, d.id)) continue;  // merged above
        if (firstWithID(baseByID, d.id)) continue;  // removed in this window
        merged.push_back(d);                        // added by another window
    }
    sortAnnotationPresetsLatestFirst(merged);
    return merged;
}

}  // namespace

// An empty folder must be refused: joined with the file name it would give a relative path, and
// the library would land in the working directory.
fs::path Persistence::fileURL(const fs::path& libraryFolder) {
    if (libraryFolder.empty()) throw FileError("There is no application data folder.");
    return libraryFolder / fileName;
}

std::vector<Preset> Persistence::load(const fs::path& libraryFolder) {
    const fs::path file = fileURL(libraryFolder);
    if (!fileExists(file)) return {};
    return readLibraryFile(file);
}

std::vector<Preset> Persistence::save(const fs::path& libraryFolder,
                                      const std::vector<Preset>& presets,
                                      const std::vector<Preset>& lastLoaded) {
    const fs::path file = fileURL(libraryFolder);
    std::error_code ec;
    // Success is judged by `ec`, because the return value is also false when the folder already
    // exists. The folder has to come first, as the lock file is created inside it.
    fs::create_directories(libraryFolder, ec);
    if (ec)
        throw FileError("Could not create the folder \"" + libraryFolder.string() +
                        "\": " + ec.message());

    // Taken before the read and held until return, so no other save can write between our read and
    // our replace. concat changes its path in place, hence the copy of `file`.
    LibraryLock lock(fs::path(file).concat(".lock"));
    std::vector<Preset> onDisk;
    bool unreadable = false;
    // The existence check stands outside the try: if it fails, the save stops instead of treating
    // the library as unreadable.
    if (fileExists(file)) {
        try {
            onDisk = readLibraryFile(file);
        } catch (const DecodingError&) {
            unreadable = true;
        } catch (const FileError&) {
            unreadable = true;
        }
    }
    std::vector<Preset> merged =
        mergedLibrary(asLibraryPresets(presets), asLibraryPresets(lastLoaded), onDisk);
    LibraryDocument document{1, merged};
    // Encoding fails before the unreadable file is moved or anything is written.
    const std::string text = packageJSONTextOf(document);
    // The move must precede the write, which would otherwise replace the only copy of the
    // unreadable content.
    if (unreadable) {
        fs::path aside = unreadableLibraryPath(libraryFolder);
        fs::rename(file, aside, ec);
        if (ec)
            throw FileError("Could not move the unreadable library \"" + file.string() +
                            "\" aside: " + ec.message());
    }
    writeFileAtomically(file, text);
    return merged;
}

}  // namespace vexelo
