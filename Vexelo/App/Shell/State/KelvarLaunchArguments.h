#pragma once

// What a launch names to open: paths, as the desktop file hands them, or local file URIs, as a
// launcher hands the desktop's recently-used entries and file managers their drops.

#include <QString>
#include <QStringList>
#include <optional>

namespace vexelo {

// The clean absolute path that `argument` names: a path (a relative one taken in
// `workingFolder`; none when that is empty) or a local file URI ("file:///…", or with the host
// "localhost"), its escapes decoded. None for a URI of another scheme or host, with a query or a
// fragment, or whose escapes hide a separator or a NUL.
std::optional<QString> launchArgumentPath(const QString& argument, const QString& workingFolder);

// What a launch's `arguments` (the program's name first) name, in order: each path as
// launchArgumentPath makes it, and what names no local path as it was given, so that the
// launch can say it was not opened; options (what starts with "-") are passed by.
QStringList launchArgumentPaths(const QStringList& arguments, const QString& workingFolder);

}  // namespace vexelo
