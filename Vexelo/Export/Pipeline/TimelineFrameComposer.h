#pragma once

// One frame of a project at any time, drawn by the export's own frame drawing, for a picture of
// the project outside an export (the editor's preview). Not synchronised: one composer belongs
// to one thread at a time.

#include <filesystem>
#include <future>
#include <memory>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

class SharedTimelinePreviewCache;
struct TimelineProject;

// The screen readers of a composer opened ahead of it, on any thread, so that its first frame
// does not wait for the files to open: the recording's as soon as its path is known, the
// project's other files once the project is. Not synchronised.
class TimelineFrameReaders {
public:
    // Opens the recording `movie` on the grid of `frameRate`; one that cannot be read is left to
    // the composer, which then opens it as it would.
    TimelineFrameReaders(const std::filesystem::path& movie, int frameRate);
    ~TimelineFrameReaders();
    TimelineFrameReaders(const TimelineFrameReaders&) = delete;
    TimelineFrameReaders& operator=(const TimelineFrameReaders&) = delete;

    // Makes these the readers a composer of `project` on the grid of `frameRate` reads (those of
    // another recording or grid go, missing ones are opened), then decodes the screen frame at
    // timeline time `t`, which such a composer asked for `t` first then has at hand. Throws the
    // readers' errors.
    void prepare(const TimelineProject& project, int frameRate, double t);

private:
    friend class TimelineFrameComposer;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Readers being opened ahead for the frame of `project` at `time` on the grid of `frameRate`;
// whoever takes them compares its own project and time with these.
struct TimelineFrameReadersAhead {
    std::shared_ptr<const TimelineProject> project;
    double time = 0;
    int frameRate = 30;
    // Ready once opened and that frame decoded; none when they could not be.
    std::shared_future<std::shared_ptr<TimelineFrameReaders>> readers;
    // Whether they were opened for the screen frame `shown` shows at `t` on the grid of `fps`:
    // the same time, grid, recording and clips.
    bool fits(const TimelineProject& shown, double t, int fps) const;
};

class TimelineFrameComposer {
public:
    // Frames of width × height pixels (each side made even and at least 2) on a grid of
    // `frameRate`. Opens the project's readers and pictures here; throws their errors. A project
    // whose recording cannot be read composes frames without a screen picture.
    TimelineFrameComposer(const TimelineProject& project, int width, int height,
                          int frameRate = 30);
    // The same, taking the readers of `opened` that fit the project and grid instead of opening
    // their files again.
    TimelineFrameComposer(const TimelineProject& project, int width, int height, int frameRate,
                          TimelineFrameReaders& opened);
    // The same for a later project, taking from `earlier` (which may then only be destroyed) what
    // draws this project's frames exactly as it draws them: its readers of the same files on the
    // same grid, and its pictures made from the same inputs at the same size. Files written
    // again since it opened them are opened again.
    TimelineFrameComposer(const TimelineProject& project, int width, int height, int frameRate,
                          TimelineFrameComposer&& earlier);
    ~TimelineFrameComposer();
    TimelineFrameComposer(const TimelineFrameComposer&) = delete;
    TimelineFrameComposer& operator=(const TimelineFrameComposer&) = delete;

    int width() const;
    int height() const;
    // The screen recording's upright size, pixels; 0 × 0 when it cannot be read.
    double sourceWidth() const;
    double sourceHeight() const;

    // Leaves the captions and the keystroke overlay out of the frames from now on: the preview
    // lays them over its picture itself.
    void leaveOutCaptionsAndKeys();
    // Finds the processed camera pictures in `cache` and stores those it processes there from
    // now on (none: each is processed).
    void keepCameraFramesIn(std::shared_ptr<SharedTimelinePreviewCache> cache);

    // The frame at timeline time t, as the export draws the frame that starts at t. Throws the
    // readers' errors.
    PixelBuffer compose(double t);
    // The same drawn into `into` when it is of this composer's size (its pixels are all
    // overwritten), into a buffer of the composer's own otherwise: for a caller whose frames
    // live in memory of its own.
    PixelBuffer compose(double t, PixelBuffer into);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vexelo
