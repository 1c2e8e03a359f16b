/*
 * Holds the table of tools the server offers and turns its entries into tool definitions with
 * complete input schemas. An entry's schema is raw JSON text with only "properties" and
 * "required"; it is parsed on each request, shared placeholders such as "$target" are replaced by
 * full schemas, and the result is wrapped into an object schema that refuses unknown arguments.
 * Two window tools then get rules on which arguments go together. An entry's route and wait are
 * carried along but not read here. The sets of tool names near the end are written out by hand, so
 * renaming or adding a tool means looking at them as well as at the table.
 */
#include "Vexelo/VexelMCP/Tools/ToolCatalogue.h"

#include <array>

#include "Vexelo/VexelMCP/Tools/EditPlanSchema.h"

namespace vexelo {

namespace {

// The schemas are one raw line each; without this, a change to the length of one would lay the
// whole table out anew.
// clang-format off
constexpr std::
    array
        catalogue =
            std::
                to_array<ToolCatalogueEntry>(
                    {
                        {"vexelo_browser_launch",
                         "Launch an isolated Vexelo-owned Chromium (or Google Chrome) app window "
                         "with compact browser chrome through the optional Puppeteer backend. "
                         "Browser Automation must first be installed and enabled in Vexelo "
                         "Recording Settings.",
                         R"json({"properties":{"url":{"type":"string","description":"Optional initial URL. Must be absolute http/https; defaults to about:blank."}},"required":[]})json",
                         ToolRoute::browser, BridgeWait::standard},
                        {"vexelo_browser_status",
                         "Report Browser Automation installation/enabled state and, when launched, "
                         "summarize the Vexelo-owned browser session.",
                         R"json({"properties":{},"required":[]})json", ToolRoute::browser,
                         BridgeWait::standard},
                        {"vexelo_browser_snapshot",
                         "Return a bounded semantic accessibility snapshot. Interactive nodes "
                         "include opaque refs valid only until the next browser action or "
                         "snapshot.",
                         R"json({"properties":{"limit":{"type":"integer","minimum":1,"maximum":300,"description":"Maximum semantic nodes to return. Defaults to 150."}},"required":[]})json",
                         ToolRoute::browser, BridgeWait::standard},
                        {"vexelo_browser_navigate",
                         "Navigate the owned browser page to an absolute http/https URL and wait "
                         "for it to settle.",
                         R"json({"properties":{"url":{"type":"string","description":"Absolute http/https URL without embedded credentials."},"waitUntil":{"type":"string","enum":["load","domContentLoaded","networkAlmostIdle","networkIdle"],"description":"Page lifecycle milestone to wait for. Defaults to load."},"timeoutSeconds":{"type":"number","description":"How long to wait for the milestone, clamped to 0.1-30. Defaults to 10."}},"required":["url"]})json",
                         ToolRoute::browser, BridgeWait::standard},
                        {"vexelo_browser_wait",
                         "Wait for the owned browser page to reach a lifecycle milestone before "
                         "snapshotting or marking the next beat.",
                         R"json({"properties":{"until":{"type":"string","enum":["load","domContentLoaded","networkAlmostIdle","networkIdle"],"description":"Page lifecycle milestone to wait for. Defaults to load."},"timeoutSeconds":{"type":"number","description":"How long to wait for the milestone, clamped to 0.1-30. Defaults to 10."}},"required":[]})json",
                         ToolRoute::browser, BridgeWait::standard},
                        {"vexelo_browser_click",
                         "Click a currently visible element ref through a Puppeteer locator. The "
                         "tool never auto-scrolls an off-screen or scroll-container-clipped "
                         "target: outcome failed with requiresScroll means scroll to reveal it, "
                         "take a fresh snapshot, then click the new ref. Inspect a fresh snapshot "
                         "when outcome is ambiguous; the browser may already have received the "
                         "click, so never retry blindly.",
                         R"json({"properties":{"ref":{"type":"string","description":"Opaque ref from the latest vexelo_browser_snapshot result."}},"required":["ref"]})json",
                         ToolRoute::browser, BridgeWait::standard},
                        {"vexelo_browser_type",
                         "Fill or type into a currently visible ref, including selects and "
                         "toggles. The tool never auto-scrolls clipped targets; reveal the target "
                         "and take a fresh snapshot first. The text is not echoed in the result. "
                         "Inspect a fresh snapshot when outcome is ambiguous and never retry "
                         "blindly.",
                         R"json({"properties":{"ref":{"type":"string","description":"Opaque ref from the latest vexelo_browser_snapshot result."},"text":{"type":"string","description":"Text to insert, limited to 20,000 UTF-8 bytes."},"replace":{"type":"boolean","description":"Select existing content before typing. Defaults to false."}},"required":["ref","text"]})json",
                         ToolRoute::browser, BridgeWait::standard},
                        {"vexelo_browser_select_text",
                         "Apply a native browser text selection to visible text inside an element "
                         "ref so the highlight is recorded. Selects all descendant text when text "
                         "is omitted, or a specific occurrence when provided. Off-screen or "
                         "scroll-container-clipped ranges fail with requiresScroll; reveal them "
                         "and take a fresh snapshot first.",
                         R"json({"properties":{"ref":{"type":"string","description":"Opaque ref from the latest vexelo_browser_snapshot result."},"text":{"type":"string","description":"Optional exact descendant text to select, limited to 4,000 UTF-8 bytes."},"occurrence":{"type":"integer","minimum":0,"description":"Zero-based occurrence when the requested text repeats. Defaults to 0."}},"required":["ref"]})json",
                         ToolRoute::browser, BridgeWait::standard},
                        {"vexelo_browser_scroll",
                         "Perform one smooth scroll gesture in the nearest scrollable container "
                         "under the viewport point. For a requested long continuous glide, use one "
                         "call with durationSeconds instead of stacking short scroll calls. "
                         "Returns exact before/after offsets and moved. If moved is false, do not "
                         "repeat blindly; inspect a fresh snapshot or choose a point over the "
                         "intended container.",
                         R"json({"properties":{"deltaX":{"type":"number","description":"Horizontal delta, clamped to ±5000."},"deltaY":{"type":"number","description":"Vertical delta, clamped to ±5000."},"durationSeconds":{"type":"number","minimum":0.2,"maximum":10,"description":"Optional duration for one continuous eased gesture. Use 2-8 seconds for a deliberate long scroll."},"ref":{"type":"string","description":"Optional element ref from the latest snapshot. Scrolls its nearest scrollable ancestor and is preferred for nested containers and frames."},"x":{"type":"number","description":"Optional viewport x coordinate used to resolve the scroll container. Defaults to center."},"y":{"type":"number","description":"Optional viewport y coordinate used to resolve the scroll container. Defaults to center."}},"required":[]})json",
                         ToolRoute::browser, BridgeWait::standard},
                        {"vexelo_browser_close",
                         "Close the Vexelo-owned browser process and remove its temporary profile.",
                         R"json({"properties":{},"required":[]})json", ToolRoute::browser,
                         BridgeWait::standard},
                        {"vexelo_ide_status",
                         "Report whether IDE Automation is enabled and a compatible Cursor or VS "
                         "Code extension is connected.",
                         R"json({"properties":{},"required":[]})json", ToolRoute::ide,
                         BridgeWait::standard},
                        {"vexelo_ide_snapshot",
                         "Return the connected editor's active file, cursor, selection, and "
                         "visible line range without changing it.",
                         R"json({"properties":{},"required":[]})json", ToolRoute::ide,
                         BridgeWait::standard},
                        {"vexelo_ide_open_file",
                         "Open a file in the connected editor and optionally reveal a 1-based line "
                         "and column. This visibly controls the user's current editor window.",
                         R"json({"properties":{"file":{"type":"string","description":"Absolute file path or file URI to open."},"line":{"type":"integer","minimum":1,"description":"Optional 1-based line to reveal."},"column":{"type":"integer","minimum":1,"description":"Optional 1-based column to place the caret."},"preserveFocus":{"type":"boolean","description":"Keep keyboard focus outside the opened editor. Defaults to false."}},"required":["file"]})json",
                         ToolRoute::ide, BridgeWait::standard},
                        {"vexelo_ide_switch_tab",
                         "Switch to the tab for an absolute file path in the connected editor, "
                         "opening it when needed.",
                         R"json({"properties":{"file":{"type":"string","description":"Absolute path or file URI identifying the tab."},"preserveFocus":{"type":"boolean","description":"Keep keyboard focus outside the editor. Defaults to false."}},"required":["file"]})json",
                         ToolRoute::ide, BridgeWait::standard},
                        {"vexelo_ide_close_tab",
                         "Close an editor tab. Omitting file closes the active tab.",
                         R"json({"properties":{"file":{"type":"string","description":"Optional absolute path or file URI of the tab to close."}},"required":[]})json",
                         ToolRoute::ide, BridgeWait::standard},
                        {"vexelo_ide_select_lines",
                         "Apply a native selection to a 1-based line range and reveal it in the "
                         "connected editor.",
                         R"json({"properties":{"startLine":{"type":"integer","minimum":1,"description":"First 1-based line."},"endLine":{"type":"integer","minimum":1,"description":"Last 1-based line; defaults to startLine."},"startColumn":{"type":"integer","minimum":1,"description":"Optional 1-based starting column."},"endColumn":{"type":"integer","minimum":1,"description":"Optional 1-based ending column."}},"required":["startLine"]})json",
                         ToolRoute::ide, BridgeWait::standard},
                        {"vexelo_ide_highlight_lines",
                         "Apply a persistent, camera-visible whole-line highlight to a 1-based "
                         "line range. The result includes an estimated normalized beatRegion for "
                         "zoom framing.",
                         R"json({"properties":{"startLine":{"type":"integer","minimum":1,"description":"First 1-based line."},"endLine":{"type":"integer","minimum":1,"description":"Last 1-based line; defaults to startLine."},"id":{"type":"string","description":"Optional stable highlight identifier used to clear or replace it."}},"required":["startLine"]})json",
                         ToolRoute::ide, BridgeWait::standard},
                        {"vexelo_ide_clear_highlights",
                         "Clear one named IDE highlight or all highlights when id is omitted.",
                         R"json({"properties":{"id":{"type":"string","description":"Optional highlight identifier."}},"required":[]})json",
                         ToolRoute::ide, BridgeWait::standard},
                        {"vexelo_ide_reveal_lines",
                         "Scroll a 1-based line range into view without selecting it.",
                         R"json({"properties":{"startLine":{"type":"integer","minimum":1,"description":"First 1-based line."},"endLine":{"type":"integer","minimum":1,"description":"Last 1-based line; defaults to startLine."},"at":{"type":"string","enum":["top","center","bottom"],"description":"Where to position the range in the editor. Defaults to center."}},"required":["startLine"]})json",
                         ToolRoute::ide, BridgeWait::standard},
                        {"vexelo_ide_scroll",
                         "Scroll the active editor by a signed number of source lines.",
                         R"json({"properties":{"lineDelta":{"type":"integer","description":"Signed source-line delta."}},"required":["lineDelta"]})json",
                         ToolRoute::ide, BridgeWait::standard},
                        {"vexelo_ide_insert_text",
                         "Insert text into the user's active editor at the selection or an "
                         "optional 1-based line and column. This modifies the real document.",
                         R"json({"properties":{"text":{"type":"string","description":"Text to insert."},"line":{"type":"integer","minimum":1,"description":"Optional 1-based insertion line."},"column":{"type":"integer","minimum":1,"description":"Optional 1-based insertion column."},"charactersPerSecond":{"type":"number","description":"Optional visible typing rate. Zero inserts instantly."}},"required":["text"]})json",
                         ToolRoute::ide, BridgeWait::lengthy},
                        {"vexelo_ide_apply_edit",
                         "Apply one or more exact text edits to real files in the connected "
                         "editor. Coordinates are 1-based.",
                         R"json({"properties":{"edits":{"type":"array","minItems":1,"description":"The edits, applied in order; each replaces one 1-based line and column range of a file with text.","items":{"type":"object","properties":{"file":{"type":"string","description":"Absolute file path or URI."},"startLine":{"type":"integer","minimum":1,"description":"1-based start line."},"startColumn":{"type":"integer","minimum":1,"description":"1-based start column."},"endLine":{"type":"integer","minimum":1,"description":"1-based end line."},"endColumn":{"type":"integer","minimum":1,"description":"1-based end column."},"text":{"type":"string","description":"Replacement text."}},"required":["file","startLine","startColumn","endLine","endColumn","text"],"additionalProperties":false}}},"required":["edits"]})json",
                         ToolRoute::ide, BridgeWait::lengthy},
                        {"vexelo_ide_save_file",
                         "Save a real editor document. Omitting file saves the active document.",
                         R"json({"properties":{"file":{"type":"string","description":"Optional absolute file path or URI."}},"required":[]})json",
                         ToolRoute::ide, BridgeWait::standard},
                        {"vexelo_ide_run_command",
                         "Run an arbitrary VS Code command in the user's connected editor. This is "
                         "full-trust automation and may execute tasks or mutate the workspace.",
                         R"json({"properties":{"command":{"type":"string","description":"VS Code command identifier."},"args":{"type":"array","items":{},"description":"Optional JSON arguments passed to the command."}},"required":["command"]})json",
                         ToolRoute::ide, BridgeWait::lengthy},
                        {"vexelo_ping", "Check that the Vexelo app bridge is reachable.",
                         R"json({"properties":{},"required":[]})json", ToolRoute::bridge,
                         BridgeWait::brief},
                        {"vexelo_list_open_projects",
                         "List open Vexelo project windows and their target IDs. lastActivityAt "
                         "counts seconds since 2001-01-01 00:00 UTC. A window still reading its "
                         "package has isOpening true; calls naming it answer once it is open.",
                         R"json({"properties":{},"required":[]})json", ToolRoute::bridge,
                         BridgeWait::quick},
                        {"vexelo_open_project",
                         "Open a .vexelo package in a visible Vexelo editor window and return its "
                         "agent target, or return the live window target if it is already open.",
                         R"json({"properties":{"path":{"type":"string","description":"Path to a .vexelo package or a file inside one."}},"required":["path"]})json",
                         ToolRoute::bridge, BridgeWait::lengthy},
                        {"vexelo_get_project_summary",
                         "Get a structured summary for a Vexelo target.",
                         R"json({"properties":{"target":"$target"},"required":["target"]})json",
                         ToolRoute::bridge, BridgeWait::quick},
                        {"vexelo_get_timeline",
                         "Get a rich structured timeline snapshot for a Vexelo target.",
                         R"json({"properties":{"target":"$target"},"required":["target"]})json",
                         ToolRoute::bridge, BridgeWait::quick},
                        {"vexelo_describe_operations",
                         "Catalog of every edit-plan operation, with parameters, accepted values, "
                         "and semantics. Call it with no arguments for the index, then filter by "
                         "category or operation name to get parameter detail. Read this before "
                         "writing an edit plan.",
                         R"json({"properties":{"operations":{"type":"array","items":{"type":"string"},"description":"Describe only these operation types, e.g. [\"updateClip\", \"deleteClip\"]."},"category":{"type":"string","description":"Describe only operations in this category, e.g. clips, annotations, zoom, privacy, audio."},"search":{"type":"string","description":"Describe only operations whose name or summary contains this text."},"detail":{"type":"string","enum":["summary","full"],"description":"summary lists names only; full adds parameters and notes. Defaults to summary when unfiltered and full when filtered."}},"required":[]})json",
                         ToolRoute::bridge, BridgeWait::quick},
                        {"vexelo_preview_edit_plan",
                         "Validate and preview a typed Vexelo edit plan without writing changes.",
                         R"json({"properties":{"target":"$target","plan":"$plan"},"required":["target","plan"]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_apply_edit_plan",
                         "Apply a typed Vexelo edit plan. dryRun defaults to true.",
                         R"json({"properties":{"target":"$target","plan":"$plan","dryRun":{"type":"boolean","description":"Preview without applying. Defaults to true."}},"required":["target","plan"]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_create_working_copy",
                         "Duplicate a raw/source .vexelo project into a distinct agent working "
                         "copy, show it in a visible editor window, and return it as an editable "
                         "target.",
                         R"json({"properties":{"source":{"type":"string","description":"Source target ID or .vexelo package path."},"destinationDirectory":{"type":"string","description":"Optional destination folder. Defaults to the source project folder."},"label":{"type":"string","description":"Optional label used in the .agent-<label>-<timestamp>.vexelo filename."},"overwrite":{"type":"boolean","description":"Allow replacing an existing working copy. Defaults to false."}},"required":["source"]})json",
                         ToolRoute::bridge, BridgeWait::lengthy},
                        {"vexelo_duplicate_project",
                         "Copy a .vexelo project from an explicit source path to an explicit "
                         "destination path.",
                         R"json({"properties":{"sourcePath":{"type":"string","description":"Source .vexelo package path."},"destinationPath":{"type":"string","description":"Destination .vexelo package path."},"overwrite":{"type":"boolean","description":"Allow replacing an existing destination. Defaults to false."}},"required":["sourcePath","destinationPath"]})json",
                         ToolRoute::bridge, BridgeWait::lengthy},
                        {"vexelo_rename_project",
                         "Move/rename a .vexelo project package to a new destination path.", R"json({"properties":{"source":{"type":"string","description":"Source target ID or .vexelo package path."},"destinationPath":{"type":"string","description":"Destination .vexelo package path."},"overwrite":{"type":"boolean","description":"Allow replacing an existing destination. Defaults to false."}},"required":["source","destinationPath"]})json",
                         ToolRoute::bridge, BridgeWait::lengthy},
                        {"vexelo_delete_project", "Delete a .vexelo project package.",
                         R"json({"properties":{"source":{"type":"string","description":"Source target ID or .vexelo package path."}},"required":["source"]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_list_capture_sources",
                         "List current sources, devices, selected source, dimensions, and "
                         "defaults. Interactive recording setup should present these choices to "
                         "the user. Agent-driven browser demos can stage the owned browser "
                         "directly by PID instead.",
                         R"json({"properties":{},"required":[]})json", ToolRoute::bridge,
                         BridgeWait::quick},
                        {"vexelo_stage_window",
                         "Wait for, reveal, and optionally resize a target app window before "
                         "recording, returning its fresh capture source ID and verified "
                         "dimensions. Agent-driven browser demos should pass the PID and title "
                         "from vexelo_browser_status directly; do not poll with shell, sleep, ps, "
                         "or window tools such as xdotool or wmctrl.",
                         R"json({"properties":{"windowID":{"type":"string","description":"Ephemeral window ID from vexelo_list_capture_sources."},"appBundleID":{"type":"string","description":"The window's X11 WM_CLASS class name, as vexelo_list_capture_sources shows it under appBundleID (for example XTerm or firefox). Use only when exactly one matching window exists; otherwise provide windowID."},"owningApplicationPID":{"type":"integer","description":"Owned browser PID from vexelo_browser_status. The tool waits for a window of that process to appear on the desktop."},"windowTitle":{"type":"string","description":"Optional live document title used to disambiguate windows belonging to owningApplicationPID."},"preset":{"type":"string","enum":["hd720p","fullHD1080p","portrait720p","maxPortrait9x16","square1080p"],"description":"Optional resize preset."},"timeoutSeconds":{"type":"number","minimum":0.1,"maximum":30,"description":"How long to wait for the capture window. Defaults to 10 seconds."}},"required":[]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_stage_layout",
                         "Arrange exactly two windows into a swap, left-right split, or top-bottom "
                         "split on the display containing the first window.",
                         R"json({"properties":{"layout":{"type":"string","enum":["swap","splitHorizontal","splitVertical"],"description":"swap: both windows cover the whole region, one in front; splitHorizontal: slot 0 on the left, slot 1 on the right; splitVertical: slot 0 above slot 1."},"preset":{"type":"string","enum":["hd720p","fullHD1080p","portrait720p","maxPortrait9x16","square1080p"],"description":"Size of the whole region. Give either preset or width and height."},"width":{"type":"number","exclusiveMinimum":0,"description":"Region width in points, together with height instead of preset."},"height":{"type":"number","exclusiveMinimum":0,"description":"Region height in points, together with width instead of preset."},"slots":{"type":"array","minItems":2,"maxItems":2,"items":{"type":"object","properties":{"windowID":{"type":"string","description":"Ephemeral window ID from vexelo_list_capture_sources."},"owningApplicationPID":{"type":"integer","minimum":1,"description":"Process ID of the window's program, as vexelo_list_capture_sources or vexelo_browser_status gives it; instead of windowID."},"windowTitle":{"type":"string","description":"Optional title used to disambiguate windows for the PID."}},"required":[],"additionalProperties":false},"description":"The two windows, slot 0 first. Each names its window by windowID or by owningApplicationPID, never both."},"frontSlot":{"type":"integer","enum":[0,1],"description":"With swap only: the slot whose window ends in front. Without it, slot 1 does."},"timeoutSeconds":{"type":"number","minimum":0.1,"maximum":30,"description":"How long to wait for each window and its frame. Defaults to 10 seconds."}},"required":["layout","slots"]})json", ToolRoute::bridge,
                         BridgeWait::standard},
                        {"vexelo_activate_window",
                         "Raise and activate an existing window without resizing it. During paused "
                         "direct-window recording, this also retargets capture and declares a new "
                         "window take. Its desktop frame must match expectedFrame within 2 "
                         "points before and after activation. Allowed outside recording and while "
                         "recording is paused.",
                         R"json({"properties":{"windowID":{"type":"string","description":"Ephemeral window ID from vexelo_list_capture_sources."},"owningApplicationPID":{"type":"integer","minimum":1,"description":"Process ID of the window's program, as vexelo_list_capture_sources gives it; instead of windowID."},"windowTitle":{"type":"string","description":"Optional title used to disambiguate windows for the PID."},"expectedFrame":{"type":"object","properties":{"x":{"type":"number","description":"Left edge, in points from the desktop's left edge."},"y":{"type":"number","description":"Top edge, in points down from the desktop's top edge."},"width":{"type":"number","exclusiveMinimum":0,"description":"Width in points."},"height":{"type":"number","exclusiveMinimum":0,"description":"Height in points."}},"required":["x","y","width","height"],"additionalProperties":false,"description":"Expected desktop frame in points from the top-left corner, y downwards: the frame vexelo_list_capture_sources, vexelo_stage_window and vexelo_stage_layout report."},"timeoutSeconds":{"type":"number","minimum":0.1,"maximum":30,"description":"How long to wait for the window before activation. Defaults to 10 seconds."}},"required":["expectedFrame"]})json", ToolRoute::bridge,
                         BridgeWait::standard},
                        {"vexelo_configure_recording",
                         "Configure capture and unlock start_recording. Normally confirm listed "
                         "defaults with the user. For an explicitly requested end-to-end demo, the "
                         "demo skill may configure the staged browser window with its documented "
                         "silent-recording defaults.",
                         R"json({"properties":{"sourceKind":{"type":"string","enum":["display","window","area"],"description":"Capture source kind. Provide together with sourceID. Area captures require region."},"sourceID":{"type":"string","description":"Display or window ID returned by vexelo_list_capture_sources. For area capture, provide the containing display ID."},"region":{"type":"object","properties":{"x":{"type":"number","minimum":0,"description":"Horizontal offset from the display's left edge, in points."},"y":{"type":"number","minimum":0,"description":"Vertical offset from the display's top edge, in points."},"width":{"type":"number","exclusiveMinimum":0,"description":"Area width in points."},"height":{"type":"number","exclusiveMinimum":0,"description":"Area height in points."}},"required":["x","y","width","height"],"additionalProperties":false,"description":"Required for area capture and invalid for display/window capture. Rectangle in display-local points with a top-left origin, matching captureRegion coordinates."},"frameRate":{"type":"integer","enum":[30,60],"description":"Capture frame rate."},"captureRetina":{"type":"boolean","description":"On a scaled (HiDPI) desktop, capture every device pixel; off, one pixel per point."},"countdownEnabled":{"type":"boolean","description":"Run the 3-2-1 countdown before capture."},"includesSystemAudio":{"type":"boolean","description":"Capture system audio."},"includesMicrophone":{"type":"boolean","description":"Capture microphone audio."},"microphoneDeviceID":{"type":"string","description":"Microphone ID returned by the list tool, or 'default'."},"includesWebcam":{"type":"boolean","description":"Capture webcam video."},"webcamDeviceID":{"type":"string","description":"Camera ID returned by the list tool, or 'default'."},"autoZoomEnabled":{"type":"boolean","description":"Capture activity for automatic zoom generation."},"autoSpotlightEnabled":{"type":"boolean","description":"Capture activity for automatic spotlight generation."}},"required":[]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_start_recording",
                         "Start recording. By default, show the user an interactive configuration "
                         "form. An agent executing an explicitly requested end-to-end demo may "
                         "first call configure_recording and then set useConfiguredSettings to "
                         "true. Capture stays paused after the start until "
                         "vexelo_begin_window_action or vexelo_resume_recording resumes it; a "
                         "direct browser action records only while it runs.",
                         R"json({"properties":{"useConfiguredSettings":{"type":"boolean","description":"Start immediately from a configuration already confirmed through vexelo_configure_recording. Defaults to false."}},"required":[]})json",
                         ToolRoute::startRecording, BridgeWait::lengthy},
                        {"vexelo_pause_recording",
                         "Pause the active recording. Screen, system audio, microphone, webcam, "
                         "and telemetry captured while paused are omitted from the final "
                         "recording.",
                         R"json({"properties":{},"required":[]})json", ToolRoute::bridge,
                         BridgeWait::standard},
                        {"vexelo_resume_recording",
                         "Resume a paused recording on the same continuous recording timeline.",
                         R"json({"properties":{},"required":[]})json", ToolRoute::bridge,
                         BridgeWait::standard},
                        {"vexelo_begin_window_action",
                         "Begin one pacing-protected visible action in the recorded app window. "
                         "Requires an active paused recording, resumes capture, and records a "
                         "tool-use span attached to the latest declared beat. Exactly one window "
                         "action may be active.",
                         R"json({"properties":{"label":{"type":"string","minLength":1,"maxLength":100,"description":"Short visible-action label used in the recorded interaction event."},"detail":{"type":"string","maxLength":1000,"description":"Optional detail describing the visible window action."}},"required":["label"]})json",
                         ToolRoute::beginWindowAction, BridgeWait::standard},
                        {"vexelo_end_window_action",
                         "Complete the active pacing-protected window action. Requires capture to "
                         "still be active and unpaused, records the completed tool-use timestamp, "
                         "waits the standard 0.35-second visual settle, then pauses recording.",
                         R"json({"properties":{"interactionId":{"type":"string","format":"uuid","description":"Interaction UUID returned by vexelo_begin_window_action."},"isError":{"type":"boolean","description":"Whether the visible action failed. Defaults to false."}},"required":["interactionId"]})json",
                         ToolRoute::endWindowAction, BridgeWait::standard},
                        {"vexelo_stop_recording",
                         "Finalize and open the recording immediately, then import the coding "
                         "agent's matching session and generate reviewable pacing and chapters in the "
                         "background. Privacy OCR is not run.",
                         R"json({"properties":{"transcriptPath":{"type":"string","description":"Optional absolute path to the current session's JSONL transcript in the Claude Code format; Claude Code's own transcripts are found without it."},"sessionId":{"type":"string","description":"Optional session ID used to disambiguate overlapping sessions."},"clockOffset":{"type":"number","description":"Optional transcript alignment adjustment in seconds. Defaults to 0."}},"required":[]})json", ToolRoute::stopRecording,
                         BridgeWait::lengthy},
                        {"vexelo_bind_viewport",
                         "Bind browser CSS coordinates to the active recording before marking "
                         "beats with points or regions.",
                         R"json({"properties":{"innerWidth":{"type":"number","description":"Browser viewport width in CSS pixels."},"innerHeight":{"type":"number","description":"Browser viewport height in CSS pixels."},"offsetX":{"type":"number","description":"Horizontal CSS-pixel offset from the captured window to the viewport."},"offsetY":{"type":"number","description":"Vertical CSS-pixel offset from the captured window to the viewport."},"devicePixelRatio":{"type":"number","description":"Browser devicePixelRatio."},"windowFrame":{"type":"object","properties":{"x":{"type":"number","description":"Window's horizontal offset from the capture region's left edge, in region points."},"y":{"type":"number","description":"Window's vertical offset from the capture region's top edge, in region points."},"width":{"type":"number","description":"Captured window width in region points."},"height":{"type":"number","description":"Captured window height in region points."}},"required":["x","y","width","height"],"additionalProperties":false,"description":"Optional captured-window frame in recording-region points, with a top-left origin relative to the active capture region. Required when browser CSS coordinates belong to a window inside a larger region capture."}},"required":["innerWidth","innerHeight","offsetX","offsetY","devicePixelRatio"]})json", ToolRoute::bridge,
                         BridgeWait::standard},
                        {"vexelo_mark_beat",
                         "Declare an editorial beat immediately before the agent performs its "
                         "browser action.",
                         R"json({"properties":{"label":{"type":"string","description":"Short chapter and editorial label."},"scriptBeatId":{"type":"string","description":"Optional ID of the corresponding beat in demo.script.json."},"targetDurationSeconds":{"type":"number","description":"Optional final timeline duration target for this beat. Vexelo restores short beats with a frame hold after pacing and warns when visible action exceeds the target."},"detail":{"type":"string","description":"Optional detail for the beat."},"space":{"type":"string","enum":["viewport","region"],"description":"Coordinate space for point and region. Defaults to viewport. Use region for coordinates already expressed in recording-region points."},"point":{"type":"object","additionalProperties":true,"description":"Optional target point {x, y}. Values are viewport CSS pixels when space is viewport, or recording-region points with a top-left origin when space is region."},"region":{"type":"object","additionalProperties":true,"description":"Optional target rectangle {x, y, width, height}. Values are viewport CSS pixels when space is viewport, or recording-region points with a top-left origin when space is region."},"cursorKind":{"type":"string","description":"Optional synthetic cursor raw value, such as pointing_hand or ibeam."},"action":{"type":"string","description":"Optional action semantic. Use hover to suppress a click pulse; other values create one."}},"required":["label"]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_undo", "Undo the latest undoable edit on a Vexelo target.",
                         R"json({"properties":{"target":"$target"},"required":["target"]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_redo", "Redo the latest redoable edit on a Vexelo target.",
                         R"json({"properties":{"target":"$target"},"required":["target"]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_save_project",
                         "Persist the target timeline.session.json through Vexelo's normal "
                         "persistence path.",
                         R"json({"properties":{"target":"$target"},"required":["target"]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_transcribe",
                         "Run subtitle transcription on a Vexelo target and update subtitle "
                         "segments/transcript words.",
                         R"json({"properties":{"target":"$target","useCache":{"type":"boolean","description":"Reuse cached transcription if valid. Defaults to true."}},"required":["target"]})json",
                         ToolRoute::analysis, BridgeWait::lengthy},
                        {"vexelo_run_redaction_ocr",
                         "Run OCR credential redaction analysis on a Vexelo target.",
                         R"json({"properties":{"target":"$target"},"required":["target"]})json",
                         ToolRoute::analysis, BridgeWait::lengthy},
                        {"vexelo_run_smart_trim",
                         "Run smart-trim analysis and update reviewable auto-edit suggestions.",
                         R"json({"properties":{"target":"$target","windowSize":{"type":"number","description":"Optional analysis window size in seconds. Defaults to 2.0."}},"required":["target"]})json",
                         ToolRoute::bridge, BridgeWait::lengthy},
                        {"vexelo_run_filler_analysis",
                         "Generate filler-word cut suggestions from transcript words.",
                         R"json({"properties":{"target":"$target"},"required":["target"]})json",
                         ToolRoute::bridge, BridgeWait::lengthy},
                        {"vexelo_run_agent_pacing",
                         "Generate reviewable speed-up suggestions from imported agent tool spans.",
                         R"json({"properties":{"target":"$target"},"required":["target"]})json",
                         ToolRoute::bridge, BridgeWait::lengthy},
                        {"vexelo_apply_agent_pacing",
                         "Generate and apply all pacing suggestions for the agent's tool spans "
                         "(window actions, direct browser and editor actions, imported tool "
                         "uses), then save the project.",
                         R"json({"properties":{"target":"$target"},"required":["target"]})json",
                         ToolRoute::bridge, BridgeWait::lengthy},
                        {"vexelo_ingest_agent_session",
                         "Import a coding agent's JSONL session transcript (the Claude Code "
                         "format) into a Vexelo project as agent-session metadata.",
                         R"json({"properties":{"target":"$target","transcriptPath":{"type":"string","description":"Optional absolute path to a session JSONL transcript in the Claude Code format."},"sessionId":{"type":"string","description":"Optional session ID used to select a discovered transcript."},"clockOffset":{"type":"number","description":"Optional adjustment in seconds. Defaults to 0."}},"required":["target"]})json",
                         ToolRoute::ingestAgentSession, BridgeWait::lengthy},
                        {"vexelo_import_asset",
                         "Import an image or audio asset into the target package and optionally "
                         "place it on the canvas or audio timeline.",
                         R"json({"properties":{"target":"$target","path":{"type":"string","description":"Path to a local image or audio file to import."},"placeOnCanvas":{"type":"boolean","description":"Place an image on the canvas or audio on the dub track at the playhead. Defaults to true."}},"required":["target","path"]})json",
                         ToolRoute::bridge, BridgeWait::lengthy},
                        {"vexelo_save_demo_script",
                         "Persist the agent-driven demo script as demo.script.json inside the "
                         "target package.",
                         R"json({"properties":{"target":"$target","script":{"type":"object","additionalProperties":true,"description":"Demo script schema v2 with title, target, beats containing required estimatedDurationSeconds, and optional export settings."}},"required":["target","script"]})json",
                         ToolRoute::bridge, BridgeWait::standard},
                        {"vexelo_get_frame_snapshot",
                         "Render one fully composited timeline frame to PNG at a timestamp, "
                         "including current edits, zooms, annotations, spotlights, overlays, "
                         "backgrounds, cursor styling, redactions, and subtitles. Use this after "
                         "applying an edit plan to verify visual output without exporting the "
                         "video.",
                         R"json({"properties":{"target":"$target","time":{"type":"number","description":"Timeline timestamp in seconds."},"outputPath":{"type":"string","description":"Destination image file path."},"overwrite":{"type":"boolean","description":"Allow replacing an existing image. Defaults to false."}},"required":["target","time","outputPath"]})json",
                         ToolRoute::frameSnapshot, BridgeWait::lengthy},
                        {"vexelo_export_project",
                         "Export a target to an explicit output path. The MCP stages the render "
                         "inside Vexelo's sandbox and delivers the completed video plus requested "
                         "chapter and subtitle sidecars to the destination. Its warnings say "
                         "when the output's name does not match the movie's container.",
                         R"json({"properties":{"target":"$target","outputPath":{"type":"string","description":"Destination file path."},"settings":"$exportSettings","overwrite":{"type":"boolean","description":"Allow replacing an existing output file."}},"required":["target","outputPath"]})json",
                         ToolRoute::exportProject, BridgeWait::lengthy},
                    });
// clang-format on

static_assert(catalogue.size() == 63);

// The export settings of vexelo_export_project: the keys of the plan's export settings, each
// optional, since a key left out keeps the project's current setting.
constexpr std::string_view exportSettingsSchemaText = R"json({
  "type": "object",
  "properties": {
    "container": {"type": "string", "enum": ["mov", "mp4"],
      "description": "Movie container. Left out, the output's extension names it (.mov, or .mp4 and .m4v), else the project's stays."},
    "codec": {"type": "string", "enum": ["h264", "hevc"], "description": "Video codec."},
    "fps": {"type": "integer", "enum": [24, 30, 60], "description": "Frames per second."},
    "quality": {"type": "string", "enum": ["low", "medium", "high"], "description": "Encoding quality."},
    "resolutionPreset": {"type": "string",
      "enum": ["source", "aspect720p", "aspect1080p", "aspect1440p", "aspect2160p", "fixed1920x1080",
               "fixed1280x720", "fixed1080x1920", "fixed720x1280", "fixed1440x1080", "fixed1080x1080",
               "custom"],
      "description": "Output size: the recording's own, a height at the output aspect, a fixed size, or custom (customWidth x customHeight)."},
    "customWidth": {"type": "integer", "description": "Output width in pixels for the custom preset."},
    "customHeight": {"type": "integer", "description": "Output height in pixels for the custom preset."},
    "burnsInSubtitles": {"type": "boolean", "description": "Draw the subtitles into the picture."},
    "writesSubtitleSidecar": {"type": "boolean", "description": "Write an SRT subtitle file beside the movie."}
  },
  "required": [],
  "additionalProperties": false,
  "description": "Optional export settings, the keys of the project summary's exportSettings. Every key left out keeps the project's current export setting."
})json";

// Stands in for every "$target" in the table, so a change of wording here reaches all tools that
// take a target. It demands text and nothing more: which of the three forms was given, and whether
// it names anything that exists, is not settled by this schema, and even an empty text satisfies
// it.
JSONValue targetSchema() {
    return JSONValue(JSONValue::Object{
        {"type", JSONValue("string")},
        {"description",
         JSONValue("Open window target ID, disk session target ID, or .vexelo package path.")}});
}

// Builds a schema fragment that tests only for the presence of keys: {"width", "height"} gives
// {"required": ["width", "height"]}. It has no "type" and says nothing about the values, so it can
// be combined with other rules. Placed under "not" it turns round, with one trap: "not" over two
// names refuses only a value that has both, and still accepts one that has either alone. To forbid
// each of several keys, put one fragment per key under "anyOf" inside the "not".
JSONValue requiredNames(std::initializer_list<const char*> names) {
    JSONValue::Array list;
    // Each name becomes a JSON text of its own. The order has no effect on validation, which sorts
    // the missing names before it reports them.
    for (const char* name : names) list.emplace_back(name);
    return JSONValue(JSONValue::Object{{"required", JSONValue(std::move(list))}});
}

// The two alternatives of a "oneOf" for tools that find a window by its ID or by its process.
// Since exactly one must match, {"windowID"} passes with one match, both keys together fail with
// two, and an object with neither fails with none. "windowTitle" plays no part in the choice, so a
// title alone does not name a window.
JSONValue windowChoice() {
    // Only the presence of the key counts here: a "windowID" with an empty text still selects the
    // first alternative. What the values may be is left to the entries under "properties".
    // Swapping the two alternatives would change nothing, as matches are counted and not ranked.
    return JSONValue(
        JSONValue::Array{requiredNames({"windowID"}), requiredNames({"owningApplicationPID"})});
}

// A slot names its window one way; the size is given one way; frontSlot only with "swap".
void addStageLayoutConstraints(JSONValue::Object& schema) {
    // Bound by reference so that the assignment below changes the schema in place and not a copy.
    // The path properties, slots, items must exist in the entry's text, each an object, because
    // the pointers are dereferenced untested; renaming "slots" in the table means renaming it
    // here. The rule is put on the items, so it is judged for each slot separately: one slot may
    // use "windowID" and the other "owningApplicationPID".
    auto& slots = (*schema["properties"].asObject())["slots"];
    (*(*slots.asObject())["items"].asObject())["oneOf"] = windowChoice();

    // The first way to give the size: "preset" present, and neither "width" nor "height". The
    // "anyOf" inside the "not" is what forbids each of them alone. With a single fragment
    // requiring both names, {"preset", "width"} would slip through, because "not" would then
    // refuse only the full pair.
    JSONValue presetAlone = requiredNames({"preset"});
    (*presetAlone.asObject())["not"] = JSONValue(JSONValue::Object{
        {"anyOf",
         JSONValue(JSONValue::Array{requiredNames({"width"}), requiredNames({"height"})})}});
    // The second way to give the size: both numbers and no "preset". Together with the first this
    // settles each case: {"preset"} matches one alternative and {"width", "height"} matches the
    // other, while {"width"} alone, all three keys, or none of them match neither and are refused.
    // A plain requirement of one name under "not" is enough here, since there is only one key to
    // forbid.
    JSONValue widthAndHeight = requiredNames({"width", "height"});
    (*widthAndHeight.asObject())["not"] = requiredNames({"preset"});

    // Wraps a constraint so that it applies to the value of "layout". A rule under "properties" is
    // checked only when the key is present, so a call without "layout" satisfies whatever is
    // wrapped here. The key itself is demanded by the "required" list in the entry's text, and
    // that is checked after the combinators.
    auto layoutIs = [](JSONValue constraint) {
        return JSONValue(JSONValue::Object{
            {"properties", JSONValue(JSONValue::Object{{"layout", std::move(constraint)}})}});
    };
    // Matches "swap" with or without "frontSlot", because the key is not mentioned. That
    // "frontSlot" must be 0 or 1 comes from its own entry under "properties".
    JSONValue swap = layoutIs(JSONValue(JSONValue::Object{{"const", JSONValue("swap")}}));
    // Matches either split, provided "frontSlot" is absent. For {"layout": "splitVertical",
    // "frontSlot": 1} the swap shape fails on its constant and this one on its "not", so nothing
    // matches and the call is refused. When "layout" is given, the two shapes cannot both match.
    // When it is left out and there is no "frontSlot", both do, and the caller hears of the shape
    // instead of the missing field.
    JSONValue split = layoutIs(JSONValue(JSONValue::Object{
        {"enum",
         JSONValue(JSONValue::Array{JSONValue("splitHorizontal"), JSONValue("splitVertical")})}}));
    (*split.asObject())["not"] = requiredNames({"frontSlot"});

    // A schema object has room for only one "oneOf" key, and there are two independent choices, so
    // each gets an object of its own and "allOf" demands both. Merging the four alternatives into
    // one "oneOf" would break the rule: a correct call matches one size and one layout, which
    // makes two. For example, "swap" with "width", "height" and "frontSlot" 0 matches the second
    // size and the first layout and passes. Both choices fail with the same message at the same
    // path, so the text does not tell which of them was broken.
    schema["allOf"] = JSONValue(JSONValue::Array{
        JSONValue(
            JSONValue::Object{{"oneOf", JSONValue(JSONValue::Array{presetAlone, widthAndHeight})}}),
        JSONValue(JSONValue::Object{{"oneOf", JSONValue(JSONValue::Array{swap, split})}})});
}

// Replaces placeholders in place, at any depth of nested objects: {"target": "$target"} becomes
// {"target": {"type": "string", ...}}. Only a text equal to the whole placeholder is replaced, so
// a description that merely contains "$target" stays as it is. The key does not matter, which
// means that any member whose value is exactly such a text is exchanged. A new placeholder needs a
// branch here, or its text would go out as the property's schema.
void substituteShared(JSONValue& value, const std::filesystem::path& editPlanContract) {
    // The pointer refers into the value that the branches below overwrite. After an assignment it
    // must not be read again, which is why the comparisons form one chain and the function returns
    // straight after it.
    if (const std::string* text = value.asString()) {
        // The plan schema is fetched anew for each "$plan", so a contract replaced on disk shows
        // up the next time a schema is built. The export settings are likewise parsed from their
        // text on each use; they are kept apart from the table because of their length, not
        // because they are shared by several entries.
        if (*text == "$target")
            value = targetSchema();
        else if (*text == "$plan")
            value = editPlanSchema(editPlanContract);
        else if (*text == "$exportSettings")
            value = JSONValue::parse(exportSettingsSchemaText);
        // Ends the work for ordinary texts too, such as the "string" of a "type". It also means
        // that an inserted schema is not searched in turn: a "$target" inside a plan schema or the
        // export settings would stay plain text.
        return;
    }
    // Only objects are entered. Numbers, booleans and null have nothing to replace, and arrays are
    // left alone, so a placeholder put inside an "enum" or "required" list, or in a list of
    // alternatives, would not be found.
    if (auto* members = value.asObject())
        for (auto& [key, member] : *members) substituteShared(member, editPlanContract);
}

// Copies the names into owned strings. The transparent comparison lets a caller look up a
// string_view or a literal without building a std::string first. A name listed twice is kept once.
std::set<std::string, std::less<>> nameSet(std::initializer_list<const char*> names) {
    return std::set<std::string, std::less<>>(names.begin(), names.end());
}

}  // namespace

// Guidance in plain text on the order in which the tools are meant to be called. It mentions tools
// and arguments by name, and nothing ties those to the table: when a tool, "dryRun" or
// "undoStepCount" is renamed, this text has to be changed by hand. The view refers to a string
// literal, so it stays valid for as long as the program runs.
std::string_view serverInstructions() {
    // Neighbouring literals are joined by the compiler with nothing between them. The space at the
    // end of a piece therefore separates two words, and each "\n" ends a list item; dropping
    // either one runs the text together.
    return "Vexelo records screen demos and edits them as timelines.\n"
           "- Recording: vexelo_list_capture_sources, vexelo_configure_recording, then "
           "vexelo_start_recording. A recording starts paused and captures nothing until "
           "vexelo_begin_window_action (closed by vexelo_end_window_action), a recorded browser "
           "or editor tool, or vexelo_resume_recording runs; after each action capture pauses "
           "again. The start takes a moment: an action that finds no recording yet may be "
           "called again. vexelo_stop_recording opens the finished recording as a project.\n"
           "- Editing: every ID an edit plan or tool takes comes from vexelo_get_timeline of the "
           "target. Read vexelo_describe_operations before writing a plan, check it with "
           "vexelo_preview_edit_plan, then apply it with vexelo_apply_edit_plan and dryRun "
           "false; items a plan adds get their IDs when it is applied.\n"
           "- Undo: vexelo_undo takes back one undo step; an applied plan's answer says how "
           "many it made (undoStepCount, which can differ from operationCount).\n"
           "- Output: vexelo_get_frame_snapshot renders one frame to check an edit; "
           "vexelo_export_project writes the movie, and its settings keep every key left out.";
}

// Hands out a view of the constant table, without copying. The table has static storage, so the
// span and pointers to its entries stay valid throughout the program. The entries come in the
// order of the table, the same order in which toolDefinitions lists them.
std::span<const ToolCatalogueEntry> toolCatalogue() {
    return catalogue;
}

// Looks a tool up by its exact name, case included. The result points into the constant table: it
// needs no release, and it may be kept. It is null for a name the table does not have, and callers
// must test for that before they use the entry.
const ToolCatalogueEntry* findCatalogueTool(std::string_view name) {
    // The loop variable has to be a reference, since its address is what gets returned; the
    // address of a copy would be dead as soon as the function ends. A straight scan over 63
    // entries needs no index that would have to be kept in step with the table. Were a name to
    // appear twice, the first entry would win.
    for (const auto& entry : catalogue)
        if (entry.name == name) return &entry;
    // Reached only when no entry has the name, an empty name included.
    return nullptr;
}

// Builds the complete input schema of one tool: parse the entry's text, fill in the shared parts,
// wrap the result, then add rules for the two tools that need them. The entry's text must be a
// JSON object with "properties" and "required". Nothing is cached here, so each call returns a
// fresh value that the caller may change freely, and each call for a tool with a plan looks at the
// contract again.
JSONValue toolInputSchema(const ToolCatalogueEntry& entry,
                          const std::filesystem::path& editPlanContract) {
    // A local copy, so the placeholders in the constant table survive and can be filled in again
    // by the next call.
    JSONValue parsed = JSONValue::parse(entry.schemaText);
    // A reference into the parsed object, not a copy: the substitution works on it directly, and
    // the wrapped schema below takes its properties from it.
    auto& properties = (*parsed.asObject())["properties"];
    // This has to come before the schema is put together, because the properties are copied into
    // it. Done afterwards, it would change only the parsed original, and the finished schema would
    // still carry "$target" and "$plan" as bare texts.
    substituteShared(properties, editPlanContract);
    // Just two members are taken from the entry's text; anything else written at its top level
    // would be dropped without notice. The false "additionalProperties" applies to the arguments
    // themselves, so a misspelt argument is reported as an unknown field and not ignored. It does
    // not reach into nested objects, which state their own rule in the text: the edits of
    // vexelo_ide_apply_edit refuse extra keys, while the "point" of vexelo_mark_beat allows them.
    JSONValue::Object schema{{"type", JSONValue("object")},
                             {"properties", properties},
                             {"required", (*parsed.asObject())["required"]},
                             {"additionalProperties", JSONValue(false)}};
    // These rules span several arguments and belong beside "properties", where the entry's text
    // has no say, so they are added in code. The call must follow the assembly of the schema,
    // since it reaches into the finished "properties". The comparison uses the literal name: if
    // the tool is renamed in the table only, its schema silently loses these rules.
    if (entry.name == "vexelo_stage_layout") addStageLayoutConstraints(schema);
    // One choice suffices here, so "oneOf" can stand directly on the schema without an "allOf"
    // around it. "expectedFrame" stays required through the entry's own list. A call that gives
    // the frame but no window matches neither alternative and is refused, and so is one that gives
    // both "windowID" and "owningApplicationPID".
    if (entry.name == "vexelo_activate_window") schema["oneOf"] = windowChoice();
    return JSONValue(std::move(schema));
}

// Produces the full list of tools, one object with name, description and input schema for each
// entry, in table order. Everything is built again on every call, so a changed contract file takes
// effect with the next one. The preview and apply tools each ask for the plan schema on their own,
// which means that the contract is read twice per list.
std::vector<JSONValue> toolDefinitions(const std::filesystem::path& editPlanContract) {
    std::vector<JSONValue> definitions;
    // The final size is known, so the vector is allocated once and the definitions, some of them
    // large, are not moved about while it grows.
    definitions.reserve(catalogue.size());
    // The name and description are views into the table and are turned into strings first, so that
    // each definition owns its texts. A new table entry appears in the list without any change
    // here; only the count asserted below the table has to follow.
    for (const auto& entry : catalogue)
        definitions.emplace_back(
            JSONValue::Object{{"name", JSONValue(std::string(entry.name))},
                              {"description", JSONValue(std::string(entry.description))},
                              {"inputSchema", toolInputSchema(entry, editPlanContract)}});
    return definitions;
}

// The names of all ten tools that the table routes to the browser. The set is not derived from the
// routes, and the assertion on the table's size does not compare the two, so a new browser tool
// has to be added here as well. The order of the names has no meaning, since they end up sorted in
// the set.
const std::set<std::string, std::less<>>& browserToolNames() {
    // Built on the first call and shared by all later ones. Initialisation of a local static is
    // thread-safe, so the first calls may come from several threads at once, and as the set is
    // constant, reading it needs no lock.
    static const auto names =
        nameSet({"vexelo_browser_launch", "vexelo_browser_status", "vexelo_browser_snapshot",
                 "vexelo_browser_navigate", "vexelo_browser_click", "vexelo_browser_type",
                 "vexelo_browser_select_text", "vexelo_browser_scroll", "vexelo_browser_wait",
                 "vexelo_browser_close"});
    // Returned by reference, so callers share one set and need not copy it to keep it.
    return names;
}

// A subset of browserToolNames with six of its ten names: those that act on the page or wait for
// it. Launch, status, snapshot and close are absent. A new browser tool may therefore belong in
// the other set only, and a name added here should be in both, or a caller that checks one set
// after the other will get conflicting answers.
const std::set<std::string, std::less<>>& recordedBrowserInteractionTools() {
    // "vexelo_browser_wait" is listed although it sends no input to the page; it counts as an
    // interaction here just as a click does. As with the other sets, the names are built once and
    // must match the table letter for letter, since a misspelt one would simply never be found.
    static const auto names =
        nameSet({"vexelo_browser_navigate", "vexelo_browser_wait", "vexelo_browser_click",
                 "vexelo_browser_type", "vexelo_browser_select_text", "vexelo_browser_scroll"});
    return names;
}

// The editor's counterpart of the browser set: twelve of the fourteen tools routed to the IDE. The
// two left out, vexelo_ide_status and vexelo_ide_snapshot, only report and change nothing in the
// editor. There is no set of all IDE tools here, so a name missing from this one may still be an
// IDE tool; the route in its table entry tells.
const std::set<std::string, std::less<>>& recordedIDEInteractionTools() {
    // Saving a file and running a command are included beside the tools that move or mark
    // something in the editor, so membership does not promise a visible change. A new editor tool
    // is not picked up from the table and has to be entered here if it is to count as an
    // interaction.
    static const auto names = nameSet(
        {"vexelo_ide_open_file", "vexelo_ide_switch_tab", "vexelo_ide_close_tab",
         "vexelo_ide_select_lines", "vexelo_ide_highlight_lines", "vexelo_ide_clear_highlights",
         "vexelo_ide_reveal_lines", "vexelo_ide_scroll", "vexelo_ide_insert_text",
         "vexelo_ide_apply_edit", "vexelo_ide_save_file", "vexelo_ide_run_command"});
    return names;
}

}  // namespace vexelo
