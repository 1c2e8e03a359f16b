// How often the secret scan's line classifier fires, on lines as the recogniser would read them
// off a screen (one reading per line): the share of innocent lines it takes for a secret (source
// code, terminal output), and the share of secret lines it catches and covers (random keys
// behind labels, labels the recogniser split with a space, known key shapes, tokens alone on a
// line). The keys are made up here from a fixed seed; none is real.
//
//     SecretLineRatesBench [--show N] [--each] file...   hits over every non-blank line of the
//                                                         files ("-" reads file names from stdin)
//     SecretLineRatesBench --positives [--show N]        catches over generated secret lines

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

using namespace vexelo;

namespace {

using Analyzer = TimelineApiKeyAnalyzer;

std::optional<Analyzer::CredentialCandidate> verdictOn(const std::string& line) {
    return Analyzer::bestCandidate({{line, 0.9f}});
}

std::string unspaced(const std::string& text) {
    std::string kept;
    for (const char c : text)
        if (c != ' ' && c != '\t') kept += c;
    return kept;
}

struct Tally {
    std::size_t lines = 0;
    std::size_t hits = 0;
    // Hits of the rule on the whole line (no white space, or a sign-in address).
    std::size_t wholeLineHits = 0;
    double percent() const { return lines ? 100.0 * hits / lines : 0; }
};

bool classifiesWhole(const std::string& line) {
    std::size_t from = line.find_first_not_of(" \t\r\n");
    std::size_t to = line.find_last_not_of(" \t\r\n");
    return from != std::string::npos &&
           Analyzer::classifyCandidate(std::string_view(line).substr(from, to - from + 1));
}

int innocentRates(const std::vector<std::string>& files, int show, bool each) {
    Tally all;
    int shown = 0;
    for (const std::string& file : files) {
        std::ifstream in(file);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            continue;
        }
        Tally tally;
        std::string line;
        while (std::getline(in, line)) {
            if (unspaced(line).empty()) continue;
            ++tally.lines;
            if (!verdictOn(line)) continue;
            ++tally.hits;
            if (classifiesWhole(line)) ++tally.wholeLineHits;
            if (shown < show) {
                ++shown;
                std::printf("  hit: %s\n", line.c_str());
            }
        }
        if (each)
            std::printf("%6.2f %%  %zu of %zu  %s\n", tally.percent(), tally.hits, tally.lines,
                        file.c_str());
        all.lines += tally.lines;
        all.hits += tally.hits;
        all.wholeLineHits += tally.wholeLineHits;
    }
    std::printf(
        "innocent lines taken for a secret: %zu of %zu (%.2f %%) in %zu files; %zu of "
        "them whole lines, %zu for words inside a line\n",
        all.hits, all.lines, all.percent(), files.size(), all.wholeLineHits,
        all.hits - all.wholeLineHits);
    return 0;
}

class KeyMaker {
public:
    std::string of(std::string_view alphabet, int length) {
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        std::string key;
        for (int k = 0; k < length; ++k) key += alphabet[pick(m_random)];
        return key;
    }
    std::string base62(int length) { return of(alnum, length); }
    std::string upperDigits(int length) { return of("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", length); }
    std::string hex(int length) { return of("0123456789abcdef", length); }
    std::string base64(int length) {
        return of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", length) +
               "==";
    }
    std::string base64url(int length) {
        return of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", length);
    }
    std::string password() {
        return of("ABCDEFGHJKLMNPQRSTUVWXYZ", 1) + of("abcdefghijkmnopqrstuvwxyz", 5) +
               of("0123456789", 3) + of("!@#%^&*", 1) + of("abcdefghijkmnopqrstuvwxyz", 3);
    }
    std::string jwt() {
        return "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ" + base64url(40) + "." + base64url(43);
    }
    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random);
    }

private:
    static constexpr std::string_view alnum =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 m_random{20261231};
};

struct SecretLine {
    std::string family;
    std::string line;
    // What must be hidden, white space left out.
    std::string value;
};

std::vector<SecretLine> secretLines() {
    KeyMaker keys;
    std::vector<SecretLine> lines;
    const char* names[] = {
        "OPENAI_API_KEY",    "STRIPE_SECRET_KEY",  "GITHUB_TOKEN",    "AWS_SECRET_ACCESS_KEY",
        "DATABASE_PASSWORD", "PGPASSWORD",         "api_key",         "apiKey",
        "client_secret",     "auth_token",         "SLACK_BOT_TOKEN", "DB_PASSWD",
        "ADMIN_PWD",         "GOOGLE_CREDENTIALS", "SECRET_KEY_BASE", "accessToken"};
    for (int round = 0; round < 25; ++round) {
        for (const char* name : names) {
            std::string value;
            switch (keys.below(5)) {
                case 0:
                    value = keys.base62(20 + static_cast<int>(keys.below(21)));
                    break;
                case 1:
                    value = keys.hex(keys.below(2) ? 32 : 40);
                    break;
                case 2:
                    value = keys.base64(30);
                    break;
                case 3:
                    value = keys.password();
                    break;
                default:
                    value = "sk-proj-" + keys.base62(32);
                    break;
            }
            const std::string n = name;
            const std::string forms[] = {
                "export " + n + "=" + value,
                n + "=" + value,
                n + ": " + value,
                "  \"" + n + "\": \"" + value + "\",",
                "const " + n + " = \"" + value + "\";",
                "  " + n + ": '" + value + "'",
            };
            lines.push_back({"labelled", forms[keys.below(6)], value});
        }
    }
    // Labels and keys as the recogniser splits them on a terminal: a space where the underscore
    // was or inside a name, the key cut at its dashes.
    for (int round = 0; round < 100; ++round) {
        const std::string key = keys.base62(24);
        switch (round % 6) {
            case 0:
                lines.push_back({"split", "API_ KEY = " + key, key});
                break;
            case 1:
                lines.push_back({"split", "OPENAI API KEY=sk- proj -" + key, "sk-proj-" + key});
                break;
            case 2:
                lines.push_back({"split", "GITHUB_TO KEN=" + key, key});
                break;
            case 3:
                lines.push_back({"split", "export SECRET _KEY: " + key, key});
                break;
            case 4:
                lines.push_back({"split", "DB_PASS WORD = " + key, key});
                break;
            default:
                lines.push_back({"split", "$ export AUTH_TOKEN =" + key, key});
                break;
        }
    }
    // Known shapes, without a label, inside a line.
    for (int round = 0; round < 40; ++round) {
        const std::string shapes[] = {
            "sk-proj-" + keys.base62(40),
            "sk-ant-api03-" + keys.base64url(60),
            "sk_live_" + keys.base62(24),
            "ghp_" + keys.base62(36),
            "github_pat_11" + keys.upperDigits(20) + "_" + keys.base62(59),
            "xoxb-" + std::to_string(1000000000 + keys.below(999999999)) + "-" +
                std::to_string(1000000000 + keys.below(999999999)) + "-" + keys.base62(24),
            "AKIA" + keys.upperDigits(16),
            "AIza" + keys.base64url(35),
            "glpat-" + keys.base64url(20),
            keys.jwt(),
        };
        for (const std::string& shape : shapes) {
            const std::string forms[] = {
                "curl -H \"Authorization: Bearer " + shape + "\" https://api.test/v1/models",
                "token " + shape + " expires in 30 days",
                "$ gh auth login --with-token " + shape,
                "Using " + shape + " for CI",
            };
            lines.push_back({"shape", forms[keys.below(4)], shape});
        }
    }
    // A key alone on a line.
    for (int round = 0; round < 100; ++round) {
        const std::string key =
            round % 2 ? keys.base62(20 + static_cast<int>(keys.below(30))) : keys.base64(40);
        lines.push_back({"alone", key, key});
    }
    return lines;
}

int positiveRates(int show) {
    struct Family {
        std::string name;
        std::size_t lines = 0;
        std::size_t flagged = 0;
        std::size_t covered = 0;
    };
    std::vector<Family> families;
    int shown = 0;
    for (const SecretLine& secret : secretLines()) {
        auto family = std::find_if(families.begin(), families.end(),
                                   [&](const Family& f) { return f.name == secret.family; });
        if (family == families.end()) {
            families.push_back({secret.family});
            family = families.end() - 1;
        }
        ++family->lines;
        const std::optional<Analyzer::CredentialCandidate> verdict = verdictOn(secret.line);
        if (!verdict) {
            if (shown++ < show) std::printf("  missed: %s\n", secret.line.c_str());
            continue;
        }
        ++family->flagged;
        // The chosen reading holds the whole value: what its box hides.
        if (unspaced(verdict->text).find(secret.value) != std::string::npos) ++family->covered;
    }
    Family all{"all"};
    for (const Family& f : families) {
        std::printf("%-9s %4zu lines  flagged %6.2f %%  value covered %6.2f %%\n", f.name.c_str(),
                    f.lines, 100.0 * f.flagged / f.lines, 100.0 * f.covered / f.lines);
        all.lines += f.lines;
        all.flagged += f.flagged;
        all.covered += f.covered;
    }
    std::printf(
        "secret lines caught: %zu of %zu (%.2f %%), whole value in the reading %zu "
        "(%.2f %%)\n",
        all.flagged, all.lines, 100.0 * all.flagged / all.lines, all.covered,
        100.0 * all.covered / all.lines);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool positives = false;
    bool each = false;
    int show = 0;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--positives") {
            positives = true;
        } else if (argument == "--each") {
            each = true;
        } else if (argument == "--show" && k + 1 < argc) {
            show = std::atoi(argv[++k]);
        } else if (argument == "-") {
            std::string name;
            while (std::getline(std::cin, name))
                if (!name.empty()) files.push_back(name);
        } else {
            files.push_back(argument);
        }
    }
    if (positives) return positiveRates(show);
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--show N] [--each] file... | --positives [--show N]\n",
                     argv[0]);
        return 2;
    }
    return innocentRates(files, show, each);
}
