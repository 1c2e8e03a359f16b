#pragma once

// The 63 tools of the MCP server, in the order "tools/list" gives them: name, description, input
// schema, the flow that runs the tool and how long its bridge call may take. The definitions are
// built afresh on every use, so a replaced plan contract takes effect on the next call.

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/VexelMCP/Messages/JSONValue.h"

namespace vexelo {

enum class ToolRoute {
    browser,
    ide,
    ingestAgentSession,
    stopRecording,
    startRecording,
    beginWindowAction,
    endWindowAction,
    frameSnapshot,
    exportProject,
    // A transcription or secret scan, followed for the client's progress and cancellation.
    analysis,
    bridge,
};

// How long the application may take to answer the tool's bridge call: a liveness check, a
// quick read (answered well inside the 60 s after which MCP clients give up on a request), an
// ordinary edit, or work that renders, analyses, copies packages or waits for a person.
enum class BridgeWait { brief, quick, standard, lengthy };

struct ToolCatalogueEntry {
    std::string_view name;
    std::string_view description;
    // {"properties": ..., "required": ...}; "$target" and "$plan" stand for the shared schemas.
    std::string_view schemaText;
    ToolRoute route;
    BridgeWait wait;
};

std::span<const ToolCatalogueEntry> toolCatalogue();
const ToolCatalogueEntry* findCatalogueTool(std::string_view name);

// Every definition {"name", "description", "inputSchema"} in catalogue order, the plan schema
// built from the given contract file.
std::vector<JSONValue> toolDefinitions(const std::filesystem::path& editPlanContract);

// The input schema of one tool; the plan tools read the contract file.
JSONValue toolInputSchema(const ToolCatalogueEntry& entry,
                          const std::filesystem::path& editPlanContract);

// The flow rules an agent cannot see from one tool alone, for the "instructions" of the
// initialize answer.
std::string_view serverInstructions();

const std::set<std::string, std::less<>>& browserToolNames();
const std::set<std::string, std::less<>>& recordedBrowserInteractionTools();
const std::set<std::string, std::less<>>& recordedIDEInteractionTools();

}  // namespace vexelo
