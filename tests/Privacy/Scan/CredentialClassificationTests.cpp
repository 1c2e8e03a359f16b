#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

namespace vexelo::credential_classification_tests {

using Analyzer = TimelineApiKeyAnalyzer;
using Kind = TimelineRedactionKind;

TEST(CredentialClassificationTests, ClassifierTable) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {"personal access token", "ghp_4fT9kQ2mZx7LpW3vR8nB5cY1dH6jK0sA", Kind::credential},
        {"secret key", "sk_live_9fQ2xT7mZp4LkW8vR3nB", Kind::credential},
        {"cloud access key id", "AKIA4QF7ZP2LMW8XR3TB", Kind::credential},
        {"random text of 20 characters", "q8Zr2LmX5tP0wK7nV3bY", Kind::credential},
        {"random text of 19 characters", "q8Zr2LmX5tP0wK7nV3b", std::nullopt},
        {"sign-in address", "https://auth.test/oauth/authorize?client=1", Kind::token},
        {"short sign-in address with spaces", "go to a.io/login", Kind::token},
        {"credential in the query", "https://api.test/v1/items?access_token=x81Zq", Kind::token},
        {"credential parameter without value", "https://api.test/v1/items?token=", std::nullopt},
        {"plain address", "https://docs.test/guides/getting-started/install", std::nullopt},
        {"absolute path", "/usr/local/lib/python3.11/site-packages", std::nullopt},
        {"relative path", "src/components/authTokenProvider9X", std::nullopt},
        {"home path", "~/.config/q8Zr2LmX5tP0wK7nV3bY", std::nullopt},
        {"plain word", "internationalization", std::nullopt},
        {"words with spaces", "Build finished in 2.4 seconds", std::nullopt},
        {"date inside random text", "q8Zr2LmX5-2024-05-12-tP0wK7nV3bY", std::nullopt},
        {"time stamp", "10:22:31.123q8Zr2LmX5tP0wK", std::nullopt},
        {"day month year", "12/05/2024q8Zr2LmX5tP0wK7", std::nullopt},
        {"environment variable name", "OPENAI_API_KEY_PRODUCTION_2", std::nullopt},
        {"name with one lower-case letter", "OPENAI_API_KEY_PRODUCTIOn_2", Kind::credential},
        {"documented sample key", "AKIAIOSFODNN7EXAMPLE", std::nullopt},
        {"placeholder in any case", "sk_test_PlaceHolder_q8Zr2LmX5", std::nullopt},
        {"elided value", "sk_live_9fQ2...mZp4LkW8vR3nB", std::nullopt},
        {"one character class", "abcdefghijklmnopqrstuvwxyz", std::nullopt},
        {"two classes, low entropy", "a1a1a1a1a1a1a1a1a1a1", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Analyzer::CredentialClassification> verdict =
            Analyzer::classifyCandidate(c.text);
        ASSERT_EQ(verdict.has_value(), c.kind.has_value()) << c.name;
        if (!verdict) continue;
        EXPECT_EQ(verdict->kind, *c.kind) << c.name;
        EXPECT_EQ(verdict->confidenceBoost, *c.kind == Kind::token ? 0.9 : 0.8) << c.name;
        EXPECT_EQ(verdict->summary, *c.kind == Kind::token ? "Sensitive authentication URL detected"
                                                           : "High-entropy secret value detected")
            << c.name;
    }
}

TEST(CredentialClassificationTests, BestCandidateTakesTheLongerThenTheMoreConfidentReading) {
    const auto best = [](std::vector<Analyzer::RecognizedTextCandidate> candidates) {
        return Analyzer::bestCandidate(candidates);
    };
    EXPECT_FALSE(best({{"  \n", 1.0f}, {"hello world", 0.9f}}));
    const auto longer = best({{"q8Zr2LmX5tP0wK7nV3bY", 0.9f}, {" q8Zr2LmX5tP0wK7nV3bYz\n", 0.4f}});
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->text, "q8Zr2LmX5tP0wK7nV3bYz");
    EXPECT_FLOAT_EQ(longer->confidence, 0.4f);
    const auto confident = best({{"q8Zr2LmX5tP0wK7nV3bY", 0.5f},
                                 {"q8Zr2LmX5tP0wK7nV3bZ", 0.7f},
                                 {"q8Zr2LmX5tP0wK7nV3bW", 0.7f}});
    ASSERT_TRUE(confident);
    EXPECT_EQ(confident->text, "q8Zr2LmX5tP0wK7nV3bZ");
}

// Lines that any coding demo shows on a terminal or in an editor: none holds a secret, although
// many of their words are long, mixed and random enough to pass the token rules on their own.
TEST(CredentialClassificationTests, InnocentLinesOfACodingDemoHoldNoSecret) {
    const char* lines[] = {
        "commit 9fceb02d0ae598e95dc970b74767f19372d61af8",
        "Merge: 1a2b3c4 5d6e7f8",
        "Merge branch 'feature/secret-scan-words' into main",
        "HEAD is now at 86a9ef2 The secret scan reads a recognised line word by word",
        "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945  build/vexelo.tar.gz",
        "da39a3ee5e6b4b0d3255bfef95601890afd80709  Vexelo/Privacy/Scan/SecretScanPlan.cpp",
        "[20:14:03.482] INFO bridge: session 3f2a9c4e-8b1d-4e5f-9a7c-2d6b8e1f0a3c opened",
        "trace_id=4bf92f3577b34da6a3ce929d0e0e4736 span_id=00f067aa0ba902b7 status=ok",
        "std::optional<CredentialCandidate> TimelineApiKeyAnalyzer::bestCandidateForLine(",
        "auto observations = TimelineApiKeyAnalyzer::clusterObservations(std::move(found));",
        "const auto key = std::make_pair(clip.trackID, clip.sourceStart);",
        "#include \"Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h\"",
        "./configure --enable-shared --enable-optimizations --with-openssl=/usr/local/ssl",
        "--with-pkgversion='Debian 12.2.0-14+deb12u1' --enable-languages=c,ada,c++,go",
        "payments-api-7d9f8b6c5d-x2k4q 1/1 Running 0 3d4h",
        "replicaset.apps/token-refresher-5c9d7f6b8d   3   3   3   12h",
        "tests/test_auth.py::TestLogin::test_token_refresh[expired-401] PASSED",
        "FAILED tests/test_keys.py::test_rotate_api_key_after_expiry - AssertionError",
        "Digest: sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
        "Status: Downloaded newer image for ghcr.io/acme/api-server:v1.4.2",
        "-rw-r--r-- 1 root root 4721896 Dec 31 10:02 libavcodec.so.59.37.100",
        "root 4242 0.3 1.2 1234567 98765 ? Sl 20:01 0:12 /usr/bin/python3 -m http.server",
        "pip install torch==2.1.0+cu118 --index-url https://download.pytorch.org/whl/cu118",
        "export KEYBOARD_LAYOUT=en_US.UTF-8",
        "max_tokens: 4096",
        "  token: ${{ secrets.GITHUB_TOKEN }}",
        "DB_PASSWORD=$(cat /run/secrets/db_password)",
        "api_key = os.environ[\"OPENAI_API_KEY\"]",
        "password: ********",
        "export OPENAI_API_KEY=your-api-key-here",
        "keyFile: config/keys/server2048.pem",
        "gpg: key 3AA5C34371567BD2: public key \"Release Signing\" imported",
        "Auth: OK (scopes=repo,read:org)",
        "ok 17 - TimelineApiKeyAnalyzerTests.ScrollWindowsNeedSimilarTextAndMovement",
    };
    for (const char* line : lines) EXPECT_FALSE(Analyzer::bestCandidate({{line, 0.9f}})) << line;
}

// A key behind a label, or of a known shape, inside a line with white space: the line stands for
// the words that hold it, and only their boxes are hidden.
TEST(CredentialClassificationTests, ASecretInsideALineStandsForItsWordsAlone) {
    struct Case {
        const char* name;
        std::string line;
        std::string secret;
        // The words that hold it, the last included.
        std::size_t first;
        std::size_t last;
    };
    const std::string key = "sk-proj-9fQ2xT7mZp4LkW8vR3nB";
    const std::string jwt =
        "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFU";
    const Case cases[] = {
        {"exported", "export OPENAI_API_KEY=" + key, key, 1, 1},
        {"label split with spaces, key cut at its dashes",
         "OPENAI API KEY=sk- proj -9fQ2xT7mZp4LkW8vR3nB", key, 2, 4},
        {"label cut at its underscore", "API_ KEY = q8Zr2LmX5tP0wK7nV3bY", "q8Zr2LmX5tP0wK7nV3bY",
         3, 3},
        {"label cut inside a word", "GITHUB_TO KEN=Zx81qLm0Pw2nRt5v", "Zx81qLm0Pw2nRt5v", 1, 1},
        {"password behind a colon", "DB_PASS WORD: hunter2024!", "hunter2024!", 2, 2},
        {"quoted in JSON", "  \"client_secret\": \"q8Zr2LmX5tP0wK7n\",", "q8Zr2LmX5tP0wK7n", 1, 1},
        {"bearer token", "curl -H \"Authorization: Bearer " + jwt + "\" https://api.test/v1", jwt,
         4, 4},
        {"personal access token", "token ghp_4fT9kQ2mZx7LpW3vR8nB5cY1dH6jK0sA expires in 30 days",
         "ghp_4fT9kQ2mZx7LpW3vR8nB5cY1dH6jK0sA", 1, 1},
        {"cloud access key id", "aws configure set aws_access_key_id AKIA4QF7ZP2LMW8XR3TB",
         "AKIA4QF7ZP2LMW8XR3TB", 4, 4},
        {"chat bot token", "Using xoxb-2048-4096-q8Zr2LmX5tP0wK7nV3bY for the bot",
         "xoxb-2048-4096-q8Zr2LmX5tP0wK7nV3bY", 1, 1},
    };
    for (const Case& c : cases) {
        // Word k lies at x = 0.05 k.
        std::vector<TimelineNormalizedRect> boxes;
        std::size_t words = 0;
        bool inWord = false;
        for (const char ch : c.line) {
            if (ch != ' ' && !inWord) ++words;
            inWord = ch != ' ';
        }
        for (std::size_t k = 0; k < words; ++k) boxes.push_back({0.05 * k, 0.5, 0.04, 0.03});
        const auto found = Analyzer::bestCandidate({{c.line, 0.8f, boxes}});
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->text, c.secret) << c.name;
        EXPECT_EQ(found->classification.kind, Kind::credential) << c.name;
        ASSERT_TRUE(found->box) << c.name;
        EXPECT_NEAR(found->box->x, 0.05 * c.first, 1e-9) << c.name;
        EXPECT_NEAR(found->box->x + found->box->width, 0.05 * c.last + 0.04, 1e-9) << c.name;
        // Without word boxes the line's own box stands.
        const auto unboxed = Analyzer::bestCandidate({{c.line, 0.8f}});
        ASSERT_TRUE(unboxed) << c.name;
        EXPECT_FALSE(unboxed->box) << c.name;
    }

    // Two keys on one line: both are hidden, and what lies between them.
    const auto both =
        Analyzer::bestCandidate({{"AWS_ACCESS_KEY_ID=AKIA4QF7ZP2LMW8XR3TB "
                                  "AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/q8Zr2",
                                  0.8f,
                                  {{0.1, 0.5, 0.3, 0.03}, {0.45, 0.5, 0.4, 0.03}}}});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->text, "AKIA4QF7ZP2LMW8XR3TB wJalrXUtnFEMI/K7MDENG/q8Zr2");
    ASSERT_TRUE(both->box);
    EXPECT_NEAR(both->box->x, 0.1, 1e-9);
    EXPECT_NEAR(both->box->width, 0.75, 1e-9);

    // The observation is placed on the key's word, not on the line.
    const std::vector<Analyzer::RecognizedTextLine> lines = {
        {{0.1, 0.5, 0.6, 0.03},
         {{"export OPENAI_API_KEY=" + key,
           0.9f,
           {{0.1, 0.5, 0.1, 0.03}, {0.22, 0.5, 0.48, 0.03}}}}}};
    const Analyzer::FrameRecognition recognition = Analyzer::observeLines(lines, 1.0);
    ASSERT_EQ(recognition.observations.size(), 1u);
    const Analyzer::DetectedMatch& match = recognition.observations[0].match;
    EXPECT_EQ(match.canonicalText, key);
    EXPECT_NEAR(match.region.x, 0.21, 1e-9);
    EXPECT_NEAR(match.region.width, 0.50, 1e-9);
}

TEST(CredentialClassificationTests, ObservedLinesCarryPlaceConfidenceAndAMaskedLogLine) {
    const std::string key = "q8Zr2LmX5tP0wK7nV3bY";
    const std::vector<Analyzer::RecognizedTextLine> lines = {
        {{0.1, 0.8, 0.4, 0.03}, {{"Deploy log for staging", 0.95f}}},
        {{0.005, 0.5, 0.3, 0.001}, {{key, 0.5f}}},
        {{0.2, 0.96, 0.5, 0.04}, {{"see auth.test/login ?code=1", 1.0f}}},
    };
    const Analyzer::FrameRecognition recognition = Analyzer::observeLines(lines, 2.5);
    ASSERT_EQ(recognition.observations.size(), 2u);

    const Analyzer::CredentialObservation& secret = recognition.observations[0];
    EXPECT_EQ(secret.time, 2.5);
    EXPECT_EQ(secret.match.kind, Kind::credential);
    EXPECT_EQ(secret.match.start, 2.5);
    EXPECT_EQ(secret.match.sampleTime, 2.5);
    EXPECT_NEAR(secret.match.confidence, 0.4, 1e-6);
    EXPECT_EQ(secret.match.canonicalText, key);
    EXPECT_EQ(secret.match.preview, "q8Zr...V3bY");
    EXPECT_EQ(secret.match.region.x, 0.0);
    EXPECT_NEAR(secret.match.region.height, 0.02, 1e-12);

    const Analyzer::CredentialObservation& address = recognition.observations[1];
    EXPECT_EQ(address.match.kind, Kind::token);
    EXPECT_NEAR(address.match.confidence, 0.9, 1e-6);
    EXPECT_EQ(address.match.canonicalText, "seeauth.test/login?code=1");
    EXPECT_EQ(address.match.region.y, 0.0);

    EXPECT_EQ(recognition.logLine.rfind("frame hit t=2.500 rawObs=3 credMatches=2 len=25", 0), 0u)
        << recognition.logLine;
    EXPECT_EQ(recognition.logLine.find(key), std::string::npos);

    EXPECT_EQ(Analyzer::observeLines({lines[0]}, 1.0).logLine,
              "frame miss t=1.000 rawObs=1 credMatches=0");
}

}  // namespace vexelo::credential_classification_tests
