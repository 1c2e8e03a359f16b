/*
 * Shows the audio tab as a column: a track row, if there are audio tracks, and below it the
 * inspector cards. Setting up first gives both catalogue pointers a value, then watches the store
 * and builds the widgets. A change in the store, a card or a track button leads to a refresh,
 * which compares the current tracks and edited track with those the widgets were built for and
 * either updates the cards or builds everything again. A catalogue that arrives from its library
 * forces a rebuild, because the comparison does not cover it.
 */
#include "Vexelo/Editor/Features/Audio/Views/AudioInspectorView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"
#include "Vexelo/Editor/Features/Audio/AudioInspector.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorPageLayout.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Includes the opacity, which the default name form leaves out: white with alpha 128 gives
// "#80ffffff". Style sheets read this form.
QString colorName(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// The track ids in project order, then the edited one. Tracks "a" and "b" with "b" edited give a,
// b, b; selecting a clip on "a" gives a, b, a, which differs and so causes a rebuild. Without
// audio tracks the key is just the fallback id.
std::vector<std::string> builtForKey(const TimelineProject& project) {
    std::vector<std::string> key;
    for (const TimelineTrack& track : audioTracks(project)) key.push_back(track.id);
    key.push_back(selectedAudioTrackID(project));
    return key;
}

}  // namespace

AudioInspectorView::AudioInspectorView(TimelineEditorStore& store,
                                       InspectorDisclosureSectionSet& openSections,
                                       const SoundEffectsCatalog* sounds,
                                       const TimelineBackgroundMusicCatalog* music, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_openSections(openSections),
      m_sounds(sounds),
      m_music(music),
      m_column(new InspectorPageLayout(this)) {
    // Both pointers must be set before setUp, whose rebuild dereferences them.
    if (!m_sounds) showSoundsOf(SoundEffectsLibrary::shared());
    if (!m_music) showMusicOf(TimelineBackgroundMusicLibrary::shared());
    setUp();
}

AudioInspectorView::AudioInspectorView(TimelineEditorStore& store,
                                       InspectorDisclosureSectionSet& openSections,
                                       const SoundEffectsCatalog* sounds,
                                       TimelineBackgroundMusicLibrary& library, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_openSections(openSections),
      m_sounds(sounds),
      m_music(nullptr),
      m_column(new InspectorPageLayout(this)) {
    if (!m_sounds) showSoundsOf(SoundEffectsLibrary::shared());
    // Replaces the null music pointer at once, with the library's catalogue or the empty one, so
    // the build in setUp has something to read.
    showMusicOf(library);
    setUp();
}

AudioInspectorView::AudioInspectorView(TimelineEditorStore& store,
                                       InspectorDisclosureSectionSet& openSections,
                                       SoundEffectsLibrary& library,
                                       const TimelineBackgroundMusicCatalog* music, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_openSections(openSections),
      m_sounds(nullptr),
      m_music(music),
      m_column(new InspectorPageLayout(this)) {
    showSoundsOf(library);
    if (!m_music) showMusicOf(TimelineBackgroundMusicLibrary::shared());
    setUp();
}

namespace {

// The library's catalogue, or an empty one until it has been read; `arrived` is given the read one
// on the GUI thread while `owner` lives. Libraries tell on their own thread, and the view may be
// gone by the time the GUI thread comes round.
template <class Catalog, class Arrived>
const Catalog* catalogOnceRead(CatalogLibrary<Catalog>& library, QObject* owner, Arrived arrived) {
    // Already read: `arrived` is not called, and the caller takes the catalogue from the return
    // value.
    if (const Catalog* read = library.catalog()) return read;
    // One per catalogue type and static, so a view may keep pointing at it for as long as the
    // reading takes.
    static const Catalog none;
    QPointer<QObject> guard(owner);
    // The library is captured by reference and must still exist when the queued call runs.
    library.whenLoaded([guard, &library, arrived] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, &library, arrived] {
                // Tested on the GUI thread, where widgets are destroyed, so the owner cannot go
                // between the test and the call.
                if (guard) arrived(library.catalog());
            },
            Qt::QueuedConnection);
    });
    return &none;
}

}  // namespace

void AudioInspectorView::showSoundsOf(SoundEffectsLibrary& library) {
    // The returned pointer is stored first. The function given here runs from the event queue, so
    // its newer catalogue is not overwritten by the empty one.
    m_sounds = catalogOnceRead(library, this, [this](const SoundEffectsCatalog* read) {
        m_sounds = read;
        // A refresh would not do: the present cards were made with the former catalogue.
        rebuild();
    });
}

void AudioInspectorView::showMusicOf(TimelineBackgroundMusicLibrary& library) {
    m_music = catalogOnceRead(library, this, [this](const TimelineBackgroundMusicCatalog* read) {
        m_music = read;
        rebuild();
    });
}

void AudioInspectorView::setUp() {
    setAccessibleName(QStringLiteral("Audio"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    m_subscription = watchBeyondPlayhead(m_store, [this] { refresh(); });
    rebuild();
}

AudioInspectorView::~AudioInspectorView() = default;

void AudioInspectorView::refresh() {
    // Checked before the cards are touched, as their tables were made for the earlier tracks or
    // edited track.
    if (builtForKey(m_store.project()) != m_builtFor) return rebuild();
    for (InspectorCardView* card : m_cards) card->refresh();
}

void AudioInspectorView::rebuild() {
    // A track button or tile may be the sender of the change being told, so the old widgets go
    // later; taken out of the view now, they are not found in it meanwhile.
    auto retire = [this](QWidget* widget) {
        m_column->removeWidget(widget);
        // Hidden before it loses its parent, since a widget without one is a window of its own.
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    };
    if (m_trackRow) retire(m_trackRow);
    // Cleared because the new row may be null, when the project has no audio track.
    m_trackRow = nullptr;
    for (InspectorCardView* card : m_cards) retire(card);
    m_cards.clear();
    // Taken from the same project state the widgets below are built from, so the next refresh
    // compares like with like.
    m_builtFor = builtForKey(m_store.project());
    m_trackRow = makeTrackRow();
    if (m_trackRow) m_column->addWidget(m_trackRow);
    // The tables are temporaries of this loop, bound by plain reference so that they can be moved
    // into their card views.
    for (InspectorCard& table : audioInspectorCards(m_store, *m_sounds, *m_music)) {
        auto* card = new InspectorCardView(
            std::move(table), m_store, m_openSections, [this] { refresh(); }, this);
        m_column->addWidget(card);
        m_cards.push_back(card);
        card->refresh();
    }
}

QWidget* AudioInspectorView::makeTrackRow() {
    const TimelineProject& project = m_store.project();
    const std::vector<TimelineTrack> tracks = audioTracks(project);
    // With no audio track the row is left out and the cards follow directly.
    if (tracks.empty()) return nullptr;
    const KelvarPalette& palette = kelvarTheme(this);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("audioTrackRow"));
    auto* layout = new QHBoxLayout(row);
    if (tracks.size() == 1) {
        const bool mic = isMicrophoneTrack(tracks.front());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* symbol = new QLabel(row);
        symbol->setPixmap(kelvarSymbolIcon(mic ? QStringLiteral("mic.fill")
                                               : QStringLiteral("speaker.wave.2.fill"),
                                           palette.textPrimary, 12)
                              .pixmap(12, 12));
        auto* title = new QLabel(mic ? QStringLiteral("Microphone") : QStringLiteral("Audio"), row);
        title->setObjectName(QStringLiteral("audioTrackLabel"));
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        layout->addStretch(1);
        layout->addWidget(symbol);
        layout->addWidget(title);
        layout->addStretch(1);
        return row;
    }
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // Lets the plain widget paint the background and border from its style sheet.
    row->setAttribute(Qt::WA_StyledBackground);
    // The selector names the row, so its border and background are not passed on to the buttons
    // inside.
    row->setStyleSheet(QStringLiteral("#audioTrackRow { background-color: %1; border: 1px solid "
                                      "%2; border-radius: 9px; }")
                           .arg(colorName(kelvarColorAtOpacity(palette.surfacePrimary, 0.5)),
                                colorName(kelvarColorAtOpacity(palette.controlBorder, 0.3))));
    const std::string edited = selectedAudioTrackID(project);
    for (const TimelineTrack& track : tracks) {
        const bool mic = isMicrophoneTrack(track);
        const bool selected = track.id == edited;
        // A track that is not a microphone is called "System" here, while a single one is labelled
        // "Audio" above.
        auto* button = new QPushButton(mic ? QStringLiteral("Mic") : QStringLiteral("System"), row);
        // The id makes the name distinct for each track: "a" gives "audioTrack.a".
        button->setObjectName(QString::fromStdString("audioTrack." + track.id));
        button->setAccessibleName(button->text());
        button->setCheckable(true);
        button->setChecked(selected);
        button->setIcon(kelvarSymbolIcon(
            mic ? QStringLiteral("mic.fill") : QStringLiteral("speaker.wave.2.fill"),
            selected ? palette.textPrimary : palette.textSecondary, 11));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background-color: %2; border: none; "
                           "border-radius: 7px; padding: 7px 0px; font-size: 8pt; "
                           "font-weight: 600; }")
                .arg(colorName(selected ? palette.textPrimary : palette.textSecondary),
                     colorName(selected ? kelvarColorAtOpacity(palette.controlActiveSoft, 0.6)
                                        : QColor(Qt::transparent))));
        // The id is copied, because the list of tracks ends with this function while the button
        // lives on.
        connect(button, &QPushButton::clicked, this, [this, id = track.id] {
            // The edited track follows the clip selection; a track without clips stays as is.
            if (const std::optional<Uuid> clip = firstClipOnTrack(m_store.project(), id))
                m_store.apply(TimelineEditOperation::SelectClip{*clip});
            // Selecting a clip on another track changes the key, so this builds the row again,
            // with the button that sent the click among the retired widgets. If the store's
            // watcher has already done so, the keys match and just the cards are refreshed.
            refresh();
        });
        // Equal stretch gives the buttons equal shares of the row.
        layout->addWidget(button, 1);
    }
    return row;
}

}  // namespace vexelo
