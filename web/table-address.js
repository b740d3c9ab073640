// The page's address and its "Link to this table" (#link). A table's address holds the texts of
// its seed and its rolls as the fields hold them, and `at`, a roll whose row the view opens at (the
// roll asked for, by `at` or "Go to roll", while the view stays where that put it; else the first
// roll of the view's first row), so that the address, or the link, opens the same table at the
// same place with the same row marked: the page reads them from its address when it opens, and
// the address and the link follow the table shown and the view as it moves.

// How the "Go to roll" field and the address's `at` read a roll index, the same way for both:
// blanks (space, tab, line ends) around it are allowed; then decimal digits, either alone
// (`2000000000`, `007`) or in groups of three after a first group of one to three, separated by
// commas as the page writes numbers (`2,000,000,000`) or by single blanks (`2 000 000 000`), one
// kind in a number. Nothing else: no sign (`+500` and `-5` are refused: an index counts from 0
// and has no sign to give, as the Node package's `from` has none), no decimal point, no letters
// before or after (`12abc` names no roll, where a seed would read as 12: a roll half read would
// show another row than the one asked for). Any number of digits reads exactly; a roll past the
// table's end is not refused by the reading, but opens the view on the last rows (rollPlace).
const plainIndex = /^[ \t\n\v\f\r]*(\d+)[ \t\n\v\f\r]*$/;
const groupedIndex = /^[ \t\n\v\f\r]*(\d{1,3}([, ])\d{3}(?:\2\d{3})*)[ \t\n\v\f\r]*$/;

// The roll index that `text` names: {roll} (a bigint), or {error}, a sentence saying why it
// names none.
export function readRollIndex(text) {
  const found = plainIndex.exec(text) ?? groupedIndex.exec(text);
  if (found) {
    return { roll: BigInt(found[1].replace(/[, ]/g, '')) };
  }
  const trimmed = text.replace(/^[ \t\n\v\f\r]+|[ \t\n\v\f\r]+$/g, '');
  if (trimmed === '') {
    return { error: "Type a roll's index: a whole number from 0." };
  }
  if (/^[+-]/.test(trimmed)) {
    return { error: "A roll's index has no sign: type its digits alone, such as 500." };
  }
  if (/^[\d, ]+$/.test(trimmed)) {
    return { error: 'Commas or blanks go between groups of three digits, such as 2,000,000,000.' };
  }
  return { error: "Not a roll's index: type a whole number from 0 in digits, such as 2,000,000,000." };
}

// The roll index that `text` names, as a number (exact up to 2^53, and any larger one is past
// every table's end), or null where it names none.
export function rollIndex(text) {
  const { roll } = readRollIndex(text);
  return roll === undefined ? null : Number(roll);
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

// The table that the page's address asks for: {seed, rolls, at, refused}, the texts for the fields
// (both null where the address names neither: the fields keep theirs), the roll to show the rows
// from and mark (null where `at` is missing or names no roll), and where `at` names no roll,
// `refused`: {text, error}, its text and the sentence that says why (readRollIndex). An address
// is decoded as every query is, a `+` as a blank: `at=+500` is " 500", roll 500, and only
// `at=%2B500` holds the sign that no index has.
export function readAddress() {
  const parameters = new URLSearchParams(location.search);
  const named = parameters.has('seed') || parameters.has('rolls');
  const text = parameters.get('at');
  const read = text === null ? null : readRollIndex(text);
  return {
    seed: named ? fieldText(parameters.get('seed') ?? '') : null,
    rolls: named ? fieldText(parameters.get('rolls') ?? '') : null,
    at: read?.roll === undefined ? null : Number(read.roll),
    refused: read?.error === undefined ? null : { text, error: read.error },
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
