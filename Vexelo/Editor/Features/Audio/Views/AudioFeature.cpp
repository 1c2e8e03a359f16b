/*
 * Connects the audio page and the timeline's music row to one editor's store. The canvas asks a
 * callback for the row's content. That callback needs, in turn, a chosen track, the loaded music
 * library and the file's length, and while the first two are lacking it gives no row. A library or
 * a length that arrives later refreshes the canvas, which leads it to ask again.
 */
#include "Vexelo/Editor/Features/Audio/Views/AudioFeature.h"

#include <QCoreApplication>
#include <QPointer>

#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"
#include "Vexelo/Editor/Features/Audio/BackgroundMusicLane.h"
#include "Vexelo/Editor/Features/Audio/Views/AudioInspectorView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

AudioFeature::AudioFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections)
    : m_context(context), m_openSections(openSections) {}

AudioFeature::~AudioFeature() = default;

void AudioFeature::placeLane(TimelineCanvasView& canvas) {
    TimelineEditorStore& store = m_context.store;
    // Becomes null when the canvas is destroyed, so a late arrival finds nothing to refresh.
    QPointer<TimelineCanvasView> shown(&canvas);
    // Made before the lane callback is set, since that callback hands this object on to the length
    // lookup.
    m_musicLengths = std::make_unique<BackgroundMusicFileLengths>(store.mediaAssets(),
                                                                  store.taskExecutor(), [shown] {
                                                                      if (shown) shown->refresh();
                                                                  });
    canvas.setMusicLane([this, &store, shown,
                         asked = false]() mutable -> std::optional<TimelineMusicLaneSource> {
        const TimelineBackgroundMusicSelection& music = store.project().backgroundMusicSelection;
        // The library is read only once music is chosen, off the GUI thread: the row shows once
        // it is there.
        if (!music.trackID) return std::nullopt;
        TimelineBackgroundMusicLibrary& library = TimelineBackgroundMusicLibrary::shared();
        const TimelineBackgroundMusicCatalog* catalog = library.catalog();
        if (!catalog) {
            // The callback keeps this flag between asks, so repeated asks during loading do not
            // register another listener.
            if (asked) return std::nullopt;
            asked = true;
            library.whenLoaded([shown] {
                // Queued to the application object, which brings the refresh to the GUI thread;
                // the pointer to the canvas is tested there, not on the library's thread.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [shown] {
                        if (shown) shown->refresh();
                    },
                    Qt::QueuedConnection);
            });
            return std::nullopt;
        }
        return backgroundMusicLaneSource(music, *catalog, m_musicLengths.get());
    });
}

QWidget* AudioFeature::makePage() {
    return new AudioInspectorView(m_context.store, m_openSections);
}

}  // namespace vexelo
