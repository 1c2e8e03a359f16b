#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

class PackageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("vexelo-packagefile-" + Uuid::random().uuidString());
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    fs::path m_folder;
};

TEST_F(PackageFileTest, WritesSortedPrettyJSON) {
    auto path = m_folder / "doc.json";
    writePackageJSON(path, JSON{{"zeta", 1}, {"alpha", {{"b", 2}, {"a", 1.5}}}});
    std::string text = readFileText(path);
    EXPECT_EQ(text, "{\n  \"alpha\": {\n    \"a\": 1.5,\n    \"b\": 2\n  },\n  \"zeta\": 1\n}\n");
}

TEST_F(PackageFileTest, NonFiniteWriteLeavesOldFileByteIdentical) {
    auto path = m_folder / "doc.json";
    writePackageJSON(path, JSON{{"a", 1}});
    std::string before = readFileText(path);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        JSON doc = {{"a", 2}, {"items", JSON::array({JSON{{"t", bad}}})}};
        try {
            writePackageJSON(path, doc);
            FAIL() << "written";
        } catch (const EncodingError& e) {
            EXPECT_NE(std::string(e.what()).find("items.Index 0.t"), std::string::npos) << e.what();
        }
        EXPECT_EQ(readFileText(path), before);
    }
    // No temporary file left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_folder)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(PackageFileTest, FailedRenameLeavesNoTemporary) {
    auto target = m_folder / "dir";
    fs::create_directories(target / "child");  // a non-empty folder cannot be replaced by a file
    EXPECT_THROW(writeFileAtomically(target, "x"), FileError);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_folder)) ++files;
    EXPECT_EQ(files, 1);
    EXPECT_THROW(readFileText(m_folder / "missing.json"), FileError);
    EXPECT_THROW(writeFileAtomically(m_folder / "no" / "such" / "folder.json", "x"), FileError);
}

}  // namespace
}  // namespace vexelo
