/*
 * Carries one failure of an export as a standard exception, to be caught as std::runtime_error or
 * examined by kind. New errors come from the static factories, since the constructor is private.
 * The kind is for code to branch on, the description for display.
 */
#pragma once

// The export's error vocabulary; what() is the user-facing description.

#include <stdexcept>
#include <string>

namespace vexelo {

class TimelineExportError : public std::runtime_error {
public:
    enum class Kind {
        writerFailed,
        readerFailed,
        videoTrackMissing,
        failedToCreateWriter,
        failedToCreateReader,
        failedToCreatePixelBufferPool,
        failedToAllocatePixelBuffer,
        cancelled,
    };

    static TimelineExportError writerFailed(const std::string& message);
    static TimelineExportError readerFailed(const std::string& message);
    static TimelineExportError videoTrackMissing();
    static TimelineExportError failedToCreateWriter();
    static TimelineExportError failedToCreateReader();
    static TimelineExportError failedToCreatePixelBufferPool();
    static TimelineExportError failedToAllocatePixelBuffer();
    static TimelineExportError cancelled();

    Kind kind() const { return m_kind; }
    // The payload of writerFailed and readerFailed; empty for the other cases.
    const std::string& payload() const { return m_payload; }
    // A copy of what(), so the string may outlive the error it came from.
    std::string errorDescription() const { return what(); }

private:
    // Private, so that a new kind also needs a factory, which settles its wording in one place.
    TimelineExportError(Kind kind, std::string payload, const std::string& description)
        : std::runtime_error(description), m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    std::string m_payload;
};

}  // namespace vexelo
