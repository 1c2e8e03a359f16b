/*
 * Builds the catalogue that tells a caller which edit plan operations exist and what parameters
 * they take, and answers filtered queries on it. The rows come from per-family functions chosen by
 * type, are assembled once on first use and are then shared read-only. A query collects pointers
 * to those rows, narrows them filter by filter and copies the survivors into its answer in short
 * or full form. Text that depends on the installed music is added to such copies, so the shared
 * rows stay the same for every caller.
 */
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "Vexelo/Agent/EditPlans/AudioOperations.h"
#include "Vexelo/Agent/EditPlans/EditPlanCatalogRows.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

// Pairs each coded key with its member and says whether the key is required or optional. The macro
// after the function builds the coding on this list, so a new member has to be added here to take
// part.
template <class Visit>
void VexelOperationParameter::codingFields(Visit&& visit) {
    using T = VexelOperationParameter;
    visit(required("name", &T::name), required("type", &T::type),
          required("description", &T::description), optional("values", &T::values),
          optional("minimum", &T::minimum), optional("maximum", &T::maximum),
          optional("unit", &T::unit), optional("defaultValue", &T::defaultValue));
}
VEXELO_CODED_BY_FIELDS(VexelOperationParameter)

template <class Visit>
void VexelOperationCatalogEntry::codingFields(Visit&& visit) {
    using T = VexelOperationCatalogEntry;
    // The members named required and optional hide the field makers here.
    visit(vexelo::required("type", &T::type), vexelo::required("category", &T::category),
          vexelo::required("summary", &T::summary), vexelo::optional("required", &T::required),
          vexelo::optional("optional", &T::optional), vexelo::optional("notes", &T::notes));
}
VEXELO_CODED_BY_FIELDS(VexelOperationCatalogEntry)

template <class Visit>
void VexelOperationCatalog::codingFields(Visit&& visit) {
    using T = VexelOperationCatalog;
    // All of these keys are required, so even an answer without matching operations has its
    // counts, notes and an operations list.
    visit(required("version", &T::version), required("detail", &T::detail),
          required("operationCount", &T::operationCount),
          required("returnedCount", &T::returnedCount), required("categories", &T::categories),
          required("planShape", &T::planShape), required("notes", &T::notes),
          required("operations", &T::operations));
}
VEXELO_CODED_BY_FIELDS(VexelOperationCatalog)

VexelOperationCatalogEntry makeCatalogEntry(VexelEditPlanOperationType type,
                                            VexelOperationCategory category, std::string summary,
                                            std::vector<VexelOperationParameter> required,
                                            std::vector<VexelOperationParameter> optional,
                                            std::vector<std::string> notes) {
    // Type and category are stored as their raw text, not as enums. The query code below depends
    // on this when it compares rows with names and when it turns a row's type back into the enum.
    VexelOperationCatalogEntry entry;
    entry.type = std::string(rawValue(type));
    entry.category = std::string(rawValue(category));
    entry.summary = std::move(summary);
    // An empty list leaves the member unset instead of storing an empty vector, so code reading a
    // row must test these three members before using them.
    if (!required.empty()) entry.required = std::move(required);
    if (!optional.empty()) entry.optional = std::move(optional);
    if (!notes.empty()) entry.notes = std::move(notes);
    return entry;
}

VexelOperationParameter plainParameter(std::string name, std::string type,
                                       std::string description) {
    VexelOperationParameter p;
    p.name = std::move(name);
    p.type = std::move(type);
    p.description = std::move(description);
    return p;
}

VexelOperationParameter stringParameter(std::string name, std::string description,
                                        std::optional<std::vector<std::string>> values) {
    // Only the list of permitted values is added to a plain parameter; passing no list leaves the
    // string open.
    VexelOperationParameter p = plainParameter(std::move(name), "string", std::move(description));
    p.values = std::move(values);
    return p;
}

// Takes a finished parameter by value and returns it with limits, so it can wrap the other
// builders in one expression. Minimum and maximum are overwritten even when empty, while an empty
// unit keeps the one already there.
VexelOperationParameter boundedParameter(VexelOperationParameter parameter,
                                         std::optional<double> minimum,
                                         std::optional<double> maximum,
                                         std::optional<std::string> unit) {
    parameter.minimum = minimum;
    parameter.maximum = maximum;
    if (unit) parameter.unit = std::move(unit);
    return parameter;
}

void throwCatalogRowOutsideFamily(VexelEditPlanOperationType type) {
    // A logic_error, not a request error: a row asked of the wrong family is a mistake in the
    // program's own tables, which no caller's input can cause.
    throw std::logic_error(
        fmt::format("The catalogue row of '{}' was asked of another family.", rawValue(type)));
}

namespace {

// The included .def list is expanded inside the switch, each line becoming one case. A line with
// name foo and family bar turns into a case for foo that returns barCatalogEntry(type). A value
// without a line falls out of the switch and throws.
VexelOperationCatalogEntry buildOperationCatalogEntry(VexelEditPlanOperationType type) {
    switch (type) {
#define VEXELO_EDIT_PLAN_OPERATION(name, category, family) \
    case VexelEditPlanOperationType::name:                 \
        return family##CatalogEntry(type);
#include "Vexelo/Agent/EditPlans/EditPlanOperations.def"
#undef VEXELO_EDIT_PLAN_OPERATION
    }
    throwCatalogRowOutsideFamily(type);
}

std::string lowercased(std::string text) {
    // std::tolower is undefined for negative values other than EOF, and a plain char may be
    // negative for non-ASCII bytes, hence the cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const std::vector<std::string>& catalogNotes() {
    // Built on the first call and shared afterwards; a caller wanting to add a note has to work on
    // a copy.
    static const std::vector<std::string> notes = {
        "Operations run in order and each one sees the result of the previous ones, so a plan "
        "can add a chapter and then trim around it.",
        "vexelo_apply_edit_plan defaults to dryRun true. Preview first, read the returned "
        "operation descriptions and warnings, then re-send with dryRun false to commit.",
        "Every ID comes from vexelo_get_timeline. Version 2 operations are headless and require "
        "their documented IDs; they never fall back to app selection.",
        "All times are seconds on the project timeline, never clip-local offsets.",
        "Trimming is not rippling. updateClip with start/end moves that one clip's bounds and "
        "leaves a gap behind; the project keeps its length and everything downstream stays "
        "where it was. deleteClip with mode ripple is the only operation that closes a gap and "
        "pulls later content earlier. Compare before.duration with after.duration in the "
        "preview to confirm which one you got.",
        R"(Colors are objects of the form {"r":0,"g":0,"b":0,"a":1} with 0-1 components. Rects are normalized to the output frame: {"x":0,"y":0,"width":1,"height":1}.)",
        "Version 2 rejects unknown keys, parameters that do not belong to the selected "
        "operation, invalid enum values, and out-of-range numbers.",
    };
    return notes;
}

std::vector<std::string> categoryRawValues() {
    std::vector<std::string> out;
    for (const auto& c : EnumTraits<VexelOperationCategory>::cases) out.emplace_back(c.rawValue);
    return out;
}

std::string joined(const std::vector<std::string>& texts) {
    return fmt::format("{}", fmt::join(texts, ", "));
}

}  // namespace

const std::vector<VexelOperationCatalogEntry>& operationCatalog() {
    // The static is filled by a lambda that runs once, on the first call; the language makes that
    // initialisation thread-safe. The vector isn't changed afterwards, so references and pointers
    // to its rows stay valid for later callers.
    static const std::vector<VexelOperationCatalogEntry> catalog = [] {
        std::vector<VexelOperationCatalogEntry> rows;
        rows.reserve(VexelEditPlanOperation::operationTypeCount);
        for (VexelEditPlanOperationType type : allEditPlanOperationTypes())
            rows.push_back(buildOperationCatalogEntry(type));
        return rows;
    }();
    return catalog;
}

const VexelOperationCatalogEntry& operationCatalogEntry(VexelEditPlanOperationType type) {
    // Uses the enum's numeric value as the row index. This holds only while
    // allEditPlanOperationTypes lists the types in numeric order from 0 without gaps; otherwise a
    // type would get another type's row.
    return operationCatalog()[static_cast<std::size_t>(type)];
}

VexelOperationCatalogEntry operationCatalogEntry(
    VexelEditPlanOperationType type, const TimelineBackgroundMusicCatalogIndex& musicCatalog) {
    // Copies the row before changing it. Appending to the shared row would make its description
    // grow with every call and keep the music of an earlier index.
    VexelOperationCatalogEntry row = operationCatalogEntry(type);
    // Only the background music row mentions installed music, so other types get their plain copy
    // back. The test for optional also protects the loop below, which dereferences it.
    if (type != VexelEditPlanOperationType::setBackgroundMusic || !row.optional) return row;
    const std::string choices = backgroundMusicChoicesText(musicCatalog);
    for (VexelOperationParameter& parameter : *row.optional) {
        if (parameter.name == "style")
            parameter.description +=
                " One of the installed styles (with their tracks): " + choices +
                ". A style alone plays no music.";
        else if (parameter.name == "trackID")
            parameter.description +=
                " One of the installed tracks; choosing one also sets its style.";
    }
    return row;
}

// Filters combine: a row must pass every one given. An empty list or string counts as not given.
// Unknown operation names, categories and detail levels throw, whereas a search that matches
// nothing is a valid query that returns no rows.
VexelOperationCatalog describeOperations(const std::optional<std::vector<std::string>>& operations,
                                         const std::optional<std::string>& category,
                                         const std::optional<std::string>& search,
                                         const std::optional<std::string>& detail,
                                         const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    const std::vector<VexelOperationCatalogEntry>& catalog = operationCatalog();
    std::vector<const VexelOperationCatalogEntry*> rows;
    rows.reserve(catalog.size());
    // Filtering works on pointers, so dropped rows are never copied; the pointers remain good
    // because the catalogue lives in a static.
    for (const VexelOperationCatalogEntry& row : catalog) rows.push_back(&row);
    bool filtered = false;

    if (operations && !operations->empty()) {
        filtered = true;
        // Unknown names are collected first and reported together in sorted order, so one call
        // shows the caller all of them.
        std::vector<std::string> unknown;
        for (const std::string& name : *operations)
            if (!enumFromRawValue<VexelEditPlanOperationType>(name)) unknown.push_back(name);
        if (!unknown.empty()) {
            std::sort(unknown.begin(), unknown.end());
            throw VexelAgentError::invalidRequest(
                "Unknown operation(s): " + joined(unknown) +
                ". Call vexelo_describe_operations with no arguments to list every operation.");
        }
        // Removes what wasn't asked for instead of looking names up one by one. The result
        // therefore keeps catalogue order, and a name given twice still returns one row.
        std::erase_if(rows, [&](const VexelOperationCatalogEntry* row) {
            return std::find(operations->begin(), operations->end(), row->type) ==
                   operations->end();
        });
    }
    if (category && !category->empty()) {
        filtered = true;
        const std::optional<VexelOperationCategory> parsed =
            enumFromRawValue<VexelOperationCategory>(*category);
        if (!parsed)
            throw VexelAgentError::invalidRequest(
                "Unknown category '" + *category +
                "'. Valid categories: " + joined(categoryRawValues()) + ".");
        const std::string_view wanted = rawValue(*parsed);
        std::erase_if(
            rows, [&](const VexelOperationCatalogEntry* row) { return row->category != wanted; });
    }
    if (search && !search->empty()) {
        filtered = true;
        // The search ignores case and keeps a row if its type or its summary contains the text.
        // Parameters and notes aren't searched. For example, "CHAPTER" matches the type
        // addChapter.
        const std::string needle = lowercased(*search);
        std::erase_if(rows, [&](const VexelOperationCatalogEntry* row) {
            return lowercased(row->type).find(needle) == std::string::npos &&
                   lowercased(row->summary).find(needle) == std::string::npos;
        });
    }
    // Without a filter the default is the short form, as the whole catalogue is listed; any filter
    // switches it to full. An explicit detail overrides both, so full can be had for the entire
    // catalogue.
    std::string level = filtered ? "full" : "summary";
    if (detail && !detail->empty()) {
        if (*detail != "full" && *detail != "summary")
            throw VexelAgentError::invalidRequest("Unknown detail '" + *detail +
                                                  "'. Use 'summary' or 'full'.");
        level = *detail;
    }

    VexelOperationCatalog answer;
    answer.version = 2;
    // This is the size of the whole catalogue, while returnedCount is what the filters left;
    // comparing them shows whether the list was narrowed.
    answer.operationCount = static_cast<std::int64_t>(catalog.size());
    answer.returnedCount = static_cast<std::int64_t>(rows.size());
    answer.categories = categoryRawValues();
    answer.planShape =
        R"({"version":2,"operations":[{"type":"addChapter","time":12.5,"title":"Setup"}]})";
    // Assigning makes a copy, so the hint added below for the short form doesn't end up in the
    // shared notes.
    answer.notes = catalogNotes();
    answer.operations.reserve(rows.size());
    if (level == "full") {
        // With a music index, each row is fetched again by type to get its music text.
        // Dereferencing the parsed type is sound because row->type was written from that enum's
        // raw value.
        for (const VexelOperationCatalogEntry* row : rows)
            answer.operations.push_back(
                musicCatalog
                    ? operationCatalogEntry(
                          *enumFromRawValue<VexelEditPlanOperationType>(row->type), *musicCatalog)
                    : *row);
    } else {
        for (const VexelOperationCatalogEntry* row : rows)
            answer.operations.push_back({row->type, row->category, row->summary, {}, {}, {}});
        answer.notes.push_back(
            "Call again with operations, category, or search to get parameters and "
            "per-operation notes.");
    }
    answer.detail = std::move(level);
    return answer;
}

}  // namespace vexelo
