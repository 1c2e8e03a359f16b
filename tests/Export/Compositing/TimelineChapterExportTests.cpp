/*
 * Checks how timeline chapters become the chapters of an exported movie. movieChapters shifts and
 * clips them to the exported range, then metadataText and descriptionText turn the result into an
 * FFMETADATA document and a readable list. write goes the whole way and leaves both texts as files
 * beside the movie. The placement and text tests compare plain values, while the ChapterFolder
 * tests work in a temporary folder and check what lands on disk, once by reading the metadata back
 * through libavformat.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "Vexelo/Export/Compositing/TimelineChapterExport.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineSuggestions.h"

namespace vexelo {
namespace chapter_export_tests {

namespace fs = std::filesystem;
using namespace TimelineChapterExport;

TimelineChapter chapterAt(double start, std::string title) {
    TimelineChapter c;
    c.start = start;
    c.title = std::move(title);
    return c;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ChapterFolder : public ::testing::Test {
protected:
    // The process id and test name keep tests that run at the same time out of each other's
    // folders. Clearing the folder first matters because a process id can come round again and
    // leftovers would spoil checks such as is_empty.
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("vexelo-chapters-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // Full owner rights are given back first, since entries cannot be removed from a folder that
    // lacks write permission. The error_code overloads keep a failed cleanup from throwing out of
    // the teardown.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

// Seconds are cut, not rounded, and the hour field appears from 3600 on: 7265 is 2 * 3600 + 1 * 60
// + 5, so 2:01:05. Infinity comes out as 277777777:46:40, which is exactly 1e12 seconds, so the
// value is capped before it is split into fields.
TEST(ChapterClockText, MinutesBelowAnHourHoursFromThere) {
    const struct {
        const char* name;
        double seconds;
        const char* text;
    } rows[] = {
        {"zero", 0, "0:00"},
        {"fraction is dropped", 3599.9, "59:59"},
        {"one hour", 3600, "1:00:00"},
        {"two hours", 7265, "2:01:05"},
        {"negative counts as zero", -12, "0:00"},
        {"NaN counts as zero", std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {"infinity stays printable", std::numeric_limits<double>::infinity(), "277777777:46:40"},
    };
    for (const auto& row : rows) EXPECT_EQ(clockText(row.seconds), row.text) << row.name;
}

TEST(ChapterMetadataEscaping, SpecialCharactersGoBehindABackslash) {
    EXPECT_EQ(escapedMetadataValue("a=b;c#d\\e"), "a\\=b\\;c\\#d\\\\e");
    // A line break stays in the value with a backslash put before it; it is not turned into the
    // letter n. In the expected literal, "\\\n" is one backslash followed by a real newline.
    EXPECT_EQ(escapedMetadataValue("two\nlines\r"), "two\\\nlines\\\r");
    EXPECT_EQ(escapedMetadataValue("plain: ünïcode"), "plain: ünïcode");
}

TEST_F(ChapterFolder, WorkedExampleBesideTheMovie) {
    // Setup is listed before Intro on purpose, so the expected texts also prove the sorting by
    // start. Intro ends where Setup starts, at 1000 ms, and Setup ends with the range, at 2000 ms.
    const std::vector<TimelineChapter> chapters = {chapterAt(1, "Setup"), chapterAt(0, "Intro")};
    const auto artifacts = write(chapters, folder / "Demo.mov", {0, 2});
    ASSERT_TRUE(artifacts);
    EXPECT_EQ(artifacts->descriptionURL, folder / "Demo.chapters.txt");
    EXPECT_EQ(artifacts->metadataURL, folder / "Demo.ffmetadata");
    EXPECT_EQ(fileText(artifacts->descriptionURL), "0:00 Intro\n0:01 Setup\n");
    EXPECT_EQ(fileText(artifacts->metadataURL),
              ";FFMETADATA1\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Intro\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Setup\n");
}

TEST(ChapterPlacement, ChaptersFollowTheExportedRange) {
    const std::vector<TimelineChapter> chapters = {
        chapterAt(0, "Before"),
        chapterAt(4, "Running at start"),
        chapterAt(12, "Inside"),
        chapterAt(12, "Same start"),
        chapterAt(30, "Last inside"),
        chapterAt(45, "After"),
        chapterAt(std::numeric_limits<double>::quiet_NaN(), "No time"),
    };
    // Movie time is timeline time minus 10. "Before" is dropped because the chapter at 4 has
    // replaced it by the time the range opens; that one is still running at 10, so it is moved to
    // 0. 12 becomes 2, 30 becomes 20, and the last chapter ends at 40 - 10 = 30. The chapters at
    // 45 and at NaN are left out.
    const std::vector<MovieChapter> placed = movieChapters(chapters, {10, 40});
    const std::vector<MovieChapter> expected = {
        {0, 2, "Running at start"},
        {2, 2, "Inside"},
        {2, 20, "Same start"},
        {20, 30, "Last inside"},
    };
    EXPECT_EQ(placed, expected);

    // Equal starts keep their input order, and the first still lasts a millisecond.
    const std::string metadata = metadataText(placed);
    // placed itself keeps "Inside" at zero length, from 2 to 2. The extra millisecond is added
    // when the metadata text is made, so END is 2001 there.
    EXPECT_NE(metadata.find("START=2000\nEND=2001\ntitle=Inside\n"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("START=20000\nEND=30000\ntitle=Last inside\n"), std::string::npos)
        << "the last chapter ends at the movie's end";
    EXPECT_EQ(descriptionText(placed),
              "0:00 Running at start\n0:02 Inside\n0:02 Same start\n0:20 Last inside\n");
}

TEST(ChapterPlacement, NothingForRangesThatCannotHoldAChapter) {
    const std::vector<TimelineChapter> chapters = {chapterAt(1, "A")};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Empty, reversed and non-finite ranges all give an empty list, even {0, inf} and {-inf, 3},
    // which would otherwise contain the chapter at 1.
    const ExportedRange ranges[] = {{5, 5}, {5, 2}, {nan, 10}, {0, inf}, {-inf, 3}};
    for (const ExportedRange& range : ranges) {
        EXPECT_TRUE(movieChapters(chapters, range).empty()) << range.start << " " << range.end;
    }
    EXPECT_TRUE(movieChapters(chapters, {2, 10}).size() == 1) << "a chapter running into the range";
    // The range end is exclusive: a chapter starting at 10 in a movie that ends at 10 would have
    // no time left.
    EXPECT_TRUE(movieChapters({chapterAt(10, "At the end")}, {0, 10}).empty());
}

// 1e18 seconds would be 1e21 ms, more than a 64-bit integer holds (about 9.2e18). Times are capped
// at 1e15 ms instead. Start and end of the last chapter both meet that cap, so the one-millisecond
// minimum moves END to 1000000000000001. The chapter at -1e300 counts as already running and
// starts at 0.
TEST(ChapterPlacement, HugeTimesNeverOverflowTheMilliseconds) {
    const std::vector<MovieChapter> placed =
        movieChapters({chapterAt(-1e300, "Far before"), chapterAt(1e18, "Far after")}, {0, 1e300});
    ASSERT_EQ(placed.size(), 2u);
    const std::string metadata = metadataText(placed);
    EXPECT_NE(metadata.find("START=0\n"), std::string::npos);
    EXPECT_NE(metadata.find("START=1000000000000000\nEND=1000000000000001\n"), std::string::npos)
        << metadata;
}

TEST_F(ChapterFolder, FFmpegReadsTheTitlesAndTimesBack) {
    const std::vector<TimelineChapter> chapters = {
        chapterAt(0, "a=b; #c \\d"),
        chapterAt(1.001, "two\nlines"),
    };
    const auto artifacts = write(chapters, folder / "Movie.mp4", {0, 5});
    ASSERT_TRUE(artifacts);

    // Must be null, as avformat_open_input then allocates the context itself.
    AVFormatContext* context = nullptr;
    // The demuxer is named outright so that opening does not depend on FFmpeg guessing the format
    // from the file.
    const AVInputFormat* format = av_find_input_format("ffmetadata");
    ASSERT_NE(format, nullptr);
    ASSERT_EQ(avformat_open_input(&context, artifacts->metadataURL.c_str(), format, nullptr), 0);
    // ASSERT rather than EXPECT, because the loop below indexes chapters[0] and chapters[1].
    ASSERT_EQ(context->nb_chapters, 2u);
    const struct {
        // Start and end count in the chapter's time base, which the file sets to 1/1000, so 1.001
        // seconds reads back as 1001.
        std::int64_t start;
        std::int64_t end;
        const char* title;
    } expected[] = {{0, 1001, "a=b; #c \\d"}, {1001, 5000, "two\nlines"}};
    for (unsigned i = 0; i < 2; ++i) {
        const AVChapter* chapter = context->chapters[i];
        EXPECT_EQ(chapter->start, expected[i].start) << i;
        EXPECT_EQ(chapter->end, expected[i].end) << i;
        const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        ASSERT_NE(title, nullptr) << i;
        EXPECT_STREQ(title->value, expected[i].title) << i;
    }
    avformat_close_input(&context);
    // No escaping here, so the line break in the second title splits its entry over two lines.
    EXPECT_EQ(fileText(artifacts->descriptionURL), "0:00 a=b; #c \\d\n0:01 two\nlines\n")
        << "the list for people keeps the titles as stored";
}

TEST_F(ChapterFolder, EmptyOrOutOfRangeChaptersWriteNothing) {
    EXPECT_FALSE(write({}, folder / "Demo.mp4", {0, 10}));
    EXPECT_FALSE(write({chapterAt(20, "Later")}, folder / "Demo.mp4", {0, 10}));
    // The result is empty in both cases, and the folder shows that not even an empty file was left
    // behind.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ChapterFolder, WriteFailuresAreThrown) {
    const std::vector<TimelineChapter> chapters = {chapterAt(0, "Intro")};
    // The metadata file cannot replace a folder: the error is thrown, the description stays.
    fs::create_directory(folder / "Blocked.ffmetadata");
    // The order of the two writes shows here: the description is already in place when the
    // metadata write throws.
    EXPECT_THROW(write(chapters, folder / "Blocked.mp4", {0, 10}), FileError);
    EXPECT_EQ(fileText(folder / "Blocked.chapters.txt"), "0:00 Intro\n");

    // Neither file can be written into a missing folder.
    EXPECT_THROW(write(chapters, folder / "missing" / "Demo.mp4", {0, 10}), FileError);
    // write does not create the movie's parent folder.
    EXPECT_FALSE(fs::exists(folder / "missing"));

    // Existing files are replaced whole.
    writeFileAtomically(folder / "Demo.chapters.txt", "stale text that is longer\n");
    // The stale text is longer than the new one, so writing over it without cutting the file would
    // leave a tail that the next check catches.
    ASSERT_TRUE(write(chapters, folder / "Demo.mp4", {0, 10}));
    EXPECT_EQ(fileText(folder / "Demo.chapters.txt"), "0:00 Intro\n");
}

}  // namespace chapter_export_tests
}  // namespace vexelo
