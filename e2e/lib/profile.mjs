// What a CPU profile and a trace from Chromium's DevTools protocol say, summed for printing by the
// benchmarks.

/** Self time of the profile's samples, summed per key of each sampled node. */
export function selfTime(cpuProfile, keyOf) {
  const byId = new Map(cpuProfile.nodes.map((n) => [n.id, n]));
  const totals = new Map();
  cpuProfile.samples.forEach((id, i) => {
    const dt = (cpuProfile.timeDeltas[i] ?? 0) / 1000;
    const key = keyOf(byId.get(id).callFrame);
    totals.set(key, (totals.get(key) ?? 0) + dt);
  });
  return [...totals].sort((a, b) => b[1] - a[1]);
}

/** Sums the durations of the trace's complete events per name, for the main thread's task kinds. */
export function traceTotals(events) {
  const wanted = new Set(["EvaluateScript", "v8.compile", "v8.compileModule", "v8.evaluateModule", "FunctionCall", "MajorGC", "MinorGC", "V8.GC_MC_BACKGROUND_MARKING", "Layout", "UpdateLayoutTree", "Paint", "ParseHTML", "TimerFire", "RunMicrotasks", "v8.parseOnBackground", "EventDispatch", "PrePaint", "Commit"]);
  const totals = new Map();
  for (const e of events) {
    if (e.ph !== "X" || !wanted.has(e.name)) continue;
    totals.set(e.name, (totals.get(e.name) ?? 0) + (e.dur ?? 0) / 1000);
  }
  return [...totals].sort((a, b) => b[1] - a[1]);
}

/**
 * Starts the CPU profiler and the timeline trace on `cdp` (a DevTools session of one page); the
 * returned function stops both and resolves to the profile and the trace's events.
 */
export async function startProfiling(cdp) {
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  const events = [];
  cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  const traced = new Promise((done) => cdp.once("Tracing.tracingComplete", done));
  await cdp.send("Tracing.start", { categories: "devtools.timeline,v8,disabled-by-default-devtools.timeline", transferMode: "ReportEvents" });
  await cdp.send("Profiler.start");
  return async () => {
    const { profile } = await cdp.send("Profiler.stop");
    await cdp.send("Tracing.end");
    await traced;
    return { profile, events };
  };
}
