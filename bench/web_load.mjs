// Load on the web console: CLIENTS viewers, each on a connection of its own from its own
// loopback address (127.0.0.2, 127.0.0.3, ...: the console allows a few connections per
// address), each polling the status and then the picture (with the ETag of the last one, as the
// page does) every INTERVAL_MS for SECONDS. Prints one JSON line: requests, failures, latency.
// Usage: node web_load.mjs URL COOKIE CLIENTS SECONDS INTERVAL_MS
import http from 'node:http';

const [url, cookie, clients, seconds, interval] = process.argv.slice(2);
const base = new URL(url);
const end = Date.now() + Number(seconds) * 1000;
let requests = 0, failures = 0, pictures = 0, unchanged = 0;
const latencies = [];
const errors = new Map();

function get(agent, path, headers) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const request = http.get({ host: base.hostname, port: base.port, path, agent,
                               headers: { Cookie: cookie, ...headers }, timeout: 10000 }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => {
        latencies.push(Number(process.hrtime.bigint() - started) / 1e6);
        resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) });
      });
    });
    request.on('timeout', () => request.destroy(new Error('timeout')));
    request.on('error', (e) => resolve({ status: 0, error: e.code || e.message }));
  });
}

function fail(what) {
  failures++;
  errors.set(what, (errors.get(what) || 0) + 1);
}

async function client(n) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1, localAddress: `127.0.${1 + (n >> 8)}.${2 + (n & 0xff) % 250}` });
  let etag = '';
  while (Date.now() < end) {
    const status = await get(agent, '/api/status');
    requests++;
    if (status.status !== 200) fail('status ' + (status.error || status.status));
    const picture = await get(agent, '/api/screen.png', etag ? { 'If-None-Match': etag } : {});
    requests++;
    if (picture.status === 200) { pictures++; etag = picture.headers.etag; }
    else if (picture.status === 304) unchanged++;
    else fail('picture ' + (picture.error || picture.status));
    if (Number(interval) > 0) await new Promise((r) => setTimeout(r, Number(interval)));
  }
  agent.destroy();
}

await Promise.all([...Array(Number(clients)).keys()].map(client));
latencies.sort((a, b) => a - b);
const at = (q) => latencies.length ? Math.round(latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))] * 10) / 10 : null;
console.log(JSON.stringify({ clients: Number(clients), seconds: Number(seconds), requests, failures,
  errors: Object.fromEntries(errors), pictures, unchanged, latency_ms: { p50: at(0.5), p99: at(0.99), max: at(1) } }));
