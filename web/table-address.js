// The page's address and its "Link to this table" (#link). A table's address holds the texts of
// its seed and its rolls as the fields hold them, and `at`, a roll whose row the view opens at (the
// roll asked for, by `at` or "Go to roll", while the view stays where that put it; else the first
// roll of the view's first row), so that the address, or the link, opens the same table at the
// same place with the same row marked: the page reads them from its address when it opens, and
// the address and the link follow the table shown and the view as it moves.

// A roll's index, in the "Go to roll" field and the address's `at` alike, is read by the module's
// one rule for it (numbers/roll_index.h, docs/web-page.md), in the page's worker (table-worker.js's
// roll-index job); this says what its answer means on the page.

// Why a text names no roll, in a sentence, by the module's reason (dice-table.js's readRollIndex).
const refusals = {
  empty: "Type a roll's index: a whole number from 0.",
  sign: "A roll's index has no sign: type its digits alone, such as 500.",
  groups: 'Commas or blanks go between groups of three digits, such as 2,000,000,000.',
  notDigits: "Not a roll's index: type a whole number from 0 in digits, such as 2,000,000,000.",
};

// What the worker's reading of a roll's index, `read` ({digits} or {fault}), gives: {roll} (a
// bigint, exact for any number of digits), or {error}, a sentence saying why the text names none.
export function rollIndexReading(read) {
  return read.fault === undefined ? { roll: BigInt(read.digits) } : { error: refusals[read.fault] };
}

// Where the view of a table of `rolls` rolls (its rounded count, above 0) opens for the roll
// `roll` (a bigint): {row, past}, the row that holds it, or the last row where the roll is past
// the table's end (`past` true).
export function rollPlace(roll, rolls) {
  const past = roll >= BigInt(rolls);
  return { row: past ? Math.ceil(rolls / 10) - 1 : Number(roll / 10n), past };
}

// The text of a link's value as a field holds it: a line break, which a text field drops, becomes
// a blank, which ends a number as the line break does for the program.
function fieldText(value) {
  return value.replace(/\r\n|[\r\n]/g, ' ');
}

// The address of the table of the texts `seed` and `rolls` whose view opens at the roll `roll`
// (none: at its start, with no row marked).
function tableAddress(seed, rolls, roll = null) {
  const address = new URL(location.href);
  const at = roll === null ? {} : { at: roll };
  address.search = new URLSearchParams({ seed, rolls, ...at }).toString();
  address.hash = '';
  return address.href;
}

// The table that the page's address asks for: {seed, rolls, at}, the texts for the fields (both
// null where the address names neither: the fields keep theirs), and the text of `at`, the roll
// to show the rows from and mark (null where the address has none), for the worker to read. An
// address is decoded as every query is, a `+` as a blank: `at=+500` is " 500", roll 500, and
// only `at=%2B500` holds the sign that no index has.
export function readAddress() {
  const parameters = new URLSearchParams(location.search);
  const named = parameters.has('seed') || parameters.has('rolls');
  return {
    seed: named ? fieldText(parameters.get('seed') ?? '') : null,
    rolls: named ? fieldText(parameters.get('rolls') ?? '') : null,
    at: parameters.get('at'),
  };
}

// Makes the page's address and its link follow the table shown.
export function createTableAddress() {
  const link = document.getElementById('link');
  let timer = null;
  let waiting = null; // the address that the timer is to write

  const writeNow = (href) => {
    clearTimeout(timer);
    waiting = null;
    history.replaceState(null, '', href);
  };
  // An address still waiting for the view to rest is written when the page is about to be left,
  // is left or is hidden, so that a reload, or Back to the page, opens where the view was
  // (Chromium takes the address of the page being left before its pagehide).
  const writeWaiting = () => {
    if (waiting !== null) {
      writeNow(waiting);
    }
  };
  addEventListener('beforeunload', writeWaiting);
  addEventListener('pagehide', writeWaiting);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      writeWaiting();
    }
  });

  return {
    // Makes the address that of the table `seed`, `rolls`, from its start, at once.
    write(seed, rolls) {
      writeNow(tableAddress(seed, rolls));
    },
    // Points the link at the table `seed`, `rolls` whose view opens at the roll `roll` (null: at
    // its start), and shows it where `offered` (not where the texts give no table: a link to
    // nothing is not offered, though it names what was asked for).
    showLink(seed, rolls, roll, offered = true) {
      link.href = tableAddress(seed, rolls, roll);
      link.hidden = !offered;
    },
    // Takes the link away, after an input that gives no table.
    hideLink() {
      link.hidden = true;
      link.href = './';
    },
    // Follows the view of the table `seed`, `rolls` to the roll `roll` (null: its start): the
    // link at once, and the address at once where `now` (a roll gone to), else once the view has
    // rested for a moment (not on every row that it scrolls past).
    follow(seed, rolls, roll, now = false) {
      const href = tableAddress(seed, rolls, roll);
      link.href = href;
      if (now) {
        writeNow(href);
        return;
      }
      clearTimeout(timer);
      waiting = href;
      timer = setTimeout(() => writeNow(href), 300);
    },
  };
}
