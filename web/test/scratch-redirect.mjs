import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, extname } from 'node:path';
import { launch } from './browsers.js';
const root = '/work/wt-host/build-web';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = createServer(async (req, res) => {
  const url = new URL(req.url, 'http://x');
  if (url.pathname === '/index.html') { res.writeHead(301, { Location: '/' + url.search }); res.end(); return; }
  let path = url.pathname.endsWith('/') ? url.pathname + 'index.html' : url.pathname;
  try { const body = await readFile(join(root, path)); res.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' }); res.end(body); }
  catch { res.writeHead(404).end(); }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;
for (const name of process.argv.slice(2)) {
  const browser = await launch(name);
  const page = await browser.newPage();
  await page.goto(base + '?seed=1&rolls=10');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
  const r = await page.goto(base + 'index.html?seed=3&rolls=30').then((x) => `ok ${x?.status()}`, (e) => e.message);
  console.log(name, r, page.url(), await page.evaluate(() => document.getElementById('summary')?.textContent).catch((e) => e.message));
  await browser.close();
}
server.close(); server.closeAllConnections();
