#pragma once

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

}  // namespace vexelo
