// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The page: a game against the engine or an analysis, on a board drawn by chessground with
// the rules of chess.js; the engine runs in a Web Worker through the npm package's API. Owns
// the game (moves, the evaluation of each position, the clocks and the result) and the UI.
import { Chess } from './lib/chess.js';
import { Chessground } from './lib/chessground.min.js';
import { startEngine } from './engine/index.js';
import { EngineDriver, MATE_CENTIPAWNS, parseOption, whiteCentipawns } from './uci.js';

const HASH_MEGABYTES = 64;
const MAX_THREADS = 8;
const ELO_STEP = 100;
// The engine resigns for the user when its own score has stayed this low for this many moves.
const RESIGN_CENTIPAWNS = -900;
const RESIGN_MOVES = 3;
const GRAPH_CLIP_CENTIPAWNS = 1000;
const CLOCK_TICK_MS = 100;
const LOW_TIME_MS = 10000;

const $ = (id) => document.getElementById(id);

const state = {
  chess: new Chess(),
  startFen: new Chess().fen(),
  mode: 'play',
  userColour: 'white',
  result: null, // { text, tag } once the game has ended
  scores: [], // White's centipawns after each ply (index 0: the start), null where unknown
  engineLowMoves: 0,
  clock: null, // { white, black, increment, running, last, timer }
  searchToken: 0,
  analysisLines: new Map(),
  traffic: [],
  options: new Map(),
  threads: 1,
};
window.olvenirPage = state; // for the page's tests and for curious users

let driver = null;
let board = null;

// ----- the engine

function logTraffic(direction, line) {
  state.traffic.push(`${direction} ${line}`);
  const pre = $('traffic');
  pre.textContent += `${direction} ${line}\n`;
  if (pre.textContent.length > 200000) pre.textContent = pre.textContent.slice(-100000);
}

async function bootEngine() {
  const engine = await startEngine({ baseUrl: new URL('./engine/dist/', import.meta.url) });
  driver = new EngineDriver(engine, logTraffic);
  engine.onLine((line) => {
    const option = parseOption(line);
    if (option !== null) state.options.set(option.name, option);
  });
  const uciok = engine.waitFor('uciok');
  driver.send('uci');
  await uciok;
  fillStrengths();
  fillThreads(engine.threaded);
  await driver.configure([`setoption name Hash value ${HASH_MEGABYTES}`, `setoption name Threads value ${state.threads}`]);
  const name = state.options.size > 0 ? 'Olvenir' : 'The engine';
  $('engine-status').textContent = `${name} is ready: ${state.threads} ${state.threads === 1 ? 'thread' : 'threads'}` +
    (engine.threaded ? '' : ' (this page is not cross-origin isolated, so the engine runs on one thread)');
  document.body.dataset.engine = 'ready';
}

function fillStrengths() {
  const elo = state.options.get('UCI_Elo');
  const select = $('strength');
  if (!elo) return;
  const min = Number(elo.min);
  const max = Number(elo.max);
  for (let value = min; value <= max; value += ELO_STEP) select.add(new Option(`Elo ${value}`, String(value)));
}

function fillThreads(threaded) {
  const select = $('threads');
  const cores = Math.max(1, navigator.hardwareConcurrency || 1);
  // A machine that reports one core still gets the choice of two threads where they work.
  const most = threaded ? Math.max(2, Math.min(cores, MAX_THREADS)) : 1;
  for (let n = 1; n <= most; n++) select.add(new Option(String(n), String(n)));
  state.threads = Math.min(most, 4);
  select.value = String(state.threads);
  select.disabled = !threaded;
  select.title = threaded ? '' : 'Threads need a cross-origin isolated page';
}

function strengthLines() {
  const strength = $('strength').value;
  if (strength === 'full') return ['setoption name UCI_LimitStrength value false'];
  return ['setoption name UCI_LimitStrength value true', `setoption name UCI_Elo value ${strength}`];
}

function positionCommand() {
  const moves = state.chess.history({ verbose: true }).map((m) => m.lan);
  const start = state.startFen === new Chess().fen() ? 'startpos' : `fen ${state.startFen}`;
  return `position ${start}${moves.length ? ` moves ${moves.join(' ')}` : ''}`;
}

// ----- the board

function colourName(c) {
  return c === 'w' ? 'white' : 'black';
}

function legalDests() {
  const dests = new Map();
  for (const move of state.chess.moves({ verbose: true })) {
    if (!dests.has(move.from)) dests.set(move.from, []);
    dests.get(move.from).push(move.to);
  }
  return dests;
}

function userMayMove() {
  if (state.result !== null || driver === null) return false;
  if (state.mode === 'analyse') return true;
  return colourName(state.chess.turn()) === state.userColour;
}

function drawBoard() {
  const history = state.chess.history({ verbose: true });
  const last = history[history.length - 1];
  const turn = colourName(state.chess.turn());
  board.set({
    fen: state.chess.fen(),
    turnColor: turn,
    lastMove: last ? [last.from, last.to] : undefined,
    check: state.chess.inCheck() ? turn : false,
    movable: { color: userMayMove() ? turn : undefined, dests: userMayMove() ? legalDests() : new Map() },
  });
  // Tells the page's tests, and styles if they want it, when a move may be made on the board.
  document.body.dataset.userMayMove = String(userMayMove());
  $('fen').value = state.chess.fen();
  $('pgn').value = pgnText();
  drawGraph();
  drawClocks();
}

function askPromotion() {
  const dialog = $('promotion');
  return new Promise((resolve) => {
    const pick = (event) => {
      const piece = event.target.value;
      if (!piece) return;
      dialog.removeEventListener('click', pick);
      dialog.close();
      resolve(piece);
    };
    dialog.addEventListener('click', pick);
    dialog.addEventListener('cancel', (event) => event.preventDefault(), { once: true });
    dialog.showModal();
    dialog.querySelector('button').focus();
  });
}

async function onBoardMove(from, to) {
  const promotes = state.chess.moves({ verbose: true }).some((m) => m.from === from && m.to === to && m.promotion);
  const promotion = promotes ? await askPromotion() : undefined;
  playUserMove({ from, to, promotion });
}

function playUserMove(move) {
  if (!userMayMove()) return false;
  try {
    state.chess.move(move);
  } catch {
    return false;
  }
  afterMove();
  return true;
}

function announce(text) {
  $('last-move').textContent = text;
}

function afterMove() {
  const history = state.chess.history();
  announce(`${history.length % 2 === 1 ? 'White' : 'Black'} played ${history[history.length - 1]}`);
  state.scores.length = history.length + 1;
  if (state.scores[history.length] === undefined) state.scores[history.length] = null;
  clockAfterMove();
  checkEnd();
  drawBoard();
  if (state.mode === 'analyse') analyse();
  else if (state.result === null && colourName(state.chess.turn()) !== state.userColour) engineTurn();
}

// ----- the game's end

function checkEnd() {
  const c = state.chess;
  const mover = c.turn() === 'w' ? 'White' : 'Black';
  if (c.isCheckmate()) return finish(`Checkmate: ${mover === 'White' ? 'Black' : 'White'} wins`, mover === 'White' ? '0-1' : '1-0');
  if (c.isStalemate()) return finish('Draw by stalemate', '1/2-1/2');
  if (c.isThreefoldRepetition()) return finish('Draw by threefold repetition', '1/2-1/2');
  if (c.isDrawByFiftyMoves()) return finish('Draw by the fifty-move rule', '1/2-1/2');
  if (c.isInsufficientMaterial()) return finish('Draw: neither side can mate', '1/2-1/2');
  return false;
}

function finish(text, tag) {
  if (state.mode === 'analyse') {
    $('result').textContent = text;
    return true;
  }
  state.result = { text, tag };
  $('result').textContent = text;
  stopClock();
  state.searchToken++;
  if (driver) driver.stop();
  return true;
}

function resign(side) {
  if (state.result !== null || state.mode !== 'play') return;
  const winner = side === 'white' ? 'Black' : 'White';
  finish(`${side === 'white' ? 'White' : 'Black'} resigns: ${winner} wins`, winner === 'White' ? '1-0' : '0-1');
  drawBoard();
}

// ----- the engine's moves

function goCommand() {
  if (state.clock === null) return `go movetime ${$('movetime').value}`;
  const { white, black, increment } = state.clock;
  return `go wtime ${Math.max(0, Math.round(white))} btime ${Math.max(0, Math.round(black))} winc ${increment} binc ${increment}`;
}

async function engineTurn() {
  const token = ++state.searchToken;
  const whiteToMove = state.chess.turn() === 'w';
  let score = null;
  drawBoard();
  const move = await driver.search(positionCommand(), goCommand(), (info) => {
    if (info.multipv === 1) score = info.score;
  });
  if (token !== state.searchToken || state.result !== null || move === null) return;
  if (score !== null) noteEngineScore(score, whiteToMove);
  if (state.result !== null) return;
  state.chess.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
  const white = score === null ? null : whiteCentipawns(score, whiteToMove);
  state.scores[state.chess.history().length] = white;
  if (white !== null) showEvaluation(white);
  afterMove();
}

function noteEngineScore(score, whiteToMove) {
  const own = score.mate !== undefined ? Math.sign(score.mate || -1) * MATE_CENTIPAWNS : score.cp;
  state.engineLowMoves = own <= RESIGN_CENTIPAWNS ? state.engineLowMoves + 1 : 0;
  if (state.engineLowMoves >= RESIGN_MOVES) resign(whiteToMove ? 'white' : 'black');
}

// ----- analysis

function sanLine(fen, pv) {
  const line = new Chess(fen);
  const sans = [];
  for (const uci of pv) {
    try {
      sans.push(line.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }).san);
    } catch {
      break;
    }
  }
  return sans;
}

function scoreText(white) {
  if (Math.abs(white) >= MATE_CENTIPAWNS) return white > 0 ? '+M' : '-M';
  return `${white > 0 ? '+' : ''}${(white / 100).toFixed(2)}`;
}

function mateText(score, whiteToMove) {
  const moves = whiteToMove ? score.mate : -score.mate;
  return `${moves > 0 ? '+' : '-'}M${Math.abs(moves)}`;
}

async function analyse() {
  const token = ++state.searchToken;
  state.analysisLines = new Map();
  renderLines();
  if (state.chess.isGameOver()) {
    await driver.stop();
    return;
  }
  const fen = state.chess.fen();
  const whiteToMove = state.chess.turn() === 'w';
  const ply = state.chess.history().length;
  await driver.stop();
  if (token !== state.searchToken) return;
  await driver.configure([`setoption name MultiPV value ${$('multipv').value}`]);
  if (token !== state.searchToken) return;
  driver.search(positionCommand(), 'go infinite', (info) => {
    if (token !== state.searchToken) return;
    const white = whiteCentipawns(info.score, whiteToMove);
    state.analysisLines.set(info.multipv, {
      depth: info.depth,
      score: info.score.mate !== undefined ? mateText(info.score, whiteToMove) : scoreText(white),
      san: sanLine(fen, info.pv).join(' '),
      first: info.pv[0],
    });
    if (info.multipv === 1) {
      state.scores[ply] = white;
      showEvaluation(white);
      drawGraph();
      board.setAutoShapes([{ orig: info.pv[0].slice(0, 2), dest: info.pv[0].slice(2, 4), brush: 'paleBlue' }]);
    }
    renderLines();
  });
}

function renderLines() {
  const list = $('lines');
  list.replaceChildren();
  let depth = 0;
  for (const index of [...state.analysisLines.keys()].sort((a, b) => a - b)) {
    const line = state.analysisLines.get(index);
    depth = Math.max(depth, line.depth);
    const item = document.createElement('li');
    const score = document.createElement('span');
    score.className = 'score';
    score.textContent = line.score;
    item.append(score, ' ', line.san);
    list.append(item);
  }
  $('depth').textContent = String(depth);
  if (state.analysisLines.size === 0) board?.setAutoShapes([]);
}

// ----- evaluation bar and graph

function showEvaluation(white) {
  const clipped = Math.max(-GRAPH_CLIP_CENTIPAWNS, Math.min(GRAPH_CLIP_CENTIPAWNS, white));
  const share = 50 + (50 * clipped) / GRAPH_CLIP_CENTIPAWNS;
  $('eval-fill').style.height = `${share}%`;
  $('eval-text').textContent = scoreText(white);
  $('eval-bar').setAttribute('aria-valuenow', (clipped / 100).toFixed(1));
  $('eval-bar').setAttribute('aria-valuetext', `${scoreText(white)} for White`);
}

function drawGraph() {
  const svg = $('graph');
  const plies = Math.max(state.scores.length - 1, 1);
  const points = [];
  state.scores.forEach((white, ply) => {
    if (white === null || white === undefined) return;
    const clipped = Math.max(-GRAPH_CLIP_CENTIPAWNS, Math.min(GRAPH_CLIP_CENTIPAWNS, white));
    points.push(`${((300 * ply) / plies).toFixed(1)},${(50 - (50 * clipped) / GRAPH_CLIP_CENTIPAWNS).toFixed(1)}`);
  });
  svg.innerHTML = '<line x1="0" y1="50" x2="300" y2="50" stroke="#aaa" stroke-width="0.5"/>' +
    `<polyline fill="none" stroke="#2a6ebb" stroke-width="1.5" points="${points.join(' ')}"/>`;
}

// ----- clocks

function startClock() {
  stopClock();
  const choice = $('clock').value;
  if (choice === 'none') {
    state.clock = null;
    return;
  }
  const [seconds, increment] = choice.split('+').map(Number);
  state.clock = { white: seconds * 1000, black: seconds * 1000, increment: increment * 1000, last: performance.now(), timer: null };
  state.clock.timer = setInterval(tickClock, CLOCK_TICK_MS);
}

function stopClock() {
  if (state.clock?.timer) clearInterval(state.clock.timer);
  if (state.clock) state.clock.timer = null;
}

function tickClock() {
  const clock = state.clock;
  if (clock === null || state.result !== null) return;
  const now = performance.now();
  const side = colourName(state.chess.turn());
  clock[side] -= now - clock.last;
  clock.last = now;
  if (clock[side] <= 0) {
    clock[side] = 0;
    const other = side === 'white' ? 'b' : 'w';
    const canMate = state.chess.board().flat().some((sq) => sq && sq.color === other && sq.type !== 'k');
    if (canMate) finish(`${side === 'white' ? 'White' : 'Black'} lost on time`, side === 'white' ? '0-1' : '1-0');
    else finish('Draw: time ran out against a lone king', '1/2-1/2');
    drawBoard();
  }
  drawClocks();
}

function clockAfterMove() {
  const clock = state.clock;
  if (clock === null) return;
  tickClock();
  const mover = state.chess.turn() === 'w' ? 'black' : 'white';
  clock[mover] += clock.increment;
  clock.last = performance.now();
}

function formatClock(ms) {
  const tenths = Math.max(0, Math.floor(ms / 100));
  const minutes = Math.floor(tenths / 600);
  const seconds = Math.floor((tenths % 600) / 10);
  return ms < LOW_TIME_MS ? `${minutes}:${String(seconds).padStart(2, '0')}.${tenths % 10}` : `${minutes}:${String(seconds).padStart(2, '0')}`;
}

function drawClocks() {
  const shown = state.clock !== null && state.mode === 'play';
  const bottom = board ? board.state.orientation : 'white';
  const top = bottom === 'white' ? 'black' : 'white';
  for (const [id, side] of [['clock-top', top], ['clock-bottom', bottom]]) {
    const element = $(id);
    element.hidden = !shown;
    if (!shown) continue;
    element.textContent = `${side === 'white' ? 'White' : 'Black'} ${formatClock(state.clock[side])}`;
    element.classList.toggle('running', state.result === null && colourName(state.chess.turn()) === side);
    element.classList.toggle('low', state.clock[side] < LOW_TIME_MS);
  }
}

// ----- games, positions, records

async function newGame(fen = state.startFen) {
  state.searchToken++;
  stopClock();
  if (driver === null) return;
  document.body.dataset.userMayMove = 'false';
  await driver.stop();
  state.chess = new Chess(fen);
  state.startFen = fen;
  state.result = null;
  state.scores = [null];
  state.engineLowMoves = 0;
  $('result').textContent = '';
  if (state.mode === 'play') {
    const colour = $('colour').value;
    state.userColour = colour === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : colour;
    board.set({ orientation: state.userColour });
    board.setAutoShapes([]);
    await driver.configure(['ucinewgame', 'setoption name MultiPV value 1', ...strengthLines(), `setoption name Threads value ${state.threads}`]);
    startClock();
    drawBoard();
    if (colourName(state.chess.turn()) !== state.userColour) engineTurn();
  } else {
    await driver.configure(['ucinewgame', 'setoption name UCI_LimitStrength value false', `setoption name Threads value ${state.threads}`]);
    state.clock = null;
    drawBoard();
    analyse();
  }
}

async function takeBack() {
  state.searchToken++;
  await driver.stop();
  const history = state.chess.history();
  if (history.length === 0) return;
  state.chess.undo();
  if (state.mode === 'play' && colourName(state.chess.turn()) !== state.userColour && state.chess.history().length > 0) state.chess.undo();
  state.result = null;
  $('result').textContent = '';
  state.scores.length = state.chess.history().length + 1;
  state.engineLowMoves = 0;
  drawBoard();
  if (state.mode === 'analyse') analyse();
  else if (colourName(state.chess.turn()) !== state.userColour) engineTurn();
  else if (state.clock) state.clock.last = performance.now();
}

function setFen() {
  const fen = $('fen').value.trim();
  try {
    new Chess(fen);
  } catch (error) {
    $('fen-error').textContent = error.message;
    return;
  }
  $('fen-error').textContent = '';
  newGame(fen);
}

function pgnText() {
  const c = new Chess(state.startFen);
  for (const move of state.chess.history()) c.move(move);
  const engineName = `Olvenir${$('strength').value === 'full' ? '' : ` (Elo ${$('strength').value})`}`;
  c.setHeader('Event', state.mode === 'play' ? 'Game against Olvenir' : 'Analysis');
  c.setHeader('Date', new Date().toISOString().slice(0, 10).replaceAll('-', '.'));
  if (state.mode === 'play') {
    c.setHeader('White', state.userColour === 'white' ? 'You' : engineName);
    c.setHeader('Black', state.userColour === 'black' ? 'You' : engineName);
  }
  if (state.clock !== null) c.setHeader('TimeControl', $('clock').value);
  c.setHeader('Result', state.result?.tag ?? '*');
  if (state.result) c.setComment(state.result.text);
  return c.pgn();
}

function downloadPgn() {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([pgnText() + '\n'], { type: 'application/x-chess-pgn' }));
  link.download = 'olvenir-game.pgn';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// ----- wiring

function setMode(mode) {
  state.mode = mode;
  $('play-settings').hidden = mode !== 'play';
  $('analysis-settings').hidden = mode !== 'analyse';
  newGame();
}

function wireControls() {
  for (const radio of document.querySelectorAll('input[name=mode]')) radio.addEventListener('change', () => setMode(radio.value));
  $('new-game').addEventListener('click', () => newGame(new Chess().fen()));
  $('take-back').addEventListener('click', takeBack);
  $('analysis-back').addEventListener('click', takeBack);
  $('analysis-reset').addEventListener('click', () => newGame(new Chess().fen()));
  $('resign').addEventListener('click', () => resign(state.userColour));
  $('flip').addEventListener('click', () => {
    board.toggleOrientation();
    drawClocks();
  });
  $('multipv').addEventListener('change', () => analyse());
  $('threads').addEventListener('change', async () => {
    state.threads = Number($('threads').value);
    if (state.mode === 'analyse') {
      await driver.configure([`setoption name Threads value ${state.threads}`]);
      analyse();
    }
  });
  $('set-fen').addEventListener('click', setFen);
  $('fen').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') setFen();
  });
  $('copy-pgn').addEventListener('click', () => navigator.clipboard?.writeText(pgnText()));
  $('download-pgn').addEventListener('click', downloadPgn);
  $('move-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const text = $('move-input').value.trim();
    const uci = /^([a-h][1-8])([a-h][1-8])([qrbn])?$/.exec(text);
    if (playUserMove(uci ? { from: uci[1], to: uci[2], promotion: uci[3] } : text)) $('move-input').value = '';
    else announce(`${text} is not a legal move here`);
  });
}

async function main() {
  board = Chessground($('board'), {
    movable: { free: false, showDests: true, events: { after: onBoardMove } },
    premovable: { enabled: false },
    animation: { duration: 150 },
  });
  wireControls();
  drawBoard();
  await bootEngine();
  await newGame();
}

main().catch((error) => {
  $('engine-status').textContent = `The engine could not start: ${error.message}`;
  console.error(error);
});
