/*
 * Tests how a post-recording job is kept in post-recording.json inside a package folder. save()
 * writes the job and load() reads it back. When load() is also given the current time, it turns a
 * pending or running job that has not been updated for 900 seconds into a failed one and writes
 * that to disk. The tests compare both the returned job and the file itself, because a load that
 * changes nothing or fails must leave the file as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "../../Support/TestMedia.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"

namespace vexelo {
namespace post_recording_job_tests {

namespace fs = std::filesystem;

// Builds a job that differs between tests only in its times, with creation set 30 seconds before
// the update. The slash in the message serves the escaping check, and the warning is there so that
// clearing it can be seen.
PostRecordingJob runningJob(Date updatedAt) {
    PostRecordingJob job;
    job.id = *Uuid::fromString("6E1C2B9A-0D4F-4C39-9E55-2F7A1B3C4D5E");
    job.status = PostRecordingJobStatus::running;
    job.stage = PostRecordingStage::importingSession;
    job.progress = 0.45;
    job.message = "Importing the session/transcript";
    job.createdAt = Date{updatedAt.timeIntervalSinceReferenceDate - 30};
    job.updatedAt = updatedAt;
    job.warnings = {"one warning"};
    job.importedEventCount = 12;
    return job;
}

struct PackageFolder {
    testmedia::TemporaryFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of declaration.
    fs::path package = folder / "Demo.vexelo";
    PackageFolder() { fs::create_directories(package); }
    fs::path jobFile() const { return package / "post-recording.json"; }
};

TEST(PostRecordingJobTests, APackageWithoutAJobYieldsNoneAndCreatesNoFile) {
    PackageFolder p;
    // The time is passed as well, so the stale check must cope with there being no job at all.
    EXPECT_EQ(PostRecordingJob::load(p.package, Date{1000}), std::nullopt);
    EXPECT_FALSE(fs::exists(p.jobFile()));
}

TEST(PostRecordingJobTests, SavedFileHasSortedKeysDatesSince2001AndNoAbsentKeys) {
    PackageFolder p;
    // The half second is exactly representable in a double, so the equality checks below need no
    // tolerance.
    PostRecordingJob job = runningJob(Date{790000000.5});
    // Emptied so that an optional count can be seen to leave no key behind.
    job.importedEventCount.reset();
    PostRecordingJob::save(job, p.package);

    const std::string text = testmedia::readBytes(p.jobFile());
    const JSON written = JSON::parse(text);
    EXPECT_FALSE(written.contains("completedAt"));
    EXPECT_FALSE(written.contains("errorMessage"));
    EXPECT_FALSE(written.contains("importedEventCount"));
    EXPECT_FALSE(written.contains("pacingSuggestionCount"));
    EXPECT_EQ(written.at("updatedAt").get<double>(), 790000000.5);
    EXPECT_EQ(written.at("id").get<std::string>(), "6E1C2B9A-0D4F-4C39-9E55-2F7A1B3C4D5E");
    EXPECT_EQ(written.at("stage").get<std::string>(), "importingSession");
    // Keys in sorted order and slashes escaped, as the standard encoder writes them.
    const std::vector<std::string> keys = {"createdAt", "id",        "message", "progress", "stage",
                                           "status",    "updatedAt", "version", "warnings"};
    // Zero works as the start because the opening brace comes before the first key. Positions that
    // rise strictly from key to key prove the sorted order.
    std::size_t at = 0;
    for (const std::string& key : keys) {
        const std::size_t found = text.find("\"" + key + "\"");
        // Has to stop the test: npos is the largest size_t, so a missing key would pass the
        // comparison below.
        ASSERT_NE(found, std::string::npos) << key;
        EXPECT_GT(found, at) << key;
        at = found;
    }
    EXPECT_NE(text.find("session\\/transcript"), std::string::npos);

    // No time is passed, so this is a plain read that cannot fail the job for its age.
    EXPECT_EQ(PostRecordingJob::load(p.package), job);
}

TEST(PostRecordingJobTests, StaleAgeFailsOnlyActiveJobsAndOnlyWithNow) {
    const Date now{800000000};
    struct Row {
        const char* name;
        PostRecordingJobStatus status;
        double age;
        bool passNow;
        bool expectStale;
    };
    // The limit is inclusive: 899 seconds is still alive, 900 is stale. An update in the future
    // gives a negative age and is left alone. Finished jobs do not go stale, and without a time
    // even a very old pending job comes back unchanged.
    const Row rows[] = {
        {"running 899 s", PostRecordingJobStatus::running, 899, true, false},
        {"running exactly 900 s", PostRecordingJobStatus::running, 900, true, true},
        {"pending a day", PostRecordingJobStatus::pending, 86400, true, true},
        {"updated in the future", PostRecordingJobStatus::running, -5000, true, false},
        {"completed long ago", PostRecordingJobStatus::completed, 86400, true, false},
        {"failed long ago", PostRecordingJobStatus::failed, 86400, true, false},
        {"pending of any age without now", PostRecordingJobStatus::pending, 1e6, false, false},
    };
    for (const Row& row : rows) {
        PackageFolder p;
        // Sets the age through the update time: for 900 seconds it becomes 799999100 against a now
        // of 800000000.
        PostRecordingJob job = runningJob(Date{now.timeIntervalSinceReferenceDate - row.age});
        job.status = row.status;
        PostRecordingJob::save(job, p.package);
        // Contents and inode are both recorded before loading, since a rewrite with equal bytes
        // would escape a comparison of contents alone.
        const std::string before = testmedia::readBytes(p.jobFile());
        struct stat beforeStat {};
        ASSERT_EQ(::stat(p.jobFile().c_str(), &beforeStat), 0);

        const auto loaded =
            PostRecordingJob::load(p.package, row.passNow ? std::optional(now) : std::nullopt);
        ASSERT_TRUE(loaded) << row.name;
        if (!row.expectStale) {
            EXPECT_EQ(*loaded, job) << row.name;
            struct stat afterStat {};
            ASSERT_EQ(::stat(p.jobFile().c_str(), &afterStat), 0);
            // Not rewritten: the same file (an atomic rewrite would be a new one).
            EXPECT_EQ(afterStat.st_ino, beforeStat.st_ino) << row.name;
            EXPECT_EQ(testmedia::readBytes(p.jobFile()), before) << row.name;
            continue;
        }
        // Starts from the saved job, so the fields not set below, such as the ID, the creation
        // time and the imported count, must survive the change.
        PostRecordingJob expected = job;
        expected.status = PostRecordingJobStatus::failed;
        expected.stage = PostRecordingStage::failed;
        expected.progress = 1.0;
        expected.message = "Agent session processing stopped.";
        expected.updatedAt = now;
        expected.completedAt = now;
        expected.errorMessage =
            "Processing was interrupted before it completed. Stop a new recording or import the "
            "session again.";
        // The earlier warning is dropped; the interruption is told in errorMessage instead.
        expected.warnings = {};
        EXPECT_EQ(*loaded, expected) << row.name;
        // Reads again without a time, which shows that the failed state was written to disk and
        // not just returned.
        EXPECT_EQ(PostRecordingJob::load(p.package), expected) << row.name << ": on disk";
    }
}

TEST(PostRecordingJobTests, UndecodableFilesThrowAndAreLeftAsTheyAre) {
    PackageFolder p;
    PostRecordingJob::save(runningJob(Date{1000}), p.package);
    const JSON valid = JSON::parse(testmedia::readBytes(p.jobFile()));

    struct Row {
        const char* name;
        std::function<void(JSON&)> spoil;
    };
    // Each row spoils one field of an otherwise valid job, so the error can be put down to that
    // field.
    const Row rows[] = {
        {"warnings missing", [](JSON& j) { j.erase("warnings"); }},
        {"unknown stage", [](JSON& j) { j["stage"] = "uploading"; }},
        {"unknown status", [](JSON& j) { j["status"] = "paused"; }},
        {"date as text", [](JSON& j) { j["updatedAt"] = "2026-01-01T00:00:00Z"; }},
        {"id not a uuid", [](JSON& j) { j["id"] = "job-1"; }},
    };
    for (const Row& row : rows) {
        JSON spoiled = valid;
        row.spoil(spoiled);
        const std::string text = spoiled.dump(2);
        testmedia::writeBytes(p.jobFile(), text);
        // This time is far beyond the saved update at 1000, so a file that did decode would be
        // stale and rewritten. Decoding has to fail before that, and the next check confirms that
        // the text is untouched.
        EXPECT_THROW(PostRecordingJob::load(p.package, Date{1e9}), DecodingError) << row.name;
        EXPECT_EQ(testmedia::readBytes(p.jobFile()), text) << row.name;
    }
    // Text that breaks off is reported with the same error type as a wrong field.
    testmedia::writeBytes(p.jobFile(), "{\"version\": 1,");
    EXPECT_THROW(PostRecordingJob::load(p.package), DecodingError);

    // A missing count is no count.
    JSON withoutCount = valid;
    withoutCount.erase("importedEventCount");
    testmedia::writeBytes(p.jobFile(), withoutCount.dump());
    const auto loaded = PostRecordingJob::load(p.package);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->importedEventCount, std::nullopt);
}

TEST(PostRecordingJobTests, AFailedStaleRewriteThrowsAndKeepsTheOldFile) {
    // Root ignores the folder's permission bits, so the write would succeed and the test would
    // fail for no good reason.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    PackageFolder p;
    PostRecordingJob::save(runningJob(Date{0}), p.package);
    const std::string before = testmedia::readBytes(p.jobFile());
    // Replacing a file atomically needs write permission on its folder. The job is 5000 seconds
    // old at the load below, so a rewrite is due and cannot be carried out.
    fs::permissions(p.package, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(PostRecordingJob::load(p.package, Date{5000}), FileError);
    // Gives the permissions back so that the folder can be removed later. EXPECT_THROW does not
    // end the test, so this line runs even if the expected error fails to come.
    fs::permissions(p.package, fs::perms::owner_all);
    EXPECT_EQ(testmedia::readBytes(p.jobFile()), before);
}

TEST(PostRecordingJobTests, AFolderInPlaceOfTheFileIsAnError) {
    PackageFolder p;
    // Something does exist under the job's name, so the answer must be a file error and not the
    // empty result of a package without a job.
    fs::create_directories(p.jobFile());
    EXPECT_THROW(PostRecordingJob::load(p.package), FileError);
}

}  // namespace post_recording_job_tests
}  // namespace vexelo
