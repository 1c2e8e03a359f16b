// The whole road of a coding agent: VexelMCP as the reference client's stdio server against a
// running Vexelo on a private X server with a window manager and a private PulseAudio. The agent
// records a window of another program, has the recording processed, previews and applies an edit
// plan, undoes it, exports the project and the movie is read back with ffprobe. At the end a
// termination signal ends Vexelo the way its Quit command does.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { machine, tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { ElicitRequestSchema } from '@modelcontextprotocol/sdk/types.js';

const run = promisify(execFile);
const program = process.env.VEXELMCP_PROGRAM;
const application = process.env.VEXELO_PROGRAM;
const testWindow = process.env.VEXELO_ROAD_WINDOW;
assert.ok(program && application && testWindow,
  'VEXELMCP_PROGRAM, VEXELO_PROGRAM and VEXELO_ROAD_WINDOW must be set');

const windowTitle = 'Road Demo Window';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until it gives something other than undefined; the limit is generous because a
// loaded machine is slow, and what was last seen goes into the failure. A process that ended
// ends the wait at once.
async function waitFor(what, probe, { timeout = 30000, every = 100 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch (error) {
      if (error.ended) throw error;
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message ?? last}` : ''}`);
    await sleep(every);
  }
}

function ended(name, child, more = '') {
  const how = child.signalCode ? `on ${child.signalCode}` : `with status ${child.exitCode}`;
  return Object.assign(new Error(`${name} ended ${how}: ${child.log}${more}`), { ended: true });
}

const started = [];
function startProcess(command, args, options = {}) {
  const child = spawn(command, args, { stdio: ['ignore', 'ignore', 'pipe'], ...options });
  child.log = '';
  child.stderr?.on('data', (chunk) => { child.log = (child.log + chunk).slice(-20000); });
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  // A program that cannot be started counts as one that ended at once.
  child.on('error', (error) => { child.log += String(error); child.exitCode ??= -1; });
  started.push(child);
  return child;
}

async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null || child.pid === undefined) return;
  child.kill('SIGTERM');
  const finished = await Promise.race([child.exited, sleep(5000).then(() => null)]);
  if (!finished) {
    child.kill('SIGKILL');
    await child.exited;
  }
}

let root;
let home;
let display;
let pulseSocket;
let vexelo;
let windowID;

function accepts(socketPath) {
  return new Promise((resolve) => {
    const socket = connect(socketPath);
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

// Xvfb chooses a free display itself and names it on the descriptor it is given. It does not
// reset when its last client leaves: a probe that came and went before openbox had connected
// took openbox's half-made connection down with the reset (openbox then ends with status 1).
let xServer;
async function startXServer() {
  const xvfb = xServer = startProcess('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let number = '';
  xvfb.stdio[3]?.on('data', (chunk) => { number += chunk; });
  await waitFor('Xvfb to name its display', () => {
    if (xvfb.exitCode !== null) throw ended('Xvfb', xvfb);
    return number.includes('\n') || undefined;
  });
  return `:${number.trim()}`;
}

function desktopEnvironment(extra = {}) {
  const environment = {};
  // Nothing of the caller's desktop may leak in: every folder comes from the private HOME.
  for (const [key, value] of Object.entries(process.env))
    if (!/^(XDG_|DBUS_|PULSE_|WAYLAND_|QT_|DISPLAY$|HOME$)/.test(key)) environment[key] = value;
  return { ...environment, HOME: home, DISPLAY: display, XDG_RUNTIME_DIR: join(root, 'runtime'),
    PULSE_SERVER: `unix:${pulseSocket}`, ...extra };
}

async function startPulseAudio() {
  const folder = join(root, 'pulse');
  mkdirSync(join(folder, 'runtime'), { recursive: true, mode: 0o700 });
  pulseSocket = join(folder, 'native');
  writeFileSync(join(folder, 'server.pa'), [
    `load-module module-native-protocol-unix auth-anonymous=1 socket=${pulseSocket}`,
    'load-module module-null-sink sink_name=road_null',
    'load-module module-sine-source source_name=road_sine frequency=440 rate=48000',
    'set-default-source road_sine',
    '',
  ].join('\n'));
  // It joins no session bus (none named, no display to start one for): on the desktop's, its
  // sound server holds the name this one asks for, and this one would end at once.
  const environment = {};
  for (const [key, value] of Object.entries(process.env))
    if (!/^(DBUS_|DISPLAY$)/.test(key)) environment[key] = value;
  const pulse = startProcess('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--system=false',
    '-F', join(folder, 'server.pa'), '--log-target=stderr'],
  { env: { ...environment, HOME: folder, PULSE_RUNTIME_PATH: join(folder, 'runtime'), XDG_RUNTIME_DIR: join(folder, 'runtime') } });
  await waitFor('PulseAudio to accept', async () => {
    if (pulse.exitCode !== null) throw ended('pulseaudio', pulse);
    return (await accepts(pulseSocket)) || undefined;
  });
}

const endpointFile = () => join(home, '.local', 'share', 'Vexelo', 'AgentAPI', 'agent-bridge.json');
const endpointToken = () => {
  try {
    return JSON.parse(readFileSync(endpointFile(), 'utf8')).token;
  } catch {
    return undefined;
  }
};

// Vexelo as a user starts it; it is ready once it has published a launch token of its own (a
// killed launch leaves its file behind).
async function launchVexelo() {
  const earlier = endpointToken();
  vexelo = startProcess(application, [], { env: desktopEnvironment({ QT_QPA_PLATFORM: 'xcb' }) });
  await waitFor('the agent bridge endpoint file', () => {
    if (vexelo.exitCode !== null) throw ended('Vexelo', vexelo);
    const token = endpointToken();
    return (token && token !== earlier) || undefined;
  }, { timeout: 60000 });
}

before(async () => {
  root = mkdtempSync(join(tmpdir(), 'vexelo-road-'));
  chmodSync(root, 0o700);
  home = join(root, 'home');
  mkdirSync(home, { mode: 0o700 });
  mkdirSync(join(root, 'runtime'), { mode: 0o700 });

  display = await startXServer();
  const openbox = startProcess('openbox', [], { env: { ...process.env, DISPLAY: display, HOME: home } });
  await waitFor('the window manager', async () => {
    // openbox turns a hang-up into status 1, as it does the loss of its X server: say which.
    if (openbox.exitCode !== null || openbox.signalCode !== null)
      throw ended('openbox', openbox, xServer.exitCode !== null || xServer.signalCode !== null
        ? ` (its X server had ended first: ${ended('Xvfb', xServer).message})` : ' (its X server still runs)');
    const { stdout } = await run('xprop', ['-display', display, '-root', '_NET_SUPPORTED']);
    return stdout.includes('_NET_ACTIVE_WINDOW') || undefined;
  });
  await startPulseAudio();

  // What a run killed in the middle of an export left behind; this launch clears it away.
  const killedRun = join(home, '.cache', 'com.kelvar.Vexelo', 'tmp', 'vexelo-agent-killed');
  mkdirSync(join(killedRun, 'vexelo-export-1'), { recursive: true, mode: 0o700 });
  chmodSync(killedRun, 0o700);
  writeFileSync(join(killedRun, '.run.lock'), '');
  writeFileSync(join(killedRun, 'vexelo-export-1', 'Demo.mp4'), 'half a movie');

  await launchVexelo();

  windowID = await openTestWindow(windowTitle);
});

// A window of another program to record; its X id.
async function openTestWindow(title) {
  const window = startProcess(testWindow, [title, '640', '400'],
    { env: desktopEnvironment({ QT_QPA_PLATFORM: 'xcb' }), stdio: ['ignore', 'pipe', 'pipe'] });
  let printed = '';
  window.stdout.on('data', (chunk) => { printed += chunk; });
  return waitFor('the test window', () => {
    if (window.exitCode !== null) throw ended('the test window', window);
    return printed.includes('\n') ? printed.trim() : undefined;
  });
}

after(async () => {
  for (const child of started.reverse()) await stopProcess(child);
  if (root) rmSync(root, { recursive: true, force: true });
});

// VexelMCP started the way MCP clients start it; `unparsed` gathers every line of its output that
// was no protocol message.
async function connectedClient(answerForm) {
  const transport = new StdioClientTransport({
    command: program,
    args: [],
    // What MCP clients pass a stdio server, and nothing else.
    env: {
      HOME: home,
      LOGNAME: process.env.LOGNAME ?? 'user',
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      SHELL: process.env.SHELL ?? '/bin/sh',
      TERM: process.env.TERM ?? 'dumb',
      USER: process.env.USER ?? 'user',
    },
    stderr: 'pipe',
  });
  const unparsed = [];
  const client = new Client({ name: 'vexelo-road', version: '1.0.0' }, { capabilities: { elicitation: {} } });
  client.setRequestHandler(ElicitRequestSchema, (request) => answerForm(request.params));
  transport.onerror = (error) => unparsed.push(String(error));
  let log = '';
  transport.stderr.on('data', (chunk) => { log = (log + chunk).slice(-20000); });
  await client.connect(transport);
  return { client, unparsed, log: () => log };
}

function resultOf(answer, what) {
  assert.equal(answer.isError, undefined, `${what}: ${answer.content?.[0]?.text}`);
  assert.equal(answer.content.length, 1, what);
  assert.equal(answer.content[0].type, 'text', what);
  return JSON.parse(answer.content[0].text);
}

async function call(client, name, args = {}) {
  return resultOf(await client.callTool({ name, arguments: args }, undefined, { timeout: 120000 }), name);
}

// The answers of the settings forms: the test window, 30 frames a second, the microphone of the
// private server, no camera; each form's fields are the form's own defaults otherwise.
function settingsAnswers(forms) {
  return (params) => {
    const { message, requestedSchema } = params;
    forms.push({ message, fields: Object.keys(requestedSchema.properties).sort() });
    const content = {};
    for (const [name, field] of Object.entries(requestedSchema.properties)) content[name] = field.default;
    if ('source' in content) {
      const option = requestedSchema.properties.source.enum.find((o) => o.startsWith(`window:${windowID} |`));
      assert.ok(option, `the test window is offered: ${requestedSchema.properties.source.enum.join('; ')}`);
      content.source = option;
      content.frameRate = 30;
      content.countdownEnabled = false;
    }
    if ('includesMicrophone' in content) {
      content.includesMicrophone = true;
      content.includesWebcam = false;
    }
    if ('microphoneDevice' in content) {
      const option = requestedSchema.properties.microphoneDevice.enum.find((o) => o.startsWith('road_sine |'));
      content.microphoneDevice = option ?? content.microphoneDevice;
    }
    return { action: 'accept', content };
  };
}

// The mean colour of one frame of a movie, and a digest of every frame.
async function meanColour(movie, seconds) {
  const { stdout } = await run('ffmpeg', ['-v', 'error', '-ss', String(seconds), '-i', movie, '-frames:v', '1',
    '-vf', 'scale=1:1:flags=area', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { encoding: 'buffer' });
  return [...stdout.subarray(0, 3)];
}

async function frameDigests(movie) {
  const { stdout } = await run('ffmpeg', ['-v', 'error', '-i', movie, '-map', '0:v', '-f', 'framemd5', '-']);
  return stdout.split('\n').filter((line) => line && !line.startsWith('#')).map((line) => line.split(',').pop().trim());
}

// The loudest sample of a movie's sound, in dB below full scale.
async function peakVolume(movie) {
  const { stderr } = await run('ffmpeg', ['-hide_banner', '-i', movie, '-map', '0:a', '-af', 'volumedetect', '-f', 'null', '-']);
  return Number(/max_volume: (-?[\d.]+) dB/.exec(stderr)[1]);
}

const sessionID = '0d5c2a57-3f8e-4b8e-9a51-6a1f4f0c2b19';

function writeTranscript(askedAt, toolAt, answeredAt) {
  const folder = join(home, '.claude', 'projects', '-work-road');
  mkdirSync(folder, { recursive: true });
  const lines = [
    { type: 'user', timestamp: askedAt, uuid: 'u-1', sessionId: sessionID, cwd: '/work/road', promptSource: 'typed',
      message: { role: 'user', content: 'Record a demo of the road window' } },
    { type: 'assistant', timestamp: toolAt, uuid: 'a-1', parentUuid: 'u-1', sessionId: sessionID,
      message: { role: 'assistant', content: [{ type: 'tool_use', id: 'toolu-1', name: 'Bash', input: {} }],
        usage: { input_tokens: 120, output_tokens: 30 } } },
    { type: 'user', timestamp: answeredAt, uuid: 'u-2', parentUuid: 'a-1', sessionId: sessionID,
      toolUseResult: { stdout: 'done', stderr: '' },
      message: { role: 'user', content: [{ type: 'tool_result', tool_use_id: 'toolu-1', content: 'done' }] } },
  ];
  writeFileSync(join(folder, `${sessionID}.jsonl`), lines.map((line) => JSON.stringify(line)).join('\n') + '\n');
}

const chapterTitles = (timeline) => timeline.chapters.map((c) => c.title);

// What a failed check of the recorded project had to go on: the window's chapters and what the
// package holds of the session and the saved edits.
function packageState(packagePath, timeline) {
  const read = (name) => {
    try {
      return JSON.parse(readFileSync(join(packagePath, name), 'utf8'));
    } catch (error) {
      return String(error);
    }
  };
  const session = read('agent-session.json');
  const saved = read('timeline.session.json');
  return JSON.stringify({
    windowChapters: timeline.chapters.map((c) => [c.title, c.start, c.id]),
    sessionEvents: (session.events ?? []).map((e) => [e.kind, e.label, e.t, e.endT, e.id]),
    savedChapters: (saved.chapters ?? []).map((c) => [c.title, c.start, c.id]),
    savedClips: (saved.trackClips ?? []).map((c) => [c.trackID, c.start, c.end, c.sourceStart, c.sourceEnd]),
    job: read('post-recording.json'),
  }, null, 1);
}
const stagingFolder = () => join(home, '.cache', 'com.kelvar.Vexelo', 'tmp');

// What the road leaves for the end of the application: its project's window.
const road = {};

test('an agent records a window, edits, undoes and exports through VexelMCP', { timeout: 170000 }, async () => {
  const forms = [];
  const { client, unparsed, log } = await connectedClient(settingsAnswers(forms));
  try {
    const { tools } = await client.listTools();
    assert.equal(tools.length, 63);
    // The token is the user's alone.
    assert.equal(statSync(endpointFile()).mode & 0o777, 0o600);
    assert.equal(statSync(join(endpointFile(), '..')).mode & 0o777, 0o700);
    const ping = await call(client, 'vexelo_ping');
    assert.deepEqual([ping.ok, ping.app, ping.bridge], [true, 'Vexelo', 'ready']);

    const sources = await call(client, 'vexelo_list_capture_sources');
    assert.ok(sources.windows.some((w) => w.id === windowID && w.title === windowTitle),
      `the test window is listed: ${JSON.stringify(sources.windows.map((w) => [w.id, w.title]))}`);
    assert.ok(sources.microphones.some((m) => m.id === 'road_sine'), JSON.stringify(sources.microphones));

    // The settings forms, then the start in agent-paced mode.
    const askedAt = new Date().toISOString();
    const start = await call(client, 'vexelo_start_recording');
    assert.deepEqual(forms, [
      { message: '1 of 3 \u2014 Confirm the capture source and quality.',
        fields: ['captureRetina', 'countdownEnabled', 'frameRate', 'source'] },
      { message: '2 of 3 \u2014 Choose which audio and camera inputs to record.',
        fields: ['includesMicrophone', 'includesSystemAudio', 'includesWebcam'] },
      { message: 'Choose the microphone to record.', fields: ['microphoneDevice'] },
      { message: '3 of 3 \u2014 Confirm automatic recording effects.',
        fields: ['autoSpotlightEnabled', 'autoZoomEnabled'] },
    ]);
    assert.equal(start.supported, true);
    assert.equal(start.configuration.selectedSource.id, windowID);
    assert.equal(start.configuration.selectedSource.kind, 'window');
    assert.deepEqual(
      [start.configuration.settings.frameRate, start.configuration.settings.includesMicrophone,
        start.configuration.settings.microphoneDeviceID, start.configuration.settings.includesWebcam],
      [30, true, 'road_sine', false]);

    // Capture runs only inside a visible action; the start is asynchronous, so the first action
    // is the one that finds the recording under way.
    const action = await waitFor('the recording to be under way', async () => {
      const answer = await client.callTool({ name: 'vexelo_begin_window_action', arguments: { label: 'Show the window' } });
      if (answer.isError) {
        assert.match(answer.content[0].text, /not currently recording/);
        return undefined;
      }
      return resultOf(answer, 'vexelo_begin_window_action');
    }, { timeout: 30000, every: 200 });
    await sleep(1000);
    const beat = await call(client, 'vexelo_mark_beat', { label: 'Window shown' });
    const beatAt = new Date().toISOString();
    assert.ok(beat.timestamp > 0, JSON.stringify(beat));
    await sleep(1500);
    const ended = await call(client, 'vexelo_end_window_action', { interactionId: action.interactionId });
    assert.equal(ended.paused, true);
    assert.ok(ended.timestamp > beat.timestamp, JSON.stringify([beat, ended]));

    // What Claude Code wrote of this session meanwhile, where it keeps its transcripts.
    writeTranscript(askedAt, beatAt, new Date().toISOString());

    // The stop waits a little for the processing of the recorded session and says how it ended;
    // a slower one goes on in the background.
    const stopped = await call(client, 'vexelo_stop_recording');
    assert.ok(['completed', 'pending'].includes(stopped.processingStatus), JSON.stringify(stopped));
    assert.equal(stopped.processing, stopped.processingStatus === 'pending');
    assert.equal(stopped.pacingApplied, false);
    assert.equal(stopped.warnings, undefined, 'a recording of seconds is no short one');
    const packagePath = stopped.packagePath;
    assert.ok(packagePath.startsWith(join(home, 'Videos', 'Vexelo') + '/') && packagePath.endsWith('.vexelo'), packagePath);
    const job = await waitFor('the post-recording job to end', () => {
      const state = JSON.parse(readFileSync(join(packagePath, 'post-recording.json'), 'utf8'));
      return ['completed', 'failed'].includes(state.status) ? state : undefined;
    }, { timeout: 60000, every: 250 });
    assert.deepEqual([job.status, job.stage, job.id, job.errorMessage], ['completed', 'completed', stopped.jobId, undefined]);
    if (!stopped.processing) assert.equal(stopped.importedEventCount, job.importedEventCount);

    // The finished recording is open in its Project window, which agents then edit.
    const opened = await waitFor('the recording\'s Project window', async () => {
      const windows = (await call(client, 'vexelo_list_open_projects')).filter((w) => w.packagePath === packagePath);
      return windows.length ? windows : undefined;
    });
    assert.equal(opened.length, 1, 'one window shows the recording');
    const target = opened[0].targetID;
    assert.match(target, /^window:[0-9A-F-]{36}$/);
    Object.assign(road, { target, packagePath });

    // The recorded actions and the session's transcript met in the project: the prompt and the
    // beat became its chapters.
    assert.equal(job.importedEventCount, 5, 'the window action and the beat, the prompt, the turn and the tool use');
    const recorded = await call(client, 'vexelo_get_timeline', { target: packagePath });
    assert.equal(recorded.summary.targetID, target, 'the package path leads to its open window');
    assert.deepEqual(recorded.agentEvents.map((e) => [e.kind, e.label]).sort(),
      [['beat', 'Window shown'], ['toolUse', 'Bash'], ['toolUse', 'Show the window']]);
    const prompt = 'Record a demo of the road window';
    assert.deepEqual(chapterTitles(recorded), [prompt, 'Window shown'], packageState(packagePath, recorded));
    const duration = recorded.summary.duration;
    assert.ok(duration > 2 && duration < 10, `recorded ${duration} s of the ${ended.timestamp} s action`);
    assert.deepEqual(recorded.clips.map((c) => c.trackID).sort(), ['microphone', 'screencast', 'system_audio']);

    // Preview changes nothing; applying adds the chapter; undo takes it away again.
    const plan = { version: 2, operations: [{ type: 'addChapter', time: 0.5, title: 'Road chapter' }] };
    const preview = await call(client, 'vexelo_preview_edit_plan', { target, plan });
    assert.deepEqual([preview.dryRun, preview.operations], [true, ["Add chapter 'Road chapter' at 0.50s"]]);
    assert.deepEqual(chapterTitles(await call(client, 'vexelo_get_timeline', { target })), [prompt, 'Window shown']);
    const applied = await call(client, 'vexelo_apply_edit_plan', { target, plan, dryRun: false });
    assert.deepEqual([applied.dryRun, applied.operationCount], [false, 1]);
    const edited = await call(client, 'vexelo_get_timeline', { target });
    assert.deepEqual(chapterTitles(edited), [prompt, 'Road chapter', 'Window shown']);
    assert.equal(edited.canUndo, true);
    const undone = await call(client, 'vexelo_undo', { target });
    assert.equal(undone.canRedo, true);
    assert.deepEqual(chapterTitles(await call(client, 'vexelo_get_timeline', { target })), [prompt, 'Window shown']);

    // The answer says how many undos take the plan back, and names every value it changed.
    const past = duration + 40;
    const clamped = { version: 2, operations: [
      { type: 'addTitleCard', text: 'Late', start: past, end: past + 10 },
      { type: 'addChapter', time: -5, title: 'Early' },
      { type: 'deleteClip', clipID: recorded.clips.find((c) => c.trackID === 'system_audio').id }] };
    const warned = await call(client, 'vexelo_apply_edit_plan', { target, plan: clamped, dryRun: false });
    // Selecting the clip before deleting it is an edit of its own, but no undo step.
    assert.deepEqual([warned.operationCount, warned.undoStepCount], [4, 3]);
    assert.equal(warned.warnings.length, 3, JSON.stringify(warned.warnings));
    assert.match(warned.warnings[0], new RegExp(`^addTitleCard\\.start ${past} was changed to `));
    assert.match(warned.warnings[1], new RegExp(`^addTitleCard\\.end ${past + 10} was changed to `));
    assert.match(warned.warnings[2], /^addChapter\.time -5 was changed to 0: the project runs from 0 to /);
    for (let i = 0; i < warned.undoStepCount; ++i) await call(client, 'vexelo_undo', { target });
    const back = await call(client, 'vexelo_get_timeline', { target });
    assert.deepEqual(chapterTitles(back), [prompt, 'Window shown']);
    assert.deepEqual(back.clips.map((c) => c.trackID).sort(), ['microphone', 'screencast', 'system_audio']);

    // Refusals say which operation, why, and that nothing was applied.
    const refused = async (args) => {
      const answer = await client.callTool({ name: 'vexelo_apply_edit_plan', arguments: args }, undefined, { timeout: 120000 });
      assert.equal(answer.isError, true, JSON.stringify(answer));
      return answer.content[0].text;
    };
    const clip = recorded.clips.find((c) => c.trackID === 'screencast').id;
    assert.equal(await refused({ target, dryRun: false, plan: { version: 2, operations: [
      { type: 'addChapter', time: 1, title: 'One' }, { type: 'addChapter', time: 2, title: 'Two' },
      { type: 'setClipSpeed', clipID: clip, speed: -2 }] } }),
    'Edit plan operation 3 of 3 (setClipSpeed) failed: setClipSpeed.speed must be greater than 0. Nothing was applied.');
    assert.deepEqual(chapterTitles(await call(client, 'vexelo_get_timeline', { target })), [prompt, 'Window shown']);
    assert.equal(await refused({ target: '', plan: { version: 2, operations: [] } }), "Required string parameter 'target' is empty.");

    // A plan of 1,300 operations, far past the bridge's head for a new connection, goes through.
    const largePlan = { version: 2, operations: Array.from({ length: 1300 }, (_, i) =>
      ({ type: 'addChapter', time: 0.5, title: `Road chapter ${String(i).padStart(4, '0')} of 1300` })) };
    assert.ok(JSON.stringify(largePlan).length > 80 * 1024);
    const largePreview = await call(client, 'vexelo_preview_edit_plan', { target, plan: largePlan });
    assert.equal(largePreview.operations.length, 1300);
    assert.equal(largePreview.operations[1299], "Add chapter 'Road chapter 1299 of 1300' at 0.50s");

    // The export reaches the agent's path with its chapter files beside it.
    mkdirSync(join(root, 'out'));
    const movie = join(root, 'out', 'road.mp4');
    const settings = { container: 'mp4', codec: 'h264', fps: 30, quality: 'medium', resolutionPreset: 'source' };
    const exported = await call(client, 'vexelo_export_project', { target, outputPath: movie, settings });
    assert.deepEqual([exported.outputPath, exported.chapterDescriptionPath, exported.chapterMetadataPath],
      [movie, join(root, 'out', 'road.chapters.txt'), join(root, 'out', 'road.ffmetadata')]);
    const chapters = readFileSync(exported.chapterDescriptionPath, 'utf8');
    assert.match(chapters, /Window shown/);
    assert.match(chapters, /Record a demo of the road window/);
    assert.doesNotMatch(chapters, /Road chapter/);

    // Nothing of the render stays behind in the application's private staging folder, nor of
    // the run killed before this launch.
    const staging = stagingFolder();
    const runs = readdirSync(staging).filter((name) => name.startsWith('vexelo-agent-'));
    assert.equal(runs.length, 1, JSON.stringify(runs));
    assert.notEqual(runs[0], 'vexelo-agent-killed');
    assert.equal(statSync(join(staging, runs[0])).mode & 0o777, 0o700);
    assert.deepEqual(readdirSync(join(staging, runs[0])).filter((name) => name.startsWith('vexelo-export-')), []);

    // The movie read back: the window's picture with its motion, at the chosen rate, with sound.
    const { stdout } = await run('ffprobe', ['-v', 'error', '-show_streams', '-show_format', '-of', 'json', movie]);
    const probe = JSON.parse(stdout);
    assert.ok(probe.format.format_name.includes('mp4'), probe.format.format_name);
    assert.notEqual(probe.format.tags?.major_brand, 'qt  ');
    const video = probe.streams.find((s) => s.codec_type === 'video');
    const audio = probe.streams.find((s) => s.codec_type === 'audio');
    assert.deepEqual([video.codec_name, video.width, video.height, video.avg_frame_rate], ['h264', 640, 400, '30/1']);
    assert.ok(Math.abs(Number(probe.format.duration) - duration) < 0.2, `${probe.format.duration} s for ${duration} s`);
    assert.ok(audio && Math.abs(Number(audio.duration) - duration) < 0.2, JSON.stringify(audio));
    const peak = await peakVolume(movie);
    assert.ok(peak > -30, `the microphone's tone is heard: peak ${peak} dB`);
    const [red, green, blue] = await meanColour(movie, duration / 2);
    assert.ok(blue > red + 50 && blue > green, `the window's blue, not ${[red, green, blue]}`);
    // The window repaints every frame; a loaded machine may let a few capture ticks repeat one.
    const digests = await frameDigests(movie);
    assert.ok(new Set(digests).size > digests.length / 4, `${new Set(digests).size} distinct of ${digests.length} frames`);
  } catch (error) {
    error.message += `\nVexelMCP said:\n${log()}\nVexelo said:\n${vexelo.log}`;
    throw error;
  } finally {
    await client.close();
  }
  assert.deepEqual(unparsed, []);
});

test('an agent edits a working copy through the window it opens in', { timeout: 60000 }, async () => {
  assert.ok(road.packagePath, 'the road recorded a package');
  const { client, log } = await connectedClient(() => ({ action: 'decline' }));
  try {
    const copy = await call(client, 'vexelo_create_working_copy', { source: road.packagePath, label: 'road' });
    const target = copy.summary.targetID;
    const window = await waitFor('the working copy\'s window', async () =>
      (await call(client, 'vexelo_list_open_projects')).find((w) => w.packagePath === copy.workingCopyPath));
    // The target the copy came with edits the window's project: the window shows the edit, and
    // its saves keep it rather than write their own project over it.
    const plan = { version: 2, operations: [{ type: 'addChapter', time: 0.5, title: 'Copy chapter' }] };
    const applied = await call(client, 'vexelo_apply_edit_plan', { target, plan, dryRun: false });
    assert.equal(applied.targetID, window.targetID);
    assert.ok(chapterTitles(await call(client, 'vexelo_get_timeline', { target: window.targetID })).includes('Copy chapter'));
    await call(client, 'vexelo_save_project', { target });
    assert.match(readFileSync(join(copy.workingCopyPath, 'timeline.session.json'), 'utf8'), /Copy chapter/);

    // A package no window shows yet: the open shows it in one and answers that window's target,
    // and the session the agent held before goes on naming the same project.
    const duplicatePath = join(root, 'road-duplicate.vexelo');
    const duplicate = await call(client, 'vexelo_duplicate_project', { sourcePath: road.packagePath, destinationPath: duplicatePath });
    assert.match(duplicate.summary.targetID, /^session:/);
    const opened = await call(client, 'vexelo_open_project', { path: duplicatePath });
    assert.equal(opened.targetKind, 'window', JSON.stringify(opened));
    const shown = (await call(client, 'vexelo_list_open_projects')).filter((w) => w.packagePath === duplicatePath);
    assert.deepEqual(shown.map((w) => w.targetID), [opened.targetID]);
    assert.equal((await call(client, 'vexelo_get_project_summary', { target: duplicate.summary.targetID })).targetID, opened.targetID);
  } catch (error) {
    error.message += `\nVexelMCP said:\n${log()}\nVexelo said:\n${vexelo.log}`;
    throw error;
  } finally {
    await client.close();
  }
});

test('an agent reads back the lanes it edits, pins a zoom and exports by the settings it changes', { timeout: 120000 }, async () => {
  assert.ok(road.packagePath, 'the road recorded a package');
  const { client, log } = await connectedClient(() => ({ action: 'decline' }));
  try {
    const copy = await call(client, 'vexelo_create_working_copy', { source: road.packagePath, label: 'lanes' });
    const target = copy.summary.targetID;
    const apply = (...operations) => call(client, 'vexelo_apply_edit_plan', { target, plan: { version: 2, operations }, dryRun: false });

    await apply({ type: 'addZoomSegment', time: 1 }, { type: 'addPunch3DSegment', time: 1 },
      { type: 'addCursorVisibilitySegment', start: 0.5, end: 1.5 });
    const added = await call(client, 'vexelo_get_timeline', { target });
    assert.equal(added.punch3DSegments.length, 1, JSON.stringify(added.punch3DSegments));
    assert.equal(added.cursorVisibilitySegments.length, 1, JSON.stringify(added.cursorVisibilitySegments));
    assert.ok(Array.isArray(added.webcamLayoutSegments));
    assert.equal(typeof added.background.mode, 'string');
    assert.equal(typeof added.webcam.layoutEnabled, 'boolean');
    const zoom = added.zoomSegments[0];
    assert.ok(zoom, 'a zoom segment to frame');

    // The ids the timeline gives are the ones the updates take; a region alone holds the camera.
    await apply(
      { type: 'updateZoomSegment', zoomSegmentID: zoom.id, region: { x: 0.5, y: 0.5, width: 0.25, height: 0.25 } },
      { type: 'updatePunch3DSegment', punch3DSegmentID: added.punch3DSegments[0].id, style: 'parallax' },
      { type: 'updateCursorVisibilitySegment', cursorVisibilitySegmentID: added.cursorVisibilitySegments[0].id, hidesCursor: false });
    const edited = await call(client, 'vexelo_get_timeline', { target });
    const framed = edited.zoomSegments.find((z) => z.id === zoom.id);
    assert.deepEqual([framed.pinned, framed.manualCenterX, framed.manualCenterY, framed.magnification], [true, 0.625, 0.625, 4]);
    assert.equal(edited.punch3DSegments[0].style, 'parallax');
    assert.equal(edited.cursorVisibilitySegments[0].hidesCursor, false);

    // Settings name only what changes; the answer says that the name promises another container.
    const out = join(root, 'lanes-out');
    mkdirSync(out);
    const movie = join(out, 'partial.mov');
    const exported = await call(client, 'vexelo_export_project', { target, outputPath: movie, settings: { container: 'mp4', fps: 24 } });
    assert.deepEqual(exported.settings, { ...edited.summary.exportSettings, container: 'mp4', fps: 24 });
    assert.deepEqual(exported.warnings,
      ["The movie holds MP4 (mp4) data, but its name ends in '.mov'. Name it with .mp4, or pass settings.container to match the name."]);
    const { stdout } = await run('ffprobe', ['-v', 'error', '-show_streams', '-show_format', '-of', 'json', movie]);
    const probe = JSON.parse(stdout);
    assert.notEqual(probe.format.tags?.major_brand, 'qt  ');
    assert.equal(probe.streams.find((stream) => stream.codec_type === 'video').avg_frame_rate, '24/1');
    const refused = await client.callTool({ name: 'vexelo_export_project', arguments: { target, outputPath: join(out, 'x.mp4'), settings: { fps: 25 } } });
    assert.equal(refused.isError, true);
    assert.match(refused.content[0].text, /fps must be one of: 24(\.0)?, 30(\.0)?, 60(\.0)?\./);

    const picture = join(out, 'frame.jpg');
    const frame = await call(client, 'vexelo_get_frame_snapshot', { target, time: 1, outputPath: picture });
    assert.deepEqual([frame.outputPath, frame.format], [picture, 'png']);
    assert.deepEqual(frame.warnings, ["The frame is written as PNG data, but its name ends in '.jpg'. Name it with .png."]);
    assert.equal(readFileSync(picture).subarray(1, 4).toString(), 'PNG');
  } catch (error) {
    error.message += `\nVexelMCP said:\n${log()}\nVexelo said:\n${vexelo.log}`;
    throw error;
  } finally {
    await client.close();
  }
});

// The cancel through the real bridge: the client gives the call up mid-render, Vexelo stops the
// render and removes what it had written, and the next calls are not held behind it.
test('an export the agent gives up mid-way stops, leaves no partial movie and holds no later call', { timeout: 120000 }, async () => {
  assert.ok(road.packagePath, 'the road recorded a package');
  const { client, log } = await connectedClient(() => ({ action: 'decline' }));
  try {
    const copy = await call(client, 'vexelo_create_working_copy', { source: road.packagePath, label: 'cancel' });
    const target = copy.summary.targetID;
    // Five times slower and in 2160p at 60 frames a second: a render of many seconds.
    const before = await call(client, 'vexelo_get_timeline', { target });
    await call(client, 'vexelo_apply_edit_plan', { target, dryRun: false, plan: { version: 2, operations:
      before.clips.map((c) => ({ type: 'setClipSpeed', clipID: c.id, speed: 0.2 })) } });
    const slowed = await call(client, 'vexelo_get_timeline', { target });
    assert.ok(slowed.summary.duration > 4 * before.summary.duration, `${before.summary.duration} s became ${slowed.summary.duration} s`);

    const runs = readdirSync(stagingFolder()).filter((name) => name.startsWith('vexelo-agent-') && name !== 'vexelo-agent-killed');
    assert.equal(runs.length, 1, JSON.stringify(runs));
    const run = join(stagingFolder(), runs[0]);
    const staged = () => readdirSync(run).filter((name) => name.startsWith('vexelo-export-'))
      .flatMap((folder) => readdirSync(join(run, folder)).map((file) => join(folder, file)));
    const out = join(root, 'cancel-out');
    mkdirSync(out);
    const movie = join(out, 'given-up.mp4');
    const giveUp = new AbortController();
    const progress = [];
    let writtenWhenGivenUp;
    let givenUpAfter;
    let givenUpAt;
    const startedAt = Date.now();
    const exporting = client.callTool({ name: 'vexelo_export_project', arguments: { target, outputPath: movie,
      settings: { container: 'mp4', codec: 'h264', fps: 60, quality: 'high', resolutionPreset: 'aspect2160p' } } },
    undefined, { signal: giveUp.signal, timeout: 120000, onprogress: (p) => {
      progress.push(p.progress);
      if (p.progress > 0 && !giveUp.signal.aborted) {
        writtenWhenGivenUp = staged();
        givenUpAfter = Date.now() - startedAt;
        givenUpAt = p.progress;
        giveUp.abort('given up mid-way');
      }
    } });
    await assert.rejects(exporting, /given up mid-way/);
    const asked = Date.now();
    const summary = await call(client, 'vexelo_get_project_summary', { target });
    const waited = Date.now() - asked;
    assert.equal(summary.targetID, slowed.summary.targetID);
    assert.ok(givenUpAt > 0 && givenUpAt < 100, `given up at ${givenUpAt} of 100: ${JSON.stringify(progress)}`);
    assert.ok(writtenWhenGivenUp.some((file) => file.endsWith('.mp4')), `the render was writing its movie: ${JSON.stringify(writtenWhenGivenUp)}`);
    // A call held behind the render would wait for the rest of it, at the pace it went so far.
    const rest = (givenUpAfter * (100 - givenUpAt)) / givenUpAt;
    assert.ok(waited < rest / 2, `the next call waited ${waited} ms; the render had about ${Math.round(rest)} ms to go`);

    await waitFor('the given-up render to remove its movie', () => (staged().length === 0 ? true : undefined), { timeout: 30000 });
    assert.deepEqual(readdirSync(out), [], 'nothing was delivered');
    // The export machinery is free again: a frame renders at once.
    const picture = join(out, 'after.png');
    const frame = await call(client, 'vexelo_get_frame_snapshot', { target, time: 1, outputPath: picture });
    assert.equal(frame.outputPath, picture);
    assert.deepEqual(readdirSync(out), ['after.png']);
  } catch (error) {
    error.message += `\nVexelMCP said:\n${log()}\nVexelo said:\n${vexelo.log}`;
    throw error;
  } finally {
    await client.close();
  }
});

// The settings an agent confirms for a silent recording of one window.
async function configureWindow(client, sourceID) {
  await call(client, 'vexelo_list_capture_sources');
  return call(client, 'vexelo_configure_recording', { sourceKind: 'window', sourceID, frameRate: 30,
    countdownEnabled: false, includesMicrophone: false, includesSystemAudio: false, includesWebcam: false });
}

// The project's summary once its processing job has ended.
async function endedJob(client, packagePath) {
  return waitFor('the post-recording job in the summary', async () => {
    const summary = await call(client, 'vexelo_get_project_summary', { target: packagePath });
    return ['completed', 'failed'].includes(summary.postRecording?.status) ? summary.postRecording : undefined;
  }, { timeout: 60000, every: 250 });
}

test('a recording started the documented way says capture waits for a window action, and the stop says what it got', { timeout: 90000 }, async () => {
  const { client, unparsed, log } = await connectedClient(() => ({ action: 'decline' }));
  try {
    const { tools } = await client.listTools();
    const start = tools.find((t) => t.name === 'vexelo_start_recording');
    assert.match(start.description, /paused after the start until vexelo_begin_window_action or vexelo_resume_recording/);

    // Started and stopped with nothing in between: a frame or two, which the stop says, and a
    // job with nothing to import, which is no failure.
    await configureWindow(client, windowID);
    const started = await call(client, 'vexelo_start_recording', { useConfiguredSettings: true });
    assert.match(started.message, /paused until vexelo_begin_window_action or vexelo_resume_recording/);
    await sleep(3000);
    // Whether the first frame came before the pause took hold decides between a movie of a
    // frame and none at all; either way the answer says why.
    const stopping = await client.callTool({ name: 'vexelo_stop_recording', arguments: {} }, undefined, { timeout: 120000 });
    if (stopping.isError) {
      assert.match(stopping.content[0].text,
        /^No screen frames were recorded\. Capture stays paused after vexelo_start_recording until vexelo_begin_window_action/);
    } else {
      const idle = resultOf(stopping, 'vexelo_stop_recording');
      assert.ok(idle.duration < 1, JSON.stringify(idle));
      assert.equal(idle.warnings?.length, 1, JSON.stringify(idle));
      assert.match(idle.warnings[0], /^The recording holds only \d\.\d\d s of video\. Capture stays paused/);
      const idleJob = idle.processing ? await endedJob(client, idle.packagePath) : null;
      assert.equal(idle.processingStatus === 'pending' ? idleJob.status : idle.processingStatus, 'completed',
        JSON.stringify([idle, idleJob]));
      const summary = await call(client, 'vexelo_get_project_summary', { target: idle.packagePath });
      assert.deepEqual([summary.postRecording.status, summary.postRecording.errorMessage], ['completed', undefined]);
      assert.match(summary.postRecording.message, /nothing to process/);
    }

    // A window action at once after the start waits for the capture to be under way.
    await configureWindow(client, windowID);
    await call(client, 'vexelo_start_recording', { useConfiguredSettings: true });
    const action = await call(client, 'vexelo_begin_window_action', { label: 'Show the window' });
    await sleep(1500);
    await call(client, 'vexelo_end_window_action', { interactionId: action.interactionId });
    const shown = await call(client, 'vexelo_stop_recording');
    assert.ok(shown.duration > 1, JSON.stringify(shown));
    assert.equal(shown.warnings, undefined);
    // A window action and no beat: nothing to pace by, which is no failure, and no client is
    // named but the one that made the take.
    assert.notEqual(shown.processingStatus, 'failed', JSON.stringify(shown));
    assert.doesNotMatch(shown.message, /Claude Code/, JSON.stringify(shown));
    const shownJob = shown.processing ? await endedJob(client, shown.packagePath)
      : (await call(client, 'vexelo_get_project_summary', { target: shown.packagePath })).postRecording;
    assert.deepEqual([shownJob.status, shownJob.errorMessage], ['completed', undefined], JSON.stringify(shownJob));
    assert.match(shownJob.message, /^No agent beats were recorded with this recording \(1 recorded event, none of them a beat\); there was nothing to process\.$/);
  } catch (error) {
    error.message += `\nVexelMCP said:\n${log()}\nVexelo said:\n${vexelo.log}`;
    throw error;
  } finally {
    await client.close();
  }
  assert.deepEqual(unparsed, []);
});

test('vexelo_ping answers at once while Vexelo is stopped', { timeout: 60000 }, async () => {
  const { client } = await connectedClient(() => ({ action: 'decline' }));
  process.kill(vexelo.pid, 'SIGSTOP');
  try {
    const waiting = client.callTool({ name: 'vexelo_list_open_projects', arguments: {} }, undefined, { timeout: 120000 });
    await sleep(200);
    const asked = Date.now();
    const ping = await client.callTool({ name: 'vexelo_ping', arguments: {} });
    assert.ok(Date.now() - asked < 4000, `answered after ${Date.now() - asked} ms`);
    assert.deepEqual([ping.isError, ping.content[0].text], [true, 'Vexelo did not answer vexelo_ping within 2 seconds.']);
    process.kill(vexelo.pid, 'SIGCONT');
    resultOf(await waiting, 'the listing that waited');
    assert.equal((await call(client, 'vexelo_ping')).ok, true);
  } finally {
    process.kill(vexelo.pid, 'SIGCONT');
    await client.close();
  }
});

// The browser an agent records, with a page taller than its window.
const chromium = '/usr/bin/chromium';
test('the browser stays usable after its recording stops, and an off-screen ref is not clicked', { timeout: 150000, skip: !existsSync(chromium) }, async () => {
  const folder = join(endpointFile(), '..');
  writeFileSync(join(folder, 'browser-automation.json'), JSON.stringify({
    version: 'system', protocolVersion: 1, architecture: machine(), nodePath: process.execPath, enabled: true,
    nodeSHA256: createHash('sha256').update(readFileSync(process.execPath)).digest('hex'),
  }));
  const page = '<html><head><title>Road page</title></head><body style="margin:0">' +
    '<div style="height:4000px;background:linear-gradient(#fff,#00f)"><button>Near</button></div>' +
    '<button>Far away</button></body></html>';
  const site = createServer((request, response) => { response.setHeader('content-type', 'text/html'); response.end(page); });
  await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve));
  const { client, log } = await connectedClient(() => ({ action: 'decline' }));
  try {
    const launched = await call(client, 'vexelo_browser_launch', { url: `http://127.0.0.1:${site.address().port}/` });
    await call(client, 'vexelo_browser_wait', {});
    const staged = await call(client, 'vexelo_stage_window', { owningApplicationPID: launched.pid, windowTitle: 'Road page' });
    await configureWindow(client, staged.source.id);
    await call(client, 'vexelo_start_recording', { useConfiguredSettings: true });
    await waitFor('the recording to be under way', async () => {
      const answer = await client.callTool({ name: 'vexelo_resume_recording', arguments: {} });
      if (answer.isError) return undefined;
      await call(client, 'vexelo_pause_recording');
      return true;
    });
    assert.equal((await call(client, 'vexelo_browser_scroll', { deltaY: 300 })).moved, true);
    const stopped = await call(client, 'vexelo_stop_recording');
    await waitFor('the recording\'s Project window', async () =>
      (await call(client, 'vexelo_list_open_projects')).find((w) => w.packagePath === stopped.packagePath));

    // The Project window now covers the browser: the next actions still get their answers.
    const scrolled = await call(client, 'vexelo_browser_scroll', { deltaY: 300 });
    assert.equal(scrolled.moved, true, JSON.stringify(scrolled));
    const asked = Date.now();
    const status = await call(client, 'vexelo_browser_status');
    assert.ok(Date.now() - asked < 3000, `the status took ${Date.now() - asked} ms`);
    assert.equal(status.running, true);

    const { nodes } = await call(client, 'vexelo_browser_snapshot');
    const far = nodes.find((n) => n.name === 'Far away');
    assert.ok(far && far.box.y > 1000, JSON.stringify(nodes));
    const clicked = await call(client, 'vexelo_browser_click', { ref: far.ref });
    assert.deepEqual([clicked.outcome, clicked.requiresScroll], ['failed', true], JSON.stringify(clicked));
    // Nothing scrolled it into view.
    const after = await call(client, 'vexelo_browser_snapshot');
    assert.equal(after.nodes.find((n) => n.name === 'Far away').box.y, far.box.y);

    // A closed browser's window is gone from the listing with its process.
    await call(client, 'vexelo_browser_close');
    const sources = await call(client, 'vexelo_list_capture_sources');
    assert.deepEqual(sources.windows.filter((w) => w.owningApplicationPID === launched.pid), []);
  } catch (error) {
    error.message += `\nVexelMCP said:\n${log()}\nVexelo said:\n${vexelo.log}`;
    throw error;
  } finally {
    await client.callTool({ name: 'vexelo_browser_close', arguments: {} }).catch(() => {});
    await client.close();
    site.close();
  }
});

test('a preset the screen cannot hold gets the nearest size that fits, and a minimised window is named as such', { timeout: 60000 }, async () => {
  const { client, log } = await connectedClient(() => ({ action: 'decline' }));
  try {
    // A square of 1080 on a screen of 1080 lines, with openbox's title bar above it.
    const staged = await call(client, 'vexelo_stage_window', { windowID, preset: 'square1080p' });
    const { resize, source } = staged;
    assert.deepEqual([resize.requestedWidth, resize.requestedHeight, resize.isExact], [1080, 1080, false], JSON.stringify(staged));
    assert.equal(resize.appliedWidth, resize.appliedHeight);
    assert.ok(resize.appliedHeight < 1080, JSON.stringify(resize));
    const { stdout } = await run('xwininfo', ['-display', display, '-id', windowID, '-frame']);
    const frameTop = Number(/Absolute upper-left Y:\s+(-?\d+)/.exec(stdout)[1]);
    const frameHeight = Number(/Height:\s+(\d+)/.exec(stdout)[1]);
    assert.ok(frameTop >= 0 && frameTop + frameHeight <= 1080, `the whole frame is on the screen: ${stdout}`);

    await run('xdotool', ['windowminimize', '--sync', windowID], { env: { ...process.env, DISPLAY: display } });
    const asked = Date.now();
    const hidden = await client.callTool({ name: 'vexelo_stage_window', arguments: { windowID } });
    assert.ok(Date.now() - asked < 5000, `answered after ${Date.now() - asked} ms`);
    assert.deepEqual([hidden.isError, hidden.content[0].text],
      [true, `The requested window '${windowTitle}' is minimised. Restore it, then stage it again.`]);
  } catch (error) {
    error.message += `\nVexelMCP said:\n${log()}\nVexelo said:\n${vexelo.log}`;
    throw error;
  } finally {
    await client.close();
  }
});

test('a termination signal saves the open project and ends Vexelo cleanly', { timeout: 60000 }, async () => {
  assert.ok(road.target, 'the road reached its Project window');
  const { client } = await connectedClient(() => ({ action: 'decline' }));
  try {
    const plan = { version: 2, operations: [{ type: 'addChapter', time: 1.5, title: 'Kept at the end' }] };
    // The editor writes each revision off its thread as it comes, so the signal arrives while
    // that write may still be under way: the quit must wait for it rather than lose it.
    await call(client, 'vexelo_apply_edit_plan', { target: road.target, plan, dryRun: false });
  } finally {
    await client.close();
  }
  vexelo.kill('SIGTERM');
  assert.deepEqual(await vexelo.exited, { code: 0, signal: null }, vexelo.log);
  assert.match(readFileSync(join(road.packagePath, 'timeline.session.json'), 'utf8'), /Kept at the end/);
  assert.deepEqual(readdirSync(stagingFolder()).filter((name) => name.startsWith('vexelo-agent-')), []);
});

// The agent's VexelMCP outlives a Vexelo killed in the middle of a window action: the old id
// ends that action, and the next launch's recording takes a new one.
test('after Vexelo is killed during a window action, the old id ends it and the next launch begins one', { timeout: 150000 }, async () => {
  const { client, log } = await connectedClient(() => ({ action: 'decline' }));
  try {
    if (vexelo.exitCode !== null || vexelo.signalCode !== null) await launchVexelo();
    // The road's own window was minimised by an earlier test.
    const recorded = await openTestWindow('Road Relaunch Window');
    await configureWindow(client, recorded);
    await call(client, 'vexelo_start_recording', { useConfiguredSettings: true });
    const doomed = await call(client, 'vexelo_begin_window_action', { label: 'Doomed action' });
    await sleep(1000);
    vexelo.kill('SIGKILL');
    await vexelo.exited;
    await launchVexelo();

    const ended = await call(client, 'vexelo_end_window_action', { interactionId: doomed.interactionId });
    assert.deepEqual([ended.interactionId, ended.paused], [doomed.interactionId, false]);
    assert.deepEqual(ended.warnings, ['Vexelo was relaunched after this window action began: its recording ended with the '
      + 'earlier launch, so the action ended with it and nothing more was recorded.']);

    await configureWindow(client, recorded);
    await call(client, 'vexelo_start_recording', { useConfiguredSettings: true });
    const next = await call(client, 'vexelo_begin_window_action', { label: 'Next take' });
    assert.equal(next.warnings, undefined);
    await sleep(1500);
    const done = await call(client, 'vexelo_end_window_action', { interactionId: next.interactionId });
    assert.equal(done.paused, true);
    const stopped = await call(client, 'vexelo_stop_recording');
    assert.ok(stopped.duration > 1, JSON.stringify(stopped));
    assert.notEqual(stopped.processingStatus, 'failed', JSON.stringify(stopped));
  } catch (error) {
    error.message += `\nVexelMCP said:\n${log()}\nVexelo said:\n${vexelo.log}`;
    throw error;
  } finally {
    await client.close();
  }
});
