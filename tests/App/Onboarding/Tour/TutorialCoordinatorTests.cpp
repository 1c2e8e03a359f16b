#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"

namespace vexelo {
namespace {

// A coordinator over settings in a scratch file: nothing reaches the user's own.
class TutorialCoordinatorTest : public testing::Test {
protected:
    TutorialCoordinatorTest()
        : settings(folder.filePath(QStringLiteral("tour.ini")), QSettings::IniFormat),
          coordinator(&settings) {}

    bool stored() const { return settings.value(hasCompletedProductTutorialKey, false).toBool(); }
    TutorialStepID currentID() const { return coordinator.currentStep()->id; }

    QTemporaryDir folder;
    QSettings settings;
    TutorialCoordinator coordinator;
};

TEST_F(TutorialCoordinatorTest, WalksTheTenStepsAcrossBothWindowsAndRemembersTheEnd) {
    ASSERT_EQ(coordinator.currentStep(), nullptr);
    coordinator.startIfNeeded();
    ASSERT_TRUE(coordinator.isActive());
    EXPECT_EQ(currentID(), TutorialStepID::chooserNewRecording);
    std::vector<TutorialSurface> surfaces;
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(coordinator.currentStep(), nullptr) << i;
        EXPECT_EQ(coordinator.currentStepIndex(), i);
        // Every step points at the control of its own name.
        EXPECT_EQ(rawValue(coordinator.currentStep()->anchor),
                  rawValue(coordinator.currentStep()->id));
        surfaces.push_back(coordinator.currentStep()->surface);
        coordinator.advance();
    }
    using enum TutorialSurface;
    EXPECT_EQ(surfaces, (std::vector{recording, recording, recording, recording, editor, editor,
                                     editor, editor, editor, editor}));
    // "Done" on the last step ends the tour for good.
    EXPECT_FALSE(coordinator.isActive());
    EXPECT_EQ(coordinator.currentStepIndex(), 0);
    EXPECT_EQ(coordinator.currentStep(), nullptr);
    EXPECT_TRUE(stored());
    coordinator.startIfNeeded();
    EXPECT_FALSE(coordinator.isActive());
}

TEST_F(TutorialCoordinatorTest, AdvanceOnlyMovesForwardAndOnlyWhileActive) {
    coordinator.advance();
    EXPECT_FALSE(coordinator.isActive());
    EXPECT_EQ(coordinator.currentStepIndex(), 0);
    coordinator.startIfNeeded();
    coordinator.advance();
    coordinator.advance();
    EXPECT_EQ(currentID(), TutorialStepID::audioToggles);
    // No step back: starting again while the tour runs begins at the first step.
    coordinator.startIfNeeded();
    EXPECT_EQ(coordinator.currentStepIndex(), 0);
}

TEST_F(TutorialCoordinatorTest, SkipFinishesAndOnlyAReplayStartsAgain) {
    coordinator.startIfNeeded();
    coordinator.advance();
    coordinator.advance();
    coordinator.finish();
    EXPECT_FALSE(coordinator.isActive());
    EXPECT_EQ(coordinator.currentStepIndex(), 0);
    EXPECT_TRUE(stored());
    coordinator.startIfNeeded();
    EXPECT_FALSE(coordinator.isActive());

    coordinator.restart();
    EXPECT_TRUE(coordinator.isActive());
    EXPECT_EQ(currentID(), TutorialStepID::chooserNewRecording);
    EXPECT_FALSE(stored());
    // The flag lives in the settings, the run does not: a new launch's coordinator is inactive
    // and, as the replay cleared the flag, the onboarding's start would begin it.
    TutorialCoordinator relaunched(&settings);
    EXPECT_FALSE(relaunched.isActive());
    relaunched.startIfNeeded();
    EXPECT_TRUE(relaunched.isActive());
}

TEST_F(TutorialCoordinatorTest, AnEditorWindowTakesOverFromARecordingStepOnly) {
    // Inactive: nothing.
    coordinator.jumpToEditorSurface();
    EXPECT_FALSE(coordinator.isActive());
    for (int from = 0; from < 10; ++from) {
        coordinator.restart();
        coordinator.setCurrentStepIndex(from);
        coordinator.jumpToEditorSurface();
        EXPECT_EQ(coordinator.currentStepIndex(), from < 4 ? 4 : from) << "from " << from;
    }
    // A tour without editor steps stays where it is.
    std::vector<TutorialStep> recordingOnly(builtInTutorialSteps().begin(),
                                            builtInTutorialSteps().begin() + 4);
    TutorialCoordinator short_(recordingOnly, &settings);
    short_.restart();
    short_.advance();
    short_.jumpToEditorSurface();
    EXPECT_EQ(short_.currentStepIndex(), 1);
}

TEST_F(TutorialCoordinatorTest, OnlyRealChangesAreSignalled) {
    QSignalSpy active(&coordinator, &TutorialCoordinator::isActiveChanged);
    QSignalSpy index(&coordinator, &TutorialCoordinator::currentStepIndexChanged);
    coordinator.setCurrentStepIndex(0);
    coordinator.setActive(false);
    EXPECT_EQ(active.count() + index.count(), 0);
    coordinator.startIfNeeded();
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(index.count(), 0);
    coordinator.advance();
    EXPECT_EQ(index.count(), 1);
    // An index outside the list shows nothing, and the next advance ends the tour.
    coordinator.setCurrentStepIndex(42);
    EXPECT_EQ(coordinator.currentStep(), nullptr);
    coordinator.advance();
    EXPECT_FALSE(coordinator.isActive());
}

TEST(TutorialStepIDTest, RawValuesAreExactlyTheTenNames) {
    EXPECT_EQ(tutorialStepIDFromRawValue("exportButton"), TutorialStepID::exportButton);
    EXPECT_EQ(tutorialStepIDFromRawValue("chooserNewRecording"),
              TutorialStepID::chooserNewRecording);
    EXPECT_EQ(tutorialStepIDFromRawValue("ExportButton"), std::nullopt);
    EXPECT_EQ(tutorialStepIDFromRawValue(""), std::nullopt);
    EXPECT_EQ(tutorialAnchorIDFromRawValue("zoomLane"), TutorialAnchorID::zoomLane);
}

}  // namespace
}  // namespace vexelo
