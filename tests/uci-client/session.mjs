// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// An independent UCI client (node-uci) drives a short session with the engine: the handshake
// and its options, setoption, positions, a search to a depth, a mate score, a search on the
// clock, an infinite search ended by stop, and quit.
//
// usage: node session.mjs ENGINE   (run it in a folder without a book)
import assert from 'node:assert/strict'
import uci from 'node-uci'

const MATE_IN_ONE = '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1'
const MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/

const engine = new uci.Engine(process.argv[2])
await engine.init()
assert.equal(engine.id.name, 'Olvenir 1.0.3')
assert.deepEqual(engine.options.get('Hash'), { type: 'spin', default: 128, min: 1, max: 4095 })
assert.deepEqual(engine.options.get('OwnBook'), { type: 'check', default: true })
assert.equal(engine.options.get('Clear Hash').type, 'button')
assert.equal(engine.options.get('Move Overhead').type, 'spin')

await engine.setoption('Hash', 16)
await engine.setoption('Clear Hash')
await engine.isready()
await engine.ucinewgame()

await engine.position('startpos', ['e2e4', 'e7e5', 'g1f3'])
let result = await engine.go({ depth: 5 })
assert.match(result.bestmove, MOVE)
const scored = result.info.filter((i) => i.depth !== undefined && i.score !== undefined)
assert.ok(scored.length > 0, 'no info line with depth and score')
for (const info of scored) {
  assert.equal(info.score.unit, 'cp')
  for (const move of info.pv.split(' ')) assert.match(move, MOVE)
}

await engine.position(MATE_IN_ONE)
result = await engine.go({ depth: 4 })
assert.equal(result.bestmove, 'a1a8')
assert.deepEqual(result.info.filter((i) => i.score !== undefined).at(-1).score, { unit: 'mate', value: 1 })

await engine.position('startpos', ['d2d4'])
result = await engine.go({ wtime: 3000, btime: 3000, winc: 100, binc: 100 })
assert.match(result.bestmove, MOVE)
const spent = result.info.at(-1).time
assert.ok(spent <= 3000, `used ${spent} ms of a 3000 ms clock`)

const running = engine.goInfinite()
let infos = 0
running.on('data', (data) => { if (data.depth !== undefined) infos++ })
await new Promise((resolve) => setTimeout(resolve, 300))
result = await engine.stop()
assert.match(result.bestmove, MOVE)
assert.ok(infos > 0, 'no info during the infinite search')

await engine.quit()
console.log('uci_client: node-uci session passed')
