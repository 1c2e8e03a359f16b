/*
 * Builds the widget for one inspector tab from the editor context and the page models, and tells a
 * built page when the preview time moves. makeInspectorPage picks the view by tab; tabs made of
 * several cards or needing extra wiring go through a helper of their own. Where an optional model
 * is null, the tab gets a substitute pane, so no null pointer is dereferenced for a view. Some
 * callbacks capture the context, its state or its store by reference, so those have to outlive the
 * pages.
 */
#include "Vexelo/Editor/Shell/Views/EditorInspectorPages.h"

#include <QMimeData>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Animation/Views/AnimationInspectorView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AddAnnotationCard.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationEditorsView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationSelectionBlock.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasAssetInspectorView.h"
#include "Vexelo/Editor/Features/Annotations/Views/VisualAssetEditorActions.h"
#include "Vexelo/Editor/Features/Annotations/Views/WatermarkCard.h"
#include "Vexelo/Editor/Features/Audio/Views/AudioInspectorView.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundInspectorView.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraInspectorView.h"
#include "Vexelo/Editor/Features/Cursor/Views/CursorInspectorView.h"
#include "Vexelo/Editor/Features/IDE/Views/ActivityInspectorView.h"
#include "Vexelo/Editor/Features/Info/Views/ClipInfoInspectorView.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayInspectorView.h"
#include "Vexelo/Editor/Features/Media/Views/MediaLibraryCard.h"
#include "Vexelo/Editor/Features/Media/Views/ProjectMediaInspectorView.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyTabView.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitlesInspectorView.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomInspectorView.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/EditorShellPanes.h"

namespace vexelo {

namespace {

// Shared by the plain placeholder and the Background drop pane, so the two have the same least
// height.
constexpr int placeholderPageHeight = 160;

// The title is a string_view, which need not end in a zero byte, so its length goes to fromUtf8
// along with the pointer.
QString tabTitle(InspectorTab tab) {
    const std::string_view title = inspectorTabTitle(tab);
    return QString::fromUtf8(title.data(), int(title.size()));
}

QWidget* placeholderPage(InspectorTab tab) {
    auto* pane = new EditorPlaceholderPane(
        tabTitle(tab), QStringLiteral("These settings are not in this build yet."));
    pane->setMinimumHeight(placeholderPageHeight);
    return pane;
}

// Stacks the cards from top to bottom in the order they are added, so moving an addWidget line
// moves the card on screen. The column is made without a parent; the cards become its children
// through the layout, and deleting the column deletes them too.
QWidget* annotationsPage(EditorContext& context, EditorInspectorPageModels& models) {
    auto* column = new QWidget;
    column->setAccessibleName(tabTitle(InspectorTab::annotations));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new CanvasAssetInspectorView(context.store));
    layout->addWidget(new AnnotationSelectionBlock(context.store));
    // The selected annotation's style, timing, animation, position and layer order.
    layout->addWidget(new AnnotationEditorsView(context.store, models.expandedSections));
    layout->addWidget(new WatermarkCard(models.assetActions));
    layout->addWidget(new MediaLibraryCard(models.assetActions));
    layout->addWidget(new AddAnnotationCard(context.store));
    // Takes up the height left over, so the cards keep to the top when the inspector is taller
    // than they are.
    layout->addStretch(1);
    return column;
}

// Without the tab's state the page still has one use: a dropped picture goes to
// dropBackgroundImage.
QWidget* backgroundPage(EditorContext& context, EditorInspectorPageModels& models) {
    if (models.backgroundTab)
        return new BackgroundInspectorView(context.store, *models.backgroundTab,
                                           models.expandedSections, models.assetActions);
    auto* pane =
        new EditorFileDropPane(tabTitle(InspectorTab::background),
                               QStringLiteral("These settings are not in this build yet. Drop a "
                                              "picture here to make it the background."));
    // A QWidget refuses drops by default, and Qt sends drag and drop events only to widgets that
    // accept them.
    pane->setAcceptDrops(true);
    pane->onDrop = models.dropBackgroundImage;
    pane->setMinimumHeight(placeholderPageHeight);
    return pane;
}

QWidget* mediaPage(EditorContext& context, EditorInspectorPageModels& models) {
    TimelineEditorState& state = context.state;
    // isPlaying is read when the view asks, not when the page is made, so the answer follows
    // playback that starts or stops while the page is open.
    return new ProjectMediaInspectorView(
        context.store, {models.importMedia,
                        models.recordSegment,
                        {models.seekPlayers, [&state] { return state.isPlaying; }, context.save}});
}

QWidget* activityPage(EditorContext& context, ActivityTabState& state) {
    TimelineEditorStore& store = context.store;
    // The split looks the screen clip up in the project: its files are not asked for.
    auto screenClipAt = [&store](double time) {
        // The project is asked for again on each call, so a lookup after an edit works on the
        // project as it is then, not as it was when the page was made.
        return playbackClip(store.project(), TimelineTrackKind::screencast, time,
                            [](const std::filesystem::path&) { return true; });
    };
    return new ActivityInspectorView(store, state, context.focusInspector, screenClipAt);
}

}  // namespace

// Makes a new page on each call and passes it no parent, so the caller has to put it into a widget
// or delete it. What should last from one page to the next, such as the open sections, is kept in
// the models.
QWidget* makeInspectorPage(InspectorTab tab, EditorContext& context,
                           EditorInspectorPageModels& models) {
    switch (tab) {
        case InspectorTab::camera:
            return new CameraInspectorView(context.store, models.cameraTab,
                                           context.state.showWebcamPip, models.expandedSections);
        case InspectorTab::media:
            return mediaPage(context, models);
        case InspectorTab::privacy:
            // The test has to come before the dereference below. For example, with privacy null
            // and subtitles set, the Privacy tab shows the placeholder while the Subtitles tab
            // still gets its own view.
            if (!models.privacy) return placeholderPage(tab);
            return new PrivacyTabView(*models.privacy, context.state.interactionMode,
                                      models.expandedSections);
        case InspectorTab::subtitles:
            if (!models.subtitles) return placeholderPage(tab);
            return new SubtitlesInspectorView(*models.subtitles, models.subtitleScript);
        case InspectorTab::annotations:
            return annotationsPage(context, models);
        case InspectorTab::background:
            return backgroundPage(context, models);
        case InspectorTab::cursor:
            return new CursorInspectorView(context.store, models.expandedSections,
                                           {models.previewClickSound, models.soundPreviewError});
        case InspectorTab::keyboardOverlay:
            return new KeyboardOverlayInspectorView(context.store, models.expandedSections,
                                                    models.previewTime);
        case InspectorTab::zoom: {
            auto* page = new ZoomInspectorView(context.store, context.state,
                                               models.expandedSections, context.focusInspector);
            page->inspector().setFocusKeyframeRow([&context](const Uuid& keyframe) {
                // The callback is tested when a keyframe row is focused, not when the page is
                // made: one set later is still used, and while none is set the request does
                // nothing.
                if (context.focusCameraKeyframe) context.focusCameraKeyframe(keyframe);
            });
            return page;
        }
        case InspectorTab::animation:
            return new AnimationInspectorView(
                context.store, models.expandedSections,
                {models.previewTransitionSound, models.soundPreviewError, context.focusInspector});
        case InspectorTab::info:
            return new ClipInfoInspectorView(context.store, models.expandedSections);
        case InspectorTab::ide:
            if (!models.activityTab) return placeholderPage(tab);
            return activityPage(context, *models.activityTab);
        case InspectorTab::audio:
            return new AudioInspectorView(context.store, models.expandedSections);
    }
    // Reached for a value outside the cases above; a tab whose model is null has already returned.
    return placeholderPage(tab);
}

// `tab` has to be the one the page was made for. The cast gives null for any other kind of widget,
// and then nothing happens. The time itself is not passed on: the page was given
// models.previewTime when it was made, and refresh is its cue to read it.
void showPreviewTimeOnPage(InspectorTab tab, QWidget& page) {
    // The Keyboard tab's live preview; no other page shows the preview time.
    if (tab == InspectorTab::keyboardOverlay)
        if (auto* keyboard = qobject_cast<KeyboardOverlayInspectorView*>(&page))
            keyboard->refresh();
}

}  // namespace vexelo
