#pragma once

// The build step that makes the sound files the application ships: every sound-effect and
// music file its manifests list is synthesised here, so no recorded audio is needed.

#include <filesystem>
#include <stdexcept>

namespace vexelo {

class SoundResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the sound-effects manifest to the root of `resourcesDirectory`, with the digest and
// length of every sound filled in, and under "SoundEffects" the file of every sound that is not
// one of the voices generated at run time. Fails with SoundResourceError when the manifest does
// not decode, breaks its invariants, or names a sound the build cannot make.
void buildSoundEffectResources(const std::filesystem::path& manifestPath,
                               const std::filesystem::path& resourcesDirectory);

// Writes under "Music" in `resourcesDirectory` the loop of every track of the music manifest,
// at the track's relative path. Fails with SoundResourceError when the
// manifest cannot be read, a track's path leaves the folder, or a track names a format other
// than WAV.
void buildBackgroundMusicResources(const std::filesystem::path& manifestPath,
                                   const std::filesystem::path& resourcesDirectory);

}  // namespace vexelo
