/*
 * Reads, writes and ages out the one job record of a package. A single field table drives
 * decoding, encoding and hashing, so all three cover the same fields. load is where age is judged:
 * given a time, it turns an abandoned active job into a failed one through staleRewritten and
 * stores that with save before returning it, so that later readers find the same result.
 */
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"

#include <cerrno>
#include <system_error>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

template <class Visit>
void PostRecordingJob::codingFields(Visit&& visit) {
    using J = PostRecordingJob;
    visit(required("version", &J::version), required("id", &J::id), required("status", &J::status),
          required("stage", &J::stage), required("progress", &J::progress),
          required("message", &J::message), required("createdAt", &J::createdAt),
          required("updatedAt", &J::updatedAt), optional("completedAt", &J::completedAt),
          optional("errorMessage", &J::errorMessage), required("warnings", &J::warnings),
          optional("importedEventCount", &J::importedEventCount),
          optional("pacingSuggestionCount", &J::pacingSuggestionCount));
}

PostRecordingJob PostRecordingJob::fromJSON(const JSONReader& r) {
    return decodeFields<PostRecordingJob>(r);
}

JSON PostRecordingJob::toJSON() const {
    return encodeFields(*this);
}

void PostRecordingJob::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}

void PostRecordingJob::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

bool PostRecordingJob::isActive() const {
    return status == PostRecordingJobStatus::pending || status == PostRecordingJobStatus::running;
}

// The failed status makes isActive false, so a later load returns the rewritten job as it stands
// instead of stamping it with a new time.
PostRecordingJob PostRecordingJob::staleRewritten(Date now) const {
    PostRecordingJob job = *this;
    job.status = PostRecordingJobStatus::failed;
    job.stage = PostRecordingStage::failed;
    job.progress = 1.0;
    job.message = std::string(staleMessage);
    job.updatedAt = now;
    job.completedAt = now;
    job.errorMessage = std::string(staleErrorMessage);
    job.warnings.clear();
    return job;
}

std::filesystem::path PostRecordingJob::fileURL(const std::filesystem::path& packageURL) {
    return packageURL / fileName;
}

void PostRecordingJob::save(const PostRecordingJob& job, const std::filesystem::path& packageURL) {
    writePackageJSONOf(fileURL(packageURL), job,
                       JSONTextWriter::Options{.slashes = JSONSlashStyle::escaped});
}

std::optional<PostRecordingJob> PostRecordingJob::load(const std::filesystem::path& packageURL,
                                                       std::optional<Date> now) {
    const std::filesystem::path url = fileURL(packageURL);
    // Absence is the only failure that means "no job"; anything else there is an error.
    std::error_code error;
    const auto status = std::filesystem::status(url, error);
    // Tested before error, because status may set error for a missing file too; the other order
    // would throw for a package that simply has no job.
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (error) throw FileError(url.string() + ": " + error.message());

    const PostRecordingJob job = decodeJSONText<PostRecordingJob>(readFileText(url));
    // Without a time the job comes back as stored, however old, and nothing is written.
    if (!now || !job.isActive()) return job;
    const double elapsed =
        now->timeIntervalSinceReferenceDate - job.updatedAt.timeIntervalSinceReferenceDate;
    // An updatedAt 900 seconds back is stale, 899 is not. One in the future gives a negative
    // elapsed and leaves the job alone, as a NaN does.
    if (!(elapsed >= staleInterval)) return job;
    PostRecordingJob stale = job.staleRewritten(*now);
    save(stale, packageURL);
    return stale;
}

}  // namespace vexelo
