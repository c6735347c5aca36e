// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// One running engine as the page or the script sees it, whatever carries the lines (a Web
// Worker in the browser, the module itself in Node): lines in, lines out, and its end. Owns
// the listeners and the promise of the exit status.

export class EngineSession {
  // post(line) hands a line to the engine; close() ends its input; threaded tells which build runs.
  constructor(post, close, threaded) {
    this.threaded = threaded;
    this._post = post;
    this._close = close;
    this._listeners = new Set();
    this._exitListeners = [];
    this.exitCode = null;
    this.exited = new Promise((resolve) => this._exitListeners.push(resolve));
  }

  // Sends one command line (without its line end); lines after the engine ended are dropped.
  send(line) {
    if (this.exitCode !== null) return;
    for (const part of String(line).split(/\r?\n/)) this._post(part);
  }

  // Calls listener(line) for every line the engine writes; returns the function that removes it.
  onLine(listener) {
    this._listeners.add(listener);
    return () => this._listeners.delete(listener);
  }

  // The first line from now on for which test(line) holds (a string matches a line that starts
  // with it); rejects after timeoutMs (none when 0) or when the engine ends first.
  waitFor(test, timeoutMs = 0) {
    const matches = typeof test === 'string' ? (line) => line.startsWith(test) : test;
    return new Promise((resolve, reject) => {
      let timer = null;
      const done = (fn, value) => {
        remove();
        if (timer !== null) clearTimeout(timer);
        fn(value);
      };
      const remove = this.onLine((line) => {
        if (matches(line)) done(resolve, line);
      });
      if (timeoutMs > 0) timer = setTimeout(() => done(reject, new Error(`no line matched in ${timeoutMs} ms`)), timeoutMs);
      this.exited.then((code) => done(reject, new Error(`the engine ended (status ${code})`)));
    });
  }

  // Asks the engine to quit and ends its input; resolves with the exit status.
  stop() {
    if (this.exitCode === null) {
      this._post('quit');
      this._close();
    }
    return this.exited;
  }

  // For the carriers: a line the engine wrote, and its end.
  _line(line) {
    for (const listener of [...this._listeners]) listener(line);
  }

  _exit(code) {
    if (this.exitCode !== null) return;
    this.exitCode = code;
    for (const resolve of this._exitListeners) resolve(code);
  }
}
