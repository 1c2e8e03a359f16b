// Writes the revealed-key, the coding-demo and the terminal-take movies into the folder named by
// its argument.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "../CodingDemoMovie.h"
#include "../RevealedKeyMovie.h"
#include "../TerminalTakeMovie.h"

// Makes the three movies one after another in the folder given as the only argument, deleting each
// old file just before its new one is written. Exit code 2 means a wrong argument count and 1 a
// thrown error, which skips the movies still to come but leaves those already written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    namespace movie = vexelo::revealed_key_movie;
    namespace demo = vexelo::coding_demo_movie;
    const std::filesystem::path folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        // The writer never replaces a file; a rebuild makes the movie anew.
        std::filesystem::remove(movie::file(folder));
        vexelo::scan_test_support::writeTextMovie(movie::file(folder), movie::width, movie::height,
                                                  movie::fps, movie::frameCount, movie::frameLines);
        // A missing file is no error: remove then returns false, so a first run into an empty
        // folder passes too.
        std::filesystem::remove(demo::file(folder));
        vexelo::scan_test_support::writeTextMovie(demo::file(folder), demo::width, demo::height,
                                                  demo::fps, demo::frameCount, demo::frameLines);
        namespace take = vexelo::terminal_take_movie;
        std::filesystem::remove(take::file(folder));
        // Built once, outside the callback, which captures both by reference for use in every
        // frame; they must outlive the writeMovie call.
        const vexelo::scan_test_support::TerminalRenderer left(take::look());
        const vexelo::scan_test_support::TerminalRenderer right(take::rightLook());
        vexelo::scan_test_support::writeMovie(take::file(folder), take::width, take::height,
                                              take::fps, take::frameCount(),
                                              [&](int i) { return take::frameAt(i, left, right); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the test movies could not be written: %s\n", error.what());
        return 1;
    }
    return 0;
}
