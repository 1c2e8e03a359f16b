// The native messaging host as a real browser meets it: Debian's Chromium, on a private X server,
// loads a small unpacked extension that talks to the host through the browser's own native
// messaging (one message, then a port with two), and the extension reports what came back to a
// loopback server of the test's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash, generateKeyPairSync } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const host = process.env.VEXELO_NATIVE_HOST_PROGRAM;
const chromium = '/usr/bin/chromium';
const extensionSource = join(dirname(fileURLToPath(import.meta.url)), 'extension');

// An unpacked extension's id comes from the public key in its manifest: the first 32 hex digits
// of the key's SHA-256, each written as a letter from a to p.
function extensionKey() {
  const { publicKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
  const der = publicKey.export({ type: 'spki', format: 'der' });
  const id = [...createHash('sha256').update(der).digest('hex').slice(0, 32)]
    .map((digit) => String.fromCharCode(97 + parseInt(digit, 16))).join('');
  return { key: der.toString('base64'), id };
}

// What the extension posts, by path, as each arrives.
function reportServer() {
  const waiting = new Map();
  const arrived = new Map();
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      response.writeHead(204, { 'Access-Control-Allow-Origin': '*' });
      response.end();
      const what = request.url.slice(1);
      arrived.set(what, JSON.parse(body));
      waiting.get(what)?.(arrived.get(what));
    });
  });
  const report = (what, limit) => new Promise((resolve, reject) => {
    if (arrived.has(what)) return resolve(arrived.get(what));
    const timer = setTimeout(() => reject(new Error(`the extension never reported "${what}"`)), limit);
    waiting.set(what, (value) => { clearTimeout(timer); resolve(value); });
  });
  return { server, report };
}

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

async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const exited = new Promise((resolve) => xvfb.on('exit', resolve));
  const display = await new Promise((resolve, reject) => {
    let number = '';
    xvfb.stdio[3].on('data', (chunk) => { number += chunk; if (number.includes('\n')) resolve(`:${number.trim()}`); });
    xvfb.on('exit', () => reject(new Error('Xvfb ended before naming its display')));
  });
  return { display, stop: async () => { xvfb.kill('SIGTERM'); await exited; } };
}

test('an extension in Chromium talks to the host through the browser\'s native messaging', { skip: !existsSync(chromium) && 'needs Debian\'s chromium' }, async () => {
  assert.ok(host && existsSync(host), 'VEXELO_NATIVE_HOST_PROGRAM must name the built host');
  const folder = mkdtempSync(join(tmpdir(), 'vexelo-native-host-browser-'));
  const { server, report } = reportServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const x = await startXvfb();
  let browser;
  try {
    // The extension, with a key so that its id is known, and the address to report to.
    const extension = join(folder, 'extension');
    mkdirSync(extension);
    const { key, id } = extensionKey();
    const manifest = JSON.parse(readFileSync(join(extensionSource, 'manifest.json'), 'utf8'));
    writeFileSync(join(extension, 'manifest.json'), JSON.stringify({ ...manifest, key }));
    copyFileSync(join(extensionSource, 'worker.js'), join(extension, 'worker.js'));
    writeFileSync(join(extension, 'report.js'), `const reportAddress = 'http://127.0.0.1:${server.address().port}';\n`);

    // With a private profile the browser reads host manifests from its NativeMessagingHosts.
    const profile = join(folder, 'profile');
    mkdirSync(join(profile, 'NativeMessagingHosts'), { recursive: true });
    writeFileSync(join(profile, 'NativeMessagingHosts', 'com.kelvar.vexel_extension.json'), JSON.stringify({
      name: 'com.kelvar.vexel_extension', description: 'Vexelo browser telemetry', path: host, type: 'stdio',
      allowed_origins: [`chrome-extension://${id}/`],
    }));

    const home = join(folder, 'home');
    mkdirSync(home);
    const args = [`--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
      '--disable-features=DisableLoadExtensionCommandLineSwitch', `--load-extension=${extension}`,
      `--disable-extensions-except=${extension}`, 'about:blank'];
    if (process.getuid() === 0) args.unshift('--no-sandbox');
    let said = '';
    // A session of its own, so that the browser and its helpers end together.
    browser = spawn(chromium, args, { detached: true, stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, DISPLAY: x.display, HOME: home } });
    browser.stderr.on('data', (chunk) => { said = (said + chunk).slice(-4000); });

    const once = await report('once', 60000).catch((error) => { throw new Error(`${error.message}; the browser said: ${said}`); });
    assert.deepEqual(once, { reply: { echo: { kind: 'hello', n: 1 } }, error: null });
    const overPort = await report('port', 30000);
    assert.deepEqual(overPort, {
      replies: [{ echo: { kind: 'tab', title: 'Ünïcode ✓ "quoted"' } }, { echo: [1, 2.5, null, true] }],
      error: null,
    });
  } finally {
    if (browser?.pid) {
      const ended = browser.exitCode !== null ? Promise.resolve() : new Promise((resolve) => browser.on('exit', resolve));
      try { process.kill(-browser.pid, 'SIGTERM'); } catch { /* gone */ }
      await ended;
    }
    // The browser's helpers and the hosts it started outlive it for a moment.
    const deadline = Date.now() + 20000;
    for (let left = processesNaming(folder); left.length > 0; left = processesNaming(folder)) {
      if (Date.now() > deadline) for (const pid of left) try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    await x.stop();
    await new Promise((resolve) => server.close(resolve));
    rmSync(folder, { recursive: true, force: true });
  }
});
