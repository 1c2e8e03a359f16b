/*
 * Writes one server entry into JSON and TOML configuration text, and tells whether such an entry
 * is there already. For JSON, a scan gives the byte spans of the members, the layout is judged
 * from their indentation, and one splice is made at the edge of a span. For TOML, the parser has
 * to accept the text first; then an inline servers table is extended or the file is rebuilt line
 * by line, and the result is parsed and compared before it is handed out. Both merges deal with a
 * byte order mark by calling themselves on the text behind it. Nothing is kept between calls, and
 * a refused merge throws, so a caller gets a complete new text or none.
 */
#include "Vexelo/App/Integrations/MCP/VexelMCPConfigFormats.h"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <vector>

#include "Vexelo/Foundation/JSONSpans.h"
#include "Vexelo/Foundation/JSONTextScan.h"
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

// The spelling given to new entries; look-ups go through namesServer, which ignores case.
// serversText, writeBlock and the install link spell the name in literals of their own, and
// mergeHolds compares with this constant, so a rename has to reach them all together.
constexpr std::string_view serverName = "Vexelo";

// Some editors start a UTF-8 file with a byte order mark; it is read past and written back.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutBOM(std::string_view text) {
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    return text;
}

// substr stops at the end of the text, so a text shorter than the mark simply compares unequal.
bool startsWithBOM(std::string_view text) {
    return text.substr(0, byteOrderMark.size()) == byteOrderMark;
}

// Changes A to Z alone, whatever the locale; the bytes of multi-byte UTF-8 characters pass through
// as they are.
std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The whole name has to match: "VEXELO" and "vexelo" do, "vexelo-dev" does not.
bool namesServer(std::string_view name) {
    return asciiLowercase(name) == "vexelo";
}

// The member a reader of the file takes: with a key given twice, the later one wins.
const JSONMemberSpan* lastMember(const std::vector<JSONMemberSpan>& members,
                                 bool (*matches)(std::string_view)) {
    // The result points into `members`, so it is good only while that vector lives unchanged; null
    // when nothing matches.
    const JSONMemberSpan* found = nullptr;
    for (const auto& member : members)
        if (matches(member.name)) found = &member;
    return found;
}

// Exact case, unlike namesServer: a member "MCPServers" is not taken for the servers object.
bool namesServers(std::string_view name) {
    return name == "mcpServers";
}

// ---- Claude Code and Cursor (JSON) ----

// How the file is laid out, so that what is added looks like what is there.
struct JSONLayout {
    // False puts what is added on the line that is already there, with no blanks or line breaks.
    bool multiline = true;
    // One step of indentation; two spaces stand when the file gives no example to copy.
    std::string unit = "  ";
};

// The blanks that start the line `at` stands on, when nothing but blanks precede it there.
std::optional<std::string> lineIndent(std::string_view text, std::size_t at) {
    // Walks back from `at` to the line feed before it. In "{", a line feed and four spaces before
    // a key, `at` is 6 and `start` ends at 2, which gives the four spaces. An empty string means
    // the key opens its line; no value means something else stands before it.
    std::size_t start = at;
    while (start > 0 && text[start - 1] != '\n') {
        const char c = text[start - 1];
        if (c != ' ' && c != '\t') return std::nullopt;
        --start;
    }
    // No line feed was met, so the position is on the first line of the text and has no line start
    // to copy.
    if (start == 0) return std::nullopt;
    return std::string(text.substr(start, at - start));
}

// `indent` is that of the line the entry's key stands on. The opening brace follows the key on
// that line, so only the inner lines and the closing brace are indented here. With an indent of
// four spaces and a unit of two, the fields get six and the brace four.
std::string entryText(const std::string& path, const std::string& indent, const JSONLayout& l) {
    const std::string command = jsonStringLiteral(path);
    if (!l.multiline) return "{\"command\":" + command + ",\"type\":\"stdio\"}";
    const std::string inner = indent + l.unit;
    return "{\n" + inner + "\"command\": " + command + ",\n" + inner + "\"type\": \"stdio\"\n" +
           indent + "}";
}

// Takes the indent of the "mcpServers" line. The entry's key stands one step deeper, which is why
// entryText gets `inner` and not `indent`.
std::string serversText(const std::string& path, const std::string& indent, const JSONLayout& l) {
    if (!l.multiline) return "{\"Vexelo\":" + entryText(path, indent, l) + "}";
    const std::string inner = indent + l.unit;
    return "{\n" + inner + "\"Vexelo\": " + entryText(path, inner, l) + "\n" + indent + "}";
}

// The text of a new member after the last one of an object.
std::string appendedMember(std::string_view name, const std::string& value,
                           const std::string& indent, const JSONLayout& l) {
    // The text begins with the comma because it is inserted right behind the previous member's
    // value; the line break and closing brace that followed that value then follow the new member.
    const std::string key = jsonStringLiteral(name);
    return l.multiline ? ",\n" + indent + key + ": " + value : "," + key + ":" + value;
}

// The first top-level member decides for the file: `{"a":1}` is compact, a key behind a tab makes
// the unit a tab, and a key at the very start of its line is multi-line but leaves the unit at two
// spaces.
JSONLayout layoutOf(std::string_view text, const std::vector<JSONMemberSpan>& topMembers) {
    JSONLayout layout;
    if (topMembers.empty()) return layout;
    const auto indent = lineIndent(text, topMembers.front().keyBegin);
    layout.multiline = indent.has_value();
    if (indent && !indent->empty()) layout.unit = *indent;
    return layout;
}

// Bytes outside `begin` to `end` are copied untouched. With `begin` equal to `end` nothing is cut
// and `with` is inserted there. The offsets must lie within `text` and be in order.
std::string replaced(std::string_view text, std::size_t begin, std::size_t end,
                     std::string_view with) {
    std::string out;
    out.reserve(text.size() + with.size());
    out.append(text.substr(0, begin));
    out.append(with);
    out.append(text.substr(end));
    return out;
}

// Serves for a new file and for an empty top-level object. It ends at the closing brace without a
// line feed, so whatever stood behind a replaced object still follows it.
std::string freshClaudeConfig(const std::string& path) {
    const JSONLayout layout;
    return "{\n  \"mcpServers\": " + serversText(path, "  ", layout) + "\n}";
}

// ---- Codex (TOML) ----

struct TOMLLine {
    std::string text;
    // What ended the line: "\n", "\r\n" or nothing at the end of the text.
    std::string ending;
    // Starts outside any value that spans lines (a multi-line string or array, an inline table).
    bool topLevel = true;
};

// Cuts at line feeds (a carriage return before one goes with it), and tells for each line
// whether it starts at the top of the document or inside a value begun on an earlier line.
// Only ever run on text the TOML parser accepted, so it need not judge what is valid.
std::vector<TOMLLine> tomlLines(std::string_view text) {
    std::vector<TOMLLine> lines;
    // A comment and the two single-line strings end with their line; the multi-line strings, like
    // `depth`, carry over into the next one.
    enum class In { plain, basic, literal, multilineBasic, multilineLiteral, comment };
    In in = In::plain;
    // Counts the arrays and inline tables open at this point, brackets inside strings and comments
    // left out.
    int depth = 0;
    std::size_t lineStart = 0;
    bool lineTop = true;
    bool headerLine = false;
    bool atLineStart = true;
    // The length of the run of quotes at `i`; it is what tells an empty string from a multi-line
    // delimiter.
    auto quotesAt = [&](std::size_t i, char q) {
        std::size_t n = 0;
        while (i + n < text.size() && text[i + n] == q) ++n;
        return n;
    };
    // Runs one step past the last character so that a last line without a line feed is stored by
    // the same branch as the others.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            std::size_t end = i;
            if (end > lineStart && text[end - 1] == '\r') --end;
            // A text that ends in a line feed has no further line: "a" and a line feed give one
            // line, and an empty text gives none.
            if (i == text.size() && end == lineStart) break;
            // For "\r\n", `end` stands on the carriage return, so the ending takes two characters;
            // at the end of the text it is empty. Text and ending joined give back the original
            // bytes.
            lines.push_back({std::string(text.substr(lineStart, end - lineStart)),
                             std::string(text.substr(end, i == text.size() ? 0 : i + 1 - end)),
                             lineTop});
            if (in == In::comment || in == In::basic || in == In::literal) in = In::plain;
            if (headerLine) depth = 0, headerLine = false;
            lineStart = i + 1;
            // Judged after the line's state is settled, for the line about to start. After `args =
            // [` the depth is 1, so a following `["x"],` is marked as part of the value and cannot
            // pass for a table header.
            lineTop = in == In::plain && depth == 0;
            atLineStart = true;
            continue;
        }
        const char c = text[i];
        // Looks at the first character that is not a blank, and only outside a value; a bracket
        // there opens a header, anywhere else an array.
        if (atLineStart && in == In::plain && depth == 0 && c != ' ' && c != '\t') {
            atLineStart = false;
            // A table header's brackets open no array.
            if (c == '[') headerLine = true;
        }
        switch (in) {
            case In::comment:
                break;
            case In::basic:
                // The character after a backslash is passed over, so an escaped quote does not end
                // the string.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    in = In::plain;
                break;
            case In::literal:
                if (c == '\'') in = In::plain;
                break;
            case In::multilineBasic:
                // Whatever follows the backslash is passed over. When that is a line feed, no cut
                // is made, and both lines stay in one element; they lie inside the same string,
                // and the bytes are kept.
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    // One or two quotes are content here. A run of three or more closes the
                    // string, because TOML lets one or two content quotes touch the closing three,
                    // so the whole run is consumed at once. The loop's own step accounts for the
                    // `- 1`.
                    const std::size_t n = quotesAt(i, '"');
                    if (n >= 3) in = In::plain;
                    i += n - 1;
                }
                break;
            case In::multilineLiteral:
                if (c == '\'') {
                    const std::size_t n = quotesAt(i, '\'');
                    if (n >= 3) in = In::plain;
                    i += n - 1;
                }
                break;
            case In::plain:
                if (c == '#') {
                    in = In::comment;
                } else if (c == '"' || c == '\'') {
                    const std::size_t n = quotesAt(i, c);
                    if (n >= 3) {
                        in = c == '"' ? In::multilineBasic : In::multilineLiteral;
                        // Only the three opening quotes are consumed. With six in a row, the other
                        // three are then met in the multi-line state and close the string, which
                        // makes it empty.
                        i += 2;
                    } else if (n == 2) {
                        ++i;  // an empty string
                    } else {
                        in = c == '"' ? In::basic : In::literal;
                    }
                } else if (!headerLine && (c == '[' || c == '{')) {
                    ++depth;
                } else if (!headerLine && (c == ']' || c == '}')) {
                    if (depth > 0) --depth;
                }
                break;
        }
    }
    return lines;
}

std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The parts of a dotted key at the start of `text` (bare, "basic" or 'literal' parts), and
// where it ends; none when the text starts with no key.
std::optional<std::vector<std::string>> tomlKey(std::string_view text, std::size_t& at) {
    // On success `at` rests on the first character behind the key and its blanks, an equals sign
    // or a closing bracket, which the caller judges. `mcp_servers . "Vexelo" = 1` gives the two
    // parts and leaves `at` on the equals sign.
    std::vector<std::string> parts;
    auto skip = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    };
    while (true) {
        skip();
        if (at >= text.size()) return std::nullopt;
        std::string part;
        const char c = text[at];
        if (c == '"' || c == '\'') {
            ++at;
            while (at < text.size() && text[at] != c) {
                // Only double-quoted parts have escapes; in a single-quoted part a backslash is an
                // ordinary character.
                if (c == '"' && text[at] == '\\' && at + 1 < text.size()) {
                    // Escapes only matter for comparing with a plain name.
                    part += text[at + 1];
                    at += 2;
                    continue;
                }
                part += text[at++];
            }
            if (at >= text.size()) return std::nullopt;
            ++at;
        } else {
            while (at < text.size() &&
                   ((text[at] >= 'a' && text[at] <= 'z') || (text[at] >= 'A' && text[at] <= 'Z') ||
                    (text[at] >= '0' && text[at] <= '9') || text[at] == '_' || text[at] == '-'))
                part += text[at++];
            // No bare character here means no key. A quoted part may be empty, so this test is
            // made only in this branch.
            if (part.empty()) return std::nullopt;
        }
        parts.push_back(std::move(part));
        skip();
        if (at < text.size() && text[at] == '.') {
            ++at;
            continue;
        }
        return parts;
    }
}

// The table a header line names, or none when the line is no table header.
std::optional<std::vector<std::string>> tomlHeader(std::string_view line) {
    // Only for lines that start at top level: a line such as `[1]` inside an array would look like
    // a header too.
    const std::string_view t = trimmedBlanks(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const bool arrayOfTables = t.size() > 1 && t[1] == '[';
    std::size_t at = arrayOfTables ? 2 : 1;
    auto parts = tomlKey(t, at);
    const std::string_view close = arrayOfTables ? "]]" : "]";
    // For `[[a.b]] # x`, `at` starts at 2 and stops on the closing brackets, and the rest is a
    // comment, so the parts are "a" and "b". An array of tables is reported just like a plain
    // table.
    if (parts && t.substr(at, close.size()) == close) {
        const std::string_view rest = trimmedBlanks(t.substr(at + close.size()));
        if (rest.empty() || rest.front() == '#') return parts;
    }
    // The parser accepted the text, so this is a header this reader cannot follow (a key with
    // escapes it does not unescape): it still ends the table before it.
    return std::vector<std::string>{};
}

// Within Codex's servers table (its name exact, as TOML keys are), the Vexelo entry in any
// letter case with its sub-tables: one unit, written anew as a whole.
bool namesCodexServer(const std::vector<std::string>& path) {
    // Two parts are needed: `[mcp_servers]` alone holds the other servers as well and has to stay,
    // while `[mcp_servers.vexelo.env]` belongs to the unit.
    return path.size() >= 2 && path[0] == "mcp_servers" && namesServer(path[1]);
}

bool isBlankOrComment(std::string_view line) {
    const std::string_view t = trimmedBlanks(line);
    return t.empty() || t.front() == '#';
}

std::string tomlBasicString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (byte < 0x20 || byte == 0x7f)
            // A line break or a control character inside a basic string would end or spoil it.
            out += fmt::format("\\u{:04X}", unsigned(byte));
        else
            out += c;
    }
    return out + "\"";
}

std::string base64(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as `i + 2 < size` because `size - 2` would wrap around for an input shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16 |
                           unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           unsigned(static_cast<unsigned char>(bytes[i + 2]));
        out += alphabet[(v >> 18) & 63], out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63], out += alphabet[v & 63];
    }
    // One or two bytes are left, and padding fills the group to four characters. For the single
    // byte "M", 0x4D, `v` is 0x4D0000, the indexes are 19 and 16, and the output is "TQ==". Two
    // bytes "Ma" give "TWE=".
    if (const std::size_t left = bytes.size() - i; left > 0) {
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (left == 2) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += alphabet[(v >> 18) & 63], out += alphabet[(v >> 12) & 63];
        out += left == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The base64 signs `+`, `/` and `=` have meanings of their own in a link's query; they come out as
// %2B, %2F and %3D.
std::string percentEncoded(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved)
            out += c;
        else
            out += fmt::format("%{:02X}", unsigned(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

bool hasServerEntry(const std::optional<std::string>& bytes) {
    if (!bytes) return false;
    const std::string_view text = withoutBOM(*bytes);
    try {
        std::vector<JSONMemberSpan> topMembers;
        const JSONValueSpan top = scanJSONDocument(text, maximumJSONNestingDepth, &topMembers);
        if (top.kind != JSONSpanKind::object) return false;
        // When "mcpServers" is given twice, only the later one is searched, the same one the merge
        // edits.
        const auto* servers = lastMember(topMembers, namesServers);
        if (!servers || servers->value.kind != JSONSpanKind::object) return false;
        return lastMember(jsonObjectMembers(text, servers->value), namesServer) != nullptr;
    } catch (const JSONSyntaxError&) {
        return false;
    }
}

std::string mergedClaudeConfig(const std::optional<std::string>& bytes,
                               const std::string& helperPath) {
    // Checked before any text is built, since the path is about to become part of a file that has
    // to be UTF-8.
    if (!isValidUTF8(helperPath))
        throw VexelMCPConfigError("The MCP helper's path is not UTF-8 text.");
    if (!bytes || bytes->empty()) return freshClaudeConfig(helperPath);
    // The rest is merged without the mark, so all spans count from the first real character. A
    // file holding nothing but the mark becomes the mark and a fresh configuration.
    if (startsWithBOM(*bytes))
        return std::string(byteOrderMark) +
               mergedClaudeConfig(std::string(withoutBOM(*bytes)), helperPath);
    const std::string_view text = *bytes;
    JSONValueSpan top;
    std::vector<JSONMemberSpan> topMembers;
    try {
        top = scanJSONDocument(text, maximumJSONNestingDepth, &topMembers);
    } catch (const JSONSyntaxError& error) {
        throw VexelMCPConfigError(std::string("~/.claude.json is not valid JSON: ") + error.what() +
                                  ".");
    }
    if (top.kind != JSONSpanKind::object)
        throw VexelMCPConfigError("~/.claude.json is not a valid JSON object.");

    const JSONLayout layout = layoutOf(text, topMembers);
    const auto* servers = lastMember(topMembers, namesServers);
    if (!servers) {
        // There is no member to set a comma behind, so the empty object itself is replaced; blanks
        // around it stay.
        if (topMembers.empty())
            return replaced(text, top.begin, top.end, freshClaudeConfig(helperPath));
        const auto& last = topMembers.back();
        const std::string indent = lineIndent(text, last.keyBegin).value_or("");
        const std::string member =
            appendedMember("mcpServers", serversText(helperPath, indent, layout), indent, layout);
        // Inserted at the end of the last value, not before the brace. With the helper path x,
        // `{"a":1}` is split at offset 6 and becomes
        // `{"a":1,"mcpServers":{"Vexelo":{"command":"x","type":"stdio"}}}`.
        return replaced(text, last.value.end, last.value.end, member);
    }
    const std::string serversIndent = lineIndent(text, servers->keyBegin).value_or("");
    // A value that can hold no members, such as null, is replaced whole; the key keeps its place
    // and its indentation.
    if (servers->value.kind != JSONSpanKind::object)
        return replaced(text, servers->value.begin, servers->value.end,
                        serversText(helperPath, serversIndent, layout));

    const auto serverMembers = jsonObjectMembers(text, servers->value);
    if (serverMembers.empty())
        return replaced(text, servers->value.begin, servers->value.end,
                        serversText(helperPath, serversIndent, layout));
    // Only the value is replaced: the key keeps its letter case and position, while fields the old
    // entry had besides the two written here are gone.
    if (const auto* existing = lastMember(serverMembers, namesServer)) {
        const auto indent = lineIndent(text, existing->keyBegin);
        JSONLayout entryLayout = layout;
        // Decided by this entry's own line and not by the file: in an indented file whose servers
        // share one line, the new value stays on that line too.
        entryLayout.multiline = indent.has_value();
        return replaced(text, existing->value.begin, existing->value.end,
                        entryText(helperPath, indent.value_or(""), entryLayout));
    }
    const auto& last = serverMembers.back();
    const auto indent = lineIndent(text, last.keyBegin);
    JSONLayout memberLayout = layout;
    // Again the neighbour decides: behind a server on a line of its own the entry gets its own
    // lines, otherwise it is added compactly on the same line.
    memberLayout.multiline = indent.has_value();
    const std::string member =
        appendedMember(serverName, entryText(helperPath, indent.value_or(""), memberLayout),
                       indent.value_or(""), memberLayout);
    return replaced(text, last.value.end, last.value.end, member);
}

namespace {

constexpr std::string_view codexFileName = "~/.codex/config.toml";

// Turns the parser's exception into the type callers of the merge handle, and carries the position
// along so that the user can find the spot.
toml::table parsedCodexConfig(std::string_view text) {
    try {
        return toml::parse(text);
    } catch (const toml::parse_error& error) {
        const auto& at = error.source().begin;
        throw VexelMCPConfigError(fmt::format("{} is not valid TOML: {} at line {}, column {}.",
                                              codexFileName, error.description(), at.line,
                                              at.column));
    }
}

// Gives each spelling that is present, so `vexelo` beside `Vexelo` yields two names. They are
// copies, which lets withoutServer erase from the table while it walks the list.
std::vector<std::string> serverNamesIn(const toml::table& servers) {
    std::vector<std::string> names;
    for (const auto& [key, value] : servers)
        if (namesServer(key.str())) names.emplace_back(key.str());
    return names;
}

// The configuration as Codex reads it, without the Vexelo entry: what a merge must keep.
toml::table withoutServer(toml::table config) {
    // Works on its own copy of the configuration, so the caller's table keeps its entry.
    if (auto* servers = config["mcp_servers"].as_table()) {
        for (const auto& name : serverNamesIn(*servers)) servers->erase(name);
        // A servers table that held just this entry goes as well; otherwise a file that had no
        // servers before the merge would compare unequal to its merged text.
        if (servers->empty()) config.erase("mcp_servers");
    }
    return config;
}

// The merged text holds one Vexelo entry, ours, and everything else the original held.
bool mergeHolds(const toml::table& original, std::string_view merged,
                const std::string& helperPath) {
    toml::table result;
    try {
        result = toml::parse(merged);
    } catch (const toml::parse_error&) {
        return false;
    }
    const auto* servers = result["mcp_servers"].as_table();
    // Exactly one name in exactly this spelling: an old entry in another letter case that was left
    // behind fails the check.
    if (!servers || serverNamesIn(*servers) != std::vector<std::string>{std::string(serverName)})
        return false;
    const auto* entry = servers->get_as<toml::table>(serverName);
    // The entry may hold the command and nothing else, so a setting left over from the old unit is
    // noticed.
    if (!entry || entry->size() != 1 || entry->get_as<std::string>("command") == nullptr ||
        entry->get_as<std::string>("command")->get() != helperPath)
        return false;
    // Compares keys and values as parsed; comments, blank lines and order are not part of this
    // comparison.
    return withoutServer(std::move(result)) == withoutServer(original);
}

// The byte offset of a parser position (lines from 1, columns in characters from 1).
std::optional<std::size_t> offsetOf(std::string_view text, const toml::source_position& at) {
    // First finds the start of the line by counting line feeds, then steps forward one character
    // per column. No value is returned when the text ends before the position is reached.
    std::size_t offset = 0;
    for (toml::source_index line = 1; line < at.line; ++line) {
        offset = text.find('\n', offset);
        if (offset == std::string_view::npos) return std::nullopt;
        ++offset;
    }
    for (toml::source_index column = 1; column < at.column; ++column) {
        if (offset >= text.size()) return std::nullopt;
        ++offset;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and count for no column: behind a
        // two-byte letter at the start of a line, column 2 is offset 2.
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
            ++offset;
    }
    return offset;
}

// `mcp_servers = { ... }` takes the entry as one more member before its closing brace.
std::optional<std::string> mergedIntoInlineServers(std::string_view text,
                                                   const toml::table& servers,
                                                   const std::string& helperPath) {
    // An entry that is already in the inline table is not rewritten; the caller tells the user
    // instead.
    if (!serverNamesIn(servers).empty()) return std::nullopt;
    const auto end = offsetOf(text, servers.source().end);
    // The splice relies on the position lying just behind the closing brace, so the character
    // before it is tested and anything else refuses the merge.
    if (!end || *end == 0 || *end > text.size() || text[*end - 1] != '}') return std::nullopt;
    const std::string entry =
        std::string(serverName) + " = { " + codexCommandLine(helperPath) + " }";
    std::string out(text.substr(0, *end - 1));
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    // An empty table takes the entry without a comma. With the helper path x, `{ a = {} }` becomes
    // `{ a = {}, Vexelo = { command = "x" } }`.
    out += out.back() == '{' ? " " + entry + " }" : ", " + entry + " }";
    out.append(text.substr(*end));
    return out;
}

// The text with every line of the Vexelo unit gone (its tables, sub-tables, dotted keys and
// inline values) and the new table where the first of them stood, or at the end.
std::string mergedCodexTables(std::string_view text, const std::string& helperPath) {
    const auto lines = tomlLines(text);
    // New lines end the way the first line of the file does, so a file with "\r\n" keeps to it.
    const std::string ending =
        lines.empty() || lines.front().ending.empty() ? std::string("\n") : lines.front().ending;
    std::vector<TOMLLine> out;
    auto writeBlock = [&] {
        out.push_back({"[mcp_servers.Vexelo]", ending, true});
        out.push_back({codexCommandLine(helperPath), ending, true});
    };
    // The block is written once; further headers of the unit, such as a sub-table, are dropped
    // without a second block.
    bool written = false;
    // The table opened by the last header copied to the output; keys below it are relative to this
    // path.
    std::vector<std::string> table;
    std::size_t i = 0;
    // Skips a key/value statement with the lines its value continues on.
    auto skipStatement = [&] {
        ++i;
        while (i < lines.size() && !lines[i].topLevel) ++i;
    };
    while (i < lines.size()) {
        const auto header = lines[i].topLevel ? tomlHeader(lines[i].text) : std::nullopt;
        if (header && namesCodexServer(*header)) {
            if (!written) writeBlock();
            written = true;
            // The old unit's settings go; its comments and blank lines stay after the block.
            ++i;
            // Runs to the next header of any table. That header is left for the outer loop, which
            // decides anew whether it belongs to the unit.
            while (i < lines.size() && !(lines[i].topLevel && tomlHeader(lines[i].text))) {
                if (lines[i].topLevel && isBlankOrComment(lines[i].text))
                    out.push_back(lines[i++]);
                else
                    skipStatement();
            }
            // `table` may stay as it was: the next line looked at is a header, which sets it or
            // belongs to the unit again, or the text is at its end.
            continue;
        }
        if (header) {
            table = *header;
        } else if (lines[i].topLevel && !isBlankOrComment(lines[i].text)) {
            // The entry given by a dotted key or an inline value belongs to the unit too.
            std::size_t at = 0;
            if (auto key = tomlKey(lines[i].text, at)) {
                std::vector<std::string> path = table;
                path.insert(path.end(), key->begin(), key->end());
                // Under `[mcp_servers]`, the line `vexelo.command = "x"` gives the path
                // mcp_servers, vexelo, command and is dropped. No block is written in its place,
                // because a header there would draw the keys after it into the new table; the
                // block comes at the unit's first header or at the end.
                if (namesCodexServer(path)) {
                    skipStatement();
                    continue;
                }
            }
        }
        out.push_back(lines[i++]);
    }
    if (!written) {
        // Blank lines at the end are dropped first, so that exactly one stands between the old
        // content and the block; a comment at the end stops this.
        while (!out.empty() && isBlankOrComment(out.back().text) &&
               trimmedBlanks(out.back().text).empty())
            out.pop_back();
        if (!out.empty()) {
            // Without this, the blank line's ending would only finish the last old line, and no
            // empty line would separate the block.
            if (out.back().ending.empty()) out.back().ending = ending;
            out.push_back({"", ending, true});
        }
        writeBlock();
    }
    std::string result;
    // A last line that had no ending gets one, so a result that is not empty ends with a line
    // break.
    for (const auto& line : out) result += line.text + (line.ending.empty() ? ending : line.ending);
    return result;
}

}  // namespace

bool hasCodexSection(std::string_view text) {
    try {
        const toml::table config = toml::parse(withoutBOM(text));
        // Asks the parsed table, so a header, a dotted key and an inline value all count as an
        // entry; mcp_servers of another type gives false.
        const auto* servers = config["mcp_servers"].as_table();
        return servers && !serverNamesIn(*servers).empty();
    } catch (const toml::parse_error&) {
        return false;
    }
}

// Goes into a table of its own as well as between the braces of an inline table, so it has to stay
// one line without an ending.
std::string codexCommandLine(const std::string& helperPath) {
    return "command = " + tomlBasicString(helperPath);
}

std::string mergedCodexConfig(std::string_view text, const std::string& helperPath) {
    if (!isValidUTF8(helperPath))
        throw VexelMCPConfigError("The MCP helper's path is not UTF-8 text.");
    if (startsWithBOM(text))
        return std::string(byteOrderMark) + mergedCodexConfig(withoutBOM(text), helperPath);
    // Has to come before any splicing: tomlLines and the header reader depend on text the parser
    // has accepted. `servers` below points into this table.
    const toml::table original = parsedCodexConfig(text);
    const toml::node* servers = original.get("mcp_servers");
    if (servers && !servers->is_table())
        throw VexelMCPConfigError(fmt::format(
            "{} gives mcp_servers as a {} at line {}, where Codex expects a table of servers.",
            codexFileName, servers->type() == toml::node_type::array ? "list" : "value",
            servers->source().begin.line));
    std::optional<std::string> merged;
    // TOML does not let a header add to an inline table, so this form needs its own splice. A file
    // without mcp_servers takes the other branch.
    if (servers && servers->as_table()->is_inline()) {
        merged = mergedIntoInlineServers(text, *servers->as_table(), helperPath);
        if (!merged)
            throw VexelMCPConfigError(fmt::format(
                "{} writes mcp_servers on one line (line {}) with a Vexelo entry in it; "
                "Vexelo leaves that line to you. Remove the entry, or write the servers as "
                "[mcp_servers.<name>] tables, and install again.",
                codexFileName, servers->source().begin.line));
    } else {
        merged = mergedCodexTables(text, helperPath);
    }
    // The parser judges the result: nothing but the Vexelo entry may read differently.
    if (!mergeHolds(original, *merged, helperPath))
        throw VexelMCPConfigError(fmt::format(
            "Vexelo could not add its entry to {} without changing the rest of the file, so the "
            "file was left as it was. Add it with: codex mcp add Vexelo -- {}",
            codexFileName, helperPath));
    return *merged;
}

// A path that is not UTF-8 gives no link here, where the merges throw.
std::optional<std::string> cursorInstallLink(const std::string& helperPath) {
    if (!isValidUTF8(helperPath)) return std::nullopt;
    std::string command = jsonStringLiteral(helperPath);
    std::string escaped;
    // In JSON `\/` and `/` are the same character, so the path reads back unchanged; only the
    // encoded text differs.
    for (char c : command) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    const std::string entry = "{\"command\":" + escaped + ",\"type\":\"stdio\"}";
    // The order matters: the JSON text is base64-encoded first, then the signs of that encoding
    // are escaped for the link.
    return "cursor://anysphere.cursor-deeplink/mcp/install?name=Vexelo&config=" +
           percentEncoded(base64(entry));
}

}  // namespace vexelo
