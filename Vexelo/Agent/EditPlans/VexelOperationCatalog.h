#pragma once

// The operation catalogue: one row per operation type with its category, a one-sentence
// summary, its required and optional parameters and notes. Agents read it through
// describeOperations; plan validation reads the row of each operation it checks. Rows are fixed
// data, built once per process.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Agent/EditPlans/VexelOperationCategory.h"
#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

struct TimelineBackgroundMusicCatalogIndex;

struct VexelOperationParameter {
    std::string name;
    // "uuid", "seconds", "number", "integer", "string", "boolean", "color", "rect", "position",
    // "animation" or "exportSettings".
    std::string type;
    std::string description;
    // Allowed texts of a string; of the kind of an animation; of the anchor of a position.
    std::optional<std::vector<std::string>> values;
    std::optional<double> minimum;
    std::optional<double> maximum;
    std::optional<std::string> unit;
    std::optional<std::string> defaultValue;

    bool operator==(const VexelOperationParameter&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelOperationParameter fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

// `required`, `optional` and `notes` are never present and empty.
struct VexelOperationCatalogEntry {
    std::string type;
    std::string category;
    std::string summary;
    std::optional<std::vector<VexelOperationParameter>> required;
    std::optional<std::vector<VexelOperationParameter>> optional;
    std::optional<std::vector<std::string>> notes;

    bool operator==(const VexelOperationCatalogEntry&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelOperationCatalogEntry fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct VexelOperationCatalog {
    std::int64_t version = 2;
    // "summary" or "full".
    std::string detail;
    std::int64_t operationCount = 0;
    std::int64_t returnedCount = 0;
    std::vector<std::string> categories;
    std::string planShape;
    std::vector<std::string> notes;
    std::vector<VexelOperationCatalogEntry> operations;

    bool operator==(const VexelOperationCatalog&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelOperationCatalog fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

// --- Building rows
// Empty lists are stored as absent.
VexelOperationCatalogEntry makeCatalogEntry(VexelEditPlanOperationType type,
                                            VexelOperationCategory category, std::string summary,
                                            std::vector<VexelOperationParameter> required,
                                            std::vector<VexelOperationParameter> optional,
                                            std::vector<std::string> notes);
VexelOperationParameter plainParameter(std::string name, std::string type, std::string description);
VexelOperationParameter stringParameter(std::string name, std::string description,
                                        std::optional<std::vector<std::string>> values = {});
// A copy of `parameter` with bounds (and a unit, when given).
VexelOperationParameter boundedParameter(VexelOperationParameter parameter,
                                         std::optional<double> minimum,
                                         std::optional<double> maximum,
                                         std::optional<std::string> unit = {});

// --- The catalogue
// The row of one type: always an equal row for the same type.
const VexelOperationCatalogEntry& operationCatalogEntry(VexelEditPlanOperationType type);
// The row as it reads with a music catalogue: the background-music row names the catalogue's
// styles and tracks, which are installed data, not fixed; every other row is the fixed one.
VexelOperationCatalogEntry operationCatalogEntry(
    VexelEditPlanOperationType type, const TimelineBackgroundMusicCatalogIndex& musicCatalog);
// All 92 rows in the types' order, built once (concurrent first callers share one build).
const std::vector<VexelOperationCatalogEntry>& operationCatalog();

// The answer to an agent's question about the catalogue: the rows named by `operations`, of
// `category`, whose type or summary contains `search` (any letter case), at `detail` "summary"
// or "full" (the default is full once any filter is given). With a music catalogue, the
// background-music row names its styles and tracks. Unknown names, an unknown category
// and an unknown detail fail, in that order, with VexelAgentError::invalidRequest.
VexelOperationCatalog describeOperations(
    const std::optional<std::vector<std::string>>& operations,
    const std::optional<std::string>& category, const std::optional<std::string>& search,
    const std::optional<std::string>& detail,
    const TimelineBackgroundMusicCatalogIndex* musicCatalog = nullptr);

}  // namespace vexelo
