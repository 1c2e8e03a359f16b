/*
 * Builds the card's fixed frame once and its library rows on demand. The constructor lays out the
 * import row, the empty message and the row list, then subscribes to the store and fills the list
 * through refresh. refresh compares the project with the library and package last built from, and
 * on a difference discards all rows and makes new ones. The buttons don't touch the rows
 * themselves: they act through the shared actions or the store, and the rows follow when the
 * library changes.
 */
#include "Vexelo/Editor/Features/Annotations/Views/MediaLibraryCard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/MediaLibraryPanel.h"
#include "Vexelo/Editor/Features/Annotations/Views/AssetDecodedPictureView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorImages.h"
#include "Vexelo/Editor/Features/Annotations/Views/VisualAssetEditorActions.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/AssetSymbolTile.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/MiddleElidedLabel.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Gives each row its object name, by which a row can be matched to its library item.
QString itemIDText(const Uuid& id) {
    return QString::fromStdString(id.uuidString());
}

}  // namespace

MediaLibraryCard::MediaLibraryCard(VisualAssetEditorActions& actions,
                                   AssetInspectorSharedViews sharedViews, QWidget* parent)
    : InspectorCardChrome(9, parent), m_actions(actions), m_sharedViews(std::move(sharedViews)) {
    setObjectName(QStringLiteral("mediaLibrary"));
    contentLayout()->addWidget(
        inspectorCardHeader(qText(mediaLibraryTitle), qText(mediaLibrarySubtitle), this));

    // The body holds the empty message and the row list side by side in one layout; refresh shows
    // one of them at a time.
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(10);

    auto* importRow = new QWidget(body);
    auto* importLayout = new QHBoxLayout(importRow);
    importLayout->setContentsMargins(0, 0, 0, 0);
    importLayout->setSpacing(8);
    m_import = new QPushButton(qText(mediaLibraryImportButtonTitle), importRow);
    applyKelvarPhysicalButtonLook(m_import, KelvarPhysicalControlSize::small, false);
    connect(m_import, &QPushButton::clicked, this, [this] { m_actions.chooseVisualAssets(this); });
    importLayout->addWidget(m_import);
    m_count = new QLabel(importRow);
    QFont countFont = kelvarCaptionFont();
    countFont.setStyleHint(QFont::Monospace);
    m_count->setFont(countFont);
    bindKelvarLabelColor(m_count, &KelvarPalette::textMuted);
    importLayout->addWidget(m_count);
    importLayout->addStretch(1);
    bodyLayout->addWidget(importRow);

    m_empty =
        makeKelvarCaption(qText(mediaLibraryEmptyMessage), &KelvarPalette::textSecondary, body);
    bodyLayout->addWidget(m_empty);

    m_rowList = new QWidget(body);
    m_rowLayout = new QVBoxLayout(m_rowList);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);
    bodyLayout->addWidget(m_rowList);
    contentLayout()->addWidget(body);

    // Playback moves the playhead at every tick; nothing here shows it.
    m_subscription = watchBeyondPlayhead(m_actions.store(), [this] { refresh(); });
    // The first call always builds, even for an empty library: m_builtLibrary holds no value yet,
    // and that is unequal to an empty vector. The count and the empty message are therefore set
    // from the start.
    refresh();
}

MediaLibraryCard::~MediaLibraryCard() = default;

void MediaLibraryCard::refresh() {
    const TimelineProject& project = m_actions.store().project();
    std::vector<TimelineVisualAssetLibraryItem> library(project.visualAssetLibrary.begin(),
                                                        project.visualAssetLibrary.end());
    // The package is compared too, because rows find their files through the project: the same
    // library in another package needs its thumbnails built again.
    if (m_builtLibrary == library && m_builtPackage == project.packageURL) return;
    // Both records are stored before the rows are built, so a further call with the same project
    // returns at the check above.
    m_builtLibrary = std::move(library);
    m_builtPackage = project.packageURL;
    const std::vector<TimelineVisualAssetLibraryItem> items = mediaLibraryRows(project);
    // The count comes from the rows about to be shown, so the number and the list agree.
    m_count->setText(QString::fromStdString(mediaLibraryCountText(items.size())));
    m_empty->setVisible(items.empty());
    m_rowList->setVisible(!items.empty());
    // takeAt hands over the layout item but not its widget, so each needs its own release. The row
    // is deleted later, from the event loop, because refresh may run while a button of that very
    // row is still delivering its click.
    while (QLayoutItem* old = m_rowLayout->takeAt(0)) {
        if (QWidget* row = old->widget()) row->deleteLater();
        delete old;
    }
    for (const TimelineVisualAssetLibraryItem& item : items) m_rowLayout->addWidget(makeRow(item));
}

// Reads the layout rather than the children of m_rowList, so discarded rows that still wait for
// deletion are not returned.
std::vector<QWidget*> MediaLibraryCard::rows() const {
    std::vector<QWidget*> found;
    for (int i = 0; i < m_rowLayout->count(); ++i)
        if (QWidget* row = m_rowLayout->itemAt(i)->widget()) found.push_back(row);
    return found;
}

// Builds one row, left to right: thumbnail, the two names, add, remove. The row is a child of
// m_rowList but joins the layout only when refresh adds it.
QWidget* MediaLibraryCard::makeRow(const TimelineVisualAssetLibraryItem& item) {
    const KelvarPalette palette = kelvarTheme(nullptr);
    const TimelineProject& project = m_actions.store().project();
    auto* row = new QWidget(m_rowList);
    row->setObjectName(itemIDText(item.id));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Raster thumbnails are read from the package, on a worker, each time the row is built.
    QWidget* thumbnail = nullptr;
    // Three cases: a raster item gets a decoding view, an SVG whose path resolves gets an SVG
    // view, and an SVG whose path does not resolve gets the bare placeholder.
    if (!item.isSVG()) {
        // A file that does not decode shows the "photo" tile.
        thumbnail = new AssetDecodedPictureView(
            projectImageDecoder(project, item.relativePath), AssetPictureView::Scaling::fill, 6,
            visualAssetPlaceholder(6),
            [](QWidget* parent) { return new AssetSymbolTile(QStringLiteral("photo"), 6, parent); },
            row);
    } else if (const auto file = resolvedProjectAssetPath(project, item.relativePath)) {
        // The requested 88 × 64 is twice the 44 × 32 at which the thumbnail is fixed below.
        thumbnail = makeSVGImageView(m_sharedViews, *file, QSize(88, 64),
                                     TimelineSVGContentMode::fill, visualAssetPlaceholder(6), row);
    } else {
        thumbnail = visualAssetPlaceholder(6, row);
    }
    // Every branch has set thumbnail by now, so size and role are applied once for all three.
    thumbnail->setFixedSize(44, 32);
    thumbnail->setProperty("role", QStringLiteral("thumbnail"));
    layout->addWidget(thumbnail);

    auto* names = new QWidget(row);
    auto* namesLayout = new QVBoxLayout(names);
    namesLayout->setContentsMargins(0, 0, 0, 0);
    namesLayout->setSpacing(2);
    auto* displayName = new QLabel(QString::fromStdString(item.displayName()), names);
    QFont nameFont = kelvarCaptionFont();
    nameFont.setWeight(QFont::DemiBold);
    displayName->setFont(nameFont);
    displayName->setObjectName(QStringLiteral("displayName"));
    bindKelvarLabelColor(displayName, &KelvarPalette::textPrimary);
    namesLayout->addWidget(displayName);
    const QString fileName = QString::fromStdString(item.originalFilename);
    auto* original = new MiddleElidedLabel(fileName, names);
    QFont fileFont = QApplication::font();
    fileFont.setPointSizeF(10);
    original->setFont(fileFont);
    original->setObjectName(QStringLiteral("originalFilename"));
    bindKelvarLabelColor(original, &KelvarPalette::textMuted);
    namesLayout->addWidget(original);
    // The names alone have a stretch factor, so they take the spare width and the buttons stay at
    // the right edge.
    layout->addWidget(names, 1);

    auto* add = new QPushButton(qText(mediaLibraryAddButtonTitle), row);
    add->setObjectName(QStringLiteral("add"));
    applyKelvarSecondaryButtonLook(add);
    // The item is captured by copy: the reference points into refresh's local vector, which is
    // gone by the time of a click.
    connect(add, &QPushButton::clicked, this,
            [this, item] { m_actions.placeVisualAssetAtPlayhead(item); });
    layout->addWidget(add);

    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setProperty("systemImage", QStringLiteral("trash"));
    remove->setIcon(remove->style()->standardIcon(QStyle::SP_TrashIcon));
    remove->setAccessibleName(QStringLiteral("Remove"));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setToolTip(QStringLiteral("Remove"));
    QPalette removePalette = remove->palette();
    removePalette.setColor(QPalette::ButtonText, palette.textSecondary);
    remove->setPalette(removePalette);
    // Copied for the same reason; removal needs nothing of the item but its id.
    const Uuid id = item.id;
    connect(remove, &QToolButton::clicked, this,
            [this, id] { removeVisualAssetLibraryItem(m_actions.store(), id); });
    layout->addWidget(remove);
    return row;
}

}  // namespace vexelo
