// SPDX-License-Identifier: MIT
// The page's view of the service's description of a point (generated/description.ts, printed at
// build time from the service's tables): the types of the settings, figures and verdicts, derived
// here instead of written out again.
import { FIGURES, SETTINGS, VERDICT_INFO, VERDICT_INSTEAD } from './generated/description';

export { FIGURES, SETTINGS, VERDICT_INFO };

type Row = (typeof SETTINGS)[number];
type ChoiceRow = Extract<Row, { kind: 'choice' }>;
type NumberRow = Extract<Row, { kind: 'number' }>;
type ValueOf<R> = R extends { kind: 'choice'; choices: readonly (infer C)[] } ? C : number;

/** The name of a setting. */
export type SettingName = Row['name'];
/** The name of a setting that is a number. */
export type NumericSetting = NumberRow['name'];
/** The name of a setting that is one of a few texts. */
export type ChoiceSetting = ChoiceRow['name'];
/** The texts a choice setting takes. */
export type ChoiceOf<N extends ChoiceSetting> = ValueOf<Extract<ChoiceRow, { name: N }>>;

/** The settings of one measurement point. */
export type Point = { -readonly [R in Row as R['name']]: ValueOf<R> };
/** The settings as positional arguments of `calculation` and the operations that share them. */
export type PointArgs = ArgsOf<typeof SETTINGS>;
type ArgsOf<T extends readonly unknown[]> = { -readonly [I in keyof T]: ValueOf<T[I]> };

/** The row of a number setting. */
export function numberRow(name: NumericSetting): NumberRow {
  return SETTINGS.find((s): s is NumberRow => s.name === name)!;
}

/** The names of the number settings, in order. */
export const NUMERIC_SETTINGS: readonly NumericSetting[] = SETTINGS.filter(
  (s): s is NumberRow => s.kind === 'number',
).map((s) => s.name);

/** The settings in order as the positional arguments of the service's operations. */
export function pointArgs(p: Point): PointArgs {
  return SETTINGS.map((s) => p[s.name]) as unknown as PointArgs;
}

/** A figure of the record. */
export type FigureKey = (typeof FIGURES)[number]['name'];
/** The figures of `calculation`, in the order the service sends them. */
export const FIGURE_KEYS: readonly FigureKey[] = FIGURES.map((f) => f.name);

/** A verdict of the assessment. */
export type Verdict = (typeof VERDICT_INFO)[number]['name'];
/** The verdicts, most severe last. */
export const VERDICTS: readonly Verdict[] = VERDICT_INFO.map((v) => v.name);
/** The heading and the legend's words of each verdict. */
export const VERDICT_TEXTS = Object.fromEntries(
  VERDICT_INFO.map((v) => [v.name, { title: v.title, words: v.words }]),
) as Record<Verdict, { title: string; words: string }>;

/** What a figure reads as under a verdict, where the verdict alone decides it (a map cell's). */
export const INSTEAD_BY_VERDICT: Record<
  Verdict,
  Partial<Record<FigureKey, string>>
> = VERDICT_INSTEAD;
