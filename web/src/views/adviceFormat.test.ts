// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import type { Proposal } from '../advice';
import { parseEngineering } from '../lib/arb_and_log';
import { SettingsStore } from '../settings';
import { fieldOf, figureText, levelText, proposalTitle, refusalText } from './adviceFormat';
import { settingValue } from './mapPreview';

function proposal(changes: Partial<Proposal> = {}): Proposal {
  const settings = { ...new SettingsStore().point!, speed: 'slow', src_imp: '100R' } as const;
  return {
    settings: { ...settings, test_volt: 1, freq: 1000, imp: 1591.5 },
    verdict: 'guaranteed',
    result: { defined: false },
    figure: 6.2534,
    ratio: null,
    expanded: null,
    part_voltage: 0.99738,
    part_current: 626.7e-6,
    warning: null,
    ...changes,
  };
}

describe('a proposal in words', () => {
  it('names speed, level, source and frequency as the done-when sentence reads', () => {
    expect(proposalTitle(proposal())).toBe('Slow speed at 1 V, 100 Ω source, 1 kHz');
    const p = proposal();
    p.settings = { ...p.settings, speed: 'fast', src_imp: '10R', test_volt: 0.05, freq: 120 };
    expect(proposalTitle(p)).toBe('Fast speed at 50 mV, 10 Ω source, 120 Hz');
  });

  it.each([
    [{ kind: 'resolvable', quantity: 'ESR' } as const, 'ESR within ± 6.25 %'],
    [{ kind: 'accuracy', percent: 0.1 } as const, '|Z| within ± 6.25 %'],
    [{ kind: 'uncertainty', percent: 10 } as const, 'U(Cp) = 6.25 %'],
  ])('words the figure of %o', (target, text) => {
    expect(figureText(target, proposal(), 'Cp')).toBe(text);
  });

  it('words a ratio and the level at the part', () => {
    expect(figureText({ kind: 'ratio', tolerance: 1, ratio: 4 }, proposal({ ratio: 5.04 }))).toBe(
      '5.0 : 1 (value ± 6.25 %)',
    );
    expect(levelText(proposal())).toBe('997 mV and 627 µA at the part');
  });
});

describe('a refusal at its field', () => {
  it.each([
    ['advise: the band from 1e+06 Hz to 1000 Hz is empty', 'band'],
    [
      "advise: the preset 'capacitor_120Hz' is for capacitors above 10 µF, not this part",
      'frequency',
    ],
    ["advise: the pinned level 20 V lies outside the instrument's levels", 'pins'],
    ["advise: a loss to resolve needs the part's phase, D or Q", 'target'],
  ])('puts "%s" at the %s field', (message, field) => {
    expect(fieldOf(message)).toBe(field);
  });

  it('drops the operation and capitalises', () => {
    expect(refusalText('advise: the band from 1 Hz to 0.5 Hz is empty')).toBe(
      'The band from 1 Hz to 0.5 Hz is empty',
    );
  });
});

describe('a proposal taken into the settings', () => {
  it.each([1.00262, 794.328235, 1591.549431, 0.05])('writes %d as a text that reads back', (v) => {
    const { text, value } = settingValue(v);
    const read = parseEngineering(text);
    expect(read).toEqual({ ok: true, value });
    expect(Math.abs(value / v - 1)).toBeLessThan(1e-5);
  });
});
