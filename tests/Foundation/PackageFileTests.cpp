/*
 * Checks how package files are read and written on disk. A write goes to a temporary file beside
 * the target, which then replaces it, so the tests look both at the file's content and at the
 * names left in the folder. A failed write must leave the old bytes and no temporary. Further
 * tests cover special files, the size limit on reading, clean-up of abandoned temporaries, several
 * writers at once, and file mode and owner.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own with a random name, so tests running at the same time do not
// meet. The folder is removed even when a test fails.
class PackageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder =
            fs::temp_directory_path() / ("vexelo-packagefile-" + Uuid::random().uuidString());
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    fs::path m_folder;

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(m_folder))
            found.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared. Hidden
        // files are listed too, which is how a leftover temporary is noticed.
        std::sort(found.begin(), found.end());
        return found;
    }
    void put(const fs::path& path, std::string_view text) const {
        // Writes straight to the path, with no temporary and no clean-up, so a test can lay out
        // files without setting off the code it checks.
        std::ofstream(path, std::ios::binary) << text;
    }
};

// Catches FileError only; another kind of exception goes on to the caller and fails the test.
std::string messageOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const FileError& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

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
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        JSON doc = {{"a", 2}, {"items", JSON::array({JSON{{"t", bad}}})}};
        try {
            writePackageJSON(path, doc);
            // Ends the test if the bad number was written; otherwise the unchanged file below
            // would be the only sign.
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

TEST_F(PackageFileTest, StreamedWriteMatchesTheTextAndAFailurePartWayLeavesTheOldFile) {
    auto path = m_folder / "doc.json";
    // Several pieces' worth of text, so the disk has seen some before the bad number comes.
    std::vector<double> values(40000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.25 * static_cast<double>(i);
    writePackageJSONOf(path, values);
    const std::string before = readFileText(path);
    // Proves that the text is longer than three chunks, without which the failure below might come
    // before anything reached the disk.
    EXPECT_GT(before.size(), 3 * packageFileChunkBytes);
    EXPECT_EQ(before, packageJSONTextOf(values));

    // The bad number is the last but one of 40000, so nearly all of the text has been produced
    // when the write fails.
    values[values.size() - 2] = std::numeric_limits<double>::infinity();
    try {
        writePackageJSONOf(path, values);
        FAIL() << "written";
    } catch (const EncodingError& e) {
        EXPECT_NE(std::string(e.what()).find("infinity"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFileText(path), before);
    EXPECT_EQ(names(), std::vector<std::string>{"doc.json"});
}

TEST_F(PackageFileTest, FailedRenameLeavesNoTemporary) {
    auto target = m_folder / "dir";
    fs::create_directories(target / "child");  // a non-empty folder cannot be replaced by a file
    EXPECT_THROW(writeFileAtomically(target, "x"), FileError);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_folder)) ++files;
    EXPECT_EQ(files, 1);
    EXPECT_THROW(readFileText(m_folder / "missing.json"), FileError);
    // Missing parent folders are an error and are not created.
    EXPECT_THROW(writeFileAtomically(m_folder / "no" / "such" / "folder.json", "x"), FileError);
}

TEST_F(PackageFileTest, TextThatIsNotUTF8FailsAsAnEncodingErrorNamingWhereItStands) {
    auto path = m_folder / "doc.json";
    writePackageJSON(path, JSON{{"a", 1}});
    const std::string before = readFileText(path);
    // The byte E9 followed by "." or by the end is not valid UTF-8. In the second case the key
    // itself is bad, so only its readable start is looked for in the message.
    const std::pair<JSON, std::string> cases[] = {
        {JSON{{"items", JSON::array({JSON{{"name", "caf\xE9.mov"}}})}}, "items.Index 0.name"},
        {JSON{{"names", JSON{{"caf\xE9", 1}}}}, "names.caf"},
    };
    for (const auto& [document, where] : cases) {
        try {
            writePackageJSON(path, document);
            FAIL() << "written";
        } catch (const EncodingError& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("UTF-8"), std::string::npos) << e.what();
        }
        EXPECT_EQ(readFileText(path), before);
    }
}

TEST_F(PackageFileTest, ReadsOnlyRegularFilesAndSaysWhy) {
    const fs::path fifo = m_folder / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = m_folder / "zero.json";
    fs::create_symlink("/dev/zero", zero);
    fs::create_directories(m_folder / "folder.json");
    const std::pair<fs::path, std::string> cases[] = {
        {fifo, "a FIFO"},              // would wait for a writer forever
        {zero, "a character device"},  // would read forever
        {m_folder / "folder.json", "a folder"},
    };
    for (const auto& [path, kind] : cases) {
        EXPECT_NE(messageOf([&] { readFileText(path); }).find(kind + ", not a regular file"),
                  std::string::npos)
            << path;
        // Opening alone must refuse these files as well, before a read could block or run on.
        EXPECT_THROW(openRegularFileForReading(path), FileError) << path;
    }
    // A link to a regular file is read like the file.
    put(m_folder / "real.json", "{}");
    // The link's target is relative and is resolved from the folder that holds the link.
    fs::create_symlink("real.json", m_folder / "link.json");
    EXPECT_EQ(readFileText(m_folder / "link.json"), "{}");
}

TEST_F(PackageFileTest, ReadingIsCappedAtTheLimit) {
    const fs::path path = m_folder / "big.json";
    put(path, std::string(100, 'x'));
    // The limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99.
    EXPECT_EQ(readFileText(path, 100).size(), 100u);
    EXPECT_NE(messageOf([&] { readFileText(path, 99); }).find("larger than the 99 bytes"),
              std::string::npos);
    EXPECT_EQ(readFileText(m_folder / "big.json").size(), 100u);
}

TEST_F(PackageFileTest, StaleTemporariesGoOnTheNextSaveOrOpenOfTheirFile) {
    const fs::path path = m_folder / "doc.json";
    // A temporary is named after its file: a dot, the file name, the marker and a suffix. The name
    // tells which file it belongs to, so saving doc.json leaves the one of other.json alone.
    const std::string stale = ".doc.json" + std::string(temporaryFileMarker) + "DEADBEEF";
    const std::string otherFiles = ".other.json" + std::string(temporaryFileMarker) + "DEADBEEF";
    const std::string inProgress = ".doc.json" + std::string(temporaryFileMarker) + "0BUSY000";
    for (const auto& name : {stale, otherFiles, inProgress}) put(m_folder / name, "partial");
    // A save still writing holds its temporary locked.
    const int busy = ::open((m_folder / inProgress).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    // The lock belongs to this open descriptor, not to the process, so it holds off the save below
    // even though both run in one process.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    writeFileAtomically(path, "{}");
    // Only the unlocked temporary of doc.json has gone. A dot sorts before letters, so the hidden
    // names come first.
    EXPECT_EQ(names(), (std::vector<std::string>{inProgress, otherFiles, "doc.json"}));

    // After the lock is released, both temporaries of doc.json are abandoned, and the read that
    // follows has to remove them.
    put(m_folder / stale, "partial");
    ::close(busy);  // the other save died
    EXPECT_EQ(readFileText(path), "{}");
    EXPECT_EQ(names(), (std::vector<std::string>{otherFiles, "doc.json"}));
}

// Each writer's clean-up of abandoned temporaries must never take another writer's fresh one.
TEST_F(PackageFileTest, ConcurrentWritersOfOneFileAllSucceed) {
    const fs::path path = m_folder / "shared.wav";
    for (int round = 0; round < 20; ++round) {
        // Sized before the threads start, so each writes its own element and no lock is needed.
        std::vector<std::string> failures(8);
        std::vector<std::thread> writers;
        for (std::size_t i = 0; i < failures.size(); ++i)
            writers.emplace_back([&, i] {
                failures[i] = messageOf([&] { writeFileAtomically(path, "same bytes"); });
            });
        // All threads must have ended before their results are read.
        for (auto& writer : writers) writer.join();
        for (const auto& failure : failures) ASSERT_EQ(failure, "(nothing thrown)");
        EXPECT_EQ(readFileText(path), "same bytes");
        EXPECT_EQ(names(), std::vector<std::string>{"shared.wav"});
    }
}

TEST_F(PackageFileTest, SavingKeepsTheFileModeAndNewFilesFollowTheUmask) {
    const fs::path path = m_folder / "doc.json";
    const auto modeOf = [&] {
        struct stat info {};
        // An ASSERT would not compile here, because the lambda returns a value. The mask below
        // strips the file type and keeps the permission bits.
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    };
    // A mask of 027 takes group write and all rights of others from 0666, which leaves 0640. The
    // mask applies to the whole process, so it is put back afterwards.
    const mode_t previous = ::umask(027);
    writeFileAtomically(path, "1");
    EXPECT_EQ(modeOf(), 0640u);
    ::umask(previous);
    // 0444 shows that a read-only file can still be saved: replacing it needs write permission on
    // the folder, not on the file.
    for (mode_t mode : {0600u, 0664u, 0444u}) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        writeFileAtomically(path, "2");
        EXPECT_EQ(modeOf(), mode);
        EXPECT_EQ(readFileText(path), "2");
    }
}

TEST_F(PackageFileTest, ANewFileCanBePrivateAndAnExistingOneKeepsItsOwner) {
    const fs::path path = m_folder / "config.json";
    writeFileAtomically(path, "1", 0600);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The mode asked for a new file does not change an existing one.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    writeFileAtomically(path, "2", 0600);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    // Skipping leaves the test here, after the checks of the mode have already run.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    // The replacement is a new file that belongs to whoever writes it, here root, so the old owner
    // and group have to be carried over.
    writeFileAtomically(path, "3");
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(readFileText(path), "3");
}

}  // namespace
}  // namespace vexelo
