#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Takes the README's pictures of the page (a game in progress, an analysis) in Debian's
// chromium: node web/screenshots.mjs [FOLDER] (doc/ by default). Needs the page built.
import { resolve } from 'node:path';
import { clickMove, launchBrowser, openPage } from './test/browser.mjs';

const folder = resolve(process.argv[2] ?? new URL('../doc', import.meta.url).pathname);
const WAIT = { timeout: 60000 };
// The user's moves, each played if it is legal when its turn comes (else the first legal one).
const OPENING = ['e2e4', 'g1f3', 'f1c4', 'd2d3', 'b1c3', 'e1g1'];

const chromium = await launchBrowser();
const tab = await openPage(chromium.browser, { viewport: { width: 1100, height: 840 } });
const { page } = tab;
await page.select('#clock', '300+3');
await page.select('#strength', '1600');
await page.click('#new-game');
for (const wanted of OPENING) {
  await page.waitForFunction(() => document.body.dataset.userMayMove === 'true', WAIT);
  const plies = await page.evaluate(() => window.olvenirPage.chess.history().length);
  const legal = await page.evaluate(() => window.olvenirPage.chess.moves({ verbose: true }).map((m) => m.lan));
  const move = legal.includes(wanted) ? wanted : legal[0];
  await clickMove(page, move.slice(0, 2), move.slice(2, 4));
  await page.waitForFunction((n) => window.olvenirPage.chess.history().length >= n + 2, WAIT, plies);
}
await page.waitForFunction(() => document.body.dataset.userMayMove === 'true', WAIT);
await page.screenshot({ path: `${folder}/web-play.png` });

await page.click('input[name=mode][value=analyse]');
await page.select('#multipv', '3');
// A few moves of an Italian game, each analysed for a while, so that the graph has a course.
for (const move of ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'f8c5', 'c2c3', 'g8f6']) {
  await page.waitForFunction(() => Number(document.getElementById('depth').textContent) >= 7, WAIT);
  const plies = await page.evaluate(() => window.olvenirPage.chess.history().length);
  await clickMove(page, move.slice(0, 2), move.slice(2, 4));
  await page.waitForFunction((n) => window.olvenirPage.chess.history().length > n, WAIT, plies);
}
await page.waitForFunction(() => document.querySelectorAll('#lines li').length === 3 && Number(document.getElementById('depth').textContent) >= 9, WAIT);
await page.screenshot({ path: `${folder}/web-analysis.png` });
await tab.close();
await chromium.close();
console.log(`Pictures in ${folder}: web-play.png, web-analysis.png`);
