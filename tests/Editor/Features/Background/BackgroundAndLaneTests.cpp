/*
 * Covers four small pieces of editor logic: hex text to colour and back, copying a chosen picture
 * into the project package, laying out agent-event chips on a lane, and the opacities and sizes of
 * a lane's light strip. The picture tests work in two stages. First the copy touches only the disk
 * and returns either a relative path or an error, then applying that result writes it to the
 * store. The chip and strip tests call plain functions and compare the returned values, so they
 * need no store.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Vexelo/Editor/Features/Background/BackgroundColorOperations.h"
#include "Vexelo/Editor/Timeline/AgentEventsLaneLayout.h"
#include "Vexelo/Editor/Timeline/LaneLEDStripLook.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace background_lane_tests {

namespace fs = std::filesystem;

// Surrounding whitespace, one leading hash and mixed case are accepted, and the alpha is 1. The
// rejected list has one fault per entry: three digits, seven digits, a letter beyond F, no text, a
// second hash, and a space inside text that is otherwise six characters long.
TEST(BackgroundColorOperations, ParsesSixHexDigitsOnly) {
    const auto parsed = timelineColorFromHex("   #1a2B3c\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, TimelineRGBAColor({0x1A / 255.0, 0x2B / 255.0, 0x3C / 255.0, 1}));
    EXPECT_EQ(timelineColorFromHex("1A2B3C"), parsed);
    for (const char* bad : {"#FFF", "#1234567", "#12345G", "", "##123456", "12 456"})
        EXPECT_FALSE(timelineColorFromHex(bad)) << bad;
}

TEST(BackgroundColorOperations, ShowsClampedRoundedComponents) {
    // 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex, and 1.2 is held at 1.0, giving FF.
    EXPECT_EQ(timelineHexText({0.5, 1.0, 1.2, 1}), "#80FFFF");
    // 0.001 * 255 = 0.255 rounds to 0, and the negative component is held at 0 instead of
    // wrapping.
    EXPECT_EQ(timelineHexText({0.001, 0, -1, 1}), "#000000");
    // 0.2 * 255 = 51, which is 33 in hex. The alpha of 0.3 leaves no trace in the text.
    EXPECT_EQ(timelineHexText({0.2, 0.2, 0.2, 0.3}), "#333333");
}

TEST(BackgroundColorOperations, FieldsFollowTheModeAndCommitTheSolidColour) {
    TimelineProject p;
    p.backgroundSettings.mode = TimelineBackgroundMode::gradient;
    p.backgroundSettings.gradientStart = {1, 0, 0, 1};
    p.backgroundSettings.gradientEnd = {0, 0, 1, 1};
    TimelineEditorStore store(p);
    BackgroundTabState state;
    syncBackgroundHexFields(state, store.project());
    EXPECT_EQ(state.backgroundPrimaryHex, "#FF0000");
    EXPECT_EQ(state.backgroundSecondaryHex, "#0000FF");

    // Text that does not parse stays in the field, so the user can correct it, and the unchanged
    // revision shows that the project was not edited.
    state.backgroundPrimaryHex = "nonsense";
    const int revision = store.project().revision;
    EXPECT_FALSE(commitBackgroundPrimaryHex(store, state));
    EXPECT_EQ(store.project().revision, revision);
    EXPECT_EQ(state.backgroundPrimaryHex, "nonsense");

    // The project is still in gradient mode here, yet the commit writes solidColor. What the
    // primary field shows depends on the mode, but what it commits does not.
    state.backgroundPrimaryHex = "#336699";
    EXPECT_TRUE(commitBackgroundPrimaryHex(store, state));
    EXPECT_EQ(store.project().backgroundSettings.solidColor,
              TimelineRGBAColor({0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}));
}

class BackgroundImageImport : public testing::Test {
protected:
    // The random folder name keeps parallel or repeated runs apart. The package starts without an
    // assets folder, so a successful copy has to create it.
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("vexelo-background-" + Uuid::random().uuidString());
        fs::create_directories(m_folder / "project.vexelo");
    }
    // Removes the source pictures together with the package, since both live under the one folder.
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path package() const { return m_folder / "project.vexelo"; }
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned. Binary mode keeps line-end bytes from being translated on
    // Windows, which would damage a picture signature.
    fs::path write(const std::string& name, const std::string& bytes) const {
        const fs::path file = m_folder / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // The eight-byte signature is all the content check reads.
    fs::path png(const std::string& name) const {
        // The trailing zero bytes are only filler after the signature, so this file passes the
        // content check without being a picture a real decoder could draw.
        return write(name, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0'));
    }

    fs::path m_folder;
};

// The source holds PNG bytes under a .jpeg name, and the copy keeps .jpeg: the extension comes
// from the file's name, not from its content.
TEST_F(BackgroundImageImport, CopiesAPictureUnderAFreshNameKeepingItsExtension) {
    TimelineProject p;
    p.packageURL = package();
    TimelineEditorStore store(p);
    const BackgroundImageCopy copy = copyBackgroundImageIntoPackage(package(), png("photo.jpeg"));
    ASSERT_TRUE(copy.relativePath) << copy.error.value_or("");
    const std::string& path = *copy.relativePath;
    EXPECT_TRUE(path.starts_with("assets/background-"));
    EXPECT_TRUE(path.ends_with(".jpeg"));
    // With the prefix and suffix already checked, the length shows that exactly one Uuid text
    // stands between them, so the source's own name is not carried over.
    EXPECT_EQ(path.size(), std::string("assets/background-.jpeg").size() + Uuid::textLength);
    EXPECT_TRUE(fs::is_regular_file(package() / path));
    // Up to this point only the disk has changed. Applying the result is what makes the project
    // name the new file.
    applyBackgroundImageCopy(store, copy);
    EXPECT_EQ(store.project().backgroundSettings.imageAssetPath, path);

    // A source name without any extension gets .png.
    const BackgroundImageCopy bare = copyBackgroundImageIntoPackage(package(), png("shot"));
    ASSERT_TRUE(bare.relativePath);
    EXPECT_TRUE(bare.relativePath->ends_with(".png"));
}

TEST_F(BackgroundImageImport, APictureThatCannotBeDrawnLeavesNoCopyAndSaysWhy) {
    // A JPEG whose frame header claims 65500 x 65500 pixels: no decoder is asked to try it.
    std::string claims("\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xDC\xFF\xDC", 11);
    claims += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    // Counts the decoder's calls, so the test can tell a refusal made before decoding from one
    // made by the decoder.
    int decoded = 0;
    const PictureDrawingCheck decoder = [&](const fs::path&) -> std::optional<std::string> {
        ++decoded;
        return std::string("it ends before its last row");
    };
    const BackgroundImageCopy huge =
        copyBackgroundImageIntoPackage(package(), write("claims.jpg", claims), decoder);
    EXPECT_FALSE(huge.relativePath);
    ASSERT_TRUE(huge.error);
    EXPECT_TRUE(huge.error->starts_with("“claims.jpg” cannot be drawn: its 65500 × 65500 pixels"))
        << *huge.error;
    // The claimed size alone led to the refusal. Decoding first would mean trying to allocate room
    // for more than four billion pixels.
    EXPECT_EQ(decoded, 0);

    // A picture of an ordinary size is decoded as the export draws it, and refused with its
    // reason when that fails.
    const BackgroundImageCopy cut =
        copyBackgroundImageIntoPackage(package(), png("cut.png"), decoder);
    EXPECT_FALSE(cut.relativePath);
    // The decoder's words are put after the quoted file name and closed with a full stop, so a
    // decoder should return its reason without one.
    EXPECT_EQ(cut.error, "“cut.png” cannot be drawn: it ends before its last row.");
    EXPECT_EQ(decoded, 1);
    // Both outcomes are accepted: the assets folder was not created, or it was created and the
    // copy in it removed.
    EXPECT_TRUE(!fs::exists(package() / "assets") || fs::is_empty(package() / "assets"))
        << "no copy stays behind";
}

TEST_F(BackgroundImageImport, RefusesWhatIsNotAPictureAndKeepsTheError) {
    TimelineProject p;
    p.packageURL = package();
    p.backgroundSettings.imageAssetPath = "assets/old.png";
    TimelineEditorStore store(p);
    // The name ends in .png but the content is plain words, so it is the content that decides.
    const BackgroundImageCopy text =
        copyBackgroundImageIntoPackage(package(), write("notes.png", "just some words"));
    EXPECT_FALSE(text.relativePath);
    // Applying a failed copy records the message in the store and leaves the image path alone, so
    // the old picture stays in use.
    applyBackgroundImageCopy(store, text);
    ASSERT_TRUE(store.backgroundImageError());
    EXPECT_TRUE(store.backgroundImageError()->starts_with(backgroundImageErrorPrefix));
    EXPECT_EQ(store.project().backgroundSettings.imageAssetPath, "assets/old.png");
    EXPECT_FALSE(fs::exists(package() / "assets") && !fs::is_empty(package() / "assets"));

    // A source that does not exist is reported through the same error field as a bad picture, so
    // callers have one failure path to handle.
    const BackgroundImageCopy missing =
        copyBackgroundImageIntoPackage(package(), m_folder / "gone.png");
    EXPECT_FALSE(missing.relativePath);
    EXPECT_TRUE(missing.error);

    // A later success leaves the earlier message standing.
    const std::optional<std::string> error = store.backgroundImageError();
    applyBackgroundImageCopy(store, copyBackgroundImageIntoPackage(package(), png("ok.png")));
    EXPECT_EQ(store.backgroundImageError(), error);
    EXPECT_NE(store.project().backgroundSettings.imageAssetPath, "assets/old.png");
}

// Builds an event with a fixed label, which the tooltip check relies on. endT is a point in time,
// not a duration, and an empty one means an instant event.
AgentSessionEvent laneEvent(double t, std::optional<double> endT, int depth = 0,
                            AgentSessionEventKind kind = AgentSessionEventKind::toolUse,
                            bool sidechain = false) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.endT = endT;
    e.depth = depth;
    e.kind = kind;
    e.isSidechain = sidechain;
    e.label = "Edit main.cpp";
    return e;
}

TEST(AgentEventsLaneLayout, PlacesChipsByTimeDurationAndDepth) {
    // A lane of 1000 pt over 100 s: 9.38 pt a second after the 56 pt inset.
    using K = AgentSessionEventKind;
    // 938 of the 1000 pt stand for the 100 s, which leaves 6 pt free beyond the 56 pt inset.
    const double w = 1000, d = 100;
    const AgentEventChip instant = agentEventChip(laneEvent(10, std::nullopt), d, w);
    // Ten seconds at 9.38 pt a second is 93.8 pt, counted from the inset. An event without an end
    // gets the least width, 5 pt.
    EXPECT_DOUBLE_EQ(instant.x, 56 + 93.8);
    EXPECT_DOUBLE_EQ(instant.width, 5);
    EXPECT_DOUBLE_EQ(instant.y, 3);
    // The end at 4 s lies before the start at 10 s. The width falls back to 5 pt and does not turn
    // negative.
    EXPECT_EQ(agentEventChip(laneEvent(10, 4), d, w).width, 5);

    // A label needs more than 80 pt: a chip of 80 pt shows none, while one of 80.5 pt does.
    const double secondsFor80 = 80 / 9.38;
    EXPECT_FALSE(agentEventChip(laneEvent(0, secondsFor80), d, w).showsLabel);
    const AgentEventChip wide = agentEventChip(laneEvent(0, 80.5 / 9.38), d, w);
    EXPECT_TRUE(wide.showsLabel);
    EXPECT_NEAR(wide.width, 80.5, 1e-9);

    // A level of depth moves the chip down 5 pt from 3, so depth 2 gives 3 + 2 * 5 = 13. Depth 7
    // gives 18, the value for depth 3, so deeper nesting does not push chips further down.
    EXPECT_EQ(agentEventChip(laneEvent(0, 1, 2), d, w).y, 13);
    EXPECT_EQ(agentEventChip(laneEvent(0, 1, 7), d, w).y, 18);

    // One event combines the error kind, depth 1 and the sidechain flag, to show that colour,
    // opacity and position are worked out side by side. Its y is 3 + 5 = 8.
    const AgentEventChip nestedError = agentEventChip(laneEvent(5, 6, 1, K::error, true), d, w);
    EXPECT_EQ(nestedError.color, AgentEventChipColor::failure);
    EXPECT_EQ(nestedError.opacity, 0.5);
    EXPECT_EQ(nestedError.y, 8);
    EXPECT_EQ(nestedError.toolTip, "error: Edit main.cpp");

    const std::pair<K, AgentEventChipColor> colours[] = {
        {K::prompt, AgentEventChipColor::controlActive},
        {K::decision, AgentEventChipColor::controlActive},
        {K::fileEdit, AgentEventChipColor::success},
        {K::hookBlock, AgentEventChipColor::failure},
        {K::beat, AgentEventChipColor::iconSecondary},
        {K::sessionEnd, AgentEventChipColor::iconSecondary},
    };
    // The raw kind is printed on failure, because the loop would otherwise not tell which table
    // entry broke.
    for (const auto& [kind, colour] : colours)
        EXPECT_EQ(agentEventChip(laneEvent(1, 2, 0, kind), d, w).color, colour) << rawValue(kind);

    TimelineProject empty;
    EXPECT_TRUE(agentEventChips(empty, w).empty());
}

TEST(LaneLEDStripLook, ThreeStatesAndAZeroThicknessBar) {
    // The two glow radii differ so that a look using the wrong one is caught, and zero thickness
    // tests the smallest bar.
    const LaneLEDStripMetrics m{.thickness = 0, .idleGlowRadius = 3, .selectedGlowRadius = 9};
    const LaneLEDStripLook selected = laneLEDStripLook(true, false, m);
    // Selection outranks hovering: a selected lane looks the same with the pointer over it.
    EXPECT_EQ(laneLEDStripLook(true, true, m), selected);
    EXPECT_EQ(selected.barOpacity, 1);
    EXPECT_EQ(selected.glowRadius, 9);
    EXPECT_EQ(selected.haloOpacity, 0.168);
    const LaneLEDStripLook hovered = laneLEDStripLook(false, true, m);
    EXPECT_EQ(hovered.barOpacity, 0.68);
    EXPECT_EQ(hovered.highlightOpacity, 0.45);
    // Hovering brightens the bar but keeps the idle glow radius. Only selection brings in the
    // larger one.
    EXPECT_EQ(hovered.glowRadius, 3);
    const LaneLEDStripLook idle = laneLEDStripLook(false, false, m);
    EXPECT_EQ(idle.barOpacity, 0.34);
    EXPECT_EQ(idle.bloomOpacity, 0.08);
    EXPECT_EQ(idle.coreCornerRadius, 0);
    // Even with a bar of zero thickness the halo is 3 high and the highlight 1, so neither
    // collapses with the bar.
    EXPECT_EQ(idle.haloHeight, 3);
    EXPECT_EQ(idle.highlightHeight, 1);
}

}  // namespace background_lane_tests
}  // namespace vexelo
