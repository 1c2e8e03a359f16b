// VexelMCP as the reference client's stdio server, started the way MCP clients start it: with
// only HOME, LOGNAME, PATH, SHELL, TERM and USER in its environment.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { machine, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const program = process.env.VEXELMCP_PROGRAM;
const snapshots = process.env.VEXELMCP_SNAPSHOTS;
assert.ok(program && snapshots, 'VEXELMCP_PROGRAM and VEXELMCP_SNAPSHOTS must be set');

let home;
const endpointFolder = () => join(home, '.local', 'share', 'Vexelo', 'AgentAPI');
// The plan contract the build installs beside the program.
const planContract = join(dirname(program), '..', 'share', 'vexelo', 'edit-plan-contract.v2.json');
const planTools = ['vexelo_preview_edit_plan', 'vexelo_apply_edit_plan'];

function clientEnvironment() {
  return {
    HOME: home,
    LOGNAME: process.env.LOGNAME ?? 'user',
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    SHELL: process.env.SHELL ?? '/bin/sh',
    TERM: process.env.TERM ?? 'dumb',
    USER: process.env.USER ?? 'user',
  };
}

async function connectedClient() {
  const transport = new StdioClientTransport({ command: program, args: [], env: clientEnvironment(), stderr: 'pipe' });
  const client = new Client({ name: 'vexelo-tests', version: '1.0.0' }, { capabilities: { elicitation: {} } });
  await client.connect(transport);
  return client;
}

// A port on which nothing listens any more: what an application that quit leaves in its file.
async function closedPort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

before(() => {
  home = mkdtempSync(join(tmpdir(), 'vexelo-mcp-client-'));
});

// The processes whose command line names the folder: what the servers a test started left
// running there (the browser's helpers and its crash handlers outlive it for a moment, and write
// under the home folder meanwhile).
function processesNaming(folder) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      if (readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes(folder)) found.push(Number(entry));
    } catch {
      // It ended while we looked.
    }
  }
  return found;
}

// Waits until none is left; those still there after the time are ended by pid, and named.
async function endProcessesNaming(folder, limit = 20000) {
  const deadline = Date.now() + limit;
  let overdue = [];
  for (let left = processesNaming(folder); left.length > 0; left = processesNaming(folder)) {
    if (Date.now() > deadline) {
      overdue = [...new Set([...overdue, ...left])];
      for (const pid of left) try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return overdue;
}

after(async () => {
  const overdue = await endProcessesNaming(home);
  rmSync(home, { recursive: true, force: true });
  assert.deepEqual(overdue, [], 'processes the tests started were still running');
});

test('initialize and tools/list give the 63 tools, each equal to its snapshot', async () => {
  const client = await connectedClient();
  try {
    assert.deepEqual(client.getServerVersion(), { name: 'Vexelo', title: 'Vexelo', version: '0.1.0' });
    const { tools } = await client.listTools();
    assert.equal(tools.length, 63);
    const names = readdirSync(snapshots).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5));
    assert.deepEqual([...tools.map((t) => t.name)].sort(), names.sort());
    // The snapshots hold the plan schema without a contract; with the installed one each plan
    // operation is one alternative of the contract's, in its order.
    const contractTypes = JSON.parse(readFileSync(planContract, 'utf8')).operations.map((o) => o.type);
    assert.equal(contractTypes.length, 92);
    for (const tool of tools) {
      const snapshot = JSON.parse(readFileSync(join(snapshots, `${tool.name}.json`), 'utf8'));
      if (planTools.includes(tool.name)) {
        const plan = tool.inputSchema.properties.plan;
        assert.deepEqual(plan.properties.operations.items.oneOf.map((a) => a.properties.type.enum[0]),
          contractTypes, tool.name);
        plan.properties.operations = { type: 'array' };
      }
      assert.deepStrictEqual(tool, snapshot, tool.name);
    }
    assert.deepEqual(await client.ping(), {});
  } finally {
    await client.close();
  }
});

test('bad arguments and a missing application come back as error results', async () => {
  const client = await connectedClient();
  try {
    const bad = await client.callTool({ name: 'vexelo_browser_snapshot', arguments: { limit: 0 } });
    assert.equal(bad.isError, true);
    assert.deepEqual(bad.content, [{ type: 'text', text: 'vexelo_browser_snapshot arguments.limit must be at least 1.0.' }]);

    const missing = await client.callTool({ name: 'vexelo_ping', arguments: {} });
    assert.equal(missing.isError, true);
    assert.match(missing.content[0].text, /^Could not read the Vexelo endpoint file .*agent-bridge\.json: No such file or directory\./);

    mkdirSync(endpointFolder(), { recursive: true });
    writeFileSync(join(endpointFolder(), 'agent-bridge.json'),
      JSON.stringify({ host: '127.0.0.1', port: await closedPort(), token: 'T' }));
    const started = Date.now();
    const gone = await client.callTool({ name: 'vexelo_ping', arguments: {} });
    assert.ok(Date.now() - started < 5000, 'the bridge call kept to its time limit');
    assert.equal(gone.isError, true);
    assert.deepEqual(gone.content, [{ type: 'text', text: 'Vexelo is not reachable. Open Vexelo, then try vexelo_ping again.' }]);
  } finally {
    await client.close();
  }
});

test('the plan tools refuse an operation the contract does not allow, saying which and why, before Vexelo sees it', async () => {
  const client = await connectedClient();
  const chapter = { type: 'addChapter', time: 1, title: 'Setup' };
  const white = { r: 1, g: 1, b: 1, a: 1 };
  // Counted from 1, as the agent counts them.
  const invalid = (text) => `Edit plan operation 2 is invalid: ${text}`;
  const unknown = (type) => invalid(`Operation has an unknown operation type '${type}'; call vexelo_describe_operations with no arguments to list every operation.`);
  // Each bad operation goes second, after a good one, so the answer names its index.
  const cases = [
    ['an unknown operation', { type: 'addZoom', time: 1 }, unknown('addZoom')],
    ['a type in the wrong case', { type: 'AddChapter', title: 'Setup' }, unknown('AddChapter')],
    ['a type that is no text', { type: 7 }, invalid('Operation requires a supported string type.')],
    ['an operation that is no object', 'addChapter', invalid('Operation requires a supported string type.')],
    ['an unknown field', { ...chapter, colour: 'red', alpha: 1 }, invalid('addChapter contains unsupported parameter(s): alpha, colour.')],
    ['a missing field', { type: 'addChapter', time: 1 }, invalid('addChapter requires parameter(s): title.')],
    ['a wrong type', { ...chapter, time: 'soon' }, invalid('addChapter.time must be seconds.')],
    ['an id that is no UUID', { ...chapter, chapterID: 'chapter-1' }, invalid('addChapter.chapterID must be uuid.')],
    ['a value past its maximum', { type: 'setBackground', padding: 60 }, invalid('setBackground.padding must be at most 0.24.')],
    ['a value below its minimum', { type: 'setBackground', padding: -0.5 }, invalid('setBackground.padding must be at least 0.0.')],
    ['a value outside its cases', { type: 'setBackground', mode: 'plaid' },
      invalid('setBackground.mode must be one of: wallpaper, gradient, animatedGradient, color, image.')],
    ['a colour channel past 1', { type: 'setBackground', color: { ...white, r: 2 } }, invalid('setBackground.color must be color.')],
  ];
  try {
    for (const name of planTools) {
      for (const [what, operation, expected] of cases) {
        const answer = await client.callTool({ name, arguments: { target: 't', plan: { version: 2, operations: [chapter, operation] } } });
        assert.equal(answer.isError, true, what);
        assert.deepEqual(answer.content, [{ type: 'text', text: expected }], `${name}: ${what}`);
      }
      // A plan past the bound is refused whole, whatever its operations hold.
      const tooLong = await client.callTool({ name, arguments: { target: 't', plan: { version: 2, operations: Array(10001).fill({ type: 7 }) } } });
      assert.equal(tooLong.isError, true);
      assert.deepEqual(tooLong.content, [{ type: 'text', text: 'Edit plan holds 10001 operations; a plan may hold at most 10000. Split it into several plans.' }]);
      // An allowed plan goes on to the application, which is not running here.
      const allowed = await client.callTool({ name, arguments: { target: 't', plan: { version: 2, operations: [chapter, { type: 'setBackground', padding: 0.24, color: white }] } } });
      assert.match(allowed.content[0].text, /^(Could not read the Vexelo endpoint file|Vexelo is not reachable)/);
    }
  } finally {
    await client.close();
  }
});

test('the initialize answer gives the flow rules, and export settings name what they accept', async () => {
  const client = await connectedClient();
  try {
    const instructions = client.getInstructions();
    assert.match(instructions, /starts paused and captures nothing until vexelo_begin_window_action/);
    assert.match(instructions, /vexelo_resume_recording/);
    assert.match(instructions, /every ID an edit plan or tool takes comes from vexelo_get_timeline/);
    assert.match(instructions, /how many it made \(undoStepCount/);

    const refused = async (settings) => {
      const answer = await client.callTool({ name: 'vexelo_export_project', arguments: { target: 't', outputPath: '/tmp/o.mp4', settings } });
      assert.equal(answer.isError, true, JSON.stringify(settings));
      return answer.content[0].text;
    };
    assert.equal(await refused({ fps: 25 }), 'vexelo_export_project arguments.settings.fps must be one of: 24.0, 30.0, 60.0.');
    assert.equal(await refused({ codec: 'vp9' }), 'vexelo_export_project arguments.settings.codec must be one of: h264, hevc.');
    assert.equal(await refused({ frameRate: 30 }), 'vexelo_export_project arguments.settings contains unknown field(s): frameRate.');
    // A partial object passes the check and goes on to the application, not running here.
    assert.match(await refused({ fps: 30 }), /^(Could not read the Vexelo endpoint file|Vexelo is not reachable)/);

    const { tools } = await client.listTools();
    const schema = (name) => tools.find((t) => t.name === name).inputSchema;
    const settings = schema('vexelo_export_project').properties.settings;
    assert.deepEqual(settings.required, []);
    assert.deepEqual(settings.properties.resolutionPreset.enum.slice(0, 2), ['source', 'aspect720p']);
    assert.match(schema('vexelo_activate_window').properties.expectedFrame.description, /top-left/);
    assert.match(schema('vexelo_stage_window').properties.appBundleID.description, /WM_CLASS/);
    assert.equal(schema('vexelo_ide_apply_edit').properties.edits.items.required.length, 6);
  } finally {
    await client.close();
  }
});

test('a request over the size bound is answered at once, with its id', async () => {
  const client = await connectedClient();
  try {
    const started = Date.now();
    // The SDK writes the id after the arguments, past the part of the line the server keeps.
    await assert.rejects(
      client.callTool({ name: 'vexelo_ping', arguments: { padding: 'x'.repeat(17 * 1024 * 1024) } }, undefined, { timeout: 30000 }),
      (error) => error.code === -32700 && /longer than 16777216 bytes/.test(error.message));
    assert.ok(Date.now() - started < 20000, 'answered before the time-out');
    // The connection goes on.
    assert.deepEqual(await client.ping(), {});
  } finally {
    await client.close();
  }
});

test('every line on standard output is a protocol message, and the end of input ends the program', async () => {
  const child = spawn(program, [], { env: clientEnvironment(), stdio: ['pipe', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.resume();
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  child.stdin.write([
    '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}',
    '[{"jsonrpc":"2.0","id":2,"method":"ping"}]',
    '{not json}',
    '{"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"vexelo_ping"}}',
    '',
  ].join('\n'));
  child.stdin.write('Content-Length: 99999999999\r\n\r\n');
  child.stdin.write('{"jsonrpc":"2.0","id":4,"method":"ping"}\n');
  child.stdin.end();
  assert.deepEqual(await exited, { code: 0, signal: null });
  const lines = output.split('\n');
  assert.equal(lines.pop(), '');
  const messages = lines.map((line) => JSON.parse(line));
  // The tool call runs beside the reading, so its answer may come after later ones.
  const toolCall = messages.findIndex((m) => m.id === 3);
  assert.ok(toolCall >= 0, output);
  const others = messages.filter((_, index) => index !== toolCall);
  assert.deepEqual(others.map((m) => m.id ?? m.error?.code), [1, -32700, -32700, -32700, 4]);
  assert.deepEqual(others[4].result, {});
});

test('a termination signal ends the program with status 0', async () => {
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    const child = spawn(program, [], { env: clientEnvironment(), stdio: ['pipe', 'pipe', 'ignore'] });
    const answered = new Promise((resolve) => child.stdout.once('data', resolve));
    const exited = new Promise((resolve) => child.on('exit', (code, how) => resolve({ code, signal: how })));
    child.stdin.write('{"jsonrpc":"2.0","id":1,"method":"ping"}\n');
    await answered;
    child.kill(signal);
    assert.deepEqual(await exited, { code: 0, signal: null }, signal);
  }
});

// The browser tools under a client's environment, which names no display: the browser shows on
// the display the running application published, or runs headless, and a browser that cannot
// start says why.
const chromium = '/usr/bin/chromium';
test('the browser starts without a display in the environment and says why when it cannot', { skip: !existsSync(chromium) }, async () => {
  mkdirSync(endpointFolder(), { recursive: true });
  writeFileSync(join(endpointFolder(), 'browser-automation.json'), JSON.stringify({
    version: 'system', protocolVersion: 1, architecture: machine(), nodePath: process.execPath, enabled: true,
    nodeSHA256: createHash('sha256').update(readFileSync(process.execPath)).digest('hex'),
  }));
  const publish = (extra) => writeFileSync(join(endpointFolder(), 'agent-bridge.json'),
    JSON.stringify({ host: '127.0.0.1', port: 9, token: 'T', ...extra }));
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const xvfbExited = new Promise((resolve) => xvfb.on('exit', resolve));
  const display = await new Promise((resolve, reject) => {
    let number = '';
    xvfb.stdio[3].on('data', (chunk) => { number += chunk; if (number.includes('\n')) resolve(`:${number.trim()}`); });
    xvfb.on('exit', () => reject(new Error('Xvfb ended before naming its display')));
  });
  const client = await connectedClient();
  const launched = async (what) => {
    const answer = await client.callTool({ name: 'vexelo_browser_launch', arguments: {} }, undefined, { timeout: 60000 });
    assert.equal(answer.isError, undefined, `${what}: ${answer.content?.[0]?.text}`);
    const { pid } = JSON.parse(answer.content[0].text);
    const started = {
      arguments: readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0'),
      environment: readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0'),
    };
    const closed = await client.callTool({ name: 'vexelo_browser_close', arguments: {} });
    assert.equal(closed.isError, undefined, closed.content?.[0]?.text);
    return started;
  };
  try {
    publish({});
    const headless = await launched('no display anywhere');
    assert.ok(headless.arguments.includes('--headless=new'), headless.arguments.join(' '));

    publish({ display });
    const shown = await launched('the application\'s display');
    assert.ok(!shown.arguments.includes('--headless=new'), shown.arguments.join(' '));
    assert.ok(shown.environment.includes(`DISPLAY=${display}`), 'started on the application\'s display');

    publish({ display: ':4711' });
    const failed = await client.callTool({ name: 'vexelo_browser_launch', arguments: {} }, undefined, { timeout: 60000 });
    assert.equal(failed.isError, true);
    // What Chromium itself said as it gave up.
    assert.match(failed.content[0].text, /exited before its DevTools endpoint became ready: .*Missing X server or \$DISPLAY/);
  } finally {
    await client.close();
    xvfb.kill('SIGTERM');
    await xvfbExited;
    rmSync(join(endpointFolder(), 'agent-bridge.json'), { force: true });
    rmSync(join(endpointFolder(), 'browser-automation.json'), { force: true });
  }
});

// A stand-in for the application's bridge on a loopback port, published where VexelMCP looks:
// each connection's request line goes to `answer`, whose result (or thrown message) is the reply;
// `undefined` leaves the connection waiting, as a stopped application does.
async function standInBridge(answer) {
  const seen = [];
  const held = [];
  const server = createServer((socket) => {
    let line = '';
    socket.on('data', async (chunk) => {
      line += chunk;
      const end = line.indexOf('\n');
      if (end < 0) return;
      const request = JSON.parse(line.slice(0, end));
      seen.push(request);
      try {
        const result = await answer(request);
        if (result === undefined) return held.push(socket);
        socket.end(`${JSON.stringify({ id: request.id, result })}\n`);
      } catch (error) {
        socket.end(`${JSON.stringify({ id: request.id, error: { code: -32000, message: error.message } })}\n`);
      }
    });
    socket.on('error', () => {});
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  mkdirSync(endpointFolder(), { recursive: true });
  writeFileSync(join(endpointFolder(), 'agent-bridge.json'),
    JSON.stringify({ host: '127.0.0.1', port: server.address().port, token: 'T' }));
  return {
    seen,
    close: async () => {
      for (const socket of held) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
      rmSync(join(endpointFolder(), 'agent-bridge.json'), { force: true });
    },
  };
}

test('a long export reports its progress, and one the client gives up stops without holding the next call', async () => {
  let fraction = 0;
  const bridge = await standInBridge((request) => {
    if (request.method === 'vexelo_export_project') return undefined;
    if (request.method === 'vexelo_export_progress') return { running: true, progress: (fraction = Math.min(1, fraction + 0.1)) };
    if (request.method === 'vexelo_cancel_export') return { cancelled: true };
    return { targetID: request.params?.target };
  });
  const client = await connectedClient();
  try {
    const out = mkdtempSync(join(home, 'out-'));
    const seen = [];
    const giveUp = new AbortController();
    const exporting = client.callTool({ name: 'vexelo_export_project', arguments: { target: 't', outputPath: join(out, 'demo.mp4') } },
      undefined, { signal: giveUp.signal, onprogress: (progress) => {
        seen.push(progress);
        if (seen.length === 3) giveUp.abort('enough');
      } });
    await assert.rejects(exporting, /enough|abort/i);
    assert.deepEqual(seen.map((p) => p.total), [100, 100, 100]);
    assert.ok(seen[0].progress < seen[1].progress && seen[1].progress < seen[2].progress, JSON.stringify(seen));

    const started = Date.now();
    const summary = await client.callTool({ name: 'vexelo_get_project_summary', arguments: { target: 'next' } });
    assert.ok(Date.now() - started < 2000, `the next call waited ${Date.now() - started} ms`);
    assert.deepEqual(JSON.parse(summary.content[0].text), { targetID: 'next' });
    const exportID = bridge.seen.find((r) => r.method === 'vexelo_export_project').params.exportID;
    assert.deepEqual(bridge.seen.filter((r) => r.method === 'vexelo_cancel_export').map((r) => r.params), [{ exportID }]);
    assert.deepEqual(readdirSync(out), [], 'nothing was delivered');
  } finally {
    await client.close();
    await bridge.close();
  }
});

test('vexelo_ping answers at once while a call waits on an application that does not answer', async () => {
  const bridge = await standInBridge(() => undefined);
  const client = await connectedClient();
  try {
    const waiting = client.callTool({ name: 'vexelo_get_project_summary', arguments: { target: 't' } }, undefined, { timeout: 120000 });
    const started = Date.now();
    const ping = await client.callTool({ name: 'vexelo_ping', arguments: {} });
    assert.ok(Date.now() - started < 4000, `the ping took ${Date.now() - started} ms`);
    assert.deepEqual([ping.isError, ping.content[0].text], [true, 'Vexelo did not answer vexelo_ping within 2 seconds.']);
    await bridge.close();
    await waiting.catch(() => {});
  } finally {
    await client.close();
    await bridge.close().catch(() => {});
  }
});
