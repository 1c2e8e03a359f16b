/*
 * Answers lookups of build information from compile-time macros, or from one process-wide
 * replacement function when one is installed.
 */
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"

namespace vexelo {

namespace {
KelvarBundleInfoLookup& installedLookup() {
    static KelvarBundleInfoLookup lookup;
    return lookup;
}
}  // namespace

QVariant KelvarBundleInfo::builtValue(const QString& key) {
    // The version is returned even if it is empty, while an empty feed address or key yields an
    // invalid QVariant, which callers read as "not set".
    if (key == QLatin1String("CFBundleShortVersionString")) return QStringLiteral(VEXELO_VERSION);
    const QString feed = QStringLiteral(VEXELO_UPDATE_FEED_URL);
    const QString publicKey = QStringLiteral(VEXELO_UPDATE_PUBLIC_KEY);
    if (key == QLatin1String("SUFeedURL") && !feed.isEmpty()) return feed;
    if (key == QLatin1String("SUPublicEDKey") && !publicKey.isEmpty()) return publicKey;
    return {};
}

QVariant KelvarBundleInfo::value(const QString& key) {
    const auto& lookup = installedLookup();
    // An installed lookup replaces the built values entirely: a key it does not know does not fall
    // back to builtValue.
    return lookup ? lookup(key) : builtValue(key);
}

void KelvarBundleInfo::setLookup(KelvarBundleInfoLookup lookup) {
    installedLookup() = std::move(lookup);
}

}  // namespace vexelo
