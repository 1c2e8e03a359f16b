/*
 * Builds a preview player in steps that each throw SoundEffectPlayerError on failure: decode the
 * WAV file, fetch the sound output module, then have the module make a voice from the samples. The
 * player owns that voice and hands its calls straight to it.
 */
#include "Vexelo/Audio/Preview/QtSoundEffectPlayer.h"

#include "Vexelo/Audio/Preview/SoundEffectWAVFile.h"
#include "Vexelo/Platform/Modules/SoundOutputModule.h"

namespace vexelo {

namespace {

class QtSoundEffectPlayer final : public SoundEffectPlayer {
public:
    explicit QtSoundEffectPlayer(std::unique_ptr<SoundOutputVoice> voice)
        : m_voice(std::move(voice)) {}

    void stop() override { m_voice->stop(); }
    void setCurrentTime(double seconds) override { m_voice->setCurrentTime(seconds); }
    void setVolume(float volume) override { m_voice->setVolume(volume); }
    bool play() override { return m_voice->play(); }

private:
    std::unique_ptr<SoundOutputVoice> m_voice;
};

}  // namespace

std::unique_ptr<SoundEffectPlayer> makeQtSoundEffectPlayer(const std::filesystem::path& file) {
    const SoundEffectWAVFile wav = SoundEffectWAVFile::read(file);
    // A data chunk shorter than one frame parses to no samples and ends here too.
    if (wav.samples.empty()) throw SoundEffectPlayerError("The sound file holds no samples.");
    const SoundOutputModule* output = soundOutputModule();
    if (!output)
        throw SoundEffectPlayerError("Sound cannot be played: " + soundOutputModuleError());
    std::string error;
    // The count covers all channels: one second of 48000 Hz stereo passes 96000, not 48000.
    auto voice = output->makeVoice(wav.samples.data(), wav.samples.size(), wav.sampleRate,
                                   wav.channels, error);
    if (!voice) throw SoundEffectPlayerError(error);
    return std::make_unique<QtSoundEffectPlayer>(std::move(voice));
}

}  // namespace vexelo
