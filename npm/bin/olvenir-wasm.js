#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The WebAssembly engine as a console program, for interfaces and match scripts: standard
// input goes to the engine line by line, its lines to standard output. --threads runs the
// build with threads; every other argument is the engine's own.
import { createInterface } from 'node:readline';
import { startEngine } from '../node.js';

const args = process.argv.slice(2);
const threads = args.includes('--threads');
const engine = await startEngine({ threads, args: args.filter((a) => a !== '--threads') });
engine.onLine((line) => process.stdout.write(`${line}\n`));
engine.exited.then((code) => process.exit(code));
const input = createInterface({ input: process.stdin, crlfDelay: Infinity });
input.on('line', (line) => engine.send(line));
// The end of the input ends the engine as it does the native one.
input.on('close', () => engine.stop());
