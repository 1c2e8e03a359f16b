#include "Vexelo/Editor/Features/Animation/Views/AnimationInspectorView.h"

#include <fmt/format.h>

#include <QEvent>
#include <QVBoxLayout>

#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Editor/Features/Animation/EffectsSection.h"
#include "Vexelo/Editor/Features/Animation/TransitionRows.h"
#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Inspector/Views/InspectorPageLayout.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

AnimationInspectorView::AnimationInspectorView(TimelineEditorStore& store,
                                               InspectorDisclosureSectionSet& openSections,
                                               AnimationInspectorPorts ports, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_openSections(openSections),
      m_ports(std::move(ports)),
      m_column(new InspectorPageLayout(this)) {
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
    // The window's focus child, which it keeps while another window is active: the focus the
    // user comes back to.
    const QWidget* focused = window()->focusWidget();
    std::size_t focusedCard = old.size();
    for (std::size_t i = 0; i < old.size(); ++i)
        if (focused && old[i]->isAncestorOf(focused)) focusedCard = i;
    const QString focusedName = focusedCard < old.size() ? focused->objectName() : QString();
    m_focusKeys.clear();
    m_builtKey = buildKey();

    for (InspectorCard& table : effectsInspectorCards(
             m_store, m_ports.soundCatalog ? *m_ports.soundCatalog : SoundEffectsCatalog::shared(),
             m_ports)) {
        auto* card = new InspectorCardView(
            std::move(table), m_store, m_openSections, [this] { refresh(); }, this);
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
    // The selected transitions' columns and the punch segment's card carry their items so a
    // timeline click scrolls to them.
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
    if (QWidget* found = column(effects_row::punchSegment))
        m_focusKeys.push_back([found, &store] {
            if (const auto segment = selectedPunch3DSegment(store.project()))
                setInspectorFocusKey(
                    *found, inspectorFocusKey(TimelineSelectionItem::punch3DSegment(segment->id)));
        });
    for (InspectorCardView* card : m_cards) card->refresh();
    for (const auto& mark : m_focusKeys) mark();
    m_built = true;
}

}  // namespace vexelo
