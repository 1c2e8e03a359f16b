#pragma once

// Preview players on Qt Multimedia's audio output, in the sound output module: the file's samples
// are held in memory and played through a QAudioSink on the default output device. Main thread
// only; the first player waits for the module if it is not loaded yet.

#include <filesystem>
#include <memory>

#include "Vexelo/Audio/Preview/SoundEffectPlayer.h"

namespace vexelo {

// Throws SoundEffectPlayerError when the file cannot be read or no output can play it.
std::unique_ptr<SoundEffectPlayer> makeQtSoundEffectPlayer(const std::filesystem::path& file);

}  // namespace vexelo
