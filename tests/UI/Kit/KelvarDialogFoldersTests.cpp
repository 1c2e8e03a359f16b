// The file dialogs open in the user's own folder of the kind, or where the last pick of that kind
// was while that folder exists; never in the process's working folder.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "../UITestApplication.h"
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"

namespace vexelo {
namespace kelvar_dialog_folders_tests {

class KelvarDialogFoldersTest : public UITest {
protected:
    void SetUp() override {
        // The user's folders and settings of a home of the test's own.
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        savedPictures = qgetenv("XDG_PICTURES_DIR");
        qputenv("HOME", home.path().toUtf8());
        QDir(home.path()).mkpath("Pictures");
        QDir(home.path()).mkpath("Videos");
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }
    void TearDown() override {
        QSettings().clear();
        QStandardPaths::setTestModeEnabled(false);
        qputenv("HOME", savedHome);
        if (savedPictures.isEmpty())
            qunsetenv("XDG_PICTURES_DIR");
        else
            qputenv("XDG_PICTURES_DIR", savedPictures);
    }

    QTemporaryDir home;
    QByteArray savedHome;
    QByteArray savedPictures;
};

TEST_F(KelvarDialogFoldersTest, OpensInTheKindsOwnFolderThenWhereTheLastPickWas) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_NE(pictures, QDir::currentPath());
    QDir().mkpath(pictures);
    EXPECT_EQ(kelvarDialogFolder(KelvarDialogFolderKind::pictures), pictures);

    QTemporaryDir picked;
    const QString file = picked.filePath("shot.png");
    QFile(file).open(QIODevice::WriteOnly);
    rememberKelvarDialogPick(KelvarDialogFolderKind::pictures, file);
    EXPECT_EQ(kelvarDialogFolder(KelvarDialogFolderKind::pictures), QDir(picked.path()).path());
    // Each kind keeps its own last folder.
    EXPECT_NE(kelvarDialogFolder(KelvarDialogFolderKind::movies), QDir(picked.path()).path());

    // A dialog opens there, and its pick is remembered for the next one.
    QFileDialog dialog;
    openKelvarDialogIn(dialog, KelvarDialogFolderKind::pictures);
    EXPECT_EQ(dialog.directory().path(), QDir(picked.path()).path());
    QTemporaryDir other;
    const QString otherFile = other.filePath("next.png");
    QFile(otherFile).open(QIODevice::WriteOnly);
    emit dialog.filesSelected({otherFile});
    EXPECT_EQ(kelvarDialogFolder(KelvarDialogFolderKind::pictures), QDir(other.path()).path());

    // A folder that is gone no longer counts.
    const QString gone = QDir(other.path()).path();
    other.remove();
    ASSERT_FALSE(QDir(gone).exists());
    EXPECT_EQ(kelvarDialogFolder(KelvarDialogFolderKind::pictures), pictures);
}

}  // namespace kelvar_dialog_folders_tests
}  // namespace vexelo
