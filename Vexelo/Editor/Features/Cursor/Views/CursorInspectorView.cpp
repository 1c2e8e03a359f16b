#include "Vexelo/Editor/Features/Cursor/Views/CursorInspectorView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Audio/Sounds/SoundEffectsManifest.h"
#include "Vexelo/Editor/Features/Cursor/CursorInspector.h"
#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSlideToggleRow.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSoundPreview.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QHBoxLayout* bareRow(QWidget* widget) {
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

}  // namespace

CursorInspectorView::CursorInspectorView(TimelineEditorStore& store,
                                         InspectorDisclosureSectionSet& openSections,
                                         CursorInspectorPorts ports, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_openSections(openSections),
      m_ports(std::move(ports)),
      m_column(new QVBoxLayout(this)) {
    setAccessibleName(QStringLiteral("Cursor"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    m_subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    rebuild();
}

CursorInspectorView::~CursorInspectorView() = default;

void CursorInspectorView::refresh() {
    const std::optional<TimelineCursorVisibilitySegment> segment =
        selectedCursorVisibilitySegment(m_store.project());
    const std::optional<Uuid> shown = segment ? std::optional(segment->id) : std::nullopt;
    if (!m_built || shown != m_shownSegment) return rebuild();
    for (InspectorCardView* card : m_cards) card->refresh();
}

void CursorInspectorView::rebuild() {
    for (InspectorCardView* card : m_cards) {
        m_column->removeWidget(card);
        // A card may be the sender of the edit being told (its delete button).
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    const std::optional<TimelineCursorVisibilitySegment> segment =
        selectedCursorVisibilitySegment(m_store.project());
    m_shownSegment = segment ? std::optional(segment->id) : std::nullopt;

    auto customRow = [this](const InspectorRow& row, QWidget* parent) -> InspectorCustomRowView {
        const std::string_view name = row.objectName();
        TimelineEditorStore& store = m_store;
        if (name == cursor_row::playClickSound) {
            auto* toggle = new InspectorSlideToggleRow(
                qText(cursor_row::playClickSound), QStringLiteral("speaker.wave.2"),
                QString::fromStdString(inspectorToggleHelpText(cursor_row::playClickSound)),
                InspectorSlideToggleRow::SwitchPlace::leading, parent);
            connect(toggle, &InspectorSlideToggleRow::switched, this, [this](bool on) {
                m_store.applyAsOneStep(clickSoundSwitchEdits(on));
                refresh();
            });
            return {.widget = toggle, .refresh = [toggle, &store] {
                        toggle->setOn(isClickSoundOn(store.project()));
                    }};
        }
        if (name == cursor_row::clickType) {
            auto* line = new QWidget(parent);
            QHBoxLayout* layout = bareRow(line);
            layout->addWidget(makeKelvarCaption(qText(cursor_row::clickType),
                                                &KelvarPalette::textSecondary, line));
            layout->addStretch(1);
            auto* picker = new QComboBox(line);
            picker->setObjectName(qText(cursor_row::clickType));
            picker->setAccessibleName(qText(cursor_row::clickType));
            picker->setMaximumWidth(180);
            for (const SoundEffectTrack& sound : clickSounds())
                picker->addItem(QString::fromStdString(sound.title),
                                QString::fromStdString(sound.id));
            layout->addWidget(picker);
            connect(picker, &QComboBox::activated, this, [this, picker](int index) {
                if (const InspectorEdit edit = clickSoundChoiceEdit(
                        m_store.project(), picker->itemData(index).toString().toStdString()))
                    m_store.apply(*edit);
                refresh();
            });
            return {.widget = line, .refresh = [picker, &store] {
                        // A stored id that is not listed leaves the picker without a choice.
                        picker->setCurrentIndex(picker->findData(
                            QString::fromStdString(store.project().cursorSettings.clickSoundID)));
                    }};
        }
        if (name == cursor_row::previewClickSound) {
            const InspectorSoundPreview preview = makeInspectorSoundPreview(
                qText(cursor_row::previewClickSound), m_ports.previewClickSound,
                m_ports.soundPreviewError, parent);
            return {.widget = preview.widget, .refresh = preview.showError};
        }
        if (name == cursor_row::segmentRange) {
            auto* line = new QWidget(parent);
            QHBoxLayout* layout = bareRow(line);
            layout->addWidget(
                makeKelvarCaption(QStringLiteral("Range"), &KelvarPalette::textSecondary, line));
            layout->addStretch(1);
            auto* range = makeKelvarCaption({}, &KelvarPalette::textPrimary, line);
            range->setObjectName(qText(cursor_row::segmentRange));
            range->setFont(QFont(QStringLiteral("monospace"), range->font().pointSize()));
            layout->addWidget(range);
            return {.widget = line, .refresh = [range, &store] {
                        if (const auto s = selectedCursorVisibilitySegment(store.project()))
                            range->setText(QString::fromStdString(cursorSegmentRangeText(*s)));
                    }};
        }
        if (name == cursor_row::deleteSegment) {
            auto* line = new QWidget(parent);
            QHBoxLayout* layout = bareRow(line);
            auto* button = new QPushButton(qText(cursor_row::deleteSegment), line);
            button->setObjectName(qText(cursor_row::deleteSegment));
            button->setAccessibleName(qText(cursor_row::deleteSegment));
            layout->addWidget(button);
            layout->addStretch(1);
            connect(button, &QPushButton::clicked, this, [this] {
                if (const auto s = selectedCursorVisibilitySegment(m_store.project()))
                    m_store.apply(TimelineEditOperation::DeleteCursorVisibilitySegment{s->id});
            });
            return {.widget = line};
        }
        return {};
    };
    for (InspectorCard& table : cursorInspectorCards(m_store)) {
        const bool isSegmentCard = table.name == "cursorSegmentCard";
        auto* card = new InspectorCardView(
            std::move(table), m_store, m_openSections, customRow, [this] { refresh(); }, this);
        if (isSegmentCard && m_shownSegment)
            setInspectorFocusKey(
                *card,
                inspectorFocusKey(TimelineSelectionItem::cursorVisibilitySegment(*m_shownSegment)));
        m_column->addWidget(card);
        m_cards.push_back(card);
        card->refresh();
    }
    m_built = true;
}

}  // namespace vexelo
