/*
 * Runs the editing of a time readout without drawing it: key presses change a draft, and onChange
 * tells the listener that the state has moved on. Outside editing the text comes from m_time;
 * during editing it comes from m_draft, a list of user-perceived characters that m_caretIndex
 * points into. A valid draft leaves through onCommit and is not stored in m_time, so the owner has
 * to hand the new time back through setTime. Caret blinking and commit flashes run as delayed work
 * on the scheduler, and the shared registry counts the editors that are open.
 */
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeEditor.h"

#include <algorithm>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeText.h"

namespace vexelo {
namespace {

std::vector<std::string> perceivedCharacters(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::string character = userPerceivedPrefix(text.substr(i), 1);
        // One byte is taken when no character is found, since an empty result would keep the loop
        // at the same place.
        if (character.empty()) character = std::string(text.substr(i, 1));
        i += character.size();
        characters.push_back(std::move(character));
    }
    return characters;
}

// Text that does not decode becomes U+FFFD, which isSegmentedTimeDraftCharacter refuses.
char32_t firstScalar(std::string_view character) {
    const auto scalar = decodeUTF8Scalar(character, 0);
    return scalar ? scalar->value : 0xFFFD;
}

bool holdsDeleteControl(std::string_view text) {
    return text.find('\x7F') != std::string_view::npos ||
           text.find('\x08') != std::string_view::npos;
}

}  // namespace

TimelineSegmentedTimeMetrics TimelineSegmentedTimeMetrics::make(
    double digitHeight, std::optional<double> controlHeight) {
    TimelineSegmentedTimeMetrics m;
    // A given control height replaces digitHeight. At 40 the padding is 8 and the digits 24, so
    // the case is 40 again; at 20 the minimums give 6 and 12, and the case grows to 24.
    if (controlHeight) {
        const double c = *controlHeight;
        m.verticalPadding = std::max(0.2 * c, 6.0);
        m.digitHeight = std::max(c - 2 * m.verticalPadding, 12.0);
        m.horizontalPadding = std::max(0.28 * c, 10.0);
    } else {
        m.digitHeight = digitHeight;
        m.verticalPadding = std::max(0.18 * digitHeight, 6.0);
        m.horizontalPadding = std::max(0.28 * digitHeight, 16.0);
    }
    const double h = m.digitHeight;
    m.caseHeight = h + 2 * m.verticalPadding;
    m.cornerRadius = std::max(0.08 * m.caseHeight, 3.0);
    m.caretWidth = std::max(0.08 * h, 2.0);
    m.buttonSymbolSize = std::max(0.38 * m.caseHeight, 12.0);
    m.buttonSpacing = std::max(0.08 * m.caseHeight, 2.0);
    return m;
}

TimelineSegmentedTimeEditor::TimelineSegmentedTimeEditor(KelvarDelayScheduler& scheduler,
                                                         InlineKeyEditingRegistry& registry)
    : m_scheduler(scheduler), m_registry(registry) {}

TimelineSegmentedTimeEditor::~TimelineSegmentedTimeEditor() {
    onChange = nullptr;
    onCommit = nullptr;
    if (m_isEditing) releaseRegistry();
    // The delayed work captures this, so whatever is still pending must be cancelled before the
    // object goes. An earlier flash is not cancelled by a newer one, hence a list of ids.
    for (const auto work : m_flashEnds) m_scheduler.cancel(work);
    if (m_blinkWork != 0) m_scheduler.cancel(m_blinkWork);
}

void TimelineSegmentedTimeEditor::setTime(double time) {
    // An open draft is left as it is; the new time shows once editing ends.
    m_time = time;
    changed(SegmentedTimeAnimation::none);
}

void TimelineSegmentedTimeEditor::setEditable(bool editable) {
    m_isEditable = editable;
    changed(SegmentedTimeAnimation::none);
}

std::string TimelineSegmentedTimeEditor::draftText() const {
    std::string text;
    for (const std::string& character : m_draft) text += character;
    return text;
}

std::string TimelineSegmentedTimeEditor::displayText() const {
    return m_isEditing ? draftText() : TimelineSegmentedTimeText::formattedTime(m_time);
}

std::vector<SegmentedGlyph> TimelineSegmentedTimeEditor::glyphs() const {
    return segmentedGlyphsOfText(displayText());
}

bool TimelineSegmentedTimeEditor::isDraftValid() const {
    const auto value = TimelineSegmentedTimeText::parsedTime(draftText());
    return value && *value >= minimumValidTime;
}

void TimelineSegmentedTimeEditor::beginEditing() {
    m_draft = perceivedCharacters(TimelineSegmentedTimeText::formattedTime(m_time));
    m_caretIndex = static_cast<std::int64_t>(m_draft.size());
    m_caretVisible = true;
    ++m_caretActivityTick;
    // Beginning again while open reloads the draft but counts the editor once, which matches the
    // single release when it closes.
    if (!m_isEditing) ++m_registry.activeCount;
    m_isEditing = true;
    m_isFieldFocused = true;
    restartCaretBlink();
    changed(SegmentedTimeAnimation::editingToggle);
}

void TimelineSegmentedTimeEditor::noteCaretActivity() {
    m_caretVisible = true;
    // A new tick makes restartCaretBlink see a changed key, so the caret stays solid for a full
    // interval after the action.
    ++m_caretActivityTick;
    restartCaretBlink();
}

// Returns true when the key was used. Return and escape leave early because commitDraft and
// cancelEditing report their own changes; the other keys share the report at the end.
bool TimelineSegmentedTimeEditor::handleKeyPress(const SegmentedTimeKeyPress& press) {
    if (!m_isEditing) return false;
    const auto count = static_cast<std::int64_t>(m_draft.size());
    const auto deleteBackward = [&] {
        if (m_caretIndex > 0) {
            m_draft.erase(m_draft.begin() + (m_caretIndex - 1));
            --m_caretIndex;
            noteCaretActivity();
        }
    };
    switch (press.key) {
        case SegmentedTimeKey::returnKey:
            commitDraft();
            return true;
        case SegmentedTimeKey::escape:
            cancelEditing();
            return true;
        case SegmentedTimeKey::leftArrow:
            m_caretIndex = std::max<std::int64_t>(m_caretIndex - 1, 0);
            noteCaretActivity();
            break;
        case SegmentedTimeKey::rightArrow:
            m_caretIndex = std::min(m_caretIndex + 1, count);
            noteCaretActivity();
            break;
        case SegmentedTimeKey::home:
        case SegmentedTimeKey::upArrow:
            m_caretIndex = 0;
            noteCaretActivity();
            break;
        case SegmentedTimeKey::end:
        case SegmentedTimeKey::downArrow:
            m_caretIndex = count;
            noteCaretActivity();
            break;
        case SegmentedTimeKey::deleteBackward:
            deleteBackward();
            break;
        case SegmentedTimeKey::deleteForward:
            if (m_caretIndex < count) {
                m_draft.erase(m_draft.begin() + m_caretIndex);
                noteCaretActivity();
            }
            break;
        case SegmentedTimeKey::other:
            // Checked before inserting, because insertCharacters would drop a control character
            // and the press would count as unused.
            if (holdsDeleteControl(press.text)) {
                deleteBackward();
                break;
            }
            const auto before = m_draft.size();
            insertCharacters(press.text);
            // None of the text was accepted, so the press is left to the caller and no change is
            // reported.
            if (m_draft.size() == before) return false;
            noteCaretActivity();
            break;
    }
    changed(SegmentedTimeAnimation::none);
    return true;
}

// Unfit characters are dropped one by one, not the whole text: with draft 0:05 and the caret at 1,
// inserting 1x2 gives 012:05 and the caret at 3. Whether the result is a time is left to
// isDraftValid.
void TimelineSegmentedTimeEditor::insertCharacters(std::string_view text) {
    for (std::string& character : perceivedCharacters(text)) {
        if (!isSegmentedTimeDraftCharacter(firstScalar(character))) continue;
        m_draft.insert(m_draft.begin() + m_caretIndex, std::move(character));
        ++m_caretIndex;
    }
}

void TimelineSegmentedTimeEditor::commitDraft() {
    if (!m_isEditing) return;
    if (!isDraftValid()) {
        // The editor stays open with the draft intact, so it can be corrected; losing focus, in
        // setFieldFocused, closes it instead.
        flashCommit(CommitFlash::rejected);
        return;
    }
    const double value = *TimelineSegmentedTimeText::parsedTime(draftText());
    flashCommit(CommitFlash::accepted);
    m_isEditing = false;
    releaseRegistry();
    // Cleared here so that a later setFieldFocused(false) finds nothing to do.
    m_isFieldFocused = false;
    restartCaretBlink();
    changed(SegmentedTimeAnimation::editingToggle);
    // Called last, when the editor is already closed, so the handler may set a time or begin a new
    // edit.
    if (onCommit) onCommit(value);
}

void TimelineSegmentedTimeEditor::cancelEditing() {
    if (m_isEditing) releaseRegistry();
    m_isEditing = false;
    m_isFieldFocused = false;
    m_commitFlash = CommitFlash::none;
    restartCaretBlink();
    changed(SegmentedTimeAnimation::editingToggle);
}

void TimelineSegmentedTimeEditor::setFieldFocused(bool focused) {
    if (m_isFieldFocused == focused) return;
    m_isFieldFocused = focused;
    if (focused || !m_isEditing) {
        changed(SegmentedTimeAnimation::none);
        return;
    }
    // Focus left an open editor: the draft is committed when valid, dropped otherwise.
    std::optional<double> value;
    if (isDraftValid()) {
        value = TimelineSegmentedTimeText::parsedTime(draftText());
        flashCommit(CommitFlash::accepted);
    } else {
        flashCommit(CommitFlash::rejected);
    }
    m_isEditing = false;
    releaseRegistry();
    restartCaretBlink();
    changed(SegmentedTimeAnimation::editingToggle);
    if (value && onCommit) onCommit(*value);
}

// Closes without committing or flashing: the draft is dropped even when it is valid.
void TimelineSegmentedTimeEditor::handleDisappear() {
    if (!m_isEditing) return;
    m_isEditing = false;
    releaseRegistry();
    restartCaretBlink();
    changed(SegmentedTimeAnimation::none);
}

void TimelineSegmentedTimeEditor::setHovering(bool hovering) {
    if (m_isHovering == hovering) return;
    m_isHovering = hovering;
    changed(SegmentedTimeAnimation::hover);
}

// Callers check m_isEditing first, so that one opening is released once; the count is shared with
// other editors.
void TimelineSegmentedTimeEditor::releaseRegistry() {
    m_registry.activeCount = std::max<std::int64_t>(m_registry.activeCount - 1, 0);
}

void TimelineSegmentedTimeEditor::flashCommit(CommitFlash kind) {
    // The token tells flashes apart. If flash 2 starts before flash 1 ends, the end of 1 finds the
    // current token at 2 and leaves the newer flash its full time.
    const std::int64_t token = ++m_flashToken;
    m_commitFlash = kind;
    changed(SegmentedTimeAnimation::flashIn);
    m_flashEnds.push_back(
        m_scheduler.scheduleAfter(flashSeconds, [this, token] { endFlashIfCurrent(token); }));
}

// Each flash waits the same flashSeconds, so the ends come due in the order they were pushed and
// the first id is the one now running.
void TimelineSegmentedTimeEditor::endFlashIfCurrent(std::int64_t token) {
    // Each end runs once; the ids of those that ran are no longer needed.
    if (!m_flashEnds.empty()) m_flashEnds.erase(m_flashEnds.begin());
    if (token != m_flashToken) return;  // a newer flash owns the state
    m_commitFlash = CommitFlash::none;
    changed(SegmentedTimeAnimation::flashOut);
}

void TimelineSegmentedTimeEditor::restartCaretBlink() {
    const CaretBlinkKey key{m_isEditing, m_caretActivityTick};
    if (key == m_blinkKey) return;
    stopCaretBlink();
    m_blinkKey = key;
    if (!m_isEditing) return;
    m_caretVisible = true;
    m_blinkWork = m_scheduler.scheduleAfter(caretBlinkSeconds, [this] { caretBlinkStep(); });
}

void TimelineSegmentedTimeEditor::caretBlinkStep() {
    // The work has just run, so its id is cleared; otherwise stopCaretBlink would try to cancel a
    // spent one.
    m_blinkWork = 0;
    if (!m_isEditing) {
        m_caretVisible = true;
        changed(SegmentedTimeAnimation::none);
        return;
    }
    m_caretVisible = !m_caretVisible;
    changed(SegmentedTimeAnimation::none);
    m_blinkWork = m_scheduler.scheduleAfter(caretBlinkSeconds, [this] { caretBlinkStep(); });
}

void TimelineSegmentedTimeEditor::stopCaretBlink() {
    if (m_blinkWork != 0) m_scheduler.cancel(m_blinkWork);
    m_blinkWork = 0;
    m_caretVisible = true;
}

// Gives the caret's left edge. The caret is centred on the text's start, on its end, or in the gap
// between two glyphs: after a first glyph 24 wide, with spacing 4 and caret width 2, the result is
// 24 + 2 - 1 = 25. An index past the glyphs counts as the end.
double TimelineSegmentedTimeEditor::caretOffset(double digitHeight, double caretWidth,
                                                double interDigitSpacing) const {
    const std::vector<SegmentedGlyph> shown = glyphs();
    const auto total = static_cast<std::int64_t>(shown.size());
    const std::int64_t n = std::min(total, m_caretIndex);
    if (n <= 0) return -caretWidth / 2;
    double width = 0;
    for (std::int64_t i = 0; i < n; ++i) width += segmentedGlyphWidth(shown[i], digitHeight);
    if (n < total) return width + (n - 0.5) * interDigitSpacing - caretWidth / 2;
    return width + (total - 1) * interDigitSpacing - caretWidth / 2;
}

SegmentedTimeRingStyle TimelineSegmentedTimeEditor::ringStyle() const {
    using C = SegmentedTimeColor;
    // The order is a priority: a flash hides the editing colours, and those hide the hover ring.
    if (m_commitFlash == CommitFlash::accepted) return {C::accept, 1, 1.6, C::accept, 0.7, 6};
    if (m_commitFlash == CommitFlash::rejected) return {C::refuse, 1, 1.6, C::refuse, 0.7, 6};
    if (m_isEditing) {
        if (isDraftValid()) return {C::active, 1, 1.6, C::active, 0.55, 6};
        return {C::refuse, 1, 1.6, C::refuse, 0.55, 6};
    }
    if (m_isEditable && m_isHovering) return {C::active, 0.55, 1.2, C::active, 0.3, 4};
    return {C::clear, 1, 0, C::clear, 1, 0};
}

SegmentedTimeColor TimelineSegmentedTimeEditor::caretColor() const {
    if (m_commitFlash == CommitFlash::rejected || (m_isEditing && !isDraftValid())) {
        return SegmentedTimeColor::refuse;
    }
    return SegmentedTimeColor::active;
}

std::string TimelineSegmentedTimeEditor::accessibilityValueText() const {
    // Read from m_time, so an open draft is not part of the text.
    return TimelineSegmentedTimeText::accessibilityValueText(m_time);
}

void TimelineSegmentedTimeEditor::changed(SegmentedTimeAnimation animation) {
    if (onChange) onChange(animation);
}

}  // namespace vexelo
