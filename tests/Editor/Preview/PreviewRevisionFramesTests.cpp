/*
 * Checks that a preview source fed successive edits of one project delivers, step by step, the
 * same pixels as a TimelineFrameComposer built from nothing for that state. The test edits a
 * single project, asks the source through OneFrameAtATime, which turns the delivery callback into
 * a blocking call, and compares the two pictures byte by byte. It also requires consecutive
 * pictures to differ, because a step whose edit changed nothing visible could not tell a reused
 * picture from a new one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

#include "../../Automation/Import/ImportPackageFixture.h"
#include "../../Support/OffscreenApplication.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace previewrevisionframes {

using namespace std::chrono_literals;

void ensureApplication() {
    testsupport::ensureOffscreenApplication<QApplication>("EditorPreviewTests");
}

// Asks a source for one frame at a time and waits for it.
class OneFrameAtATime {
public:
    // Takes over the source's delivery handler. The handler captures this object, so no frame may
    // be delivered through it after the object is gone.
    explicit OneFrameAtATime(PreviewFrameSource& source) : m_source(source) {
        m_source.delivered = [this](PreviewFrame frame) {
            std::lock_guard lock(m_mutex);
            m_frame = std::move(frame);
            m_arrived.notify_all();
        };
    }
    std::optional<PreviewFrame> ask(const TimelineProject& project, PreviewFrameRequest request) {
        std::unique_lock lock(m_mutex);
        // An answer left from an earlier request must not satisfy this wait, so it is dropped
        // before the new request goes out. The lock is released for the call because a delivery
        // made directly from request would otherwise block on this mutex.
        m_frame.reset();
        lock.unlock();
        m_source.request(project, request);
        lock.lock();
        // The predicate covers a frame that arrived before the wait began as well as spurious
        // wake-ups. After 20 seconds the result is empty, which the caller's ASSERT_TRUE reports
        // instead of hanging the run.
        m_arrived.wait_for(lock, 20s, [&] { return m_frame.has_value(); });
        return std::move(m_frame);
    }

private:
    PreviewFrameSource& m_source;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::optional<PreviewFrame> m_frame;
};

// An empty first picture counts as different even from another empty one, so two failed renders
// cannot pass as a match.
bool sameFrame(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.isEmpty() || a.width() != b.width() || a.height() != b.height()) return false;
    // Rows are compared one at a time at four bytes a pixel, so bytes beyond the visible width do
    // not matter.
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0) return false;
    return true;
}

// Each revision's picture is composed by a composer that took the previous one's readers and
// pictures; it is what a composer made for that revision alone draws.
TEST(PreviewRevisionFrames, EachRevisionShowsWhatAFreshComposerOfItDraws) {
    ensureApplication();
    importtest::PackageFixture package;
    importtest::PackageFixture::fill(package);
    TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
    project.backgroundSettings.isEnabled = true;
    project.backgroundSettings.mode = TimelineBackgroundMode::color;
    project.backgroundSettings.padding = 0.05;
    ComposedPreviewFrameSource source;
    OneFrameAtATime frames(source);

    struct Step {
        double padding;
        double time;
        int width, height;
    };
    const Step steps[] = {
        {0.05, 0.5, 320, 180},
        // Edits at the same time, as a drag makes them.
        {0.10, 0.5, 320, 180},
        {0.15, 0.5, 320, 180},
        // An edit at another time, then a resized preview.
        {0.20, 0.2, 320, 180},
        {0.20, 0.2, 256, 144},
    };
    std::optional<PixelBuffer> previous;
    std::uint64_t revision = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.padding);
        // The number rises when the padding changes, giving 1, 2, 3, 4, 4 over the steps. The last
        // step keeps revision 4 and changes just the size, so the source must notice the new size
        // without a new revision.
        if (step.padding != project.backgroundSettings.padding || revision == 0) ++revision;
        project.backgroundSettings.padding = step.padding;
        const std::optional<PreviewFrame> shown =
            frames.ask(project, {revision, step.time, step.width, step.height, false, 30});
        ASSERT_TRUE(shown);
        TimelineFrameComposer fresh(project, step.width, step.height, 30);
        EXPECT_TRUE(sameFrame(shown->pixels, fresh.compose(step.time)));
        // The resized step differs by its dimensions alone; in the earlier steps the new padding
        // has to alter the pixels.
        if (previous) {
            EXPECT_FALSE(sameFrame(shown->pixels, *previous));
        }
        previous = shown->pixels.clone();
    }
}

}  // namespace previewrevisionframes
}  // namespace vexelo
