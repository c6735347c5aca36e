// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Debian's chromium driven by puppeteer-core for the page's tests, with the page served by
// web/server.mjs. The machine may have no network: every fetch the browser would make of its
// own is switched off. Owns the browser, its profile folder and the server of one test file.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../server.mjs';

export const PAGE_DIR = resolve(process.env.OLVENIR_PAGE ?? new URL('../../build-web/page', import.meta.url).pathname);
const CHROMIUM = process.env.OLVENIR_CHROMIUM ?? '/usr/bin/chromium';

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'olvenir-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, protocolTimeout: 120000 });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page from a server of its own (isolated or not); collects the console's errors
// and the page's uncaught exceptions in errors.
export async function openPage(browser, { isolated = true, viewport = { width: 1100, height: 900 } } = {}) {
  const server = await serve(PAGE_DIR, { port: 0, isolated });
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.body.dataset.engine === 'ready', { timeout: 60000 });
  return { page, errors, close: async () => { await page.close(); server.close(); } };
}

// The lines the page sent (">") and received ("<") so far.
export function traffic(page) {
  return page.evaluate(() => window.olvenirPage.traffic);
}

// Clicks the centre of a square on the board, whichever way round it is shown.
export async function clickSquare(page, square) {
  const box = await (await page.$('#board cg-board')).boundingBox();
  const orientation = await page.evaluate(() => document.getElementById('board').classList.contains('orientation-black') ? 'black' : 'white');
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const column = orientation === 'white' ? file : 7 - file;
  const row = orientation === 'white' ? 7 - rank : rank;
  const size = box.width / 8;
  await page.mouse.click(box.x + (column + 0.5) * size, box.y + (row + 0.5) * size);
}

// Plays from-to by two clicks, and picks the piece if a promotion dialog opens.
export async function clickMove(page, from, to, promotion = 'q') {
  await clickSquare(page, from);
  await clickSquare(page, to);
  if (await page.evaluate(() => document.getElementById('promotion').open)) {
    await page.click(`#promotion button[value="${promotion}"]`);
  }
}
