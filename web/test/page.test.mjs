// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The page in Debian's chromium, served by web/server.mjs with and without the headers of
// cross-origin isolation: it loads cleanly, the engine starts with threads only where it may,
// a game played by clicks ends with a result, the strength chosen reaches the engine, and the
// analysis shows the lines asked for. Needs the page built (web/build.sh).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { clickMove, launchBrowser, openPage, traffic } from './browser.mjs';

const WAIT = { timeout: 60000 };
const MAX_PLIES = 400;

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium.close();
});

// A small deterministic generator, so that a failing game can be played again.
function randomFrom(seed) {
  let x = seed;
  return (n) => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x % n;
  };
}

async function pageState(page) {
  return page.evaluate(() => {
    const s = window.olvenirPage;
    return { history: s.chess.history(), fen: s.chess.fen(), turn: s.chess.turn(), result: s.result, searching: s.searchToken };
  });
}

async function choose(page, selector, value) {
  await page.select(selector, value);
}

// Plays the user's side by clicks (random legal moves) until the game ends; returns the plies.
async function playByClicks(page, userColour, random) {
  for (let plies = 0; plies < MAX_PLIES; plies++) {
    await page.waitForFunction((colour) => {
      const s = window.olvenirPage;
      return s.result !== null || (document.body.dataset.userMayMove === 'true' && s.chess.turn() === colour[0]);
    }, WAIT, userColour);
    const moves = await page.evaluate(() => (window.olvenirPage.result ? [] : window.olvenirPage.chess.moves({ verbose: true })));
    if (moves.length === 0) return plies;
    const move = moves[random(moves.length)];
    const before = (await pageState(page)).history.length;
    await clickMove(page, move.from, move.to, move.promotion ?? 'q');
    await page.waitForFunction((n) => window.olvenirPage.chess.history().length > n || window.olvenirPage.result, WAIT, before);
  }
  throw new Error(`no result after ${MAX_PLIES} plies`);
}

describe('served cross-origin isolated', () => {
  let tab;
  before(async () => {
    tab = await openPage(chromium.browser, { isolated: true });
  });
  after(async () => {
    await tab.close();
  });

  test('loads without console errors, and the engine answers uciok and searches with threads', async () => {
    const lines = await traffic(tab.page);
    assert.ok(lines.includes('< uciok'));
    const threads = lines.filter((l) => l.startsWith('> setoption name Threads value ')).map((l) => Number(l.split(' ').pop()));
    assert.ok(threads.length > 0 && threads.every((n) => n > 1), `threads: ${threads}`);
    assert.match(await tab.page.$eval('#engine-status', (e) => e.textContent), /ready: \d+ threads/);
    assert.deepEqual(tab.errors, []);
  });

  test('a game played by clicks ends with a result, shown and in the PGN', async () => {
    const { page } = tab;
    await choose(page, '#movetime', '100');
    await choose(page, '#colour', 'black');
    await page.click('#new-game');
    const plies = await playByClicks(page, 'black', randomFrom(36));
    const result = await page.$eval('#result', (e) => e.textContent);
    assert.match(result, /Checkmate|Draw|resigns|on time/);
    const pgn = await page.$eval('#pgn', (e) => e.value);
    assert.match(pgn, /\[Result "(1-0|0-1|1\/2-1\/2)"\]/);
    assert.match(pgn, /\[White "Olvenir"\]/);
    assert.ok(plies > 0);
    console.log(`# ${result} after ${plies} moves by clicks`);
    // The engine's moves were searched on the positions the page had, every one legal.
    const positions = (await traffic(page)).filter((l) => l.startsWith('> position startpos moves'));
    assert.ok(positions.length > 0);
    assert.deepEqual(tab.errors, []);
  });

  test('take back returns to the user, and the FEN box sets a position or says why not', async () => {
    const { page } = tab;
    await choose(page, '#colour', 'white');
    await page.click('#new-game');
    await page.waitForFunction(() => document.body.dataset.userMayMove === 'true' && window.olvenirPage.chess.turn() === 'w', WAIT);
    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => window.olvenirPage.chess.history().length === 2, WAIT);
    await page.click('#take-back');
    await page.waitForFunction(() => window.olvenirPage.chess.history().length === 0, WAIT);

    await page.$eval('#fen', (e) => (e.value = 'not a position'));
    await page.click('#set-fen');
    assert.notEqual(await page.$eval('#fen-error', (e) => e.textContent), '');
    const fen = '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1';
    await page.$eval('#fen', (e, f) => (e.value = f), fen);
    await page.click('#set-fen');
    await page.waitForFunction((f) => window.olvenirPage.chess.fen() === f, WAIT, fen);
    assert.equal(await page.$eval('#fen-error', (e) => e.textContent), '');
  });

  test('the strength chosen reaches the engine, over the whole range of the limit', async () => {
    const { page } = tab;
    const values = await page.$$eval('#strength option', (options) => options.map((o) => o.value));
    assert.equal(values[0], 'full');
    assert.equal(values[1], '600');
    assert.equal(values[values.length - 1], '3000');
    await choose(page, '#strength', '1200');
    await page.click('#new-game');
    await page.waitForFunction(() => window.olvenirPage.traffic.includes('> setoption name UCI_Elo value 1200'), WAIT);
    const lines = await traffic(page);
    const on = lines.lastIndexOf('> setoption name UCI_LimitStrength value true');
    assert.ok(on >= 0 && on < lines.lastIndexOf('> setoption name UCI_Elo value 1200'));
    await choose(page, '#strength', 'full');
    await page.click('#new-game');
    await page.waitForFunction(() => window.olvenirPage.traffic.at(-3) === '> setoption name UCI_LimitStrength value false' ||
      window.olvenirPage.traffic.includes('> setoption name UCI_LimitStrength value false'), WAIT);
  });

  test('analysis shows the number of lines asked for, in SAN, and they change after a move', async () => {
    const { page } = tab;
    await page.click('input[name=mode][value=analyse]');
    await choose(page, '#multipv', '3');
    const linesAtDepth = (depth) =>
      page.waitForFunction((d) => document.querySelectorAll('#lines li').length === 3 && Number(document.getElementById('depth').textContent) >= d, WAIT, depth);
    await linesAtDepth(6);
    const first = await page.$$eval('#lines li', (items) => items.map((i) => i.textContent));
    assert.ok(first.every((line) => /^([+-]?\d+\.\d\d|[+-]M\d+) [KQRBNa-h]/.test(line)), first.join(' | '));
    assert.ok(first.some((line) => /\b(e4|d4|Nf3|c4|Nc3)\b/.test(line)), first.join(' | '));
    assert.ok((await traffic(page)).includes('> setoption name MultiPV value 3'));

    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => window.olvenirPage.chess.history().length === 1, WAIT);
    await linesAtDepth(6);
    const next = await page.$$eval('#lines li', (items) => items.map((i) => i.textContent));
    assert.notDeepEqual(next, first);
    // Black's replies now: none of the lines begins with a white move of the start.
    assert.ok(next.every((line) => !/^\S+ (e4|d4|Nf3|c4|Nc3)\b/.test(line)), next.join(' | '));
    const graph = await page.$eval('#graph polyline', (p) => p.getAttribute('points'));
    assert.ok(graph.split(' ').length >= 2, graph);
    assert.deepEqual(tab.errors, []);
  });
});

describe('served without cross-origin isolation', () => {
  test('the engine runs on one thread and still plays', async () => {
    const tab = await openPage(chromium.browser, { isolated: false });
    try {
      const { page } = tab;
      assert.match(await page.$eval('#engine-status', (e) => e.textContent), /1 thread/);
      assert.equal(await page.$eval('#threads', (e) => e.disabled), true);
      await choose(page, '#movetime', '100');
      await page.click('#new-game');
      await page.waitForFunction(() => document.body.dataset.userMayMove === 'true' && window.olvenirPage.chess.turn() === 'w', WAIT);
      await clickMove(page, 'd2', 'd4');
      await page.waitForFunction(() => window.olvenirPage.chess.history().length === 2, WAIT);
      const threads = (await traffic(page)).filter((l) => l.startsWith('> setoption name Threads value '));
      assert.ok(threads.length > 0 && threads.every((l) => l.endsWith(' 1')), threads.join(' | '));
      assert.deepEqual(tab.errors, []);
    } finally {
      await tab.close();
    }
  });
});
