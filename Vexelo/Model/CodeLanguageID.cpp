/*
 * Answers whether an optional language identifier belongs to a fixed table of known ones. The
 * identifier is copied, lower-cased and searched for linearly in the table, which lives in this
 * translation unit. No state changes between calls, so the answer depends on the argument and on
 * the C locale that governs the lower-casing.
 */
#include "Vexelo/Model/CodeLanguageID.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace vexelo {

namespace {

// Entries must be lower case, since the lookup lowers its input but not the table. The size is
// written out: a 33rd entry without raising it fails to compile, while removing one without
// lowering it leaves an empty view at the end, which an empty identifier would then match.
constexpr std::array<std::string_view, 32> codeLanguageIDs = {"swift",
                                                              "objective-c",
                                                              "objective-cpp",
                                                              "c",
                                                              "cpp",
                                                              "rust",
                                                              "go",
                                                              "java",
                                                              "kotlin",
                                                              "python",
                                                              "ruby",
                                                              "php",
                                                              "csharp",
                                                              "fsharp",
                                                              "scala",
                                                              "javascript",
                                                              "typescript",
                                                              "javascriptreact",
                                                              "typescriptreact",
                                                              "html",
                                                              "css",
                                                              "scss",
                                                              "sass",
                                                              "json",
                                                              "yaml",
                                                              "toml",
                                                              "markdown",
                                                              "mdx",
                                                              "shellscript",
                                                              "zsh",
                                                              "bash",
                                                              "sql"};

}  // namespace

bool isCodeLanguageID(const std::optional<std::string>& language) {
    if (!language) return false;
    // Lowering happens on a copy because the argument is const.
    std::string lowered = *language;
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can become.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "CPP" becomes "cpp" and is found; "c++" and " swift" with its leading space are not.
    return std::find(codeLanguageIDs.begin(), codeLanguageIDs.end(), lowered) !=
           codeLanguageIDs.end();
}

}  // namespace vexelo
