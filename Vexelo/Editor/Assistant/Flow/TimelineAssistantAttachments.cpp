/*
 * Turns picture files into planner attachments and looks after the private copies made of them. A
 * source is checked for kind, type and size, read once, and those same bytes become both the
 * base64 text for the request and the copy in the folder. The batch call runs this file by file
 * and turns exceptions into a text to show, while the single-file call throws. Nothing here keeps
 * state between calls, so whoever holds an attachment must also have its copy removed.
 */
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantAttachments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <array>
#include <cerrno>
#include <cstring>

#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"

namespace vexelo {

namespace {

using AttachmentError = TimelineAssistantAttachmentError;

// A file type is compared with these names in order, and the matching name is the one sent to the
// planner.
constexpr std::array<const char*, 4> acceptedMediaTypes{"image/png", "image/jpeg", "image/gif",
                                                        "image/webp"};

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

std::string fileName(const std::filesystem::path& path) {
    return path.filename().string();
}

// The accepted type the content shows, whatever the file is called.
std::optional<std::string> acceptedMediaType(const std::filesystem::path& source) {
    // MatchContent ignores the extension, so a text file renamed to "photo.png" is refused.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(qtPath(source), QMimeDatabase::MatchContent);
    // `inherits` also accepts a type derived from a listed one, and the listed name is returned,
    // not the derived one.
    for (const char* accepted : acceptedMediaTypes)
        if (type.inherits(QString::fromLatin1(accepted))) return std::string(accepted);
    return std::nullopt;
}

// Gives the extension for the copy's name without its dot: "scan.JPG" gives "jpg", while "scan"
// and "scan." both give "png". It comes from the source's name, so it may differ from the media
// type found in the content.
std::string copyExtension(const std::filesystem::path& source) {
    std::string extension = source.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    if (extension.empty()) return "png";
    return assistantLowercased(extension);
}

}  // namespace

std::filesystem::path defaultAssistantAttachmentFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // A session without a runtime folder yields an empty string here, hence the second choice.
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return std::filesystem::path(base.toStdString()) / assistantAttachmentFolderName;
}

void prepareAssistantAttachmentFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // An error here is left unread because the mkdir below then fails and reports the cause.
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
    // The mode is given at creation, so a new folder is not open to others even briefly. EEXIST is
    // no failure: the folder from an earlier call goes on to the ownership check.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw AttachmentError("The folder for attached images could not be made: " +
                              std::string(std::strerror(errno)) + ".");
    struct stat info {};
    // lstat: a link planted in the folder's place is refused, never followed.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw AttachmentError("The folder for attached images is not this user's own folder.");
    // A folder that exists with wider access, say 0755, is narrowed to 0700.
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        throw AttachmentError("The folder for attached images could not be made private.");
}

TimelineAssistantPlannerAttachment makeAssistantImageAttachment(
    const std::filesystem::path& source, const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error))
        throw AttachmentError("The file " + fileName(source) + " could not be read.");
    const auto mediaType = acceptedMediaType(source);
    if (!mediaType) throw AttachmentError(assistantAttachmentUnsupportedText);
    const std::uintmax_t size = std::filesystem::file_size(source, error);
    // Tested before the size, because file_size returns the largest integer on failure and the
    // user would be told that the picture is too large.
    if (error) throw AttachmentError("The file " + fileName(source) + " could not be read.");
    if (size > assistantAttachmentByteLimit) throw AttachmentError(assistantAttachmentTooLargeText);

    QFile file(qtPath(source));
    if (!file.open(QIODevice::ReadOnly))
        throw AttachmentError("The file " + fileName(source) + " could not be read.");
    // One byte past the limit tells a file that grew since it was measured.
    const QByteArray bytes = file.read(static_cast<qint64>(assistantAttachmentByteLimit) + 1);
    if (bytes.size() > static_cast<qsizetype>(assistantAttachmentByteLimit))
        throw AttachmentError(assistantAttachmentTooLargeText);

    prepareAssistantAttachmentFolder(folder);
    const std::filesystem::path copy =
        folder / ("assistant-" + Uuid::random().uuidString() + "." + copyExtension(source));
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // half-written copy under the final name.
    QSaveFile out(qtPath(copy));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw AttachmentError("The attached image could not be copied: " +
                              out.errorString().toStdString());
    std::filesystem::permissions(
        copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);

    TimelineAssistantPlannerAttachment attachment;
    attachment.id = Uuid::random();
    attachment.filename = fileName(source);
    attachment.mediaType = *mediaType;
    attachment.base64 = bytes.toBase64().toStdString();
    attachment.localPath = copy.string();
    return attachment;
}

TimelineAssistantAttachmentBatch makeAssistantImageAttachments(
    const std::vector<std::filesystem::path>& sources, std::size_t alreadyAttached,
    const std::filesystem::path& folder) {
    TimelineAssistantAttachmentBatch batch;
    for (const auto& source : sources) {
        // Counts successes only, so a failed file uses no place. With 2 attached and 3 good
        // sources, two are made and the third ends the batch with the limit text.
        if (alreadyAttached + batch.attachments.size() >= assistantAttachmentLimit) {
            batch.error = assistantAttachmentLimitText;
            break;
        }
        try {
            batch.attachments.push_back(makeAssistantImageAttachment(source, folder));
        } catch (const std::exception& failure) {
            batch.error = failure.what();
        }
    }
    return batch;
}

void removeAssistantAttachmentCopy(const TimelineAssistantPlannerAttachment& attachment,
                                   const std::filesystem::path& folder) {
    if (!attachment.localPath) return;
    const std::filesystem::path copy(*attachment.localPath);
    // The parent is compared as path text, without resolving links; a copy in a subfolder or
    // elsewhere is left alone.
    if (copy.parent_path() != folder) return;
    std::error_code error;
    std::filesystem::remove(copy, error);
}

}  // namespace vexelo
