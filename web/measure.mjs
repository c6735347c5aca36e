#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The figures of the WebAssembly build, measured on this machine (not in CI):
//   node web/measure.mjs nps [MILLISECONDS]   nodes per second on the bench's positions, in
//                                             chromium and natively, at 1 and 4 threads
//   node web/measure.mjs sizes                the .wasm and the page's files, compressed
//   node web/measure.mjs start                from opening the page to the engine's first move
// Needs the page built (web/build.sh) and the native engine in build/.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import { EngineSession } from '../npm/session.js';
import { PAGE_DIR, launchBrowser, openPage } from './test/browser.mjs';

const root = resolve(new URL('..', import.meta.url).pathname);
const NATIVE = process.env.OLVENIR_NATIVE ?? join(root, 'build/olvenir');

// The positions of the native bench (bench/olvenir-bench.cpp), so both measure the same.
function benchPositions() {
  const source = readFileSync(join(root, 'bench/olvenir-bench.cpp'), 'utf8');
  const list = source.slice(source.indexOf('POSITIONS[]'), source.indexOf('};', source.indexOf('POSITIONS[]')));
  return [...list.matchAll(/"([^"]+ [wb] [^"]+)"/g)].map((m) => m[1]);
}

// Searches every position for the given time after a new game; the sums of nodes and of
// milliseconds from the engine's own last count. Runs in Node and, as text, in the page.
async function searchPositions(engine, positions, milliseconds, threads) {
  engine.send('uci');
  await engine.waitFor('uciok');
  engine.send('setoption name Hash value 64');
  engine.send(`setoption name Threads value ${threads}`);
  engine.send('setoption name OwnBook value false');
  let nodes = 0;
  let time = 0;
  for (const fen of positions) {
    engine.send('ucinewgame');
    engine.send(`position fen ${fen}`);
    let last = null;
    const remove = engine.onLine((line) => {
      if (/^info .*\bnodes \d+.*\btime \d+/.test(line)) last = line;
    });
    const done = engine.waitFor('bestmove');
    engine.send(`go movetime ${milliseconds}`);
    await done;
    remove();
    nodes += Number(/\bnodes (\d+)/.exec(last)[1]);
    time += Number(/\btime (\d+)/.exec(last)[1]);
  }
  await engine.stop();
  return { nodes, time, nps: Math.round((nodes * 1000) / time) };
}

function nativeEngine(args = []) {
  const child = spawn(NATIVE, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const session = new EngineSession((line) => child.stdin.write(`${line}\n`), () => child.stdin.end(), true);
  createInterface({ input: child.stdout }).on('line', (line) => session._line(line));
  child.on('exit', (code) => session._exit(code ?? 1));
  return session;
}

async function measureNps(milliseconds) {
  const positions = benchPositions();
  const chromium = await launchBrowser();
  const tab = await openPage(chromium.browser);
  const rows = [];
  for (const threads of [1, 4]) {
    const web = await tab.page.evaluate(async (source, list, ms, n) => {
      const run = eval(`(${source})`);
      const { startEngine } = await import('./engine/index.js');
      return run(await startEngine({ baseUrl: new URL('./engine/dist/', location.href) }), list, ms, n);
    }, searchPositions.toString(), positions, milliseconds, threads);
    const native = await searchPositions(nativeEngine(), positions, milliseconds, threads);
    rows.push({ threads, chromium: web.nps, native: native.nps, ratio: (web.nps / native.nps).toFixed(2) });
  }
  await tab.close();
  await chromium.close();
  console.log(`${positions.length} positions, ${milliseconds} ms each`);
  console.table(rows);
}

function filesBelow(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesBelow(path) : [path];
  });
}

function measureSizes() {
  const rows = [];
  const total = { file: 'the whole page (both builds)', bytes: 0, gzip: 0, brotli: 0 };
  for (const file of filesBelow(PAGE_DIR)) {
    const bytes = readFileSync(file);
    const row = { file: file.slice(PAGE_DIR.length + 1), bytes: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length, brotli: brotliCompressSync(bytes).length };
    for (const key of ['bytes', 'gzip', 'brotli']) total[key] += row[key];
    if (/\.(wasm|js)$/.test(file) && row.bytes > 20000) rows.push(row);
  }
  rows.push(total);
  console.table(rows);
}

async function measureStart() {
  const chromium = await launchBrowser();
  const rows = [];
  for (const isolated of [true, false]) {
    const tab = await openPage(chromium.browser, { isolated });
    const ready = await tab.page.evaluate(() => performance.now());
    await tab.page.close();
    // Again in a fresh tab, to the engine's first move as White at 0.1 s a move.
    const again = await openPage(chromium.browser, { isolated });
    const { page } = again;
    await page.select('#movetime', '100');
    await page.select('#colour', 'black');
    await page.click('#new-game');
    await page.waitForFunction(() => window.olvenirPage.chess.history().length >= 1, { timeout: 60000 });
    const firstMove = await page.evaluate(() => performance.now());
    rows.push({ isolated, 'engine ready (ms)': Math.round(ready), 'first move, 0.1 s search (ms)': Math.round(firstMove) });
    await again.close();
    await tab.close().catch(() => {});
  }
  await chromium.close();
  console.table(rows);
}

const [what = 'nps', argument] = process.argv.slice(2);
if (what === 'nps') await measureNps(Number(argument ?? 1000));
else if (what === 'sizes') measureSizes();
else if (what === 'start') await measureStart();
else console.error('usage: node web/measure.mjs nps [MILLISECONDS] | sizes | start');
