// SPDX-License-Identifier: MIT
/** A running copy of the program and the page address it printed. */
export interface Program {
  url: string;
  stop(): Promise<void>;
}
export const CHROMIUM_FLAGS: string[];
export function findChromium(): string;
export function startProgram(): Promise<Program>;
