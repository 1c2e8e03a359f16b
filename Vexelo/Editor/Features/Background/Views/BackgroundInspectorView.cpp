/*
 * Draws the tab from the inspector's two cards and supplies the widgets the cards cannot draw
 * themselves. Project changes, the stops editor, the Clear button and a finished import all lead
 * to refresh(), which is called often, so the hex fields and the thumbnail are compared with what
 * was last shown before they are touched. A picture comes in by a click or a drop; its own name is
 * put aside in m_pickedName, the import copies it, and importedCallback() files the name under the
 * copy's path. Results that return from another thread first check that the page still lives.
 */
#include "Vexelo/Editor/Features/Background/Views/BackgroundInspectorView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Background/Views/BackgroundImageImport.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundPresetPictures.h"
#include "Vexelo/Editor/Features/Background/Views/GradientStopsEditor.h"
#include "Vexelo/Editor/Inspector/Views/InspectorPageLayout.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The image well's zone: a click chooses a picture, a dropped file is taken.
class BackgroundImageDropZone : public QAbstractButton {
public:
    explicit BackgroundImageDropZone(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("backgroundImageDropZone"));
        setAccessibleName(QStringLiteral("Click to select, drop image"));
        setAcceptDrops(true);
        setFixedHeight(120);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<bool(const QMimeData&)> onDrop;
    // The chosen picture, fitted into the well; null while none is chosen (or it is loading).
    QImage thumbnail;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const KelvarPalette palette = kelvarTheme(this);
        // The half pixel inset puts the middle of the one pixel outline on pixel centres, so the
        // line stays sharp and inside the widget.
        const QPainterPath shape =
            kelvarContinuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
        painter.fillPath(shape, kelvarColorAtOpacity(palette.surfacePrimary, 0.6));
        if (!thumbnail.isNull()) {
            painter.save();
            painter.setClipPath(shape);
            // Fits the picture into the zone less 4 pixels on each side. In a zone of 300 by 120
            // the box is 292 by 112, so a picture of 360 by 240 is drawn at 168 by 112, starting
            // at x 66 and y 4.
            QSizeF fitted =
                QSizeF(thumbnail.size()).scaled(QSizeF(size()) - QSizeF(8, 8), Qt::KeepAspectRatio);
            const QRectF target(
                QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, thumbnail);
            // Drops the clip before the outline is drawn; the line runs along the clip's own edge,
            // so its outer half would be cut away.
            painter.restore();
            painter.setPen(QPen(kelvarColorAtOpacity(palette.separator, 0.9), 1));
            painter.drawPath(shape);
            return;
        }
        painter.setPen(QPen(kelvarColorAtOpacity(palette.separator, 0.9), 1));
        painter.drawPath(shape);
        painter.setPen(palette.textSecondary);
        // Symbol and caption are placed around the middle: at the height of 120 the symbol takes y
        // 34 to 58 and the caption 64 to 84.
        const QRect symbol(0, height() / 2 - 26, width(), 24);
        const QIcon photo =
            kelvarSymbolIcon(QStringLiteral("photo.on.rectangle"), palette.textSecondary, 20);
        photo.paint(&painter, symbol, Qt::AlignCenter);
        QFont caption = font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        painter.setFont(caption);
        painter.drawText(QRect(0, height() / 2 + 4, width(), 20), Qt::AlignCenter,
                         QStringLiteral("Choose an image"));
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        // A drag with any URL is let in; whether one of them is a local file is settled at the
        // drop.
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        if (onDrop && onDrop(*event->mimeData())) event->acceptProposedAction();
    }
};

}  // namespace

BackgroundImageChooser fileDialogBackgroundImageChooser() {
    return [](QWidget* parent) -> std::optional<std::filesystem::path> {
        QFileDialog dialog(parent);
        openKelvarDialogIn(dialog, KelvarDialogFolderKind::pictures);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(
            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif "
                           "*.tiff *.heic);;All files (*)"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        // A cancelled dialog gives no path, which chooseImage() takes as nothing to do, so the
        // background stays as it is.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return std::filesystem::path(dialog.selectedFiles().front().toStdString());
    };
}

// rowWidgets() runs while m_inspector is still being initialised. It may therefore only capture
// `this` in its makers; they read the inspector when they are called, which must not happen before
// it is complete. The import owner comes from outside so that a copy under way can still be
// applied after this page has closed.
BackgroundInspectorView::BackgroundInspectorView(TimelineEditorStore& store,
                                                 BackgroundTabState& state,
                                                 InspectorDisclosureSectionSet& openSections,
                                                 QObject& importOwner,
                                                 BackgroundImageChooser chooser, QWidget* parent)
    : QWidget(parent),
      m_inspector(store, state, rowWidgets()),
      m_importOwner(importOwner),
      m_chooser(std::move(chooser)) {
    setAccessibleName(QStringLiteral("Background"));
    setAcceptDrops(true);
    auto* column = new InspectorPageLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_backgroundCard = new InspectorCardView(
        m_inspector.backgroundCard(), store, openSections, [this] { refresh(); }, this);
    m_styleCard = new InspectorCardView(
        m_inspector.styleCard(), store, openSections, [this] { refresh(); }, this);
    column->addWidget(m_backgroundCard);
    column->addWidget(m_styleCard);
    // Playback moves the playhead at every tick; nothing here shows it.
    m_subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    refresh();
}

BackgroundInspectorView::~BackgroundInspectorView() = default;

QWidget* BackgroundInspectorView::backgroundCard() const {
    return m_backgroundCard->frame();
}

QWidget* BackgroundInspectorView::styleCard() const {
    return m_styleCard->frame();
}

// Finds the field by its object name, so the name given to the row's field must stay the same.
// Null when the card holds no such field.
QLineEdit* BackgroundInspectorView::hexField() const {
    return m_backgroundCard->findChild<QLineEdit*>(QStringLiteral("Hex color"));
}

void BackgroundInspectorView::refresh() {
    const TimelineBackgroundSettings& settings = m_inspector.store().project().backgroundSettings;
    // The hex field shows the project's colour again only when the background changed, so text
    // that did not parse stays as typed.
    if (!m_shownSettings || *m_shownSettings != settings) {
        m_shownSettings = settings;
        m_inspector.syncHexFields();
    }
    m_styleCard->setVisible(m_inspector.showsStyleCard());
    m_backgroundCard->refresh();
    // A hidden Style card is skipped; its rows catch up in the refresh that shows it again.
    if (m_inspector.showsStyleCard()) m_styleCard->refresh();
}

// Each maker returns its widget together with the function that updates it. The stops editor gets
// this page's refresh() as its callback, so an edit made there brings the other rows up to date as
// well.
BackgroundRowWidgets BackgroundInspectorView::rowWidgets() {
    using Kind = BackgroundPresetTileButton::Kind;
    return {
        .gradientPresets = std::make_shared<const BackgroundPresetPictures>(Kind::gradient),
        .wallpaperPresets = std::make_shared<const BackgroundPresetPictures>(Kind::wallpaper),
        .gradientStops = std::make_shared<const InspectorWidgetMaker>([this](QWidget* parent) {
            auto* stops = new GradientStopsEditor(
                m_inspector, [this] { refresh(); }, parent);
            stops->setObjectName(qText(background_row::gradientStops));
            return InspectorCustomRowView{.widget = stops,
                                          .refresh = [stops] { stops->refresh(); }};
        }),
        .imageWell = std::make_shared<const InspectorWidgetMaker>(
            [this](QWidget* parent) { return imageWell(parent); }),
    };
}

// Builds the well once; what changes later is written by the returned refresh function, which
// reads the store and the inspector anew at each call. The labels and buttons it captures are
// children of the well, so it must not be called after the well is deleted.
InspectorCustomRowView BackgroundInspectorView::imageWell(QWidget* parent) {
    auto* well = new QWidget(parent);
    well->setObjectName(QStringLiteral("imageWell"));
    auto* column = new QVBoxLayout(well);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* zone = new BackgroundImageDropZone(well);
    // The zone handles drops on itself and the page handles those beside it; both go through
    // dropImage(), so the name is noted either way.
    zone->onDrop = [this](const QMimeData& data) { return dropImage(data); };
    connect(zone, &QAbstractButton::clicked, this, &BackgroundInspectorView::chooseImage);
    auto* path = makeKelvarCaption(QString(), &KelvarPalette::textSecondary, well);
    path->setObjectName(QStringLiteral("backgroundImagePath"));
    path->setWordWrap(true);
    const QFont captionFont = path->font();
    // Why the last picture was refused (not a picture, or the copy failed).
    auto* error = makeKelvarCaption(QString(), &KelvarPalette::textSecondary, well);
    error->setObjectName(QStringLiteral("backgroundImageError"));
    error->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* choose = new QPushButton(QStringLiteral("Choose Image\u2026"), well);
    choose->setObjectName(QStringLiteral("Choose Image"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), well);
    clear->setObjectName(QStringLiteral("Clear"));
    applyKelvarSecondaryButtonLook(choose);
    applyKelvarSecondaryButtonLook(clear);
    connect(choose, &QPushButton::clicked, this, &BackgroundInspectorView::chooseImage);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_inspector.clearImage();
        refresh();
    });
    for (QPushButton* button : {choose, clear}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addWidget(zone);
    column->addWidget(path);
    column->addWidget(error);
    column->addLayout(buttons);
    return {.widget = well, .refresh = [this, zone, path, clear, error, captionFont] {
                const std::optional<std::string>& refused =
                    m_inspector.store().backgroundImageError();
                // A refused picture leaves its reason in the store. Without one the label is
                // hidden, so it takes no room in the column.
                error->setText(refused ? QString::fromStdString(*refused) : QString());
                error->setVisible(refused.has_value());
                const std::optional<std::string> image = m_inspector.imageAssetPath();
                path->setText(image ? QString::fromStdString(shownImageName(*image))
                                    : QStringLiteral("No image yet: the background shows its "
                                                     "colour until you choose one."));
                path->setFont(captionFont);
                // Clear can be pressed only while an image is set; the same optional value decides
                // the caption and the thumbnail.
                clear->setEnabled(image.has_value());
                showThumbnail(zone, image);
            }};
}

// Notes the name of the first local file, the same choice importDroppedBackgroundImage() makes,
// and the two must stay alike. With a web link followed by a local sky.png, both skip the link and
// the name kept is "sky.png". A drop with no local file returns false, and the callback never
// runs.
bool BackgroundInspectorView::dropImage(const QMimeData& data) {
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) {
            m_pickedName = url.fileName().toStdString();
            break;
        }
    return importDroppedBackgroundImage(m_inspector.store(), m_importOwner, data,
                                        importedCallback());
}

void BackgroundInspectorView::chooseImage() {
    // Without a chooser a click does nothing, while drops still work.
    if (!m_chooser) return;
    if (const std::optional<std::filesystem::path> source = m_chooser(this)) importImage(*source);
}

void BackgroundInspectorView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void BackgroundInspectorView::dropEvent(QDropEvent* event) {
    if (dropImage(*event->mimeData())) event->acceptProposedAction();
}

// Made for each import and run on the application's thread after the copy has been handed to the
// store, also when it was refused, so that the page can show the reason. If the page has closed by
// then, nothing here runs, though the picture may already be set.
std::function<void()> BackgroundInspectorView::importedCallback() {
    return [guard = QPointer(this)] {
        if (!guard) return;
        // The name is filed before refresh(), because shownImageName() looks it up there. The key
        // is the copy's path in the package, not the path of the file that was picked.
        if (const auto image = guard->m_inspector.imageAssetPath();
            image && !guard->m_pickedName.empty())
            guard->m_inspector.state().pickedImageNames[*image] = guard->m_pickedName;
        guard->refresh();
        if (guard->m_importDone) guard->m_importDone();
    };
}

// The names live in the tab's state rather than in this page, so a page made later from the same
// state still finds them.
std::string BackgroundInspectorView::shownImageName(const std::string& assetPath) {
    const auto& names = m_inspector.state().pickedImageNames;
    if (const auto found = names.find(assetPath); found != names.end()) return found->second;
    // A picture chosen before this window opened: its copy's name is all there is.
    return std::filesystem::path(assetPath).filename().string();
}

// Keeps the zone's picture in step with the chosen file. m_thumbnailFile is the file last asked
// for: it stops repeated refreshes from reading the same picture again, and it tells a late result
// whether it is still wanted.
void BackgroundInspectorView::showThumbnail(QWidget* zoneWidget,
                                            const std::optional<std::string>& assetPath) {
    // The cast is unchecked, so the widget passed in must be the drop zone made by imageWell().
    auto* zone = static_cast<BackgroundImageDropZone*>(zoneWidget);
    const std::filesystem::path package = m_inspector.store().project().packageURL;
    // No image is an empty path, so clearing goes through the same comparison and also turns away
    // a read still under way.
    const std::filesystem::path file = assetPath ? package / *assetPath : std::filesystem::path();
    if (file == m_thumbnailFile) return;
    m_thumbnailFile = file;
    // The old picture goes at once, so the placeholder shows until the new one is read.
    zone->thumbnail = QImage();
    zone->update();
    if (file.empty()) return;
    // Read and scaled off the main thread; a later choice overtakes an earlier one. The path
    // comes from the package, so it is read as the export reads it: only beneath the package.
    const QSize bound = QSize(zone->width() > 0 ? zone->width() : 300, zone->height()) * 2;
    // The worker only carries the two guarded pointers; they are tested on the main thread, where
    // the widgets are deleted.
    QThreadPool::globalInstance()->start([guard = QPointer(this), zone = QPointer(zoneWidget),
                                          package, relative = *assetPath, file, bound] {
        const std::optional<QImage> read =
            AnnotationRenderer::loadPackagePicture(package, relative);
        // Stays null when the file cannot be read, which leaves the placeholder. A larger picture
        // is shrunk to fit twice the zone's size: for a zone of 300 by 120 the bound is 600 by
        // 240, and 1200 by 800 becomes 360 by 240. A smaller one is kept as it is, and
        // paintEvent() does the final fitting.
        QImage picture;
        if (read && !read->isNull())
            picture = read->width() > bound.width() || read->height() > bound.height()
                          ? read->scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          : *read;
        QMetaObject::invokeMethod(
            qApp,
            [guard, zone, file, picture] {
                // If A is chosen and then B, A's result may arrive last; its path no longer equals
                // m_thumbnailFile, so it is dropped.
                if (!guard || !zone || guard->m_thumbnailFile != file) return;
                static_cast<BackgroundImageDropZone*>(zone.data())->thumbnail = picture;
                zone->update();
            },
            Qt::QueuedConnection);
    });
}

void BackgroundInspectorView::importImage(const std::filesystem::path& source) {
    // Set before the import starts, since the callback reads it when the copy is done.
    m_pickedName = source.filename().string();
    importBackgroundImage(m_inspector.store(), m_importOwner, source, importedCallback());
}

}  // namespace vexelo
