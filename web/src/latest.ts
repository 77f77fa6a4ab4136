// SPDX-License-Identifier: MIT
// Answers a view no longer wants: a view's newer request cancels its older one, and an edit of
// the settings cancels what was asked for the settings before it. A cancelled call is aborted on
// its way (a queued request is never sent) and its answer, should it come, is never shown.

/** A view's latest request. */
export class Latest {
  private controller: AbortController | undefined;

  /**
   * Begins a request, cancelling the one before: its signal aborts when the next one begins or
   * when `until` aborts (the settings' signal: at their next edit).
   */
  begin(until?: AbortSignal): AbortSignal {
    this.controller?.abort();
    const controller = new AbortController();
    this.controller = controller;
    if (until?.aborted) controller.abort();
    else until?.addEventListener('abort', () => controller.abort(), { once: true });
    return controller.signal;
  }

  /** Cancels the request under way, if any. */
  cancel(): void {
    this.controller?.abort();
  }
}
