// How well the secret scan's line rules do on what the recogniser reads off a terminal: lines are
// drawn as a terminal draws them (DejaVu Sans Mono at 13 and 16 px, dark on light, wrapped at
// 100 columns), read by the scan's own recogniser with its settings, and the scan's rules run on
// that reading. Underscores come back as spaces and long words in pieces there, as they do off a
// screen, which rules judged on typed text never meet.
//
// Secret lines (made-up keys, tests/Privacy/Scan/SecretShapes.cpp) sit between innocent
// neighbours; a line is caught whole when every ink pixel of its key lies under a box, and
// readable where more than six of its key's characters in a row keep half their ink out of the
// boxes; its label is hidden when half of one of its letters' ink lies under one. An innocent line
// is hit when a box reaches more than two pixel rows into it; the neighbours of the secret lines
// count among them.
//
//     SecretLineRatesBench [--sizes 13,16] [--threads N] [--show N] [--hits N] [--each]
//                          [--corpus FOLDER | file...]
//
// The innocent text is the corpus that bench/SecretLineCorpus/make-corpus writes (made afresh in
// a temporary folder unless --corpus names one it wrote), or the files given (or "-" for names
// on standard input): every non-blank line is read. Each innocent line hit is listed (at most
// --hits, 60 by default); --show lists as many secret lines not caught whole.

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScanTestSupport.h"
#include "SecretShapes.h"
#include "TerminalPage.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

using namespace vexelo;
using namespace vexelo::scan_test_support;

namespace {

using Analyzer = TimelineApiKeyAnalyzer;

// One text to read: its lines, and what each is.
struct Corpus {
    std::string name;
    std::vector<std::string> lines;
    // Per line: the secret it holds, or none for an innocent line.
    std::vector<std::optional<SecretLine>> secrets;
};

struct PageReading {
    TerminalPage page;
    std::vector<TimelineNormalizedRect> regions;
    std::vector<Analyzer::RecognizedTextLine> lines;
};

// What the recogniser read on the rows of line `line`.
std::string readingOf(const PageReading& reading, std::size_t line,
                      const TerminalRenderer& renderer) {
    const int height = renderer.look().height;
    std::string text;
    for (const TerminalRow& row : reading.page.rows) {
        if (row.line != line) continue;
        for (const Analyzer::RecognizedTextLine& l : reading.lines) {
            const double top = (1 - l.boundingBox.y - l.boundingBox.height) * height;
            const double bottom = (1 - l.boundingBox.y) * height;
            const double middle = (top + bottom) / 2;
            if (middle >= row.top && middle < row.top + renderer.pitch() && !l.candidates.empty()) {
                if (!text.empty()) text += " | ";
                std::string t = l.candidates.front().string;
                while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
                text += t;
            }
        }
    }
    return text;
}

// Reads the corpus's pages on `threads` threads, one recogniser each.
std::vector<PageReading> readPages(const TerminalRenderer& renderer, const Corpus& corpus,
                                   int threads) {
    std::vector<std::size_t> starts;
    for (std::size_t first = 0; first < corpus.lines.size();) {
        starts.push_back(first);
        first = renderer.page(corpus.lines, first).endLine;
    }
    std::vector<PageReading> readings(starts.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    std::mutex failure;
    std::string error;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            try {
                FrameTextRecognizer recognizer;
                for (std::size_t k = next++; k < starts.size(); k = next++) {
                    PageReading& reading = readings[k];
                    reading.page = renderer.page(corpus.lines, starts[k]);
                    reading.lines = recognizer.recognize(reading.page.frame);
                    for (const Analyzer::CredentialObservation& o :
                         Analyzer::observeLines(reading.lines, 0).observations)
                        reading.regions.push_back(o.match.region);
                }
            } catch (const std::exception& e) {
                std::lock_guard lock(failure);
                error = e.what();
            }
        });
    for (std::thread& worker : workers) worker.join();
    if (!error.empty()) throw std::runtime_error(error);
    return readings;
}

struct Figures {
    std::size_t secrets = 0;
    std::size_t caught = 0;
    // Lines whose key keeps more than six characters in a row readable, and those that keep it
    // all.
    std::size_t readable = 0;
    std::size_t missed = 0;
    std::size_t labelHidden = 0;
    std::size_t innocent = 0;
    std::size_t hit = 0;
    // Per family of secret lines: lines, caught whole, readable.
    std::map<std::string, std::array<std::size_t, 3>> families;
};

Figures measure(const TerminalRenderer& renderer, const Corpus& corpus, int threads, int& shown,
                int show, int& hitsShown, int hits) {
    Figures figures;
    for (const PageReading& reading : readPages(renderer, corpus, threads)) {
        for (std::size_t k = reading.page.firstLine; k < reading.page.endLine; ++k) {
            const std::optional<SecretLine>& secret = corpus.secrets[k];
            if (!secret) {
                if (corpus.lines[k].find_first_not_of(" \t") == std::string::npos) continue;
                ++figures.innocent;
                if (!renderer.touched(reading.page, k, reading.regions)) continue;
                ++figures.hit;
                if (hitsShown++ < hits)
                    std::printf("  hit (%s): %s\n    read: %s\n", corpus.name.c_str(),
                                corpus.lines[k].c_str(), readingOf(reading, k, renderer).c_str());
                continue;
            }
            ++figures.secrets;
            const bool whole = renderer.covered(reading.page, k, secret->valueBegin,
                                                secret->valueEnd, reading.regions);
            const std::size_t hidden = renderer.hiddenCharacters(
                reading.page, k, secret->valueBegin, secret->valueEnd, reading.regions);
            const std::size_t run = renderer.longestReadableRun(reading.page, k, secret->valueBegin,
                                                                secret->valueEnd, reading.regions);
            const bool label = secret->labelEnd > secret->labelBegin &&
                               renderer.hiddenCharacters(reading.page, k, secret->labelBegin,
                                                         secret->labelEnd, reading.regions) > 0;
            figures.caught += whole;
            figures.readable += run > 6;
            std::array<std::size_t, 3>& family = figures.families[secret->family];
            ++family[0];
            family[1] += whole;
            family[2] += run > 6;
            figures.missed += hidden == 0;
            figures.labelHidden += label;
            if ((!whole || label) && shown++ < show)
                std::printf("  %s (%s, %zu in a row readable): %s\n    read: %s\n",
                            whole        ? "label hidden"
                            : hidden > 0 ? "in part"
                                         : "missed",
                            secret->family.c_str(), run, secret->line.c_str(),
                            readingOf(reading, k, renderer).c_str());
        }
    }
    return figures;
}

// The secret lines, each after an innocent neighbour, and a neighbour after the last.
Corpus secretCorpus() {
    KeyMaker keys;
    std::vector<SecretLine> secrets = demoSecretLines(keys);
    for (SecretLine& s : madeSecretLines(keys)) secrets.push_back(std::move(s));
    // Keys of their own, so that the families above keep theirs.
    KeyMaker plainSightKeys(20240312);
    for (SecretLine& s : plainSightSecretLines(plainSightKeys)) secrets.push_back(std::move(s));
    Corpus corpus{"secrets", {}, {}};
    for (std::size_t k = 0; k < secrets.size(); ++k) {
        corpus.lines.push_back(secretNeighbours[k % secretNeighbours.size()]);
        corpus.secrets.emplace_back();
        corpus.lines.push_back(secrets[k].line);
        corpus.secrets.emplace_back(secrets[k]);
    }
    corpus.lines.push_back(secretNeighbours.front());
    corpus.secrets.emplace_back();
    return corpus;
}

std::string percent(std::size_t part, std::size_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", whole ? 100.0 * part / whole : 0.0);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::vector<int> sizes = {13, 16};
    int threads = 4;
    int show = 0;
    int hits = 60;
    bool each = false;
    std::string corpusFolder;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--each") {
            each = true;
        } else if (argument == "--show" && k + 1 < argc) {
            show = std::atoi(argv[++k]);
        } else if (argument == "--hits" && k + 1 < argc) {
            hits = std::atoi(argv[++k]);
        } else if (argument == "--corpus" && k + 1 < argc) {
            corpusFolder = argv[++k];
        } else if (argument == "--threads" && k + 1 < argc) {
            threads = std::max(1, std::atoi(argv[++k]));
        } else if (argument == "--sizes" && k + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++k]);
            for (std::string size; std::getline(list, size, ',');) sizes.push_back(std::stoi(size));
        } else if (argument == "-") {
            for (std::string name; std::getline(std::cin, name);)
                if (!name.empty()) files.push_back(name);
        } else {
            files.push_back(argument);
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureScanTestApplication();

    QTemporaryDir made;
    if (files.empty()) {
        if (corpusFolder.empty()) {
            corpusFolder = made.path().toStdString();
            QProcess script;
            script.setProcessChannelMode(QProcess::ForwardedChannels);
            script.start(QStringLiteral(VEXELO_SECRET_LINE_CORPUS "/make-corpus"),
                         {QString::fromStdString(corpusFolder)});
            if (!script.waitForFinished(-1) || script.exitStatus() != QProcess::NormalExit ||
                script.exitCode() != 0) {
                std::fprintf(stderr, "make-corpus failed\n");
                return 2;
            }
        }
        const QDir folder(QString::fromStdString(corpusFolder));
        for (const QString& name : folder.entryList({"*.txt"}, QDir::Files, QDir::Name))
            files.push_back(folder.filePath(name).toStdString());
        if (files.empty()) {
            std::fprintf(stderr, "no corpus in %s\n", corpusFolder.c_str());
            return 2;
        }
    }

    std::vector<Corpus> corpora = {secretCorpus()};
    for (const std::string& file : files) {
        std::ifstream in(file);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        Corpus corpus{std::filesystem::path(file).filename().string(), {}, {}};
        for (std::string line; std::getline(in, line);) {
            corpus.lines.push_back(line);
            corpus.secrets.emplace_back();
        }
        corpora.push_back(std::move(corpus));
    }

    for (const int size : sizes) {
        const TerminalRenderer renderer(TerminalLook{size, 100, 1920, 1080, 8});
        int shown = 0;
        int hitsShown = 0;
        Figures secrets = measure(renderer, corpora.front(), threads, shown, show, hitsShown, hits);
        Figures innocent;
        for (std::size_t c = 1; c < corpora.size(); ++c) {
            const Figures f = measure(renderer, corpora[c], threads, shown, show, hitsShown, hits);
            if (each)
                std::printf("%2d px  %-40s innocent lines hit %zu of %zu\n", size,
                            corpora[c].name.c_str(), f.hit, f.innocent);
            innocent.innocent += f.innocent;
            innocent.hit += f.hit;
        }
        std::printf(
            "%d px: secret lines caught whole %zu of %zu (%s); more than 6 characters in a row "
            "readable on %zu, missed wholly %zu; label hidden with its key %zu; neighbours of a "
            "secret hit %zu of %zu\n",
            size, secrets.caught, secrets.secrets, percent(secrets.caught, secrets.secrets).c_str(),
            secrets.readable, secrets.missed, secrets.labelHidden, secrets.hit, secrets.innocent);
        for (const auto& [name, f] : secrets.families)
            std::printf("%d px:   %-9s %3zu lines, caught whole %3zu, more than 6 readable %3zu\n",
                        size, name.c_str(), f[0], f[1], f[2]);
        if (!files.empty())
            std::printf("%d px: innocent lines hit %zu of %zu (%s) in %zu files\n", size,
                        innocent.hit, innocent.innocent,
                        percent(innocent.hit, innocent.innocent).c_str(), files.size());
        std::fflush(stdout);
    }
    return 0;
}
