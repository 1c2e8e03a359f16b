// Makes the sound files the application ships, into the resources folder of the build:
//   VexeloSoundResources --output DIR [--sound-effects MANIFEST] [--music MANIFEST]
//                        [--stamp FILE]

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Vexelo/Audio/SoundResources/SoundResourceBuilder.h"

// Returns 0 on success, 1 when a build step throws and 2 for a wrong command line.
int main(int argc, char** argv) {
    std::filesystem::path output, soundEffects, music, stamp;
    // Takes options in pairs with their values; a repeated option keeps its last value. An option
    // without a value is not looked at here.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--output")
            output = argv[i + 1];
        else if (option == "--sound-effects")
            soundEffects = argv[i + 1];
        else if (option == "--music")
            music = argv[i + 1];
        else if (option == "--stamp")
            stamp = argv[i + 1];
        else {
            std::fprintf(stderr, "VexeloSoundResources: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // The program name plus complete pairs make argc odd, so an even count means a value is
    // missing: "--output" alone gives 2.
    if (output.empty() || argc % 2 == 0) {
        std::fprintf(stderr,
                     "usage: VexeloSoundResources --output DIR [--sound-effects MANIFEST] "
                     "[--music MANIFEST] [--stamp FILE]\n");
        return 2;
    }
    try {
        if (!soundEffects.empty()) vexelo::buildSoundEffectResources(soundEffects, output);
        if (!music.empty()) vexelo::buildBackgroundMusicResources(music, output);
        // Comes last, because an exception from either build step must skip the stamp. With no
        // manifest given, only the stamp is written.
        if (!stamp.empty()) std::ofstream(stamp) << "made\n";
    } catch (const std::exception& e) {
        std::fprintf(stderr, "VexeloSoundResources: %s\n", e.what());
        return 1;
    }
    return 0;
}
