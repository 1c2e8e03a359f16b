/*
 * Follows an export's dimensions from the source stream to the encoder. A stream's stored size is
 * first turned by its display rotation, a preset and an aspect ratio then give a nominal canvas
 * size, and that is finally cut to even whole pixels. The nominal size may be fractional; rounding
 * and the upper limit belong to evenPixelCount alone. Tables of inputs and results cover each step
 * separately, and a written movie checks the rotation read from a real file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ExportSetupTestSupport.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo::export_setup_tests {
namespace {

using P = TimelineExportResolutionPreset;

TEST(ExportOutputSize, EachPresetGivesItsNominalSize) {
    struct Row {
        const char* name;
        P preset;
        double sourceWidth, sourceHeight, aspect;
        std::optional<int> customWidth, customHeight;
        double width, height;
    };
    // The source preset enlarges one side until the aspect fits: 1920 x 1080 at 1:1 becomes 1920 x
    // 1920, and 1 x 1 is first raised to 2 x 2, then widened to 4 x 2 for aspect 2. In the aspect
    // presets the named number is the shorter side: 1080 * 4/3 = 1440 wide, or 1080 / (9/16) =
    // 1920 high. Custom sides below 16 or absent become 16, and custom and fixed sizes ignore the
    // aspect.
    const Row rows[] = {
        {"source, same aspect", P::source, 1920, 1080, 16.0 / 9, {}, {}, 1920, 1080},
        {"source, square keeps the height", P::source, 1920, 1080, 1, {}, {}, 1920, 1920},
        {"source, portrait keeps the width",
         P::source,
         1920,
         1080,
         9.0 / 16,
         {},
         {},
         1920,
         1920 * 16.0 / 9},
        {"source, 1 x 1 counts as 2 x 2", P::source, 1, 1, 2, {}, {}, 4, 2},
        {"source, aspect below 0.1 uses 0.1", P::source, 100, 100, 0.01, {}, {}, 100, 1000},
        {"aspect1080p 4:3", P::aspect1080p, 0, 0, 4.0 / 3, {}, {}, 1440, 1080},
        {"aspect1080p 9:16", P::aspect1080p, 0, 0, 9.0 / 16, {}, {}, 1080, 1920},
        {"aspect1080p 0.05 uses 0.1", P::aspect1080p, 0, 0, 0.05, {}, {}, 1080, 10800},
        {"aspect720p square", P::aspect720p, 0, 0, 1, {}, {}, 720, 720},
        {"aspect1440p 16:9", P::aspect1440p, 0, 0, 16.0 / 9, {}, {}, 2560, 1440},
        {"aspect2160p 16:9", P::aspect2160p, 0, 0, 16.0 / 9, {}, {}, 3840, 2160},
        {"custom below 16 and absent", P::custom, 0, 0, 1, 8, {}, 16, 16},
        {"custom as given", P::custom, 0, 0, 3, 1280, 720, 1280, 720},
        {"fixed 1920x1080 ignores aspect", P::fixed1920x1080, 0, 0, 0.5, {}, {}, 1920, 1080},
        {"fixed 1280x720", P::fixed1280x720, 0, 0, 3, {}, {}, 1280, 720},
        {"fixed 1080x1920", P::fixed1080x1920, 0, 0, 3, {}, {}, 1080, 1920},
        {"fixed 720x1280", P::fixed720x1280, 0, 0, 3, {}, {}, 720, 1280},
        {"fixed 1440x1080", P::fixed1440x1080, 0, 0, 0.2, {}, {}, 1440, 1080},
        {"fixed 1080x1080", P::fixed1080x1080, 0, 0, 5, {}, {}, 1080, 1080},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineExportSettings settings;
        settings.resolutionPreset = row.preset;
        settings.customWidth = row.customWidth;
        settings.customHeight = row.customHeight;
        const CanvasSize size =
            TimelineExporter::outputSize(settings, row.sourceWidth, row.sourceHeight, row.aspect);
        // The tolerance absorbs floating-point error only; a size such as 1920 * 16/9 = 3413.33
        // must arrive here unrounded.
        EXPECT_NEAR(size.width, row.width, 1e-9);
        EXPECT_NEAR(size.height, row.height, 1e-9);
    }
}

TEST(ExportOutputSize, PixelCountsAreEvenAtLeastTwoAndNeverFromNonFiniteOrHugeValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double value;
        std::optional<int> expected;
    };
    // Values are rounded down to an even number, so 3413.33 gives 3412, and small or negative ones
    // are raised to 2. The limit applies before rounding: 16385 is refused although its even value
    // would be 16384. Negative infinity is refused while -50 gives 2, so the finite check has to
    // come before the raising.
    const Row rows[] = {
        {1920, 1920},
        {1920 * 16.0 / 9, 3412},
        {1279, 1278},
        {721, 720},
        {2.5, 2},
        {1, 2},
        {0.2, 2},
        {-50, 2},
        {16384, 16384},
        {16385, std::nullopt},
        {1e12, std::nullopt},
        {nan, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TimelineExporter::evenPixelCount(row.value), row.expected) << row.value;
}

TEST(ExportOutputSize, OrientedSizeTurnsWithTheDisplayRotation) {
    struct Row {
        double rotation;
        double width, height;
    };
    // Angles outside 0 to 360 count too: 450 is 90 after a full turn, and -90 swaps the sides just
    // as 270 does.
    const Row rows[] = {{0, 1920, 1080},   {90, 1080, 1920},  {-90, 1080, 1920},
                        {180, 1920, 1080}, {270, 1080, 1920}, {450, 1080, 1920}};
    for (const Row& row : rows) {
        MediaVideoStreamInfo stream;
        stream.width = 1920;
        stream.height = 1080;
        stream.rotationDegrees = row.rotation;
        // Compared exactly, so a quarter turn must not leave traces of an inexact sine or cosine
        // in the size.
        EXPECT_EQ(TimelineExporter::orientedNaturalSize(stream),
                  (CanvasSize{row.width, row.height}))
            << row.rotation;
    }
    // Other angles give the box around the turned picture. With height 0 only the width
    // contributes, so a line of 100 at 45 degrees spans 100 / sqrt(2), about 70.71, both ways.
    MediaVideoStreamInfo tilted;
    tilted.width = 100;
    tilted.height = 0;
    tilted.rotationDegrees = 45;
    const CanvasSize box = TimelineExporter::orientedNaturalSize(tilted);
    EXPECT_NEAR(box.width, 100 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(box.height, 100 / std::sqrt(2.0), 1e-9);
}

TEST(ExportOutputSize, OrientedSizeOfAMovieFile) {
    ScratchPackage package;
    test_movies::MovieRecipe portrait;
    portrait.width = 64;
    portrait.height = 48;
    portrait.frames = 3;
    // Stored as 64 x 48 and shown turned by a quarter, so the path overload must read the rotation
    // as well as the size to report 48 x 64.
    portrait.displayRotation = 90;
    package.writeMovie("portrait.mov", portrait);
    EXPECT_EQ(TimelineExporter::orientedNaturalSize(package / "portrait.mov"),
              (CanvasSize{48, 64}));

    package.writeText("notes.txt", "not a movie");
    // The file exists but holds plain text, so the error must come from reading it as media; no
    // default size is returned.
    EXPECT_THROW(TimelineExporter::orientedNaturalSize(package / "notes.txt"), MediaFileError);
}

}  // namespace
}  // namespace vexelo::export_setup_tests
