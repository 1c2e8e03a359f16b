/*
 * Chooses the folder a file dialog starts in and remembers one folder per kind in QSettings.
 * openKelvarDialogIn joins the parts: it sets the folder, lays the dialog out and listens for the
 * pick that becomes the next start. A stored path is checked again on reading, because the folder
 * may have vanished since it was saved.
 */
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>
#include <algorithm>

namespace vexelo {

namespace {

// These keys are what is stored between runs: changing one loses the folder remembered under it.
QString settingsKey(KelvarDialogFolderKind kind) {
    switch (kind) {
        case KelvarDialogFolderKind::pictures:
            return QStringLiteral("KelvarDialogFolder.pictures");
        case KelvarDialogFolderKind::music:
            return QStringLiteral("KelvarDialogFolder.music");
        case KelvarDialogFolderKind::movies:
            return QStringLiteral("KelvarDialogFolder.movies");
        case KelvarDialogFolderKind::documents:
            return QStringLiteral("KelvarDialogFolder.documents");
    }
    return {};
}

QStandardPaths::StandardLocation location(KelvarDialogFolderKind kind) {
    switch (kind) {
        case KelvarDialogFolderKind::pictures:
            return QStandardPaths::PicturesLocation;
        case KelvarDialogFolderKind::music:
            return QStandardPaths::MusicLocation;
        case KelvarDialogFolderKind::movies:
            return QStandardPaths::MoviesLocation;
        case KelvarDialogFolderKind::documents:
            return QStandardPaths::DocumentsLocation;
    }
    return QStandardPaths::HomeLocation;
}

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Qt's own dialog (there is no native one here) opens small, with its detail view's columns
// sized for a short date: a date of the user's locale was cut in its middle. The columns after
// the name fit what they show and the name takes the rest of a roomier dialog, beside places
// whose names show whole.
void fitDetailView(QFileDialog& dialog) {
    // The parts are found by the object names Qt gives them inside its dialog; without the detail
    // view the size stays untouched too.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details) return;
    QHeaderView* header = details->header();
    // A stretched last section would override the fit-to-contents mode set on that column below.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The dialog only grows here, and the screen limit comes last so that it wins: an available
    // area of 900 x 600 caps the dialog at 810 x 540.
    QSize size = dialog.size().expandedTo(QSize(880, 540));
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size);
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (!splitter || !places || splitter->count() != 2) return;
    // Room for the widest name, both frame edges and a scroll bar, but at most a third of the
    // dialog: 293 of 880.
    const int placesWidth = std::min(places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                                         places->verticalScrollBar()->sizeHint().width(),
                                     size.width() / 3);
    splitter->setSizes({placesWidth, size.width() - placesWidth});
}

}  // namespace

QString kelvarDialogFolder(KelvarDialogFolderKind kind) {
    const QString last = QSettings().value(settingsKey(kind)).toString();
    if (isFolder(last)) return last;
    // Qt may name a location that does not exist on disk, so it gets the same test before the home
    // folder steps in.
    const QString own = QStandardPaths::writableLocation(location(kind));
    if (isFolder(own)) return own;
    return QDir::homePath();
}

void rememberKelvarDialogPick(KelvarDialogFolderKind kind, const QString& pickedFile) {
    if (pickedFile.isEmpty()) return;
    const QFileInfo info(pickedFile);
    // A picked folder is kept itself, a file gives its parent: /a/b/c.png stores /a/b. The path is
    // made absolute so that it does not depend on a later working folder.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (isFolder(folder)) QSettings().setValue(settingsKey(kind), folder);
}

void openKelvarDialogIn(QFileDialog& dialog, KelvarDialogFolderKind kind) {
    dialog.setDirectory(kelvarDialogFolder(kind));
    fitDetailView(dialog);
    // The signal comes only when the dialog is accepted, so cancelling keeps the old folder; of
    // several files the first one decides.
    QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog,
                     [kind](const QStringList& files) {
                         if (!files.isEmpty()) rememberKelvarDialogPick(kind, files.front());
                     });
}

}  // namespace vexelo
