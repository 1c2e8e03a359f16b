#pragma once

// Where the file dialogs open: the folder of the last pick of the same kind, while it still
// exists, else the user's own folder of that kind (XDG Pictures, Music or Videos), never the
// process's working folder.

#include <QString>

class QFileDialog;

namespace vexelo {

enum class KelvarDialogFolderKind { pictures, music, movies, documents };

// The folder a dialog for files of `kind` opens in.
QString kelvarDialogFolder(KelvarDialogFolderKind kind);

// Remembers the folder of `pickedFile` (or of a picked folder itself) for the next dialog of
// that kind.
void rememberKelvarDialogPick(KelvarDialogFolderKind kind, const QString& pickedFile);

// Opens the dialog in kelvarDialogFolder and remembers what it picks; Qt's own dialog opens
// wide enough for its detail view's columns.
void openKelvarDialogIn(QFileDialog& dialog, KelvarDialogFolderKind kind);

}  // namespace vexelo
