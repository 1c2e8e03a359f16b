// The suggestion and audio operations on the fixture project.

#include "EditPlanTesting.h"
#include "EditorFixtures.h"
#include "Vexelo/Agent/EditPlans/AudioOperations.h"

namespace vexelo {
namespace suggestion_audio_tests {

using test::compileOne;
using test::editAs;
using test::invalidRequestMessage;
using Edit = TimelineEditOperation;
using Type = VexelEditPlanOperationType;

// Compiles suggestion and audio operations one at a time against a fixture project and compares
// the edits, descriptions and error texts that come out. compileOne takes an operation type and
// its JSON parameters, and editAs reads an edit of the result by index and type, so the order of
// edits is part of what is tested. No plan is applied to a store here. Tests change the project
// through f and compile through project, which is the same object.
class SuggestionAndAudioOperations : public ::testing::Test {
protected:
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // A reference, not a copy, so it has to be declared after f, which must be initialised before
    // this can bind to it.
    const TimelineProject& project = f.project;

    // The compile is wrapped in a lambda so that it runs inside invalidRequestMessage, which hands
    // back the error text for an exact comparison.
    std::string failure(Type type, std::string_view parameters) const {
        return invalidRequestMessage([&] { compileOne(project, type, parameters); });
    }
};

TEST_F(SuggestionAndAudioOperations, ApplyLooksTheSuggestionUpDismissDoesNot) {
    std::string lower = f.cutSuggestion.uuidString();
    // Lower case shows that the ID is matched as a UUID and not as text. std::tolower is undefined
    // for most negative values, so each char goes through unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EditPlanCompileResult r = compileOne(project, Type::applyAutoEditSuggestion,
                                         R"({"suggestionID":")" + lower + R"("})");
    EXPECT_EQ(editAs<Edit::ApplyAutoEditSuggestion>(r, 0).id, f.cutSuggestion);
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Apply auto-edit suggestion " +
                                                       f.cutSuggestion.uuidString()});
    // The lower-case aa comes back as AA: the message prints the parsed ID, not the input.
    EXPECT_EQ(failure(Type::applyAutoEditSuggestion,
                      R"({"suggestionID":"00000000-0000-4000-8000-0000000000aa"})"),
              "Auto-edit suggestion '00000000-0000-4000-8000-0000000000AA' was not found.");
    // A number in place of the ID is reported as a missing parameter, not as a failed lookup.
    EXPECT_EQ(failure(Type::applyAutoEditSuggestion, R"({"suggestionID":7})"),
              "applyAutoEditSuggestion requires suggestionID.");
    // The ID that apply has just refused compiles here, and the description leaves it out.
    r = compileOne(project, Type::dismissAutoEditSuggestion,
                   R"({"suggestionID":"00000000-0000-4000-8000-0000000000aa"})");
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Dismiss auto-edit suggestion"});
    EXPECT_EQ(failure(Type::dismissAutoEditSuggestion, "{}"),
              "dismissAutoEditSuggestion requires suggestionID.");

    // Carried out by the first, the suggestion is gone for the second.
    const std::string id = R"({"suggestionID":")" + f.cutSuggestion.uuidString() + R"("})";
    // Both go into one plan because separate compileOne calls would each start from the unchanged
    // project, and the second would then succeed.
    EXPECT_EQ(
        invalidRequestMessage([&] {
            compileEditPlanOperations(
                test::planOfOperations({test::planOperation(Type::applyAutoEditSuggestion, id),
                                        test::planOperation(Type::applyAutoEditSuggestion, id)}),
                project);
        }),
        "Auto-edit suggestion '" + f.cutSuggestion.uuidString() + "' was not found.");
}

TEST_F(SuggestionAndAudioOperations, MasterVolumeIsBoundedToOne) {
    // Naming std::tuple in the first row fixes the element type, which could not be deduced from
    // plain brace lists alone.
    for (auto [volume, bounded, text] : {std::tuple{"1", 1.0, "100"},
                                         {"1.4", 1.0, "100"},
                                         {"-0.2", 0.0, "0"},
                                         {"0.25", 0.25, "25"}}) {
        const EditPlanCompileResult r =
            compileOne(project, Type::setMasterVolume, std::string(R"({"volume":)") + volume + "}");
        EXPECT_EQ(editAs<Edit::SetMasterVolume>(r, 0).value, bounded);
        EXPECT_EQ(r.descriptions,
                  std::vector<std::string>{std::string("Set master volume to ") + text + "%"});
    }
}

// A trackID turns both forms, preset and direct settings, into edits of that track instead of the
// project.
TEST_F(SuggestionAndAudioOperations, AudioPresetOrDirectSettings) {
    EditPlanCompileResult r =
        compileOne(project, Type::setAudio, R"({"preset":"screencast","trackID":"microphone"})");
    EXPECT_EQ(editAs<Edit::SetTrackAudioPreset>(r, 0).preset, AudioPreset::screencast);
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Apply audio preset Light Cleanup"});
    // eqEnabled is the text "false" here, not a boolean, so it does not count as a direct setting
    // and the preset goes through.
    r = compileOne(project, Type::setAudio, R"({"preset":"interview","eqEnabled":"false"})");
    EXPECT_EQ(editAs<Edit::SetAudioPreset>(r, 0).value, AudioPreset::interview);
    // The presence of the setting is what conflicts, not its value: a real false is refused too.
    EXPECT_EQ(failure(Type::setAudio, R"({"preset":"interview","eqEnabled":false})"),
              "setAudio preset cannot be combined with direct settings.");
    // The text names no stereo mode, yet the conflict is what gets reported, so that check comes
    // before the value is matched.
    EXPECT_EQ(failure(Type::setAudio, R"({"preset":"interview","stereoMode":"any text"})"),
              "setAudio preset cannot be combined with direct settings.");

    // A track without settings of its own starts from the project's.
    f.project.audioSettings.noiseReductionEnabled = true;
    // Noise reduction was switched on for the project only, so finding it in the track's edit
    // proves where the settings came from.
    r = compileOne(project, Type::setAudio, R"({"targetLUFS":-16,"trackID":"music"})");
    const auto& track = editAs<Edit::SetTrackAudioSettings>(r, 0);
    TimelineAudioSettings expected = project.audioSettings;
    expected.targetLUFS = -16;
    EXPECT_TRUE(track.settings == expected);
    EXPECT_EQ(track.trackID, "music");
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Update audio settings"});

    // Once the track has its own settings, they are the starting point: eqEnabled stays on while
    // stereoMode changes.
    TimelineAudioSettings own;
    own.eqEnabled = true;
    f.project.trackAudioSettings["music"] = own;
    r = compileOne(project, Type::setAudio, R"({"stereoMode":" mono ","trackID":"music"})");
    EXPECT_TRUE(editAs<Edit::SetTrackAudioSettings>(r, 0).settings.eqEnabled);
    EXPECT_EQ(editAs<Edit::SetTrackAudioSettings>(r, 0).settings.stereoMode, AudioStereoMode::mono);

    // Spaces around a name are trimmed, as " mono " shows above, but case has to match.
    EXPECT_EQ(failure(Type::setAudio, R"({"stereoMode":"Mono"})"),
              "Unsupported value 'Mono' for 'stereoMode'.");
    // A blank string counts as missing, not as an unsupported value.
    EXPECT_EQ(failure(Type::setAudio, R"({"deHumFrequency":" "})"),
              "Missing required string parameter 'deHumFrequency'.");
    // An unknown preset is passed over without being named, and a trackID alone changes nothing,
    // so the operation is left empty.
    EXPECT_EQ(failure(Type::setAudio, R"({"preset":"loud","trackID":"music"})"),
              "setAudio needs a preset or at least one direct setting.");

    // Two in one plan accumulate.
    const EditPlanCompileResult both = compileEditPlanOperations(
        test::planOfOperations({test::planOperation(Type::setAudio, R"({"eqEnabled":true})"),
                                test::planOperation(Type::setAudio, R"({"eqLowGain":3})")}),
        project);
    // Edit 1 belongs to the second operation, which named only eqLowGain; eqEnabled reached it
    // from the first.
    EXPECT_TRUE(editAs<Edit::SetAudioSettings>(both, 1).value.eqEnabled);
    EXPECT_EQ(editAs<Edit::SetAudioSettings>(both, 1).value.eqLowGain, 3);
}

// The edits keep this order whatever the order of the JSON keys: the request puts volume first.
TEST_F(SuggestionAndAudioOperations, BackgroundMusicInStyleTrackVolumeOrder) {
    EditPlanCompileResult r = compileOne(project, Type::setBackgroundMusic,
                                         R"({"volume":0.3,"trackID":"t1","style":"lofi"})");
    EXPECT_EQ(test::caseNames(r),
              (std::vector<std::string>{"setBackgroundMusicStyle", "setBackgroundMusicTrack",
                                        "setBackgroundMusicVolume"}));
    EXPECT_EQ(editAs<Edit::SetBackgroundMusicTrack>(r, 1).value, "t1");
    // mode clear wins over the trackID beside it, giving a single edit that holds no track.
    r = compileOne(project, Type::setBackgroundMusic, R"({"trackID":"t1","mode":"clear"})");
    EXPECT_EQ(r.edits.size(), 1u);
    EXPECT_FALSE(editAs<Edit::SetBackgroundMusicTrack>(r, 0).value);
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Update background music"});
    // Only the exact word clear counts; clearall is passed over and leaves nothing to do.
    EXPECT_EQ(failure(Type::setBackgroundMusic, R"({"mode":"clearall"})"),
              "setBackgroundMusic needs style, track, clear, or volume.");
}

TEST_F(SuggestionAndAudioOperations, SoundEffectsPerCategoryOrGlobal) {
    EditPlanCompileResult r = compileOne(project, Type::setSoundEffects,
                                         R"({"category":"zoom","enabled":false,"volume":0.5})");
    EXPECT_EQ(test::caseNames(r), (std::vector<std::string>{"setSoundEffectCategoryEnabled",
                                                            "setSoundEffectCategoryVolume"}));
    // Two edits share one description, which uses the label Zooms and not the wire name zoom.
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Update Zooms sound effects"});
    EXPECT_EQ(failure(Type::setSoundEffects, R"({"category":"zoom"})"),
              "setSoundEffects category update needs enabled or volume.");
    r = compileOne(project, Type::setSoundEffects, R"({"enabled":true})");
    EXPECT_EQ(test::caseNames(r), std::vector<std::string>{"setSoundEffectsEnabled"});
    EXPECT_EQ(r.descriptions, std::vector<std::string>{"Update sound effects"});
    // Category names are matched by case, so Zoom is treated as no category and the message is
    // that of the global form.
    EXPECT_EQ(failure(Type::setSoundEffects, R"({"category":"Zoom"})"),
              "setSoundEffects needs enabled, volume, or category.");
}

}  // namespace suggestion_audio_tests
}  // namespace vexelo
