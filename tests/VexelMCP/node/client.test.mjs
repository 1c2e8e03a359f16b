// VexelMCP as the reference client's stdio server, started the way MCP clients start it: with
// only HOME, LOGNAME, PATH, SHELL, TERM and USER in its environment.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const program = process.env.VEXELMCP_PROGRAM;
const snapshots = process.env.VEXELMCP_SNAPSHOTS;
assert.ok(program && snapshots, 'VEXELMCP_PROGRAM and VEXELMCP_SNAPSHOTS must be set');

let home;
const endpointFolder = () => join(home, '.local', 'share', 'Vexelo', 'AgentAPI');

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

after(() => {
  rmSync(home, { recursive: true, force: true });
});

test('initialize and tools/list give the 63 tools, each equal to its snapshot', async () => {
  const client = await connectedClient();
  try {
    assert.deepEqual(client.getServerVersion(), { name: 'Vexelo', title: 'Vexelo', version: '0.1.0' });
    const { tools } = await client.listTools();
    assert.equal(tools.length, 63);
    const names = readdirSync(snapshots).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5));
    assert.deepEqual([...tools.map((t) => t.name)].sort(), names.sort());
    for (const tool of tools) {
      const snapshot = JSON.parse(readFileSync(join(snapshots, `${tool.name}.json`), 'utf8'));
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
  assert.deepEqual(messages.map((m) => m.id ?? m.error?.code), [1, -32700, -32700, 3, -32700, 4]);
  assert.deepEqual(messages[5].result, {});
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
