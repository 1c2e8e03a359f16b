/*
 * Builds readable packages on first request and remembers each path by name.
 */
#include "ShellTestPackages.h"

#include <map>
#include <string>

#include "../../Support/ReadablePackage.h"

namespace vexelo {

QString shellTestReadablePackage(const char* name) {
    static testmedia::TemporaryFolder folder;
    static std::map<std::string, QString> made;
    if (const auto found = made.find(name); found != made.end()) return found->second;
    const std::filesystem::path package = folder / (std::string(name) + ".vexelo");
    QString path;
    if (test::makeReadablePackage(package)) path = QString::fromStdString(package.string());
    // A failure is remembered too, as an empty path, so later calls do not try again.
    made[name] = path;
    return path;
}

}  // namespace vexelo
