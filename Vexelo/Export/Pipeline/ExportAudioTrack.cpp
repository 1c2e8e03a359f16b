/*
 * Renders the mix to a file, then copies it block by block into the writer. Control runs in one
 * line on the calling thread: lock the folder's mix, render, probe, decode, append. A cancel or a
 * failure leaves by exception, and the locals' destructors clean up. The writer sets the pace,
 * since a block is decoded only once the writer can take it.
 */
#include "Vexelo/Export/Pipeline/ExportAudioTrack.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"
#include "Vexelo/Export/Pipeline/ExportTemporaryFiles.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/ProcessMemory.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Platform/MediaAudioDecoder.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo::TimelineExporter {

namespace {

// Removes the temporary mix however the pass ends.
struct TemporaryAudioFile {
    std::filesystem::path path;
    ~TemporaryAudioFile() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

bool isCancelled(const ExportCancellationToken* token) {
    return token && token->isCancelled();
}

}  // namespace

ExportMixdown processedAudioMixdown() {
    return [](const TimelineProject& project, const std::filesystem::path& source,
              const std::filesystem::path& destination, const ExportCancellationToken* token,
              const ExportProgress& progress) {
        AudioProcessor::renderMixdown(project, source, destination, token, progress);
    };
}

void writeAudioTrack(const TimelineProject& project, const std::filesystem::path& sourceAsset,
                     ExportMovieWriter& writer, const ExportCancellationToken* token,
                     const ExportProgress& progress, const std::filesystem::path& temporaryFolder,
                     const ExportMixdown& mixdown, const ExportClock& clock) {
    // What killed exports left in the folder goes; this mix is marked live while it is used.
    removeStaleExportFiles(temporaryFolder, audioMixPrefix);
    // Optional so that it can be built inside the try below and still live to the end of the
    // function.
    std::optional<ExportTemporaryLock> lock;
    try {
        lock.emplace(temporaryFolder, audioMixPrefix);
    } catch (const FileError& error) {
        throw TimelineExportError::writerFailed(error.what());
    }
    // Locals are destroyed in reverse order: the reader goes first, then this removes the file,
    // and the lock is released last.
    const TemporaryAudioFile file{lock->file(".wav")};
    const auto report = [&](double value) {
        if (progress) progress(value);
    };
    report(0.85);
    // A mix half done, p = 0.5, reports 0.85 + 0.1 * 0.5 = 0.90; values above 1 stay at 0.95.
    mixdown(project, sourceAsset, file.path, token, [&](double p) {
        // NaN reads as no progress yet.
        report(p > 0 ? 0.85 + 0.1 * std::min(p, 1.0) : 0.85);
    });
    report(0.95);
    // The mix's readers are closed: their sample indexes (megabytes for an hour-long recording)
    // would otherwise stay resident beside the frames for the rest of the export.
    returnFreeHeapMemory();
    // Catches a mixdown that returns on a cancel instead of throwing, before its file is opened.
    if (isCancelled(token)) throw TimelineExportError::cancelled();

    const MediaFileInfo info = probeMediaFile(file.path);
    if (info.audioStreamCount == 0)
        throw TimelineExportError::readerFailed("Processed audio has no audio track.");
    // Without a duration the divisor below becomes 0.0001, so a block starting at 0.02 s gives
    // 200, is held to 1 and reports 0.99.
    const double duration = info.duration.value_or(0);
    MediaAudioDecoder reader(file.path, 0);
    if (!reader.start()) throw TimelineExportError::failedToCreateReader();

    std::int64_t position = 0;
    MediaAudioBlock block;
    for (;;) {
        if (isCancelled(token)) throw TimelineExportError::cancelled();
        if (!writer.isReadyForMoreAudio()) {
            // A writer that stopped never becomes ready again.
            if (writer.status() != ExportWriterStatus::writing)
                throw TimelineExportError::writerFailed(
                    writer.errorDescription().value_or("failed to append audio sample"));
            clock.sleep(std::chrono::milliseconds(2));
            continue;
        }
        if (!reader.read(block)) break;
        // Must come before the divisions by channels and sampleRate below.
        if (block.channels <= 0 || block.sampleRate <= 0 || block.samples.empty()) continue;
        // The position counts frames, not samples: 2048 samples in 2 channels advance it by 1024.
        const std::int64_t frames = std::int64_t(block.samples.size()) / block.channels;
        if (!writer.appendAudio(block.samples.data(), frames, block.channels, position))
            throw TimelineExportError::writerFailed("failed to append audio sample");
        // Taken before position moves on, so it is the block's start: 5 s into a 10 s mix reports
        // 0.95 + 0.04 * 0.5 = 0.97.
        const double seconds = double(position) / block.sampleRate;
        position += frames;
        if (std::isfinite(seconds)) {
            const double f = seconds / std::max(1e-4, duration);
            report(f > 0 ? 0.95 + 0.04 * std::min(f, 1.0) : 0.95);
        }
    }
    report(0.99);
    writer.markAudioFinished();
}

}  // namespace vexelo::TimelineExporter
