#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../../Automation/Import/ImportPackageFixture.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo {
namespace animatedgradientexport {

// Mean absolute difference of the colour channels of two frames over the band of `rows` rows at
// the top, which the padding keeps clear of the recording.
double meanDifferenceInTopBand(const PixelBuffer& a, const PixelBuffer& b, int rows) {
    double sum = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c) sum += std::abs(a.row(y)[4 * x + c] - b.row(y)[4 * x + c]);
    return sum / (a.width() * rows * 3.0);
}

TEST(AnimatedGradientExport, TheExportedFrameShowsTheGradientThePreviewComposesAtItsTime) {
    importtest::PackageFixture package;
    importtest::PackageFixture::fill(package);
    TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
    project.zoomSegments = {};
    TimelineBackgroundSettings& b = project.backgroundSettings;
    b.isEnabled = true;
    b.mode = TimelineBackgroundMode::animatedGradient;
    b.gradientStops = {};
    b.gradientStart = {0.9, 0.1, 0.5, 1};
    b.gradientEnd = {0.1, 0.3, 0.9, 1};
    b.padding = 0.2;
    project.inPoint = 0.2;
    project.outPoint = 0.5;

    TimelineExportSettings settings;
    settings.container = TimelineExportContainer::mp4;
    settings.fps = TimelineExportFPS::fps30;
    settings.quality = TimelineExportQuality::high;
    const std::filesystem::path movie = package.package() / "animated.mp4";
    TimelineExporter::exportMovie(project, settings, movie);
    const std::optional<CanvasSize> size = TimelineExporter::orientedNaturalSize(movie);
    ASSERT_TRUE(size);
    const int W = int(size->width), H = int(size->height);
    AssetFrameProvider exported(movie, 30, MovieTime::invalid(), true, {W, H});
    // 0.3 s of the timeline is 0.1 s into the movie.
    const AssetFrame frame = exported.frame(MovieTime::make(3, 30));
    ASSERT_TRUE(frame.buffer);

    TimelineFrameComposer preview(project, W, H, 30);
    const int band = H / 8;
    const double sameTime = meanDifferenceInTopBand(*frame.buffer, preview.compose(0.3), band);
    // A quarter cycle on, the gradient has moved well beyond the encoder's loss.
    const double quarterOn = meanDifferenceInTopBand(*frame.buffer, preview.compose(2.8), band);
    EXPECT_LT(sameTime, 3.0);
    EXPECT_GT(quarterOn, 3 * sameTime);
}

}  // namespace animatedgradientexport
}  // namespace vexelo
