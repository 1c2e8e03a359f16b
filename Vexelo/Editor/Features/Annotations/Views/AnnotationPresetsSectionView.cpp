/*
 * Builds the preset list of one annotation out of the store's state and turns clicks into calls on
 * the preset actions. refresh() drops the old body widget and makes a new one from a fresh
 * listing, so labels, rows and menus are not patched in place. The store subscription runs it
 * again after relevant changes, so what an action changes in the store comes back as new rows. The
 * annotation is held by ID and looked up at each build. The Save menu and the row menus share one
 * helper that moves them as they open.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationPresetsSectionView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/AnnotationCreation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarMenuButton.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Only the size and, on request, the weight depart from the caption font; the family stays the
// kit's.
QFont smallFont(bool semibold = false) {
    QFont font = kelvarCaptionFont();
    font.setPointSizeF(9);
    if (semibold) font.setWeight(QFont::DemiBold);
    return font;
}

// `color` names a palette field, not a colour value: the binding gets the field and the opacity,
// so callers need no palette at hand.
QLabel* presetsLabel(const QString& text, const QFont& font, QColor KelvarPalette::*color,
                     QWidget* parent, double opacity = 1) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    bindKelvarLabelColor(label, color, opacity);
    return label;
}

// A preset row's rounded backing: stronger and outlined in the focus colour for the default.
class PresetRowFrame : public QWidget {
public:
    PresetRowFrame(bool isDefault, QWidget* parent) : QWidget(parent), m_isDefault(isDefault) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette palette = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 1-pixel pen is centred on the outline, so the box is drawn in by half a pixel to
        // keep the whole stroke inside the widget. A row 200 pixels wide gets a box from 0.5 to
        // 199.5, and its stroke covers 0 to 1 and 199 to 200.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = palette.surfacePrimary;
        // The factor scales the palette colour's own alpha instead of replacing it: a fill with
        // alpha 0.5 ends at 0.24 on the default's row and at 0.14 on another.
        fill.setAlphaF(fill.alphaF() * (m_isDefault ? 0.48 : 0.28));
        QColor stroke = m_isDefault ? palette.focusRing : palette.controlBorder;
        stroke.setAlphaF(stroke.alphaF() * 0.45);
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 8, 8);
    }

private:
    bool m_isDefault;
};

// The section's menus open from buttons at the inspector's trailing edge: each opens with its
// right edge under the button's, into the inspector, instead of reaching past the window.
class TrailingMenuPlacement : public QObject {
public:
    // The menu is the parent, so the filter lives as long as the menu. `m_button` is a bare
    // pointer that must outlive the menu; both callers see to this by making the menu a child of
    // its button.
    TrailingMenuPlacement(QToolButton* button, QMenu* menu) : QObject(menu), m_button(button) {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Placement waits for the show event, when the menu has its size, and overrides the
        // position QMenu chose. The filter is installed on the menu alone, so the cast of
        // `watched` holds.
        if (event->type() == QEvent::Show) {
            auto* menu = static_cast<QMenu*>(watched);
            // The button's top right corner on the screen. With it at (1200, 300), a button 20
            // high and a menu of 180 by 100, the menu goes to (1020, 320). If the available screen
            // ends at 400, 320 + 100 passes it and the top becomes 300 - 100 = 200.
            const QPoint corner = m_button->mapToGlobal(QPoint(m_button->width(), 0));
            const int left = corner.x() - menu->width();
            // Below the button; above it where the screen ends first.
            int top = corner.y() + m_button->height();
            if (const QScreen* screen = m_button->screen();
                screen && top + menu->height() > screen->availableGeometry().bottom())
                top = corner.y() - menu->height();
            menu->move(left, top);
        }
        // False lets the menu go on to handle its own show event.
        return false;
    }

private:
    QToolButton* m_button;
};

// QToolButton::setMenu() takes no ownership, so the caller must give the menu a parent. The
// placement object is owned by the menu and needs no variable here.
void openMenuTowardsTheInspector(QToolButton* button, QMenu* menu) {
    new TrailingMenuPlacement(button, menu);
    button->setMenu(menu);
}

}  // namespace

AnnotationPresetsSectionView::AnnotationPresetsSectionView(TimelineEditorStore& store,
                                                           Uuid annotationID,
                                                           AnnotationPresetClock clock,
                                                           QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_annotationID(annotationID),
      m_actions(store, std::move(clock)) {
    setAccessibleName(QStringLiteral("Presets"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The callback captures `this`, so the subscription is a member and does not outlast the
    // section. A playhead move alone returns before the property tests and costs no rebuild.
    m_subscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        using P = TimelineEditorStoreProperty;
        if (changes.isPlayheadMoveAlone()) return;
        if (changes.contains(P::project) || changes.contains(P::annotationPresetLibrary) ||
            changes.contains(P::annotationPresetLibraryError))
            refresh();
    });
    // The first build happens here, without waiting for a change in the store.
    refresh();
}

AnnotationPresetsSectionView::~AnnotationPresetsSectionView() = default;

// Replaces the whole body on each call, even if nothing differs. When the annotation is not found
// it returns before touching anything, so the last body and the pointers into it stay.
void AnnotationPresetsSectionView::refresh() {
    const std::optional<TimelineAnnotation> found =
        annotationWithID(m_store.project(), m_annotationID);
    if (!found) return;  // the tab replaces this section when its annotation goes
    // The menu actions below capture this by value, since they run long after the call has
    // returned. A project change rebuilds the menus and so renews the captured copies.
    const TimelineAnnotation annotation = *found;
    const AnnotationPresetsListing listing =
        annotationPresetsListing(annotation, m_store.project(), m_store.annotationPresetLibrary());

    // Widgets of the last build may be running a menu action; they go once control returns.
    if (m_body) {
        // A hidden widget takes no room in the layout, so the old body does not show above the new
        // one until its deletion runs.
        m_body->hide();
        m_body->deleteLater();
    }
    // These lead into the body about to be deleted and are dropped now, so the accessors don't
    // hand out widgets of the last build. `m_defaultLine` and `m_save` need no reset, as each
    // build assigns them.
    m_rows.clear();
    m_groupTitles.clear();
    m_error = nullptr;
    m_empty = nullptr;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_layout->addWidget(m_body);

    // Header: title and default line, then the Save menu.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QFont titleFont = kelvarCaptionFont();
    titleFont.setWeight(QFont::DemiBold);
    titles->addWidget(
        presetsLabel(QStringLiteral("Presets"), titleFont, &KelvarPalette::textPrimary, m_body));
    m_defaultLine = presetsLabel(QString::fromStdString(annotationPresetsDefaultLine(listing)),
                                 smallFont(), &KelvarPalette::textMuted, m_body);
    m_defaultLine->setWordWrap(true);
    titles->addWidget(m_defaultLine);
    header->addLayout(titles, 1);
    m_save = new KelvarMenuButton(m_body);
    m_save->setText(QStringLiteral("Save"));
    m_save->setIcon(kelvarSymbolIcon(QStringLiteral("plus"), kelvarTheme(this).textPrimary, 12));
    m_save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_save->setPopupMode(QToolButton::InstantPopup);
    m_save->setAutoRaise(true);
    m_save->setAccessibleName(QStringLiteral("Save preset"));
    m_save->setToolTip(QStringLiteral("Save the current overlay style as a reusable preset."));
    auto* saveMenu = new QMenu(m_save);
    saveMenu->addAction(QStringLiteral("Project Preset"), this,
                        [this, annotation] { m_actions.save(annotation, false); });
    saveMenu->addAction(QStringLiteral("Library Preset"), this,
                        [this, annotation] { m_actions.save(annotation, true); });
    openMenuTowardsTheInspector(m_save, saveMenu);
    header->addWidget(m_save);
    column->addLayout(header);

    // The error does not replace the list: the presets in the listing still follow below it.
    if (const auto& error = m_store.annotationPresetLibraryError()) {
        m_error = presetsLabel(QString::fromStdString(*error), smallFont(),
                               &KelvarPalette::destructive, m_body, 0.9);
        column->addWidget(m_error);
    }

    if (listing.isEmpty()) {
        m_empty = presetsLabel(QStringLiteral("Save this overlay style to reuse it later."),
                               kelvarCaptionFont(), &KelvarPalette::textSecondary, m_body);
        m_empty->setWordWrap(true);
        column->addWidget(m_empty);
        return;
    }
    // A group without presets adds neither title nor rows. With two project presets and no library
    // presets, `m_groupTitles` holds just "PROJECT" and `m_rows` the two presets.
    const auto addGroup = [&](const char* title,
                              const std::vector<TimelineAnnotationPreset>& list) {
        if (list.empty()) return;
        auto* group = new QVBoxLayout;
        group->setSpacing(6);
        QLabel* groupTitle = presetsLabel(QString::fromLatin1(title).toUpper(), smallFont(true),
                                          &KelvarPalette::textMuted, m_body);
        m_groupTitles.push_back(groupTitle);
        group->addWidget(groupTitle);
        for (const TimelineAnnotationPreset& preset : list)
            addRow(group, preset, listing.isDefault(preset), annotation);
        column->addLayout(group);
    };
    // The order of these two calls gives rows() and groupTitles() their order.
    addGroup("Project", listing.projectPresets);
    addGroup("Library", listing.libraryPresets);
}

void AnnotationPresetsSectionView::addRow(QVBoxLayout* group,
                                          const TimelineAnnotationPreset& preset, bool isDefault,
                                          const TimelineAnnotation& annotation) {
    // Sets the preset and leaves the pointers at their null defaults, so `defaultBadge` stays null
    // on a row that is not the default's.
    Row row{preset};
    row.widget = new PresetRowFrame(isDefault, m_body);
    auto* layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QFont nameFont = kelvarCaptionFont();
    nameFont.setWeight(QFont::DemiBold);
    row.name = presetsLabel(QString::fromStdString(preset.name), nameFont,
                            &KelvarPalette::textPrimary, row.widget);
    // The name is data: with its automatic format QLabel would render markup found in it instead
    // of showing the characters.
    row.name->setTextFormat(Qt::PlainText);
    names->addWidget(row.name);
    if (isDefault) {
        row.defaultBadge = presetsLabel(QStringLiteral("Default for new"), smallFont(),
                                        &KelvarPalette::focusRing, row.widget);
        names->addWidget(row.defaultBadge);
    }
    layout->addLayout(names);
    // Takes the spare width, which pushes both buttons to the row's trailing edge.
    layout->addStretch(1);

    const QString name = QString::fromStdString(preset.name);
    row.apply = new QPushButton(QStringLiteral("Apply"), row.widget);
    applyKelvarSecondaryButtonLook(row.apply);
    row.apply->setAccessibleName(QStringLiteral("Apply ") + name);
    row.apply->setToolTip(QStringLiteral("Apply this preset's style to the selected overlay."));
    // The preset is captured by value because the listing it comes from ends with refresh(). The
    // annotation goes by ID here, while the options menu passes the copy taken at the build.
    connect(row.apply, &QPushButton::clicked, this,
            [this, preset] { m_actions.apply(m_annotationID, preset); });
    layout->addWidget(row.apply);

    row.options = new KelvarMenuButton(row.widget);
    row.options->setIcon(
        kelvarSymbolIcon(QStringLiteral("ellipsis"), kelvarTheme(this).textPrimary, 14));
    row.options->setFixedSize(20, 20);
    row.options->setAutoRaise(true);
    row.options->setPopupMode(QToolButton::InstantPopup);
    row.options->setAccessibleName(QStringLiteral("Options for ") + name);
    row.options->setToolTip(QStringLiteral("Open options for this overlay preset."));
    auto* menu = new QMenu(row.options);
    // `isDefault` helps choose the items, so a new default calls for new menus, which the rebuild
    // supplies.
    for (AnnotationPresetMenuItem item : annotationPresetMenuItems(preset, isDefault)) {
        menu->addAction(
            qText(annotationPresetMenuItemTitle(item)), this,
            [this, item, preset, annotation] { m_actions.perform(item, preset, annotation); });
    }
    openMenuTowardsTheInspector(row.options, menu);
    layout->addWidget(row.options);

    group->addWidget(row.widget);
    // Comes last, once the pointers are filled in; `row` is moved from and must not be read
    // afterwards.
    m_rows.push_back(std::move(row));
}

}  // namespace vexelo
