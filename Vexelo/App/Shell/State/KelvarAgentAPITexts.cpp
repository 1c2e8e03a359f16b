/*
 * Builds the helper program's path and two configuration texts that hold a program path as a
 * quoted string. The texts are assembled by hand, one for JSON and one for TOML, and each escapes
 * the path by its own format's rules. The functions keep no state, and the path to embed is passed
 * in by the caller.
 */
#include "Vexelo/App/Shell/State/KelvarAgentAPITexts.h"

#include <QCoreApplication>
#include <QDir>

namespace vexelo {

namespace {

// A JSON string: the escapes JSON requires, slashes left as they are.
QString jsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    // Walks UTF-16 units. The two halves of a character outside the basic plane pass through the
    // default case one after the other, so it comes out intact.
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '"':
                out += QStringLiteral("\\\"");
                break;
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            case '\b':
                out += QStringLiteral("\\b");
                break;
            case '\f':
                out += QStringLiteral("\\f");
                break;
            default:
                if (c.unicode() < 0x20)
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    return out + QLatin1Char('"');
}

}  // namespace

// Needs the application object to exist, since the folder comes from it. The path is composed
// without testing that the program is there.
QString mcpHelperProgramPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VexelMCP"));
}

// The %1 has no quotes around it in the template because jsonString adds them. A path that itself
// contains "%1" is inserted unchanged, as there is a single substitution.
QString mcpClientConfigText(const QString& programPath) {
    return QStringLiteral(
               "{\n"
               "  \"mcpServers\" : {\n"
               "    \"Vexelo\" : {\n"
               "      \"command\" : %1,\n"
               "      \"type\" : \"stdio\"\n"
               "    }\n"
               "  }\n"
               "}")
        .arg(jsonString(programPath));
}

QString codexMCPConfigText(const QString& programPath) {
    // A TOML basic string: backslash and quote escaped (the backslash first, so the one added
    // before a quote is not doubled), and no control character raw, which TOML refuses.
    QString escaped;
    for (const QChar c : programPath) {
        switch (c.unicode()) {
            case '\\':
                escaped += QStringLiteral("\\\\");
                break;
            case '"':
                escaped += QStringLiteral("\\\"");
                break;
            case '\b':
                escaped += QStringLiteral("\\b");
                break;
            case '\t':
                escaped += QStringLiteral("\\t");
                break;
            case '\n':
                escaped += QStringLiteral("\\n");
                break;
            case '\f':
                escaped += QStringLiteral("\\f");
                break;
            case '\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                    escaped +=
                        QStringLiteral("\\u") +
                        QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
                else
                    escaped += c;
        }
    }
    // The opening and closing quotes are added here, around text that is already escaped; no line
    // feed follows.
    return QStringLiteral("[mcp_servers.Vexelo]\ncommand = \"") + escaped + QLatin1Char('"');
}

}  // namespace vexelo
