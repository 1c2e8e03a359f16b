/*
 * Tests the asset side of the inspector: the media library card, the watermark card, the view for
 * a selected canvas asset, and the loading of pictures they share. The fixture lays out a project
 * package in a temporary folder, and a test fills it with items and files before building a store
 * from it. Clicks go through a file chooser with prepared answers, so no dialog opens. Copying and
 * decoding run on worker threads and report back through the event loop, so tests pump events
 * until a result is there. Several tests destroy or rebuild views while that work is still under
 * way.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <memory>

#include "../../../../Support/TestMedia.h"
#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/MediaLibraryPanel.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationStepper.h"
#include "Vexelo/Editor/Features/Annotations/Views/AssetDecodedPictureView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorImages.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasAssetAnimationEditor.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasAssetInspectorView.h"
#include "Vexelo/Editor/Features/Annotations/Views/MediaLibraryCard.h"
#include "Vexelo/Editor/Features/Annotations/Views/TimelineSVGImageView.h"
#include "Vexelo/Editor/Features/Annotations/Views/VisualAssetEditorActions.h"
#include "Vexelo/Editor/Features/Annotations/Views/WatermarkCard.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/AssetSymbolTile.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/MiddleElidedLabel.h"

namespace vexelo {
namespace asset_inspector_views_tests {

namespace fs = std::filesystem;

// A real picture of the given size, decodable by Qt.
void writePicture(const fs::path& file, int width, int height) {
    // Makes the parent folders first, because saving an image does not create them.
    fs::create_directories(file.parent_path());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // A fatal check is allowed here because the function returns void. It leaves this helper
    // alone, so the calling test runs on even if the picture could not be written.
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

// A store is built from project as it stands at that moment, so items and settings have to go in
// first. After that, tests read results from the store's own project.
class AssetInspectorViewsTests : public ViewsTest {
protected:
    AssetInspectorViewsTests() {
        project.packageURL = folder / "Demo.vexelo";
        fs::create_directories(project.packageURL);
        // With the playhead at 10 and the end at 12, an asset placed at the playhead has two
        // seconds left. The 16:9 output makes the expected frame sizes below predictable.
        project.duration = project.outPoint = 12;
        project.playhead = 10;
        project.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    }
    // Adds an item to the project's library and returns a copy with its new id. An .svg item never
    // gets a file, and writeFile set to false leaves a picture item without one, which is how a
    // test gets an unreadable picture. importedAt decides the item's place in the card's list.
    TimelineVisualAssetLibraryItem addItem(const std::string& name, double importedAt,
                                           bool writeFile = true) {
        TimelineVisualAssetLibraryItem item;
        item.id = Uuid::random();
        item.originalFilename = name;
        item.relativePath = "assets/" + name;
        item.contentTypeIdentifier = name.ends_with(".svg") ? "public.svg-image" : "public.png";
        item.importedAt = Date{importedAt};
        if (writeFile && !name.ends_with(".svg"))
            writePicture(project.packageURL / item.relativePath, 160, 90);
        project.visualAssetLibrary.push_back(item);
        return item;
    }
    // A chooser that answers with prepared files and counts its runs.
    AssetFileChooser preparedChooser() {
        AssetFileChooser chooser;
        // The list is read when the panel runs, not when the chooser is made, so a test can change
        // the answer between clicks. An empty list stands for a cancelled panel.
        chooser.chooseVisualAssets = [this](QWidget*) {
            ++panelsRun;
            return chosenFiles;
        };
        chooser.chooseWatermarkImage = [this](QWidget*) -> std::optional<fs::path> {
            ++panelsRun;
            return chosenLogo;
        };
        return chooser;
    }

    testmedia::TemporaryFolder folder;
    TimelineProject project;
    std::vector<fs::path> chosenFiles;
    std::optional<fs::path> chosenLogo;
    // Counts both kinds of panel together.
    int panelsRun = 0;
};

TEST_F(AssetInspectorViewsTests, EmptyLibraryShowsTheCountAndTheMessage) {
    TimelineEditorStore store(project);
    VisualAssetEditorActions actions(store, preparedChooser());
    // The library is empty, so the card shows its message in place of rows.
    MediaLibraryCard card(actions);
    EXPECT_EQ(card.countLabel()->text(), "0 items");
    EXPECT_FALSE(card.emptyMessage()->isHidden());
    EXPECT_TRUE(card.rows().empty());
    EXPECT_EQ(card.importButton()->text(), QString::fromUtf8("Import Assets…"));
}

TEST_F(AssetInspectorViewsTests, LibraryRowsNewestFirstWithThumbnailsAddAndRemove) {
    // Added out of order on purpose. By import time, 20, 10, 5 and 1, the rows must come out as
    // newer, older, broken, vector.
    const auto older = addItem("older.png", 10);
    const auto newer = addItem("title.final.png", 20);
    const auto broken = addItem("broken.png", 5, false);
    const auto vector = addItem("logo.svg", 1);
    TimelineEditorStore store(project);
    VisualAssetEditorActions actions(store, preparedChooser());
    int tabRequests = 0;
    QObject::connect(&actions, &VisualAssetEditorActions::overlaysTabRequested,
                     [&] { ++tabRequests; });
    MediaLibraryCard card(actions);

    EXPECT_EQ(card.countLabel()->text(), "4 items");
    EXPECT_TRUE(card.emptyMessage()->isHidden());
    const auto rows = card.rows();
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<Uuid> order = {newer.id, older.id, broken.id, vector.id};
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->objectName().toStdString(), order[i].uuidString()) << i;
    // Just the last extension is dropped from the shown name, so "title.final.png" becomes
    // "title.final".
    EXPECT_EQ(rows[0]->findChild<QLabel*>("displayName")->text(), "title.final");
    auto* original = rows[0]->findChild<MiddleElidedLabel*>("originalFilename");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->fullText(), "title.final.png");
    // The pictures are decoded on a worker: none is there before the event loop runs.
    const QList<AssetDecodedPictureView*> pictures = card.findChildren<AssetDecodedPictureView*>();
    // Three of the four rows decode a picture, the one with the missing file among them. The SVG
    // row uses a view of its own.
    ASSERT_EQ(pictures.size(), 3);
    for (const AssetDecodedPictureView* picture : pictures) EXPECT_TRUE(picture->isPending());
    EXPECT_EQ(rows[0]->findChild<AssetPictureView*>(), nullptr);
    // Waits for all three, since the workers may finish in any order.
    ASSERT_TRUE(processEventsUntil([&] {
        return std::none_of(pictures.begin(), pictures.end(),
                            [](const AssetDecodedPictureView* p) { return p->isPending(); });
    }));
    // A decoded picture, the "photo" tile for an unreadable file, the SVG placeholder.
    EXPECT_NE(rows[0]->findChild<AssetPictureView*>(), nullptr);
    ASSERT_NE(rows[2]->findChild<AssetSymbolTile*>(), nullptr);
    EXPECT_EQ(rows[2]->findChild<AssetSymbolTile*>()->systemImage(), "photo");
    ASSERT_NE(rows[3]->findChild<AssetSymbolTile*>(), nullptr);
    EXPECT_EQ(rows[3]->findChild<AssetSymbolTile*>()->systemImage(), "scribble.variable");
    auto* svg = rows[3]->findChild<TimelineSVGImageView*>();
    // The SVG file was never written, so these checks cover what the view is asked to show, not a
    // drawn result.
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->url(), project.packageURL / "assets/logo.svg");
    EXPECT_EQ(svg->targetSize(), QSizeF(88, 64));
    EXPECT_EQ(svg->contentMode(), TimelineSVGContentMode::fill);

    rows[0]->findChild<QPushButton*>("add")->click();
    // Compares the row pointers, so the very same widgets must still be there; rows rebuilt with
    // equal contents would fail.
    EXPECT_EQ(card.rows(), rows) << "a placement leaves the library rows as they are";
    ASSERT_EQ(store.project().visualAssets.size(), 1u);
    const TimelineVisualAsset& placed = store.project().visualAssets[0];
    EXPECT_EQ(placed.assetID, newer.id);
    // Runs from the playhead at 10 to the end of the project at 12.
    EXPECT_DOUBLE_EQ(placed.startTime, 10);
    EXPECT_DOUBLE_EQ(placed.endTime, 12);
    EXPECT_NEAR(placed.frame.width, 0.24, 1e-9);  // 16:9 picture on a 16:9 output
    EXPECT_EQ(tabRequests, 1);

    // Removing a library item also removes what was placed from it, so the canvas is empty again
    // while three items stay in the library.
    card.rows()[0]->findChild<QToolButton*>("remove")->click();
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 3u);
    EXPECT_TRUE(store.project().visualAssets.empty());
    EXPECT_EQ(card.countLabel()->text(), "3 items");
}

TEST_F(AssetInspectorViewsTests, LongFileNamesAreShortenedInTheMiddle) {
    const QString name = QStringLiteral("screen-recording-of-the-quarterly-review-final.png");
    MiddleElidedLabel label(name);
    label.show();
    // Half the width the full name needs, so the label has to shorten it whatever font is in use.
    label.resize(label.fontMetrics().horizontalAdvance(name) / 2, 14);
    QCoreApplication::processEvents();
    EXPECT_EQ(label.fullText(), name);
    EXPECT_LT(label.text().size(), name.size());
    EXPECT_TRUE(label.text().startsWith("screen")) << label.text().toStdString();
    EXPECT_TRUE(label.text().endsWith("final.png")) << label.text().toStdString();
    // Ten spare pixels make the whole name fit. The label must then restore it from the full text,
    // not from the shortened one.
    label.resize(label.fontMetrics().horizontalAdvance(name) + 10, 14);
    QCoreApplication::processEvents();
    EXPECT_EQ(label.text(), name);
}

TEST_F(AssetInspectorViewsTests, ImportButtonImportsTheChosenFilesWithoutPlacingThem) {
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        writePicture(folder / "picked" / name, 40, 40);
        // The files lie outside the package, as a user's files would, so the import has to bring
        // them in.
        chosenFiles.push_back(folder / "picked" / name);
    }
    TimelineEditorStore store(project);
    // An old error is set beforehand so that the test can see a successful import clear it.
    store.setBackgroundImageError("old");
    VisualAssetEditorActions actions(store, preparedChooser());
    int tabRequests = 0;
    QObject::connect(&actions, &VisualAssetEditorActions::overlaysTabRequested,
                     [&] { ++tabRequests; });
    MediaLibraryCard card(actions);
    card.importButton()->click();
    EXPECT_EQ(panelsRun, 1);
    // The files are copied on a worker; the edits follow on the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return tabRequests == 1; }, 5000));
    ASSERT_EQ(store.project().visualAssetLibrary.size(), 3u);
    // The library keeps the order in which the files were chosen. Nothing is placed on the canvas,
    // unlike with a drop.
    EXPECT_EQ(store.project().visualAssetLibrary[0].originalFilename, "a.png");
    EXPECT_EQ(store.project().visualAssetLibrary[2].originalFilename, "c.png");
    EXPECT_TRUE(store.project().visualAssets.empty());
    EXPECT_EQ(store.backgroundImageError(), std::nullopt);
    // Three files ask for the tab once, not once per file.
    EXPECT_EQ(tabRequests, 1);
    EXPECT_EQ(card.rows().size(), 3u);

    // Cancelling the panel does nothing.
    chosenFiles.clear();
    card.importButton()->click();
    // Gives any edit queued by mistake a chance to arrive before the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 3u);
    EXPECT_EQ(tabRequests, 1);
}

TEST_F(AssetInspectorViewsTests, ADropImportsAndPlacesOnlyItsFirstFile) {
    writePicture(folder / "picked" / "first.png", 20, 20);
    writePicture(folder / "picked" / "second.png", 20, 20);
    TimelineEditorStore store(project);
    VisualAssetEditorActions actions(store, preparedChooser());
    // Keeps each result rather than a count, so the check covers both how often the signal came
    // and what it said.
    std::vector<bool> imported;
    QObject::connect(&actions, &VisualAssetEditorActions::importFinished,
                     [&](bool succeeded) { imported.push_back(succeeded); });

    QMimeData text;
    text.setText("not a file");
    EXPECT_FALSE(actions.handleVisualAssetDrop(&text));
    QMimeData remote;
    // A web address is refused even though it ends in .png: a drop has to name a local file.
    remote.setUrls({QUrl("https://example.com/a.png")});
    EXPECT_FALSE(actions.handleVisualAssetDrop(&remote));

    QMimeData files;
    files.setUrls(
        {QUrl::fromLocalFile(QString::fromStdString((folder / "picked" / "first.png").string())),
         QUrl::fromLocalFile(QString::fromStdString((folder / "picked" / "second.png").string()))});
    // True means the drop was accepted, not that the import has succeeded; the signal reports that
    // later.
    EXPECT_TRUE(actions.handleVisualAssetDrop(&files));
    // The drop returns before the copy is made; the edits follow on the event loop.
    EXPECT_TRUE(store.project().visualAssetLibrary.empty());
    ASSERT_TRUE(processEventsUntil([&] { return !imported.empty(); }, 5000));
    EXPECT_EQ(imported, std::vector<bool>{true});
    ASSERT_EQ(store.project().visualAssetLibrary.size(), 1u);
    EXPECT_EQ(store.project().visualAssetLibrary[0].originalFilename, "first.png");
    // One item and one placement, so the second file was neither imported nor placed.
    EXPECT_EQ(store.project().visualAssets.size(), 1u);
}

TEST_F(AssetInspectorViewsTests, WatermarkCardWithoutALogo) {
    TimelineEditorStore store(project);
    VisualAssetEditorActions actions(store, preparedChooser());
    WatermarkCard card(actions);
    // Without a logo the controls are disabled but still show the stored settings.
    EXPECT_FALSE(card.switchRow()->isEnabled());
    EXPECT_FALSE(card.opacityRow()->isEnabled());
    EXPECT_FALSE(card.frameFields()->isEnabled());
    EXPECT_EQ(card.logoName()->fullText(), "No logo selected");
    EXPECT_EQ(card.chooseButton()->text(), QString::fromUtf8("Choose Logo…"));
    EXPECT_TRUE(card.removeButton()->isHidden());
    EXPECT_EQ(card.hint()->text(),
              "Choose a PNG, JPEG, TIFF, or SVG logo to enable the watermark.");
    // The thumbnail changes its type with the state: a symbol tile without a logo, a decoded
    // picture with one. The cast shows which of them is there.
    auto* tile = qobject_cast<AssetSymbolTile*>(card.thumbnail());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->systemImage(), "photo.badge.plus");
    // The fields work in percent of the output, so 72.0 stands for a stored x of 0.72.
    EXPECT_EQ(card.field(WatermarkFrameField::x)->text(), "72.0");
    // The first entry names std::pair so that the list's element type can be deduced; the braced
    // entries after it convert to that type.
    for (auto [field, name] : {std::pair{WatermarkFrameField::x, "Watermark X position"},
                               {WatermarkFrameField::y, "Watermark Y position"},
                               {WatermarkFrameField::width, "Watermark width"},
                               {WatermarkFrameField::height, "Watermark height"}})
        EXPECT_EQ(card.field(field)->accessibleName(), name);
}

TEST_F(AssetInspectorViewsTests, ChoosingEditingAndRemovingTheLogo) {
    // The capital extension checks that a file is accepted whatever the case of its ending.
    writePicture(folder / "picked" / "Logo.PNG", 400, 100);
    chosenLogo = folder / "picked" / "Logo.PNG";
    TimelineEditorStore store(project);
    VisualAssetEditorActions actions(store, preparedChooser());
    WatermarkCard card(actions);
    card.chooseButton()->click();
    ASSERT_TRUE(processEventsUntil(
        [&] { return store.project().watermarkSettings.imageAssetPath.has_value(); }, 5000));

    const TimelineWatermarkSettings& settings = store.project().watermarkSettings;
    ASSERT_TRUE(settings.imageAssetPath);
    // Choosing a logo also turns the watermark on, with no click on the switch.
    EXPECT_TRUE(settings.isEnabled);
    // On a 16:9 output, 0.18 of the width is 2.88 units and 0.08 of the height is 0.72. Their
    // ratio is 4, the shape of the 400 by 100 logo.
    EXPECT_NEAR(settings.frame.width, 0.18, 1e-9);  // 4:1 on 16:9
    EXPECT_NEAR(settings.frame.height, 0.08, 1e-9);
    EXPECT_TRUE(card.switchRow()->isEnabled());
    EXPECT_TRUE(card.enabledSwitch()->isOn());
    EXPECT_EQ(card.chooseButton()->text(), QString::fromUtf8("Replace…"));
    EXPECT_FALSE(card.removeButton()->isHidden());
    auto* logo = qobject_cast<AssetDecodedPictureView*>(card.thumbnail());
    ASSERT_NE(logo, nullptr);
    // The content is a placeholder until the worker's result arrives, so its type is checked after
    // the wait.
    ASSERT_TRUE(processEventsUntil([&] { return !logo->isPending(); }));
    EXPECT_NE(qobject_cast<AssetPictureView*>(logo->content()), nullptr);

    // Typing goes straight to the box; text that is not a number changes nothing.
    QLineEdit* x = card.field(WatermarkFrameField::x);
    x->setText("");
    x->setFocus();
    x->insert("10");
    // Qt does not send textEdited for setText, so the test sends it as typing would. The 10 is a
    // percentage and is stored as 0.1.
    emit x->textEdited(x->text());
    EXPECT_DOUBLE_EQ(store.project().watermarkSettings.frame.x, 0.1);
    // A decimal comma is not read as a number, so the stored x keeps its earlier 0.1 rather than
    // turning into 0.01 or 0.015.
    emit x->textEdited(QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(store.project().watermarkSettings.frame.x, 0.1);

    // Setting the shown value leaves the project alone; the signal on the next line is what
    // carries the 0.5 to the store.
    card.opacityRow()->setDisplayedValue(0.5, "50%");
    emit card.opacityRow()->valueChanged(0.5);
    EXPECT_DOUBLE_EQ(store.project().watermarkSettings.opacity, 0.5);
    EXPECT_EQ(card.opacityRow()->valueText(), "50%");

    // Switching off keeps the logo, so it can be switched on again without choosing a file.
    card.enabledSwitch()->click();
    EXPECT_FALSE(store.project().watermarkSettings.isEnabled);
    EXPECT_TRUE(store.project().watermarkSettings.imageAssetPath);

    // Removing the logo clears its path, which disables the controls again as in a project that
    // never had one.
    card.removeButton()->click();
    EXPECT_EQ(store.project().watermarkSettings.imageAssetPath, std::nullopt);
    EXPECT_FALSE(card.switchRow()->isEnabled());
    EXPECT_EQ(card.logoName()->fullText(), "No logo selected");
}

TEST_F(AssetInspectorViewsTests, LogoImagesAreReadOnlyInsideThePackage) {
    writePicture(folder / "outside.png", 10, 10);
    // The package is a folder next to outside.png, so this path leads to a real, readable picture.
    // No image can come back for one reason alone: the path leaves the package.
    project.watermarkSettings.imageAssetPath = "../outside.png";
    EXPECT_EQ(loadWatermarkImage(project), std::nullopt);
    EXPECT_EQ(loadProjectImage(project, "../outside.png"), std::nullopt);

    testmedia::writeBytes(project.packageURL / "assets/mark.svg",
                          R"(<svg width="30" height="10"/>)");
    project.watermarkSettings.imageAssetPath = "assets/mark.svg";
    // This path stays inside the package, yet an .svg mark gives no image through this function
    // either.
    EXPECT_EQ(loadWatermarkImage(project), std::nullopt);
}

TEST_F(AssetInspectorViewsTests, PicturesAreDecodedByTheirContentWhateverTheirName) {
    // An SVG named like a PNG that draws a picture from outside the package: the decoder would
    // take it for SVG by its content and show the outside file.
    writePicture(folder / "secret.png", 10, 10);
    // The adjacent literals are joined first, then the path is added to them. The picture it names
    // really exists, so an empty result below cannot be blamed on a missing file.
    testmedia::writeBytes(project.packageURL / "assets/disguised.png",
                          R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                          R"(<image href=")" +
                              (folder / "secret.png").string() +
                              R"(" width="10" height="10"/></svg>)");
    testmedia::writeBytes(project.packageURL / "assets/drawing.jpg",
                          R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
                          R"(<rect width="20" height="10" fill="#00ff00"/></svg>)");
    EXPECT_EQ(loadProjectImage(project, "assets/disguised.png"), std::nullopt);
    // The decoder is a function that does its work when called. Calling it directly runs it on
    // this thread and shows that the worker's route refuses the file too.
    EXPECT_EQ(projectImageDecoder(project, "assets/disguised.png")(), std::nullopt);
    // The file must not be written here: addItem would put a real PNG over the disguised one and
    // the test would prove nothing.
    TimelineVisualAssetLibraryItem item = addItem("disguised.png", 1, false);
    EXPECT_EQ(visualAssetImage(project, item), std::nullopt);
    project.watermarkSettings.imageAssetPath = "assets/disguised.png";
    EXPECT_EQ(loadWatermarkImage(project), std::nullopt);

    // One that names nothing else is drawn, at its own shape.
    const std::optional<QImage> drawing = loadProjectImage(project, "assets/drawing.jpg");
    ASSERT_TRUE(drawing);
    // Compares the shape, 20 to 10, rather than a size in pixels, since an SVG may be drawn at any
    // size. The cast keeps the division from dropping its fraction.
    EXPECT_DOUBLE_EQ(static_cast<double>(drawing->width()) / drawing->height(), 2);
    // The middle pixel lies well away from the edges, where smoothing could mix the colour.
    EXPECT_EQ(drawing->pixelColor(drawing->width() / 2, drawing->height() / 2), QColor(0, 255, 0));
}

// The decoding runs on a worker and its result comes back on the event loop, to a view that may
// be gone by then.
TEST_F(AssetInspectorViewsTests, PicturesArriveFromAWorkerAndMayOutliveTheirView) {
    // A gate shared by all the decoders of this test. Each worker waits on the future until the
    // promise is set, which holds the views in their pending state for as long as the test needs.
    struct Decoding {
        std::promise<void> release;
        // Shared because several decoders wait for the same release, and a plain future can be
        // waited on by one owner only.
        std::shared_future<void> released = release.get_future().share();
        // Written by the workers and read by the test's thread, hence atomic. It keeps the thread
        // of whichever decoder wrote last.
        std::atomic<QThread*> thread = nullptr;
    };
    // The decoders hold this pointer too, so the gate lives on until the last of them is done,
    // even if the test ends early.
    auto decoding = std::make_shared<Decoding>();
    // Makes a decoder that either returns an 8 by 4 picture or fails, once the gate is open.
    const auto decode = [decoding](bool decodes) {
        return [decoding, decodes]() -> std::optional<QImage> {
            decoding->thread = QThread::currentThread();
            decoding->released.wait();
            if (!decodes) return std::nullopt;
            QImage image(8, 4, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            return image;
        };
    };
    const auto photoTile = [](QWidget* parent) {
        return new AssetSymbolTile(QStringLiteral("photo"), 6, parent);
    };
    QWidget host;
    auto* placeholder = visualAssetPlaceholder(6);
    auto* picture = new AssetDecodedPictureView(decode(true), AssetPictureView::Scaling::fit, 6,
                                                placeholder, photoTile, &host);
    auto* broken = new AssetDecodedPictureView(decode(false), AssetPictureView::Scaling::fit, 6,
                                               visualAssetPlaceholder(6), photoTile, &host);
    // With no function to make a tile, the view has nothing to show when decoding fails, so it
    // must hide itself.
    auto* hidden = new AssetDecodedPictureView(decode(false), AssetPictureView::Scaling::fit, 6,
                                               visualAssetPlaceholder(6), {}, &host);
    // Destroyed straight away, while its decoder is still queued or held at the gate. The result
    // will arrive with no view to receive it.
    delete new AssetDecodedPictureView(decode(true), AssetPictureView::Scaling::fit, 6,
                                       visualAssetPlaceholder(6), photoTile, &host);
    host.show();
    EXPECT_TRUE(picture->isPending());
    // The placeholder stays as the content for as long as decoding is pending.
    EXPECT_EQ(picture->content(), placeholder);

    // Opens the gate for all four decoders at once, the destroyed view's included.
    decoding->release.set_value();
    ASSERT_TRUE(processEventsUntil(
        [&] { return !picture->isPending() && !broken->isPending() && !hidden->isPending(); }));
    // The wait above covers just the three living views. This one makes sure the fourth decoder
    // has ended as well, so that its result is already queued when events are processed next.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();  // the result for the destroyed view arrives too
    EXPECT_NE(decoding->thread.load(), QThread::currentThread());
    EXPECT_EQ(picture->image().size(), QSize(8, 4));
    EXPECT_NE(qobject_cast<AssetPictureView*>(picture->content()), nullptr);
    // A failed decoding leaves the image null and swaps the placeholder for the tile made by
    // photoTile.
    EXPECT_TRUE(broken->image().isNull());
    auto* tile = qobject_cast<AssetSymbolTile*>(broken->content());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->systemImage(), "photo");
    EXPECT_TRUE(hidden->isHidden());
}

// Rows rebuilt, and the card closed, while their thumbnails are still being decoded.
TEST_F(AssetInspectorViewsTests, RowsGoneBeforeTheirThumbnailsArrive) {
    for (int i = 0; i < 6; ++i) addItem("picture-" + std::to_string(i) + ".png", i);
    TimelineEditorStore store(project);
    VisualAssetEditorActions actions(store, preparedChooser());
    auto card = std::make_unique<MediaLibraryCard>(actions);
    ASSERT_EQ(card->rows().size(), 6u);
    // Rebuilds the rows while workers may still be decoding for the old ones.
    removeVisualAssetLibraryItem(store, store.project().visualAssetLibrary[0].id);
    QCoreApplication::processEvents();
    ASSERT_EQ(card->rows().size(), 5u);
    // The order matters: the card goes first, then the workers finish, then their results are
    // delivered. Waiting before the reset would let the results reach a card that is still alive.
    card.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 5u);
}

// Adds a selected canvas asset to the fixture's project.
class CanvasAssetInspectorViewTests : public AssetInspectorViewsTests {
protected:
    // Places the item on the canvas and selects it. It changes project, so call it before building
    // the store. The times give a duration of 4, and the frame's fractions show as percentages, so
    // a y of 0.2 reads "20".
    TimelineVisualAsset selectNew(const TimelineVisualAssetLibraryItem& item) {
        TimelineVisualAsset asset;
        asset.id = Uuid::random();
        asset.assetID = item.id;
        asset.startTime = 2;
        asset.endTime = 6;
        asset.frame = {0.1, 0.2, 0.3, 0.3};
        asset.zOrder = 300;
        project.visualAssets.push_back(asset);
        project.selectedVisualAssetID = asset.id;
        return asset;
    }
};

TEST_F(CanvasAssetInspectorViewTests, HiddenWithoutASelectedAsset) {
    TimelineEditorStore store(project);
    CanvasAssetInspectorView view(store);
    // With no asset selected, the view hides itself rather than showing empty cards.
    EXPECT_TRUE(view.isHidden());
    EXPECT_EQ(view.shownAsset(), std::nullopt);
}

TEST_F(CanvasAssetInspectorViewTests, CardsShowTheAssetAndCommitTheirFields) {
    const auto item = addItem("chart.final.png", 1);
    selectNew(item);
    TimelineEditorStore store(project);
    CanvasAssetInspectorView view(store);
    EXPECT_FALSE(view.isHidden());
    // Stops at the first missing card, since the checks below use the cards and their fields.
    for (int i = 0; i < 5; ++i) ASSERT_NE(view.card(i), nullptr) << i;
    EXPECT_EQ(view.card(1)->objectName(), "Timing");
    EXPECT_EQ(view.titleLabel()->text(), "chart.final");
    ASSERT_NE(view.fileNameLabel(), nullptr);
    EXPECT_EQ(view.fileNameLabel()->text(), "chart.final.png");
    EXPECT_NE(view.preview(), nullptr);
    EXPECT_EQ(view.field(CanvasAssetField::start)->text(), "2");
    EXPECT_EQ(view.field(CanvasAssetField::duration)->text(), "4");
    EXPECT_EQ(view.field(CanvasAssetField::y)->text(), "20");
    EXPECT_EQ(view.zOrderLabel()->text(), "Z-Order 300");
    // The asset's 300 is the highest order allowed, so stepping up is disabled.
    EXPECT_FALSE(view.zOrderStepper()->incrementButton()->isEnabled());
    auto* entrance = qobject_cast<CanvasAssetAnimationEditor*>(view.entranceEditor());
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->title(), "Entrance");

    QLineEdit* start = view.field(CanvasAssetField::start);
    start->setText("-5");
    // Setting text from code does not send editingFinished, so the test sends it to commit. The -5
    // is raised to 0, because an asset cannot start before the timeline does.
    emit start->editingFinished();
    EXPECT_DOUBLE_EQ(store.project().visualAssets[0].startTime, 0);
    // The cards were rebuilt from the stored asset.
    EXPECT_EQ(view.field(CanvasAssetField::start)->text(), "0");

    // Taken after the start edit, so that an unchanged count shows the text below made no edit at
    // all.
    const std::size_t steps = store.undoStack().size();
    QLineEdit* width = view.field(CanvasAssetField::width);
    width->setText("wide");
    emit width->editingFinished();
    EXPECT_EQ(store.undoStack().size(), steps);
    // The same pointer is still good here because nothing was committed. The 30 is the stored
    // width of 0.3 as a percentage.
    EXPECT_EQ(width->text(), "30") << "unreadable text shows the stored value again";

    // Sends the stepper's signal itself; the -1 is added to the order, which takes 300 to 299.
    emit view.zOrderStepper()->stepped(-1);
    EXPECT_EQ(store.project().visualAssets[0].zOrder, 299);

    view.deleteButton()->click();
    EXPECT_TRUE(store.project().visualAssets.empty());
    // Deleting takes the asset off the canvas but leaves its item in the library, ready to be
    // placed again.
    EXPECT_EQ(store.project().visualAssetLibrary.size(), 1u);
    EXPECT_TRUE(view.isHidden());
}

TEST_F(CanvasAssetInspectorViewTests, AnimationEditorsReplaceTheirOwnAnimation) {
    const TimelineVisualAsset asset = selectNew(addItem("a.png", 1));
    TimelineEditorStore store(project);
    // Holds each editor's callback under its title, so the test can report a change without a real
    // editor.
    std::map<QString, std::function<void(const TimelineAnnotationAnimation&)>> reporters;
    AssetInspectorSharedViews standIns;
    standIns.animationEditor = [&](const QString& title, const TimelineAnnotationAnimation&,
                                   std::function<void(const TimelineAnnotationAnimation&)> onChange,
                                   QWidget* parent) {
        // Kept beyond this call, so the callback can be used after the view is built. An editor
        // made again under the same title replaces the old entry.
        reporters[title] = std::move(onChange);
        // The view still needs a widget to lay out; the parent takes ownership of it.
        return new QWidget(parent);
    };
    CanvasAssetInspectorView view(store, standIns);
    ASSERT_EQ(reporters.size(), 2u);

    TimelineAnnotationAnimation pop = asset.exitAnimation;
    pop.kind = TimelineAnnotationAnimationKind::pop;
    // The callback is looked up at the time of each report. If an edit made the view build its
    // editors anew, the latest one is used.
    reporters.at("Exit")(pop);
    EXPECT_EQ(store.project().visualAssets[0].exitAnimation, pop);
    // The entrance must stay as it was, which shows that the two editors do not write to each
    // other's animation.
    EXPECT_EQ(store.project().visualAssets[0].entranceAnimation, asset.entranceAnimation);

    TimelineAnnotationAnimation blur = asset.entranceAnimation;
    blur.kind = TimelineAnnotationAnimationKind::blur;
    reporters.at("Entrance")(blur);
    EXPECT_EQ(store.project().visualAssets[0].entranceAnimation, blur);
    // The exit still holds the earlier change, so the second report started from the stored asset
    // and not from an old copy.
    EXPECT_EQ(store.project().visualAssets[0].exitAnimation, pop);
}

TEST_F(CanvasAssetInspectorViewTests, AnAssetWithoutItsLibraryItem) {
    // This item never enters the library, so the asset refers to an id that nothing there has.
    TimelineVisualAssetLibraryItem missing;
    missing.id = Uuid::random();
    selectNew(missing);
    TimelineEditorStore store(project);
    CanvasAssetInspectorView view(store);
    EXPECT_EQ(view.titleLabel()->text(), "Missing Asset");
    // There is no file to name or preview, so both are null, yet all five cards are built and the
    // asset can still be edited.
    EXPECT_EQ(view.fileNameLabel(), nullptr);
    EXPECT_EQ(view.preview(), nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_NE(view.card(i), nullptr) << i;
    // Deleting must work without the library item, or such an asset could not be removed from
    // here.
    view.deleteButton()->click();
    EXPECT_TRUE(store.project().visualAssets.empty());
}

}  // namespace asset_inspector_views_tests
}  // namespace vexelo
