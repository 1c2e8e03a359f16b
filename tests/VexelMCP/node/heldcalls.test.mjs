// Calls on a package whose window is still reading it, through the reference MCP client and
// VexelMCP, against the application's bridge and methods in a host program of their own whose
// window's read waits until the test lets it go: a call the client gives up (its AbortSignal, its
// time-out) is dropped without running, calls sent in order run in order, and a call waits no
// longer than its bound. So is a call given up while it waits for a main thread the host keeps
// busy.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const program = process.env.VEXELMCP_PROGRAM;
const hostProgram = process.env.VEXELO_HELD_READ_HOST;
assert.ok(program && hostProgram, 'VEXELMCP_PROGRAM and VEXELO_HELD_READ_HOST must be set');

const folders = [];
after(() => {
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
});

// The host, with the lines it writes as they come; `next(what)` waits for the first line not yet
// taken that `what` accepts (at most `limit` ms, generous for a loaded machine).
async function startHost(waitMilliseconds) {
  const root = mkdtempSync(join(tmpdir(), 'vexelo-held-calls-'));
  folders.push(root);
  const home = join(root, 'home');
  const child = spawn(hostProgram, [home, root, String(waitMilliseconds)], { stdio: ['pipe', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (chunk) => { log = (log + chunk).slice(-20000); });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const lines = [];
  const waiters = [];
  createInterface({ input: child.stdout }).on('line', (text) => {
    lines.push(JSON.parse(text));
    for (const waiter of [...waiters]) waiter();
  });
  const next = (what, limit = 30000) => new Promise((resolve, reject) => {
    const look = () => {
      const index = lines.findIndex(what);
      if (index < 0) return false;
      const [line] = lines.splice(index, 1);
      waiters.splice(waiters.indexOf(look), 1);
      clearTimeout(timer);
      resolve(line);
      return true;
    };
    const timer = setTimeout(() => {
      waiters.splice(waiters.indexOf(look), 1);
      reject(new Error(`the host wrote no line that was awaited; it wrote ${JSON.stringify(lines)}: ${log}`));
    }, limit);
    waiters.push(look);
    look();
  });
  const ready = await next((line) => line.ready);
  return {
    home,
    package: ready.package,
    window: ready.window,
    port: ready.port,
    next,
    // Whether a line not yet taken that `what` accepts has come.
    wrote: (what) => lines.some(what),
    release: () => child.stdin.write('release\n'),
    busy: () => child.stdin.write('busy\n'),
    free: () => child.stdin.write('free\n'),
    stop: async () => {
      child.stdin.end();
      const status = await exited;
      assert.deepEqual(status, { code: 0, signal: null }, log);
    },
  };
}

async function connectedClient(home) {
  const transport = new StdioClientTransport({
    command: program, args: [], stderr: 'pipe',
    env: { HOME: home, PATH: process.env.PATH ?? '/usr/bin:/bin', USER: process.env.USER ?? 'user' },
  });
  const client = new Client({ name: 'vexelo-held-calls', version: '1.0.0' }, { capabilities: {} });
  await client.connect(transport);
  return client;
}

// The bridge's own ends of its connections (not its listener), as the system lists them.
const bridgeConnections = (port) =>
  execFileSync('ss', ['-Htn', 'state', 'all', `( sport = :${port} )`]).toString()
    .split('\n').filter((line) => line.trim() && !line.startsWith('LISTEN'));

async function until(condition, what, limit = 30000) {
  const deadline = Date.now() + limit;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`waited in vain for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const answerOf = (result) => {
  assert.notEqual(result.isError, true, result.content?.[0]?.text);
  return JSON.parse(result.content[0].text);
};

test('a delete the client gives up while the window reads the package leaves it, and calls sent in order run in order', async () => {
  const host = await startHost(60000);
  const clients = await Promise.all([1, 2, 3, 4].map(() => connectedClient(host.home)));
  const [aborting, timingOut, first, second] = clients;
  try {
    const dispatched = (method) => host.next((line) => line.dispatched === method);

    // Given up through its AbortSignal once the application holds it.
    const giveUp = new AbortController();
    const aborted = aborting.callTool({ name: 'vexelo_delete_project', arguments: { source: host.package } },
      undefined, { signal: giveUp.signal });
    assert.equal((await dispatched('vexelo_delete_project')).held, 1);
    giveUp.abort('given up');
    await assert.rejects(aborted, /given up/);
    await host.next((line) => line.gone === 'vexelo_delete_project');

    // Given up by the client's own time-out.
    const timedOut = timingOut.callTool({ name: 'vexelo_delete_project', arguments: { source: host.package } },
      undefined, { timeout: 8000 });
    assert.equal((await dispatched('vexelo_delete_project')).held, 2);
    await assert.rejects(timedOut, (error) => error.code === -32001);
    await host.next((line) => line.gone === 'vexelo_delete_project');

    // Sent in order: a plan that adds a chapter, then a read of the timeline.
    const plan = { version: 2, operations: [{ type: 'addChapter', time: 0.5, title: 'First' }] };
    const planned = first.callTool({ name: 'vexelo_apply_edit_plan',
      arguments: { target: host.package, dryRun: false, plan } });
    assert.equal((await dispatched('vexelo_apply_edit_plan')).held, 3);
    const read = second.callTool({ name: 'vexelo_get_timeline', arguments: { target: host.package } });
    assert.equal((await dispatched('vexelo_get_timeline')).held, 4);

    // Each VexelMCP runs its calls one at a time: the one whose call was given up is free.
    const listed = answerOf(await aborting.callTool({ name: 'vexelo_list_open_projects', arguments: {} }));
    assert.deepEqual(listed.map((window) => [window.targetID, window.isOpening]), [[host.window, true]]);
    assert.ok(existsSync(host.package));

    host.release();
    await host.next((line) => line.released);
    const applied = answerOf(await planned);
    assert.equal(applied.targetID, host.window);
    const timeline = answerOf(await read);
    assert.equal(timeline.summary.targetID, host.window);
    assert.deepEqual(timeline.chapters.map((chapter) => chapter.title), ['First'], 'the plan ran first');
    // Anything left of the deletes would have run by the time a later call is answered.
    const summary = answerOf(await aborting.callTool({ name: 'vexelo_get_project_summary', arguments: { target: host.window } }));
    assert.equal(summary.packagePath, host.package);
    assert.ok(existsSync(host.package), 'a delete its client had given up ran');
  } finally {
    await Promise.all(clients.map((client) => client.close()));
    await host.stop();
  }
});

test('a call that waits on a window still reading longer than its bound is told to ask again', async () => {
  const host = await startHost(1500);
  const client = await connectedClient(host.home);
  try {
    const started = Date.now();
    const answer = await client.callTool({ name: 'vexelo_get_project_summary', arguments: { target: host.package } });
    assert.ok(Date.now() - started >= 1500, `answered after ${Date.now() - started} ms`);
    assert.equal(answer.isError, true);
    assert.deepEqual(answer.content, [{ type: 'text', text: 'The project is still opening; ask again.' }]);
  } finally {
    await client.close();
    await host.stop();
  }
});

test('a delete given up while it waits for a busy main thread never runs', async () => {
  const host = await startHost(60000);
  const client = await connectedClient(host.home);
  try {
    // The window has its store: nothing of the delete waits but the main thread.
    host.release();
    await host.next((line) => line.released);
    const ways = [
      ['its AbortSignal', (call) => {
        const giveUp = new AbortController();
        const sent = call({ signal: giveUp.signal });
        return { sent, giveUp: () => giveUp.abort('given up'), failure: /given up/ };
      }],
      ['its own time-out', (call) => ({ sent: call({ timeout: 1500 }), giveUp: () => {}, failure: (error) => error.code === -32001 })],
    ];
    for (const [way, send] of ways) {
      host.busy();
      await host.next((line) => line.busy);
      const call = send((options) => client.callTool(
        { name: 'vexelo_delete_project', arguments: { source: host.package } }, undefined, options));
      // VexelMCP's connection is there and its line on its way while the main thread is busy.
      await until(() => bridgeConnections(host.port).some((line) => line.startsWith('ESTAB')),
        `VexelMCP's connection (${way})`);
      await new Promise((resolve) => setTimeout(resolve, 300));
      call.giveUp();
      await assert.rejects(call.sent, call.failure, way);
      // The bridge has closed its end: it knows the client has gone.
      await until(() => bridgeConnections(host.port).length === 0, `the bridge's close (${way})`);
      host.free();
      // Answered once the main thread is back, after the delete would have run.
      const summary = answerOf(await client.callTool({ name: 'vexelo_get_project_summary', arguments: { target: host.window } }));
      assert.equal(summary.packagePath, host.package);
      assert.ok(existsSync(host.package), `a delete given up by ${way} ran`);
      assert.ok(!host.wrote((line) => line.dispatched === 'vexelo_delete_project'), `a delete given up by ${way} was dispatched`);
    }
  } finally {
    await client.close();
    await host.stop();
  }
});
