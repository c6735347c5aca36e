// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The page's side of UCI: reading the engine's info and option lines, and one search at a
// time (a new one first stops the one running and waits for its bestmove, so that no answer
// is taken for the wrong position). Owns the search in flight and the traffic log.

// "info depth 12 multipv 2 score cp -31 ... pv e2e4 e7e5" -> { depth, multipv, score, pv }, or
// null for an info line without a line of play. score is { cp } or { mate } for the side to move.
export function parseInfo(line) {
  const words = line.split(' ');
  if (words[0] !== 'info') return null;
  const info = { multipv: 1, depth: 0, score: null, pv: [] };
  for (let i = 1; i < words.length; i++) {
    const word = words[i];
    if (word === 'depth') info.depth = Number(words[++i]);
    else if (word === 'multipv') info.multipv = Number(words[++i]);
    else if (word === 'score') {
      const kind = words[++i];
      info.score = { [kind]: Number(words[++i]) };
    } else if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
  }
  return info.pv.length > 0 && info.score !== null ? info : null;
}

// "option name UCI_Elo type spin default 1500 min 600 max 2000" -> { name, min, max, ... }.
export function parseOption(line) {
  const match = /^option name (.+?) type (\S+)(.*)$/.exec(line);
  if (!match) return null;
  const option = { name: match[1], type: match[2] };
  const rest = match[3].trim().split(' ');
  for (let i = 0; i + 1 < rest.length; i += 2) option[rest[i]] = rest[i + 1];
  return option;
}

// A score for the side to move as centipawns for White; a mate counts as MATE_CENTIPAWNS.
export const MATE_CENTIPAWNS = 10000;
export function whiteCentipawns(score, whiteToMove) {
  const own = score.mate !== undefined ? Math.sign(score.mate || -1) * MATE_CENTIPAWNS : score.cp;
  return whiteToMove ? own : -own;
}

export class EngineDriver {
  // engine: a session of the npm package; log(direction, line) sees all traffic.
  constructor(engine, log) {
    this.engine = engine;
    this.log = log;
    this.current = null;
    engine.onLine((line) => this._line(line));
  }

  send(line) {
    this.log('>', line);
    this.engine.send(line);
  }

  // Sends the lines and waits until the engine has taken them all (isready, readyok).
  async configure(lines) {
    await this.stop();
    for (const line of lines) this.send(line);
    const ready = this.engine.waitFor('readyok');
    this.send('isready');
    await ready;
  }

  // Starts a search; resolves with its bestmove move (null for "0000") once it ends.
  // onInfo(info) gets every line of play on the way.
  async search(position, go, onInfo) {
    await this.stop();
    let resolve;
    const search = { onInfo, done: new Promise((r) => (resolve = r)), resolve };
    this.current = search;
    this.send(position);
    this.send(go);
    return search.done;
  }

  // Stops the search in flight, if any, and waits for its bestmove.
  async stop() {
    const search = this.current;
    if (search === null) return;
    if (!search.stopping) {
      search.stopping = true;
      this.send('stop');
    }
    await search.done;
  }

  isSearching() {
    return this.current !== null;
  }

  _line(line) {
    this.log('<', line);
    const search = this.current;
    if (search === null) return;
    if (line.startsWith('bestmove')) {
      this.current = null;
      const move = line.split(' ')[1];
      search.resolve(move === '0000' || move === '(none)' ? null : move);
      return;
    }
    const info = parseInfo(line);
    if (info !== null && search.onInfo) search.onInfo(info);
  }
}
