/*
 * Checks how a recording's path is traced to its package and which sidecar file a package uses.
 * The first part works on path text that the tests never create on disk, while the sidecar part
 * builds real temporary folders.
 */
#include <gtest/gtest.h>

#include "../../Support/TestMedia.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using testmedia::TemporaryFolder;
using testmedia::writeBytes;

// The nearest enclosing folder with a package extension wins, in any letter case, and the path
// itself counts. With no such folder the input comes back unchanged, trailing slash included. The
// extension must end the name, so Demo.vexelo.bak is a plain folder.
TEST(RecordingPackageLocation, PackageOfAURL) {
    struct Case {
        const char* name;
        fs::path url;
        fs::path expected;
    };
    const Case cases[] = {
        {"movie in a legacy package of any case", "/Users/a/Demo.Kelvar/recording.mov",
         "/Users/a/Demo.Kelvar"},
        {"the package itself, existing or not", "/nowhere/Demo.vexelo", "/nowhere/Demo.vexelo"},
        {"upper-case extension", "/x/Demo.VEXELO/recording.mov", "/x/Demo.VEXELO"},
        {"segment movie deep inside", "/x/Demo.vexelo/assets/media/segment-1.mov",
         "/x/Demo.vexelo"},
        {"nearest of nested packages", "/x/A.vexelo/B.vexelo/recording.mov",
         "/x/A.vexelo/B.vexelo"},
        {"movie in a plain folder", "/x/Movies/recording.mov", "/x/Movies/recording.mov"},
        {"movie in the root", "/recording.mov", "/recording.mov"},
        {"a package with a trailing slash", "/x/Demo.vexelo/", "/x/Demo.vexelo/"},
        {"extension only in the middle", "/x/Demo.vexelo.bak/recording.mov",
         "/x/Demo.vexelo.bak/recording.mov"},
        {"relative movie in no package", "recording.mov", "recording.mov"},
        {"relative movie in a package", "Demo.vexelo/recording.mov", "Demo.vexelo"},
    };
    for (const auto& c : cases) EXPECT_EQ(recordingPackageURL(c.url), c.expected) << c.name;
}

TEST(RecordingPackageLocation, ExtensionsDisplayList) {
    EXPECT_EQ(packageExtensionsDisplayList(), ".vexelo or .kelvar");
}

// The current name is preferred when it is a file, then the legacy file if present, and otherwise
// the current name again, so the result may be a path where no file exists yet.
TEST(RecordingPackageLocation, SidecarOfAPackage) {
    struct Case {
        const char* name;
        bool current, legacy;
        // Never set together with current, since both would claim the same name.
        bool currentIsFolder;
        const char* expected;
    };
    const Case cases[] = {
        {"both files: the current one", true, true, false, "session.vexelo.json"},
        {"only the legacy file", false, true, false, "session.kelvar.json"},
        {"neither: the current name", false, false, false, "session.vexelo.json"},
        {"a folder is no sidecar; the legacy file is", false, true, true, "session.kelvar.json"},
        {"a folder and nothing else: the current name", false, false, true, "session.vexelo.json"},
    };
    for (const auto& c : cases) {
        // A new folder per case, so files from an earlier case cannot sway the choice.
        TemporaryFolder package;
        if (c.current) writeBytes(package / "session.vexelo.json", "{}");
        if (c.legacy) writeBytes(package / "session.kelvar.json", "{}");
        if (c.currentIsFolder) fs::create_directory(package / "session.vexelo.json");
        EXPECT_EQ(RecordingTelemetrySidecar::resolveURL(package.path()),
                  package.path() / c.expected)
            << c.name;
    }
}

}  // namespace
}  // namespace vexelo
