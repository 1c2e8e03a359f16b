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

    // A key behind its variable's name, as OCR read it off a terminal (spaces in place of the
    // underscores and inside the key): its longest word that classifies stands for the line.
    const auto labelled = best({{"OPENAI API KEY=sk- proj -9fQ2xT7mZp4LkW8vR3nB", 0.8f}});
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->text, "-9fQ2xT7mZp4LkW8vR3nB");
    EXPECT_EQ(labelled->classification.kind, Kind::credential);
    const auto exported = best({{"export OPENAI_API_KEY=sk-proj-9fQ2xT7mZp4LkW8vR3nB", 0.8f}});
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->text, "OPENAI_API_KEY=sk-proj-9fQ2xT7mZp4LkW8vR3nB");
    EXPECT_FALSE(best({{"Build finished in 2.4 seconds at /usr/local/lib/python3.11", 0.9f}}));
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
