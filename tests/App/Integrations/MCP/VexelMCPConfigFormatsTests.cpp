/*
 * Pins down, mostly byte for byte, how a Vexelo server entry is merged into Claude's JSON and
 * Codex's TOML, how an existing entry is detected, and how the Cursor install link is encoded. The
 * functions under test work on text alone, so no home folder, event loop or manager is involved.
 * Most tests walk a table of inputs and expected outputs, and the merge tables feed each result
 * back into the matching detector, so the two must agree on what an entry is. Texts that cannot be
 * edited have to raise a config error whose full message, position included, is compared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "IntegrationTestSupport.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPConfigFormats.h"

namespace vexelo {
namespace {

constexpr const char* helper = "/opt/Vexelo/bin/VexelMCP";

// An input of nullopt means there is no file, which is distinct from a file that exists and is
// empty; both must give the same fresh document.
struct ClaudeMergeCase {
    const char* name;
    std::optional<std::string> input;
    std::string expected;
};

// Compares raw text rather than parsed values, since a parse and rewrite could yield equal JSON
// while changing spacing, number spelling or escapes the user had.
TEST(ClaudeConfigMerge, WritesTheEntryAndKeepsEveryOtherByte) {
    const std::string fresh =
        "{\n  \"mcpServers\": {\n    \"Vexelo\": {\n      \"command\": "
        "\"/opt/Vexelo/bin/VexelMCP\",\n"
        "      \"type\": \"stdio\"\n    }\n  }\n}";
    const ClaudeMergeCase cases[] = {
        {"no file", std::nullopt, fresh},
        {"empty file", std::string(), fresh},
        {"empty object, newline kept", std::string("{}\n"), fresh + "\n"},
        {"other servers, big numbers, odd spacing",
         std::string("{\n  \"userID\": 18446744073709551617123,\n  \"ratio\": 1.50e+3,\n"
                     "  \"mcpServers\": {\n    \"other\": {\"type\": \"stdio\", \"command\": "
                     "\"/usr/bin/other\", \"env\": {\"TOKEN\": \"sk-\\u0041\"}}\n  },\n"
                     "  \"zeta\": [1, 2]\n}\n"),
         "{\n  \"userID\": 18446744073709551617123,\n  \"ratio\": 1.50e+3,\n"
         "  \"mcpServers\": {\n    \"other\": {\"type\": \"stdio\", \"command\": "
         "\"/usr/bin/other\", \"env\": {\"TOKEN\": \"sk-\\u0041\"}},\n    \"Vexelo\": {\n"
         "      \"command\": \"/opt/Vexelo/bin/VexelMCP\",\n      \"type\": \"stdio\"\n    }\n"
         "  },\n  \"zeta\": [1, 2]\n}\n"},
        {"entry in capitals is replaced where it is",
         std::string("{\n  \"mcpServers\": {\n    \"VEXELO\": {\n      \"command\": \"/old\",\n"
                     "      \"args\": [\"x\"]\n    },\n    \"b\": {}\n  }\n}"),
         "{\n  \"mcpServers\": {\n    \"VEXELO\": {\n      \"command\": "
         "\"/opt/Vexelo/bin/VexelMCP\",\n      \"type\": \"stdio\"\n    },\n    \"b\": {}\n  }\n}"},
        {"servers given as an array", std::string("{\n  \"a\": 1,\n  \"mcpServers\": [1]\n}"),
         "{\n  \"a\": 1,\n  \"mcpServers\": {\n    \"Vexelo\": {\n      \"command\": "
         "\"/opt/Vexelo/bin/VexelMCP\",\n      \"type\": \"stdio\"\n    }\n  }\n}"},
        {"no servers yet, four-blank indent", std::string("{\n    \"numStartups\": 3\n}"),
         "{\n    \"numStartups\": 3,\n    \"mcpServers\": {\n        \"Vexelo\": {\n"
         "            \"command\": \"/opt/Vexelo/bin/VexelMCP\",\n"
         "            \"type\": \"stdio\"\n        }\n    }\n}"},
        {"one line", std::string("{\"a\":{\"b\":2},\"mcpServers\":{\"x\":{}}}"),
         "{\"a\":{\"b\":2},\"mcpServers\":{\"x\":{},\"Vexelo\":{\"command\":"
         "\"/opt/Vexelo/bin/VexelMCP\",\"type\":\"stdio\"}}}"},
        {"a byte order mark is read past and kept", std::string("\xEF\xBB\xBF{}\n"),
         "\xEF\xBB\xBF" + fresh + "\n"},
        {"empty servers", std::string("{\"mcpServers\": {}}"),
         "{\"mcpServers\": {\"Vexelo\":{\"command\":\"/opt/Vexelo/bin/VexelMCP\","
         "\"type\":\"stdio\"}}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string merged = mergedClaudeConfig(c.input, helper);
        EXPECT_EQ(merged, c.expected);
        // The detector must recognise what the merge wrote, including the entry that stays named
        // VEXELO.
        EXPECT_TRUE(hasServerEntry(merged));
    }
}

// Complements the byte comparison by parsing the result with an independent JSON library, which
// would reject broken quoting or a misplaced comma.
TEST(ClaudeConfigMerge, ARealReaderSeesTheEntryAndTheOtherValues) {
    const std::string original =
        "{\"projects\":{\"/p\":{\"allowedTools\":[]}},\"oauthAccount\":{\"accountUuid\":\"u\"},"
        "\"mcpServers\":{\"vexelo\":{\"command\":\"/gone\"},\"Vexelo\":{\"command\":\"/old\"}}}";
    // Holds a blank, quotes and a backslash, so the entry parses back to this same path only if
    // the merge escapes it properly.
    const std::string path = "/home/a \"b\"\\c/VexelMCP";
    const auto parsed = nlohmann::json::parse(mergedClaudeConfig(original, path));
    // A key given twice is read from its last place, so that is the one replaced.
    EXPECT_EQ(parsed["mcpServers"]["Vexelo"],
              (nlohmann::json{{"command", path}, {"type", "stdio"}}));
    // The two names differ only in case; the earlier one is left alone although it would also
    // match.
    EXPECT_EQ(parsed["mcpServers"]["vexelo"]["command"], "/gone");
    EXPECT_EQ(parsed["oauthAccount"]["accountUuid"], "u");
    EXPECT_EQ(parsed["projects"].size(), 1u);
}

// Columns count from 1 and name the first character that does not fit. In {"a": } the closing
// brace is the seventh character, and in {"a": 01} the 0 is a complete number at column 7, so the
// 1 at column 8 is the surprise. Text made of two blanks ends at column 3, and unlike a wholly
// empty file it is refused. Valid JSON whose top level is not an object gets a message without a
// position.
TEST(ClaudeConfigMerge, RefusesWhatItCannotEditWithAMessage) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"a\": }", "~/.claude.json is not valid JSON: unexpected \"}\" at line 1, column 7."},
        {"{\"a\": 1}\n{",
         "~/.claude.json is not valid JSON: text after the value at line 2, column 1."},
        {"{\"a\": 01}", "~/.claude.json is not valid JSON: unexpected \"1\" at line 1, column 8."},
        {"{\"a\": \"\xff\"}",
         "~/.claude.json is not valid JSON: text that is not UTF-8 at line 1, column 8."},
        {"  ", "~/.claude.json is not valid JSON: unexpected end of text at line 1, column 3."},
        {"[{\"mcpServers\": {}}]", "~/.claude.json is not a valid JSON object."},
        {"\"text\"", "~/.claude.json is not a valid JSON object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            mergedClaudeConfig(std::string(c.text), helper);
            // Reached only if the merge returned instead of throwing, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << "merged";
        } catch (const VexelMCPConfigError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// The name is matched in any capitals and its value is not looked at, so 42 still counts. Only a
// mcpServers object at the top level is searched: the same name one level deeper, in an array or
// under another key does not count. Text with a missing closing brace answers false here instead
// of throwing.
TEST(ServerEntryDetection, LooksOnlyAtTheServersObjectsNames) {
    const struct {
        std::optional<std::string> text;
        bool found;
    } cases[] = {
        {std::nullopt, false},
        {std::string("{\"mcpServers\": {\"VeXeLo\": 42}}"), true},
        {std::string("{\"mcpServers\": {\"other\": {\"Vexelo\": {}}}}"), false},
        {std::string("{\"deep\": {\"mcpServers\": {\"Vexelo\": {}}}}"), false},
        {std::string("{\"mcpServers\": [\"Vexelo\"]}"), false},
        {std::string("{\"mcpServers\": {\"Vexelo\": {}}"), false},
        {std::string("[{\"mcpServers\": {\"Vexelo\": {}}}]"), false},
        // The later of two keys is the one a reader keeps.
        {std::string("{\"mcpServers\": {\"Vexelo\": {}}, \"mcpServers\": {}}"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasServerEntry(c.text), c.found) << c.text.value_or("(none)");
}

// Unlike the JSON cases, the input is a plain string, so an empty text is the only way to say
// there is nothing yet.
struct CodexMergeCase {
    const char* name;
    std::string input;
    std::string expected;
};

// A table and its sub-tables are treated as one unit: the new block goes where the first piece
// stood, and later pieces are dropped wherever they are. Old keys such as args go with the table,
// while comments inside it survive below the new block. With nothing to replace, the block is
// added after exactly one blank line, so three trailing line breaks shrink to two.
TEST(CodexConfigMerge, ReplacesTheTableWhereItStandsOrAddsItAtTheEnd) {
    // The expected table in its plain form. The cases that keep two-character line breaks or
    // servers written inline spell out their own result instead.
    const std::string block = "[mcp_servers.Vexelo]\ncommand = \"/opt/Vexelo/bin/VexelMCP\"\n";
    const CodexMergeCase cases[] = {
        {"empty", "", block},
        {"one line", "model = \"o3\"", "model = \"o3\"\n\n" + block},
        {"one line with its break", "model = \"o3\"\n\n\n", "model = \"o3\"\n\n" + block},
        {"last table", "a = 1\n[mcp_servers.Vexelo]\ncommand = \"/old\"\nargs = []\n",
         "a = 1\n" + block},
        {"followed by another table, comments kept",
         "[mcp_servers.Vexelo]\n# mine\ncommand = \"/old\"\n\n# the next one\n[mcp_servers.b]\n"
         "command = \"b\"\n",
         block + "# mine\n\n# the next one\n[mcp_servers.b]\ncommand = \"b\"\n"},
        // TOML's names are exact: MCP_SERVERS is not Codex's table and stays as it is.
        {"capitals and quotes, a sub-table alone",
         "  [MCP_SERVERS.\"VEXELO\"]  \ncommand = \"/old\"\n[mcp_servers.Vexelo.env]\nK = \"v\"\n",
         "  [MCP_SERVERS.\"VEXELO\"]  \ncommand = \"/old\"\n" + block},
        {"a table and its sub-tables are one unit",
         "[mcp_servers.\"vexelo\"]\ncommand = \"/old\"\n[mcp_servers.vexelo.env]\nA = \"1\"\n"
         "[mcp_servers.other]\ncommand = \"o\"\n[mcp_servers.vexelo.tools.x]\ny = 1\n",
         block + "[mcp_servers.other]\ncommand = \"o\"\n"},
        {"two copies",
         "[mcp_servers.Vexelo]\ncommand = \"1\"\n[x]\ny = 2\n[mcp_servers.vexelo]\n"
         "command = \"2\"\n[z]\n",
         block + "[x]\ny = 2\n[z]\n"},
        {"line breaks of two characters",
         "a = 1\r\n[mcp_servers.Vexelo]\r\ncommand = \"/o\"\r\n"
         "[b]\r\nc = 2\r\n",
         "a = 1\r\n[mcp_servers.Vexelo]\r\ncommand = \"/opt/Vexelo/bin/VexelMCP\"\r\n"
         "[b]\r\nc = 2\r\n"},
        {"an array over lines does not end the table",
         "[mcp_servers.Vexelo]\ncommand = \"/old\"\nargs = [\n  \"--x\",\n  [\"nested\"],\n"
         "  # a comment inside\n]\n[mcp_servers.other]\ncommand = \"o\"\n",
         block + "[mcp_servers.other]\ncommand = \"o\"\n"},
        {"a header inside a string is no header",
         "[notes]\ntext = \"\"\"\n[mcp_servers.Vexelo]\ncommand = \"/not-a-table\"\n\"\"\"\n"
         "other = '''\n[x]'''\n",
         "[notes]\ntext = \"\"\"\n[mcp_servers.Vexelo]\ncommand = \"/not-a-table\"\n\"\"\"\n"
         "other = '''\n[x]'''\n\n" +
             block},
        {"the server as dotted keys", "mcp_servers.Vexelo.command = \"/a\"\nkeep = 1\n",
         "keep = 1\n\n" + block},
        {"the server as an inline table",
         "[mcp_servers]\nVexelo = { command = \"/b\", args = [\n  \"x\",\n] }\nkeep = 1\n",
         "[mcp_servers]\nkeep = 1\n\n" + block},
        {"servers written inline take one more member",
         "mcp_servers = { other = { command = \"o\" } }  # mine\n[x]\n",
         "mcp_servers = { other = { command = \"o\" }, Vexelo = { command = "
         "\"/opt/Vexelo/bin/VexelMCP\" } }  # mine\n[x]\n"},
        {"empty inline servers", "mcp_servers = {}\n",
         "mcp_servers = { Vexelo = { command = \"/opt/Vexelo/bin/VexelMCP\" } }\n"},
        {"servers given by dotted keys", "mcp_servers.other.command = \"o\"\n",
         "mcp_servers.other.command = \"o\"\n\n" + block},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string merged = mergedCodexConfig(c.input, helper);
        EXPECT_EQ(merged, c.expected);
        // Holds for the inline form too, where the server is a member of mcp_servers and no
        // [mcp_servers.Vexelo] header exists.
        EXPECT_TRUE(hasCodexSection(merged));
    }
}

TEST(CodexConfigMerge, RefusesWhatItCannotEditWithWhereItBroke) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a = 1\n[mcp_servers.Vexelo\ncommand = \"/x\"\n",
         "~/.codex/config.toml is not valid TOML: Error while parsing table header: expected ']', "
         "saw '\\n' at line 2, column 20."},
        {"[x]\n[x]\n",
         "~/.codex/config.toml is not valid TOML: Error while parsing table header: cannot "
         "redefine existing table 'x' at line 2, column 1."},
        {"mcp_servers = 3\n",
         "~/.codex/config.toml gives mcp_servers as a value at line 1, where Codex expects a "
         "table of servers."},
        {"\n[[mcp_servers]]\n",
         "~/.codex/config.toml gives mcp_servers as a list at line 2, where Codex expects a table "
         "of servers."},
        {"mcp_servers = { vexelo = { command = \"/old\" } }\n",
         "~/.codex/config.toml writes mcp_servers on one line (line 1) with a Vexelo entry in it; "
         "Vexelo leaves that line to you. Remove the entry, or write the servers as "
         "[mcp_servers.<name>] tables, and install again."},
        // A name this splicer cannot unescape: the parser sees the clash and nothing is written.
        {"[mcp_servers.\"Vex\\u0065lo\"]\ncommand = \"/old\"\n",
         "Vexelo could not add its entry to ~/.codex/config.toml without changing the rest of the "
         "file, so the file was left as it was. Add it with: codex mcp add Vexelo -- "
         "/opt/Vexelo/bin/VexelMCP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            mergedCodexConfig(c.text, helper);
            ADD_FAILURE() << "merged";
        } catch (const VexelMCPConfigError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Uses a file with a multi-line array, an inline table, comments and a following table, all of
// which must come through unchanged.
TEST(CodexConfigMerge, KeepsTheRestOfARealConfigurationByteForByte) {
    const std::string original =
        "# Codex settings\nmodel = \"gpt-5\"\n\n[mcp_servers.github]\ncommand = \"npx\"\n"
        "args = [\n  \"-y\",\n  \"@modelcontextprotocol/server-github\",\n]\n"
        "env = { GITHUB_TOKEN = \"ghp_secret\" }\n\n[mcp_servers.vexelo]\ncommand = \"/old\"\n"
        "\n[profiles.fast]\nmodel = \"o4-mini\"  # quick\n";
    const std::string merged = mergedCodexConfig(original, helper);
    // The common start ends where v meets V, and the common end stops just after the old path,
    // where d meets P. What lies between is reported whole, including characters both texts share,
    // so the closing quote is already part of the unchanged remainder.
    EXPECT_EQ(test::replacedStretch(original, merged), "vexelo]\ncommand = \"/old");
}

TEST(CodexConfigMerge, EscapesWhatABasicStringCannotHold) {
    EXPECT_EQ(codexCommandLine("/a\\b\"c/d"), "command = \"/a\\\\b\\\"c/d\"");
    EXPECT_EQ(codexCommandLine("/plain path/é"), "command = \"/plain path/é\"");
    EXPECT_EQ(codexCommandLine("/a\nb\x7f"), "command = \"/a\\u000Ab\\u007F\"");
}

// The table name must match exactly while the server name may use any capitals, and quoted keys
// count like bare ones. A sub-table alone is enough, because it implies its parent. The repeated
// header answers false since defining a table twice makes the text invalid TOML. Bracketed lines
// inside a multi-line string or an array are not headers.
TEST(CodexSectionDetection, FindsOnlyRealHeadersOfTheServersTable) {
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"[mcp_servers.Vexelo]", true},
        {"\t[\"mcp_servers\".\"VEXELO\"]  # ours\n", true},
        {"[mcp_servers.Vexelo.env]\n", true},
        {"[MCP_SERVERS.Vexelo]\n", false},
        {"[mcp_servers.Vexelo]\n[mcp_servers.Vexelo]\n", false},
        {"[mcp_servers.Vexelo2]\n", false},
        // An array of such tables would clash with the table just as well.
        {"[[mcp_servers.vexelo]]\n", true},
        {"x = \"\"\"\n[mcp_servers.Vexelo]\n\"\"\"\n", false},
        {"x = [\n[mcp_servers.Vexelo]\n]\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hasCodexSection(c.text), c.found) << c.text;
}

// Collects six bits per character and emits a byte whenever eight or more are waiting. For "TWE=",
// T and W are 19 and 22, giving 1238 in twelve bits; shifted right by four that is 77, or M. E
// adds six more bits and yields 97, or a, and the padding ends the loop. Expects only characters
// of the alphabet before the padding.
std::string decodedBase64(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        // Bits already emitted are never cleared: they move up and drop off the unsigned value,
        // and the 0xff mask below hides those still present.
        buffer = buffer << 6 | unsigned(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xff);
        }
    }
    return out;
}

// Turns each %XX into one byte, so %2B becomes a plus sign. Two hex digits are expected after each
// percent sign.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own increment steps past the percent sign.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(CursorInstallLink, CarriesTheEntryAsBase64) {
    const auto link = cursorInstallLink("/opt/Vexelo/bin/VexelMCP");
    // The link is optional and is dereferenced from here on, so an empty one has to end the test.
    ASSERT_TRUE(link);
    const std::string prefix = "cursor://anysphere.cursor-deeplink/mcp/install?name=Vexelo&config=";
    ASSERT_EQ(link->substr(0, prefix.size()), prefix);
    const std::string value = link->substr(prefix.size());
    // Nothing in the value a query would read differently.
    EXPECT_EQ(value.find_first_of("+/=&"), std::string::npos) << value;
    // Undoes the encoding from the outside in: percent escapes first, because they may hide base64
    // characters such as + and =.
    const std::string config = decodedBase64(percentDecoded(value));
    // Slashes are written as \/, which JSON allows; the parse on the next line shows that they
    // read back as plain slashes.
    EXPECT_EQ(config, "{\"command\":\"\\/opt\\/Vexelo\\/bin\\/VexelMCP\",\"type\":\"stdio\"}");
    EXPECT_EQ(nlohmann::json::parse(config)["command"], "/opt/Vexelo/bin/VexelMCP");
    // The byte 0xff cannot occur in UTF-8, so this path has no JSON form and no link is produced.
    EXPECT_FALSE(cursorInstallLink("/bad\xff"));
}

}  // namespace
}  // namespace vexelo
