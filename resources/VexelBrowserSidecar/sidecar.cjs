// VexelMCP's browser sidecar: one JSON request per line on standard input, one JSON answer per
// line on standard output ({"id", "result"} or {"id", "error": {"code", "message"}}). It attaches
// to the private browser VexelMCP started and acts on its page; diagnostics go to standard error.
// It ends when its input closes.

'use strict';

const readline = require('node:readline');
const puppeteer = require('puppeteer-core');

const protocolVersion = 1;
const referenceAttribute = 'data-vexel-ref';
const milestones = {
  load: 'load',
  domContentLoaded: 'domcontentloaded',
  networkAlmostIdle: 'networkidle2',
  networkIdle: 'networkidle0',
};

let browser = null;
let snapshotGeneration = 0;

class SidecarError extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

function clamp(value, low, high, fallback) {
  const number = typeof value === 'number' && Number.isFinite(value) ? value : fallback;
  return Math.min(high, Math.max(low, number));
}

function byteLength(text) {
  return Buffer.byteLength(text, 'utf8');
}

// The same rule VexelMCP applies: absolute http or https, a host, no user or password part.
function checkNavigationURL(text) {
  const refuse = () => {
    throw new SidecarError('invalidURL',
      'Browser navigation permits only absolute http or https URLs without embedded credentials.');
  };
  if (typeof text !== 'string' || text.length > 8192) refuse();
  let url;
  try {
    url = new URL(text);
  } catch {
    refuse();
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') refuse();
  if (!url.hostname) refuse();
  if (/^[a-z][a-z0-9+.-]*:\/\/[^/?#]*@/i.test(text)) refuse();
  return url.href;
}

async function currentPage() {
  if (!browser || !browser.connected) throw new SidecarError('notConnected', 'The browser is not connected.');
  const pages = await browser.pages();
  const visible = pages.filter((page) => !page.url().startsWith('devtools://'));
  if (visible.length === 0) throw new SidecarError('noPage', 'The browser has no open page.');
  return visible[visible.length - 1];
}

async function elementForReference(page, ref) {
  if (typeof ref !== 'string' || ref.length === 0 || ref.length > 64 || !/^[A-Za-z0-9:_-]+$/.test(ref))
    throw new SidecarError('invalidRef', 'The element reference is not one a snapshot gave.');
  const handles = await page.$$(`[${referenceAttribute}="${ref}"]`);
  if (handles.length === 0)
    throw new SidecarError('staleRef', 'No element has that reference; take a new snapshot.');
  if (handles.length > 1) return { handle: handles[0], ambiguous: true };
  return { handle: handles[0], ambiguous: false };
}

async function pageSummary(page) {
  return { url: page.url(), title: await page.title() };
}

// Where an element can be acted on without scrolling: the middle of the part of its box that
// the viewport and every clipping ancestor leave visible, or nothing when no part is.
async function visiblePoint(handle) {
  return handle.evaluate((element) => {
    const box = element.getBoundingClientRect();
    const rounded = { x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width),
                      height: Math.round(box.height) };
    let left = Math.max(box.left, 0);
    let top = Math.max(box.top, 0);
    let right = Math.min(box.right, innerWidth);
    let bottom = Math.min(box.bottom, innerHeight);
    for (let ancestor = element.parentElement; ancestor; ancestor = ancestor.parentElement) {
      const style = getComputedStyle(ancestor);
      if (!/(auto|scroll|hidden|clip)/.test(`${style.overflowX} ${style.overflowY}`)) continue;
      const clip = ancestor.getBoundingClientRect();
      left = Math.max(left, clip.left);
      top = Math.max(top, clip.top);
      right = Math.min(right, clip.right);
      bottom = Math.min(bottom, clip.bottom);
    }
    if (right - left < 1 || bottom - top < 1) return { visible: false, box: rounded };
    return { visible: true, x: (left + right) / 2, y: (top + bottom) / 2, box: rounded };
  });
}

function needsScroll(point) {
  return {
    outcome: 'failed',
    requiresScroll: true,
    reason: 'The target is outside the visible part of the page. Scroll to reveal it, take a fresh ' +
      'snapshot, then use the new ref.',
    box: point.box,
  };
}

// Input reaches a page only while its window is shown: bring it in front of whatever covers it.
async function bringForward(page) {
  await page.bringToFront();
}

const methods = {
  async handshake() {
    return { protocolVersion, runtime: process.version };
  },

  async connect({ browserWSEndpoint, initialURL }) {
    if (typeof browserWSEndpoint !== 'string' || !browserWSEndpoint.startsWith('ws://127.0.0.1:'))
      throw new SidecarError('invalidEndpoint', 'The browser endpoint must be on the loopback address.');
    browser = await puppeteer.connect({ browserWSEndpoint, defaultViewport: null });
    // A browser started with a page to open may not have begun opening it yet: until it has, the
    // window holds an empty document whose readiness would satisfy a wait for the page's load.
    const opensAPage = typeof initialURL === 'string' && initialURL !== 'about:blank';
    const begun = (page) => page.url() !== '' && (!opensAPage || page.url() !== 'about:blank');
    const deadline = Date.now() + 10000;
    let page = await currentPage().catch(() => null);
    while ((!page || !begun(page)) && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 25));
      page = await currentPage().catch(() => null);
    }
    if (!page) page = await currentPage();
    return { connected: true, ...(await pageSummary(page)) };
  },

  async status() {
    const page = await currentPage();
    return { connected: true, ...(await pageSummary(page)) };
  },

  // The visible, meaningful elements in document order, each with a reference the other
  // methods take; references of earlier snapshots stop working.
  async snapshot(params) {
    const limit = Math.round(clamp(params?.limit, 1, 300, 150));
    const page = await currentPage();
    const generation = ++snapshotGeneration;
    const nodes = await page.evaluate((attribute, limit, generation) => {
      for (const old of document.querySelectorAll(`[${attribute}]`)) old.removeAttribute(attribute);
      const interesting = 'a[href],button,input,select,textarea,summary,[role],[contenteditable="true"],' +
        'h1,h2,h3,h4,h5,h6,label,img[alt],p,li,td,th';
      const nodes = [];
      let truncated = false;
      for (const element of document.querySelectorAll(interesting)) {
        const box = element.getBoundingClientRect();
        const style = getComputedStyle(element);
        if (box.width <= 0 || box.height <= 0 || style.visibility === 'hidden' || style.display === 'none')
          continue;
        if (nodes.length >= limit) {
          truncated = true;
          break;
        }
        const ref = `e${generation}-${nodes.length + 1}`;
        element.setAttribute(attribute, ref);
        const text = (element.getAttribute('aria-label') || element.innerText || element.value ||
                      element.getAttribute('alt') || element.getAttribute('placeholder') || '')
          .replace(/\s+/g, ' ').trim().slice(0, 200);
        nodes.push({
          ref,
          role: element.getAttribute('role') || element.tagName.toLowerCase(),
          name: text,
          ...(element.href ? { href: element.href } : {}),
          ...(element.type && element.tagName === 'INPUT' ? { inputType: element.type } : {}),
          box: { x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width),
                 height: Math.round(box.height) },
        });
      }
      return { nodes, truncated };
    }, referenceAttribute, limit, generation);
    return { ...(await pageSummary(page)), ...nodes };
  },

  async navigate(params) {
    const url = checkNavigationURL(params?.url);
    const waitUntil = milestones[params?.waitUntil] ?? 'load';
    const timeout = clamp(params?.timeoutSeconds, 0.1, 30, 10) * 1000;
    const page = await currentPage();
    const response = await page.goto(url, { waitUntil, timeout });
    return { navigated: true, status: response ? response.status() : null, ...(await pageSummary(page)) };
  },

  async click(params) {
    const page = await currentPage();
    const { handle, ambiguous } = await elementForReference(page, params?.ref);
    const point = await visiblePoint(handle);
    if (!point.visible) return needsScroll(point);
    await bringForward(page);
    try {
      await page.mouse.click(point.x, point.y);
    } catch (error) {
      return { outcome: 'failed', reason: String(error.message || error) };
    }
    return { outcome: ambiguous ? 'ambiguous' : 'clicked', ...(await pageSummary(page)) };
  },

  async type(params) {
    const text = params?.text;
    if (typeof text !== 'string' || byteLength(text) > 20000)
      throw new SidecarError('invalidText', 'The text to type must be at most 20,000 bytes.');
    const page = await currentPage();
    const { handle } = await elementForReference(page, params?.ref);
    const point = await visiblePoint(handle);
    if (!point.visible) return needsScroll(point);
    await bringForward(page);
    await handle.evaluate((element) => element.focus({ preventScroll: true }));
    if (params?.replace === true) {
      await handle.evaluate((element) => {
        if (typeof element.select === 'function') element.select();
        else document.getSelection()?.selectAllChildren(element);
      });
    }
    await page.keyboard.type(text);
    return { outcome: 'typed', characters: [...text].length };
  },

  async selectText(params) {
    const wanted = params?.text;
    if (wanted !== undefined && (typeof wanted !== 'string' || byteLength(wanted) > 4000))
      throw new SidecarError('invalidText', 'The text to select must be at most 4,000 bytes.');
    const occurrence = Math.max(0, Math.floor(clamp(params?.occurrence, 0, Number.MAX_SAFE_INTEGER, 0)));
    const page = await currentPage();
    const { handle } = await elementForReference(page, params?.ref);
    const point = await visiblePoint(handle);
    if (!point.visible) return needsScroll(point);
    await bringForward(page);
    const selected = await handle.evaluate((element, wanted, occurrence) => {
      const selection = document.getSelection();
      selection.removeAllRanges();
      const range = document.createRange();
      if (wanted === undefined || wanted === null) {
        range.selectNodeContents(element);
        selection.addRange(range);
        return selection.toString();
      }
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      let seen = 0;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        let from = 0;
        for (;;) {
          const at = node.data.indexOf(wanted, from);
          if (at < 0) break;
          if (seen === occurrence) {
            range.setStart(node, at);
            range.setEnd(node, at + wanted.length);
            selection.addRange(range);
            return selection.toString();
          }
          ++seen;
          from = at + 1;
        }
      }
      return null;
    }, wanted ?? null, occurrence);
    if (selected === null) return { outcome: 'failed', reason: 'The text was not found in the element.' };
    return { outcome: 'selected', length: [...selected].length };
  },

  // One continuous, eased wheel gesture over the chosen duration.
  async scroll(params, signal) {
    const deltaX = clamp(params?.deltaX, -5000, 5000, 0);
    const deltaY = clamp(params?.deltaY, -5000, 5000, 0);
    const duration = clamp(params?.durationSeconds, 0.2, 10, 0.6);
    const page = await currentPage();
    const size = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
    let x = typeof params?.x === 'number' ? params.x : size.width / 2;
    let y = typeof params?.y === 'number' ? params.y : size.height / 2;
    if (params?.ref !== undefined) {
      const { handle } = await elementForReference(page, params.ref);
      const box = await handle.boundingBox();
      if (box) {
        x = box.x + box.width / 2;
        y = box.y + box.height / 2;
      }
    }
    const position = () => page.evaluate((x, y) => {
      let element = document.elementFromPoint(x, y);
      while (element && element !== document.scrollingElement &&
             element.scrollHeight <= element.clientHeight && element.scrollWidth <= element.clientWidth)
        element = element.parentElement;
      const target = element || document.scrollingElement;
      return { left: target.scrollLeft, top: target.scrollTop };
    }, x, y);
    const before = await position();
    await bringForward(page);
    await page.mouse.move(x, y);
    const steps = Math.max(2, Math.round(duration * 60));
    const ease = (t) => (t < 0.5 ? 2 * t * t : 1 - Math.pow(-2 * t + 2, 2) / 2);
    let sentX = 0;
    let sentY = 0;
    for (let step = 1; step <= steps; ++step) {
      // A gesture whose time ran out stops here rather than go on under the next action.
      if (signal.aborted) throw signal.reason;
      const progress = ease(step / steps);
      const stepX = deltaX * progress - sentX;
      const stepY = deltaY * progress - sentY;
      sentX += stepX;
      sentY += stepY;
      await page.mouse.wheel({ deltaX: stepX, deltaY: stepY });
      await new Promise((resolve) => setTimeout(resolve, (duration * 1000) / steps));
    }
    const after = await position();
    return { moved: after.left !== before.left || after.top !== before.top, scrollLeft: after.left,
             scrollTop: after.top };
  },

  async wait(params) {
    const until = milestones[params?.until] ?? 'load';
    const timeout = clamp(params?.timeoutSeconds, 0.1, 30, 10) * 1000;
    const page = await currentPage();
    if (until === 'load' || until === 'domcontentloaded') {
      const state = until === 'load' ? 'complete' : 'interactive';
      await page.waitForFunction((state) => document.readyState === 'complete' || document.readyState === state,
                                 { timeout }, state);
    } else {
      await page.waitForNetworkIdle({ idleTime: 500, concurrency: until === 'networkidle2' ? 2 : 0, timeout });
    }
    return { reached: params?.until ?? 'load', ...(await pageSummary(page)) };
  },

  async disconnect() {
    if (browser) await browser.disconnect().catch(() => {});
    browser = null;
    return { disconnected: true };
  },
};

// Each method ends within its limit, a little under the wait of VexelMCP for its answer, so that
// a page that never acknowledges an action (a window hidden behind another) times out that one
// action and leaves the next its turn.
const limits = {
  handshake: 4, connect: 14, status: 8, snapshot: 13, navigate: 33, click: 13, type: 28,
  selectText: 13, scroll: 13, wait: 33, disconnect: 2,
};

async function withinLimit(name, work) {
  const seconds = limits[name] ?? 13;
  const controller = new AbortController();
  let timer;
  const expired = new Promise((_, reject) => {
    timer = setTimeout(() => {
      const error = new SidecarError('timedOut',
        `The browser did not finish '${name}' within ${seconds} s: its page did not respond, perhaps ` +
        'because another window covers it. The session stays usable; take a fresh snapshot before ' +
        'the next action.');
      controller.abort(error);
      reject(error);
    }, seconds * 1000);
  });
  try {
    return await Promise.race([work(controller.signal), expired]);
  } finally {
    clearTimeout(timer);
  }
}

function answer(message) {
  process.stdout.write(`${JSON.stringify(message)}\n`);
}

const lines = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
let queue = Promise.resolve();
lines.on('line', (line) => {
  if (line.trim() === '') return;
  let request;
  try {
    request = JSON.parse(line);
  } catch {
    process.stderr.write('vexel-browser-sidecar: a request line is not JSON\n');
    return;
  }
  const id = typeof request?.id === 'string' ? request.id : String(request?.id ?? '');
  const method = Object.hasOwn(methods, request?.method) ? methods[request.method] : null;
  const run = async () => {
    if (!method) return answer({ id, error: { code: 'unknownMethod', message: `Unknown method '${request?.method}'.` } });
    try {
      const result = await withinLimit(request.method, (signal) => method(request.params ?? {}, signal));
      answer({ id, result: result ?? null });
    } catch (error) {
      answer({ id, error: { code: error.code || error.name || 'error', message: String(error.message || error) } });
    }
  };
  // The status reads and waits behind nothing; the actions go one at a time, in order, as the
  // page sees them.
  if (request?.method === 'status') return void run();
  queue = queue.then(run);
});
lines.on('close', async () => {
  await queue;
  if (browser) await browser.disconnect().catch(() => {});
  process.exit(0);
});
