// The scan's rules on what the recogniser reads off a terminal, not on the text that was typed:
// lines are drawn as a terminal draws them (DejaVu Sans Mono at 13 and 16 px, dark on light, 100
// columns; xterm's bitmap font and light on dark below), read by the scan's own recogniser, and
// judged on that reading, where underscores come back as spaces, "=" as "-", and long words in
// pieces.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SecretShapes.h"
#include "TerminalPage.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

namespace vexelo::recognised_terminal_lines_tests {

using Analyzer = TimelineApiKeyAnalyzer;
using namespace scan_test_support;

struct Reading {
    TerminalPage page;
    std::vector<TimelineNormalizedRect> regions;
    std::vector<Analyzer::RecognizedTextLine> lines;
};

// Every page of `lines`, read and judged as the scan does.
std::vector<Reading> readPages(FrameTextRecognizer& recognizer, const TerminalRenderer& renderer,
                               const std::vector<std::string>& lines) {
    std::vector<Reading> readings;
    for (std::size_t first = 0; first < lines.size();) {
        Reading reading;
        reading.page = renderer.page(lines, first);
        reading.lines = recognizer.recognize(reading.page.frame);
        for (const Analyzer::CredentialObservation& o :
             Analyzer::observeLines(reading.lines, 0).observations)
            reading.regions.push_back(o.match.region);
        first = reading.page.endLine;
        readings.push_back(std::move(reading));
    }
    return readings;
}

// What the recogniser read on the rows of line `line`, and the boxes on them, for a failure's
// message.
std::string readingOf(const Reading& reading, std::size_t line, const TerminalRenderer& renderer) {
    std::string text;
    for (const TimelineNormalizedRect& region : reading.regions) {
        const QRect box = pixelRect(region, renderer.look().width, renderer.look().height);
        for (const TerminalRow& row : reading.page.rows)
            if (row.line == line && box.bottom() > row.top &&
                box.top() < row.top + renderer.pitch())
                text += "(box " + std::to_string(box.left()) + ".." + std::to_string(box.right()) +
                        " x " + std::to_string(box.top()) + ".." + std::to_string(box.bottom()) +
                        ")";
    }
    for (const TerminalRow& row : reading.page.rows) {
        if (row.line != line) continue;
        for (const Analyzer::RecognizedTextLine& l : reading.lines) {
            const double middle =
                (1 - l.boundingBox.y - l.boundingBox.height / 2) * renderer.look().height;
            if (middle >= row.top && middle < row.top + renderer.pitch())
                text += "[" + l.candidates.front().string + "]";
        }
    }
    return text;
}

class RecognisedTerminalLines : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { s_recognizer = std::make_unique<FrameTextRecognizer>(); }
    static void TearDownTestSuite() { s_recognizer.reset(); }
    static inline std::unique_ptr<FrameTextRecognizer> s_recognizer;
};

// The shapes of keys a coding demo shows, each between two innocent lines: no box reaches into
// the lines around them; of the keys, all but a few keep no more than six characters in a row
// readable (the recogniser loses a few lines whole in one layout or another: a label dropped, a
// wrapped row's characters misplaced; a take's other frames read them), and all but a few labels
// keep every character.
TEST_P(RecognisedTerminalLines, KeysAreHiddenAndTheirLabelsAndNeighboursStayReadable) {
    const TerminalRenderer renderer({GetParam(), 100, 1920, 1080, 8});
    KeyMaker keys;
    const std::vector<SecretLine> secrets = demoSecretLines(keys);
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < secrets.size(); ++k) {
        lines.push_back(secretNeighbours[k % secretNeighbours.size()]);
        lines.push_back(secrets[k].line);
    }
    lines.push_back(secretNeighbours.front());

    std::string readable;
    std::string labelsHidden;
    std::size_t hidden = 0;
    std::size_t labelsKept = 0;
    for (const Reading& reading : readPages(*s_recognizer, renderer, lines)) {
        for (std::size_t k = reading.page.firstLine; k < reading.page.endLine; ++k) {
            const std::string read = readingOf(reading, k, renderer);
            if (k % 2 == 0) {
                EXPECT_FALSE(renderer.touched(reading.page, k, reading.regions))
                    << lines[k] << "\n  read: " << read;
                continue;
            }
            const SecretLine& secret = secrets[k / 2];
            const std::size_t run = renderer.longestReadableRun(reading.page, k, secret.valueBegin,
                                                                secret.valueEnd, reading.regions);
            if (run <= 6)
                ++hidden;
            else
                readable += "\n  " + std::to_string(run) + " readable: " + secret.line +
                            "\n    read: " + read;
            if (renderer.hiddenCharacters(reading.page, k, secret.labelBegin, secret.labelEnd,
                                          reading.regions) == 0)
                ++labelsKept;
            else
                labelsHidden += "\n  " + secret.line + "\n    read: " + read;
        }
    }
    std::printf("%d px: %zu of %zu keys hidden, %zu labels kept\n", GetParam(), hidden,
                secrets.size(), labelsKept);
    EXPECT_GE(hidden + 3, secrets.size()) << readable;
    EXPECT_GE(labelsKept + 2, secrets.size()) << labelsHidden;
}

// A 190-character key exported at the prompt of a window of a take (1214 px wide, the row as wide
// as the window), wrapping over two rows and a piece, on a screen that scrolls up a row at a time
// as output is printed below it: wherever its rows stand, the key is hidden from its first
// character, and the prompt's label stays readable.
TEST_P(RecognisedTerminalLines, AWrappedKeyStaysHiddenFromItsFirstCharacterWhereverItsRowsScroll) {
    const TerminalRenderer renderer({GetParam(), 2000 / GetParam(), 1214, 1016, 2});
    const std::string prompt = "dev@box:~/payments$ ";
    const std::string label = "export LONG_API_TOKEN=";
    const std::string key =
        "Ixfdhj2D9efzMc2SGWAIjlAkxHuKiTHjuU60NcBizyoWUt6rVy5Rvvs8sP2G2988yhjaXP2mJ6uXF6yNIikiPHofro"
        "x"
        "LNIj1F4sVwyi7UoY1Xvywge0XbTlsam3rYqlnucmfotIVLmgggaBDNqnDtxz3mYGECnvIn0q0ZUBTpFdvdAGaXMTAl"
        "A"
        "0FuIgYbp";
    std::vector<std::string> lines = {"SHELL=/bin/bash", "DESKTOP_SESSION=openbox",
                                      "EDITOR=vim",      "XDG_SESSION_TYPE=x11",
                                      "HOME=/home/demo", "LANG=C.UTF-8",
                                      "TERM=xterm",      "USER=demo"};
    const std::size_t line = lines.size();
    lines.push_back(prompt + label + key);
    lines.push_back(prompt + "printenv");
    const std::size_t begin = prompt.size() + label.size();
    for (std::size_t first = 0; first < line; ++first) {
        const TerminalPage page = renderer.page(lines, first);
        std::vector<TimelineNormalizedRect> regions;
        const std::vector<Analyzer::RecognizedTextLine> read = s_recognizer->recognize(page.frame);
        for (const Analyzer::CredentialObservation& o :
             Analyzer::observeLines(read, 0).observations)
            regions.push_back(o.match.region);
        EXPECT_LE(renderer.longestReadableRun(page, line, begin, begin + key.size(), regions), 6u)
            << "scrolled up " << first << " rows";
        EXPECT_EQ(renderer.hiddenCharacters(page, line, 0, begin, regions), 0u)
            << "scrolled up " << first << " rows";
    }
}

// Two terminals side by side, as a demo shows them, in each pairing of colours, their rows level
// so that the recogniser reads a row of each as one line. On the left a
// token after a header's "Bearer" wraps over rows with an address after it, a `--token=` value
// wraps by a few characters above an error, and two package integrity lines (digests, no
// secrets) wrap; on the right keys are exported at the prompt, the last with the cursor after it.
// Every key is hidden and its label, the address and every innocent line left alone; no box
// reaches over its window's edge into the other or is taller than its row.
void checkTwoTerminals(FrameTextRecognizer& recognizer, int px, TerminalColours leftColours,
                       TerminalColours rightColours) {
    const int windowWidth = 955;
    // DejaVu Sans Mono's characters are 0.602 of its size wide.
    const int columns = static_cast<int>((windowWidth - 16) / (0.602 * px));
    TerminalLook leftLook{px, columns, 1920, 1080, 8};
    leftLook.windowWidth = windowWidth;
    TerminalLook rightLook = leftLook;
    rightLook.left = 1920 - windowWidth;
    leftLook.colours = leftColours;
    rightLook.colours = rightColours;
    const TerminalRenderer left(leftLook);
    const TerminalRenderer right(rightLook);

    KeyMaker keys;
    struct Secret {
        const TerminalRenderer* renderer;
        std::size_t line;
        std::size_t begin;
        std::size_t end;
        // The label before the value, and what follows it on the line, stay readable.
        std::size_t labelBegin;
        std::size_t restBegin;
    };
    std::vector<Secret> secrets;
    std::vector<std::pair<const TerminalRenderer*, std::size_t>> innocent;
    const auto add = [&](std::vector<std::string>& lines, const TerminalRenderer& renderer,
                         std::string line, const std::string& label = {},
                         const std::string& value = {}) {
        if (value.empty()) {
            innocent.emplace_back(&renderer, lines.size());
        } else {
            const std::size_t begin = line.find(label + value) + label.size();
            secrets.push_back({&renderer, lines.size(), begin, begin + value.size(),
                               begin - label.size(), begin + value.size()});
        }
        lines.push_back(std::move(line));
    };
    std::vector<std::string> leftLines;
    add(leftLines, left, "$ git log --oneline -2");
    add(leftLines, left, "9fceb02 The payment client retries a declined charge once");
    const std::string token =
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9." + keys.base64url(150) + "." + keys.base64url(43);
    add(leftLines, left,
        "$ curl -s -H \"Authorization: Bearer " + token + "\" https://api.acme.test/v1/me",
        "Bearer ", token);
    add(leftLines, left, "{\"id\": \"usr_1042\", \"name\": \"Ada Demo\", \"plan\": \"team\"}");
    const std::string deploy = "$ ./deploy --env staging --token=";
    const std::string option = keys.base62(columns + 6 - static_cast<int>(deploy.size()));
    add(leftLines, left, deploy + option, "--token=", option);
    add(leftLines, left, "error: deploy to staging failed: 403 Forbidden");
    add(leftLines, left, "$ grep -m2 integrity package-lock.json");
    for (int k = 0; k < 2; ++k)
        add(leftLines, left, "      \"integrity\": \"sha512-" + keys.base64(86) + "==\",");
    add(leftLines, left, "$ ls -la deploy/");
    std::vector<std::string> rightLines;
    add(rightLines, right, "$ ls");
    add(rightLines, right, "main.tf  variables.tf  outputs.tf  README.md");
    const std::string live = "sk_live_" + keys.base62(24);
    add(rightLines, right, "$ export STRIPE_SECRET_KEY=" + live, "STRIPE_SECRET_KEY=", live);
    add(rightLines, right, "$ terraform plan -out plan.bin");
    add(rightLines, right, "No changes. Your infrastructure matches the configuration.");
    const std::string github = "ghp_" + keys.base62(36);
    add(rightLines, right, "$ export GITHUB_TOKEN=" + github, "GITHUB_TOKEN=", github);

    TerminalPage leftPage = left.page(leftLines, 0);
    const TerminalPage rightPage = right.page(rightLines, 0, true);
    placeBeside(leftPage, right, rightPage);
    const std::vector<Analyzer::RecognizedTextLine> read = recognizer.recognize(leftPage.frame);
    std::vector<TimelineNormalizedRect> regions;
    std::string readings;
    std::string obsText;
    for (const Analyzer::CredentialObservation& o : Analyzer::observeLines(read, 0).observations) {
        regions.push_back(o.match.region);
        obsText += "\n OBS " + o.match.canonicalText + " [" + o.line + "]";
    }
    for (const Analyzer::RecognizedTextLine& line : read)
        if (!line.candidates.empty()) readings += "\n  [" + line.candidates.front().string + "]";
    const auto pageOf = [&](const TerminalRenderer* renderer) -> const TerminalPage& {
        return renderer == &left ? leftPage : rightPage;
    };
    const auto linesOf = [&](const TerminalRenderer* renderer) -> const std::vector<std::string>& {
        return renderer == &left ? leftLines : rightLines;
    };
    for (const Secret& secret : secrets) {
        const TerminalPage& page = pageOf(secret.renderer);
        const std::string& line = linesOf(secret.renderer)[secret.line];
        EXPECT_LE(secret.renderer->longestReadableRun(page, secret.line, secret.begin, secret.end,
                                                      regions),
                  6u)
            << line << readings;
        EXPECT_EQ(secret.renderer->hiddenCharacters(page, secret.line, secret.labelBegin,
                                                    secret.begin, regions),
                  0u)
            << "label of " << line;
        EXPECT_EQ(secret.renderer->hiddenCharacters(page, secret.line, secret.restBegin + 1,
                                                    line.size(), regions),
                  0u)
            << "after " << line << readings << obsText;
    }
    for (const auto& [renderer, line] : innocent)
        EXPECT_FALSE(renderer->touched(pageOf(renderer), line, regions))
            << linesOf(renderer)[line] << readings;
    for (const TimelineNormalizedRect& region : regions) {
        const QRect box = pixelRect(region, 1920, 1080);
        const bool inLeft = box.right() < windowWidth;
        const bool inRight = box.left() >= rightLook.left;
        EXPECT_TRUE(inLeft || inRight) << box.left() << ".." << box.right();
        EXPECT_LE(box.height(), 1.15 * left.pitch()) << box.left() << ".." << box.right();
    }
}

TEST_P(RecognisedTerminalLines, TwoTerminalsSideBySideHideTheirKeysAndNothingAcrossTheirEdges) {
    using Colours = TerminalColours;
    for (const auto& [leftColours, rightColours] :
         {std::pair{Colours::darkOnLight, Colours::darkOnLight},
          std::pair{Colours::lightOnDark, Colours::lightOnDark},
          std::pair{Colours::darkOnLight, Colours::lightOnDark}}) {
        // Opposite colours side by side read well from 16 px; at 13 px the recogniser misreads
        // the rows that meet across the two windows, whatever the rules make of them.
        if (leftColours != rightColours && GetParam() < 16) continue;
        SCOPED_TRACE(leftColours == Colours::darkOnLight ? "left dark on light"
                                                         : "left light on dark");
        SCOPED_TRACE(rightColours == Colours::darkOnLight ? "right dark on light"
                                                          : "right light on dark");
        checkTwoTerminals(*s_recognizer, GetParam(), leftColours, rightColours);
    }
}

// Innocent text of a desktop and a coding demo: a real environment of a desktop session (its
// paths, its session's names, its sockets and bus address), a project's innocent settings, a git
// log, digests, code and listings. No box touches any of it.
TEST_P(RecognisedTerminalLines, InnocentLinesOfADesktopAndACodingDemoAreLeftAlone) {
    const TerminalRenderer renderer({GetParam(), 100, 1920, 1080, 8});
    std::vector<std::string> lines;
    std::ifstream env(std::string(VEXELO_TEST_FIXTURES) + "/desktop-env.txt");
    for (std::string line; std::getline(env, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 30u) << "no environment in " << VEXELO_TEST_FIXTURES;
    for (
        const char* line : {
            "DB_HOST=db.staging.internal",
            "DB_USER=acme_app",
            "LOG_LEVEL=info",
            "REDIS_URL=redis://cache.staging.internal:6379/0",
            "S3_BUCKET=acme-staging-uploads-eu-west-1",
            "KEY_PREFIX=uploads/2024",
            "TOKEN_TTL_SECONDS=3600",
            "SECRET_NAME=acme/staging/db-credentials",
            "$ git log --stat -1",
            "commit 9fceb02d0ae598e95dc970b74767f19372d61af8",
            "Author: Ada Demo <ada@acme.test>",
            "Date:   Thu Dec 31 20:38:34 2026 +0000",
            "    The secret scan reads a recognised line word by word",
            " Vexelo/Privacy/Scan/CredentialClassification.cpp | 334 ++++++++++++++++++++-",
            " bench/SecretLineRatesBench.cpp                   | 305 +++++++++++++++++++",
            " 2 files changed, 639 insertions(+), 14 deletions(-)",
            "$ sha256sum build/vexelo.tar.gz",
            "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945  build/vexelo.tar.gz",
            "[20:14:03.482] INFO bridge: session 3f2a9c4e-8b1d-4e5f-9a7c-2d6b8e1f0a3c opened",
            "std::optional<CredentialCandidate> TimelineApiKeyAnalyzer::bestCandidateForLine(",
            "    const auto key = std::make_pair(clip.trackID, clip.sourceStart);",
            "-rw-r--r--  1 root root    288248 Mar 22  2023 libEGL_mesa.so.0.0.0",
            "lrwxrwxrwx  1 root root        42 May 12  2025 libabsl_cordz_sample_token.so.20220623",
            "ii  libgs10:amd64   10.0.0~dfsg-11+deb12u9   amd64   interpreter for PostScript",
            "2025-06-24 14:36:52 status half-installed xauth:amd64 1:1.1.2-1",
            "payments-api-7d9f8b6c5d-x2k4q   1/1     Running   0          3d4h",
            "Digest: sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
        })
        lines.emplace_back(line);
    for (const Reading& reading : readPages(*s_recognizer, renderer, lines))
        for (std::size_t k = reading.page.firstLine; k < reading.page.endLine; ++k)
            EXPECT_FALSE(renderer.touched(reading.page, k, reading.regions))
                << lines[k] << "\n  read: " << readingOf(reading, k, renderer);
}

// Secrets that a scan of labelled values and a few prefixes left readable (a command after the
// value, short or plain passwords and passphrases, session cookies, tokens in web addresses, keys
// of more services), and identifiers as random that hide nothing (a commit, a UUID, a digest, a
// key's id, the "-p" of other programs), between innocent neighbours: the secrets keep no more
// than six characters in a row readable, but for the few whose label or row the recogniser loses
// (a take's other frames read them), and no box touches an identifier or a neighbour.
TEST_P(RecognisedTerminalLines, SecretsInPlainSightAreHiddenAndIdentifiersAreNot) {
    const TerminalRenderer renderer({GetParam(), 100, 1920, 1080, 8});
    KeyMaker keys(20240312);
    const std::vector<SecretLine> secrets = plainSightSecretLines(keys);
    std::vector<std::string> lines;
    std::vector<const SecretLine*> secretOf;
    for (std::size_t k = 0; k < secrets.size(); ++k) {
        lines.push_back(secretNeighbours[k % secretNeighbours.size()]);
        secretOf.push_back(nullptr);
        lines.push_back(secrets[k].line);
        secretOf.push_back(&secrets[k]);
    }
    for (const std::string& identifier : identifierLines) {
        lines.push_back(identifier);
        secretOf.push_back(nullptr);
    }

    std::string readable;
    std::size_t hidden = 0;
    for (const Reading& reading : readPages(*s_recognizer, renderer, lines)) {
        for (std::size_t k = reading.page.firstLine; k < reading.page.endLine; ++k) {
            const std::string read = readingOf(reading, k, renderer);
            if (!secretOf[k]) {
                EXPECT_FALSE(renderer.touched(reading.page, k, reading.regions))
                    << lines[k] << "\n  read: " << read;
                continue;
            }
            const SecretLine& secret = *secretOf[k];
            const std::size_t run = renderer.longestReadableRun(reading.page, k, secret.valueBegin,
                                                                secret.valueEnd, reading.regions);
            if (run <= 6)
                ++hidden;
            else
                readable += "\n  " + std::to_string(run) + " readable (" + secret.family +
                            "): " + secret.line + "\n    read: " + read;
        }
    }
    std::printf("%d px: %zu of %zu secrets in plain sight hidden\n", GetParam(), hidden,
                secrets.size());
    EXPECT_GE(hidden + secrets.size() / 6, secrets.size()) << readable;
}

INSTANTIATE_TEST_SUITE_P(DejaVuSansMono, RecognisedTerminalLines, ::testing::Values(13, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "px";
                         });

// The same reading in the looks a demo's terminals take beside DejaVu Sans Mono dark on light:
// xterm's own bitmap font (a plain `xterm`), and light on dark; with the most keys each look may
// leave readable, for the recogniser still misreads a few (xterm's font's "l", "W" and ":").
struct LookCase {
    TerminalLook look;
    std::size_t mostReadable = 0;
};

class RecognisedTerminalLooks : public ::testing::TestWithParam<LookCase> {
protected:
    static void SetUpTestSuite() { s_recognizer = std::make_unique<FrameTextRecognizer>(); }
    static void TearDownTestSuite() { s_recognizer.reset(); }
    static inline std::unique_ptr<FrameTextRecognizer> s_recognizer;
};

// The demo's keys and those a plain xterm's take showed readable (a token behind its variable,
// a database address's password, a key printed from a JSON file, a token option, a quoted key),
// each between innocent neighbours, then more innocent lines: no box touches an innocent line,
// no label loses a character, and all but a few keys keep no run of more than six characters
// readable.
TEST_P(RecognisedTerminalLooks, KeysAreHiddenAndInnocentLinesLeftAlone) {
    const TerminalRenderer renderer(GetParam().look);
    KeyMaker keys;
    std::vector<SecretLine> secrets = demoSecretLines(keys);
    std::string v = "glpat-" + keys.base64url(20);
    secrets.push_back(secretLine("demo", "$ export GITLAB_TOKEN=" + v, v, "GITLAB_TOKEN"));
    v = keys.password();
    secrets.push_back(
        secretLine("demo", "$ psql postgres://app:" + v + "@db.acme.test:5432/shop", v, ""));
    v = "AIza" + keys.base64url(35);
    secrets.push_back(secretLine("demo", "  \"apiKey\": \"" + v + "\",", v, "apiKey"));
    v = keys.base62(32);
    secrets.push_back(
        secretLine("demo", "$ ./deploy.sh --region eu-west-1 --token=" + v, v, "--token"));
    v = "rk_live_" + keys.base62(32);
    secrets.push_back(secretLine("demo", "const stripe = \"" + v + "\";", v, "stripe"));
    std::vector<std::string> lines;
    std::vector<const SecretLine*> secretOf;
    for (std::size_t k = 0; k < secrets.size(); ++k) {
        lines.push_back(secretNeighbours[k % secretNeighbours.size()]);
        secretOf.push_back(nullptr);
        lines.push_back(secrets[k].line);
        secretOf.push_back(&secrets[k]);
    }
    for (const char* line : {
             "$ git log --oneline -2",
             "9fceb02 The payment client retries a declined charge once",
             "commit 9fceb02d0ae598e95dc970b74767f19372d61af8",
             "Author: Ada Demo <ada@acme.test>",
             "drwxr-xr-x  2 demo demo  4096 Mar 22 10:14 src",
             "-rw-r--r--  1 demo demo  1873 Mar 22 10:14 README.md",
             "    def __init__(self, base_url: str) -> None:",
             "DB_HOST=db.staging.internal",
             "[20:14:03.482] INFO bridge: session opened on port 8443",
         }) {
        lines.emplace_back(line);
        secretOf.push_back(nullptr);
    }

    std::string readable;
    std::string labelsHidden;
    std::size_t readableCount = 0;
    std::size_t labelsHiddenCount = 0;
    for (const Reading& reading : readPages(*s_recognizer, renderer, lines)) {
        for (std::size_t k = reading.page.firstLine; k < reading.page.endLine; ++k) {
            const std::string read = readingOf(reading, k, renderer);
            const SecretLine* secret = secretOf[k];
            if (!secret) {
                EXPECT_FALSE(renderer.touched(reading.page, k, reading.regions))
                    << lines[k] << "\n  read: " << read;
                continue;
            }
            const std::size_t run = renderer.longestReadableRun(reading.page, k, secret->valueBegin,
                                                                secret->valueEnd, reading.regions);
            if (run > 6) {
                ++readableCount;
                readable += "\n  " + std::to_string(run) + " readable: " + secret->line +
                            "\n    read: " + read;
            }
            if (renderer.hiddenCharacters(reading.page, k, secret->labelBegin, secret->labelEnd,
                                          reading.regions) > 0) {
                ++labelsHiddenCount;
                labelsHidden += "\n  " + secret->line + "\n    read: " + read;
            }
        }
    }
    std::printf("%s: %zu of %zu keys readable\n", terminalLookName(GetParam().look).c_str(),
                readableCount, secrets.size());
    EXPECT_LE(readableCount, GetParam().mostReadable) << readable;
    // A box may reach a character into a label right before its value ("-p…").
    EXPECT_LE(labelsHiddenCount, 2u) << labelsHidden;
}

INSTANTIATE_TEST_SUITE_P(
    TerminalLooks, RecognisedTerminalLooks,
    ::testing::Values(
        LookCase{{13, 100, 1280, 720, 8, TerminalFont::xtermFixed}, 7},
        LookCase{{13, 100, 1280, 720, 8, TerminalFont::xtermFixed, TerminalColours::lightOnDark},
                 7},
        LookCase{
            {11, 100, 1280, 720, 8, TerminalFont::dejaVuSansMono, TerminalColours::lightOnDark}, 5},
        LookCase{
            {13, 100, 1280, 720, 8, TerminalFont::dejaVuSansMono, TerminalColours::lightOnDark}, 2},
        LookCase{
            {16, 100, 1280, 720, 8, TerminalFont::dejaVuSansMono, TerminalColours::lightOnDark},
            2}),
    [](const ::testing::TestParamInfo<LookCase>& info) {
        std::string name;
        for (const char c : terminalLookName(info.param.look))
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        return name;
    });

}  // namespace vexelo::recognised_terminal_lines_tests
