// The desktop's recently-used file as other programs share it: rewritten by another program while
// a note is merged, or replaced by something that is no file, and notes given faster than the
// disk takes them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/App/RecordingWindow/DesktopRecentlyUsed.h"
#include "Vexelo/App/RecordingWindow/RecentProjects.h"

namespace vexelo::desktop_recently_used_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const DesktopRecentApplication vexeloApplication{QStringLiteral("Vexelo"), desktopRecentExec};
const QDateTime noteTime = QDateTime::fromString("2026-12-30T10:00:00Z", Qt::ISODate);

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Another program's file holding its bookmarks of `names` (files of /home/u).
std::string othersFile(const std::vector<std::string>& names) {
    std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\" "
        "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
        "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const std::string& name : names)
        file += "  <bookmark href=\"file:///home/u/" + name +
                "\" added=\"2026-01-01T10:00:00Z\" modified=\"2026-01-01T10:00:00Z\" "
                "visited=\"2026-01-01T10:00:00Z\"><info><metadata owner=\"http://freedesktop.org\">"
                "<mime:mime-type type=\"text/plain\"/></metadata></info></bookmark>\n";
    return file + "</xbel>\n";
}

// The bookmarks' addresses in the file, in order; "error" when it does not parse.
std::vector<std::string> hrefsIn(const fs::path& xbel) {
    const std::string text = bytesOf(xbel);
    QXmlStreamReader r(QByteArray::fromStdString(text));
    std::vector<std::string> hrefs;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("bookmark"))
            hrefs.push_back(r.attributes().value(QLatin1String("href")).toString().toStdString());
    }
    if (r.hasError()) hrefs.push_back("error");
    return hrefs;
}

std::string hrefOf(const fs::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

struct Folder {
    Folder() : path(dir.path().toStdString()) {}
    QTemporaryDir dir;
    fs::path path;

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

// Another program's writes, each as it would do it.
void renameOver(const fs::path& xbel, const std::string& bytes) {
    const fs::path next = xbel.string() + ".other";
    writeBytes(next, bytes);
    fs::rename(next, xbel);
}
// Within one tick of a coarse file clock: the modification time reads as it did before.
void rewriteInPlaceWithinATick(const fs::path& xbel, const std::string& bytes) {
    const int fd = ::open(xbel.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(fd, &before), 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    const timespec times[] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

TEST(DesktopRecentlyUsedMerge, ARewriteBetweenTheReadAndTheRenameIsReadAndMergedAgain) {
    struct Row {
        const char* name;
        // None: there is no file at first.
        std::optional<std::string> before;
        std::function<void(const fs::path&)> rewrite;
        std::vector<std::string> othersAfter;
    };
    const Row rows[] = {
        {"renamed over with one more bookmark",
         othersFile({"a.txt"}),
         [](const fs::path& xbel) {
             renameOver(xbel, othersFile({"a.txt", "b.txt"}));
         },
         {"file:///home/u/a.txt", "file:///home/u/b.txt"}},
        // Same length, same inode, same modification time.
        {"rewritten in place to the same length within a tick",
         othersFile({"a.txt"}),
         [](const fs::path& xbel) { rewriteInPlaceWithinATick(xbel, othersFile({"b.txt"})); },
         {"file:///home/u/b.txt"}},
        {"made where there was none",
         std::nullopt,
         [](const fs::path& xbel) { writeBytes(xbel, othersFile({"b.txt"})); },
         {"file:///home/u/b.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Folder folder;
        const fs::path xbel = folder.path / "recently-used.xbel";
        const fs::path package = folder.path / "Demo.vexelo";
        if (row.before) writeBytes(xbel, *row.before);
        int turns = 0;
        const DesktopRecentNote note = noteDesktopRecentDocument(xbel, package, "inode/directory",
                                                                 vexeloApplication, noteTime, [&] {
                                                                     if (turns++ == 0)
                                                                         row.rewrite(xbel);
                                                                 });
        EXPECT_EQ(note.result, DesktopRecentNoteResult::written) << note.reason;
        EXPECT_EQ(turns, 2) << "merged again once";
        std::vector<std::string> expected = row.othersAfter;
        expected.push_back(hrefOf(package));
        EXPECT_EQ(hrefsIn(xbel), expected);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"recently-used.xbel"})
            << "a temporary file was left";
    }
}

TEST(DesktopRecentlyUsedMerge, AFileRewrittenAtEveryTurnIsLeftAsTheOtherProgramWroteIt) {
    Folder folder;
    const fs::path xbel = folder.path / "recently-used.xbel";
    writeBytes(xbel, othersFile({"a.txt"}));
    int turns = 0;
    std::string last;
    const DesktopRecentNote note = noteDesktopRecentDocument(
        xbel, folder.path / "Demo.vexelo", "inode/directory", vexeloApplication, noteTime, [&] {
            last = othersFile({"a.txt", "turn" + std::to_string(++turns) + ".txt"});
            renameOver(xbel, last);
        });
    EXPECT_EQ(note.result, DesktopRecentNoteResult::leftAlone);
    EXPECT_EQ(note.reason, "another program kept rewriting the file");
    EXPECT_GE(turns, 2);
    EXPECT_EQ(bytesOf(xbel), last);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"recently-used.xbel"});
}

// The note runs on a thread of its own here, so that one that blocks fails the case instead of
// hanging the program; a FIFO's open that blocked is released by opening its other end.
TEST(DesktopRecentlyUsedFiles, AFIFOOrAFolderInThePlaceOfTheFileIsLeftAloneWithoutWaiting) {
    struct Row {
        const char* name;
        std::function<int(const fs::path&)> make;
        mode_t type;
    };
    const Row rows[] = {
        {"FIFO", [](const fs::path& path) { return ::mkfifo(path.c_str(), 0600); }, S_IFIFO},
        {"folder", [](const fs::path& path) { return ::mkdir(path.c_str(), 0700); }, S_IFDIR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Folder folder;
        const fs::path xbel = folder.path / "recently-used.xbel";
        ASSERT_EQ(row.make(xbel), 0);
        auto done = std::make_shared<std::promise<DesktopRecentNote>>();
        std::future<DesktopRecentNote> noted = done->get_future();
        std::thread([done, xbel, package = folder.path / "Demo.vexelo"] {
            done->set_value(noteDesktopRecentDocument(xbel, package, "inode/directory",
                                                      vexeloApplication, noteTime));
        }).detach();
        if (noted.wait_for(10s) != std::future_status::ready) {
            const int writer = ::open(xbel.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            noted.wait();
            FAIL() << "the note waited on the " << row.name;
        }
        const DesktopRecentNote note = noted.get();
        EXPECT_EQ(note.result, DesktopRecentNoteResult::leftAlone);
        EXPECT_EQ(note.reason, "the file is not a regular file");
        struct stat after {};
        ASSERT_EQ(::lstat(xbel.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, row.type) << "replaced";
        EXPECT_TRUE(desktopRecentPackageDocuments(xbel).empty());
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"recently-used.xbel"});
    }
}

// A launcher runs a bookmark's command as the desktop file would run Vexelo for that one file: a
// path (%f), as the desktop file takes paths (%F), never a URI the launch would have to know.
TEST(DesktopRecentlyUsedFiles, TheBookmarksCommandIsTheDesktopFilesForOneFile) {
    QSettings desktopFile(QStringLiteral(VEXELO_DESKTOP_FILE), QSettings::IniFormat);
    const QString exec = desktopFile.value(QStringLiteral("Desktop Entry/Exec")).toString();
    ASSERT_EQ(exec, QStringLiteral("Vexelo %F"));
    EXPECT_EQ(desktopRecentExec, "'" + QString(exec).replace("%F", "%f") + "'");
}

// The threads of this process, the calling one aside, that go by one of `names`.
int threadsNamed(const std::vector<std::string>& names) {
    const std::string self = std::to_string(::gettid());
    int count = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        if (task.path().filename() == self) continue;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // One that ended meanwhile has no name left to read.
        if (std::getline(comm, name) && std::find(names.begin(), names.end(), name) != names.end())
            ++count;
    }
    return count;
}

// While it lives the calling thread goes by a name of its own, which every thread it starts
// takes over until that thread names itself. The threads that come of the notes (a queue's
// worker, by its name, and whatever posting one started) are told so from those that the
// program's other cases start and end meanwhile.
class PostingThread {
public:
    static constexpr const char* name = "note-poster";
    PostingThread() {
        pthread_getname_np(pthread_self(), m_former, sizeof m_former);
        pthread_setname_np(pthread_self(), name);
    }
    ~PostingThread() { pthread_setname_np(pthread_self(), m_former); }
    PostingThread(const PostingThread&) = delete;
    PostingThread& operator=(const PostingThread&) = delete;

    int threadsOfTheNotes() const { return threadsNamed({desktopRecentNoteWorkerName, name}); }
    // A joined thread is still listed until the kernel has reaped it, a moment after the join.
    int threadsOfTheNotesOnceReaped(int expected) const {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (threadsOfTheNotes() > expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return threadsOfTheNotes();
    }

private:
    char m_former[16] = {};
};

// One note that the disk keeps waiting holds one worker; the notes given meanwhile take no thread
// each, and the newest of them run, in order, once it is let go.
TEST(DesktopRecentNoteQueue, AStuckNoteHoldsOnlyItsWorkerAndTheNewestWaitingNotesRunAfterIt) {
    const PostingThread poster;
    // The application's own queue, should this be its first use, makes its worker now.
    desktopRecentNotes();
    const int before = poster.threadsOfTheNotes();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> ran;
    bool started = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        DesktopRecentNoteQueue queue(4);
        queue.post([&, released] {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                started = true;
            }
            changed.notify_all();
            released.wait();
            const std::lock_guard<std::mutex> lock(mutex);
            ran.push_back(0);
            changed.notify_all();
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return started; }));
        }
        for (int i = 1; i <= 30; ++i)
            queue.post([&, i] {
                const std::lock_guard<std::mutex> lock(mutex);
                ran.push_back(i);
                changed.notify_all();
            });
        EXPECT_EQ(poster.threadsOfTheNotes(), before + 1);
        release.set_value();
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return ran.size() == 5; }));
        EXPECT_EQ(ran, (std::vector<int>{0, 27, 28, 29, 30}));
    }
    EXPECT_EQ(poster.threadsOfTheNotesOnceReaped(before), before)
        << "the worker outlived its queue";
}

// The application's own notes, with a FIFO as the desktop's file: none blocks, and none takes a
// thread of its own.
TEST(DesktopRecentNoteQueue, TheApplicationsNotesOfAFIFOTakeNoThreadEach) {
    Folder folder;
    const QByteArray formerData = qgetenv("XDG_DATA_HOME");
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.path.string()));
    const fs::path xbel = desktopRecentlyUsedFile();
    EXPECT_EQ(xbel, folder.path / "recently-used.xbel");
    ASSERT_EQ(::mkfifo(xbel.c_str(), 0600), 0);
    const RecentProjectsEnvironment environment = RecentProjectsEnvironment::application();
    // Its worker, made on the first note, is the one thread allowed.
    const PostingThread poster;
    const int before = poster.threadsOfTheNotes();
    for (int i = 0; i < 30; ++i)
        environment.noteRecentDocumentURL(folder.path / ("P" + std::to_string(i) + ".vexelo"));
    EXPECT_LE(poster.threadsOfTheNotes(), before + 1);
    struct stat after {};
    EXPECT_EQ(::lstat(xbel.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
    // Every note is over, each having left the FIFO alone, before the folder goes.
    auto drained = std::make_shared<std::promise<void>>();
    std::future<void> over = drained->get_future();
    desktopRecentNotes().post([drained] { drained->set_value(); });
    if (over.wait_for(10s) != std::future_status::ready) {
        const int writer = ::open(xbel.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "a note waited on the FIFO";
        over.wait();
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"recently-used.xbel"});
    if (hadData)
        qputenv("XDG_DATA_HOME", formerData);
    else
        qunsetenv("XDG_DATA_HOME");
}

}  // namespace vexelo::desktop_recently_used_tests
