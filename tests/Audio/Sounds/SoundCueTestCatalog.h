#pragma once

// A small sound-effects catalogue for cue tests: two synthesised click voices, a click sound
// that is no voice, the transition whooshes and one zoom sound, written as a manifest into a
// folder and loaded as the application would load it.

#include <filesystem>
#include <string>
#include <vector>

#include "../../Support/TestMedia.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo::cuetest {

inline JSON soundJSON(const std::string& id, const std::string& category) {
    return {{"id", id},
            {"title", "Title " + id},
            {"category", category},
            {"file",
             {{"relativePath", category},
              {"fileName", id + ".wav"},
              {"extension", "wav"},
              {"sha256", ""}}},
            {"licensing",
             {{"sourceType", "generated"},
              {"sourceCollection", "tests"},
              {"verificationStatus", "generated"}}}};
}

inline JSON soundEffectsManifestJSON() {
    JSON sounds = JSON::array();
    for (const char* id : {"vexel-click-001", "vexel-click-002", "plain-click"})
        sounds.push_back(soundJSON(id, "click"));
    for (const char* id : {"vexel-whoosh-soft", "vexel-whoosh-slide", "vexel-whoosh-shimmer",
                           "vexel-whoosh-whip", "vexel-whoosh-deep"})
        sounds.push_back(soundJSON(id, "transition"));
    sounds.push_back(soundJSON("tavik-open-003", "zoom"));
    return {{"schemaVersion", 1},
            {"catalogName", "Cue tests"},
            {"categories",
             {{{"id", "click"}, {"label", "Clicks"}, {"defaultSoundID", "vexel-click-002"}},
              {{"id", "transition"}, {"label", "Transitions"}}}},
            {"sounds", sounds}};
}

// The catalogue read from a manifest in `folder` (its "SoundEffects" subfolder).
inline SoundEffectsCatalog loadCueTestCatalog(const std::filesystem::path& folder) {
    testmedia::writeBytes(folder / "SoundEffects" / "sound-effects-manifest.json",
                          soundEffectsManifestJSON().dump());
    return SoundEffectsCatalog::load(folder);
}

inline Uuid cueTestID(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return *Uuid::fromString(text);
}

}  // namespace vexelo::cuetest
