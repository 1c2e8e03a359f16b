/*
 * Tries each feature that depends on a loadable module in a program that has none beside it, and
 * checks how it fails or falls back. The list of mapped libraries is checked before the first
 * attempt and again after the last, so the order of the steps matters. In between, text
 * recognition, speech, segmentation and sound must throw their own error types with a fixed
 * opening phrase, while the image kernels must still give a result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Vexelo/Audio/Preview/QtSoundEffectPlayer.h"
#include "Vexelo/Platform/Modules/SoundOutputModule.h"
#include "Vexelo/Platform/Modules/VisionModule.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"
#include "Vexelo/Subtitles/Transcription/SpeechToTextEngine.h"
#include "Vexelo/Webcam/Preview/PreviewWebcamPixels.h"
#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"

namespace vexelo {
namespace missing_modules_tests {

// Whether a library whose file name holds `name` is mapped into this process.
bool mapped(const std::string& name) {
    // Linux lists every mapping of the process here, with the path of the file behind it, so a
    // loaded library shows up whichever code loaded it.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

// These are parts of file names, matched anywhere in a line, so version suffixes don't matter and
// "libopencv_" covers each OpenCV library with that prefix.
const std::vector<std::string> moduleLibraries = {"libopencv_", "libtesseract", "liblept",
                                                  "libpocketsphinx", "libQt6Multimedia"};

// Values wrap at 256: in a picture 40 wide, x = 39 gives 273, stored as 17. The sharp steps this
// makes give the blur something to change.
PixelBuffer gradient(int width, int height) {
    PixelBuffer picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>((x * y) & 0xFF);
            p[3] = 255;
        }
    return picture;
}

// This program opens its modules as Vexelo does, but sits where there are none: each feature
// says it cannot run (or, for the image kernels, uses its own loops), and nothing crashes.
TEST(MissingModules, EachFeatureSaysWhyAndNoneOfTheirLibrariesLoads) {
    // A library already mapped here would make the same check at the end meaningless, so the test
    // stops at once.
    for (const std::string& library : moduleLibraries)
        ASSERT_FALSE(mapped(library)) << library << " loaded at the start";

    EXPECT_EQ(visionModule(), nullptr);
    // The error text is read after the attempt to open the module above.
    EXPECT_NE(visionModuleError().find("libvexelo-vision.so cannot be loaded"), std::string::npos)
        << visionModuleError();

    try {
        FrameTextRecognizer recognizer;
        ADD_FAILURE() << "text recognition started without its module";
    } catch (const FrameTextRecognitionError& error) {
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // begins with this phrase. The reason that follows is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Text recognition is unavailable: ", 0), 0u)
            << error.what();
    }

    const SpeechToTextModel model = SpeechToTextModel::installedUSEnglish();
    // Without an installed acoustic model this step is skipped, since the engine could then fail
    // for a reason other than the module.
    if (std::filesystem::exists(model.acousticModel)) {
        try {
            SpeechToTextEngine engine(model);
            ADD_FAILURE() << "speech recognition started without its module";
        } catch (const SpeechToTextEngineError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("Speech recognition is unavailable: ", 0), 0u)
                << error.what();
        }
    }

    // A null request skips the step. When there is one, the failure is expected from perform(),
    // not from making the request.
    if (auto request = makePersonSegmentationRequest(PersonSegmentationQualityLevel::balanced)) {
        try {
            request->perform(gradient(64, 48));
            ADD_FAILURE() << "a person was segmented without the module";
        } catch (const PersonSegmentationError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("Background removal is unavailable: ", 0), 0u)
                << error.what();
        }
    }

    // The kernels fall back on their own loops, which give what those loops give when asked.
    const PixelBuffer picture = gradient(40, 30);
    const PixelBuffer ownBlur = gaussianBlurred(picture, 2.5, ImageOperationKernel::ownLoops);
    // Asks for the OpenCV kernel by name, so equality with ownBlur shows that the fallback took
    // over.
    const PixelBuffer fallbackBlur = gaussianBlurred(picture, 2.5, ImageOperationKernel::openCV);
    ASSERT_FALSE(fallbackBlur.isEmpty());
    // Compares 4 * 40 = 160 bytes a row, the pixels alone, whatever the distance between rows.
    for (int y = 0; y < picture.height(); ++y)
        ASSERT_TRUE(
            std::equal(ownBlur.row(y), ownBlur.row(y) + 4 * picture.width(), fallbackBlur.row(y)))
            << "row " << y;
    ImagePlane plane(20, 10, 0.0f);
    // Counted row by row, 105 = 5 * 20 + 5. A single bright point spreads out into the shape of
    // the scaling kernel.
    plane.values[105] = 1.0f;
    EXPECT_EQ(lanczosScaled(plane, 40, 20, ImageOperationKernel::openCV).values,
              lanczosScaled(plane, 40, 20, ImageOperationKernel::ownLoops).values);
    // The camera preview copies the frame unframed, as when a buffer cannot be made.
    EXPECT_FALSE(scaledPixelBuffer(picture, {20, 15}));

    // The process id keeps test programs running side by side from sharing one file.
    const std::filesystem::path wav = std::filesystem::temp_directory_path() /
                                      ("missing-modules-" + std::to_string(::getpid()) + ".wav");
    {
        // 16-bit mono PCM, four samples.
        std::ofstream out(wav, std::ios::binary);
        const unsigned char header[] = {
            'R', 'I', 'F', 'F', 44, 0, 0,    0,    'W', 'A', 'V', 'E',  'f', 'm', 't', ' ', 16, 0,
            0,   0,   1,   0,   1,  0, 0x80, 0xBB, 0,   0,   0,   0x77, 1,   0,   2,   0,   16, 0,
            'd', 'a', 't', 'a', 8,  0, 0,    0,    0,   16,  0,   32,   0,   16,  0,   0};
        // The stream closes at the end of this block, so the bytes are in the file before a player
        // is asked to open it.
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    try {
        makeQtSoundEffectPlayer(wav);
        ADD_FAILURE() << "a player was made without the sound output module";
    } catch (const SoundEffectPlayerError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Sound cannot be played: ", 0), 0u)
            << error.what();
    }
    std::filesystem::remove(wav);
    EXPECT_EQ(soundOutputModule(), nullptr);

    // By now every feature above has had its chance to load something. EXPECT goes on after a
    // failure, so each stray library is named.
    for (const std::string& library : moduleLibraries)
        EXPECT_FALSE(mapped(library)) << library << " loaded without its module";
}

}  // namespace missing_modules_tests
}  // namespace vexelo
