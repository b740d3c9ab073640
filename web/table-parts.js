// How a table's rolls are cut into parts counted side by side, one module for the page's count
// (counts-panel.js, a worker a part) and the Node package's (count-parts.js, a thread a part),
// which ships a copy of it beside dice-table.js. Each part is counted from the generator jumped
// ahead to its first roll (dice-table.js's openCounts with `from` and `to`), and the parts' counts
// are added by the module (dice-table.js's addParts).

// The parts of a table of `rolls` rounded rolls (from 1) in `parts` parts (from 1; no more than
// the rolls): {from, to} each, the part's rolls from `from` up to, not including, `to`, in the
// table's order, of about equal size and each of one roll at least.
export function splitTable(rolls, parts) {
  const count = Math.min(parts, rolls);
  const starts = Array.from({ length: count + 1 }, (_, part) => Math.floor((part * rolls) / count));
  return starts.slice(1).map((to, part) => ({ from: starts[part], to }));
}
