#pragma once

// A picture taken as the project's background: copied into the package away from the window's
// thread, then set through the store on it.

#include <filesystem>
#include <functional>

class QMimeData;
class QObject;

namespace vexelo {

class TimelineEditorStore;

// Copies `source` into the package and sets it as the background; `done` (optional) runs on the
// window's thread afterwards. Neither runs once `owner` has gone; the store must outlive it.
void importBackgroundImage(TimelineEditorStore& store, QObject& owner,
                           const std::filesystem::path& source, std::function<void()> done = {});

// Takes the first local file of a drop; false when the drop carries none.
bool importDroppedBackgroundImage(TimelineEditorStore& store, QObject& owner, const QMimeData& data,
                                  std::function<void()> done = {});

}  // namespace vexelo
