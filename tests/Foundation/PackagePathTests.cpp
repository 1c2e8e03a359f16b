/*
 * Checks how a relative path inside a package folder becomes a real path or an open descriptor,
 * and how file paths are brought to a standard form. The package tests build a small tree under
 * the temporary directory, with a package folder and a sibling folder outside it, and plant links
 * in the package. Resolving is tested first, then opening, since a path that resolved well may
 * lead elsewhere by the time a file is created. Random folder names keep runs side by side from
 * sharing a tree.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

TEST(PackagePath, ResolvesInsideAndRefusesEscapes) {
    fs::path root =
        fs::temp_directory_path() / ("vexelo-pkg-" + Uuid::random().uuidString()) / "Demo.vexelo";
    fs::path outside = root.parent_path() / "outside";
    fs::create_directories(root / "assets" / "media");
    fs::create_directories(outside);
    fs::create_symlink(outside, root / "assets" / "escape");
    // A relative link target is read from the folder holding the link, so "media" here means
    // assets/media.
    fs::create_symlink("media", root / "assets" / "inner");

    // The file does not exist, yet the path resolves. The expected value starts from the canonical
    // root because the temporary directory may itself be reached through a link.
    EXPECT_EQ(resolvePackagePath(root, "assets/recording.mov"),
              fs::canonical(root) / "assets" / "recording.mov");
    EXPECT_EQ(resolvePackagePath(root, "./assets//media/a.mov"),
              fs::canonical(root) / "assets" / "media" / "a.mov");
    // A link that stays inside is fine.
    EXPECT_EQ(resolvePackagePath(root, "assets/inner/b.mov"),
              fs::canonical(root) / "assets" / "media" / "b.mov");

    for (const char* bad : {"", "/etc/passwd", "../outside/x", "assets/../../outside/x",
                            "assets/..", "assets/escape/x.mov", "assets/escape", ".", "./"}) {
        EXPECT_THROW(resolvePackagePath(root, bad), PackagePathError) << bad;
    }
    // The explicit length of 3 keeps the zero byte and the "b" in the view; built from the bare
    // literal, it would end after "a" and name an ordinary file.
    EXPECT_THROW(resolvePackagePath(root, std::string_view("a\0b", 3)), PackagePathError);
    fs::remove_all(root.parent_path());
}

class PackageFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_top = fs::temp_directory_path() / ("vexelo-pkg-" + Uuid::random().uuidString());
        m_root = m_top / "Demo.vexelo";
        m_outside = m_top / "outside";
        fs::create_directories(m_root / "assets" / "media");
        fs::create_directories(m_outside);
    }
    void TearDown() override { fs::remove_all(m_top); }
    fs::path m_top, m_root, m_outside;
};

TEST_F(PackageFolderTest, LinksWhoseTargetLiesOutsideAreRefusedDanglingOrNot) {
    fs::create_symlink(m_outside / "missing", m_root / "assets" / "dangling");
    // Read from assets/media, the three steps up pass assets and Demo.vexelo and end at m_top, so
    // the target is m_top/outside/missing.
    fs::create_symlink("../../../outside/missing", m_root / "assets" / "media" / "relative");
    fs::create_symlink("new.mov", m_root / "assets" / "media" / "later.mov");
    fs::create_symlink(m_root / "assets" / "media", m_root / "absoluteInside");
    for (const char* bad : {"assets/dangling", "assets/dangling/x.mov", "assets/media/relative"})
        EXPECT_THROW(resolvePackagePath(m_root, bad), PackagePathError) << bad;
    const fs::path media = fs::canonical(m_root) / "assets" / "media";
    // A dangling link inside leads to where the file would be made.
    EXPECT_EQ(resolvePackagePath(m_root, "assets/media/later.mov"), media / "new.mov");
    EXPECT_EQ(resolvePackagePath(m_root, "absoluteInside/a.mov"), media / "a.mov");
}

using BeneathOpener = std::function<FileDescriptor(const fs::path&, std::string_view, int)>;

const std::pair<const char*, BeneathOpener> openers[] = {
    {"openPackageFile", [](const fs::path& root, std::string_view relative,
                           int flags) { return openPackageFile(root, relative, flags); }},
    {"component walk",
     [](const fs::path& root, std::string_view relative, int flags) {
         FileDescriptor folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
         FileDescriptor fd =
             openBeneathFollowingNoLinks(folder.get(), fs::path(relative), flags, 0666);
         // A link met on the walk shows up as ELOOP in errno. It is turned into the exception
         // openPackageFile throws, so one set of expectations serves both openers.
         if (!fd.valid() && errno == ELOOP) throw PackagePathError("a link");
         return fd;
     }},
};

TEST_F(PackageFolderTest, FilesAreCreatedBeneathThePackageEvenIfAFolderBecomesALink) {
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        FileDescriptor made = open(m_root, "assets/media/a.mov", O_WRONLY | O_CREAT | O_EXCL);
        ASSERT_TRUE(made.valid());
        EXPECT_TRUE(fs::is_regular_file(m_root / "assets" / "media" / "a.mov"));
        // O_EXCL fails on an existing file, so a.mov has to go before the next opener creates it
        // again.
        fs::remove(m_root / "assets" / "media" / "a.mov");

        // Checked, then the folder is swapped for a link out before the file is created.
        resolvePackagePath(m_root, "assets/media/b.mov");
        fs::rename(m_root / "assets" / "media", m_root / "assets" / "kept");
        fs::create_symlink(m_outside, m_root / "assets" / "media");
        EXPECT_THROW(open(m_root, "assets/media/b.mov", O_WRONLY | O_CREAT | O_EXCL),
                     PackagePathError);
        // The exception alone would not show that nothing was created outside before it was
        // thrown.
        EXPECT_TRUE(fs::is_empty(m_outside));
        // Removes the link, not the folder it points to; the real folder then returns, so the next
        // opener starts from the same tree.
        fs::remove(m_root / "assets" / "media");
        fs::rename(m_root / "assets" / "kept", m_root / "assets" / "media");
    }
    EXPECT_THROW(openPackageFile(m_root, "../outside/x", O_WRONLY | O_CREAT), PackagePathError);
    // This path stays inside the package; the missing folder is what fails the open, hence
    // FileError.
    EXPECT_THROW(openPackageFile(m_root, "assets/missing/x", O_RDONLY), FileError);
}

TEST(StandardizedFileURL, IsAbsoluteFoldedAndWithoutATrailingSeparator) {
    const fs::path here = fs::current_path();
    const std::vector<std::pair<fs::path, fs::path>> cases = {
        {"/tmp/Demo.vexelo", "/tmp/Demo.vexelo"},
        {"/tmp/Demo.vexelo/", "/tmp/Demo.vexelo"},
        {"/tmp/./Demo.vexelo", "/tmp/Demo.vexelo"},
        {"/tmp/x/../Demo.vexelo/.", "/tmp/Demo.vexelo"},
        {"/tmp//Talks///Demo.vexelo//", "/tmp/Talks/Demo.vexelo"},
        {"/", "/"},
        {"/..", "/"},
        {"", ""},
        {"Demo.vexelo", here / "Demo.vexelo"},
        {"./a/../Demo.vexelo/", here / "Demo.vexelo"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(standardizedFileURL(given), expected) << given;
}

}  // namespace
}  // namespace vexelo
