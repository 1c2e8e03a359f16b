#pragma once

// What the integration managers' tests share: an event loop for the managers' hand-backs, a
// home folder of the test's own, and files read and written whole.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vexelo::test {

inline void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "integration-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Runs the event loop until the manager has handed back everything it was asked for; false when
// that takes longer than a loaded machine could explain.
template <class Manager>
bool settle(Manager& manager, int boundMilliseconds = 30000) {
    if (!manager.isBusy()) return true;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&manager, &Manager::finished, &loop, [&] {
        if (!manager.isBusy()) loop.quit();
    });
    bound.start(boundMilliseconds);
    loop.exec();
    return !manager.isBusy();
}

// A folder that stands in for the account's home, removed afterwards.
class TemporaryHome {
public:
    TemporaryHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vexelo-home-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TemporaryHome() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeAll(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The stretch of `original` that `edited` replaced: everything before and after it came back
// byte for byte (empty when `edited` only inserted).
inline std::string replacedStretch(const std::string& original, const std::string& edited) {
    std::size_t prefix = 0;
    while (prefix < original.size() && prefix < edited.size() && original[prefix] == edited[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < original.size() - prefix && suffix < edited.size() - prefix &&
           original[original.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;
    return original.substr(prefix, original.size() - prefix - suffix);
}

}  // namespace vexelo::test
