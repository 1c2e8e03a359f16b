/*
 * Wraps the real edit reducer in a recorder and joins it to a camera inspector, so tests can act
 * on rows as the widgets would. An action finds its row through the inspector, sends the row's
 * edit through the store, is logged and then reduced, and the next row lookup shows the result.
 * The log, the inspector state and the flags belong to the test store and are shared with the
 * store and inspector built over them. Rows are addressed by card plus name, through constants
 * that tests use in place of repeated strings.
 */
#pragma once

// An editor store over the fixture project that keeps every operation handed to it, so a test
// can check the exact edits a control sent and still see the real reducer's result, and the
// camera tab's rows by card and name.

#include <memory>
#include <vector>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::fixtures {

// A row of the camera tab's tables: its card and its object name (the label unless named).
struct CameraRowRef {
    // Needed next to the name because names repeat between cards: "PiP Size" is a row of both the
    // pictureInPicture and the layoutSegment card.
    CameraInspectorCardKind card;
    // A view, not a copy. The constants below point at string literals, which live as long as the
    // program; a name built at run time must outlive its CameraRowRef.
    std::string_view name;
};

namespace camera_rows {
using Kind = CameraInspectorCardKind;
// These strings must match the rows' names in the inspector exactly. Renaming a row there means
// changing its constant here.
inline constexpr CameraRowRef showWebcamPip{Kind::pictureInPicture, "Show Webcam PiP"};
inline constexpr CameraRowRef pipSize{Kind::pictureInPicture, "PiP Size"};
inline constexpr CameraRowRef pipShape{Kind::pictureInPicture, "pipShapePicker"};
inline constexpr CameraRowRef pipCornerRadius{Kind::pictureInPicture, "Corner Radius"};
inline constexpr CameraRowRef backgroundMode{Kind::webcamBackground, "backgroundModePicker"};
inline constexpr CameraRowRef matteMethod{Kind::webcamBackground, "matteMethodPicker"};
inline constexpr CameraRowRef greenScreenStrength{Kind::webcamBackground, "Strength"};
inline constexpr CameraRowRef greenScreenTolerance{Kind::webcamBackground, "Tolerance"};
inline constexpr CameraRowRef greenScreenEdgeSoftness{Kind::webcamBackground, "Edge Softness"};
inline constexpr CameraRowRef greenScreenSpillReduction{Kind::webcamBackground, "Spill Reduction"};
inline constexpr CameraRowRef webcamBrightness{Kind::webcamColor, "Brightness"};
inline constexpr CameraRowRef webcamContrast{Kind::webcamColor, "Contrast"};
inline constexpr CameraRowRef webcamSaturation{Kind::webcamColor, "Saturation"};
inline constexpr CameraRowRef webcamTemperature{Kind::webcamColor, "Cooler / Warmer"};
inline constexpr CameraRowRef stroke{Kind::style, "Stroke"};
inline constexpr CameraRowRef shadow{Kind::style, "Shadow"};
inline constexpr CameraRowRef strokeWidth{Kind::style, "Stroke Width"};
inline constexpr CameraRowRef strokeOpacity{Kind::style, "Stroke Opacity"};
inline constexpr CameraRowRef shadowRadius{Kind::style, "Shadow Radius"};
inline constexpr CameraRowRef shadowOffsetX{Kind::style, "Shadow X"};
inline constexpr CameraRowRef shadowOffsetY{Kind::style, "Shadow Y"};
inline constexpr CameraRowRef shadowOpacity{Kind::style, "Shadow Opacity"};
inline constexpr CameraRowRef cropLeft{Kind::style, "Left"};
inline constexpr CameraRowRef cropRight{Kind::style, "Right"};
inline constexpr CameraRowRef cropTop{Kind::style, "Top"};
inline constexpr CameraRowRef cropBottom{Kind::style, "Bottom"};
inline constexpr CameraRowRef useLayoutTimeline{Kind::layout, "Use Layout Timeline"};
inline constexpr CameraRowRef segmentPositionX{Kind::layoutSegment, "Position X"};
inline constexpr CameraRowRef segmentPositionY{Kind::layoutSegment, "Position Y"};
inline constexpr CameraRowRef segmentSize{Kind::layoutSegment, "PiP Size"};
inline constexpr CameraRowRef segmentOpacity{Kind::layoutSegment, "Opacity"};
inline constexpr CameraRowRef segmentVisible{Kind::layoutSegment, "Visible"};
inline constexpr CameraRowRef segmentFullFrame{Kind::layoutSegment, "Full Frame"};
inline constexpr CameraRowRef transitionIn{Kind::layoutSegment, "Transition In Kind"};
inline constexpr CameraRowRef transitionInDuration{Kind::layoutSegment, "Transition In Duration"};
inline constexpr CameraRowRef transitionInDirection{Kind::layoutSegment, "Transition In Direction"};
inline constexpr CameraRowRef transitionOut{Kind::layoutSegment, "Transition Out Kind"};
inline constexpr CameraRowRef transitionOutDuration{Kind::layoutSegment, "Transition Out Duration"};
inline constexpr CameraRowRef transitionOutDirection{Kind::layoutSegment,
                                                     "Transition Out Direction"};
}  // namespace camera_rows

// Build it in place and leave it there: the inspector works on this object's own store, state and
// flags, so tests read its effects straight from these members.
struct CameraInspectorTestStore {
    // Members are initialized in the order they are declared, whatever the order written here. The
    // log must come before the store, whose reducer captures it, and the inspector must come last
    // because it uses nearly everything else.
    explicit CameraInspectorTestStore(const TimelineProject& project)
        : sent(std::make_shared<std::vector<TimelineEditOperation>>()),
          store(project, environment(sent)),
          inspector(store, state, showWebcamPip, expandedSections) {}

    // Static because it runs while the object is still being built; it needs nothing but the log
    // passed in.
    static TimelineEditorStoreEnvironment environment(
        const std::shared_ptr<std::vector<TimelineEditOperation>>& log) {
        TimelineEditorStoreEnvironment env;
        // Captures the shared pointer by value, so the log stays alive for as long as the store
        // keeps this reducer.
        env.reducer = [log](TimelineEditContext& context, const TimelineEditOperation& operation) {
            // Logged before reducing, so an operation that ends up changing nothing in the project
            // still counts as sent.
            log->push_back(operation);
            return reduceTimelineEdit(context, operation);
        };
        return env;
    }

    // The one operation sent since the last call, which must be exactly one.
    const TimelineEditOperation& onlySent() const {
        EXPECT_EQ(sent->size(), 1u);
        return sent->back();
    }
    template <class P>
    const P& onlySentAs() const {
        const P* payload = onlySent().payloadIf<P>();
        EXPECT_NE(payload, nullptr) << "sent " << onlySent().caseName();
        // Returned on a mismatch so the caller's comparison reads a default value and not a null
        // pointer. It is static because a reference to it leaves the function, and it requires P
        // to be default constructible.
        static const P none{};
        return payload ? *payload : none;
    }

    // Looked up again on every call, so slider, isOn and selected describe the row as it is after
    // the latest edit.
    const InspectorRow& row(CameraRowRef ref) const { return inspector.row(ref.card, ref.name); }
    InspectorSliderLook slider(CameraRowRef ref) const { return inspectorSliderLook(row(ref)); }
    // std::get throws if the row holds another kind of control, so a constant used with the wrong
    // helper fails loudly. The picker helpers below behave the same way.
    bool isOn(CameraRowRef ref) const { return std::get<InspectorToggle>(row(ref).control).isOn(); }
    int selected(CameraRowRef ref) const {
        return std::get<InspectorPicker>(row(ref).control).selected();
    }
    const std::vector<InspectorPickerOption>& options(CameraRowRef ref) const {
        return std::get<InspectorPicker>(row(ref).control).options;
    }
    // What the row's widget does with the user's value: the row's edit, sent through the store.
    void setSlider(CameraRowRef ref, double value) { setInspectorSlider(store, row(ref), value); }
    void setToggle(CameraRowRef ref, bool on) { setInspectorToggle(store, row(ref), on); }
    void pick(CameraRowRef ref, int index) { setInspectorPicker(store, row(ref), index); }
    // Presses the card's button of that title, as its widget does; whether it sent an edit.
    bool press(CameraInspectorCardKind card, std::string_view title) {
        // Kept apart because they answer different questions: a button can be found and pressed
        // without sending an edit.
        bool found = false, edited = false;
        forEachInspectorRow(inspector.card(card), [&](const InspectorRow& row) {
            // The walk over the rows can't be stopped from in here, so once a button has been
            // pressed the remaining rows are skipped. Only the first button with the title is
            // pressed, even if another row repeats it.
            if (found || row.kind() != InspectorRowKind::buttons) return;
            const std::vector<InspectorButton>& buttons =
                std::get<InspectorButtons>(row.control).buttons;
            for (std::size_t i = 0; i < buttons.size() && !found; ++i)
                if (buttons[i].title == title) {
                    found = true;
                    // The button is identified by its position in its own row, not by its title.
                    edited = pressInspectorButton(store, row, i);
                }
        });
        // Without this a mistyped title would return false and look like a button that sent
        // nothing.
        EXPECT_TRUE(found) << title;
        return edited;
    }

    // Shared with the reducer inside the store. Empty it with sent->clear(); assigning a new
    // vector pointer would leave the reducer writing to the old one.
    std::shared_ptr<std::vector<TimelineEditOperation>> sent;
    CameraInspectorState state;
    // Starts on, so a test can switch it off through the inspector and see the change here.
    bool showWebcamPip = true;
    InspectorDisclosureSectionSet expandedSections;
    TimelineEditorStore store;
    CameraInspector inspector;
};

}  // namespace vexelo::fixtures
