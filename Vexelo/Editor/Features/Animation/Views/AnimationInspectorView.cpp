#include "Vexelo/Editor/Features/Animation/Views/AnimationInspectorView.h"

#include <fmt/format.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Editor/Features/Animation/EffectsSection.h"
#include "Vexelo/Editor/Features/Animation/TransitionRows.h"
#include "Vexelo/Editor/Features/Animation/Views/PunchSegmentRowsView.h"
#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSoundPreview.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

using Edge = TimelineBoundaryTransitionEdge;

// A full-width add button in the physical look, its symbol before its title.
QPushButton* addButton(std::string_view title, std::string_view symbol, std::string_view help,
                       QWidget* parent) {
    auto* button = new QPushButton(qText(title), parent);
    button->setObjectName(qText(title));
    button->setAccessibleName(qText(title));
    button->setToolTip(qText(help));
    button->setProperty("systemImage", qText(symbol));
    // The card's width decides, never the label's: a long title shrinks and is cut rather than
    // widen the inspector past its panel.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setProperty("kelvarMinimumScale", 0.8);
    applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, false);
    return button;
}

QPushButton* deleteButton(const QString& title, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setAccessibleName(title);
    button->setIcon(kelvarSymbolIcon(QStringLiteral("trash"), kelvarTheme(parent).destructive, 12));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* bareLine(QWidget* parent, QHBoxLayout** layout) {
    auto* line = new QWidget(parent);
    *layout = new QHBoxLayout(line);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(8);
    return line;
}

}  // namespace

AnimationInspectorView::AnimationInspectorView(TimelineEditorStore& store,
                                               InspectorDisclosureSectionSet& openSections,
                                               AnimationInspectorPorts ports, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_openSections(openSections),
      m_ports(std::move(ports)),
      m_column(new QVBoxLayout(this)) {
    setAccessibleName(QStringLiteral("Animation"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    m_subscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        if (!changes.contains(TimelineEditorStoreProperty::project)) return;
        // A playhead move changes only whether a transition or a punch may be added there.
        if (changes.isPlayheadMoveAlone()) {
            if (m_cards.size() > 2) {
                m_cards[0]->refresh();
                m_cards[2]->refresh();
            }
            return;
        }
        refresh();
    });
    rebuild();
}

AnimationInspectorView::~AnimationInspectorView() = default;

std::string AnimationInspectorView::buildKey() const {
    const TimelineProject& project = m_store.project();
    std::string key;
    if (const auto t = selectedClipTransition(project))
        key += fmt::format("{}:{}:{}|", t->id.uuidString(), rawValue(t->kind),
                           clipTransitionDurationHelpText(project, *t));
    if (const auto b = selectedBoundaryTransition(project))
        key += fmt::format("{}:{}|", rawValue(b->edge), rawValue(b->kind));
    return key;
}

void AnimationInspectorView::refresh() {
    if (!m_built || buildKey() != m_builtKey) return rebuild();
    for (InspectorCardView* card : m_cards) card->refresh();
    for (const auto& mark : m_focusKeys) mark();
}

void AnimationInspectorView::rebuild() {
    // The new cards take the old ones' place before those go, so the page keeps its height and
    // its scroll position, and the control the user was on keeps the focus.
    const std::vector<InspectorCardView*> old = std::move(m_cards);
    m_cards.clear();
    const QWidget* focused = QApplication::focusWidget();
    std::size_t focusedCard = old.size();
    for (std::size_t i = 0; i < old.size(); ++i)
        if (focused && old[i]->isAncestorOf(focused)) focusedCard = i;
    const QString focusedName = focusedCard < old.size() ? focused->objectName() : QString();
    m_focusKeys.clear();
    m_builtKey = buildKey();

    auto customRow = [this](const InspectorRow& row, QWidget* parent) -> InspectorCustomRowView {
        const std::string_view name = row.objectName();
        TimelineEditorStore& store = m_store;
        if (name == effects_row::addTransition) {
            QPushButton* button = addButton(name, "plus.diamond", addClipTransitionHelp, parent);
            connect(button, &QPushButton::clicked, this, [this] {
                addClipTransitionAtPlayhead(m_store);
                refresh();
            });
            // Off, with its reason, where no transition can go.
            return {.widget = button, .refresh = [button, &store] {
                        const auto blocker = clipTransitionAtPlayheadBlocker(store.project());
                        button->setEnabled(!blocker);
                        button->setToolTip(qText(blocker ? *blocker : addClipTransitionHelp));
                    }};
        }
        if (name == effects_row::boundaryButtons) {
            QHBoxLayout* layout = nullptr;
            QWidget* line = bareLine(parent, &layout);
            std::vector<std::pair<QPushButton*, Edge>> buttons;
            for (Edge edge : {Edge::intro, Edge::outro}) {
                auto* button = new QPushButton(line);
                button->setObjectName(edge == Edge::intro ? QStringLiteral("introButton")
                                                          : QStringLiteral("outroButton"));
                button->setProperty("systemImage", qText(boundaryTransitionButtonSymbol(edge)));
                button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                layout->addWidget(button);
                connect(button, &QPushButton::clicked, this, [this, edge] {
                    addOrSelectBoundaryTransition(m_store, edge);
                    if (m_ports.showTab) m_ports.showTab(InspectorTab::animation);
                    refresh();
                });
                buttons.emplace_back(button, edge);
            }
            return {.widget = line, .refresh = [buttons, &store] {
                        for (const auto& [button, edge] : buttons) {
                            const QString title = QString::fromStdString(
                                boundaryTransitionButtonTitle(store.project(), edge));
                            button->setText(title);
                            button->setAccessibleName(title);
                            applyKelvarPhysicalButtonLook(
                                button, KelvarPhysicalControlSize::small,
                                isBoundaryTransitionSelected(store.project(), edge), 34);
                        }
                    }};
        }
        if (name == effects_row::addPunch) {
            QPushButton* button = addButton(name, "cube.transparent", row.helpText, parent);
            connect(button, &QPushButton::clicked, this, [this] {
                addPunch3DAtPlayhead(m_store);
                refresh();
            });
            return {.widget = button,
                    .refresh = [button, &row] { button->setEnabled(isInspectorRowEnabled(row)); }};
        }
        if (name == effects_row::punchPresets) {
            QHBoxLayout* layout = nullptr;
            QWidget* line = bareLine(parent, &layout);
            std::vector<QPushButton*> buttons;
            for (const Punch3DPreset& preset : punch3DPresets) {
                QPushButton* button =
                    addButton(preset.title, preset.systemImage, preset.helpText, line);
                // Two share the card's width: a narrow card elides their titles, and the
                // tooltip and the accessible name keep the whole title.
                button->setProperty("kelvarElidesLabel", true);
                applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, false);
                button->setToolTip(qText(fmt::format("{}: {}", preset.title, preset.helpText)));
                layout->addWidget(button);
                connect(button, &QPushButton::clicked, this, [this, &preset] {
                    addPunch3DPreset(m_store, preset);
                    refresh();
                });
                buttons.push_back(button);
            }
            return {.widget = line, .refresh = [buttons, &row] {
                        for (QPushButton* button : buttons)
                            button->setEnabled(isInspectorRowEnabled(row));
                    }};
        }
        if (name == effects_row::punchSegment) {
            auto* rows = new PunchSegmentRowsView(m_store, m_openSections, parent);
            rows->setObjectName(qText(name));
            m_focusKeys.push_back([rows, &store] {
                if (const auto segment = selectedPunch3DSegment(store.project()))
                    setInspectorFocusKey(
                        *rows,
                        inspectorFocusKey(TimelineSelectionItem::punch3DSegment(segment->id)));
            });
            return {.widget = rows};
        }
        if (name == effects_row::addSpotlight) {
            QPushButton* button = addButton(name, "scope", row.helpText, parent);
            connect(button, &QPushButton::clicked, this, [this] {
                addSpotlightAtPlayhead(m_store);
                if (m_ports.showTab) m_ports.showTab(InspectorTab::annotations);
            });
            return {.widget = button};
        }
        if (name == transition_row::previewSound) {
            const InspectorSoundPreview preview = makeInspectorSoundPreview(
                qText(transition_row::previewSound),
                [this] {
                    if (const auto t = selectedClipTransition(m_store.project()))
                        if (m_ports.previewTransitionSound) m_ports.previewTransitionSound(*t);
                },
                m_ports.soundPreviewError, parent);
            return {.widget = preview.widget, .refresh = [preview, &row] {
                        preview.button->setEnabled(isInspectorRowEnabled(row));
                        preview.showError();
                    }};
        }
        if (name == transition_row::turnOnSounds) {
            QHBoxLayout* layout = nullptr;
            QWidget* line = bareLine(parent, &layout);
            auto* button = new QPushButton(qText(name), line);
            button->setObjectName(qText(name));
            button->setAccessibleName(qText(name));
            button->setToolTip(QStringLiteral(
                "Turn on the sound effects and their Transitions category under Audio."));
            button->setProperty("systemImage", QStringLiteral("speaker.wave.2"));
            applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, false, 44);
            layout->addWidget(button);
            layout->addStretch(1);
            connect(button, &QPushButton::clicked, this, [this] {
                const auto edits = turnOnTransitionSounds(m_store.project());
                if (!edits.empty()) m_store.applyAsOneStep(edits);
                refresh();
            });
            return {.widget = line};
        }
        if (name == transition_row::deleteClip) {
            QHBoxLayout* layout = nullptr;
            QWidget* line = bareLine(parent, &layout);
            auto* button = new QPushButton(qText(name), line);
            button->setObjectName(qText(name));
            button->setAccessibleName(qText(name));
            button->setProperty("systemImage", QStringLiteral("trash"));
            applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, false, 44);
            layout->addWidget(button);
            layout->addStretch(1);
            connect(button, &QPushButton::clicked, this, [this] {
                if (const auto t = selectedClipTransition(m_store.project()))
                    m_store.apply(TimelineEditOperation::DeleteClipTransition{t->id});
            });
            return {.widget = line};
        }
        if (name == transition_row::deleteBoundary) {
            const auto shown = selectedBoundaryTransition(store.project());
            const Edge edge = shown ? shown->edge : Edge::intro;
            const QString title = edge == Edge::intro ? QStringLiteral("Delete Intro")
                                                      : QStringLiteral("Delete Outro");
            QHBoxLayout* layout = nullptr;
            QWidget* line = bareLine(parent, &layout);
            QPushButton* button = deleteButton(title, qText(name), line);
            layout->addWidget(button);
            layout->addStretch(1);
            connect(button, &QPushButton::clicked, this, [this, edge] {
                m_store.apply(TimelineEditOperation::DeleteBoundaryTransition{edge});
            });
            return {.widget = line};
        }
        return {};
    };
    for (InspectorCard& table :
         effectsInspectorCards(m_store, m_ports.soundCatalog ? *m_ports.soundCatalog
                                                             : SoundEffectsCatalog::shared())) {
        auto* card = new InspectorCardView(
            std::move(table), m_store, m_openSections, customRow, [this] { refresh(); }, this);
        m_column->addWidget(card);
        m_cards.push_back(card);
        if (isVisible()) card->show();
    }
    if (!focusedName.isEmpty() && focusedCard < m_cards.size())
        if (auto* same = m_cards[focusedCard]->findChild<QWidget*>(focusedName))
            same->setFocus(Qt::OtherFocusReason);
    for (InspectorCardView* card : old) {
        m_column->removeWidget(card);
        // A card may be the sender of the edit being told (a menu or a delete button).
        card->hide();
        card->deleteLater();
    }
    // The selected transitions' columns carry their items so a timeline click scrolls to them.
    // Looked up in the new cards: the old ones are still children until they are deleted.
    TimelineEditorStore& store = m_store;
    const auto column = [this](std::string_view name) -> QWidget* {
        for (InspectorCardView* card : m_cards)
            if (auto* found = card->findChild<QWidget*>(qText(name))) return found;
        return nullptr;
    };
    if (QWidget* found = column(effects_row::clipTransition))
        m_focusKeys.push_back([found, &store] {
            if (const auto t = selectedClipTransition(store.project()))
                setInspectorFocusKey(
                    *found, inspectorFocusKey(TimelineSelectionItem::clipTransition(t->id)));
        });
    if (QWidget* found = column(effects_row::boundaryTransition))
        m_focusKeys.push_back([found, &store] {
            if (const auto b = selectedBoundaryTransition(store.project()))
                setInspectorFocusKey(
                    *found, inspectorFocusKey(TimelineSelectionItem::boundaryTransition(b->edge)));
        });
    for (InspectorCardView* card : m_cards) card->refresh();
    for (const auto& mark : m_focusKeys) mark();
    m_built = true;
}

}  // namespace vexelo
