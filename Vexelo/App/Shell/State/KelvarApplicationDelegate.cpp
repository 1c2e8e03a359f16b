/*
 * Maps each given path or file URL to its recording package, keeps those with a package extension
 * and removes repeats while preserving order.
 */
#include "Vexelo/App/Shell/State/KelvarApplicationDelegate.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"

namespace vexelo {

namespace {

QString standardizedLocalPath(const QString& url) {
    const QUrl asURL(url);
    const QString path = asURL.isLocalFile() ? asURL.toLocalFile() : url;
    // An absolute path ignores the current folder. Cleaning works on the text alone: it folds "."
    // and ".." but does not resolve symbolic links.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

}  // namespace

QStringList KelvarApplicationDelegate::projectPackageURLs(const QStringList& urls) {
    QStringList packages;
    QSet<QString> seen;
    for (const QString& url : urls) {
        const std::filesystem::path package =
            recordingPackageURL(standardizedLocalPath(url).toStdString());
        // Cleaned again so that the suffix test and the set see one spelling; a trailing slash,
        // for example, would leave the suffix empty.
        const QString path = standardizedLocalPath(QString::fromStdString(package.string()));
        // Lower-cased for the comparison alone: "Demo.VEXELO" is accepted and keeps its case in
        // the result.
        const QString extension = QFileInfo(path).suffix().toLower();
        if (extension != QLatin1String("vexelo") && extension != QLatin1String("kelvar")) continue;
        if (seen.contains(path)) continue;
        seen.insert(path);
        packages.push_back(path);
    }
    return packages;
}

}  // namespace vexelo
