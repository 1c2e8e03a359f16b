/*
 * Runs the real Audio tab widget, finding its parts by object name, clicking them and comparing
 * the store's project and undo stack with what the widgets show. Two tests hold back a library's
 * read to prove that it runs off the GUI thread and that the tab appears before it ends. Results
 * from another thread reach the widgets through the event loop, so tests serve events before
 * looking.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <future>
#include <thread>

#include "../../ViewsTestApplication.h"
#include "../AudioTestCatalogs.h"
#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"
#include "Vexelo/Editor/Features/Audio/AudioInspector.h"
#include "Vexelo/Editor/Features/Audio/Views/AudioInspectorView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"

namespace vexelo {
namespace {

using namespace audio_test;

class AudioInspectorViewTests : public ViewsTest {
protected:
    // Views are given pointers to these catalogues. As members of the fixture they outlive the
    // views, which are locals of the tests.
    SoundEffectsCatalog sounds = soundCatalog();
    TimelineBackgroundMusicCatalog music = musicCatalog();
};

// A catalogue read that waits for the test (a while at most, so that a read on the GUI thread
// fails the test rather than hanging it), and where it ran.
struct HeldRead {
    // Setting this lets the read go on. It must be declared before the future below, which is
    // taken from it during initialization.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Written by the reading thread, so the tests look at it only after the result has shown up in
    // the tab.
    std::thread::id readOn;

    // Wraps a read so that it notes its thread and then waits for the release. The returned
    // function keeps a pointer to this object, which must stay in place and outlive the library
    // using it; the tests declare it first for that reason.
    template <class Read>
    auto holding(Read read) {
        return [this, read] {
            readOn = std::this_thread::get_id();
            released.wait_for(std::chrono::seconds(10));
            return read();
        };
    }
};

// Serves the GUI thread's events until `done` holds, ten seconds at most.
template <class Done>
void serveEventsUntil(Done done) {
    // Running out of time is not reported here. Callers have to check the condition again
    // afterwards.
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10'000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(AudioInspectorViewTests, TrackButtonsPresetTilesAndMusicRowsAreOneStepEach) {
    TimelineEditorStore store(
        twoAudioTrackProject(),
        {.musicCatalog =
             std::make_shared<TimelineBackgroundMusicCatalogIndex>(music.normalizationIndex())});
    // Starts with the music library section unfolded, as the test clicks one of its rows.
    InspectorDisclosureSectionSet open{InspectorDisclosureSectionID::audioMusicLibrary};
    AudioInspectorView view(store, open, &sounds, &music);
    view.resize(324, 1600);
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(view.cards().size(), 5u);

    auto slider = [&](const char* name) { return view.findChild<InspectorSliderRow*>(name); };
    ASSERT_TRUE(slider("trackVolume"));
    // With no clip selected the first audio track, "system", is edited.
    EXPECT_EQ(slider("trackVolume")->label(), "System Volume");

    // The Mic button selects the microphone's clip: no undo step, the cards now edit that track.
    auto* mic = view.findChild<QPushButton*>("audioTrack.microphone");
    ASSERT_TRUE(mic);
    // Later counts are relative to this one, so selecting a clip must leave it unchanged.
    const std::size_t steps = store.undoStack().size();
    mic->click();
    QApplication::processEvents();
    EXPECT_EQ(store.project().selectedClipID, store.project().trackClips[2].id);
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_EQ(slider("trackVolume")->label(), "Mic Volume");

    auto* podcast = view.findChild<QPushButton*>("Podcast Voice");
    auto* badge = view.findChild<QLabel*>("audioPresetCustomBadge");
    ASSERT_TRUE(podcast && badge);
    EXPECT_FALSE(isKelvarButtonActive(podcast));
    EXPECT_FALSE(badge->isVisibleTo(&view));
    podcast->click();
    // A preset changes many fields, yet it must be one step to undo.
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(isKelvarButtonActive(podcast));
    EXPECT_EQ(
        TimelineAudioSettings::matchingPreset(store.project().trackAudioSettings.at("microphone")),
        AudioPreset::podcastVoice);
    EXPECT_FALSE(store.project().trackAudioSettings.contains("system"));

    // A change away from the preset shows the badge and no active tile.
    TimelineAudioSettings changed = store.project().trackAudioSettings.at("microphone");
    // Goes to the store directly, not through a widget, so the badge and tile can only change by
    // following the store.
    changed.eqHighGain = 5;
    store.apply(TimelineEditOperation::SetTrackAudioSettings{"microphone", changed});
    EXPECT_TRUE(badge->isVisibleTo(&view));
    EXPECT_FALSE(isKelvarButtonActive(podcast));

    auto* row = view.findChild<QPushButton*>("lofi-2");
    ASSERT_TRUE(row);
    EXPECT_FALSE(slider("Music Volume")->isEnabled());
    row->click();
    // The three steps are the preset, the equalizer change and the music row.
    EXPECT_EQ(store.undoStack().size(), steps + 3);
    EXPECT_EQ(store.project().backgroundMusicSelection.trackID, "lofi-2");
    EXPECT_TRUE(row->property("selected").toBool());
    EXPECT_TRUE(slider("Music Volume")->isEnabled());

    // Takes back the music step alone. The row was not clicked again, so its mark must be cleared
    // by the store's change.
    store.undo();
    EXPECT_FALSE(store.project().backgroundMusicSelection.trackID);
    EXPECT_FALSE(row->property("selected").toBool());
}

TEST_F(AudioInspectorViewTests, TheMusicLibraryIsReadOffTheGUIThreadAndTheTabFillsOnceItArrives) {
    TimelineEditorStore store(
        twoAudioTrackProject(),
        {.musicCatalog =
             std::make_shared<TimelineBackgroundMusicCatalogIndex>(music.normalizationIndex())});
    HeldRead held;
    TimelineBackgroundMusicLibrary library(held.holding([] { return musicCatalog(); }));
    InspectorDisclosureSectionSet open{InspectorDisclosureSectionID::audioMusicLibrary};
    // Given a library instead of a finished catalogue, so the view has to come up before any music
    // is known.
    AudioInspectorView view(store, open, &sounds, library);
    view.resize(324, 1600);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.cards().size(), 5u) << "the tab is there, with no music yet";
    // Had the view read on the GUI thread, the held read would have given up after ten seconds and
    // the row would already be here.
    EXPECT_FALSE(view.findChild<QPushButton*>("lofi-2"));
    // Pictures are saved only when this variable names a folder. The checks do not depend on it.
    const QByteArray shots = qgetenv("VEXELO_JOURNEY_SHOTS");
    if (!shots.isEmpty()) view.grab().save(QString::fromUtf8(shots) + "/audio-tab-reading.png");

    // From here the worker can finish, but the rows need the event loop to appear.
    held.release.set_value();
    serveEventsUntil([&] { return view.findChild<QPushButton*>("lofi-2") != nullptr; });
    EXPECT_NE(held.readOn, std::this_thread::get_id());
    auto* row = view.findChild<QPushButton*>("lofi-2");
    ASSERT_TRUE(row) << "the tab did not fill once the library was read";
    EXPECT_EQ(view.cards().size(), 5u);
    if (!shots.isEmpty()) view.grab().save(QString::fromUtf8(shots) + "/audio-tab-read.png");
    // The late rows must work like those built at once: a click reaches the store.
    row->click();
    EXPECT_EQ(store.project().backgroundMusicSelection.trackID, "lofi-2");
}

TEST_F(AudioInspectorViewTests, TheSoundEffectsAreReadOffTheGUIThreadAndTheTabFillsOnceTheyArrive) {
    TimelineEditorStore store(
        twoAudioTrackProject(),
        {.musicCatalog =
             std::make_shared<TimelineBackgroundMusicCatalogIndex>(music.normalizationIndex())});
    HeldRead held;
    // The sounds are held back this time and the music is ready from the start.
    SoundEffectsLibrary library(held.holding([] { return soundCatalog(); }));
    InspectorDisclosureSectionSet open{InspectorDisclosureSectionID::audioSoundEffects};
    AudioInspectorView view(store, open, library, &music);
    view.resize(324, 1600);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.cards().size(), 5u) << "the tab is there, with no sounds yet";
    // True only while the caption exists and can be seen, so a hidden caption counts as gone.
    auto noSounds = [&] {
        auto* caption = view.findChild<QWidget*>("noSoundEffects");
        return caption && caption->isVisible();
    };
    // An empty text stands for a label that is missing or hidden, which keeps it apart from a
    // visible "0".
    auto clickCount = [&]() -> QString {
        auto* count = view.findChild<QLabel*>("Clicks sounds");
        return count && count->isVisible() ? count->text() : QString();
    };
    EXPECT_TRUE(noSounds());
    EXPECT_EQ(clickCount(), QString());

    held.release.set_value();
    // The caption goes as the sounds arrive and their rows fill on a later turn of the loop: wait
    // for the rows, not only for the caption to go.
    serveEventsUntil([&] { return !noSounds() && !clickCount().isEmpty(); });
    EXPECT_NE(held.readOn, std::this_thread::get_id());
    EXPECT_FALSE(noSounds()) << "the tab did not fill once the sounds were read";
    // The two click sounds of the test catalogue, so the rows were filled from the held read.
    EXPECT_EQ(clickCount(), QStringLiteral("2"));
    EXPECT_EQ(view.cards().size(), 5u);
}

TEST_F(AudioInspectorViewTests, WithoutAnAudioTrackTheTabSaysSoAndRefusesTrackEdits) {
    TimelineProject p;
    p.duration = 5;
    p.outPoint = 5;
    p.tracks = {track("screen", TimelineTrackKind::screencast)};
    TimelineEditorStore store(p);
    InspectorDisclosureSectionSet open;
    AudioInspectorView view(store, open, &sounds, &music);
    view.resize(324, 1200);
    view.show();
    QApplication::processEvents();

    // With no audio track there is nothing to choose between, so the row of track buttons is not
    // built at all.
    EXPECT_FALSE(view.findChild<QWidget*>("audioTrackRow"));
    auto* message = view.findChild<QLabel*>(QString::fromUtf8(audio_row::refusal.data()));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisibleTo(&view));
    // The same text as the logic's refusal, so the tab and a refused edit give the same reason.
    EXPECT_EQ(message->text().toStdString(), noAudioTrackMessage);
    auto* podcast = view.findChild<QPushButton*>("Podcast Voice");
    ASSERT_TRUE(podcast);
    // The track controls stay visible but disabled.
    EXPECT_FALSE(podcast->isEnabled());
    auto* trackVolume = view.findChild<InspectorSliderRow*>("trackVolume");
    ASSERT_TRUE(trackVolume);
    EXPECT_FALSE(trackVolume->isEnabled());
    EXPECT_TRUE(store.project().trackAudioSettings.empty());
}

}  // namespace
}  // namespace vexelo
