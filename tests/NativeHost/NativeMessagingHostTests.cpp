/*
 * Runs the built native messaging host as a separate process and checks what it answers, logs and
 * exits with. Messages are packed into length-prefixed frames, piped to its standard input, and
 * the replies are split back into frames, so one run can carry good and bad messages together.
 * Most tests put a good message after a bad one to show that the host is still reading in step.
 * The last two tests start no process: one checks the log line directly, the other the manifests
 * that browsers read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/NativeHost/SafariWebExtensionHandler.h"

namespace {

using nlohmann::json;

// A frame is a 4-byte length in the machine's own byte order, then the body. The length counts
// bytes, not characters, so the ä in a UTF-8 message adds two.
std::string frame(std::string_view body) {
    const auto length = static_cast<std::uint32_t>(body.size());
    std::string out(4, '\0');
    std::memcpy(out.data(), &length, 4);
    out.append(body);
    return out;
}

// An exit status of -1 means the host did not exit by itself, for example because a signal ended
// it, so a crash differs from both 0 and 1.
struct HostRun {
    std::vector<std::string> replies;
    std::string log;
    int exitStatus = -1;
};

// Reads until end of file, which comes once the last copy of the pipe's write end is closed. An
// interrupted read is tried again; another error ends the reading with what has arrived so far.
std::string readAll(int fd) {
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return out;
        }
    }
}

// Starts the host as a browser does (the caller's origin as its argument), writes the input and
// closes it, and splits what came back into frames.
HostRun runHost(const std::string& input) {
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    // The fork comes before this function starts its threads, so the child does not begin as a
    // copy of a process with those threads running.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // The originals must go once they are duplicated. If the child kept in[1], the host would
        // hold its own input open and wait for an end that could not come.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        ::execl(VEXELO_NATIVE_HOST_PROGRAM, VEXELO_NATIVE_HOST_PROGRAM,
                "chrome-extension://abcdefghijklmnopabcdefghijklmnop/", nullptr);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Writing needs its own thread because a pipe holds little. If one thread wrote all the input
    // first, a host blocked on a full output pipe would stop reading and both would wait for good.
    // Closing the descriptor at the end tells the host that its input is over.
    std::thread writer([fd = in[1], &input] {
        std::size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    std::string log;
    // The log is drained at the same time as the replies, since a full error pipe would also stall
    // the host. The string may be read here only after the join.
    std::thread logReader([fd = err[0], &log] { log = readAll(fd); });
    const std::string output = readAll(out[0]);
    writer.join();
    logReader.join();
    ::close(out[0]);
    ::close(err[0]);
    // Waiting comes after both outputs have ended, so the host cannot be stuck on a full pipe
    // while this waits for it.
    int status = 0;
    ::waitpid(pid, &status, 0);

    HostRun run;
    run.log = log;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::size_t at = 0;
    // A header needs 4 whole bytes. If a body is cut short, the position lands past the end of the
    // output, the loop stops and the check after it fails as well.
    while (at + 4 <= output.size()) {
        std::uint32_t length = 0;
        std::memcpy(&length, output.data() + at, 4);
        EXPECT_LE(at + 4 + length, output.size()) << "a reply frame was cut";
        run.replies.emplace_back(output.substr(at + 4, length));
        at += 4 + length;
    }
    EXPECT_EQ(at, output.size()) << "bytes after the last whole frame";
    return run;
}

TEST(NativeMessagingHost, EchoesEveryKindOfMessageUnchangedInOrder) {
    const std::vector<json> messages = {
        "hello",
        42,
        2.5,
        true,
        nullptr,
        json::array({1, "two", json::object({{"x", 3}})}),
        json::object({{"type", "click"}, {"url", "https://example.org/ä"}, {"n", -7}}),
    };
    std::string input;
    // The frames go in back to back as one input, so the host has to find where one message ends
    // and the next begins.
    for (const json& m : messages) input += frame(m.dump());
    const HostRun run = runHost(input);

    ASSERT_EQ(run.replies.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const json reply = json::parse(run.replies[i]);
        EXPECT_EQ(reply, json::object({{"echo", messages[i]}})) << run.replies[i];
    }
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.log.find("Received message from browser.runtime.sendNativeMessage: \"hello\" "
                           "(profile: none)"),
              std::string::npos)
        << run.log;
}

TEST(NativeMessagingHost, AnswersMissingMalformedAndOversizedMessagesWithNullAndGoesOn) {
    // Empty frame, a frame that is not JSON, invalid UTF-8, then one over the browsers' 64 MiB
    // limit: each gets a null echo, and the message after them is still answered.
    std::string oversized(4, '\0');
    // One byte over the limit. The whole body is really sent, so the host has to get past it to
    // find the frame that follows.
    const std::uint32_t big = 64u * 1024 * 1024 + 1;
    std::memcpy(oversized.data(), &big, 4);
    oversized.append(big, ' ');
    const std::string input = frame("") + frame("{not json") + frame("\"\xff\xfe\"") + oversized +
                              frame(R"({"after":1})");
    const HostRun run = runHost(input);

    ASSERT_EQ(run.replies.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(json::parse(run.replies[i]), json::parse(R"({"echo":null})")) << i;
    EXPECT_EQ(json::parse(run.replies[4]), json::parse(R"({"echo":{"after":1}})"));
    EXPECT_NE(run.log.find("sendNativeMessage: (null) (profile: none)"), std::string::npos);
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(NativeMessagingHost, DeeplyNestedMessagesAreAnsweredWithNullAndTheHostGoesOn) {
    // Just over the bound, and deep enough to end the host if anything walked it level by level.
    const auto nested = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    const HostRun run = runHost(frame(nested(257)) + frame(nested(100000)) + frame(nested(256)));
    ASSERT_EQ(run.replies.size(), 3u) << run.log;
    EXPECT_EQ(json::parse(run.replies[0]), json::parse(R"({"echo":null})"));
    EXPECT_EQ(json::parse(run.replies[1]), json::parse(R"({"echo":null})"));
    // The echo object adds a level, so this reply is 257 deep: the bound applies to the message,
    // not to the reply around it.
    EXPECT_EQ(run.replies[2], R"({"echo":)" + nested(256) + "}");
    EXPECT_NE(run.log.find("nested deeper than 256 levels"), std::string::npos) << run.log;
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(NativeMessagingHost, AnEchoOverTheBrowsersReplyLimitIsSentAsNull) {
    // Browsers drop a host whose reply is over 1 MiB; the message itself is within their limit.
    const std::string body = json(std::string(1024 * 1024 + 10, 'a')).dump();
    const HostRun run = runHost(frame(body) + frame("7"));
    ASSERT_EQ(run.replies.size(), 2u);
    EXPECT_EQ(json::parse(run.replies[0]), json::parse(R"({"echo":null})"));
    EXPECT_EQ(json::parse(run.replies[1]), json::parse(R"({"echo":7})"));
}

TEST(NativeMessagingHost, InputEndingInsideAFrameEndsTheHostWithAnError) {
    struct Case {
        const char* name;
        std::string input;
    };
    // The first case gives 2 of the 4 header bytes; its length is passed explicitly because a
    // plain C string would stop at the zero. The second gives the header and 3 of 7 body bytes.
    const std::vector<Case> cases = {
        {"inside the header", frame("1") + std::string("\x05\x00", 2)},
        {"inside the body", frame("1") + frame("[1,2,3]").substr(0, 7)},
    };
    for (const Case& c : cases) {
        const HostRun run = runHost(c.input);
        // The whole frame ahead of the cut one is still answered before the host exits.
        ASSERT_EQ(run.replies.size(), 1u) << c.name;
        EXPECT_EQ(run.exitStatus, 1) << c.name;
    }
}

TEST(NativeMessagingHost, LogLineNamesTheProfileOnlyWhenItIsAUuid) {
    using vexelo::NativeExtensionRequest;
    using vexelo::SafariWebExtensionHandler;
    const std::string prefix = "Received message from browser.runtime.sendNativeMessage: ";
    EXPECT_EQ(SafariWebExtensionHandler::logLine(std::nullopt), prefix + "(null) (profile: none)");
    // The UUID is written in capitals, whatever case it came in.
    EXPECT_EQ(SafariWebExtensionHandler::logLine(
                  NativeExtensionRequest{json::array({1}), "0f8fad5b-d9cb-469f-a165-70867728950e"}),
              prefix + "[1] (profile: 0F8FAD5B-D9CB-469F-A165-70867728950E)");
    EXPECT_EQ(SafariWebExtensionHandler::logLine(NativeExtensionRequest{json("x"), "default"}),
              prefix + "\"x\" (profile: none)");
}

TEST(NativeMessagingHost, ManifestsNameTheBuiltProgramInEachBrowsersShape) {
    namespace fs = std::filesystem;
    const fs::path folder = VEXELO_NATIVE_HOST_MANIFESTS;
    // The two browser families name their list of permitted callers differently; the other keys
    // checked here are the same.
    for (const auto& [browser, listKey] :
         {std::pair{"chromium", "allowed_origins"}, std::pair{"firefox", "allowed_extensions"}}) {
        std::ifstream file(folder / browser / "com.kelvar.vexel_extension.json");
        ASSERT_TRUE(file) << browser;
        const json manifest = json::parse(file);
        EXPECT_EQ(manifest.at("name"), "com.kelvar.vexel_extension");
        EXPECT_EQ(manifest.at("type"), "stdio");
        EXPECT_TRUE(manifest.at(listKey).is_array()) << browser;
        const fs::path program = manifest.at("path").get<std::string>();
        EXPECT_TRUE(program.is_absolute());
        // Compares the files themselves and not the spelling of the paths, so a path through a
        // link also passes.
        EXPECT_TRUE(fs::equivalent(program, VEXELO_NATIVE_HOST_PROGRAM)) << program;
    }
}

}  // namespace
