// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The engine in Node, for scripts and tests: the module is loaded from the package's files
// (Node's fetch cannot read a file path), and runs in this process; with threads its search
// runs on worker threads, without them it shares this thread and gives it back while it waits.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { EngineSession } from './session.js';

export { EngineSession };

const require = createRequire(import.meta.url);
const dist = new URL('./dist/', import.meta.url);
// A book handed in is a Polyglot one (the engine reads a .bin file so).
const BOOK_PATH = '/book.bin';

// options: threads (false by default), args (the engine's command-line options), book (the
// bytes of a Polyglot book).
export async function startEngine(options = {}) {
  const threaded = Boolean(options.threads);
  const name = threaded ? 'olvenir' : 'olvenir-single';
  const factory = require(new URL(`${name}.js`, dist).pathname);
  let module = null;
  const post = (line) => {
    const text = module.allocateUTF8(line);
    module._olvenir_post_line(text);
    module._free(text);
  };
  const waiting = [];
  let closed = false;
  let mainStarted = false;
  const session = new EngineSession(
    (line) => {
      if (module !== null) post(line);
      else waiting.push(line);
    },
    () => {
      closed = true;
      if (module !== null) module._olvenir_close_input();
    },
    threaded,
  );
  const moduleOptions = {
    arguments: [...(options.args ?? [])],
    wasmBinary: readFileSync(new URL(`${name}.wasm`, dist)),
    olvenirLine: (line) => session._line(line),
    print: (line) => session._line(line),
    printErr: (text) => process.stderr.write(`olvenir: ${text}\n`),
    onExit: (code) => session._exit(code),
    onRuntimeInitialized: () => queueMicrotask(() => (mainStarted = true)),
    // The module would end this whole process on the engine's exit; it is unwound by the
    // exception handed over instead (the module's handler in this process lets it pass). The
    // one-thread build also comes here when its main function first pauses for input, at once
    // after the start: that is no end.
    quit: (code, unwind) => {
      if (mainStarted) session._exit(code);
      throw unwind;
    },
    preRun: [],
  };
  if (options.book) {
    moduleOptions.preRun.push((m) => m.FS.writeFile(BOOK_PATH, new Uint8Array(options.book)));
    moduleOptions.arguments.push('--book', BOOK_PATH);
  }
  // The module's handlers for uncaught exceptions and rejections would take over the whole
  // process's; the engine needs neither.
  const before = { uncaughtException: process.listeners('uncaughtException'), unhandledRejection: process.listeners('unhandledRejection') };
  const loading = factory(moduleOptions);
  for (const [event, kept] of Object.entries(before)) {
    for (const listener of process.listeners(event)) if (!kept.includes(listener)) process.removeListener(event, listener);
  }
  module = await loading;
  for (const line of waiting) post(line);
  if (closed) module._olvenir_close_input();
  return session;
}

// Node's worker threads share memory without any page headers.
export function canUseThreads() {
  return true;
}
