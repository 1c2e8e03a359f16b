// Runs as the extension loads: one message with sendNativeMessage, then two over a port, each
// answer sent to the test's loopback server (its address is in report.js, written by the test).
importScripts('report.js');

const host = 'com.kelvar.vexel_extension';

function report(what, value) {
  return fetch(`${reportAddress}/${what}`, { method: 'POST', body: JSON.stringify(value) });
}

chrome.runtime.sendNativeMessage(host, { kind: 'hello', n: 1 }, (reply) => {
  report('once', { reply: reply ?? null, error: chrome.runtime.lastError?.message ?? null }).then(() => {
    const port = chrome.runtime.connectNative(host);
    const replies = [];
    port.onMessage.addListener((message) => {
      replies.push(message);
      if (replies.length === 2) {
        port.disconnect();
        report('port', { replies, error: null });
      }
    });
    port.onDisconnect.addListener(() => {
      if (replies.length < 2) report('port', { replies, error: chrome.runtime.lastError?.message ?? null });
    });
    port.postMessage({ kind: 'tab', title: 'Ünïcode ✓ "quoted"' });
    port.postMessage([1, 2.5, null, true]);
  });
});
