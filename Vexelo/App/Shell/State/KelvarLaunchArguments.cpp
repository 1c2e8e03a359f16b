/*
 * Turns command-line arguments into clean absolute paths. Each argument is classed as a URI or a
 * plain path; a URI must then pass a series of checks before its path is decoded, and what is
 * refused is handed on unchanged in the list.
 */
#include "Vexelo/App/Shell/State/KelvarLaunchArguments.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace vexelo {

std::optional<QString> launchArgumentPath(const QString& argument, const QString& workingFolder) {
    if (argument.isEmpty()) return std::nullopt;
    // A URI is "file:…" or "scheme://…"; "notes:v2.vexelo" is a name in the working folder.
    static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const bool isURI = argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
                       otherScheme.match(argument).hasMatch();
    if (!isURI) {
        if (QDir::isAbsolutePath(argument)) return QDir::cleanPath(argument);
        if (workingFolder.isEmpty()) return std::nullopt;
        // With the working folder "/home/a", "../b.vexelo" becomes "/home/b.vexelo".
        return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument));
    }
    const QUrl url(argument);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (!url.host().isEmpty() &&
        url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // A file name that really contains "?" or "#" must arrive escaped, as %3F or %23.
    if (url.hasQuery() || url.hasFragment()) return std::nullopt;
    // An escaped separator would move the name into another folder, a NUL would cut it short.
    const QString encoded = url.path(QUrl::FullyEncoded);
    // Tested on the encoded form because, once decoded, %2F looks the same as a real separator.
    if (encoded.contains(QLatin1String("%2F"), Qt::CaseInsensitive) ||
        encoded.contains(QLatin1String("%00")))
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    // Refuses a URI without a rooted path, such as "file:notes".
    if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
    return QDir::cleanPath(path);
}

QStringList launchArgumentPaths(const QStringList& arguments, const QString& workingFolder) {
    QStringList paths;
    // Starts at 1 to pass over the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // A file whose name starts with "-" is skipped as well, unless it is given with a folder,
        // as in "./-clip.vexelo".
        if (arguments[i].startsWith(QLatin1Char('-'))) continue;
        const std::optional<QString> path = launchArgumentPath(arguments[i], workingFolder);
        paths.push_back(path.value_or(arguments[i]));
    }
    return paths;
}

}  // namespace vexelo
