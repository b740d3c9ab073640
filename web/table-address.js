// The page's address and its "Link to this table" (#link). A table's address holds the texts of
// its seed and its rolls as the fields hold them, and `at`, the roll whose row the view starts at,
// so that the address, or the link, opens the same table at the same place: the page reads them
// from its address when it opens, and the address and the link follow the table shown and the
// view as it moves.

// A roll index as the "Go to roll" field and `at` take it: digits alone (blanks around them
// allowed); null for anything else.
export function rollIndex(text) {
  return /^\s*\d+\s*$/.test(text) ? Number(text) : null;
}

// The text of a link's value as a field holds it: a line break, which a text field drops, becomes
// a blank, which ends a number as the line break does for the program.
function fieldText(value) {
  return value.replace(/\r\n|[\r\n]/g, ' ');
}

// The address of the table of the texts `seed` and `rolls` whose view starts at the row `first`.
function tableAddress(seed, rolls, first = 0) {
  const address = new URL(location.href);
  const at = first > 0 ? { at: first * 10 } : {};
  address.search = new URLSearchParams({ seed, rolls, ...at }).toString();
  address.hash = '';
  return address.href;
}

// The table that the page's address asks for: {seed, rolls, at}, the texts for the fields (both
// null where the address names neither: the fields keep theirs) and the roll to show the rows
// from (0 where `at` is missing or no roll index).
export function readAddress() {
  const parameters = new URLSearchParams(location.search);
  const named = parameters.has('seed') || parameters.has('rolls');
  return {
    seed: named ? fieldText(parameters.get('seed') ?? '') : null,
    rolls: named ? fieldText(parameters.get('rolls') ?? '') : null,
    at: rollIndex(parameters.get('at') ?? '') ?? 0,
  };
}

// Makes the page's address and its link follow the table shown.
export function createTableAddress() {
  const link = document.getElementById('link');
  let timer = null;

  return {
    // Makes the address that of the table `seed`, `rolls`, from its start, at once.
    write(seed, rolls) {
      history.replaceState(null, '', tableAddress(seed, rolls));
    },
    // Shows the link to the table `seed`, `rolls` whose view starts at the row `first`.
    showLink(seed, rolls, first) {
      link.href = tableAddress(seed, rolls, first);
      link.hidden = false;
    },
    // Takes the link away, after an input that gives no table.
    hideLink() {
      link.hidden = true;
      link.href = './';
    },
    // Follows the view of the table `seed`, `rolls` to the row `first`: the link at once, the
    // address once the view has rested for a moment (not on every row that it scrolls past).
    follow(seed, rolls, first) {
      const href = tableAddress(seed, rolls, first);
      link.href = href;
      clearTimeout(timer);
      timer = setTimeout(() => history.replaceState(null, '', href), 300);
    },
  };
}
