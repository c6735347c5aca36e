// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The npm package as a script uses it, through its Node entry point, with and without threads:
// searches that end in the right move, a search stopped by a message while it runs, the xboard
// protocol, a book handed in as bytes, and the end on quit. OLVENIR_NPM_PACKAGE names the
// laid-out package (build-web/npm by default).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, test } from 'node:test';

const root = resolve(import.meta.dirname, '../..');
const packageDir = resolve(process.env.OLVENIR_NPM_PACKAGE ?? `${root}/build-web/npm`);
const { startEngine } = await import(`${packageDir}/node.js`);
const LINE_WAIT_MS = 60000;

const START_MOVES = 'a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 b1a3 b1c3 g1f3 g1h3'.split(' ');

// A Polyglot book of one entry: the start position (its standard key) answered by h2h4, a
// move the engine never chooses by searching.
function oneMoveBook() {
  const entry = Buffer.alloc(16);
  entry.writeBigUInt64BE(0x463b96181691fc9cn, 0);
  const h2h4 = 7 | (3 << 3) | (7 << 6) | (1 << 9);
  entry.writeUInt16BE(h2h4, 8);
  entry.writeUInt16BE(1, 10);
  return new Uint8Array(entry);
}

async function uciEngine(threads, options = {}) {
  const engine = await startEngine({ threads, args: ['--hash-size', '16'], ...options });
  engine.send('uci');
  await engine.waitFor('uciok', LINE_WAIT_MS);
  return engine;
}

async function bestMove(engine, position, go) {
  const answer = engine.waitFor('bestmove', LINE_WAIT_MS);
  engine.send(`position ${position}`);
  engine.send(go);
  return (await answer).split(' ')[1];
}

for (const threads of [false, true]) {
  describe(threads ? 'with threads' : 'on one thread', () => {
    test('searches to a depth and answers a legal move, the mate when there is one', async () => {
      const engine = await uciEngine(threads);
      if (threads) engine.send('setoption name Threads value 2');
      engine.send('setoption name OwnBook value false');
      const cases = [
        { position: 'startpos', go: 'go depth 6', legal: START_MOVES },
        { position: 'fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1', go: 'go depth 4', legal: ['d1d8'] },
        { position: 'startpos moves e2e4 e7e5 g1f3', go: 'go nodes 20000', legal: null },
      ];
      for (const { position, go, legal } of cases) {
        const move = await bestMove(engine, position, go);
        if (legal !== null) assert.ok(legal.includes(move), `${position}: ${move}`);
        else assert.match(move, /^[a-h][1-8][a-h][1-8]$/);
      }
      assert.equal(await engine.stop(), 0);
    });

    test('a search without a limit takes isready and stop while it runs', async () => {
      const engine = await uciEngine(threads);
      const lines = [];
      engine.onLine((line) => lines.push(line));
      engine.send('position startpos');
      engine.send('go infinite');
      await engine.waitFor((line) => line.startsWith('info depth'), LINE_WAIT_MS);
      engine.send('isready');
      await engine.waitFor('readyok', LINE_WAIT_MS);
      const answer = engine.waitFor('bestmove', LINE_WAIT_MS);
      engine.send('stop');
      assert.ok(START_MOVES.includes((await answer).split(' ')[1]));
      assert.ok(lines.indexOf('readyok') < lines.findIndex((line) => line.startsWith('bestmove')));
      assert.equal(await engine.stop(), 0);
    });

    test('speaks the xboard protocol too', async () => {
      const engine = await startEngine({ threads, args: ['--hash-size', '16', '--no-book'] });
      const done = engine.waitFor('feature done=1', LINE_WAIT_MS);
      engine.send('xboard');
      engine.send('protover 2');
      await done;
      const answer = engine.waitFor((line) => line.startsWith('move '), LINE_WAIT_MS);
      for (const line of ['new', 'sd 4', 'usermove e2e4', 'go']) engine.send(line);
      assert.match(await answer, /^move [a-h][1-8][a-h][1-8]$/);
      assert.equal(await engine.stop(), 0);
    });

    test('plays from a book handed in as bytes', async () => {
      const engine = await uciEngine(threads, { book: oneMoveBook() });
      assert.equal(await bestMove(engine, 'startpos', 'go depth 2'), 'h2h4');
      assert.equal(await engine.stop(), 0);
    });
  });
}

test('quit ends the engine, and lines sent afterwards are dropped', async () => {
  const engine = await startEngine({ args: ['--hash-size', '16'] });
  engine.send('quit');
  assert.equal(await engine.exited, 0);
  engine.send('uci');
  await assert.rejects(engine.waitFor('uciok', 1000));
});

test("the package's version is the engine's", () => {
  const engineVersion = readFileSync(`${root}/CMakeLists.txt`, 'utf8').match(/project\(olvenir VERSION ([0-9.]+)/)[1];
  const pkg = JSON.parse(readFileSync(`${packageDir}/package.json`, 'utf8'));
  assert.equal(pkg.name, 'olvenir');
  assert.equal(pkg.version, engineVersion);
});
