// How often each sum came up in a table, drawn from its counts (the program's own, counted in the
// worker): a bar chart in SVG with each sum's expected share for fair dice marked, the same
// numbers in an HTML table (which a screen reader reads and a copy takes), the 36 pairs' counts,
// and Pearson's chi-square of the sums against fair dice with its p-value, said in plain words.
// The tables are each in a box that scrolls sideways where the screen is too narrow, and says so
// (scroll-edges.js); the chart's words are drawn large enough to read on a phone (style.css).

import { markScrollEdges } from './scroll-edges.js';

const svgNamespace = 'http://www.w3.org/2000/svg';
const numberFormat = new Intl.NumberFormat('en');
const sums = Array.from({ length: 11 }, (_, i) => i + 2);

function percent(share) {
  return `${(share * 100).toFixed(3)}%`;
}

function element(name, attributes = {}, text) {
  const node =
    name.startsWith('svg:') ? document.createElementNS(svgNamespace, name.slice(4)) : document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) {
    node.setAttribute(key, value);
  }
  if (text !== undefined) {
    node.textContent = text;
  }
  return node;
}

// The chart: a bar for each sum's share of the rolls, a mark across it at the share fair dice
// give, the sums below and a few shares to the left. Room is left for words 22 units high, the
// size style.css gives them at a phone's width, where the chart is drawn at half its size.
function chart({ rolls, sums: counts, fairWays }) {
  const width = 640;
  const height = 300;
  const left = 64;
  const bottom = 56;
  const top = 16;
  const plotHeight = height - bottom - top;
  const slot = (width - left - 8) / 11;
  const highest = Math.max(...counts.map((count) => count / rolls), 6 / 36);
  const scale = Math.ceil((highest * 100) / 5) * 5; // percent at the top, a multiple of 5
  const y = (share) => top + plotHeight - ((share * 100) / scale) * plotHeight;
  const svg = element('svg:svg', {
    viewBox: `0 0 ${width} ${height}`,
    class: 'sum-chart',
    role: 'img',
    'aria-labelledby': 'sum-chart-title',
  });
  svg.append(
    element(
      'svg:title',
      { id: 'sum-chart-title' },
      'The share of the rolls for each sum from 2 to 12, with the share fair dice give marked; ' +
        'the table below holds the same numbers.',
    ),
  );
  for (let tick = 0; tick <= scale; tick += 5) {
    const at = y(tick / 100);
    svg.append(element('svg:line', { x1: left - 4, x2: width - 8, y1: at, y2: at, class: 'grid' }));
    svg.append(
      element('svg:text', { x: left - 8, y: at, 'text-anchor': 'end', 'dominant-baseline': 'middle' }, `${tick}%`),
    );
  }
  counts.forEach((count, i) => {
    const x = left + i * slot;
    const share = count / rolls;
    const expected = fairWays[i] / 36;
    svg.append(
      element('svg:rect', {
        x: x + slot * 0.15,
        y: y(share),
        width: slot * 0.7,
        height: Math.max(0, y(0) - y(share)),
        class: 'bar',
      }),
    );
    svg.append(
      element('svg:line', {
        x1: x + slot * 0.05,
        x2: x + slot * 0.95,
        y1: y(expected),
        y2: y(expected),
        class: 'expected',
      }),
    );
    svg.append(element('svg:text', { x: x + slot / 2, y: height - bottom + 26, 'text-anchor': 'middle' }, sums[i]));
  });
  svg.append(element('svg:line', { x1: left - 4, x2: width - 8, y1: y(0), y2: y(0), class: 'axis' }));
  svg.append(
    element('svg:text', { x: left + (width - left) / 2, y: height - 6, 'text-anchor': 'middle' }, 'Sum of the two dice'),
  );
  return svg;
}

// The sums' table; its title, which the section's heading says already, is outside it (showCounts).
function sumTable({ rolls, sums: counts, fairWays }) {
  const table = element('table', { class: 'counts', 'aria-labelledby': 'sums-title' });
  const head = element('tr');
  // The last header breaks, on a phone, only between its two parts (no-break spaces within them).
  for (const title of ['Sum', 'Count', 'Share', 'Expected\u00a0share (fair\u00a0dice)']) {
    head.append(element('th', { scope: 'col' }, title));
  }
  const headRow = element('thead');
  headRow.append(head);
  table.append(headRow);
  const body = element('tbody');
  counts.forEach((count, i) => {
    const row = element('tr');
    const ways = fairWays[i];
    row.append(
      element('th', { scope: 'row' }, sums[i]),
      element('td', {}, numberFormat.format(count)),
      element('td', {}, percent(count / rolls)),
      element('td', {}, `${ways}/36 = ${percent(ways / 36)}`),
    );
    body.append(row);
  });
  table.append(body);
  return table;
}

// The pairs' table; its title is outside it (showCounts).
function pairTable({ pairs }) {
  const table = element('table', { class: 'counts pairs', 'aria-labelledby': 'pairs-title' });
  const head = element('tr');
  head.append(element('td'));
  for (let second = 1; second <= 6; second++) {
    head.append(element('th', { scope: 'col' }, `second ${second}`));
  }
  const headRow = element('thead');
  headRow.append(head);
  table.append(headRow);
  const body = element('tbody');
  for (let first = 1; first <= 6; first++) {
    const row = element('tr');
    row.append(element('th', { scope: 'row' }, `first ${first}`));
    for (let second = 1; second <= 6; second++) {
      row.append(element('td', {}, numberFormat.format(pairs[(first - 1) * 6 + (second - 1)])));
    }
    body.append(row);
  }
  table.append(body);
  return table;
}

// A p-value as the page writes it: three decimals, two digits below 0.001 (which three decimals
// would show as 0.000 or round up to 0.001), and in words at the ends ("less than 0.0001", "more
// than 0.999"), where a figure would need an exponent or read as 1.
export function pValueText(p) {
  if (p < 0.0001) {
    return 'less than 0.0001';
  }
  if (p > 0.999) {
    return 'more than 0.999';
  }
  return p < 0.001 ? p.toPrecision(2) : p.toFixed(3);
}

// Fewer rolls than this, and fair dice give the sums 2 and 12 fewer than 5 times each on average
// (a 36th of the rolls each), too few for the chi-square test's p-value to hold.
const fewestForTest = 5 * 36;

// A paragraph of the class `fit` with the text `text`, in which the word "p-value" never breaks
// at its hyphen (a span that style.css keeps on one line).
function fitParagraph(text) {
  const paragraph = element('p', { class: 'fit' });
  text.split(/(p-value)/).forEach((part, i) => {
    paragraph.append(i % 2 === 1 ? element('span', { class: 'word' }, part) : part);
  });
  return paragraph;
}

// The chi-square and its p-value, in words: what a p-value is, and that a small one comes by
// chance too; none where the table is too small for the test to hold.
function fit({ rolls, chiSquare, pValue }) {
  const statistic =
    `Pearson's chi-square of the sums against fair dice: ${chiSquare.toFixed(2)} with 10 degrees of ` +
    'freedom';
  if (rolls < fewestForTest) {
    return fitParagraph(
      `${statistic}. No p-value: with fewer than ${fewestForTest} rolls, fair dice give the sums 2 ` +
        'and 12 fewer than 5 times each on average, too few for the chi-square test to hold. Count ' +
        `${fewestForTest} rolls or more for a p-value.`,
    );
  }
  return fitParagraph(
    `${statistic}, p-value ${pValueText(pValue)}. The p-value is the chance that fair dice, rolled ` +
      'as many times, would give sums at least this far from their fair shares. Small ones come by ' +
      'chance too: fair dice give a p-value below 0.05 in about one table in 20, and below 0.001 in ' +
      'about one in 1,000, so one small p-value is no proof that dice are unfair; one that stays ' +
      'small as the table grows would be a sign of it.',
  );
}

// Replaces the children of `container` with the chart, the sums' table, the test against fair
// dice and the pairs' table of `counts` ({rolls, pairs, sums, chiSquare, pValue, fairWays}, the last
// each sum's share for fair dice in 36ths).
export function showCounts(container, counts) {
  const legend = element('p', { class: 'legend' });
  legend.append(
    element('span', { class: 'bar-key', 'aria-hidden': 'true' }),
    ' the share of the rolls with that sum; ',
    element('span', { class: 'expected-key', 'aria-hidden': 'true' }),
    ' the share fair dice give.',
  );
  // Each table in a box that scrolls sideways, its title above the box (a caption, inside the
  // table, would be as wide as the table, and cut by the box on a phone).
  const box = (id, title, label, table) => {
    const scroll = element('div', { class: 'table-scroll', tabindex: '0', role: 'region', 'aria-label': label });
    scroll.append(table);
    return [element('p', { class: 'table-title', id }, title), scroll];
  };
  const [sumsTitle, sumsBox] = box('sums-title', "Each sum's count and share of the rolls", 'The sums', sumTable(counts));
  const [pairsTitle, pairsBox] = box(
    'pairs-title',
    'How often each pair came up (first die down, second die across)',
    'The pairs',
    pairTable(counts),
  );
  container.replaceChildren(chart(counts), legend, sumsTitle, sumsBox, fit(counts), pairsTitle, pairsBox);
  markScrollEdges(sumsBox);
  markScrollEdges(pairsBox);
}
