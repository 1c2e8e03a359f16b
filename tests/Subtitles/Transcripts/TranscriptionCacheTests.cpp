/*
 * Exercises the transcription cache kept inside a project package. A signature built from the
 * project's timing, the microphone clips and the media file is stored with the cues and words, and
 * a load succeeds only when the caller passes the same signature. The tests keep two outcomes
 * apart: a missing, stale or malformed cache is an ordinary miss, while a file that cannot be read
 * or written throws FileError. They work on real files in a temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Subtitles/Transcripts/TranscriptionCache.h"

namespace vexelo {
namespace transcription_cache_tests {

namespace fs = std::filesystem;
using C = TranscriptionCache;

// The project, cues and words are shared by the tests, and the IDs are random for each fixture.
// Comparing loaded entries with these members therefore also checks that IDs survive the round
// trip.
class TranscriptionCacheTests : public ::testing::Test {
protected:
    // The media file has to exist before a signature is taken, because its identity is part of the
    // text. The two durations differ so that a swap would show up in the signature.
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("vexelo-transcription-cache-" + Uuid::random().uuidString());
        fs::create_directories(m_folder / "Project.vexelo");
        project.packageURL = m_folder / "Project.vexelo";
        project.mediaURL = project.packageURL / "recording.mp4";
        writeMedia("first take");
        project.duration = 10;
        project.sourceDuration = 10.5;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_folder, ignored);
    }

    // Opening the stream truncates the file, so a second call replaces the recording at the same
    // path.
    void writeMedia(const std::string& bytes) {
        std::ofstream(project.mediaURL, std::ios::binary) << bytes;
    }
    void writeCacheFile(const std::string& text) {
        fs::create_directories(C::cacheURL(project).parent_path());
        std::ofstream(C::cacheURL(project)) << text;
    }
    // Builds the JSON by hand so that a test can write states the saver would not produce. A null
    // key or null words leaves that field out altogether, which is different from writing an empty
    // list.
    std::string cacheJSON(int version, const char* signatureKey, const std::string& segments,
                          const char* words) {
        std::string text = "{\"version\":" + std::to_string(version);
        if (signatureKey) text += ",\"" + std::string(signatureKey) + "\":\"" + signature() + "\"";
        text += ",\"segments\":" + segments;
        if (words) text += ",\"words\":" + std::string(words);
        return text + "}";
    }
    // Worked out anew on each call from the current project and media file. A test that changes
    // either must keep the old value if it needs it.
    std::string signature() const { return C::timelineSignature(project, {}); }

    TimelineProject project;
    const std::vector<TimelineSubtitleSegment> cues = {{Uuid::random(), 0.5, 1.5, "Hello there"},
                                                       {Uuid::random(), 2.0, 3.0, "again"}};
    const std::vector<TimelineTranscriptWord> words = {{Uuid::random(), 0.5, 0.9, "Hello"},
                                                       {Uuid::random(), 1.0, 1.5, "there"},
                                                       {Uuid::random(), 2.0, 3.0, "again"}};
    fs::path m_folder;
};

// Without clips the text starts with "raw", with clips it starts with "mic". Times and speeds are
// printed with four decimals, clips are joined by a bar and the media identity comes last. Any
// change to this text makes caches already on disk miss.
TEST_F(TranscriptionCacheTests, SignatureText) {
    const std::string media = ";media=" + C::mediaIdentity(project.mediaURL);
    EXPECT_EQ(signature(), "raw:10.0000:10.5000" + media);

    TimelineTrackClip clip;
    // Written in lower case while the expected text has upper case, which pins the form used in
    // the signature.
    clip.id = *Uuid::fromString("0a1b2c3d-0000-4000-8000-00000000000f");
    clip.trackID = "mic-track";
    clip.start = 1;
    clip.end = 2.5;
    clip.sourceStart = 0.25;
    clip.sourceEnd = 1.75;
    clip.speed = 1;
    TimelineTrackClip second = clip;
    second.trackID = "other";
    second.speed = 2;
    EXPECT_EQ(C::timelineSignature(project, {clip, second}),
              "mic:10.0000:10.5000:0A1B2C3D-0000-4000-8000-00000000000F:mic-track:1.0000:2.5000:"
              "0.2500:1.7500:1.0000|0A1B2C3D-0000-4000-8000-00000000000F:other:1.0000:2.5000:"
              "0.2500:1.7500:2.0000" +
                  media);
}

TEST_F(TranscriptionCacheTests, SignatureFollowsAudioTimingOnly) {
    TimelineTrackClip clip;
    clip.trackID = "mic";
    clip.end = 4;
    clip.sourceEnd = 4;
    const std::string before = C::timelineSignature(project, {clip});

    struct Row {
        const char* name;
        void (*change)(TimelineProject&, TimelineTrackClip&);
        bool changes;
    };
    const Row rows[] = {
        {"clip trimmed", [](TimelineProject&, TimelineTrackClip& c) { c.end = 3.5; }, true},
        {"clip moved to another track",
         [](TimelineProject&, TimelineTrackClip& c) { c.trackID = "m2"; }, true},
        {"clip speed", [](TimelineProject&, TimelineTrackClip& c) { c.speed = 1.5; }, true},
        {"project duration", [](TimelineProject& p, TimelineTrackClip&) { p.duration = 11; }, true},
        {"below four decimals", [](TimelineProject&, TimelineTrackClip& c) { c.start += 0.00001; },
         false},
        {"subtitle texts",
         [](TimelineProject& p, TimelineTrackClip&) {
             p.subtitleSegments = std::vector<TimelineSubtitleSegment>{{Uuid::random(), 0, 1, "x"}};
         },
         false},
    };
    for (const Row& row : rows) {
        // Fresh copies for every row keep one change from leaking into the next.
        TimelineProject changed = project;
        TimelineTrackClip changedClip = clip;
        row.change(changed, changedClip);
        EXPECT_EQ(C::timelineSignature(changed, {changedClip}) != before, row.changes) << row.name;
    }
    EXPECT_NE(C::timelineSignature(project, {}), before) << "clip removed";
}

// Words go in shuffled and must come back by start time, with cues and IDs unchanged.
TEST_F(TranscriptionCacheTests, SavedTranscriptionIsReusedForTheSameSignature) {
    C::saveCachedTranscription(cues, {words[2], words[0], words[1]}, project, signature());
    const auto loaded = C::loadCachedTranscription(project, signature());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->segments, cues);
    EXPECT_EQ(loaded->words, words) << "words come back sorted by start";
    EXPECT_EQ(C::cacheURL(project), project.packageURL / "transcription.cache.json");

    // Compact JSON with the documented keys.
    const std::string text = readFileText(C::cacheURL(project));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const JSON json = JSON::parse(text);
    // The version is part of the match: the loader turns down files with another number. Raising
    // it means updating this check and the hand-written files below.
    EXPECT_EQ(json.at("version"), 11);
    EXPECT_EQ(json.at("timelineSignature"), signature());
    EXPECT_EQ(json.at("segments").size(), 2u);
    EXPECT_EQ(json.at("words").size(), 3u);
}

// A new recording under the same name changes the signature, so the old transcription is not used
// for it.
TEST_F(TranscriptionCacheTests, ChangedRecordingOrTimingMisses) {
    C::saveCachedTranscription(cues, words, project, signature());
    const std::string saved = signature();
    writeMedia("a second, longer take");
    EXPECT_NE(signature(), saved);
    EXPECT_FALSE(C::loadCachedTranscription(project, signature()));
    // Loading compares the stored text with the argument and does not look at the media itself.
    // This also shows that the miss above left the cache file in place.
    EXPECT_TRUE(C::loadCachedTranscription(project, saved));

    TimelineProject other = project;
    other.packageURL = project.packageURL.parent_path() / "Other.vexelo";
    EXPECT_FALSE(C::loadCachedTranscription(other, saved)) << "each package has its own cache";
}

TEST_F(TranscriptionCacheTests, StaleOrBrokenFilesAreIgnored) {
    // Taken from a real cue, so the first row is valid and the other rows fail for the reason they
    // name.
    const std::string segments = cues.front().toJSON().dump();
    struct Row {
        const char* name;
        std::string text;
        bool used;
    };
    // An empty cue list counts as a miss even when version and signature match. A single cue
    // without an ID makes the whole file unusable; it is not just skipped.
    const Row rows[] = {
        {"current", cacheJSON(11, "timelineSignature", "[" + segments + "]", "[]"), true},
        {"another version", cacheJSON(10, "timelineSignature", "[" + segments + "]", "[]"), false},
        {"no signature", cacheJSON(11, nullptr, "[" + segments + "]", "[]"), false},
        {"no cues", cacheJSON(11, "timelineSignature", "[]", "[]"), false},
        {"not JSON", "{\"version\": 11, ", false},
        {"a cue without its id",
         cacheJSON(11, "timelineSignature", "[{\"start\":0,\"end\":1,\"text\":\"a\"}]", nullptr),
         false},
    };
    for (const Row& row : rows) {
        writeCacheFile(row.text);
        EXPECT_EQ(C::loadCachedTranscription(project, signature()).has_value(), row.used)
            << row.name;
    }

    // Words are optional: a file without that key still loads and gives an empty list.
    writeCacheFile(cacheJSON(11, "timelineSignature", "[" + segments + "]", nullptr));
    const auto withoutWords = C::loadCachedTranscription(project, signature());
    ASSERT_TRUE(withoutWords);
    EXPECT_EQ(withoutWords->segments.size(), 1u);
    EXPECT_TRUE(withoutWords->words.empty());

    fs::remove(C::cacheURL(project));
    EXPECT_FALSE(C::loadCachedTranscription(project, signature())) << "missing file";
}

TEST_F(TranscriptionCacheTests, ACacheThatExistsButCannotBeReadFailsTheRead) {
    // A folder where the file should be.
    fs::create_directories(C::cacheURL(project));
    // An exception, not an empty result, so the caller can tell an unreadable cache from an absent
    // one.
    EXPECT_THROW(C::loadCachedTranscription(project, signature()), FileError);
    // Removes the empty folder so that a regular file can be written at the same path.
    fs::remove(C::cacheURL(project));

    if (geteuid() == 0) return;  // permissions do not bind root
    // With no cues this file would be a plain miss if it could be read. The error below therefore
    // comes from the read and not from the content.
    writeCacheFile(cacheJSON(11, "timelineSignature", "[]", nullptr));
    fs::permissions(C::cacheURL(project), fs::perms::none);
    EXPECT_THROW(C::loadCachedTranscription(project, signature()), FileError);
}

// A save that fails must throw and leave the earlier cache byte for byte as it was, so a working
// transcription is not lost.
TEST_F(TranscriptionCacheTests, FailedWriteReportsAndKeepsTheOldFile) {
    C::saveCachedTranscription(cues, words, project, signature());
    const std::string before = readFileText(C::cacheURL(project));

    // A package folder that is gone, and a project without a package.
    TimelineProject moved = project;
    // Saving does not create a missing package folder; it reports the failure.
    moved.packageURL = m_folder / "Missing.vexelo";
    EXPECT_THROW(C::saveCachedTranscription(cues, {}, moved, signature()), FileError);
    moved.packageURL.clear();
    EXPECT_THROW(C::saveCachedTranscription(cues, {}, moved, signature()), FileError);
    // Loading is milder than saving: a project without a package simply has no cache.
    EXPECT_FALSE(C::loadCachedTranscription(moved, signature()));

    if (geteuid() != 0) {
        const fs::path folder = C::cacheURL(project).parent_path();
        // Read and search rights without write stop new entries in the folder, though an existing
        // file could still be overwritten in place. The expected error thus shows that saving
        // needs to create or replace an entry there.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(C::saveCachedTranscription(cues, {}, project, signature()), FileError);
        // Write access has to come back before the fixture's cleanup, which deletes what is in
        // this folder.
        fs::permissions(folder, fs::perms::owner_all);
    }
    EXPECT_EQ(readFileText(C::cacheURL(project)), before);
}

}  // namespace transcription_cache_tests
}  // namespace vexelo
