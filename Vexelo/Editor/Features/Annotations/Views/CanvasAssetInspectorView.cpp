/*
 * Shows the asset selected in the store as five cards and turns edits on them into calls on
 * m_inspector. A store change runs refresh(), which looks up the selected asset and then hides,
 * keeps or rebuilds the cards. rebuild() creates a new widget tree under m_content instead of
 * patching the old one. The edit handlers in that tree hold a copy of the asset and the
 * m_generation they were built with, and do nothing once the number has moved on.
 */
#include "Vexelo/Editor/Features/Annotations/Views/CanvasAssetInspectorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationStepper.h"
#include "Vexelo/Editor/Features/Annotations/Views/AssetDecodedPictureView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorImages.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorPageLayout.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/AssetSymbolTile.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Returns the widget, not its layout. Callers add children through row->layout(), and cast it back
// to QHBoxLayout where they need a stretch, which holds because that is the type installed here.
QWidget* horizontalRow(QWidget* parent, int spacing, Qt::Alignment alignment) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(alignment);
    return row;
}

// The owner must not have a layout yet, since Qt does not replace an existing one. The owner also
// takes ownership of the new layout.
QVBoxLayout* verticalLayout(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

constexpr int previewMaximumHeight = 140;

}  // namespace

// The store is kept by reference and must outlive the view. The refresh() at the end shows a
// selection that already exists without waiting for a store change.
CanvasAssetInspectorView::CanvasAssetInspectorView(TimelineEditorStore& store,
                                                   AssetInspectorSharedViews sharedViews,
                                                   QWidget* parent)
    : QWidget(parent), m_store(store), m_inspector(store), m_sharedViews(std::move(sharedViews)) {
    auto* layout = new InspectorPageLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Playback moves the playhead at every tick; nothing here shows it.
    m_subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    refresh();
}

CanvasAssetInspectorView::~CanvasAssetInspectorView() = default;

InspectorCardChrome* CanvasAssetInspectorView::card(int index) const {
    // The index follows the order in which rebuild() makes the cards, 0 for "Canvas Asset" to 4
    // for "Layer Order". The result is also null while no asset is shown.
    return index >= 0 && index < 5 ? m_cards[index] : nullptr;
}

QLineEdit* CanvasAssetInspectorView::field(CanvasAssetField field) const {
    // The enum value is the array index and is not checked, so a new field needs a larger
    // m_fields. The entry is null while no asset is shown.
    return m_fields[static_cast<int>(field)];
}

void CanvasAssetInspectorView::refresh() {
    const TimelineProject& project = m_store.project();
    // Stays empty when nothing is selected and also when the selected id matches no placed asset;
    // both cases hide the view.
    std::optional<TimelineVisualAsset> selected;
    if (project.selectedVisualAssetID)
        for (const TimelineVisualAsset& asset : project.visualAssets)
            if (asset.id == *project.selectedVisualAssetID) {
                selected = asset;
                break;
            }
    if (!selected) {
        if (m_content) {
            // Advanced before hide(), because a line edit that loses focus by being hidden emits
            // editingFinished, and its handler must already see a newer number.
            ++m_generation;
            m_content->hide();
            // Deletion waits for the event loop because this may be running inside a signal of one
            // of these widgets, such as a click on Delete.
            m_content->deleteLater();
            m_content = nullptr;
        }
        m_shown.reset();
        m_shownItem.reset();
        // These pointers lead into the tree that is about to be deleted; clearing them makes the
        // accessors return null instead of dangling pointers.
        for (auto*& card : m_cards) card = nullptr;
        for (auto*& f : m_fields) f = nullptr;
        m_title = m_fileName = m_zOrderLabel = nullptr;
        m_preview = m_entrance = m_exit = nullptr;
        m_delete = nullptr;
        m_zOrderStepper = nullptr;
        setVisible(false);
        return;
    }
    // The title, file name and preview come from the library item, so a change there has to
    // rebuild the cards even when the placed asset is equal to the one shown.
    const std::optional<TimelineVisualAssetLibraryItem> item =
        canvasAssetLibraryItem(project, *selected);
    // Nothing the cards show changed: keep them, and with them whatever field has focus.
    if (m_content && m_shown == selected && m_shownItem == item) return;
    rebuild(*selected);
    setVisible(true);
}

// Reads *m_shown and m_generation, so rebuild() must have set both before the first call. The
// returned box holds the label, edit and unit, while the edit itself is recorded in m_fields.
QWidget* CanvasAssetInspectorView::makeField(CanvasAssetField field, QWidget* parent) {
    const CanvasAssetFieldLook look = canvasAssetFieldLook(field);
    auto* box = new QWidget(parent);
    auto* layout = verticalLayout(box, 4);
    auto* label = new QLabel(qText(look.label), box);
    label->setFont(kelvarCaptionFont());
    bindKelvarLabelColor(label, &KelvarPalette::textSecondary);
    layout->addWidget(label);
    auto* row = horizontalRow(box, 4, Qt::AlignVCenter | Qt::AlignLeft);
    auto* edit = new QLineEdit(row);
    edit->setObjectName(qText(look.label));
    QFont digits = kelvarCaptionFont();
    digits.setStyleHint(QFont::Monospace);
    edit->setFont(digits);
    // The handler keeps this copy, so a commit refers to the asset whose value the text was made
    // from, even if m_shown has been replaced since.
    const TimelineVisualAsset shown = *m_shown;
    const QString shownText = QString::fromStdString(
        canvasAssetNumberText(canvasAssetFieldValue(shown, field), look.maximumFractionDigits));
    edit->setText(shownText);
    const int generation = m_generation;
    connect(edit, &QLineEdit::editingFinished, this,
            [this, edit, field, shown, shownText, generation] {
                // editingFinished comes on loss of focus as well as on Return, including when old
                // cards are hidden.
                if (generation != m_generation) return;
                // The string_view below points into this array, so it has to live until
                // commitField() returns.
                const QByteArray text = edit->text().toUtf8();
                // A refused text is replaced by the one first shown. The edit can still be used at
                // that point even if the cards were rebuilt during the call, because the old tree
                // is removed with deleteLater().
                if (!m_inspector.commitField(
                        shown, field,
                        std::string_view(text.constData(), static_cast<std::size_t>(text.size()))))
                    edit->setText(shownText);
            });
    row->layout()->addWidget(edit);
    auto* unit = new QLabel(qText(look.unit), row);
    unit->setFont(kelvarCaptionFont());
    bindKelvarLabelColor(unit, &KelvarPalette::textMuted);
    row->layout()->addWidget(unit);
    layout->addWidget(row);
    m_fields[static_cast<int>(field)] = edit;
    return box;
}

void CanvasAssetInspectorView::rebuild(const TimelineVisualAsset& asset) {
    const TimelineProject& project = m_store.project();
    // Comes before the old cards are hidden. If they were built as generation 3, the number is now
    // 4, so an editingFinished caused by the hiding is ignored.
    ++m_generation;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Set before any card is built, since makeField() takes its values from m_shown.
    m_shown = asset;
    m_shownItem = canvasAssetLibraryItem(project, asset);

    m_content = new QWidget(this);
    m_content->setObjectName(
        QStringLiteral("visualAsset-%1").arg(QString::fromStdString(asset.id.uuidString())));
    auto* column = verticalLayout(m_content, 14);
    layout()->addWidget(m_content);
    // Places a card in the column and in m_cards, so the order of the calls is the order on screen
    // while the index is what card() looks up. Titles are read as Latin-1 and also serve as object
    // names.
    const auto makeCard = [&](int index, const char* title) {
        auto* card = new InspectorCardChrome(9, m_content);
        card->setObjectName(QString::fromLatin1(title));
        card->contentLayout()->addWidget(
            inspectorCardHeader(QString::fromLatin1(title), std::nullopt, card));
        column->addWidget(card);
        m_cards[index] = card;
        return card;
    };

    // "Canvas Asset": names, delete, preview.
    InspectorCardChrome* summary = makeCard(0, "Canvas Asset");
    auto* nameRow = horizontalRow(summary, 12, Qt::AlignTop);
    auto* names = new QWidget(nameRow);
    auto* namesLayout = verticalLayout(names, 2);
    m_title = new QLabel(QString::fromStdString(canvasAssetTitle(m_shownItem)), names);
    QFont titleFont = kelvarCaptionFont();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    namesLayout->addWidget(m_title);
    // Without a library item no label is made, and the pointer would otherwise still refer to the
    // previous build.
    m_fileName = nullptr;
    if (m_shownItem) {
        m_fileName = new QLabel(QString::fromStdString(m_shownItem->originalFilename), names);
        QFont fileFont = kelvarCaptionFont();
        fileFont.setPointSizeF(10);
        m_fileName->setFont(fileFont);
        bindKelvarLabelColor(m_fileName, &KelvarPalette::textMuted);
        namesLayout->addWidget(m_fileName);
    }
    nameRow->layout()->addWidget(names);
    static_cast<QHBoxLayout*>(nameRow->layout())->addStretch(1);
    m_delete = new QPushButton(QStringLiteral("Delete"), nameRow);
    applyKelvarSecondaryButtonLook(m_delete);
    const int generation = m_generation;
    // The asset is captured by value because the reference parameter may not outlive rebuild(),
    // while a click comes much later.
    connect(m_delete, &QPushButton::clicked, this, [this, asset, generation] {
        if (generation == m_generation) m_inspector.deleteAsset(asset);
    });
    nameRow->layout()->addWidget(m_delete);
    summary->contentLayout()->addWidget(nameRow);

    // Stays null when there is no library item or when the path of an SVG cannot be resolved; the
    // card then has no preview widget.
    m_preview = nullptr;
    if (m_shownItem) {
        if (!m_shownItem->isSVG()) {
            // Decoded on a worker; it takes the picture's shape when it arrives, and a file that
            // does not decode shows no preview.
            auto* picture = new AssetDecodedPictureView(
                projectImageDecoder(project, m_shownItem->relativePath),
                AssetPictureView::Scaling::fit, 8, visualAssetPlaceholder(8), {}, summary);
            picture->setFixedHeight(previewMaximumHeight);
            // The picture is also the context object, so the connection ends when the picture is
            // deleted and the captured pointer is not used afterwards.
            connect(picture, &AssetDecodedPictureView::decodeFinished, picture, [picture] {
                const QImage& image = picture->image();
                if (image.isNull()) return;
                // The height is that of a picture 280 wide, capped at 140: 1600 by 400 has aspect
                // 4 and gets 70, while a square would need 280 and gets 140. The floor of 0.05
                // bounds the division for very tall pictures, at 5600 before the cap.
                const double aspect = static_cast<double>(image.width()) / image.height();
                picture->setFixedHeight(
                    std::min(previewMaximumHeight, static_cast<int>(280 / std::max(aspect, 0.05))));
            });
            m_preview = picture;
        } else if (const auto file = resolvedProjectAssetPath(project, m_shownItem->relativePath)) {
            m_preview =
                makeSVGImageView(m_sharedViews, *file, QSize(560, 280), TimelineSVGContentMode::fit,
                                 visualAssetPlaceholder(8), summary);
            m_preview->setFixedHeight(previewMaximumHeight);
        }
        if (m_preview) {
            m_preview->setObjectName(QStringLiteral("preview"));
            summary->contentLayout()->addWidget(m_preview);
        }
    }

    // "Timing": start, duration, end.
    InspectorCardChrome* timing = makeCard(1, "Timing");
    auto* timingRow = horizontalRow(timing, 8, Qt::AlignVCenter | Qt::AlignLeft);
    for (CanvasAssetField field :
         {CanvasAssetField::start, CanvasAssetField::duration, CanvasAssetField::end})
        timingRow->layout()->addWidget(makeField(field, timingRow));
    timing->contentLayout()->addWidget(timingRow);

    // "Placement": X beside Y, then W beside H.
    InspectorCardChrome* placement = makeCard(2, "Placement");
    for (auto [first, second] : {std::pair{CanvasAssetField::x, CanvasAssetField::y},
                                 std::pair{CanvasAssetField::width, CanvasAssetField::height}}) {
        auto* row = horizontalRow(placement, 8, Qt::AlignVCenter | Qt::AlignLeft);
        row->layout()->addWidget(makeField(first, row));
        row->layout()->addWidget(makeField(second, row));
        placement->contentLayout()->addWidget(row);
    }

    // "Animation": entrance and exit.
    InspectorCardChrome* animation = makeCard(3, "Animation");
    // The editor receives its starting value once. A stored change reaches the screen through a
    // new build, which replaces the editor.
    m_entrance = makeAnimationEditor(
        m_sharedViews, QStringLiteral("Entrance"), asset.entranceAnimation,
        [this, asset, generation](const TimelineAnnotationAnimation& changed) {
            if (generation == m_generation) m_inspector.setEntranceAnimation(asset, changed);
        },
        animation);
    animation->contentLayout()->addWidget(m_entrance);
    m_exit = makeAnimationEditor(
        m_sharedViews, QStringLiteral("Exit"), asset.exitAnimation,
        [this, asset, generation](const TimelineAnnotationAnimation& changed) {
            if (generation == m_generation) m_inspector.setExitAnimation(asset, changed);
        },
        animation);
    animation->contentLayout()->addWidget(m_exit);

    // "Layer Order": the stepper over 0...300.
    InspectorCardChrome* layer = makeCard(4, "Layer Order");
    auto* layerRow = horizontalRow(layer, 8, Qt::AlignVCenter | Qt::AlignLeft);
    m_zOrderLabel =
        new QLabel(QString::fromStdString(canvasAssetZOrderLabel(asset.zOrder)), layerRow);
    QFont digits = kelvarCaptionFont();
    digits.setStyleHint(QFont::Monospace);
    m_zOrderLabel->setFont(digits);
    layerRow->layout()->addWidget(m_zOrderLabel);
    m_zOrderStepper = new AnimationStepper(layerRow);
    // The limits are tested against the asset of this build: at 300 the increment button is
    // disabled, at 0 the decrement button.
    m_zOrderStepper->incrementButton()->setEnabled(asset.zOrder < canvasAssetMaximumZOrder);
    m_zOrderStepper->decrementButton()->setEnabled(asset.zOrder > canvasAssetMinimumZOrder);
    connect(m_zOrderStepper, &AnimationStepper::stepped, this,
            [this, asset, generation](int direction) {
                // The new order is computed from the captured asset, not from the label: 12 with a
                // direction of 1 gives 13.
                if (generation == m_generation)
                    m_inspector.setZOrder(asset, asset.zOrder + direction);
            });
    layerRow->layout()->addWidget(m_zOrderStepper);
    static_cast<QHBoxLayout*>(layerRow->layout())->addStretch(1);
    layer->contentLayout()->addWidget(layerRow);
}

}  // namespace vexelo
