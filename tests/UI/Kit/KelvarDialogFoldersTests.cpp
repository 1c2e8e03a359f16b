// The file dialogs open in the user's own folder of the kind, or where the last pick of that kind
// was while that folder exists; never in the process's working folder.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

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

// A package with a long name, written today: its date shows whole beside its name, and the
// name has the room the other columns and the places leave.
TEST_F(KelvarDialogFoldersTest, TheDetailViewShowsTheWholeDateBesideALongName) {
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    ASSERT_TRUE(QDir().mkpath(movies));
    const QString name =
        QStringLiteral("Quarterly product walkthrough with the new onboarding and billing.vexelo");
    ASSERT_TRUE(QDir(movies).mkpath(name));
    // Qt's dialog takes its columns from the last dialog's state unless there is none.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .remove(QStringLiteral("FileDialog"));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    openKelvarDialogIn(dialog, KelvarDialogFolderKind::movies);
    dialog.show();
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(details);
    auto* model = qobject_cast<QFileSystemModel*>(details->model());
    ASSERT_TRUE(model);
    const QHeaderView* header = details->header();
    const QFontMetrics metrics(details->font());
    const auto cellText = [&](int column) {
        const QModelIndex row = model->index(QDir(movies).filePath(name));
        return row.isValid() ? model->index(row.row(), column, row.parent()).data().toString()
                             : QString();
    };
    // The text and the cell's margins on both sides.
    const auto fits = [&](int column) {
        return header->sectionSize(column) >= metrics.horizontalAdvance(cellText(column)) + 6;
    };
    // The model reads the folder on its own thread, and the header fits its columns to the rows
    // once their layout has run.
    QDeadlineTimer listed(10000);
    while (!listed.hasExpired() && (cellText(3).isEmpty() || !fits(1) || !fits(2) || !fits(3)))
        QTest::qWait(20);

    ASSERT_FALSE(cellText(3).isEmpty()) << "the package was never listed";
    for (int column = 1; column < header->count(); ++column)
        EXPECT_TRUE(fits(column)) << cellText(column).toStdString() << " in "
                                  << header->sectionSize(column) << " pixels";
    EXPECT_GE(dialog.width(), std::min(880, dialog.screen()->availableGeometry().width() * 9 / 10));
    // Every column but the name fits, and the name fills the rest of the view.
    EXPECT_EQ(header->length(), details->viewport()->width());
    // The places beside it show their names whole.
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_TRUE(places);
    EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0));
}

}  // namespace kelvar_dialog_folders_tests
}  // namespace vexelo
