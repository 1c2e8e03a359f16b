/*
 * Covers the text form, randomness and fork behaviour of Uuid, and the reference-date arithmetic
 * and JSON form of Date. The fork test runs a real child process and gets its id back through a
 * pipe; the others stay within the process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {
namespace {

TEST(Uuid, ParsesAnyCaseWritesUpperCase) {
    auto u = Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), u);
    // Each string breaks one part of the 36-character form: missing hyphens, a digit too few or
    // too many, a non-hex letter, a wrong separator. The braced one is exactly 36 characters long,
    // so checking the length alone would accept it.
    for (const char* bad :
         {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
          "E621E1F8+C36C-495A-93FC-0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E}"})
        EXPECT_FALSE(Uuid::fromString(bad)) << bad;
}

TEST(Uuid, RandomAreVersionFourAndDistinct) {
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        Uuid u = Uuid::random();
        // In the hyphenated text, index 14 is the version digit and index 19 the variant digit,
        // whose top two bits 10 leave only 8, 9, A or B.
        EXPECT_EQ(u.uuidString()[14], '4');
        EXPECT_NE(std::string("89AB").find(u.uuidString()[19]), std::string::npos);
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, AForkedChildMakesIdsItsParentDoesNot) {
    Uuid::random();  // the parent now holds random bytes it has not handed out
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = Uuid::random().uuidString();
        // The child leaves through _exit so that it neither returns into the test runner nor runs
        // the parent's exit handlers.
        const bool written = ::write(pipeEnds[1], id.data(), id.size()) == ssize_t(id.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    // 36 is the length of the text form. The parent has closed its own write end first, so if the
    // child dies without writing, the read sees end of file instead of blocking.
    std::string fromChild(36, '\0');
    ASSERT_EQ(::read(pipeEnds[0], fromChild.data(), fromChild.size()), 36);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Had the child drawn from a copy of the parent's unused random bytes, the parent's next id
    // would be the same as the child's.
    EXPECT_NE(fromChild, Uuid::random().uuidString());
}

TEST(Date, ReferenceDateAndJSON) {
    // This Unix time is 2001-01-01 00:00 UTC, the zero point from which Date counts seconds. JSON
    // carries that count as a bare number, so a date string is refused.
    EXPECT_EQ(Date::fromUnixTime(978307200).timeIntervalSinceReferenceDate, 0);
    Date now = Date::now();
    EXPECT_GT(now.timeIntervalSinceReferenceDate, 7.8e8);  // after 2025
    EXPECT_EQ(decodeJSONText<Date>("12.5"), Date{12.5});
    EXPECT_EQ(encodeJSON(Date{12.5}).dump(), "12.5");
    EXPECT_THROW(decodeJSONText<Date>("\"2020-01-01\""), DecodingError);
}

}  // namespace
}  // namespace vexelo
