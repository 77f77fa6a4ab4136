// SPDX-License-Identifier: MIT
// The measurement settings every view shares: one store, which the settings panel writes and the
// result views, the map and the curves read. Views hear `input` on every edit (to redraw what
// they show of the settings) and `change` once the edits have settled (to ask the service).
import type { Assessment } from './assessment';
import type { ReactiveController, ReactiveControllerHost } from './components/input/input';
import { assess } from './compose';
import {
  type ChoiceSetting,
  NUMERIC_SETTINGS,
  type NumericSetting,
  type Point,
  SETTINGS,
  pointArgs,
} from './description';

export { type ChoiceSetting, NUMERIC_SETTINGS, type NumericSetting, type Point, pointArgs };

/**
 * Pause after the last keystroke before a change goes out, milliseconds: short, since an edit
 * cancels what was asked before it (`signal`), so the answers of a pause within a word cost a
 * call each but are never shown once the next key is typed.
 */
export const DEBOUNCE_MS = 50;

export type Choices = Pick<Point, ChoiceSetting>;

/** The defaults of the choices and the texts of the numbers, as the service describes them. */
export const DEFAULT_CHOICES = Object.fromEntries(
  SETTINGS.filter((s) => s.kind === 'choice').map((s) => [s.name, s.defaultText]),
) as Readonly<Choices>;
export const DEFAULT_TEXTS = Object.fromEntries(
  SETTINGS.filter((s) => s.kind === 'number').map((s) => [s.name, s.defaultText]),
) as Readonly<Record<NumericSetting, string>>;
const DEFAULT_NUMBERS = Object.fromEntries(
  SETTINGS.flatMap((s) => (s.kind === 'number' ? [[s.name, s.default]] : [])),
) as Readonly<Record<NumericSetting, number>>;

/** How many points' assessments the store keeps: the point and its comparisons, and a few back. */
const ASSESSMENTS_KEPT = 32;

/** A point's assessment asked of the service: `done` and its `value` once it came. */
interface Asked {
  answer: Promise<Assessment>;
  signal: AbortSignal;
  done: boolean;
  value?: Assessment;
}

/** Sent with `change`: whether the change wants an answer at once (a click or a step). */
export class SettingsChange extends Event {
  constructor(readonly immediate: boolean) {
    super('change');
  }
}

export class SettingsStore extends EventTarget {
  private current: Choices = { ...DEFAULT_CHOICES };
  private readonly texts: Record<NumericSetting, string> = { ...DEFAULT_TEXTS };
  /** The numbers the texts stand for; null while a text is invalid. */
  private readonly numbers: Record<NumericSetting, number | null> = { ...DEFAULT_NUMBERS };
  private timer: ReturnType<typeof setTimeout> | undefined;
  /** Each point's answer; `done` once it came, before which an edit cancels it. */
  private readonly assessments = new Map<string, Asked>();
  private edits = new AbortController();

  constructor(readonly debounceMs = DEBOUNCE_MS) {
    super();
  }

  get choices(): Readonly<Choices> {
    return this.current;
  }

  /** The text of a numeric setting as the user wrote it. */
  text(key: NumericSetting): string {
    return this.texts[key];
  }

  /** The number of a numeric setting, or null while its text is invalid. */
  number(key: NumericSetting): number | null {
    return this.numbers[key];
  }

  /** Aborted at the next edit: the calls made for the settings as they are now carry it. */
  get signal(): AbortSignal {
    return this.edits.signal;
  }

  /** The whole point, or null while any numeric text is invalid. */
  get point(): Point | null {
    const numbers: Partial<Record<NumericSetting, number>> = {};
    for (const key of NUMERIC_SETTINGS) {
      const value = this.numbers[key];
      if (value === null) return null;
      numbers[key] = value;
    }
    return { ...this.current, ...(numbers as Record<NumericSetting, number>) };
  }

  /**
   * The assessment of a point, asked of the service once: every panel that shows the point shares
   * it. A failed answer is forgotten, so that the next change asks again; so is one cancelled by
   * an edit before it came.
   */
  assess(p: Point): Promise<Assessment> {
    const key = JSON.stringify(pointArgs(p));
    const kept = this.assessments.get(key);
    if (kept && (kept.done || !kept.signal.aborted)) return kept.answer;
    const signal = this.signal;
    const entry: Asked = { answer: assess(p, signal), signal, done: false };
    entry.answer.then(
      (value) => {
        entry.done = true;
        entry.value = value;
      },
      () => {
        if (this.assessments.get(key) === entry) this.assessments.delete(key);
      },
    );
    this.assessments.set(key, entry);
    if (this.assessments.size > ASSESSMENTS_KEPT) {
      this.assessments.delete(this.assessments.keys().next().value!);
    }
    return entry.answer;
  }

  /** The assessment of a point if it has come already (a print cannot wait for it). */
  assessed(p: Point): Assessment | undefined {
    return this.assessments.get(JSON.stringify(pointArgs(p)))?.value;
  }

  /** A choice, answered at once. */
  choose<K extends ChoiceSetting>(key: K, value: Choices[K]): void {
    if (this.current[key] === value) return;
    this.current = { ...this.current, [key]: value };
    this.changed(true);
  }

  /** Several choices at once (a suggestion, kept settings), answered at once as one change. */
  chooseAll(choices: Partial<Choices>): void {
    const next = { ...this.current, ...choices };
    if (
      Object.entries(next).every(([key, value]) => this.current[key as ChoiceSetting] === value)
    ) {
      return;
    }
    this.current = next;
    this.changed(true);
  }

  /** An edit of a numeric field: its text and the number it stands for (null: invalid). */
  edit(key: NumericSetting, text: string, value: number | null, immediate: boolean): void {
    this.texts[key] = text;
    this.numbers[key] = value;
    this.changed(immediate);
  }

  /** Several numbers at once, such as |Z| and f from a click on the map. */
  assign(values: Partial<Record<NumericSetting, { text: string; value: number }>>): void {
    for (const key of NUMERIC_SETTINGS) {
      const entry = values[key];
      if (entry === undefined) continue;
      this.texts[key] = entry.text;
      this.numbers[key] = entry.value;
    }
    this.changed(true);
  }

  /** Whether an edit waits for its pause to end before it goes out. */
  get settling(): boolean {
    return this.timer !== undefined;
  }

  /**
   * Drops a change not yet sent: for values put back before any view is shown, since each view
   * asks for its answer when it connects anyway (a second request would wait for the first).
   */
  dropPendingChange(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
  }

  private changed(immediate: boolean): void {
    this.edits.abort();
    this.edits = new AbortController();
    this.dispatchEvent(new Event('input'));
    clearTimeout(this.timer);
    // Even an immediate change waits for the end of the task, so a burst of them asks once.
    this.timer = setTimeout(
      () => {
        this.timer = undefined;
        this.dispatchEvent(new SettingsChange(immediate));
      },
      immediate ? 0 : this.debounceMs,
    );
  }
}

/**
 * Ties a view to the store while it is on the page: it renders again on every edit and runs
 * `settled` once edits have settled, and once when it connects, so a view shown later catches up.
 */
export class SettingsController implements ReactiveController {
  private readonly onInput = () => this.host.requestUpdate();
  private readonly onChange = () => this.settled();

  constructor(
    private readonly host: ReactiveControllerHost,
    private readonly store: () => SettingsStore,
    private readonly settled: () => void,
  ) {
    host.addController(this);
  }

  /** The store listened to, which may not be the host's by now. */
  private listened: SettingsStore | null = null;

  hostConnected(): void {
    this.listen(this.store());
    this.settled();
  }

  // The host may hold another store after it connected: an element upgraded after its tab was
  // drawn gets the page's store only at its first update, and the map's preview swaps stores.
  hostUpdated(): void {
    const store = this.store();
    if (this.listened === null || store === this.listened) return;
    this.listen(store);
    this.settled();
  }

  hostDisconnected(): void {
    this.listen(null);
  }

  private listen(store: SettingsStore | null): void {
    this.listened?.removeEventListener('input', this.onInput);
    this.listened?.removeEventListener('change', this.onChange);
    store?.addEventListener('input', this.onInput);
    store?.addEventListener('change', this.onChange);
    this.listened = store;
  }
}
