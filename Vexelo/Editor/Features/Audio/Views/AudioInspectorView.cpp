#include "Vexelo/Editor/Features/Audio/Views/AudioInspectorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Editor/Features/Audio/AudioInspector.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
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

QString colorName(const QColor& color) {
    return color.name(QColor::HexArgb);
}

std::vector<std::string> builtForKey(const TimelineProject& project) {
    std::vector<std::string> key;
    for (const TimelineTrack& track : audioTracks(project)) key.push_back(track.id);
    key.push_back(selectedAudioTrackID(project));
    return key;
}

// The unselected mark: an open ring, which the symbol set does not hold.
QPixmap ringPixmap(const QColor& color, int points) {
    QPixmap ring(points * 2, points * 2);
    ring.setDevicePixelRatio(2);
    ring.fill(Qt::transparent);
    QPainter painter(&ring);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.drawEllipse(QRectF(1, 1, points - 2, points - 2));
    return ring;
}

QLabel* passiveLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

AudioInspectorView::AudioInspectorView(TimelineEditorStore& store,
                                       InspectorDisclosureSectionSet& openSections,
                                       const SoundEffectsCatalog* sounds,
                                       const TimelineBackgroundMusicCatalog* music, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_openSections(openSections),
      m_sounds(sounds ? *sounds : SoundEffectsCatalog::shared()),
      m_music(music ? *music : TimelineBackgroundMusicCatalog::shared()),
      m_column(new QVBoxLayout(this)) {
    setAccessibleName(QStringLiteral("Audio"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    m_column->setAlignment(Qt::AlignTop);
    m_subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    rebuild();
}

AudioInspectorView::~AudioInspectorView() = default;

void AudioInspectorView::refresh() {
    if (builtForKey(m_store.project()) != m_builtFor) return rebuild();
    for (InspectorCardView* card : m_cards) card->refresh();
}

void AudioInspectorView::rebuild() {
    // A track button or tile may be the sender of the change being told, so the old widgets go
    // later; taken out of the view now, they are not found in it meanwhile.
    auto retire = [this](QWidget* widget) {
        m_column->removeWidget(widget);
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    };
    if (m_trackRow) retire(m_trackRow);
    m_trackRow = nullptr;
    for (InspectorCardView* card : m_cards) retire(card);
    m_cards.clear();
    m_builtFor = builtForKey(m_store.project());
    m_trackRow = makeTrackRow();
    if (m_trackRow) m_column->addWidget(m_trackRow);
    auto custom = [this](const InspectorRow& row, QWidget* parent) {
        return customRow(row, parent);
    };
    for (InspectorCard& table : audioInspectorCards(m_store, m_sounds, m_music)) {
        auto* card = new InspectorCardView(
            std::move(table), m_store, m_openSections, custom, [this] { refresh(); }, this);
        m_column->addWidget(card);
        m_cards.push_back(card);
        card->refresh();
    }
}

QWidget* AudioInspectorView::makeTrackRow() {
    const TimelineProject& project = m_store.project();
    const std::vector<TimelineTrack> tracks = audioTracks(project);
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
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#audioTrackRow { background-color: %1; border: 1px solid "
                                      "%2; border-radius: 9px; }")
                           .arg(colorName(kelvarColorAtOpacity(palette.surfacePrimary, 0.5)),
                                colorName(kelvarColorAtOpacity(palette.controlBorder, 0.3))));
    const std::string edited = selectedAudioTrackID(project);
    for (const TimelineTrack& track : tracks) {
        const bool mic = isMicrophoneTrack(track);
        const bool selected = track.id == edited;
        auto* button = new QPushButton(mic ? QStringLiteral("Mic") : QStringLiteral("System"), row);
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
        connect(button, &QPushButton::clicked, this, [this, id = track.id] {
            // The edited track follows the clip selection; a track without clips stays as is.
            if (const std::optional<Uuid> clip = firstClipOnTrack(m_store.project(), id))
                m_store.apply(TimelineEditOperation::SelectClip{*clip});
            refresh();
        });
        layout->addWidget(button, 1);
    }
    return row;
}

InspectorCustomRowView AudioInspectorView::customRow(const InspectorRow& row, QWidget* parent) {
    const std::string_view name = row.objectName();
    TimelineEditorStore& store = m_store;
    // audio_row::musicTracks: one row per track of the shown style, made again when the style
    // changes.
    auto* list = new QWidget(parent);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto shownIDs = std::make_shared<std::vector<std::string>>();
    auto rows = std::make_shared<std::vector<std::pair<QPushButton*, std::string>>>();
    auto* empty = makeKelvarCaption(QStringLiteral("No tracks in this style."),
                                    &KelvarPalette::textSecondary, list);
    empty->setObjectName(QStringLiteral("noMusicTracks"));
    layout->addWidget(empty);
    const TimelineBackgroundMusicCatalog& music = m_music;
    auto refreshList = [this, list, layout, empty, shownIDs, rows, &store, &music] {
        const TimelineBackgroundMusicSelection& selection =
            store.project().backgroundMusicSelection;
        const std::vector<TimelineBackgroundMusicTrack> tracks = music.tracks(selection.styleID);
        std::vector<std::string> ids;
        for (const TimelineBackgroundMusicTrack& track : tracks) ids.push_back(track.id);
        const KelvarPalette& palette = kelvarTheme(this);
        if (ids != *shownIDs) {
            for (auto& [button, id] : *rows) {
                layout->removeWidget(button);
                button->hide();
                button->deleteLater();
            }
            rows->clear();
            *shownIDs = ids;
            for (const TimelineBackgroundMusicTrack& track : tracks) {
                auto* button = new QPushButton(list);
                button->setObjectName(QString::fromStdString(track.id));
                button->setAccessibleName(
                    QString::fromStdString(track.title + " by " + track.artist));
                button->setToolTip(QString::fromStdString("Use " + track.title + " by " +
                                                          track.artist +
                                                          " as the background music track."));
                button->setCursor(Qt::PointingHandCursor);
                button->setMinimumHeight(34);
                auto* content = new QHBoxLayout(button);
                content->setContentsMargins(10, 8, 10, 8);
                content->setSpacing(10);
                auto* title = passiveLabel(QString::fromStdString(track.title), button);
                auto* artist = passiveLabel(QString::fromStdString(track.artist), button);
                artist->setObjectName(QStringLiteral("artist"));
                auto* mark = passiveLabel({}, button);
                mark->setObjectName(QStringLiteral("selectionMark"));
                content->addWidget(title);
                content->addWidget(artist);
                content->addStretch(1);
                content->addWidget(mark);
                connect(button, &QPushButton::clicked, this, [this, id = track.id] {
                    m_store.apply(TimelineEditOperation::SetBackgroundMusicTrack{id});
                    refresh();
                });
                layout->addWidget(button);
                rows->emplace_back(button, track.id);
            }
        }
        empty->setVisible(rows->empty());
        for (auto& [button, id] : *rows) {
            const bool selected = selection.trackID == id;
            button->setProperty("selected", selected);
            button->setStyleSheet(
                QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; "
                               "border-radius: 10px; text-align: left; } QLabel { color: %3; } "
                               "QLabel#artist { color: %4; }")
                    .arg(colorName(selected ? kelvarColorAtOpacity(palette.controlActiveSoft, 0.28)
                                            : kelvarColorAtOpacity(palette.surfacePrimary, 0.38)),
                         colorName(selected ? kelvarColorAtOpacity(palette.focusRing, 0.4)
                                            : kelvarColorAtOpacity(palette.controlBorder, 0.24)),
                         colorName(palette.textPrimary), colorName(palette.textMuted)));
            if (auto* mark = button->findChild<QLabel*>(QStringLiteral("selectionMark")))
                mark->setPixmap(selected
                                    ? kelvarSymbolIcon(QStringLiteral("checkmark.circle.fill"),
                                                       palette.focusRing, 13)
                                          .pixmap(13, 13)
                                    : ringPixmap(kelvarColorAtOpacity(palette.textMuted, 0.8), 13));
        }
    };
    return {.widget = list, .refresh = refreshList};
}

}  // namespace vexelo
