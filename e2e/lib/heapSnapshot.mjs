// Heap snapshots of a Chromium page over the DevTools protocol, and what grew between two of them.
// Objects keep their snapshot id for the life of the page, so the objects of a later snapshot whose
// ids the earlier one lacks are the ones made since and still reachable after a collection.

/** Takes a heap snapshot over `cdp` (a collection runs first); resolves to the parsed snapshot. */
export async function takeHeapSnapshot(cdp) {
  const chunks = [];
  const onChunk = ({ chunk }) => chunks.push(chunk);
  cdp.on("HeapProfiler.addHeapSnapshotChunk", onChunk);
  try {
    await cdp.send("HeapProfiler.collectGarbage");
    await cdp.send("HeapProfiler.takeHeapSnapshot", { reportProgress: false, captureNumericValue: false });
  } finally {
    cdp.off("HeapProfiler.addHeapSnapshotChunk", onChunk);
  }
  return parseSnapshot(JSON.parse(chunks.join("")));
}

/** The snapshot's nodes as flat arrays, with each node's retainers. */
function parseSnapshot(raw) {
  const { meta } = raw.snapshot;
  const nodeFieldCount = meta.node_fields.length;
  const edgeFieldCount = meta.edge_fields.length;
  const nodeTypes = meta.node_types[0];
  const edgeTypes = meta.edge_types[0];
  const f = (name) => meta.node_fields.indexOf(name);
  const [TYPE, NAME, ID, SIZE, EDGES] = ["type", "name", "id", "self_size", "edge_count"].map(f);
  const { nodes, edges, strings } = raw;
  const count = nodes.length / nodeFieldCount;
  const node = {
    type: new Array(count),
    name: new Array(count),
    id: new Float64Array(count),
    size: new Float64Array(count),
  };
  const retainers = Array.from({ length: count }, () => []);
  let edge = 0;
  for (let i = 0; i < count; i++) {
    const base = i * nodeFieldCount;
    node.type[i] = nodeTypes[nodes[base + TYPE]];
    node.name[i] = strings[nodes[base + NAME]];
    node.id[i] = nodes[base + ID];
    node.size[i] = nodes[base + SIZE];
    for (let e = 0; e < nodes[base + EDGES]; e++, edge += edgeFieldCount) {
      const kind = edgeTypes[edges[edge]];
      if (kind === "weak") continue;
      const nameOrIndex = edges[edge + 1];
      const label = kind === "element" || kind === "hidden" ? `[${nameOrIndex}]` : strings[nameOrIndex];
      retainers[edges[edge + 2] / nodeFieldCount].push({ from: i, label, kind });
    }
  }
  // Each node's distance from the roots along strong edges, so a retaining path can take the
  // shortest way out instead of walking a long list link by link.
  const distance = new Int32Array(count).fill(-1);
  const firstEdge = new Int32Array(count + 1);
  for (let i = 0; i < count; i++) firstEdge[i + 1] = firstEdge[i] + nodes[i * nodeFieldCount + EDGES] * edgeFieldCount;
  distance[0] = 0;
  let queue = [0];
  while (queue.length) {
    const next = [];
    for (const i of queue) {
      for (let e = firstEdge[i]; e < firstEdge[i + 1]; e += edgeFieldCount) {
        if (edgeTypes[edges[e]] === "weak") continue;
        const to = edges[e + 2] / nodeFieldCount;
        if (distance[to] !== -1) continue;
        distance[to] = distance[i] + 1;
        next.push(to);
      }
    }
    queue = next;
  }
  return { count, node, retainers, distance };
}

/** What a node is called in a summary: its constructor for objects, its kind for the rest. */
function kindOf(snapshot, i) {
  const type = snapshot.node.type[i];
  const name = snapshot.node.name[i];
  if (type === "object" || type === "closure" || type === "native") return `${type} ${name.slice(0, 60)}`;
  return `(${type})`;
}

/**
 * The objects of `after` not in `before`, grouped by kind, largest total first:
 * [{ kind, count, bytes, sample }] where `sample` is one such object's index in `after`.
 */
export function grownObjects(before, after) {
  const known = new Set(before.node.id);
  const groups = new Map();
  for (let i = 0; i < after.count; i++) {
    if (known.has(after.node.id[i])) continue;
    const kind = kindOf(after, i);
    const group = groups.get(kind) ?? { kind, count: 0, bytes: 0, samples: [] };
    group.count += 1;
    group.bytes += after.node.size[i];
    if (group.samples.length < 50) group.samples.push(i);
    groups.set(kind, group);
  }
  return [...groups.values()].sort((a, b) => b.bytes - a.bytes);
}

/** The heap's total self size by kind (for a before/after table). */
export function totalBytes(snapshot) {
  let bytes = 0;
  for (let i = 0; i < snapshot.count; i++) bytes += snapshot.node.size[i];
  return bytes;
}

/**
 * A retaining path of node `i` up to a root or a window, as labels from the node outwards, avoiding
 * the snapshot's bookkeeping edges; at most `depth` steps.
 */
export function retainerPath(snapshot, i, depth = 100000) {
  const path = [];
  const seen = new Set([i]);
  let at = i;
  for (let step = 0; step < depth; step++) {
    const options = snapshot.retainers[at].filter(
      (r) => !seen.has(r.from) && snapshot.node.type[r.from] !== "synthetic" && snapshot.distance[r.from] >= 0,
    );
    // The retainer nearest a root.
    const next = options.sort((a, b) => snapshot.distance[a.from] - snapshot.distance[b.from])[0];
    if (!next) break;
    path.push(`${next.label} ← ${kindOf(snapshot, next.from)}`);
    seen.add(next.from);
    at = next.from;
    if (/^object Window/.test(kindOf(snapshot, at))) break;
  }
  // A long chain of the same link (a linked list) is told once, with its length.
  const told = [];
  for (const line of path) {
    const last = told.at(-1);
    if (last && last.line === line) last.times += 1;
    else told.push({ line, times: 1 });
  }
  return told.map(({ line, times }) => (times > 1 ? `${line}  (×${times})` : line));
}
