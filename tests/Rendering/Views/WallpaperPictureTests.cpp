/*
 * Runs the picture program as a separate process and checks what it leaves on disk. Its output is
 * matched against the wallpaper presets, then two bad calls are checked for their exit code.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QProcess>
#include <filesystem>
#include <set>

#include "Vexelo/Model/TimelineWallpaperPresets.h"

namespace vexelo {
namespace wallpaper_picture_tests {

// Gives -1 when the program does not start, crashes or runs past two minutes, so none of these can
// pass for an exit code of 0 or 2.
int runPictureProgram(const QStringList& arguments) {
    QProcess program;
    program.start(QStringLiteral(VEXELO_WALLPAPER_PICTURES_PROGRAM), arguments);
    if (!program.waitForFinished(120000)) return -1;
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

TEST(WallpaperPicture, BuildStepWritesEveryPictureAndItsThumbnail) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vexelo-wallpapers-" + std::to_string(::getpid()));
    // Pictures left by an earlier process with the same id could otherwise hide a missing one.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(runPictureProgram({QString::fromStdString(folder.string()), "64", "36"}), 0);

    std::set<QByteArray> distinct;
    int pictures = 0;
    for (const auto& entry : TimelineWallpaperImagePreset::all()) {
        if (!entry.assetName) continue;
        ++pictures;
        SCOPED_TRACE(*entry.assetName);
        const QImage full(QString::fromStdString((folder / (*entry.assetName + ".jpg")).string()));
        const QImage thumb(
            QString::fromStdString((folder / (*entry.assetName + "-thumb.jpg")).string()));
        ASSERT_EQ(full.size(), QSize(64, 36));
        ASSERT_EQ(thumb.size(), QSize(132, 96));
        // QByteArray copies the pixels here, which is needed because the image is gone after this
        // turn of the loop.
        distinct.insert(QByteArray(reinterpret_cast<const char*>(full.constBits()),
                                   static_cast<int>(full.sizeInBytes())));
    }
    EXPECT_EQ(pictures, 18);
    EXPECT_EQ(distinct.size(), 18u);
    std::filesystem::remove_all(folder);

    // No arguments and a width of 0 must both be refused with code 2.
    EXPECT_EQ(runPictureProgram({}), 2);
    EXPECT_EQ(runPictureProgram({QString::fromStdString(folder.string()), "0", "10"}), 2);
}

}  // namespace wallpaper_picture_tests
}  // namespace vexelo
