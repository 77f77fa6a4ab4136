// SPDX-License-Identifier: MIT
/** A running copy of the program and the page address it printed. */
export interface Program {
  url: string;
  stop(): Promise<void>;
}
/** How long a test waits for any one thing, in milliseconds. */
export const WAIT_MS: number;
export const CHROMIUM_FLAGS: string[];
export function findChromium(): string;
export function startProgram(): Promise<Program>;
/** Serves a copy of the static site in `dir` with python3 -m http.server. */
export function startSite(dir: string): Promise<Program>;
/** The static site of LCR_SITE when set, else the program of LCR_PROGRAM. */
export function startServer(): Promise<Program>;
