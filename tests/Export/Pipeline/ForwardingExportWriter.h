/*
 * Each override passes its arguments on unchanged and returns the wrapped writer's answer, so
 * status, errors and the required order of calls are those of the wrapped writer. A subclass
 * replaces single calls and reaches the real behaviour through writer().
 */
#pragma once

// A movie writer that hands every call to another one: a test or bench overrides the calls it
// changes. The writer's optional calls (readiness waits, the encoder's picture, conversion) keep
// the base class's behaviour unless overridden.

#include <memory>
#include <utility>

#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"

namespace vexelo {

class ForwardingExportWriter : public ExportMovieWriter {
public:
    // Takes over the writer, which must not be null: the calls go through it without a check.
    explicit ForwardingExportWriter(std::unique_ptr<ExportMovieWriter> writer)
        : m_writer(std::move(writer)) {}

    bool addAudioInput(const ExportAudioSettings& s) override { return m_writer->addAudioInput(s); }
    bool hasAudioInput() const override { return m_writer->hasAudioInput(); }
    bool startWriting() override { return m_writer->startWriting(); }
    ExportWriterStatus status() const override { return m_writer->status(); }
    std::optional<std::string> errorDescription() const override {
        return m_writer->errorDescription();
    }
    bool isReadyForMoreVideo() const override { return m_writer->isReadyForMoreVideo(); }
    bool appendVideo(const PixelBuffer& frame, std::int64_t index) override {
        return m_writer->appendVideo(frame, index);
    }
    // The frame arrives by value and is moved on, so it is not copied here. A subclass that wants
    // frames prepared by the wrapped writer has to forward prepareVideo itself.
    bool appendPreparedVideo(ExportPreparedFrame frame, std::int64_t index) override {
        return m_writer->appendPreparedVideo(std::move(frame), index);
    }
    void markVideoFinished() override { m_writer->markVideoFinished(); }
    bool isReadyForMoreAudio() const override { return m_writer->isReadyForMoreAudio(); }
    bool appendAudio(const std::int16_t* samples, std::int64_t frames, int channels,
                     std::int64_t first) override {
        return m_writer->appendAudio(samples, frames, channels, first);
    }
    void markAudioFinished() override { m_writer->markAudioFinished(); }
    void finishWriting() override { m_writer->finishWriting(); }
    void cancelWriting() override { m_writer->cancelWriting(); }

protected:
    // For overrides that add to a call and then let the wrapped writer do the work; the const form
    // serves the const queries, such as readiness and status.
    ExportMovieWriter& writer() { return *m_writer; }
    const ExportMovieWriter& writer() const { return *m_writer; }

private:
    std::unique_ptr<ExportMovieWriter> m_writer;
};

}  // namespace vexelo
