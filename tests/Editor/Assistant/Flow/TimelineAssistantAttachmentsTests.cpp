/*
 * Turns picture files of several kinds into assistant attachments and checks what comes out: the
 * media type, the private copy, the base64 text, or the error for a file that is refused. The
 * first tests call the free functions in a temporary directory that is made and removed around
 * each test. The last one goes through the controller, where adding pictures only queues the work:
 * runAnalyses() has to run before the state holds them, and the copies then go away with their
 * attachments or with the controller.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <fstream>
#include <sstream>

#include "AssistantFlowFixture.h"
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantAttachments.h"

namespace vexelo {
namespace assistant_attachment_tests {

using test::AssistantFlowTest;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Uses lstat, so a link reports on itself and not on its target. The struct starts zeroed, so a
// failed call gives 0, which never equals the 0700 the tests expect.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 0777;
}

class AttachmentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("vexelo-attachments-" + Uuid::random().uuidString());
        std::filesystem::create_directories(root);
        // Only root exists at this point. The two levels below it are left for the code under test
        // to create.
        folder = root / "run" / assistantAttachmentFolderName;
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::filesystem::path root;
    std::filesystem::path folder;
};

TEST_F(AttachmentFiles, TypedByContentNotByName) {
    // The length is spelled out because the literal holds NUL bytes; without it the string would
    // end after four bytes. The 14 takes in the literal's own terminating NUL.
    const std::string jpeg =
        std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 14) + std::string(64, '\0');
    const std::string gif = "GIF89a" + std::string(32, '\0');
    const std::string webp =
        std::string("RIFF\x24\x00\x00\x00WEBPVP8 ", 16) + std::string(32, '\0');
    const std::string tiff = std::string("II*\x00\x08\x00\x00\x00", 8) + std::string(32, '\0');
    struct Row {
        const char* name;
        std::string bytes;
        std::optional<std::string> mediaType;
        // The copy keeps the source's extension in lower case, even where the content says
        // otherwise: a GIF named .png stays .png. A source without an extension gets one from its
        // type.
        std::string copyExtension;
    };
    const Row rows[] = {
        {"photo.JPG", jpeg, "image/jpeg", ".jpg"},
        {"no-extension", "", "image/png", ".png"},
        {"really-a-gif.png", gif, "image/gif", ".png"},
        {"sticker.webp", webp, "image/webp", ".webp"},
        {"scan.tiff", tiff, std::nullopt, ""},
        {"notes.png", "just some words, not a picture", std::nullopt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto source = root / row.name;
        // An empty bytes field asks for a real PNG from the helper, not for an empty file.
        if (row.bytes.empty())
            test::writeTestPNG(source);
        else
            test::writeTestFile(source, row.bytes);
        if (!row.mediaType) {
            try {
                makeAssistantImageAttachment(source, folder);
                ADD_FAILURE() << "accepted";
            } catch (const TimelineAssistantAttachmentError& error) {
                EXPECT_STREQ(error.what(), assistantAttachmentUnsupportedText);
            }
            continue;
        }
        const auto attachment = makeAssistantImageAttachment(source, folder);
        EXPECT_EQ(attachment.mediaType, *row.mediaType);
        // The attachment shows the name the user knows, while the copy on disk gets a name of its
        // own.
        EXPECT_EQ(attachment.filename, row.name);
        const std::filesystem::path copy(*attachment.localPath);
        EXPECT_EQ(copy.parent_path(), folder);
        EXPECT_TRUE(copy.filename().string().starts_with("assistant-"));
        EXPECT_EQ(copy.extension().string(), row.copyExtension);
        EXPECT_EQ(readAll(copy), readAll(source));
        EXPECT_EQ(QByteArray::fromStdString(readAll(source)).toBase64().toStdString(),
                  attachment.base64);
    }
    EXPECT_EQ(modeOf(folder), 0700);
}

TEST_F(AttachmentFiles, SizeLimitIsFiveMillionBytes) {
    // The limit is inclusive: a file of exactly that many bytes passes and one byte more is
    // refused.
    test::writeTestPNG(root / "exact.png", assistantAttachmentByteLimit);
    test::writeTestPNG(root / "over.png", assistantAttachmentByteLimit + 1);
    EXPECT_NO_THROW(makeAssistantImageAttachment(root / "exact.png", folder));
    try {
        makeAssistantImageAttachment(root / "over.png", folder);
        ADD_FAILURE() << "accepted";
    } catch (const TimelineAssistantAttachmentError& error) {
        EXPECT_STREQ(error.what(), assistantAttachmentTooLargeText);
    }
}

TEST_F(AttachmentFiles, FolderIsThisUsersOwnAndPrivate) {
    // An existing folder others may enter is closed.
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0777);
    prepareAssistantAttachmentFolder(folder);
    EXPECT_EQ(modeOf(folder), 0700);

    // A link in the folder's place is refused, not followed.
    const auto elsewhere = root / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // Only the parent is a real directory; the last component, the one that gets prepared, is the
    // link.
    const auto linked = root / "linked" / assistantAttachmentFolderName;
    std::filesystem::create_directories(linked.parent_path());
    std::filesystem::create_directory_symlink(elsewhere, linked);
    EXPECT_THROW(prepareAssistantAttachmentFolder(linked), TimelineAssistantAttachmentError);
    test::writeTestPNG(root / "a.png");
    EXPECT_THROW(makeAssistantImageAttachment(root / "a.png", linked),
                 TimelineAssistantAttachmentError);
    // Throwing is not enough: no copy may have been written through the link either.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(AttachmentFiles, BatchStopsAtFourAndKeepsTheLastFailure) {
    std::vector<std::filesystem::path> sources;
    for (int i = 0; i < 6; ++i) {
        sources.push_back(root / ("p" + std::to_string(i) + ".png"));
        test::writeTestPNG(sources.back());
    }
    // The second argument is the number of pictures already held. From 0, six sources give four
    // attachments and the limit text.
    const auto six = makeAssistantImageAttachments(sources, 0, folder);
    EXPECT_EQ(six.attachments.size(), 4u);
    EXPECT_EQ(six.error, assistantAttachmentLimitText);

    test::writeTestFile(root / "photo.heic", "not a picture we take");
    // With one held there is still room. The refused file does not end the batch, and the success
    // after it does not wipe its error.
    const auto mixed = makeAssistantImageAttachments({root / "photo.heic", sources[0]}, 1, folder);
    EXPECT_EQ(mixed.attachments.size(), 1u);
    EXPECT_EQ(mixed.error, assistantAttachmentUnsupportedText);
}

TEST_F(AssistantFlowTest, AttachedPicturesComeAndGoWithTheirCopies) {
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back((folder / ("p" + std::to_string(i) + ".png")).string());
        test::writeTestPNG(paths.back());
    }
    controller->addAssistantImageAttachments(paths);
    // Read and copied away from the GUI thread.
    EXPECT_TRUE(state().imageAttachments.empty());
    runAnalyses();
    ASSERT_EQ(state().imageAttachments.size(), 4u);
    EXPECT_EQ(state().attachmentError, assistantAttachmentLimitText);
    const std::filesystem::path copiesFolder =
        std::filesystem::path(*state().imageAttachments[0].localPath).parent_path();
    EXPECT_EQ(modeOf(copiesFolder), 0700);

    // Taken by value, since the removal changes the list and the path is needed afterwards.
    const auto removed = state().imageAttachments[1];
    controller->removeAssistantImageAttachment(removed.id);
    EXPECT_EQ(state().imageAttachments.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(*removed.localPath));
    EXPECT_TRUE(std::filesystem::exists(*state().imageAttachments[0].localPath));

    // A new add clears the line; the folder holds only what the composer holds.
    controller->addAssistantImageAttachments({paths[4]});
    EXPECT_FALSE(state().attachmentError);
    runAnalyses();
    EXPECT_EQ(state().imageAttachments.size(), 4u);
    // Three kept plus one new makes four files, so neither the removed picture nor the two over
    // the limit left a copy behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(copiesFolder),
                            std::filesystem::directory_iterator()),
              4);
    controller.reset();
    EXPECT_TRUE(std::filesystem::is_empty(copiesFolder));
}

}  // namespace assistant_attachment_tests
}  // namespace vexelo
