/*
 * Answers the helper's queries from maps that a test fills, and writes accepted sizes and
 * positions back into the same FakeWindow entries, so a later frame read sees what an earlier
 * setting did. Where a test has set an explicit answer (listed, serverBounds, hit), it goes before
 * the one worked out from windows. Point lookups, settings, raises, activations and waits are
 * appended to calls before their outcome is decided, so refused ones are on record too. For an
 * unknown element the readers answer with nothing, while sizeHints, setSize, setPosition and raise
 * go through at() and throw std::out_of_range.
 */
#include "FakeWindowHelperSystem.h"

#include <cmath>

namespace vexelo::test {

namespace {

// Rounds halves away from zero, so 102.5 is recorded as "103" and -0.5 as "-1"; a difference of
// less than a point may not show in calls.
std::string wholeText(double value) {
    return std::to_string(static_cast<long long>(std::lround(value)));
}

}  // namespace

// An id used before has its whole entry replaced, which also sets frameReads, settle and the
// queued results back.
WindowHelperElement FakeWindowHelperSystem::addWindow(WindowHelperElement id, FakeWindow window) {
    windows[id] = std::move(window);
    return id;
}

int FakeWindowHelperSystem::count(std::string_view prefix) const {
    int n = 0;
    // rfind from position 0 matches at the start alone: "setSize" counts "setSize 1280x720", and
    // an empty prefix counts the whole record.
    for (const auto& call : calls)
        if (call.rfind(prefix, 0) == 0) ++n;
    return n;
}

std::optional<std::string> FakeWindowHelperSystem::environmentValue(const std::string& name) {
    const auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
}

std::vector<WindowHelperElement> FakeWindowHelperSystem::applicationWindows(std::int32_t pid) {
    // An entry wins even when its list is empty; that is how a test hides existing windows from
    // the listing.
    if (const auto it = listed.find(pid); it != listed.end()) return it->second;
    std::vector<WindowHelperElement> result;
    for (const auto& [id, window] : windows)
        if (window.pid == pid && window.isWindow) result.push_back(id);
    return result;
}

std::optional<WindowHelperElement> FakeWindowHelperSystem::focusedWindow(std::int32_t pid) {
    if (const auto it = focused.find(pid); it != focused.end()) return it->second;
    return std::nullopt;
}

std::optional<WindowHelperElement> FakeWindowHelperSystem::mainWindow(std::int32_t pid) {
    if (const auto it = main.find(pid); it != main.end()) return it->second;
    return std::nullopt;
}

std::optional<WindowResizeRect> FakeWindowHelperSystem::windowServerBounds(std::uint32_t windowID) {
    // The entry may hold nullopt, which makes the server know nothing of a window that exists.
    // Without an entry the window number is looked up as an element number.
    if (const auto it = serverBounds.find(windowID); it != serverBounds.end()) return it->second;
    if (const auto it = windows.find(windowID); it != windows.end()) return it->second.frame;
    return std::nullopt;
}

WindowHelperElementAtPosition FakeWindowHelperSystem::elementAtPosition(WindowHelperPoint point) {
    // Recorded before hit is looked at, so the point can be checked even when the answer is fixed.
    calls.push_back("elementAtPosition " + wholeText(point.x) + "," + wholeText(point.y));
    if (hit) return *hit;
    // Walks from the highest number down, so the window with the higher number counts as the one
    // on top.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto& f = it->second.frame;
        // The left and top edges belong to the window, the right and bottom ones do not: a frame
        // from 0 of width 100 holds 99.5 but not 100.
        if (it->second.isWindow && point.x >= f.x && point.x < f.x + f.width && point.y >= f.y &&
            point.y < f.y + f.height)
            return {windowHelperResult::success, it->first};
    }
    // A miss is a success without an element; a failed lookup has to be set through hit.
    return {windowHelperResult::success, std::nullopt};
}

bool FakeWindowHelperSystem::isWindow(WindowHelperElement element) {
    const auto it = windows.find(element);
    return it != windows.end() && it->second.isWindow;
}

std::optional<WindowHelperElement> FakeWindowHelperSystem::parent(WindowHelperElement element) {
    const auto it = windows.find(element);
    if (it == windows.end()) return std::nullopt;
    return it->second.parent;
}

std::optional<std::int32_t> FakeWindowHelperSystem::processIdentifier(WindowHelperElement element) {
    const auto it = windows.find(element);
    if (it == windows.end()) return std::nullopt;
    return it->second.pid;
}

std::optional<bool> FakeWindowHelperSystem::isMinimized(WindowHelperElement window) {
    const auto it = windows.find(window);
    if (it == windows.end()) return std::nullopt;
    return it->second.minimized;
}

std::optional<std::string> FakeWindowHelperSystem::title(WindowHelperElement window) {
    const auto it = windows.find(window);
    if (it == windows.end()) return std::nullopt;
    return it->second.title;
}

std::optional<WindowResizeRect> FakeWindowHelperSystem::frame(WindowHelperElement window) {
    const auto it = windows.find(window);
    if (it == windows.end()) return std::nullopt;
    FakeWindow& w = it->second;
    // Counted before the test, so reads are numbered from 1 and failed ones count as well: with
    // frameFailsFromRead at 7, six reads pass and the seventh and later ones fail.
    ++w.frameReads;
    if (!w.frameReadable || (w.frameFailsFromRead && w.frameReads >= *w.frameFailsFromRead))
        return std::nullopt;
    return w.frame;
}

WindowHelperSettable FakeWindowHelperSystem::isSettable(WindowHelperElement window,
                                                        WindowHelperAttribute attribute) {
    const auto it = windows.find(window);
    if (it == windows.end()) return {windowHelperResult::invalidElement, false};
    return attribute == WindowHelperAttribute::size ? it->second.sizeSettable
                                                    : it->second.positionSettable;
}

WindowHelperSizeHints FakeWindowHelperSystem::sizeHints(WindowHelperElement window) {
    return windows.at(window).sizeHints;
}

std::int32_t FakeWindowHelperSystem::setSize(WindowHelperElement window, WindowResizeSize size) {
    calls.push_back("setSize " + wholeText(size.width) + "x" + wholeText(size.height));
    FakeWindow& w = windows.at(window);
    // One queued result is used up per call. A failure returns with the frame untouched, while a
    // queued success goes on to the sizing below.
    if (!w.setSizeResults.empty()) {
        const std::int32_t result = w.setSizeResults.front();
        w.setSizeResults.erase(w.setSizeResults.begin());
        if (result != windowHelperResult::success) return result;
    }
    // Success is returned even when the window settles at another size, so the caller learns of it
    // by reading the frame.
    const WindowResizeSize settled = w.settle ? w.settle(size) : size;
    w.frame.width = settled.width;
    w.frame.height = settled.height;
    return windowHelperResult::success;
}

std::int32_t FakeWindowHelperSystem::setPosition(WindowHelperElement window,
                                                 WindowHelperPoint origin) {
    calls.push_back("setPosition " + wholeText(origin.x) + "," + wholeText(origin.y));
    FakeWindow& w = windows.at(window);
    // The record above holds the requested origin, the frame the real one: 10,30 with an error of
    // 3,0 lands at 13,30 and still succeeds.
    w.frame.x = origin.x + w.positionError.x;
    w.frame.y = origin.y + w.positionError.y;
    return windowHelperResult::success;
}

std::int32_t FakeWindowHelperSystem::raise(WindowHelperElement window) {
    calls.push_back("raise " + std::to_string(window));
    const FakeWindow& w = windows.at(window);
    // A raise can succeed and leave frontWindow as it was, as for a window that stays covered.
    if (w.raiseResult == windowHelperResult::success && w.raisesToFront) frontWindow = window;
    return w.raiseResult;
}

std::optional<WindowHelperRunningApplication> FakeWindowHelperSystem::runningApplication(
    std::int32_t pid) {
    if (const auto it = applications.find(pid); it != applications.end()) return it->second;
    return std::nullopt;
}

bool FakeWindowHelperSystem::activateApplication(std::int32_t pid, bool allWindows) {
    calls.push_back("activate " + std::to_string(pid) + (allWindows ? " all" : " front"));
    if (!activationSucceeds) return false;
    // With becomesActive off the call still returns true, so acceptance and the later active state
    // can be tested apart.
    if (becomesActive) activePid = pid;
    return true;
}

bool FakeWindowHelperSystem::isApplicationActive(std::int32_t pid) {
    return activePid == pid;
}

void FakeWindowHelperSystem::wait(double seconds) {
    // No time passes. The text has six decimals ("wait 0.080000"), while waits keeps the exact
    // double for comparison with the service's constants.
    calls.push_back("wait " + std::to_string(seconds));
    waits.push_back(seconds);
}

}  // namespace vexelo::test
