// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The engine in the browser: startEngine() runs it in a Web Worker and gives back the session
// (send, onLine, waitFor, stop). Threads need a cross-origin isolated page; elsewhere the
// one-thread build runs.
import { EngineSession } from './session.js';

export { EngineSession };

// Can this page run the build with threads (shared memory between workers)?
export function canUseThreads() {
  return typeof SharedArrayBuffer !== 'undefined' && globalThis.crossOriginIsolated === true;
}

// options: threads ('auto', true or false), args (the engine's command-line options), book
// (the bytes of a Polyglot book: ArrayBuffer or Uint8Array), baseUrl (where dist/ is).
export async function startEngine(options = {}) {
  const base = new URL(options.baseUrl ?? './dist/', import.meta.url);
  const wanted = options.threads ?? 'auto';
  const threaded = wanted === 'auto' ? canUseThreads() : Boolean(wanted);
  if (threaded && !canUseThreads()) throw new Error('threads need a cross-origin isolated page');
  const worker = new Worker(new URL('worker.js', base));
  const session = new EngineSession(
    (line) => worker.postMessage({ type: 'line', line }),
    () => worker.postMessage({ type: 'close' }),
    threaded,
  );
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'line') session._line(message.line);
    else if (message.type === 'error') console.warn(`olvenir: ${message.text}`);
    else if (message.type === 'exit') {
      session._exit(message.code);
      worker.terminate();
    }
  };
  worker.onerror = (event) => {
    console.error(`olvenir: ${event.message}`);
    session._exit(-1);
    worker.terminate();
  };
  let book = options.book;
  if (book instanceof Uint8Array) book = book.slice().buffer;
  worker.postMessage({
    type: 'start',
    script: new URL(threaded ? 'olvenir.js' : 'olvenir-single.js', base).href,
    args: options.args ?? [],
    book,
    threaded,
  });
  return session;
}
