#pragma once

// The movie of a terminal in a coding demo: ten lines that such demos show (a commit, a merge,
// checksums, a log line with a session id, C++ with long names, configure flags, a pod, a test id,
// an image digest) and, among them, a key behind its variable's name. All of it stays on screen
// for 2 s at 30 frames a second, 1920 x 1080. Made at build time (Fixtures/).

#include <filesystem>
#include <string>
#include <vector>

#include "../Scan/ScanTestSupport.h"

namespace vexelo::coding_demo_movie {

inline const std::string key = "sk-proj-9fQ2xT7mZp4LkW8vR3nB";
inline const std::string keyLine = "export OPENAI_API_KEY=" + key;
inline const std::vector<std::string> innocentLines = {
    "commit 9fceb02d0ae598e95dc970b74767f19372d61af8",
    "Merge branch 'feature/secret-scan-words' into main",
    "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945  build/vexelo.tar.gz",
    "[20:14:03.482] INFO bridge: session 3f2a9c4e-8b1d-4e5f-9a7c-2d6b8e1f0a3c opened",
    "std::optional<CredentialCandidate> TimelineApiKeyAnalyzer::bestCandidateForLine(",
    "auto observations = TimelineApiKeyAnalyzer::clusterObservations(std::move(found));",
    "./configure --enable-shared --enable-optimizations --with-openssl=/usr/local/ssl",
    "payments-api-7d9f8b6c5d-x2k4q 1/1 Running 0 3d4h",
    "tests/test_auth.py::TestLogin::test_token_refresh[expired-401] PASSED",
    "Digest: sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
};
inline constexpr int width = 1920;
inline constexpr int height = 1080;
inline constexpr int fps = 30;
inline constexpr int frameCount = 60;
inline constexpr int pixelSize = 24;
// The key's line comes after this many innocent ones.
inline constexpr std::size_t keyAfter = 5;

inline std::filesystem::path file(const std::filesystem::path& folder) {
    return folder / "coding-demo.mov";
}

inline std::vector<scan_test_support::TextLine> frameLines(int) {
    std::vector<scan_test_support::TextLine> lines;
    int y = 70;
    for (std::size_t k = 0; k <= innocentLines.size(); ++k) {
        const std::string& text = k == keyAfter ? keyLine : innocentLines[k < keyAfter ? k : k - 1];
        lines.push_back({text, 80, y, pixelSize});
        y += 84;
    }
    return lines;
}

}  // namespace vexelo::coding_demo_movie
