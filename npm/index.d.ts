// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

/** One running engine: UCI or xboard lines in, lines out. */
export declare class EngineSession {
  /** True when the build with threads runs. */
  readonly threaded: boolean;
  /** The exit status once the engine has ended, else null. */
  readonly exitCode: number | null;
  /** Resolves with the exit status when the engine ends. */
  readonly exited: Promise<number>;
  /** Sends one command line (without its line end). */
  send(line: string): void;
  /** Calls listener for every line the engine writes; returns the function that removes it. */
  onLine(listener: (line: string) => void): () => void;
  /** The next line that starts with test (or for which test holds); rejects after timeoutMs (0: never) or at the engine's end. */
  waitFor(test: string | ((line: string) => boolean), timeoutMs?: number): Promise<string>;
  /** Sends quit, ends the input and resolves with the exit status. */
  stop(): Promise<number>;
}

export interface StartOptions {
  /** In the browser 'auto' (the default) uses threads when the page is cross-origin isolated; in Node the default is false. */
  threads?: boolean | 'auto';
  /** The engine's command-line options, such as ['--hash-size', '64']. */
  args?: string[];
  /** The bytes of a Polyglot opening book, used as the engine's own book. */
  book?: ArrayBuffer | Uint8Array;
  /** Browser only: the URL of the package's dist/ folder (by default next to this module). */
  baseUrl?: string | URL;
}

/** Starts the engine (in a Web Worker in the browser, in this process in Node). */
export declare function startEngine(options?: StartOptions): Promise<EngineSession>;

/** Browser only: can this page run the build with threads? */
export declare function canUseThreads(): boolean;
