// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The Web Worker that runs the engine: it loads the build the page chose, hands every message
// to the engine's input queue and posts every answer line back. Lines that arrive while the
// module is still loading wait here, in order.
'use strict';

let engine = null;
let waiting = [];
let closed = false;
let mainStarted = false;

// Straight into the module's exports: its ccall would wait for a paused engine to go on.
function postLine(line) {
  const text = engine.allocateUTF8(line);
  engine._olvenir_post_line(text);
  engine._free(text);
}

function start(message) {
  importScripts(message.script);
  const options = {
    arguments: message.args,
    mainScriptUrlOrBlob: message.script,
    olvenirLine: (line) => postMessage({ type: 'line', line }),
    print: (line) => postMessage({ type: 'line', line }),
    printErr: (text) => postMessage({ type: 'error', text }),
    onExit: (code) => postMessage({ type: 'exit', code }),
    onRuntimeInitialized: () => queueMicrotask(() => (mainStarted = true)),
    // The one-thread build comes here from inside the engine, which the exception handed over
    // unwinds, and also when its main function first pauses for input, at once after the
    // start: that is no end. With threads the engine's exit reaches this thread as a message.
    quit: (code, unwind) => {
      if (mainStarted) postMessage({ type: 'exit', code });
      if (!message.threaded) throw unwind;
    },
    preRun: [],
  };
  // A book handed in is a Polyglot one (the engine reads a .bin file so).
  if (message.book) {
    options.preRun.push((module) => module.FS.writeFile('/book.bin', new Uint8Array(message.book)));
    options.arguments = [...options.arguments, '--book', '/book.bin'];
  }
  OlvenirModule(options).then((module) => {
    engine = module;
    for (const line of waiting) postLine(line);
    waiting = [];
    if (closed) engine._olvenir_close_input();
  }, (error) => postMessage({ type: 'error', text: String(error) }));
}

// The engine's exit unwinds by an exception of the module's; it is the end, not an error.
self.addEventListener('error', (event) => {
  if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
});

onmessage = (event) => {
  const message = event.data;
  if (message.type === 'start') {
    start(message);
  } else if (message.type === 'line') {
    if (engine !== null) postLine(message.line);
    else waiting.push(message.line);
  } else if (message.type === 'close') {
    closed = true;
    if (engine !== null) engine._olvenir_close_input();
  }
};
