#include "Vexelo/Capture/X11WorkspacePlatform.h"

#include "Vexelo/Platform/X11/X11Workspace.h"

namespace vexelo {

X11WorkspacePlatform::X11WorkspacePlatform(std::string displayName)
    : m_displayName(std::move(displayName)) {}

X11WorkspacePlatform::~X11WorkspacePlatform() = default;

X11Workspace* X11WorkspacePlatform::workspace() {
    // A broken connection (the server restarted) is opened anew.
    if (!m_workspace || !m_workspace->isConnected())
        m_workspace = X11Workspace::open(m_displayName);
    return m_workspace.get();
}

std::optional<FrontmostApplication> X11WorkspacePlatform::frontmostApplication() {
    const std::lock_guard lock(m_mutex);
    auto* x = workspace();
    const auto active = x ? x->activeApplication() : std::nullopt;
    if (!active) return std::nullopt;
    FrontmostApplication app;
    app.bundleIdentifier = active->wmClass;
    app.localizedName = active->processName ? active->processName : active->wmClass;
    // -1, as for a process without id, matches no window.
    app.processIdentifier = active->pid ? std::int64_t{*active->pid} : -1;
    return app;
}

std::optional<std::vector<WindowListEntry>> X11WorkspacePlatform::onScreenWindowList() {
    const std::lock_guard lock(m_mutex);
    auto* x = workspace();
    const auto windows = x ? x->onScreenWindows() : std::nullopt;
    if (!windows) return std::nullopt;
    std::vector<WindowListEntry> entries;
    entries.reserve(windows->size());
    for (const auto& window : *windows) entries.push_back({window.pid, window.layer, window.name});
    return entries;
}

}  // namespace vexelo
