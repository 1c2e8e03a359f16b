/*
 * Tests how the reader splits a byte stream into messages, framed either as single lines or by
 * Content-Length header blocks. Each input is sent through a pipe by a writer thread and read
 * until the end is reported; the messages and rejections collected are then compared with a table.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "Vexelo/VexelMCP/Server/MCPMessageReader.h"

namespace vexelo {
namespace message_reader_tests {

using Kind = MCPMessageReader::Result::Kind;

// Everything the reader returns for the input, until the end.
std::vector<MCPMessageReader::Result> readAll(const std::string& input,
                                              std::size_t maximum = 1024) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // A pipe holds a limited amount, so writing from this thread could block before the reader has
    // started. Closing the write end is what lets the reader see the end.
    std::thread writer([&] {
        std::size_t written = 0;
        while (written < input.size()) {
            ssize_t count = ::write(fds[1], input.data() + written, input.size() - written);
            if (count <= 0) break;
            written += static_cast<std::size_t>(count);
        }
        ::close(fds[1]);
    });
    MCPMessageReader reader(fds[0], maximum);
    std::vector<MCPMessageReader::Result> results;
    for (;;) {
        auto result = reader.next();
        if (result.kind == Kind::end) break;
        results.push_back(std::move(result));
    }
    // The read end stays open until the writer has finished, since writing to a pipe without a
    // reader raises SIGPIPE.
    writer.join();
    ::close(fds[0]);
    return results;
}

// Marks a rejected message with an exclamation mark before its reason, so one list shows both
// kinds in order.
std::vector<std::string> messages(const std::string& input) {
    std::vector<std::string> found;
    for (auto& result : readAll(input))
        found.push_back(result.kind == Kind::message ? result.bytes : "!" + result.reason);
    return found;
}

const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"tools/list","x":1})";

TEST(MCPMessageReaderFraming, LinesAndHeaderBlocks) {
    // The cases below spell out 52 as the length, so a change to the body has to change them too.
    ASSERT_EQ(body.size(), 52u);
    struct Case {
        std::string input;
        std::vector<std::string> expected;
    };
    // Blank lines are skipped, a carriage return stays in its line, and a last line needs no line
    // break. The first Content-Length wins (52 over 3), and a body cut short is returned as it is.
    // A length outside 0 to 1024 is reported and reading goes on, with 20 nines clamped to the
    // largest 64-bit value. A block without a readable length ends the input. The long line has
    // 2004 bytes; it is reported and skipped up to its line break.
    const std::vector<Case> cases = {
        {"\n\r\n{\"a\":1}\n", {"{\"a\":1}"}},
        {"{\"a\":1}\r\n{\"b\":2}\n", {"{\"a\":1}\r", "{\"b\":2}"}},
        {"{\"a\":1", {"{\"a\":1"}},
        {"[1,2]\n{\"a\":1}\n", {"[1,2]", "{\"a\":1}"}},
        {"Content-Length: 52\r\n\r\n" + body, {body}},
        {"content-LENGTH:\t 52 \r\nContent-Length: 3\r\nContent-Type: application/json\r\n\r\n" +
             body + "\n{}\n",
         {body, "{}"}},
        {"Content-Length: +52\n\n" + body, {body}},
        {"Content-Length: 0\r\n\r\n{}\n", {"", "{}"}},
        {"Content-Length: 10\r\n\r\nabc", {"abc"}},
        {"Content-Type: x\r\n\r\n{}\n", {}},
        {"Content-Length: twelve\r\n\r\n{}\n", {}},
        {"Content-Length: -5\r\n\r\n{\"a\":1}\n",
         {"!Content-Length -5 is outside 0 to 1024 bytes", "{\"a\":1}"}},
        {"Content-Length: 99999999999999999999\r\n\r\n{}\n",
         {"!Content-Length 9223372036854775807 is outside 0 to 1024 bytes", "{}"}},
        {"{\"" + std::string(2000, 'a') + "\"}\n{\"b\":2}\n",
         {"!a message line is longer than 1024 bytes", "{\"b\":2}"}},
        {"Content-Length: 2\r\n\r", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(messages(c.input), c.expected) << c.input.substr(0, 80);
}

TEST(MCPMessageReaderFraming, HeaderBlockThatIsNotUTF8EndsTheInput) {
    // The byte 0xff cannot occur in UTF-8, so even the valid body after the block is not returned.
    EXPECT_TRUE(messages("Content-Length: 2\xff\r\n\r\n{}").empty());
}

}  // namespace message_reader_tests
}  // namespace vexelo
