/*
 * Runs one long editing session in the real editor window and checks the result in the project,
 * the preview and an exported movie. The fixture builds a store from a sample recording and a view
 * on that store; input then goes through widgets and mouse events. Each user edit runs inside
 * step, which demands exactly one new undo entry and keeps a snapshot from before it. Playhead
 * moves and direct selection go to the store outside step. At the end the recorded steps are
 * undone backwards and compared with their snapshots.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "../../../Support/TestMedia.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Features/Annotations/Views/AddAnnotationCard.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationCanvasLayerView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationPresetsSectionView.h"
#include "Vexelo/Editor/Features/Info/Views/ClipInfoInspectorView.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace annotations_audio_journey {

using shelljourney::imageOf;

// The pictures compared inside one rectangle only.
double regionDifference(const QImage& a, const QImage& b, const QRect& r) {
    // Both pictures are cropped to the same rectangle, so the range from 0 to the crop's height
    // covers all of it.
    const QImage ca = a.copy(r);
    return shelljourney::meanBlockDifference(ca, b.copy(r), 0, ca.height());
}

// One music track in a resources folder of the run's own, so the Audio tab lists it and the
// export mixes it in.
class MusicResources : public testing::Environment {
public:
    // Google Test sets up environments before the first test suite, so the manifest and sound are
    // written and the folder is registered before the fixture asks for the shared music catalogue.
    void SetUp() override {
        const std::filesystem::path music = folder.path() / "Music";
        testmedia::writeBytes(music / "background-music-manifest.json", R"({
          "schemaVersion": 1, "catalogName": "Journey",
          "styles": [{"id": "lofi", "label": "Lo-Fi", "trackCount": 1}],
          "tracks": [{"id": "journey-tune", "title": "Journey Tune", "artist": "Tests",
                      "style": "lofi", "styleLabel": "Lo-Fi",
                      "file": {"relativePath": "lofi/journey-tune.wav",
                               "fileName": "journey-tune.wav", "extension": "wav",
                               "sha256": ""},
                      "licensing": {"sourceType": "generated", "sourceCollection": "Tests",
                                    "verificationStatus": "generated", "notes": null}}]})");
        // Four seconds of 48000 frames with two interleaved channels, 384000 samples. Dividing the
        // index by 2 gives both channels of a frame the same value: samples 0 and 1 are frame 0,
        // samples 2 and 3 are frame 1. The peak of 8000 stays well inside 16 bits.
        std::vector<std::int16_t> tone(48000 * 4 * 2);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = std::int16_t(8000 * std::sin(double(i / 2) * 2 * M_PI * 440 / 48000));
        testmedia::writeWAV(music / "lofi" / "journey-tune.wav", 48000, 2, tone);
        setApplicationResourcesDirectory(folder.path());
    }
    // A member, so the folder object lives as long as the environment, which Google Test keeps for
    // the whole run.
    testmedia::TemporaryFolder folder;
};

// A namespace-scope initialiser registers the environment before the tests start. Google Test owns
// the object, so it must not be deleted here.
const ::testing::Environment* const resources =
    ::testing::AddGlobalTestEnvironment(new MusicResources);

// What a step changes and undo takes back.
struct Edited {
    std::vector<TimelineAnnotation> annotations;
    std::vector<TimelineAnnotationPreset> presets;
    std::vector<TimelineTrackClip> clips;
    TimelineAudioSettings audio;
    TimelineBackgroundMusicSelection music;
    std::vector<TimelineTrack> tracks;
    std::map<std::string, TimelineAudioSettings> trackAudio;
    bool operator==(const Edited&) const = default;
};

Edited editedOf(const TimelineProject& p) {
    // Everything is copied by value, so later edits in the store cannot alter a snapshot.
    return {std::vector<TimelineAnnotation>(p.annotations.begin(), p.annotations.end()),
            std::vector<TimelineAnnotationPreset>(p.annotationPresets.begin(),
                                                  p.annotationPresets.end()),
            p.trackClips,
            p.audioSettings,
            p.backgroundMusicSelection,
            p.tracks,
            p.trackAudioSettings};
}

// The editor over the sample recording, as a user meets it: six annotations added, styled,
// preset, moved and resized on the preview; a clip sped up; a voice preset and music picked;
// the movie exported shows the annotations and carries the music; undo walks it all back.
class AnnotationsAudioJourney : public testing::Test {
protected:
    static void SetUpTestSuite() { shelljourney::ensureJourneyApplication(); }

    void SetUp() override {
        importtest::PackageFixture::fill(package);
        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
        // The recording has an overlays track; the annotations need it shown.
        for (TimelineTrack& track : project.tracks)
            if (track.kind == TimelineTrackKind::overlays) track.isVisible = true;
        // Starting without annotations lets the test count them from zero and expect an empty list
        // after the last undo. This and the other changes are made before the store exists, so
        // they leave nothing to undo.
        project.annotations = std::vector<TimelineAnnotation>{};
        project.selectedAnnotationID.reset();
        project.playhead = 0.4;
        store = std::make_unique<TimelineEditorStore>(
            project, TimelineEditorStoreEnvironment{
                         .musicCatalog = std::make_shared<TimelineBackgroundMusicCatalogIndex>(
                             TimelineBackgroundMusicCatalog::shared().normalizationIndex())});
        // The view works on the store by reference, so the store has to be created first and
        // outlive it.
        view = std::make_unique<TimelineEditorView>(
            *store,
            TimelineEditorViewOptions{.initialSelectedInspectorTab = InspectorTab::annotations});
        view->resize(1500, 970);
        view->show();
        view->updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
        QApplication::processEvents();
        // These are borrowed pointers into the view's widget tree. The checked cast gives null for
        // another type, and the test asserts all three before using them.
        canvas = qobject_cast<TimelineCanvasView*>(view->timelineCanvas());
        preview = static_cast<PreviewCanvasView*>(view->previewPane());
        if (preview) layer = preview->findChild<AnnotationCanvasLayerView*>();
    }

    // A user step: exactly one undo step, remembered for the walk back.
    void step(const char* name, const std::function<void()>& action) {
        // Depth and snapshot are read before the action; events are processed after it, so that
        // edits made by queued signals are counted too. An action that records two entries, or
        // changes none of the snapshot's fields, fails under its name.
        const std::size_t before = store->undoStack().size();
        const Edited was = editedOf(store->project());
        action();
        QApplication::processEvents();
        EXPECT_EQ(store->undoStack().size(), before + 1) << name;
        EXPECT_NE(editedOf(store->project()), was) << name;
        steps.push_back({name, store->undoStack().size(), was});
    }

    template <class W>
    W* inTab(InspectorTab tab) {
        // Switches only when needed, lets the page build itself, then returns the page if it
        // already has the wanted type, otherwise the first matching descendant. The result is null
        // when the tab has no content or no such widget. Pages may be rebuilt after a selection,
        // so callers should fetch again and not keep the pointer.
        if (view->state().selectedInspectorTab != tab)
            view->updateState([tab](TimelineEditorState& s) { s.selectedInspectorTab = tab; });
        QApplication::processEvents();
        // Pages rebuilt for a new selection leave their old widgets to a later turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* page = view->inspectorContent(tab);
        if (!page) return nullptr;
        if (auto* w = qobject_cast<W*>(page)) return w;
        return page->findChild<W*>();
    }

    bool waitFor(const std::function<bool()>& done) const {
        // The condition is tested before any waiting, so one that already holds returns at once.
        // Waiting on the signal runs the event loop; slices of at most 200 ms let conditions be
        // retested that come true without a new picture. After 10 seconds in total it gives up: at
        // 9900 ms the last slice is 100 ms.
        QSignalSpy shown(preview, &PreviewCanvasView::pictureShown);
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            const qint64 left = 10000 - timer.elapsed();
            if (left <= 0) return false;
            shown.wait(int(std::min<qint64>(left, 200)));
        }
        return true;
    }
    // The preview at the playhead with the layer over its picture.
    bool waitForCanvas() const {
        // Rendering is asynchronous, so three things must agree: a picture exists, it belongs to
        // the current playhead, and the annotation layer has been placed over it. A drag made
        // earlier could use coordinates of an old layout.
        return waitFor([&] {
            return !preview->picture().isNull() &&
                   std::abs(preview->pictureTime() - store->project().playhead) < 1e-9 &&
                   layer->geometry() == canvasPlace();
        });
    }
    QRect canvasPlace() const {
        return QRect(preview->canvasRect().topLeft().toPoint(), preview->picture().size());
    }
    std::optional<AnnotationCanvasItem> shownItem(const Uuid& id) const {
        // The layer may have no list at all, or one without this id; both give an empty result.
        // The item is returned as a copy, so it stays valid when the layer updates.
        if (const auto items = layer->shownItems())
            for (const AnnotationCanvasItem& item : *items)
                if (item.annotation.id == id) return item;
        return std::nullopt;
    }
    QPoint inWindow(QPoint canvasPoint) const {
        // Item frames are relative to the picture. Adding the picture's corner gives preview
        // coordinates, which are then mapped to the window that receives the mouse events.
        return preview->mapTo(view.get(), canvasPoint + canvasPlace().topLeft());
    }
    void drag(QPoint from, QPoint to) const {
        // Events go to the window and not to a widget, so Qt picks the target under the pointer as
        // it does for a real mouse. The drag passes through the midpoint: from (300, 200) by
        // (-120, -60) it visits (240, 170) and then (180, 140).
        QTest::mousePress(view->windowHandle(), Qt::LeftButton, {}, inWindow(from));
        QTest::mouseMove(view->windowHandle(), inWindow((from + to) / 2));
        QTest::mouseMove(view->windowHandle(), inWindow(to));
        QTest::mouseRelease(view->windowHandle(), Qt::LeftButton, {}, inWindow(to));
        QApplication::processEvents();
    }
    // The selected annotation's presets; the previous selection's wait hidden for deletion.
    static AnnotationPresetsSectionView* shownPresets(QWidget* page) {
        for (auto* section : page->findChildren<AnnotationPresetsSectionView*>())
            if (section->isVisible()) return section;
        return nullptr;
    }
    TimelineAnnotation lastAdded() const { return store->project().annotations.back(); }
    static void saveShot(const QImage& image, const char* name) {
        // Does nothing unless the variable names a folder. The pictures are for looking at; no
        // check depends on them.
        if (const QByteArray dir = qgetenv("VEXELO_JOURNEY_SHOTS"); !dir.isEmpty())
            image.save(QString::fromUtf8(dir) + "/" + name);
    }

    struct Step {
        std::string name;
        // The undo stack's size right after the step, which lets the walk back find this step even
        // if other entries were pushed later.
        std::size_t depth;
        Edited before;
    };
    // Members are destroyed in reverse order: the view goes before the store it refers to, and the
    // store before the package.
    importtest::PackageFixture package;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> view;
    TimelineCanvasView* canvas = nullptr;
    PreviewCanvasView* preview = nullptr;
    AnnotationCanvasLayerView* layer = nullptr;
    std::vector<Step> steps;
};

TEST_F(AnnotationsAudioJourney, AnnotationsSpeedVoiceAndMusicReachTheMovieAndUndoOneByOne) {
    ASSERT_TRUE(canvas && preview && layer);
    auto* add = inTab<AddAnnotationCard>(InspectorTab::annotations);
    ASSERT_TRUE(add && add->kindButton(AnnotationKindOption::titleCard));

    // The title card first, dragged on the preview while it is alone there.
    step("add title card", [&] { add->kindButton(AnnotationKindOption::titleCard)->click(); });
    ASSERT_EQ(store->project().annotations.size(), 1u);
    const Uuid title = lastAdded().id;
    EXPECT_EQ(store->project().selectedAnnotationID, title);
    ASSERT_TRUE(waitForCanvas());
    ASSERT_TRUE(shownItem(title));
    // The frame is copied now, since the item is looked up at the current playhead, which moves on
    // before the drag.
    const CanvasRect titleFrame = shownItem(title)->frame;
    const QPoint centre =
        QPointF(titleFrame.x + titleFrame.width / 2, titleFrame.y + titleFrame.height / 2)
            .toPoint();
    const TimelineAnnotationPosition placed = lastAdded().position;
    // Past its entrance, where it is drawn and takes the pointer.
    store->apply(TimelineEditOperation::SetPlayhead{1.1});
    ASSERT_TRUE(waitForCanvas());
    // The drag goes left and up, so both coordinates of the position must shrink.
    step("drag title card", [&] { drag(centre, centre + QPoint(-120, -60)); });
    EXPECT_LT(store->project().annotations.front().position.x, placed.x);
    EXPECT_LT(store->project().annotations.front().position.y, placed.y);

    for (const AnnotationKindOption kind :
         {AnnotationKindOption::lowerThird, AnnotationKindOption::callout,
          AnnotationKindOption::codeSnippet, AnnotationKindOption::stepCounter,
          AnnotationKindOption::spotlight}) {
        if (kind == AnnotationKindOption::spotlight)
            store->apply(TimelineEditOperation::SetPlayhead{1.8});
        // Fetched again in each round: adding an annotation selects it, and a page rebuilt for
        // that selection would leave the earlier pointer invalid.
        add = inTab<AddAnnotationCard>(InspectorTab::annotations);
        ASSERT_TRUE(add && add->kindButton(kind)->isEnabled());
        step("add kind", [&] { add->kindButton(kind)->click(); });
        EXPECT_EQ(store->project().selectedAnnotationID, lastAdded().id);
    }
    ASSERT_EQ(store->project().annotations.size(), 6u);
    store->apply(TimelineEditOperation::SetPlayhead{2.5});
    // Six different variant indices prove that each button made its own kind, which the count of
    // six alone would not.
    std::set<std::size_t> kinds;
    for (const TimelineAnnotation& a : store->project().annotations)
        kinds.insert(a.kind.value.index());
    EXPECT_EQ(kinds.size(), 6u);

    // The selected spotlight's bottom-right handle grows its opening.
    const Uuid spotlight = lastAdded().id;
    ASSERT_TRUE(waitForCanvas());
    // A picture at the right time does not yet mean that the layer shows the selection, and the
    // handle is needed for the drag.
    ASSERT_TRUE(waitFor([&] {
        const auto item = shownItem(spotlight);
        return item && item->selected;
    }));
    const CanvasRect opening = shownItem(spotlight)->frame;
    const QPoint corner = QPointF(opening.x + opening.width, opening.y + opening.height).toPoint();
    // Taken by value before the drag, so that it can be compared with the style afterwards.
    const SpotlightStyle lit = std::get<SpotlightStyle>(lastAdded().kind.value);
    step("resize spotlight", [&] { drag(corner, corner + QPoint(40, 30)); });
    const SpotlightStyle grown = std::get<SpotlightStyle>(lastAdded().kind.value);
    EXPECT_GT(grown.width, lit.width);
    EXPECT_GT(grown.height, lit.height);

    // The title card's size changed in its style card, saved as a project preset.
    store->apply(TimelineEditOperation::SelectAnnotation{title});
    QApplication::processEvents();
    QWidget* page = view->inspectorContent(InspectorTab::annotations);
    ASSERT_TRUE(page);
    QWidget* fontSize = page->findChild<QWidget*>(QStringLiteral("Font Size"));
    ASSERT_TRUE(fontSize);
    auto* line = fontSize->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    step("font size", [&] {
        // With the old text selected, the first digit replaces it. Return commits the value, and
        // the two digits together must count as one undo step.
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, "72");
        QTest::keyClick(line, Qt::Key_Return);
    });
    EXPECT_EQ(std::get<TitleCardStyle>(store->project().annotations.front().kind.value).fontSize,
              72);
    // The page may still hold the hidden section of the previous selection, so a plain search by
    // type could return the wrong one.
    auto* presets = shownPresets(page);
    ASSERT_TRUE(presets && presets->saveButton()->menu());
    QAction* saveProject = nullptr;
    for (QAction* action : presets->saveButton()->menu()->actions())
        if (action->text() == QStringLiteral("Project Preset")) saveProject = action;
    ASSERT_TRUE(saveProject);
    // Triggers the menu's action directly; opening the menu would start its own event handling.
    step("save preset", [&] { saveProject->trigger(); });
    ASSERT_EQ(store->project().annotationPresets.size(), 1u);

    // A second title card takes the preset.
    add = inTab<AddAnnotationCard>(InspectorTab::annotations);
    step("add second title card",
         [&] { add->kindButton(AnnotationKindOption::titleCard)->click(); });
    const Uuid second = lastAdded().id;
    // If new cards started at 72 already, applying the preset would prove nothing.
    EXPECT_NE(std::get<TitleCardStyle>(lastAdded().kind.value).fontSize, 72);
    page = view->inspectorContent(InspectorTab::annotations);
    presets = shownPresets(page);
    ASSERT_TRUE(presets && !presets->rows().empty() && presets->rows().front().apply);
    QPushButton* apply = presets->rows().front().apply;
    step("apply preset", [&] { apply->click(); });
    EXPECT_EQ(std::get<TitleCardStyle>(lastAdded().kind.value).fontSize, 72);
    // The preset restyles the selected annotation in place; it does not replace it with a new one.
    EXPECT_EQ(lastAdded().id, second);
    saveShot(view->grab().toImage(), "annotations-tab.png");

    // The screen clip, clicked on the timeline, set to 2x in the Info tab.
    const TimelinePaneRow* screenRow = nullptr;
    for (const TimelinePaneRow& r : canvas->pane().rows)
        if (r.track.kind == TimelineTrackKind::screencast) screenRow = &r;
    ASSERT_TRUE(screenRow);
    // The pane's coordinates belong to the whole scrollable content, while the click is relative
    // to the viewport. Subtracting the scroll values converts them: content x 700 scrolled by 200
    // is clicked at 500.
    const QPoint onClip(
        int(std::round(canvas->pane().canvasX(2.5))) - canvas->horizontalScrollBar()->value(),
        int(screenRow->top + screenRow->height / 2) - canvas->verticalScrollBar()->value());
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, onClip);
    QApplication::processEvents();
    ASSERT_TRUE(store->project().selectedClipID);
    // Fixes the playhead at 2.5 whatever the click on the timeline did to it, because later
    // comparisons are made at that time.
    store->apply(TimelineEditOperation::SetPlayhead{2.5});
    auto* info = inTab<ClipInfoInspectorView>(InspectorTab::info);
    ASSERT_TRUE(info && info->speedCard());
    QAbstractButton* twoX = nullptr;
    // The length limit keeps out longer labels that also begin with 2: "2x" has two characters,
    // whereas "2.5x" has four.
    for (QAbstractButton* b : info->speedCard()->presetButtons())
        if (b->text().startsWith(QStringLiteral("2")) && b->text().size() <= 3) twoX = b;
    ASSERT_TRUE(twoX);
    const Uuid clipID = *store->project().selectedClipID;
    step("speed 2x", [&] { twoX->click(); });
    for (const TimelineTrackClip& c : store->project().trackClips)
        if (c.id == clipID) EXPECT_DOUBLE_EQ(c.speed, 2);
    saveShot(view->grab().toImage(), "info-tab.png");

    // The Audio tab's voice preset and its music track.
    QWidget* audio = inTab<QWidget>(InspectorTab::audio);
    ASSERT_TRUE(audio);
    audio = view->inspectorContent(InspectorTab::audio);
    auto* podcast = audio->findChild<QPushButton*>(QStringLiteral("Podcast Voice"));
    ASSERT_TRUE(podcast);
    step("podcast voice", [&] { podcast->click(); });
    // The music section may be collapsed or open; both are accepted. Opening it can rebuild the
    // page, so old widgets are deleted first and the page is fetched again before the track is
    // searched for.
    if (auto* collapsed = audio->findChild<QWidget*>(QStringLiteral("backgroundMusicCollapsed"));
        collapsed && collapsed->isVisible()) {
        QTest::mouseClick(collapsed, Qt::LeftButton, {}, collapsed->rect().center());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        audio = view->inspectorContent(InspectorTab::audio);
    }
    auto* tune = audio->findChild<QPushButton*>(QStringLiteral("journey-tune"));
    ASSERT_TRUE(tune) << "the music library lists the track";
    step("music track", [&] { tune->click(); });
    EXPECT_EQ(store->project().backgroundMusicSelection.trackID, "journey-tune");
    saveShot(view->grab().toImage(), "audio-tab.png");

    // The preview shows the annotations: its picture is the composed frame, unlike the bare one.
    const double t = store->project().playhead;
    // The same project in all but its annotations, so any difference between the two composed
    // pictures comes from them.
    TimelineProject bare = store->project();
    bare.annotations = std::vector<TimelineAnnotation>{};
    // The time alone is not enough here: the playhead has not moved since the last edits, so a
    // picture from before them would carry the same time. Waiting until the preview equals a
    // freshly composed frame also covers the edits. Both are compared as RGB32 at the preview's
    // own size.
    ASSERT_TRUE(waitFor([&] {
        const QImage shown = preview->picture();
        if (shown.isNull() || std::abs(preview->pictureTime() - t) > 1e-9) return false;
        const QImage composed = imageOf(
            TimelineFrameComposer(store->project(), shown.width(), shown.height(), 30).compose(t));
        return shelljourney::meanBlockDifference(shown.convertToFormat(QImage::Format_RGB32),
                                                 composed, 0, shown.height()) < 1.0;
    }));
    const QImage shown = preview->picture().convertToFormat(QImage::Format_RGB32);
    saveShot(shown, "annotations-preview.png");
    const QImage shownBare =
        imageOf(TimelineFrameComposer(bare, shown.width(), shown.height(), 30).compose(t));
    // Limited to the title card's rectangle, so that a change elsewhere in the picture cannot
    // satisfy the check.
    const CanvasRect card = shownItem(title)->frame;
    const QRect shownCard = QRectF(card.x, card.y, card.width, card.height).toRect();
    EXPECT_GT(regionDifference(shown, shownBare, shownCard), 10);

    // The movie: the annotations where the title card stands, and an audio stream.
    const shelljourney::ExportedFrame exported =
        shelljourney::exportAndReadFrame(store->project(), package / "annotations-journey.mp4", t);
    ASSERT_FALSE(exported.picture.isNull());
    const QImage& movieFrame = exported.picture;
    const int W = movieFrame.width();
    const int H = movieFrame.height();
    saveShot(movieFrame, "annotations-exported-frame.png");
    // The decoded frame's own time may differ from the requested one, so the reference frames are
    // composed for the time actually read.
    const double frameTime = exported.time;
    const std::filesystem::path movie = package / "annotations-journey.mp4";
    const QImage withAt =
        imageOf(TimelineFrameComposer(store->project(), W, H, 30).compose(frameTime));
    const QImage bareAt = imageOf(TimelineFrameComposer(bare, W, H, 30).compose(frameTime));
    // Where the composed frame shows an annotation over the bare one, the movie shows it too.
    int marked = 0;
    // Blocks where the annotated and bare frames differ by less than 20 cannot tell the two apart
    // and are skipped, as are incomplete blocks at the edges. With 100 marked blocks, sums of 500
    // and 2000 give averages of 5 and 20: below 8, and more than 10 apart, so the movie matches
    // the annotated frame.
    double withSum = 0, bareSum = 0;
    for (int by = 0; by + 4 <= H; by += 4)
        for (int bx = 0; bx + 4 <= W; bx += 4) {
            const QRect block(bx, by, 4, 4);
            if (regionDifference(withAt, bareAt, block) < 20) continue;
            ++marked;
            withSum += regionDifference(movieFrame, withAt, block);
            bareSum += regionDifference(movieFrame, bareAt, block);
        }
    // Also protects the divisions below from a count of zero.
    ASSERT_GT(marked, 0);
    EXPECT_LT(withSum / marked, 8.0);
    EXPECT_GT(bareSum / marked, withSum / marked + 10);
    QProcess probe;
    // Only audio streams are selected, so a movie without sound prints no "audio" line. The tool
    // has to be on the search path; if it cannot start, the wait fails.
    probe.start(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
         QStringLiteral("a"), QStringLiteral("-show_entries"), QStringLiteral("stream=codec_type"),
         QStringLiteral("-of"), QStringLiteral("csv=p=0"), QString::fromStdString(movie.string())});
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_TRUE(probe.readAllStandardOutput().contains("audio"));

    // Undo walks each step back, one at a time, latest first.
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
        while (store->undoStack().size() > s->depth) store->undo();
        // The loop has removed whatever was pushed after this step, and this call removes the step
        // itself. For a step of depth 3 and a stack of 4, the loop leaves 3 and this leaves 2,
        // where the project must equal the snapshot.
        store->undo();
        EXPECT_EQ(editedOf(store->project()), s->before) << s->name;
    }
    // The first step started from the emptied list, so undoing it must leave no annotation behind.
    EXPECT_TRUE(store->project().annotations.empty());
}

}  // namespace annotations_audio_journey
}  // namespace vexelo
