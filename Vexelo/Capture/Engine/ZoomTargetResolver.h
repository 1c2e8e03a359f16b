#pragma once

// The live zoom focus of a running recording: the rectangle a zoom of `zoomLevel` would show,
// centred on the code editor's current line when an editor in front reports its state, on the
// pointer otherwise.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

class CapturePixelBuffer;
struct CaptureKeyboardFocus;
struct ContextSnapshot;
struct IDEState;
struct TypingFocusEventPayload;

// Where typing shows on screen: the region of the picture that changes in the moments after a
// key is pressed. The platform tells no text caret, and the pointer rests wherever it was left,
// so the pictures are compared instead: only while keys are being pressed, on a coarse grid of
// the luma, and only where the keys go: inside the window with the keyboard focus, never in
// this program's own windows (a recording's running timer changes every second).
class TypingFocusTracker {
public:
    // Seconds after a key-down during which the picture's changes count as its echo.
    static constexpr double echoSeconds = 0.5;
    // Changes are gathered this long into one event.
    static constexpr double gatherSeconds = 0.25;
    // More changed grid cells than this between two pictures is no typing (a scroll, another
    // window); a typed glyph and the caret change a handful.
    static constexpr std::size_t maxChangedCells = 400;
    static constexpr std::size_t maxEvents = 20000;

    TypingFocusTracker();
    ~TypingFocusTracker();
    TypingFocusTracker(const TypingFocusTracker&);
    TypingFocusTracker& operator=(const TypingFocusTracker&);

    // Forgets everything, for a new recording.
    void reset();
    // One written frame at `t` seconds of the recording. `lastKeyDown` is the keyboard's latest
    // key-down: only its change from one frame to the next matters. Without `focus` (not known)
    // the whole picture is looked at.
    void noteFrame(double t, const CapturePixelBuffer& frame, std::optional<Date> lastKeyDown,
                   const CaptureKeyboardFocus* focus = nullptr);
    // The events so far, a gathering still open included.
    std::vector<TypingFocusEventPayload> events() const;
    // Spans of the recording's seconds in which the keys went to this program's own windows:
    // from a frame that saw them go there to the next frame that saw them go elsewhere, the
    // last one without an end (infinity) while they still go there.
    const std::vector<std::pair<double, double>>& ownKeySpans() const { return m_ownKeySpans; }

private:
    struct Grid {
        int columns = 0;
        int rows = 0;
        int cell = 0;
        std::vector<std::uint32_t> sums;
        std::vector<std::uint32_t> counts;
        // The cells that changed from the picture before.
        std::vector<std::uint8_t> changed;
    };
    struct Gathering {
        double t = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    void noteChanges(double t, Grid& grid);
    // Empties the cells outside the focused window or inside this program's own windows.
    static void leaveOutWhereKeysDoNotGo(Grid& grid, const CaptureKeyboardFocus& focus);
    void closeGathering();
    static int joinPixels(const Grid& grid);

    std::optional<Date> m_lastKeyDown;
    double m_echoUntil = -1;
    std::optional<Grid> m_previous;
    // The changes of the picture before `m_previous`.
    std::vector<std::uint8_t> m_olderChanged;
    std::optional<Gathering> m_gathering;
    int m_width = 0;
    int m_height = 0;
    std::vector<TypingFocusEventPayload> m_events;
    std::vector<std::pair<double, double>> m_ownKeySpans;
};

enum class ZoomFocusSource { cursor, axElement, ideSelection, manual, scriptHint };

template <>
struct EnumTraits<ZoomFocusSource> {
    static constexpr std::string_view name = "ZoomFocusSource";
    static constexpr EnumCase<ZoomFocusSource> cases[] = {
        {ZoomFocusSource::cursor, "cursor"},
        {ZoomFocusSource::axElement, "axElement"},
        {ZoomFocusSource::ideSelection, "ideSelection"},
        {ZoomFocusSource::manual, "manual"},
        {ZoomFocusSource::scriptHint, "scriptHint"},
    };
};

struct ZoomFocusTarget {
    // In the coordinates of the bounds it was resolved in.
    CanvasRect rect;
    // 0…1.
    float confidence = 0;
    ZoomFocusSource source = ZoomFocusSource::cursor;

    bool operator==(const ZoomFocusTarget&) const = default;
};

class ZoomTargetResolver {
public:
    // The capture bounds divided by it give the focus size.
    float zoomLevel = 2.0f;

    // A rectangle of the bounds' size divided by `zoomLevel`, kept inside the bounds (a level
    // below 1 overhangs them on the low side). A level that is not a positive finite number is
    // refused and shows the whole bounds.
    ZoomFocusTarget focusRect(const ContextSnapshot& snapshot, const CanvasRect& bounds) const;

    // How sure an editor-based focus is: a selection says most, then a known function, then a
    // code language.
    static float ideFocusConfidence(const IDEState& state);

    // Where the recording's typing showed; reset at each start.
    TypingFocusTracker typingFocus;
};

// Whether an editor language identifier names a programming, markup, data or shell language.
bool isCodeLanguage(std::string_view identifier);

}  // namespace vexelo
