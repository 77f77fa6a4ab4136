// SPDX-License-Identifier: MIT
// The map as a table: the decades of |Z| and f as points of their own, asked of the service
// only while the table is open, and again for each new point while it stays open.
import type { ReactiveController, ReactiveControllerHost } from '../components/input/input';
import { failureText } from '../compose';
import type { Grid } from '../grid';
import { MAP_FIGURES, TABLE_X, TABLE_Y, requestGrid } from '../gridCalls';
import { Latest } from '../latest';
import type { MapFigure } from '../map/mapDraw';
import type { SettingsStore } from '../settings';
import { mapTable } from './mapPanelText';

export class MapTable implements ReactiveController {
  /** The decades' answer, null while the table is closed or asking. */
  private decades: Grid | null = null;
  private open = false;
  private readonly latest = new Latest();

  constructor(
    private readonly host: ReactiveControllerHost,
    private readonly store: () => SettingsStore,
    /** Says why the table has no answer. */
    private readonly failed: (text: string) => void,
  ) {
    host.addController(this);
  }

  hostConnected(): void {}

  /** The details' toggle: an opened table asks for its decades. */
  readonly toggle = (event: Event): void => {
    this.open = (event.target as HTMLDetailsElement).open;
    if (this.open) void this.refresh();
  };

  /** New settings: an open table asks anew, a closed one forgets its answer. */
  settled(): void {
    if (this.open) {
      void this.refresh();
    } else if (this.decades) {
      this.decades = null;
      this.host.requestUpdate();
    }
  }

  /** One row per decade of |Z|, one column per decade of f. */
  render(figure: MapFigure) {
    return this.decades ? mapTable(this.decades, figure) : '';
  }

  /** The decades as points themselves, in one call: no cell is the nearest of the map's. */
  private async refresh(): Promise<void> {
    const store = this.store();
    const signal = this.latest.begin(store.signal);
    const point = store.point;
    if (point === null) return;
    try {
      const decades = await requestGrid(point, TABLE_X, TABLE_Y, MAP_FIGURES, signal);
      if (signal.aborted) return;
      this.decades = decades;
      this.host.requestUpdate();
    } catch (error) {
      if (!signal.aborted) this.failed(`No table: ${failureText(error)}`);
    }
  }
}
