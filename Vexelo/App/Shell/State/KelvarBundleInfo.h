#pragma once

// The application's build-time information ("CFBundleShortVersionString", "SUFeedURL",
// "SUPublicEDKey"): set when Vexelo is built, never written by it. Tests install their own.

#include <QString>
#include <QVariant>
#include <functional>

namespace vexelo {

using KelvarBundleInfoLookup = std::function<QVariant(const QString& key)>;

class KelvarBundleInfo {
public:
    // The value of `key`, or an invalid QVariant when the build set none.
    static QVariant value(const QString& key);
    // An empty lookup restores the build's own.
    static void setLookup(KelvarBundleInfoLookup lookup);
    static QVariant builtValue(const QString& key);
};

}  // namespace vexelo
