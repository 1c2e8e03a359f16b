#pragma once

// Project packages handed to the application from outside (the command line, another launch):
// files inside a package open their package, and each package once.

#include <QString>
#include <QStringList>

namespace vexelo {

class KelvarApplicationDelegate {
public:
    // The distinct standardized package paths among `urls` (paths or file URLs), first seen
    // first; what is not in a package is dropped.
    static QStringList projectPackageURLs(const QStringList& urls);
};

}  // namespace vexelo
