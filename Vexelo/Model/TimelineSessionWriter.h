#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSessionDocument.h"

namespace vexelo {

// The document of an already normalised project: what the recording package rebuilds anyway
// and what still has its default value is left out. Lanes the import rebuilds (clips, zoom
// segments, annotations) are always written, so a lane the user emptied stays empty on reopen.
TimelineSessionDocument timelineSessionDocument(const TimelineProject& normalizedProject);

// The file's text for an already normalised project: pretty-printed, keys sorted at every level,
// forward slashes escaped. Throws EncodingError on a number that is not finite.
std::string timelineSessionFileText(const TimelineProject& normalizedProject);

// Normalises a copy of the project (against `musicCatalog`, see TimelineProject::normalized)
// and writes its document atomically as
// "timeline.session.json" into the copy's package folder. Throws EncodingError (a non-finite
// number, for one) or FileError (the folder is missing, the disk is full); either way the
// previous file stays as it was. Creates no folder; the caller's project is never changed.
void saveTimelineSession(const TimelineProject& project,
                         const TimelineBackgroundMusicCatalogIndex* musicCatalog);

// What a package's session file held when an editor last read or wrote it: a digest of its
// bytes, and what stat told of it then. Only a change of the bytes is a change of the project: a
// chmod, a chown or a backup that puts the same bytes back is none.
struct TimelineSessionFileVersion {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    // The times were old enough when they were seen that any later write must change them, so an
    // unchanged stat proves unchanged bytes. Times seen just after a write may be shared by a
    // second write in the same tick of the file system's clock; then the bytes are compared.
    bool settled = false;
    std::uint64_t digest = 0;

    bool operator==(const TimelineSessionFileVersion&) const = default;
};

// The package's session file as it is now, its bytes read; a link in its place counts as a file
// of its own.
TimelineSessionFileVersion timelineSessionFileVersion(const std::filesystem::path& packageFolder);

// Whether two versions hold the same bytes (both none included), whatever else differs.
bool sameTimelineSessionContent(const TimelineSessionFileVersion& a,
                                const TimelineSessionFileVersion& b);

// A save found that another editor had saved other bytes since the editor read or wrote the
// file: the file was left as it is, and the editor's project was written beside it, to `keptAs`.
// `found` is the file as the save found it: what the editor's user is asked about, and what a
// later save may replace once the user chose the editor's own version over it.
class TimelineSessionChangedOnDisk : public std::runtime_error {
public:
    TimelineSessionChangedOnDisk(std::filesystem::path keptAs, TimelineSessionFileVersion found);
    const std::filesystem::path& keptAs() const { return m_keptAs; }
    const TimelineSessionFileVersion& found() const { return m_found; }

private:
    std::filesystem::path m_keptAs;
    TimelineSessionFileVersion m_found;
};

// Saves as saveTimelineSession does, but only over the bytes the editor last read or wrote
// (`expected`), and returns the version it wrote. When another editor has saved other bytes
// since, the file is left as it is: the project goes beside it instead, to `keptAs` when given
// (this editor's copy from an earlier such save), else to a new "timeline.session.conflict.json"
// (or "-2", "-3", ...), and TimelineSessionChangedOnDisk names the copy. Saves through here take
// turns on the package folder, so two editors, in one process or two, never both pass the check.
TimelineSessionFileVersion saveTimelineSessionOver(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog,
    const TimelineSessionFileVersion& expected,
    const std::optional<std::filesystem::path>& keptAs = std::nullopt);

}  // namespace vexelo
