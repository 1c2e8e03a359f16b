#pragma once

// The Audio tab: the row of audio tracks (a label for one, buttons for several), then Master
// Output, Presets, Background Music, Sound Effects and Advanced Audio, built from the tab's row
// tables and refreshed in place after every change; everything is made again only when the
// tracks or the edited track change, as the track volume's label names the track.

#include <QWidget>
#include <string>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Foundation/Observation.h"

class QVBoxLayout;

namespace vexelo {

class InspectorCardView;
class TimelineEditorStore;
struct SoundEffectsCatalog;
class SoundEffectsLibrary;
struct TimelineBackgroundMusicCatalog;
class TimelineBackgroundMusicLibrary;

class AudioInspectorView : public QWidget {
    Q_OBJECT
public:
    // The catalogues outlive the view (the shared ones by default).
    AudioInspectorView(TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
                       const SoundEffectsCatalog* sounds = nullptr,
                       const TimelineBackgroundMusicCatalog* music = nullptr,
                       QWidget* parent = nullptr);
    // The music as `library` has it: none until read, then the tab is made again.
    AudioInspectorView(TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
                       const SoundEffectsCatalog* sounds, TimelineBackgroundMusicLibrary& library,
                       QWidget* parent = nullptr);
    // The sounds as `library` has them: none until read, then the tab is made again.
    AudioInspectorView(TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
                       SoundEffectsLibrary& library,
                       const TimelineBackgroundMusicCatalog* music = nullptr,
                       QWidget* parent = nullptr);
    ~AudioInspectorView() override;

    void refresh();
    const std::vector<InspectorCardView*>& cards() const { return m_cards; }

private:
    void showSoundsOf(SoundEffectsLibrary& library);
    void showMusicOf(TimelineBackgroundMusicLibrary& library);
    void setUp();
    void rebuild();
    QWidget* makeTrackRow();

    TimelineEditorStore& m_store;
    InspectorDisclosureSectionSet& m_openSections;
    // Each an empty catalogue while its library reads.
    const SoundEffectsCatalog* m_sounds;
    const TimelineBackgroundMusicCatalog* m_music;
    QVBoxLayout* m_column;
    QWidget* m_trackRow = nullptr;
    std::vector<InspectorCardView*> m_cards;
    // The audio track ids and the edited one the cards were made for.
    std::vector<std::string> m_builtFor;
    Subscription m_subscription;
};

}  // namespace vexelo
