// The operation catalogue and the answers of describe_operations.

#include <set>

#include "AgentWireTesting.h"
#include "EditPlanTesting.h"
#include "Vexelo/Agent/EditPlans/EditPlanCatalogParameters.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"

namespace vexelo {
namespace {

using test::invalidRequestMessage;

// The types are listed in the order the answer gives them, so a comparison against this list
// checks the order of the rows as well as which rows came back.
std::vector<std::string> typesOf(const VexelOperationCatalog& catalog) {
    std::vector<std::string> types;
    for (const VexelOperationCatalogEntry& row : catalog.operations) types.push_back(row.type);
    return types;
}

// A bare {} for an argument becomes an empty optional, meaning the argument was not given. An
// explicitly built empty vector or an empty string is a given but empty value, and the tests below
// cover the two cases separately.
VexelOperationCatalog describe(std::optional<std::vector<std::string>> operations,
                               std::optional<std::string> category = {},
                               std::optional<std::string> search = {},
                               std::optional<std::string> detail = {}) {
    return describeOperations(operations, category, search, detail);
}

TEST(OperationCatalog, HoldsOneRowPerTypeInTypeOrder) {
    const std::vector<VexelOperationCatalogEntry>& catalog = operationCatalog();
    ASSERT_EQ(catalog.size(), 92u);
    EXPECT_EQ(catalog.front().type, "setPlayhead");
    EXPECT_EQ(catalog.back().type, "addAudioClip");
    std::set<std::string> categories;
    for (VexelEditPlanOperationType type : allEditPlanOperationTypes()) {
        // The enum value is used directly as the row index, so the catalogue has to keep its rows
        // in the order of the enumerators. A row in the wrong place fails on the type comparison
        // that follows.
        const VexelOperationCatalogEntry& row = catalog[static_cast<std::size_t>(type)];
        EXPECT_EQ(row.type, rawValue(type));
        EXPECT_EQ(row.category, rawValue(editPlanOperationCategory(type)));
        EXPECT_TRUE(operationCatalogEntry(type) == row);
        categories.insert(row.category);
        // Never present and empty; parameter names unique within a row.
        for (const auto* list : {&row.required, &row.optional})
            EXPECT_FALSE(*list && (*list)->empty());
        EXPECT_FALSE(row.notes && row.notes->empty()) << row.type;
        // One set serves both lists of a row, so a parameter named as required and again as
        // optional fails just like a repeat within one list: insert reports false in second for a
        // name already held.
        std::set<std::string> names;
        for (const auto* list : {&row.required, &row.optional})
            if (*list)
                for (const VexelOperationParameter& p : **list)
                    EXPECT_TRUE(names.insert(p.name).second) << row.type << "." << p.name;
    }
    EXPECT_EQ(categories.size(), 16u);
    // The search runs over the whole text, not just the keys, so a summary or description
    // containing the word "null" or the characters "[]" would fail here too.
    const std::string full = wireJSONText(describe({}, {}, {}, "full"));
    EXPECT_EQ(full.find("null"), std::string::npos) << "absent fields are left out";
    EXPECT_EQ(full.find("[]"), std::string::npos) << "empty lists are absent";
}

TEST(OperationCatalog, RowsCarryTheirOwnAndTheSharedParameters) {
    const VexelOperationCatalogEntry& volume =
        operationCatalogEntry(VexelEditPlanOperationType::setMasterVolume);
    ASSERT_TRUE(volume.required);
    // The bounds are optional values. Comparing one with a number checks presence and value
    // together, since an empty optional equals no number.
    EXPECT_EQ(volume.required->front().minimum, 0.0);
    EXPECT_EQ(volume.required->front().maximum, 1.0);
    EXPECT_FALSE(volume.optional);
    EXPECT_FALSE(volume.notes);

    const VexelOperationCatalogEntry& exportRow =
        operationCatalogEntry(VexelEditPlanOperationType::setExportSettings);
    ASSERT_TRUE(exportRow.notes);
    EXPECT_EQ(*exportRow.notes,
              (std::vector<std::string>{
                  "container: mov, mp4.", "codec: h264, hevc.", "fps: 24, 30, 60.",
                  "quality: low, medium, high.",
                  "resolutionPreset: source, aspect720p, aspect1080p, aspect1440p, aspect2160p, "
                  "fixed1920x1080, fixed1280x720, fixed1080x1920, fixed720x1280, fixed1440x1080, "
                  "fixed1080x1080, custom."}));

    const VexelOperationParameter& entrance = VexelSharedOperationParameters::entranceAnimation();
    ASSERT_TRUE(entrance.values);
    EXPECT_EQ(entrance.values->size(), 8u);
    EXPECT_EQ(entrance.values->front(), "none");
    EXPECT_EQ(entrance.values->back(), "blur");
    EXPECT_TRUE(entrance.description.ends_with("slideDirection, and slideOffset."));
    EXPECT_FALSE(VexelSharedOperationParameters::fontFamily().values);
    // The shared backgroundOpacity has no minimum, while the spotlight list holds its own
    // parameter of the same name with a maximum of 0.9. The two are not interchangeable.
    EXPECT_FALSE(VexelSharedOperationParameters::backgroundOpacity().minimum);
    const auto& spotlight = VexelSharedOperationParameters::spotlightStyleParameters();
    ASSERT_EQ(spotlight.size(), 11u);
    EXPECT_EQ(spotlight[2].name, "backgroundOpacity");
    EXPECT_EQ(spotlight[2].maximum, 0.9);
    EXPECT_EQ(spotlight[2].unit, "normalized");
    EXPECT_EQ(VexelSharedOperationParameters::annotationPlacementParameters().size(), 6u);

    const VexelOperationCatalogEntry& spotlightRow =
        operationCatalogEntry(VexelEditPlanOperationType::addSpotlight);
    ASSERT_TRUE(spotlightRow.optional);
    // The numbers fit the six placement parameters followed by the eleven spotlight ones: 6 + 11 =
    // 17, and spotlight[2] lands at 6 + 2 = 8. Adding a placement parameter shifts both figures.
    ASSERT_EQ(spotlightRow.optional->size(), 17u);
    EXPECT_EQ((*spotlightRow.optional)[0].name, "start");
    EXPECT_TRUE((*spotlightRow.optional)[8] == spotlight[2]);
    EXPECT_FALSE(spotlightRow.required);
    const VexelOperationCatalogEntry& titleRow =
        operationCatalogEntry(VexelEditPlanOperationType::addTitleCard);
    EXPECT_TRUE(titleRow.optional->back() == VexelSharedOperationParameters::backgroundOpacity());
    EXPECT_EQ(operationCatalogEntry(VexelEditPlanOperationType::updateAnnotation).optional->size(),
              26u);
    const auto& background =
        *operationCatalogEntry(VexelEditPlanOperationType::setBackground).optional;
    // This has to stop the test when it fails, because the loop below indexes up to 28 without a
    // check of its own.
    ASSERT_EQ(background.size(), 33u);
    // An agent cannot guess a fraction from a bare "number": the rows of the three sizes carry
    // the reducer's range and their unit.
    struct Bounded {
        std::size_t index;
        const char* name;
        double maximum;
    };
    // The positions are fixed along with the names, so a parameter added ahead of "blur" moves all
    // three and the indices here must follow.
    for (const Bounded& b :
         {Bounded{26, "blur", 1}, Bounded{27, "padding", 0.24}, Bounded{28, "cornerRadius", 0.2}}) {
        EXPECT_EQ(background[b.index].name, b.name);
        EXPECT_EQ(background[b.index].minimum, 0.0) << b.name;
        EXPECT_EQ(background[b.index].maximum, b.maximum) << b.name;
        EXPECT_EQ(background[b.index].unit, "normalized") << b.name;
    }

    // A parameter written as the wire shows it: absent fields left out, bounds as the Parts
    // print numbers.
    test::expectWireGolden(
        volume.required->front(),
        R"({"name":"volume","type":"number","description":"Volume, 0-1.","minimum":0.0,"maximum":1.0})");
}

TEST(DescribeOperations, WithoutArgumentsSummarisesEveryRow) {
    const VexelOperationCatalog all = describe({});
    EXPECT_EQ(all.version, 2);
    EXPECT_EQ(all.detail, "summary");
    EXPECT_EQ(all.operationCount, 92);
    EXPECT_EQ(all.returnedCount, 92);
    ASSERT_EQ(all.operations.size(), 92u);
    EXPECT_EQ(all.categories.size(), 16u);
    EXPECT_EQ(all.categories.front(), "project");
    EXPECT_EQ(all.categories.back(), "suggestions");
    // The summary answer has one note more than the full one, which has seven. The extra note is
    // the last one, telling the caller how to get the parameters that a summary leaves out.
    EXPECT_EQ(all.notes.size(), 8u);
    EXPECT_EQ(all.notes.back(),
              "Call again with operations, category, or search to get parameters and "
              "per-operation notes.");
    EXPECT_EQ(all.planShape,
              R"({"version":2,"operations":[{"type":"addChapter","time":12.5,"title":"Setup"}]})");
    for (const VexelOperationCatalogEntry& row : all.operations)
        EXPECT_FALSE(row.required || row.optional || row.notes) << row.type;
    EXPECT_EQ(wireJSONText(all.operations.front()),
              R"({"type":"setPlayhead","category":"project","summary":"Move the playhead."})");
    // An empty list of names is no filter at all. It gives the complete summary, not an answer
    // with zero rows.
    EXPECT_TRUE(describe(std::vector<std::string>{}) == all);
}

TEST(DescribeOperations, FiltersByNamesCategoryAndSearch) {
    // Naming operations without giving a detail switches the default from summary to full, so the
    // row arrives with its parameters.
    const VexelOperationCatalog one = describe(std::vector<std::string>{"setMasterVolume"});
    EXPECT_EQ(one.detail, "full");
    EXPECT_EQ(one.returnedCount, 1);
    // operationCount stays at the size of the whole catalogue whatever the filter; returnedCount
    // is the one that follows it.
    EXPECT_EQ(one.operationCount, 92);
    EXPECT_EQ(one.notes.size(), 7u);
    ASSERT_EQ(one.operations.size(), 1u);
    EXPECT_TRUE(one.operations.front().required);

    // The names are given in reverse and one of them twice. The answer follows the catalogue's
    // order and holds each row once, so callers cannot match rows to their request by position.
    EXPECT_EQ(typesOf(describe(std::vector<std::string>{"deleteClip", "updateClip", "updateClip"})),
              (std::vector<std::string>{"updateClip", "deleteClip"}));
    EXPECT_EQ(typesOf(describe({}, "zoom", "punch")),
              (std::vector<std::string>{"addPunch3DSegment", "updatePunch3DSegment",
                                        "deletePunch3DSegment", "duplicatePunch3DSegment"}));
    // Search ignores case, unlike the names, categories and details in the refusal test below.
    EXPECT_EQ(typesOf(describe({}, {}, "PLAYHEAD")), std::vector<std::string>{"setPlayhead"});
    // A search that finds nothing is a valid answer, not an error. On the wire its operations stay
    // as an empty list, whereas the optional lists inside a row are left out when absent.
    const VexelOperationCatalog nothing = describe({}, {}, "no such words");
    EXPECT_EQ(nothing.returnedCount, 0);
    EXPECT_EQ(wireJSONText(nothing).find(R"("operations":[])") != std::string::npos, true);
    // An explicit detail wins over the default that naming an operation would bring, and the
    // eighth note returns with the summary.
    const VexelOperationCatalog reduced =
        describe(std::vector<std::string>{"setMasterVolume"}, {}, {}, "summary");
    EXPECT_FALSE(reduced.operations.front().required);
    EXPECT_EQ(reduced.notes.size(), 8u);
    // Empty strings count as arguments not given. Otherwise the empty category and detail would be
    // refused as unknown.
    EXPECT_EQ(describe({}, "", "", "").detail, "summary");
}

TEST(DescribeOperations, RefusesUnknownNamesCategoriesAndDetails) {
    // All unknown names are gathered into one message and the known setPlayhead is left out. They
    // are sorted by character code, where capitals precede small letters, hence Zed before aaa.
    EXPECT_EQ(invalidRequestMessage([] {
                  describe(std::vector<std::string>{"zzz", "aaa", "setPlayhead", "Zed"});
              }),
              "Unknown operation(s): Zed, aaa, zzz. Call vexelo_describe_operations with no "
              "arguments to list every operation.");
    EXPECT_EQ(invalidRequestMessage([] { describe(std::vector<std::string>{"AddChapter"}); }),
              "Unknown operation(s): AddChapter. Call vexelo_describe_operations with no "
              "arguments to list every operation.");
    EXPECT_EQ(invalidRequestMessage([] { describe({}, "Zoom"); }),
              "Unknown category 'Zoom'. Valid categories: project, clips, transitions, "
              "annotations, annotationPresets, chapters, subtitles, visualAssets, zoom, cursor, "
              "webcam, background, privacy, audio, overlays, suggestions.");
    EXPECT_EQ(invalidRequestMessage([] { describe({}, {}, {}, "FULL"); }),
              "Unknown detail 'FULL'. Use 'summary' or 'full'.");
    // All three arguments are wrong here, and the message is about the names, which fixes the
    // order of the checks: names are refused before category or detail is reported.
    EXPECT_TRUE(invalidRequestMessage([] {
                    describe(std::vector<std::string>{"nope"}, "Zoom", {}, "FULL");
                }).starts_with("Unknown operation(s): nope."));
}

}  // namespace
}  // namespace vexelo
