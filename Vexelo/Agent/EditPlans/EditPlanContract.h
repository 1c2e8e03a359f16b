#pragma once

// The plan contract "edit-plan-contract.v2.json": every operation of the catalogue with its
// parameters, in the catalogue's order and member names, from which VexelMCP builds the schema
// it checks plans against before they reach the application. The build writes it into the
// resources folder, so it is the catalogue of the program it ships with, and the music it ships
// with: given the music catalogue, the background-music row names its styles and tracks.

#include <string>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

struct TimelineBackgroundMusicCatalogIndex;

// {"version": 2, "operations": [the catalogue's rows]}.
JSON editPlanContract(const TimelineBackgroundMusicCatalogIndex* musicCatalog = nullptr);
// The contract as its file holds it: pretty-printed with sorted keys.
std::string editPlanContractText(const TimelineBackgroundMusicCatalogIndex* musicCatalog = nullptr);

}  // namespace vexelo
