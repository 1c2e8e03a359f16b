// The catalogue rows of the subtitle, privacy, transition, chapter, zoom and cursor operations:
// where a row's parameter differs from the shared one of its name, and a few rows whole as the
// wire shows them.

#include "AgentWireTesting.h"
#include "EditPlanTesting.h"
#include "Vexelo/Agent/EditPlans/EditPlanCatalogParameters.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"

namespace vexelo {
namespace timeline_catalog_rows_tests {

using Type = VexelEditPlanOperationType;
using Shared = VexelSharedOperationParameters;

const VexelOperationParameter& optionalNamed(Type type, std::string_view name) {
    static const VexelOperationParameter none{};
    const VexelOperationCatalogEntry& row = operationCatalogEntry(type);
    if (row.optional)
        for (const VexelOperationParameter& p : *row.optional)
            if (p.name == name) return p;
    ADD_FAILURE() << row.type << " has no optional " << name;
    return none;
}

TEST(TimelineCatalogRows, OwnParametersWhereTheSharedOnesWouldNotFit) {
    // The subtitle style's weight is free text; its colour and opacity are its own.
    EXPECT_FALSE(optionalNamed(Type::updateSubtitleStyle, "fontWeight").values);
    EXPECT_EQ(optionalNamed(Type::updateSubtitleStyle, "backgroundColor").description,
              "Background color.");
    const VexelOperationParameter& opacity =
        optionalNamed(Type::updateSubtitleStyle, "backgroundOpacity");
    EXPECT_EQ(opacity.minimum, 0.0);
    EXPECT_EQ(opacity.maximum, 1.0);
    EXPECT_FALSE(opacity.unit);
    EXPECT_EQ(optionalNamed(Type::updateSubtitleStyle, "padding").minimum, 0.0);
    EXPECT_FALSE(optionalNamed(Type::updateSubtitleStyle, "padding").maximum);

    // Text replacements pick from the font families; their other text fields are shared.
    for (Type type : {Type::insertTextReplacement, Type::updateTextReplacementStyle}) {
        EXPECT_EQ(optionalNamed(type, "fontFamily").values, fontFamilyValues());
        EXPECT_EQ(optionalNamed(type, "fontFamily").values->size(), 27u);
        EXPECT_TRUE(optionalNamed(type, "fontSize") == Shared::fontSize());
        EXPECT_TRUE(optionalNamed(type, "fontWeight") == Shared::fontWeight());
        EXPECT_TRUE(optionalNamed(type, "backgroundOpacity") == Shared::backgroundOpacity());
    }

    // Zoom's mode adds auto to the range edit modes; punch's mode is the shared one.
    EXPECT_EQ(optionalNamed(Type::updateZoomSegment, "mode").values,
              (std::vector<std::string>{"move", "trimStart", "trimEnd", "auto"}));
    EXPECT_TRUE(optionalNamed(Type::updatePunch3DSegment, "mode") == Shared::mode());
    const VexelOperationParameter& duration =
        optionalNamed(Type::updateZoomSegment, "transitionDuration");
    EXPECT_EQ(duration.minimum, 0.05);
    EXPECT_EQ(duration.maximum, 1.5);
    EXPECT_EQ(duration.unit, "seconds");

    // A chapter's time is its own: it says where the marker goes.
    EXPECT_FALSE(optionalNamed(Type::addChapter, "time") == Shared::time());
    EXPECT_TRUE(optionalNamed(Type::splitCursorVisibilitySegment, "time") == Shared::time());
}

TEST(TimelineCatalogRows, RowsAsTheWireShowsThem) {
    test::expectWireGolden(
        operationCatalogEntry(Type::addChapter),
        R"({"type":"addChapter","category":"chapters","summary":"Add a chapter marker.",)"
        R"("required":[{"name":"title","type":"string","description":"Chapter title."}],)"
        R"("optional":[{"name":"time","type":"seconds","description":"Chapter position. )"
        R"(Defaults to the playhead."},{"name":"chapterID","type":"uuid","description":)"
        R"("Chapter ID to create. Generated when omitted."}]})");
    test::expectWireGolden(
        operationCatalogEntry(Type::deleteBoundaryTransition),
        R"({"type":"deleteBoundaryTransition","category":"transitions","summary":"Delete an )"
        R"(intro or outro transition.","required":[{"name":"boundaryEdge","type":"string",)"
        R"("description":"Project boundary.","values":["intro","outro"]}]})");
    test::expectWireGolden(
        operationCatalogEntry(Type::dismissRedaction),
        R"({"type":"dismissRedaction","category":"privacy","summary":"Dismiss a detected )"
        R"(redaction without deleting it.","required":[{"name":"redactionID","type":"uuid",)"
        R"("description":"Redaction to dismiss."}],"notes":["Dismissing keeps the detection on )"
        R"(record but stops it rendering; deleting removes it entirely."]})");
    test::expectWireGolden(
        operationCatalogEntry(Type::setZoomSettings),
        R"({"type":"setZoomSettings","category":"zoom","summary":"Set the global zoom )"
        R"(transition duration.","required":[{"name":"duration","type":"seconds",)"
        R"("description":"Transition length."}]})");
}

}  // namespace timeline_catalog_rows_tests
}  // namespace vexelo
