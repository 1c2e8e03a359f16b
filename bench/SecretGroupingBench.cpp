// The cost of the secret scan's last phase, the grouping of what every frame read into one
// detection per secret on screen, against the length of the take. A terminal take is made up
// here, sample by sample (twelve a second), as the scan's recogniser reads a screen: a line per
// row with a box per character, a character in fifty misread (`--misread`). Each stretch of it
// types keys behind labels at the prompt, pastes a token that wraps over three rows, prints
// output that scrolls the screen and lists the keys again with `printenv`; a longer take is more
// such stretches, each from a cleared screen, with keys of their own (or the same keys again:
// `--same-keys`). What each sample read goes through the scan's own line rules first (outside
// the timing); then the grouping is timed: the clustering alone, and the detections with their
// clustering and their walks through the frames' texts.
//
//     SecretGroupingBench [--stretches 1,2,4,8] [--runs N] [--findings FILE] [--misread P]
//                         [--same-keys]
//
// The baseline is the shortest take of the same run: a take k times as long should cost about k
// times as much. `--findings` writes every detection (span, kind, preview, samples) to FILE, to
// compare what two builds find.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

using namespace vexelo;

namespace {

using Analyzer = TimelineApiKeyAnalyzer;

constexpr int columns = 100;
constexpr int rows = 40;
// A 1280 x 720 frame with DejaVu Sans Mono 13 px cells.
constexpr double cellWidth = 8.0 / 1280;
constexpr double cellHeight = 17.0 / 720;
constexpr double marginX = 8.0 / 1280;
constexpr double marginY = 8.0 / 720;

class Keys {
public:
    explicit Keys(unsigned seed) : m_random(seed) {}
    std::string of(std::string_view alphabet, int length) {
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::string key;
        for (int k = 0; k < length; ++k) key += alphabet[pick(m_random)];
        return key;
    }
    std::string base62(int length) {
        return of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", length);
    }

private:
    std::mt19937 m_random;
};

// The screen: its logical lines, the oldest scrolled off the top once they fill it.
class Terminal {
public:
    std::vector<std::string> lines{"$ "};

    std::vector<std::string> screenRows() const {
        std::vector<std::string> all;
        for (const std::string& line : lines)
            for (std::size_t at = 0; at < std::max<std::size_t>(1, line.size()); at += columns)
                all.push_back(line.substr(at, columns));
        if (all.size() > rows) all.erase(all.begin(), all.end() - rows);
        return all;
    }
    void print(const std::vector<std::string>& output) {
        for (const std::string& line : output) lines.push_back(line);
        lines.push_back("$ ");
        while (lines.size() > 4 * rows) lines.erase(lines.begin());
    }
};

// What the recogniser reads of a screen: one line per row that holds text, a box per character,
// a box per word, and a character now and then read as another.
std::vector<Analyzer::RecognizedTextLine> readScreen(const std::vector<std::string>& screen,
                                                     double misread, std::mt19937& random) {
    static constexpr std::string_view lookalikes = "Il1|O0o8B5S2Z";
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<std::size_t> lookalike(0, lookalikes.size() - 1);
    std::vector<Analyzer::RecognizedTextLine> lines;
    for (std::size_t r = 0; r < screen.size(); ++r) {
        const std::string& row = screen[r];
        const std::size_t first = row.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const std::size_t last = row.find_last_not_of(' ');
        const double bottom = 1 - (marginY + cellHeight * static_cast<double>(r + 1));
        const auto cell = [&](std::size_t from, std::size_t to) {
            return TimelineNormalizedRect{marginX + cellWidth * static_cast<double>(from), bottom,
                                          cellWidth * static_cast<double>(to - from), cellHeight};
        };
        Analyzer::RecognizedTextCandidate reading;
        reading.string = row.substr(first, last + 1 - first);
        for (char& c : reading.string)
            if (c != ' ' && chance(random) < misread) c = lookalikes[lookalike(random)];
        reading.confidence = 0.9f;
        for (std::size_t c = first; c <= last;) {
            if (row[c] == ' ') {
                ++c;
                continue;
            }
            std::size_t end = c;
            while (end <= last && row[end] != ' ') {
                reading.characterBoxes.push_back(cell(end, end + 1));
                ++end;
            }
            reading.wordBoxes.push_back(cell(c, end));
            c = end;
        }
        lines.push_back({cell(first, last + 1), {std::move(reading)}});
    }
    return lines;
}

struct Take {
    std::vector<Analyzer::CredentialObservation> observations;
    std::vector<Analyzer::FrameText> frames;
    double seconds = 0;
};

// `stretches` stretches of a coding demo, each about 20 s.
Take makeTake(int stretches, double misread, bool sameKeys) {
    Take take;
    std::mt19937 random(7);
    Terminal terminal;
    double t = 0;
    const double step = Analyzer::samplingInterval;
    const auto sample = [&](int count) {
        for (int k = 0; k < count; ++k, t += step) {
            const std::vector<Analyzer::RecognizedTextLine> lines =
                readScreen(terminal.screenRows(), misread, random);
            take.frames.push_back(Analyzer::frameText(lines, t, 0));
            for (Analyzer::CredentialObservation& o :
                 Analyzer::observeLines(lines, t).observations) {
                o.match.sampleTime = t;
                take.observations.push_back(std::move(o));
            }
        }
    };
    // Two and a half characters a sample: a character a frame at 30 frames a second.
    const auto type = [&](const std::string& text) {
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t n = (at / 2) % 2 == 0 ? 2 : 3;
            terminal.lines.back() += text.substr(at, n);
            at += n;
            sample(1);
        }
    };
    Keys keys(20261231);
    for (int s = 0; s < stretches; ++s) {
        if (sameKeys) keys = Keys(20261231);
        // Each stretch starts from a cleared screen, so that every one shows as much.
        terminal.lines = {"$ "};
        sample(6);
        const std::string secret = keys.base62(40);
        const std::string live = "sk_live_" + keys.base62(24);
        const std::string token =
            "eyJhbGciOiJIUzI1NiJ9." + keys.base62(120) + "." + keys.base62(43);
        type("export AWS_SECRET_ACCESS_KEY=" + secret);
        sample(3);
        terminal.print({});
        type("export PAYMENTS_SECRET_KEY=" + live);
        sample(3);
        terminal.print({});
        terminal.lines.back() +=
            "curl -H \"Authorization: Bearer " + token + "\" https://api.acme.test/v1/me";
        sample(24);
        terminal.print({"{\"id\": \"usr_1042\", \"name\": \"Ada Demo\", \"plan\": \"team\"}"});
        sample(6);
        type("git log --oneline -12");
        std::vector<std::string> log;
        for (int k = 0; k < 12; ++k)
            log.push_back(keys.of("0123456789abcdef", 7) + " The payment client retries " +
                          std::to_string(k + 1) + " times");
        terminal.print(log);
        sample(12);
        type("printenv");
        terminal.print({"SHELL=/bin/bash", "DESKTOP_SESSION=openbox",
                        "AWS_SECRET_ACCESS_KEY=" + secret, "EDITOR=vim",
                        "PWD=/home/demo/projects/acme-api", "PAYMENTS_SECRET_KEY=" + live,
                        "HOME=/home/demo", "LANG=C.UTF-8", "TERM=xterm", "USER=demo",
                        "PATH=/usr/local/bin:/usr/bin:/bin"});
        sample(36);
    }
    take.seconds = t;
    return take;
}

void writeFindings(std::ofstream& out, int stretches,
                   const std::vector<TimelineRedactionDetection>& detections) {
    char line[256];
    for (const TimelineRedactionDetection& d : detections) {
        std::snprintf(line, sizeof line, "take %d: %.6f..%.6f kind %d conf %.4f %s\n", stretches,
                      d.start, d.end, static_cast<int>(d.kind), d.confidence, d.preview.c_str());
        out << line;
        for (const TimelineRedactionSample& s : d.samples) {
            std::snprintf(line, sizeof line, "  %.6f %.6f %.6f %.6f %.6f\n", s.t, s.region.x,
                          s.region.y, s.region.width, s.region.height);
            out << line;
        }
    }
}

std::vector<int> parseList(const char* text) {
    std::vector<int> values;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) values.push_back(std::atoi(item.c_str()));
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> lengths = {1, 2, 4, 8};
    int runs = 3;
    std::ofstream findings;
    double misread = 0.02;
    bool sameKeys = false;
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        if (option == "--same-keys") {
            sameKeys = true;
            continue;
        }
        if (k + 1 >= argc) break;
        if (option == "--stretches")
            lengths = parseList(argv[k + 1]);
        else if (option == "--runs")
            runs = std::max(1, std::atoi(argv[k + 1]));
        else if (option == "--findings")
            findings.open(argv[k + 1]);
        else if (option == "--misread")
            misread = std::atof(argv[k + 1]);
        ++k;
    }
    std::printf("%10s %10s %13s %13s %11s %10s %10s %9s %8s %10s\n", "stretches", "take s",
                "observations", "frame texts", "detections", "cluster s", "group s", "x base",
                "reports", "quiet s");
    double baseline = 0;
    double baselineSeconds = 0;
    for (const int stretches : lengths) {
        const Take take = makeTake(stretches, misread, sameKeys);
        const double step = Analyzer::samplingInterval;
        const Analyzer::ScanRange range{0, take.seconds, take.seconds - step, step};
        std::vector<TimelineRedactionDetection> found;
        const double clustering = bench::bestSeconds(
            runs, [&] { bench::keep(Analyzer::clusterObservations(take.observations)); });
        const double grouping = bench::bestSeconds(runs, [&] {
            found = Analyzer::makeDetections(take.observations, take.frames, range);
            bench::keep(found);
        });
        // The longest the phase goes without a report, from its start to its end.
        auto last = std::chrono::steady_clock::now();
        double quietest = 0;
        const auto note = [&] {
            const auto now = std::chrono::steady_clock::now();
            quietest = std::max(quietest, std::chrono::duration<double>(now - last).count());
            last = now;
        };
        int reports = 0;
        bench::keep(Analyzer::makeDetections(take.observations, take.frames, range, [&](double) {
            note();
            ++reports;
        }));
        note();
        if (findings.is_open()) writeFindings(findings, stretches, found);
        if (baseline == 0) {
            baseline = grouping;
            baselineSeconds = take.seconds;
        }
        const double perSecondRatio =
            (grouping / take.seconds) / (baseline / std::max(1e-9, baselineSeconds));
        std::printf("%10d %10.1f %13zu %13zu %11zu %10.3f %10.3f %9.2f %8d %10.4f\n", stretches,
                    take.seconds, take.observations.size(), take.frames.size(), found.size(),
                    clustering, grouping, perSecondRatio, reports, quietest);
        std::fflush(stdout);
    }
    std::printf("x base: the grouping's seconds per second of take, over the shortest take's\n");
    std::printf("quiet s: the longest stretch of the grouping without a progress report\n");
    return 0;
}
