// SPDX-License-Identifier: MIT
// The accuracy map: |Z| against frequency for the current settings, zones of absolute accuracy,
// the point marked. Hover reads a cell out, a click (or Enter on the cell cursor) sets |Z| and f.
import '../components/radioButton/radioButton';

import {
  LitElement,
  type PropertyValues,
  customElement,
  html,
  property,
  query,
  state,
} from '../components/input/input';
import { failureText } from '../compose';
import { type Grid } from '../grid';
import { MAP_FIGURES, MAP_X, MAP_Y, requestGrid } from '../gridCalls';
import { formatEngineering } from '../lib/arb_and_log';
import {
  type Frame,
  MAP_FIGURE_CHOICES,
  type MapColours,
  type MapFigure,
  cellAt,
  drawMarks,
} from '../map/mapDraw';
import { MapLayers } from '../map/mapLayers';
import { Latest } from '../latest';
import { drawTrajectory } from '../map/mapTrajectory';
import { MeasuredStore } from '../measured';
import { SettingsController, SettingsStore } from '../settings';
import { movedCell, movesCursor, pointCell, tipPlace } from './mapPanelPointer';
import { mapColours, mapPanelStyles } from './mapPanelStyles';
import { cellText, fieldText, figureChoice, mapLegend, summaryText } from './mapPanelText';
import { MapTable } from './mapTable';
import { paperStyles } from './paperStyles';
import { sectionStyles } from './styles';

export { fieldText } from './mapPanelText';

/** The performance mark set each time the map has been drawn for new settings. */
export const MAP_MARK = 'lcr-map-drawn';

@customElement('lcr-map-panel')
export class LcrMapPanel extends LitElement {
  static override styles = [sectionStyles, mapPanelStyles, paperStyles];

  @property({ attribute: false }) store = new SettingsStore();
  /** A measured sweep, drawn over the map as its path of (f, |Z|). */
  @property({ attribute: false }) measured = new MeasuredStore();
  private readonly onMeasured = () => this.draw();
  @state() private grid: Grid | null = null;
  private readonly table = new MapTable(
    this,
    () => this.store,
    (text) => (this.failure = text),
  );
  /** Which figure the zones show: |Z|, phase or D accuracy (the grid answers all three). */
  @state() private figure: MapFigure = MAP_FIGURE_CHOICES[0]!;
  @state() private failure = '';
  @state() private tip: { x: number; y: number; text: string } | null = null;
  /** The keyboard's cell, and what the live region says about it. */
  @state() private cursor: [number, number] | null = null;
  @state() private announcement = '';
  @query('canvas') private canvas!: HTMLCanvasElement;
  private frame: Frame | null = null;
  private readonly layers = new MapLayers();
  /** The canvas's size as last observed, and the theme's colours, kept between draws. */
  private size: { width: number; height: number } | null = null;
  private palette: { map: MapColours; outside: string } | null = null;
  private readonly latest = new Latest();
  private resize: ResizeObserver | undefined;
  private themeWatch: MutationObserver | undefined;

  constructor() {
    super();
    new SettingsController(
      this,
      () => this.store,
      () => void this.recalculate(),
    );
  }

  override connectedCallback(): void {
    super.connectedCallback();
    this.themeWatch = new MutationObserver(() => {
      this.palette = null;
      this.draw();
    });
    this.themeWatch.observe(document.documentElement, { attributeFilter: ['data-theme'] });
    this.measured.addEventListener('change', this.onMeasured);
  }

  override disconnectedCallback(): void {
    super.disconnectedCallback();
    this.resize?.disconnect();
    this.themeWatch?.disconnect();
    this.measured.removeEventListener('change', this.onMeasured);
  }

  protected override firstUpdated(): void {
    this.resize = new ResizeObserver((entries) => {
      const box = entries.at(-1)?.contentRect;
      if (box) this.size = { width: box.width, height: box.height };
      this.draw();
    });
    this.resize.observe(this.canvas);
  }

  protected override updated(changed: PropertyValues<this>): void {
    // Placed through the style object: the page's policy refuses style attributes.
    const tip = this.renderRoot.querySelector<HTMLElement>('.tip');
    if (tip && this.tip) {
      tip.style.left = `${this.tip.x}px`;
      tip.style.top = `${this.tip.y}px`;
    }
    // The readouts change nothing on the canvas; a new grid, cursor or point does.
    const readoutOnly = [...changed.keys()].every((k) => k === 'tip' || k === 'announcement');
    if (changed.size === 0 || !readoutOnly) this.draw();
  }

  protected override render() {
    return html`<section aria-labelledby="map-heading">
      <div class="head">
        <h2 id="map-heading">Accuracy map</h2>
        ${figureChoice(this.figure, (figure) => (this.figure = figure))}
      </div>
      <figure>
        <figcaption id="map-summary">${this.summary()}</figcaption>
        <div class="plot">
          <canvas
            id="accuracy-map"
            tabindex="0"
            role="application"
            aria-roledescription="accuracy map"
            aria-label="Accuracy map: arrow keys move the cell cursor, Enter applies the cell"
            aria-describedby="map-summary"
            @mousemove=${this.onMove}
            @mouseleave=${() => (this.tip = null)}
            @click=${this.onClick}
            @keydown=${this.onKey}
          ></canvas>
          ${this.tip ? html`<div class="tip">${this.tip.text}</div>` : ''}
        </div>
        ${mapLegend(this.figure)}
        <p class="readout" id="map-readout" aria-live="polite">${this.announcement}</p>
        ${this.failure ? html`<p class="error" role="alert">${this.failure}</p>` : ''}
        <details @toggle=${this.table.toggle}>
          <summary>Map as a table</summary>
          ${this.table.render(this.figure)}
        </details>
      </figure>
    </section>`;
  }

  /** The text of one cell: where it is, its figures and its verdict. */
  cellText(ix: number, iy: number): string {
    return this.grid ? cellText(this.grid, ix, iy) : '';
  }

  private summary(): string {
    return summaryText(this.grid, this.store, this.figure, (imp, freq) =>
      this.pointCell(imp, freq),
    );
  }

  private pointCell(imp: number, freq: number): [number, number] | null {
    return this.grid && this.frame ? pointCell(this.frame, this.grid, imp, freq) : null;
  }

  /**
   * Draws the map with the grid in hand: the figures on new figures, a resize or a theme, the
   * marks alone when only the point, the cursor or the measured path moved.
   */
  draw(): void {
    const canvas = this.canvas;
    const grid = this.grid;
    if (!canvas || !grid) return;
    const { width, height } = this.size ?? canvas.getBoundingClientRect();
    if (width === 0 || height === 0) return;
    const palette = (this.palette ??= {
      map: mapColours(this),
      outside: getComputedStyle(this).getPropertyValue('--error').trim(),
    });
    const colours = palette.map;
    const point = this.store.point;
    const sweep = this.measured.sweep;
    // Paper wants more pixels than a screen: its lines and labels stay sharp.
    const screen = devicePixelRatio || 1;
    const size = {
      width,
      height,
      ratio: this.hasAttribute('paper') ? Math.max(3, screen) : screen,
    };
    let trajectory = 0;
    const figure = this.figure;
    this.frame = this.layers.draw(
      canvas,
      grid,
      size,
      colours,
      (ctx, frame) => {
        drawMarks(ctx, grid, frame, colours, point, this.cursor);
        if (sweep) {
          trajectory = drawTrajectory(ctx, frame, sweep.points, {
            line: colours.point,
            outside: palette.outside,
            halo: colours.halo,
          });
        }
      },
      figure,
    );
    // The points of the path drawn and the ranges named, for those who test or read the page.
    canvas.dataset['trajectory'] = String(trajectory);
    canvas.dataset['ranges'] = JSON.stringify(
      this.layers.rangeNames.map((n) => ({ text: n.text, ...n.box })),
    );
  }

  private async recalculate(): Promise<void> {
    const signal = this.latest.begin(this.store.signal);
    const point = this.store.point;
    this.table.settled();
    if (point === null) return;
    try {
      const grid = await requestGrid(point, MAP_X, MAP_Y, MAP_FIGURES, signal);
      if (signal.aborted) return;
      this.grid = grid;
      this.failure = '';
      // Drawn from the answer at once; the texts about it follow in the element's next update.
      this.draw();
      performance.mark(MAP_MARK);
    } catch (error) {
      if (signal.aborted) return;
      this.failure = `No map: ${failureText(error)}`;
    }
  }

  private onMove(event: MouseEvent): void {
    if (!this.grid || !this.frame) return;
    const cell = cellAt(this.frame, this.grid, event.offsetX, event.offsetY);
    if (!cell) {
      this.tip = null;
      return;
    }
    this.tip = {
      ...tipPlace(event.offsetX, event.offsetY, this.canvas.clientWidth),
      text: this.cellText(cell[0], cell[1]),
    };
  }

  private onClick(event: MouseEvent): void {
    if (!this.grid || !this.frame) return;
    const cell = cellAt(this.frame, this.grid, event.offsetX, event.offsetY);
    if (cell) this.apply(cell);
  }

  private onKey(event: KeyboardEvent): void {
    const g = this.grid;
    if (!g) return;
    if (event.key === 'Enter' && this.cursor) {
      event.preventDefault();
      this.apply(this.cursor);
      return;
    }
    if (!movesCursor(event.key)) return;
    event.preventDefault();
    const point = this.store.point;
    const start = this.cursor ?? (point ? this.pointCell(point.imp, point.freq) : null) ?? [0, 0];
    const [ix, iy] = movedCell(g, start, event.key, event.shiftKey) ?? start;
    this.cursor = [ix, iy];
    this.announcement = this.cellText(ix, iy);
  }

  private apply([ix, iy]: [number, number]): void {
    const g = this.grid;
    if (!g) return;
    const imp = fieldText(g.y[iy] ?? 1);
    const freq = fieldText(g.x[ix] ?? 1);
    this.announcement = `Set |Z| to ${formatEngineering(imp.value, { unit: 'Ω' })} and the frequency to ${formatEngineering(freq.value, { unit: 'Hz' })}`;
    this.store.assign({ imp, freq });
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-map-panel': LcrMapPanel;
  }
}
