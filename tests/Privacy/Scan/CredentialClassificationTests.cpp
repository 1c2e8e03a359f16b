#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "Vexelo/Privacy/Scan/SecretRuleTables.h"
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

// Lines that any coding demo shows on a terminal or in an editor, several as the recogniser read
// them off a terminal in DejaVu Sans Mono (underscores as spaces, "=" as "-", pieces of a row cut
// off, misread characters): none holds a secret, although many of their words are long, mixed and
// random enough to pass the token rules on their own.
TEST(CredentialClassificationTests, InnocentLinesOfACodingDemoHoldNoSecret) {
    const char* lines[] = {
        "commit 9fceb02d0ae598e95dc970b74767f19372d61af8",
        "commit_ed2fcf7e7519f3fd0fcbaa309d0a2d6fec2e002c",
        "commit_F3fcf76dd9551927da2791364ed52#b8313e109b",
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
        "JImage0perations/Image0perationsInternal",
        "tests/Agent/EditPlans/EditOutcomeWarningsTests.cpp | 88 +++",
        "./configure --enable-shared --enable-optimizations --with-openssl=/usr/local/ssl",
        "--with-pkgversion='Debian 12.2.0-14+deb12u1' --enable-languages=c,ada,c++,go",
        "payments-api-7d9f8b6c5d-x2k4q 1/1 Running 0 3d4h",
        "replicaset.apps/token-refresher-5c9d7f6b8d   3   3   3   12h",
        "tests/test_auth.py::TestLogin::test_token_refresh[expired-401] PASSED",
        "FAILED tests/test_keys.py::test_rotate_api_key_after_expiry - AssertionError",
        "Digest: sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
        "Status: Downloaded newer image for ghcr.io/acme/api-server:v1.4.2",
        "-rw-r--r-- 1 root root 4721896 Dec 31 10:02 libavcodec.so.59.37.100",
        "LibEGL_mesa.so.0.0.0",
        "Libgrpc++_unsecure.so.1.51.1",
        "dz_sample_token. so .20220623.0.0",
        "ty/unity_1_cxx.cxx.0",
        "19.0.0-dfsg-11+deb12u9",
        "disable-some-tests-on-32bit-platforms.",
        "2025-06-24 status half-installed xauth:amd64 1:1.1.2-1",
        "root 4242 0.3 1.2 1234567 98765 ? Sl 20:01 0:12 /usr/bin/python3 -m http.server",
        "pip install torch==2.1.0+cu118 --index-url https://download.pytorch.org/whl/cu118",
        "$ mkdir -p build/x86_64-linux-gnu && patch -p1 -i fix2.diff",
        "$ ssh -p 2222 deploy@bastion.acme.test",
        "$ docker run -p 8080:80 nginx:1.25",
        "gcc -pthread -pedantic -O2 -o main main.c",
        "passwd: password updated successfully",
        "Password for 'https://github.com':",
        "Key: value pairs in 2 maps are sorted",
        "export KEYBOARD_LAYOUT=en_US.UTF-8",
        "max_tokens: 4096",
        "  token: ${{ secrets.GITHUB_TOKEN }}",
        "DB_PASSWORD=$(cat /run/secrets/db_password)",
        "SECRET=$(openssl rand -hex 32)",
        "api_key = os.environ[\"OPENAI_API_KEY\"]",
        "const apiKey = process.env.API_KEY || \"\";",
        "password: ********",
        "export OPENAI_API_KEY=your-api-key-here",
        "keyFile: config/keys/server2048.pem",
        "monkey: banana2024x",
        "gpg: key 3AA5C34371567BD2: public key \"Release Signing\" imported",
        "Auth: OK (scopes=repo,read:org)",
        "ok 17 - TimelineApiKeyAnalyzerTests.ScrollWindowsNeedSimilarTextAndMovement",
        // A desktop session's environment, and a project's innocent settings.
        "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games",
        "XDG_SESSION_TYPE=x11",
        "DESKTOP_SESSION=openbox",
        "XDG_RUNTIME_DIR=/run/user/1000",
        "XDG_DATA_DIRS=/usr/share/openbox:/usr/local/share:/usr/share",
        "SSH_AUTH_SOCK=/tmp/ssh-8ZUMTo6R45MB/agent.6852",
        "XAUTHORITY=/home/demo/.Xauthority",
        "PWD=/home/demo/projects/acme-api",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/"
        "dbus-HrdzgOa0w7,guid=6afa4577294600a7bf053b8d6b371403",
        "LS_COLORS=rs=0:di=01;34:ln=01;36:mh=00:pi=40;33:so=01;35:do=01;35:bd=40;33;01",
        "-rmvb=01;35:*.flc=01;35",
        "wucf-dist=00;90:*.ucf-new=00;90:",
        "XTERM_VERSION=XTerm(379)",
        "INVOCATION_ID=0b5d6f9e3c3e4d8a9a6f1c2b3d4e5f60",
        "GIT_COMMIT=9fceb02d0ae598e95dc970b74767f19372d61af8",
        "DB_HOST=db.staging.internal",
        "REDIS_URL=redis://cache.staging.internal:6379/0",
        "S3_BUCKET=acme-staging-uploads-eu-west-1",
        "KEY_PREFIX-uploads/2024",
        "TOKEN TTL_SECONDS=3600",
        "SECRET_NAME=acme/staging/db-credentials",
        // Identifiers alone: a commit (also as the recogniser read it), a UUID, a boot id, a
        // digest, a container's id, a key's id and fingerprint, a package's integrity.
        "9fceb02d0ae598e95dc970b74767f19372d61af8",
        "9fcebo2d0ae598e95dc970b74767F19372d61ats",
        "3f2a9c4e-8b1d-4e5f-9a7c-2d6b8e1f0a3c",
        "7e4b1c9a-2d6f-48e3-b5a0-9c1f7d3e6b24",
        "sha256:3e8a1c7b9f0d4e2a6b5c8d1f7e3a9b0c2d4f6e8a1b3c5d7e9f0a2b4c6d8e0f1a",
        "4f2d9e7c1b8a5f3d0e6c9b2a7f4d1e8c5b3a0f7d4e1c8b5a2f9d6e3c0b7a4f1d",
        "42B317FD4BA89E7A3AA5C34371567BD2",
        "GPG_KEY_ID=3AA5C34371567BD2",
        "export GPG_KEY_ID=3AA5C34371567BD2",
        "SIGNING_KEY_FINGERPRINT=42B317FD4BA89E7A3AA5C34371567BD2A1B2C3D4",
        "gpg:                using RSA key 42B317FD4BA89E7A3AA5C34371567BD2A1B2C3D4",
        "sha512-v2kDEe57lecTulaDIuNTPy3Ry4gLGJ6Z1O3vE1krgXZNrsQ+"
        "LFTGHVxVjcXPs17LhbZVGedAJv8XZ1tvj5FvSg==",
        "KMS_KEY_ID=arn:aws:kms:eu-west-1:123456789012:key/1b2c3d4e-5f60-4718-92a3-b4c5d6e7f809",
        // "-p" of programs whose "-p" is no password, and mysql's "-p" apart, which asks.
        "$ mkdir -p release2024q1",
        "$ docker compose -p shop2024 up -d",
        "$ cp -p config/defaults.toml release2024q1/",
        "$ npx -p typescript@5.4 tsc --version",
        "$ mysql -h 127.0.0.1 -P 3307 -u app -p acme",
        "mysql -proxy 6446/tcp # MySQL Proxy",
        // Words of passwords that are none: messages, prompts, types, references, settings.
        "passwd: password updated successfully",
        "[sudo] password for dev:",
        "psql: error: FATAL:  password authentication failed for user \"app\"",
        "  password: z.string().min(12),",
        "def login(username: str, password: str) -> str:",
        "  password: string;",
        "    connect(host=host, password=password)",
        "    password: ${DB_PASSWORD}",
        "PASSWORD_MIN_LENGTH=12",
        "PASSWORD MIN_LENGTH=12",
        "  \"password\": \"must be at least 12 characters\",",
        "read -s -p \"Password: \" PASSWORD",
        "PWD=/home/demo",
        "PASS: test_login",
        "cookie: theme=dark; lang=en",
        "  - Token: gho_************************************",
        "access key  +*#+###+#4+*#4#+702M shared-credentials-file",
        "212 | const auto key = key0f (observation);",
        // A sign-in page's bare address, and a page about sign-in.
        "$ curl -sI https://acme.test/login",
        "https://docs.docker.com/engine/reference/commandline/login/#credential-stores",
        // Names of programs and files, as a listing shows them.
        "x86_64-Linux-gnu-addr2line",
        "cpan5.36-x86_64-Linux-gnu",
    };
    for (const char* line : lines) EXPECT_FALSE(Analyzer::bestCandidate({{line, 0.9f}})) << line;
}

// The secret a line alone holds, as the word rules find it; empty for none.
std::string secretOf(const std::string& line) {
    std::string text;
    for (const Analyzer::SecretWords& secret : Analyzer::secretWords([&] {
             std::vector<std::string> words;
             std::string word;
             for (const char c : line + ' ') {
                 if (c != ' ') {
                     word += c;
                 } else if (!word.empty()) {
                     words.push_back(word);
                     word.clear();
                 }
             }
             return words;
         }()))
        text += secret.text;
    return text;
}

// Every known service's key is found in a sentence at its shortest length and not one character
// short, nor one longer than a length the service fixes; the rows' alphabets hold.
TEST(CredentialClassificationTests, EveryKnownKeyShapeIsFoundAtItsLengthsAndNoOther) {
    std::mt19937 random(20240312);
    const auto bodyOf = [&](const secret_rules::KeyShape& shape, std::size_t length) {
        std::string_view alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        if (shape.alphabet == secret_rules::KeyAlphabet::upperCaseAndDigits)
            alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
        else if (shape.alphabet == secret_rules::KeyAlphabet::lowerCaseAndDigits)
            alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
        else if (shape.alphabet == secret_rules::KeyAlphabet::hexadecimal)
            alphabet = "0123456789abcdef";
        std::string body = "7";
        while (body.size() < length) body += alphabet[random() % alphabet.size()];
        return body;
    };
    std::size_t checked = 0;
    for (const secret_rules::KeyShape& shape : secret_rules::keyShapes) {
        // Shapes whose parts have lengths of their own, and the web token's three parts, are
        // rows of the table above.
        if (!shape.bodyPattern.empty() || shape.prefix == "eyJ") continue;
        const std::string prefix(shape.prefix);
        const std::string key = prefix + bodyOf(shape, shape.shortest);
        EXPECT_EQ(secretOf("Using " + key + " for CI"), key) << prefix;
        EXPECT_EQ(secretOf("Using " + key + "; done"), key) << prefix;
        // A shorter prefix that starts this one takes a body of its own.
        const bool startsAnother =
            std::any_of(secret_rules::keyShapes.begin(), secret_rules::keyShapes.end(),
                        [&](const secret_rules::KeyShape& other) {
                            return other.prefix.size() < shape.prefix.size() &&
                                   shape.prefix.starts_with(other.prefix);
                        });
        if (!startsAnother)
            EXPECT_EQ(secretOf("Using " + key.substr(0, key.size() - 1) + "; done"), "") << prefix;
        // A run longer than a length the service fixes is another token.
        if (shape.longest != std::string::npos && shape.longest - shape.shortest <= 4)
            EXPECT_EQ(secretOf("Using " + prefix + bodyOf(shape, shape.longest + 1) + "; done"), "")
                << prefix;
        ++checked;
    }
    EXPECT_GT(checked, 80u);
}

// A program's password option hides its argument, written the way the program takes it; the
// same option of any other program, or apart where the program takes it only together, hides
// nothing.
TEST(CredentialClassificationTests, APasswordOptionIsOneOnlyForTheProgramsThatTakeOneThere) {
    for (const secret_rules::PasswordOption& row : secret_rules::passwordOptions) {
        const std::string command = "$ sudo /usr/bin/" + std::string(row.program) +
                                    (row.subcommand.empty() ? "" : " ") +
                                    std::string(row.subcommand) + " -u deploy ";
        const std::string option(row.option);
        EXPECT_EQ(secretOf(command + option + "Lantern42 acme"), "Lantern42") << row.program;
        EXPECT_EQ(secretOf(command + option + " Lantern42 acme"),
                  row.value == secret_rules::OptionValue::attachedOrNext ? "Lantern42" : "")
            << row.program;
        EXPECT_EQ(secretOf("$ mkdir " + option + "Lantern42 && tool " + option + " Lantern42"), "")
            << row.program;
        if (!row.subcommand.empty())
            EXPECT_EQ(
                secretOf("$ " + std::string(row.program) + " compose " + option + " Lantern42 up"),
                "")
                << row.program;
    }
}

// An identifier's shape hides nothing alone on its line or after a name that is no secret's, and
// stays a secret after a secret's label.
TEST(CredentialClassificationTests, IdentifiersAloneAreReadableAndSecretsBehindASecretsLabel) {
    for (const secret_rules::IdentifierShape& shape : secret_rules::identifierShapes) {
        std::string body;
        std::mt19937 random(static_cast<unsigned>(shape.shortest));
        const std::string_view alphabet =
            shape.body == secret_rules::IdentifierBody::hexadecimal
                ? "0123456789abcdef"
                : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        while (body.size() < std::max<std::size_t>(shape.shortest, 40))
            body += alphabet[random() % alphabet.size()];
        const std::string value = std::string(shape.prefix) + body;
        for (const std::string& line : {value, "BUILD_CACHE=" + value})
            EXPECT_FALSE(Analyzer::bestCandidate({{line, 0.9f}})) << line;
        // A value of a secret's label is the secret, whatever its shape.
        const auto found = Analyzer::bestCandidate({{"API_SECRET=" + body, 0.9f}});
        ASSERT_TRUE(found) << body;
        EXPECT_EQ(found->text, body);
    }
}

// A line's reading with one box per character (white space left out) at 0.01 apart.
Analyzer::RecognizedTextCandidate readingWithCharacterBoxes(const std::string& text) {
    Analyzer::RecognizedTextCandidate reading{text, 0.8f, {}, {}};
    std::size_t k = 0;
    for (const char c : text)
        if (c != ' ')
            reading.characterBoxes.push_back({0.01 * static_cast<double>(k++), 0.5, 0.008, 0.03});
    return reading;
}

// What a secret is, in the readings the recogniser gives: after a label (also cut at a space,
// its "=" read as "-" or lost) every piece to the line's end or its closing quote; after
// "password" or "-p" the next argument; a known key also with a space in its prefix; a web
// address's password; a `NAME=value` line's value. Its box lies on its characters alone, never
// on the label.
TEST(CredentialClassificationTests, ASecretIsItsValueAsTheRecogniserReadsItAndItsBoxLiesOnIt) {
    struct Case {
        std::string line;
        std::string secret;
        // Where the secret starts in the line, and the characters it ends with there.
        std::size_t at;
        std::string endsWith;
    };
    const std::string key = "sk-proj-9fQ2xT7mZp4LkW8vR3nB";
    const std::string jwt =
        "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFU";
    const Case cases[] = {
        {"export PAYMENTS SECRET KEY=sk_ live 9Rt2xT7mZp4LkW8vR3nBq8Zr",
         "sk_live9Rt2xT7mZp4LkW8vR3nBq8Zr", 27, "q8Zr"},
        {"OPENAI_API_KEY = sk-proj- Zx81qLm0Pw2nRt5vQ8s Rt5vKm2Lq9Xz",
         "sk-proj-Zx81qLm0Pw2nRt5vQ8sRt5vKm2Lq9Xz", 17, "q9Xz"},
        {"API_ KEY: q8Zr2L mX5tP0wK7nV3bY", "q8Zr2LmX5tP0wK7nV3bY", 10, "V3bY"},
        {"DB_PASS WORD = hunter2024!", "hunter2024!", 15, "24!"},
        {"GITHUB_TO KEN=Zx81qLm0Pw2nRt5v", "Zx81qLm0Pw2nRt5v", 14, "Rt5v"},
        {"export OPENAI_API_KEY=" + key, key, 22, "R3nB"},
        {"GITHUB_TOKEN=ghp_4fT9kQ2mZx7LpW3vR8nB5cY1dH6jK0sA",
         "ghp_4fT9kQ2mZx7LpW3vR8nB5cY1dH6jK0sA", 13, "K0sA"},
        {"GITHUB_TOKEN-8727cfd651e24f7e5bfd208c6ad4a926", "8727cfd651e24f7e5bfd208c6ad4a926", 13,
         "a926"},
        {"const PGPASSWORD 1c88d23e75b865e0952db5ded0255311f627dbd4\" ;",
         "1c88d23e75b865e0952db5ded0255311f627dbd4", 17, "dbd4"},
        {"RELEASE SIGNING_TOKEN=75YjP70MSVZDLgAMABF2 ji pc) LcJTZn6yEPZ05",
         "75YjP70MSVZDLgAMABF2jipcLcJTZn6yEPZ05", 22, "PZ05"},
        {"\"client_secret\": \"q8Zr2LmX5tP0wK7n\",", "q8Zr2LmX5tP0wK7n", 18, "wK7n"},
        {"\xe2\x80\x9c"
         "client_secret\": \"KnRTEW9zjjD6Ki9eTOFOXtLd6050r5S2\",",
         "KnRTEW9zjjD6Ki9eTOFOXtLd6050r5S2", 20, "r5S2"},
        {"//registry.npmjs.org/:_authToken=npm_sG7xkBLiFhgp3Eu4fUhy2YmSDGORATVLLPI",
         "npm_sG7xkBLiFhgp3Eu4fUhy2YmSDGORATVLLPI", 33, "LLPI"},
        {"curl -H \"Authorization: Bearer " + jwt + "\" https://api.test/v1", jwt, 31, "PlFU"},
        {"machine api.acme.test login deploy password iV5R1mWiYRBOcDo3Im45", "iV5R1mWiYRBOcDo3Im45",
         44, "Im45"},
        {"$ mysql -u deploy -pKzkhvm064!pia acme_production", "Kzkhvm064!pia", 20, "!pia"},
        {"$ ./deploy.sh --password Cevggd145%pwp --yes", "Cevggd145%pwp", 25, "%pwp"},
        {"$ docker login -u deploy -p dckr_pat_2nn81Qu2B0BbfbErJEChUwiSU9 registry.acme.test",
         "dckr_pat_2nn81Qu2B0BbfbErJEChUwiSU9", 28, "iSU9"},
        {"token gh p_3KeSkv8R3a4pKkiCodgwQW1ouu5YXj9nnv8u expires in 30 days",
         "ghp_3KeSkv8R3a4pKkiCodgwQW1ouu5YXj9nnv8u", 6, "nv8u"},
        {"Access key AKIA 4QF7 ZP2L MW8X R3TB is active", "AKIA4QF7ZP2LMW8XR3TB", 11, "R3TB"},
        {"export STRIPE_KEY=sk live 9Rt2xT7mZp4LkW8vR3nBq8Zr", "sklive9Rt2xT7mZp4LkW8vR3nBq8Zr", 18,
         "q8Zr"},
        {"token AlzaYSyUJotdjxWc5KBQ32s17V-6zshNJTGstoU expires in 30 days",
         "AIzaYSyUJotdjxWc5KBQ32s17V-6zshNJTGstoU", 6, "stoU"},
        {"Using xoxb-2048-4096-q8Zr2LmX5tP0wK7nV3bY for the bot",
         "xoxb-2048-4096-q8Zr2LmX5tP0wK7nV3bY", 6, "V3bY"},
        {"DATABASE_URL=postgres://app:Lbmgnk348~xvj@db.acme.test:5432/acme", "Lbmgnk348~xvj", 28,
         "~xvj"},
        {"aws configure set aws_access_key_id AKIA4QF7ZP2LMW8XR3TB", "AKIA4QF7ZP2LMW8XR3TB", 36,
         "R3TB"},
        {"W9ppAoTCW2GX7zqQ0chP2+ThNMyC6BM4XDAz8/a:", "W9ppAoTCW2GX7zqQ0chP2+ThNMyC6BM4XDAz8/a", 0,
         "8/a:"},
        // A token in base 64 alone, its padding and all.
        {"WI1a7BfMjCy5TGSkTOXYVm8Nqk8XneAeethTNv1v==", "WI1a7BfMjCy5TGSkTOXYVm8Nqk8XneAeethTNv1v==",
         0, "1v=="},
        // A value with more of its command after it ends at its word.
        {"$ PGPASSWORD=S3cr3tPassw0rd psql -h db -U app", "S3cr3tPassw0rd", 13, "w0rd"},
        {"$ MYSQL_PWD=hunter2 mysql -u root app", "hunter2", 12, "er2"},
        {"$ MYSQL_PwD=staplel mysql -u root acme", "staplel", 12, "lel"},
        {"$ API_TOKEN=PO67qekj dxS188IYF3MtAvxKnReKvFo2 node scripts/sync.js --since 2024-03-01",
         "PO67qekjdxS188IYF3MtAvxKnReKvFo2", 12, "vFo2"},
        {"AWS_SECRET_ACCESS_KEY=PwsgGE1zJ48SVI2j ZmGE5d8pJ /ydbSEOMxHdviWm aws s3 ls s3://x",
         "PwsgGE1zJ48SVI2jZmGE5d8pJ/ydbSEOMxHdviWm", 22, "viWm"},
        // A password is whatever a person chose: short, a word, symbols, a passphrase in quotes.
        {"DB_PASSWORD=hunter2", "hunter2", 12, "er2"},
        {"POSTGRES_PASSWORD=postgres", "postgres", 18, "gres"},
        {"$ mysql -u root -phunter2 acme", "hunter2", 18, "er2"},
        {"DB_PASSWORD='Pa$$w0rd2024!'", "Pa$$w0rd2024!", 13, "24!"},
        {"PASSWORD=\"correct horse battery staple\"", "correcthorsebatterystaple", 10, "staple"},
        {"SMTP_PASS=ab12cd", "ab12cd", 10, "2cd"},
        {"$ sshpass -p hunter22 ssh deploy@bastion.acme.test", "hunter22", 13, "r22"},
        {"$ redis-cli -h cache.acme.test -a letmein9 ping", "letmein9", 34, "in9"},
        {"$ docker login -u deploy -p Nk$$b4bh2060! registry.acme.test", "Nk$$b4bh2060!", 28,
         "060!"},
        {"$ ./deploy.sh --password=compass0 --yes", "compass0", 25, "ss0"},
        // Session cookies.
        {"Cookie: session=wuuNsyTao1vxREzEAmfOdI0hbq1rs9vR", "wuuNsyTao1vxREzEAmfOdI0hbq1rs9vR", 16,
         "s9vR"},
        {"Set-Cookie: sessionid=o6nfzp44ybhjtyux9founnuyxr0vb8k0; Path=/; HttpOnly",
         "o6nfzp44ybhjtyux9founnuyxr0vb8k0", 22, "b8k0"},
        {"$ curl -b \"session=H1G42PH4IXpWAxwzhxKgFbrk0j6m8EUn\" https://acme.test/account",
         "H1G42PH4IXpWAxwzhxKgFbrk0j6m8EUn", 19, "8EUn"},
        {"cookie: theme=dark; csrftoken=D9lml7fPZomqj7TXfCDWZ9wofb7gOwfv",
         "D9lml7fPZomqj7TXfCDWZ9wofb7gOwfv", 30, "Owfv"},
        // Tokens carried in web addresses, also with the "&" before a parameter misread.
        {"https://hooks.slack.com/services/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",
         "xN3igGnaE1KvZdv4eNWOwu0H", 53, "wu0H"},
        {"https://discord.com/api/webhooks/1479986230282791923/"
         "Htr-y_e8Wk0QE8dWAK2DMxaw9WYvlm0GyVaUwCmX3v7NuEjVBTg0uheIMi98UPuRFPvp",
         "Htr-y_e8Wk0QE8dWAK2DMxaw9WYvlm0GyVaUwCmX3v7NuEjVBTg0uheIMi98UPuRFPvp", 53, "RFPvp"},
        {"$ curl \"https://api.acme.test/v1/export?format=csv&token=q8Zr2LmX5tP0wK7nV3bY\"",
         "q8Zr2LmX5tP0wK7nV3bY", 57, "V3bY"},
        {"https://api.acme.test/v1/me?access_token=VZV08muWmST8BnSD8oFDMZHEcvUCYnihZohRCiIb",
         "VZV08muWmST8BnSD8oFDMZHEcvUCYnihZohRCiIb", 41, "CiIb"},
        {"https://cdn.acme.test/"
         "r.csv?Expires=17102380786Signature=2D33tJunNj4YssiGW8QRG6yJG33wQ9WRMIr9UEum",
         "2D33tJunNj4YssiGW8QRG6yJG33wQ9WRMIr9UEum", 57, "UEum"},
        // Keys of more services, with a digit misread and the row cut.
        {"shpat_Odf3addca7b83#938548247 f33adec96", "shpat_Odf3addca7b83938548247f33adec96", 0,
         "dec96"},
        {"Using SG.b4Zr2LmX5tP0wK7nV3bY9q.Xk8Zr2LmX5tP0wK7nV3bY9qLm4Zr2LmX5tP0wK7nV3b for CI",
         "SG.b4Zr2LmX5tP0wK7nV3bY9q.Xk8Zr2LmX5tP0wK7nV3bY9qLm4Zr2LmX5tP0wK7nV3b", 6,
         "Lm4Zr2LmX5tP0wK7nV3b"},
    };
    for (const Case& c : cases) {
        const Analyzer::RecognizedTextCandidate reading = readingWithCharacterBoxes(c.line);
        const auto found = Analyzer::bestCandidate({reading});
        ASSERT_TRUE(found) << c.line;
        EXPECT_EQ(found->text, c.secret) << c.line;
        EXPECT_EQ(found->classification.kind, Kind::credential) << c.line;
        EXPECT_EQ(found->secretStart, c.at) << c.line;
        EXPECT_EQ(found->line, c.line) << c.line;
        // The box spans the secret's characters where the line shows them: character k (white
        // space left out) lies at 0.01 k.
        const std::size_t end = c.line.find(c.endsWith, c.at) + c.endsWith.size();
        const auto boxIndex = [&](std::size_t at) {
            return static_cast<double>(at - static_cast<std::size_t>(std::count(
                                                c.line.begin(), c.line.begin() + at, ' ')));
        };
        ASSERT_TRUE(found->box) << c.line;
        EXPECT_NEAR(found->box->x, 0.01 * boxIndex(c.at), 1e-9) << c.line;
        EXPECT_NEAR(found->box->x + found->box->width, 0.01 * boxIndex(end - 1) + 0.008, 1e-9)
            << c.line;
        // As tall as the characters' row: their ink, room for ascenders and descenders, no
        // more.
        EXPECT_LE(found->box->y, 0.5) << c.line;
        EXPECT_GE(found->box->y + found->box->height, 0.53) << c.line;
        EXPECT_LE(found->box->height, 1.6 * 0.03) << c.line;
    }

    // Two keys on one line are two secrets, and the label between them stays readable.
    const std::vector<Analyzer::RecognizedTextLine> lines = {
        {{0.0, 0.5, 0.9, 0.03},
         {readingWithCharacterBoxes("AWS_ACCESS_KEY_ID=AKIA4QF7ZP2LMW8XR3TB "
                                    "AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/q8Zr2")}}};
    const Analyzer::FrameRecognition two = Analyzer::observeLines(lines, 1.0);
    ASSERT_EQ(two.observations.size(), 2u);
    EXPECT_EQ(two.observations[0].match.canonicalText, "AKIA4QF7ZP2LMW8XR3TB");
    EXPECT_EQ(two.observations[1].match.canonicalText, "wJalrXUtnFEMI/K7MDENG/q8Zr2");
    const TimelineNormalizedRect& a = two.observations[0].match.region;
    const TimelineNormalizedRect& b = two.observations[1].match.region;
    // "AWS_SECRET_ACCESS_KEY=" takes characters 38 to 59.
    EXPECT_LT(a.x + a.width, 0.385);
    EXPECT_GT(b.x, 0.595);
}

// A key that wraps at the end of a terminal's row goes on at the start of the rows below: each
// of its rows is hidden on its own, as far as the key goes, and the rows around it are not.
TEST(CredentialClassificationTests, AKeyThatWrapsIsHiddenOnEachOfItsRows) {
    // 190 characters after a label of 31, on a terminal of 100 columns: 69 on the first row, 100
    // on the second (read in two pieces), 22 on the third, before the next prompt.
    const std::string key =
        "U8JZpDE0iGXlD6gNCFbaEPFjbD0kH8Oool8DklZDOCj2ISaJiHkTj0rLGlkoMXGjtEkDnNfribxUdl7dXTPyLsxPF"
        "kThf4VucSmEHgaKwVJ7faC9qEwjky40UVsWmflzdE1F8ResqEDusTpkr0cStY4qWB8dWKnHfDNxSIvPZZ63fFKcZj"
        "R4I0b3jRtaWr";
    const std::string first = "$ export RELEASE_SIGNING_TOKEN=" + key.substr(0, 69);
    const std::string second = key.substr(69, 49) + " " + key.substr(118, 50);
    const std::string third = key.substr(168);
    // Rows 0.02 high from y 0.7 down, characters 0.006 wide.
    const auto row = [](const std::string& text, int index) {
        Analyzer::RecognizedTextLine line;
        line.boundingBox = {0.01, 0.7 - 0.025 * index, 0.006 * static_cast<double>(text.size()),
                            0.02};
        Analyzer::RecognizedTextCandidate reading{text, 0.8f, {}, {}};
        double x = 0.01;
        for (const char c : text) {
            if (c != ' ') reading.characterBoxes.push_back({x, line.boundingBox.y, 0.005, 0.02});
            x += 0.006;
        }
        line.candidates.push_back(reading);
        return line;
    };
    const std::vector<Analyzer::RecognizedTextLine> lines = {
        row("$ git log --oneline -1", 0), row(first, 1), row(second, 2),
        row(third + " $ echo done", 3), row("DB_USER=acme_app", 4)};
    const Analyzer::FrameRecognition recognition = Analyzer::observeLines(lines, 1.0);
    ASSERT_EQ(recognition.observations.size(), 3u) << recognition.logLine;
    for (std::size_t k = 0; k < 3; ++k) {
        const TimelineNormalizedRect& region = recognition.observations[k].match.region;
        const double top = 1 - (0.7 - 0.025 * static_cast<double>(k + 1)) - 0.02;
        EXPECT_NEAR(region.y, top - 0.002, 1e-9) << k;
        EXPECT_NEAR(region.height, 0.024, 1e-9) << k;
    }
    // The key on the first row starts after its label; the third row's key ends before the
    // command that follows it.
    EXPECT_GT(recognition.observations[0].match.region.x, 0.01 + 0.006 * 30);
    const TimelineNormalizedRect& last = recognition.observations[2].match.region;
    EXPECT_LT(last.x + last.width, 0.01 + 0.006 * (third.size() + 1));
    EXPECT_EQ(recognition.observations[2].match.canonicalText, third);

    // A short line's key does not go on into the line below.
    const std::vector<Analyzer::RecognizedTextLine> shortKey = {
        row("GITHUB_TOKEN=ghp_4fT9kQ2mZx7LpW3vR8nB5cY1dH6jK0sA", 1), row("q8Zr2LmX5tP0", 2)};
    EXPECT_EQ(Analyzer::observeLines(shortKey, 1.0).observations.size(), 1u);
}

TEST(CredentialClassificationTests, ObservedLinesCarryPlaceConfidenceAndAMaskedLogLine) {
    const std::string key = "q8Zr2LmX5tP0wK7nV3bY";
    const std::vector<Analyzer::RecognizedTextLine> lines = {
        {{0.1, 0.8, 0.4, 0.03}, {{"Deploy log for staging", 0.95f}}},
        {{0.002, 0.5, 0.3, 0.001}, {{key, 0.5f}}},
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
    // A quarter of a character wider on each side (0.015 here), kept on the frame; as tall as
    // its line and a tenth of it above and below, so no box reaches into the lines around it.
    EXPECT_EQ(secret.match.region.x, 0.0);
    EXPECT_NEAR(secret.match.region.width, 0.3 + 0.002 + 0.00375, 1e-12);
    EXPECT_NEAR(secret.match.region.height, 0.0012, 1e-12);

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
