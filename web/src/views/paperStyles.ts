// SPDX-License-Identifier: MIT
// A chart panel drawn for the printed report (the attribute `paper`): its figures without the
// screen's controls, pointer read-outs and tables.
import { css } from '../components/input/input';

export const paperStyles = css`
  :host([paper]) .head lcr-radio-group,
  :host([paper]) .controls,
  :host([paper]) .readout,
  :host([paper]) .tip,
  :host([paper]) details {
    display: none;
  }
  :host([paper]) section {
    overflow: visible;
  }
  :host([paper]) .chart {
    min-height: 0;
  }
`;
