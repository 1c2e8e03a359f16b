#include "Vexelo/UI/Kit/KelvarDialogFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vexelo {

namespace {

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

}  // namespace

QString kelvarDialogFolder(KelvarDialogFolderKind kind) {
    const QString last = QSettings().value(settingsKey(kind)).toString();
    if (isFolder(last)) return last;
    const QString own = QStandardPaths::writableLocation(location(kind));
    if (isFolder(own)) return own;
    return QDir::homePath();
}

void rememberKelvarDialogPick(KelvarDialogFolderKind kind, const QString& pickedFile) {
    if (pickedFile.isEmpty()) return;
    const QFileInfo info(pickedFile);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (isFolder(folder)) QSettings().setValue(settingsKey(kind), folder);
}

void openKelvarDialogIn(QFileDialog& dialog, KelvarDialogFolderKind kind) {
    dialog.setDirectory(kelvarDialogFolder(kind));
    QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog,
                     [kind](const QStringList& files) {
                         if (!files.isEmpty()) rememberKelvarDialogPick(kind, files.front());
                     });
}

}  // namespace vexelo
