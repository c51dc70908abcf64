// Load on the web console as pages that are pushed to: CLIENTS viewers, each from its own
// loopback address (127.0.0.2, 127.0.0.3, ...), each holding one event stream (GET /api/events)
// for SECONDS and asking for the picture (/api/screen.png?frame=N, with the ETag of the last
// one) only when an event names a picture frame it has not seen, as the page does. Prints one
// JSON line: events, keep-alives, pictures, kept connections found closed (asked again),
// failures, streams cut before the end, latency of the pictures. PICTURES=0: the streams alone.
// Usage: node web_stream_load.mjs URL COOKIE CLIENTS SECONDS [PICTURES]
import http from 'node:http';

const [url, cookie, clients, seconds, withPictures = '1'] = process.argv.slice(2);
const base = new URL(url);
const end = Date.now() + Number(seconds) * 1000;
let resets = 0, events = 0, keepAlives = 0, pictures = 0, unchanged = 0, failures = 0, cut = 0;
const latencies = [];
const errors = new Map();

function fail(what) {
  failures++;
  errors.set(what, (errors.get(what) || 0) + 1);
}

function picture(agent, frame, etag, retried = false) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const request = http.get({ host: base.hostname, port: base.port, path: '/api/screen.png?frame=' + frame, agent,
                               headers: { Cookie: cookie, ...(etag ? { 'If-None-Match': etag } : {}) }, timeout: 10000 },
    (response) => {
      response.on('data', () => {});
      response.on('end', () => {
        latencies.push(Number(process.hrtime.bigint() - started) / 1e6);
        if (response.statusCode === 200) { pictures++; resolve(response.headers.etag); }
        else { if (response.statusCode === 304) unchanged++; else fail('picture ' + response.statusCode); resolve(etag); }
      });
    });
    request.on('timeout', () => request.destroy(new Error('timeout')));
    // A kept connection the console closed to make room is asked again on a new one, as a
    // browser does.
    request.on('error', (e) => {
      if (e.code === 'ECONNRESET' && !retried) { resets++; resolve(picture(agent, frame, etag, true)); return; }
      fail('picture ' + (e.code || e.message)); resolve(etag);
    });
  });
}

function client(n) {
  const localAddress = `127.0.${1 + (n >> 8)}.${2 + (n & 0xff) % 250}`;
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1, localAddress });
  return new Promise((resolve) => {
    let etag = '', shown = -1, fetching = false, wanted = -1, buffer = '';
    const fetchLatest = async () => {
      fetching = true;
      while (wanted !== shown && Date.now() < end) {
        const frame = wanted;
        etag = await picture(agent, frame, etag);
        shown = frame;
      }
      fetching = false;
    };
    const request = http.get({ host: base.hostname, port: base.port, path: '/api/events', localAddress,
                               headers: { Cookie: cookie, Accept: 'text/event-stream' } }, (response) => {
      if (response.statusCode !== 200) { fail('stream ' + response.statusCode); response.resume(); return; }
      response.setEncoding('utf8');
      response.on('data', (chunk) => {
        buffer += chunk;
        let at;
        while ((at = buffer.indexOf('\n\n')) >= 0) {
          const block = buffer.slice(0, at);
          buffer = buffer.slice(at + 2);
          const data = block.split('\n').filter((l) => l.startsWith('data: ')).map((l) => l.slice(6)).join('\n');
          if (!data) { if (block.startsWith(':')) keepAlives++; continue; }
          events++;
          const status = JSON.parse(data);
          if (withPictures !== '0' && status.picture_frame && status.picture_frame !== shown) {
            wanted = status.picture_frame;
            if (!fetching) fetchLatest();
          }
        }
      });
      response.on('end', () => { if (Date.now() < end - 500) cut++; });
    });
    request.on('error', (e) => { if (Date.now() < end - 500) fail('stream ' + (e.code || e.message)); });
    setTimeout(() => { request.destroy(); agent.destroy(); resolve(); }, Math.max(0, end - Date.now()));
  });
}

await Promise.all([...Array(Number(clients)).keys()].map(client));
latencies.sort((a, b) => a - b);
const at = (q) => latencies.length ? Math.round(latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))] * 10) / 10 : null;
console.log(JSON.stringify({ clients: Number(clients), seconds: Number(seconds), events, keep_alives: keepAlives, pictures,
  unchanged, resets, failures, errors: Object.fromEntries(errors), cut, picture_latency_ms: { p50: at(0.5), p99: at(0.99), max: at(1) } }));
