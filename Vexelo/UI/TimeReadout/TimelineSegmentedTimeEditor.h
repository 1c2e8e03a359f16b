#pragma once

// The state and rules of one time readout: what it shows, its sizes, the state ring, and inline
// editing (caret, keys, confirm, cancel, focus loss, the commit flash and the caret's blink).
// The widget binds it and draws; everything here runs without a screen.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/UI/Hover/KelvarDelayScheduler.h"
#include "Vexelo/UI/TimeReadout/InlineKeyEditingRegistry.h"
#include "Vexelo/UI/TimeReadout/SegmentedGlyph.h"

namespace vexelo {

enum class CommitFlash { none, accepted, rejected };

struct CaretBlinkKey {
    bool isEditing = false;
    std::int64_t tick = 0;
    bool operator==(const CaretBlinkKey&) const = default;
};

struct TimelineSegmentedTimeMetrics {
    double digitHeight = 0;
    double verticalPadding = 0;
    double horizontalPadding = 0;
    double caseHeight = 0;
    double cornerRadius = 0;
    double caretWidth = 0;
    double buttonSymbolSize = 0;
    double buttonSpacing = 0;

    // From the digit height, or from the height the whole case aims at when one is given.
    static TimelineSegmentedTimeMetrics make(double digitHeight,
                                             std::optional<double> controlHeight);
};

// The colours the state ring and caret are drawn in; the widget maps them to the palette.
enum class SegmentedTimeColor { clear, active, accept, refuse };

struct SegmentedTimeRingStyle {
    SegmentedTimeColor border = SegmentedTimeColor::clear;
    double borderOpacity = 1;
    double borderWidth = 0;
    SegmentedTimeColor glow = SegmentedTimeColor::clear;
    double glowOpacity = 1;
    double glowRadius = 0;
    bool operator==(const SegmentedTimeRingStyle&) const = default;
};

// How a change of state is animated.
enum class SegmentedTimeAnimation {
    none,
    hover,         // ease-out 0.12 s
    flashIn,       // ease-in 0.08 s
    flashOut,      // ease-out 0.2 s
    editingToggle  // ease-in-out 0.18 s, the row and its buttons
};

enum class SegmentedTimeKey {
    returnKey,
    escape,
    leftArrow,
    rightArrow,
    home,
    upArrow,
    end,
    downArrow,
    deleteBackward,
    deleteForward,
    other,
};

struct SegmentedTimeKeyPress {
    SegmentedTimeKey key = SegmentedTimeKey::other;
    // The key's text, UTF-8.
    std::string text;
};

class TimelineSegmentedTimeEditor {
public:
    static constexpr double minimumValidTime = 0.08;
    static constexpr double flashSeconds = 0.35;
    static constexpr double caretBlinkSeconds = 0.53;

    explicit TimelineSegmentedTimeEditor(
        KelvarDelayScheduler& scheduler = KelvarDelayScheduler::mainQueue(),
        InlineKeyEditingRegistry& registry = InlineKeyEditingRegistry::shared());
    // An open editor is closed as on disappearance.
    ~TimelineSegmentedTimeEditor();
    TimelineSegmentedTimeEditor(const TimelineSegmentedTimeEditor&) = delete;
    TimelineSegmentedTimeEditor& operator=(const TimelineSegmentedTimeEditor&) = delete;

    // The caller's inputs.
    double time() const { return m_time; }
    void setTime(double time);
    bool isEditable() const { return m_isEditable; }
    void setEditable(bool editable);
    // Receives each accepted value, unrounded.
    std::function<void(double)> onCommit;
    // Called after every change of what is shown.
    std::function<void(SegmentedTimeAnimation)> onChange;

    bool isEditing() const { return m_isEditing; }
    std::string draftText() const;
    std::int64_t caretIndex() const { return m_caretIndex; }
    bool caretVisible() const { return m_caretVisible; }
    std::int64_t caretActivityTick() const { return m_caretActivityTick; }
    CommitFlash commitFlash() const { return m_commitFlash; }
    std::int64_t flashToken() const { return m_flashToken; }
    bool isHovering() const { return m_isHovering; }
    bool isFieldFocused() const { return m_isFieldFocused; }

    // The draft while editing, else the time's display text.
    std::string displayText() const;
    std::vector<SegmentedGlyph> glyphs() const;
    // The draft parses to at least 0.08 s.
    bool isDraftValid() const;

    // A click on an editable, idle readout.
    void beginEditing();
    // True when the key was used; false leaves it to the platform.
    bool handleKeyPress(const SegmentedTimeKeyPress& press);
    void commitDraft();
    void cancelEditing();
    // The keyboard focus came or went; losing it while editing commits or drops the draft.
    void setFieldFocused(bool focused);
    // The readout left the screen: an open editor closes without flash or commit.
    void handleDisappear();
    void setHovering(bool hovering);
    void noteCaretActivity();

    // The caret's left edge from the glyph row's leading edge.
    double caretOffset(double digitHeight, double caretWidth, double interDigitSpacing) const;
    SegmentedTimeRingStyle ringStyle() const;
    SegmentedTimeColor caretColor() const;
    // The spoken value: always of `time`, also while editing.
    std::string accessibilityValueText() const;

private:
    void changed(SegmentedTimeAnimation animation);
    void flashCommit(CommitFlash kind);
    void endFlashIfCurrent(std::int64_t token);
    void releaseRegistry();
    void restartCaretBlink();
    void caretBlinkStep();
    void stopCaretBlink();
    void insertCharacters(std::string_view text);

    KelvarDelayScheduler& m_scheduler;
    InlineKeyEditingRegistry& m_registry;
    double m_time = 0;
    bool m_isEditable = false;

    bool m_isEditing = false;
    // The draft, one user-perceived character an entry.
    std::vector<std::string> m_draft;
    std::int64_t m_caretIndex = 0;
    bool m_caretVisible = true;
    std::int64_t m_caretActivityTick = 0;
    CommitFlash m_commitFlash = CommitFlash::none;
    std::int64_t m_flashToken = 0;
    bool m_isHovering = false;
    bool m_isFieldFocused = false;

    std::vector<KelvarDelayScheduler::WorkID> m_flashEnds;
    CaretBlinkKey m_blinkKey;
    KelvarDelayScheduler::WorkID m_blinkWork = 0;
};

}  // namespace vexelo
