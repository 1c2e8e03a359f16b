#include "Vexelo/Editor/Features/Background/Views/BackgroundInspectorView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Background/Views/BackgroundImageImport.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundPresetGrid.h"
#include "Vexelo/Editor/Features/Background/Views/GradientStopsEditor.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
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
        const QPainterPath shape =
            kelvarContinuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
        painter.fillPath(shape, kelvarColorAtOpacity(palette.surfacePrimary, 0.6));
        if (!thumbnail.isNull()) {
            painter.save();
            painter.setClipPath(shape);
            QSizeF fitted =
                QSizeF(thumbnail.size()).scaled(QSizeF(size()) - QSizeF(8, 8), Qt::KeepAspectRatio);
            const QRectF target(
                QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, thumbnail);
            painter.restore();
            painter.setPen(QPen(kelvarColorAtOpacity(palette.separator, 0.9), 1));
            painter.drawPath(shape);
            return;
        }
        painter.setPen(QPen(kelvarColorAtOpacity(palette.separator, 0.9), 1));
        painter.drawPath(shape);
        painter.setPen(palette.textSecondary);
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
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        if (onDrop && onDrop(*event->mimeData())) event->acceptProposedAction();
    }
};

QFrame* backgroundDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("styleDivider"));
    line->setFrameShape(QFrame::HLine);
    line->setContentsMargins(0, 2, 0, 2);
    return line;
}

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
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return std::filesystem::path(dialog.selectedFiles().front().toStdString());
    };
}

BackgroundInspectorView::BackgroundInspectorView(TimelineEditorStore& store,
                                                 BackgroundTabState& state,
                                                 InspectorDisclosureSectionSet& openSections,
                                                 QObject& importOwner,
                                                 BackgroundImageChooser chooser, QWidget* parent)
    : QWidget(parent),
      m_inspector(store, state),
      m_importOwner(importOwner),
      m_chooser(std::move(chooser)) {
    setAccessibleName(QStringLiteral("Background"));
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignTop);
    const auto custom = [this](const InspectorRow& row, QWidget* parent) {
        return customRow(row, parent);
    };
    m_backgroundCard = new InspectorCardView(
        m_inspector.backgroundCard(), store, openSections, custom, [this] { refresh(); }, this);
    m_styleCard = new InspectorCardView(
        m_inspector.styleCard(), store, openSections, custom, [this] { refresh(); }, this);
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

void BackgroundInspectorView::refresh() {
    const TimelineBackgroundSettings& settings = m_inspector.store().project().backgroundSettings;
    // The hex field shows the project's colour again only when the background changed, so text
    // that did not parse stays as typed.
    if (!m_shownSettings || *m_shownSettings != settings) {
        m_shownSettings = settings;
        m_inspector.syncHexFields();
        if (m_hex) m_hex->setText(QString::fromStdString(m_inspector.state().backgroundPrimaryHex));
    }
    m_styleCard->setVisible(m_inspector.showsStyleCard());
    m_backgroundCard->refresh();
    if (m_inspector.showsStyleCard()) m_styleCard->refresh();
}

InspectorCustomRowView BackgroundInspectorView::customRow(const InspectorRow& row,
                                                          QWidget* parent) {
    namespace custom = background_custom_row;
    const std::string_view name = row.objectName();
    const auto edited = [this] { refresh(); };
    if (name == custom::styleDivider) return {.widget = backgroundDivider(parent)};
    if (name == custom::gradientPresets) {
        auto* grid = new BackgroundPresetGrid(
            BackgroundPresetTileButton::Kind::gradient,
            [this] { return m_inspector.gradientPresetTiles(); },
            QStringLiteral("Apply this background gradient preset."),
            [this](const std::string& id) {
                if (const InspectorEdit edit = m_inspector.gradientPresetEdit(id))
                    m_inspector.store().apply(*edit);
                refresh();
            },
            parent);
        grid->setObjectName(qText(name));
        return {.widget = grid, .refresh = [grid] { grid->refresh(); }};
    }
    if (name == custom::wallpaperPresets) {
        auto* grid = new BackgroundPresetGrid(
            BackgroundPresetTileButton::Kind::wallpaper,
            [this] { return m_inspector.wallpaperPresetTiles(); },
            QStringLiteral("Apply this wallpaper preset to the background."),
            [this](const std::string& id) {
                m_inspector.applyWallpaperPreset(id);
                refresh();
            },
            parent);
        grid->setObjectName(qText(name));
        return {.widget = grid, .refresh = [grid] { grid->refresh(); }};
    }
    if (name == custom::gradientStops) {
        auto* stops = new GradientStopsEditor(m_inspector, edited, parent);
        stops->setObjectName(qText(name));
        return {.widget = stops, .refresh = [stops] { stops->refresh(); }};
    }
    if (name == custom::modePicker)
        return pickerRow(m_inspector.modePicker(), name,
                         KelvarPhysicalSegmentedPicker::LayoutPreset::fill, 4, parent);
    // Six styles do not fit one line of the inspector: they wrap onto a second.
    if (name == custom::wallpaperStylePicker)
        return pickerRow(m_inspector.wallpaperStylePicker(), name,
                         KelvarPhysicalSegmentedPicker::LayoutPreset::wrapping, 10, parent);
    if (name == custom::shuffleButtons) return shuffleButtons(parent);
    if (name == custom::paletteWells) return paletteWells(parent);
    if (name == custom::solidColor) return solidColorRow(parent);
    if (name == custom::imageWell) return imageWell(parent);
    throw std::out_of_range("no custom Background row " + std::string(name));
}

InspectorCustomRowView BackgroundInspectorView::pickerRow(
    const InspectorPicker& picker, std::string_view name,
    KelvarPhysicalSegmentedPicker::LayoutPreset preset, int padding, QWidget* parent) {
    std::vector<KelvarPhysicalSegmentedPicker::Option> options;
    for (const InspectorPickerOption& option : picker.options)
        options.push_back({qText(option.title), qText(option.helpText), qText(option.systemImage)});
    auto* view =
        new KelvarPhysicalSegmentedPicker(std::move(options), preset, 34, 2, padding, parent);
    view->setObjectName(qText(name));
    connect(view, &KelvarPhysicalSegmentedPicker::optionPicked, this, [this, &picker](int index) {
        if (index < 0 || index >= static_cast<int>(picker.options.size())) return;
        if (const InspectorEdit edit = picker.edit(index)) m_inspector.store().apply(*edit);
        refresh();
    });
    return {.widget = view,
            .refresh = [view, &picker] { view->setSelectedIndex(picker.selected()); }};
}

InspectorCustomRowView BackgroundInspectorView::solidColorRow(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("solidColorRow"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* well = new KelvarColorWell(line);
    well->setObjectName(QStringLiteral("backgroundColorWell"));
    well->setAccessibleName(QStringLiteral("Background Color"));
    m_hex = new QLineEdit(line);
    m_hex->setObjectName(QStringLiteral("Hex color"));
    m_hex->setAccessibleName(QStringLiteral("Hex color"));
    m_hex->setPlaceholderText(QStringLiteral("Hex color"));
    m_hex->setText(QString::fromStdString(m_inspector.state().backgroundPrimaryHex));
    const KelvarPalette palette = kelvarTheme(this);
    m_hex->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 7px 10px; border-radius: 8px; color: %1; "
                       "background-color: %2; border: 1px solid %3; }")
            .arg(palette.textPrimary.name(QColor::HexArgb),
                 kelvarColorAtOpacity(palette.surfaceSecondary, 0.6).name(QColor::HexArgb),
                 kelvarColorAtOpacity(palette.controlBorder, 0.65).name(QColor::HexArgb)));
    layout->addWidget(well);
    layout->addWidget(m_hex, 1);
    connect(well, &KelvarColorWell::colorPicked, this, [this](const QColor& color) {
        m_inspector.store().apply(
            TimelineEditOperation::SetBackgroundSolidColor{colorSRGBComponents(color)});
        refresh();
    });
    connect(m_hex, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_inspector.state().backgroundPrimaryHex = text.toStdString();
    });
    // Return and leaving the field commit once; Qt reports the second only after a new edit.
    connect(m_hex, &QLineEdit::editingFinished, this, [this] {
        m_inspector.state().backgroundPrimaryHex = m_hex->text().toStdString();
        m_inspector.commitHex();
        refresh();
    });
    return {.widget = line, .refresh = [this, well] {
                well->setColor(
                    qColorFromRGBA(m_inspector.store().project().backgroundSettings.solidColor));
            }};
}

InspectorCustomRowView BackgroundInspectorView::imageWell(QWidget* parent) {
    auto* well = new QWidget(parent);
    well->setObjectName(QStringLiteral("imageWell"));
    auto* column = new QVBoxLayout(well);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* zone = new BackgroundImageDropZone(well);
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
                error->setText(refused ? QString::fromStdString(*refused) : QString());
                error->setVisible(refused.has_value());
                const std::optional<std::string> image = m_inspector.imageAssetPath();
                path->setText(image ? QString::fromStdString(shownImageName(*image))
                                    : QStringLiteral("No image yet: the background shows its "
                                                     "colour until you choose one."));
                path->setFont(captionFont);
                clear->setEnabled(image.has_value());
                showThumbnail(zone, image);
            }};
}

InspectorCustomRowView BackgroundInspectorView::shuffleButtons(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("wallpaperShuffleButtons"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    struct Shuffle {
        const char* title;
        const char* tooltip;
        void (BackgroundInspector::*action)();
    };
    for (const Shuffle& shuffle :
         {Shuffle{"Colors", "Randomize the procedural wallpaper color palette.",
                  &BackgroundInspector::randomizeProceduralWallpaperColors},
          Shuffle{"Shape", "Generate a new procedural wallpaper shape layout.",
                  &BackgroundInspector::regenerateProceduralWallpaperSeed}}) {
        auto* button = new QPushButton(QString::fromUtf8(shuffle.title), line);
        button->setObjectName(button->text());
        button->setToolTip(QString::fromUtf8(shuffle.tooltip));
        button->setProperty("systemImage", QStringLiteral("shuffle"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, false, 34);
        connect(button, &QPushButton::clicked, this, [this, action = shuffle.action] {
            (m_inspector.*action)();
            refresh();
        });
        layout->addWidget(button, 1);
    }
    return {.widget = line};
}

InspectorCustomRowView BackgroundInspectorView::paletteWells(QWidget* parent) {
    auto* wells = new QWidget(parent);
    wells->setObjectName(QStringLiteral("wallpaperPaletteWells"));
    auto* grid = new QGridLayout(wells);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    std::vector<KelvarColorWell*> made;
    for (std::size_t i = 0; i < 4; ++i) {
        auto* well = new KelvarColorWell(wells);
        const QString tooltip = QStringLiteral("Set procedural wallpaper color %1.").arg(i + 1);
        well->setObjectName(QStringLiteral("wallpaperColor%1").arg(i + 1));
        well->setToolTip(tooltip);
        well->setAccessibleName(tooltip);
        // As wide as its column, at least 34 high.
        well->setMinimumSize(10, 34);
        well->setMaximumSize(QWIDGETSIZE_MAX, 34);
        well->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(well, &KelvarColorWell::colorPicked, this, [this, i](const QColor& color) {
            m_inspector.setProceduralWallpaperColor(i, colorSRGBComponents(color));
            refresh();
        });
        grid->addWidget(well, 0, static_cast<int>(i));
        made.push_back(well);
    }
    return {.widget = wells, .refresh = [this, made] {
                const std::vector<TimelineRGBAColor> palette =
                    m_inspector.proceduralWallpaperPalette();
                for (std::size_t i = 0; i < made.size() && i < palette.size(); ++i)
                    made[i]->setColor(qColorFromRGBA(palette[i]));
            }};
}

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
    if (!m_chooser) return;
    if (const std::optional<std::filesystem::path> source = m_chooser(this)) importImage(*source);
}

void BackgroundInspectorView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void BackgroundInspectorView::dropEvent(QDropEvent* event) {
    if (dropImage(*event->mimeData())) event->acceptProposedAction();
}

std::function<void()> BackgroundInspectorView::importedCallback() {
    return [guard = QPointer(this)] {
        if (!guard) return;
        if (const auto image = guard->m_inspector.imageAssetPath();
            image && !guard->m_pickedName.empty())
            guard->m_inspector.state().pickedImageNames[*image] = guard->m_pickedName;
        guard->refresh();
        if (guard->m_importDone) guard->m_importDone();
    };
}

std::string BackgroundInspectorView::shownImageName(const std::string& assetPath) {
    const auto& names = m_inspector.state().pickedImageNames;
    if (const auto found = names.find(assetPath); found != names.end()) return found->second;
    // A picture chosen before this window opened: its copy's name is all there is.
    return std::filesystem::path(assetPath).filename().string();
}

void BackgroundInspectorView::showThumbnail(QWidget* zoneWidget,
                                            const std::optional<std::string>& assetPath) {
    auto* zone = static_cast<BackgroundImageDropZone*>(zoneWidget);
    const std::filesystem::path file =
        assetPath ? m_inspector.store().project().packageURL / *assetPath : std::filesystem::path();
    if (file == m_thumbnailFile) return;
    m_thumbnailFile = file;
    zone->thumbnail = QImage();
    zone->update();
    if (file.empty()) return;
    // Read and scaled off the main thread; a later choice overtakes an earlier one.
    const QSize bound = QSize(zone->width() > 0 ? zone->width() : 300, zone->height()) * 2;
    QThreadPool::globalInstance()->start(
        [guard = QPointer(this), zone = QPointer(zoneWidget), file, bound] {
            QImageReader reader(QString::fromStdString(file.string()));
            reader.setAutoTransform(true);
            const QSize full = reader.size();
            if (full.isValid()) reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatio));
            const QImage picture = reader.read();
            QMetaObject::invokeMethod(
                qApp,
                [guard, zone, file, picture] {
                    if (!guard || !zone || guard->m_thumbnailFile != file) return;
                    static_cast<BackgroundImageDropZone*>(zone.data())->thumbnail = picture;
                    zone->update();
                },
                Qt::QueuedConnection);
        });
}

void BackgroundInspectorView::importImage(const std::filesystem::path& source) {
    m_pickedName = source.filename().string();
    importBackgroundImage(m_inspector.store(), m_importOwner, source, importedCallback());
}

}  // namespace vexelo
