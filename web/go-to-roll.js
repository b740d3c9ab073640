// The "Go to roll" field (#goto-form): has a roll's index read by the module's rule, in the
// page's worker (table-address.js says what the reading means, as for the address's `at`), moves the view to the row that holds it and brings that row on
// the screen. A text that names no roll marks the field invalid, with the reason right after it
// (#goto-error, which the field names in its aria-describedby) and the view left where it was; a
// roll past the table's end shows the last rows, and says so there.

import { rollIndexReading, rollPlace } from './table-address.js';

const numberFormat = new Intl.NumberFormat('en');

// Brings the row `row` (an element of the view) on the screen, a quarter of the way down, unless
// it is in the screen's upper half already, and keeps the field (`field`, the top of what must
// stay on the screen) and the message below it in view: the row then goes no higher than leaves
// the field at the screen's top. The view is taller than a phone's screen below the field, and
// its last rows (where a roll near the table's end is) would be out of sight; brought to a quarter
// of the way down, they would take the field and its message off the screen above them.
const fieldMargin = 8; // pixels kept above the field, and below the row
function reveal(row, field) {
  const screen = window.visualViewport?.height ?? innerHeight;
  const { top, bottom } = row.getBoundingClientRect();
  const fieldTop = field.getBoundingClientRect().top;
  if (top >= 0 && bottom <= screen / 2 && fieldTop >= 0) {
    return;
  }
  const by = Math.max(Math.min(top - screen / 4, fieldTop - fieldMargin), bottom - screen + fieldMargin);
  window.scrollBy({ top: by, behavior: 'instant' });
}

// Makes the field work on `view` (table-view.js), with `readRoll(text)` the worker's reading of a
// roll's index (a promise of {digits} or {fault}), telling `onGo(roll)` the roll gone to (the
// table's last where the one asked for is past its end) once the view is there; returns what
// tells it the table shown.
export function createGoToRoll({ form, field, message, view, readRoll, onGo }) {
  let rolls = 0; // the rounded number of rolls of the table in the view

  function say(text, invalid) {
    message.textContent = text;
    if (invalid) {
      field.setAttribute('aria-invalid', 'true');
    } else {
      field.removeAttribute('aria-invalid');
    }
  }

  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    let read;
    try {
      read = rollIndexReading(await readRoll(field.value));
    } catch (error) {
      say(`The roll could not be read: ${error.message}`, true);
      return;
    }
    if (read.error) {
      say(read.error, true);
      return;
    }
    const { row, past } = rollPlace(read.roll, rolls);
    say(
      past
        ? `Roll ${numberFormat.format(read.roll)} is past the table's end (its last roll is ` +
            `${numberFormat.format(rolls - 1)}): its last rows are shown.`
        : '',
      false,
    );
    const drawn = view.goTo(row);
    onGo(past ? rolls - 1 : Number(read.roll));
    const shown = await drawn;
    if (shown) {
      reveal(shown, form);
    }
  });
  field.addEventListener('input', () => {
    if (field.hasAttribute('aria-invalid')) {
      say('', false);
    }
  });

  return {
    // The table in the view has `total` rolls, rounded (0: none).
    tableShown(total) {
      rolls = total;
      say('', false);
    },
    // Says that the address's `at`, `text`, names no roll, and why (`error`, rollIndexReading's
    // sentence), with that text in the field, marked invalid, as if it had been typed there.
    refuseAddress(text, error) {
      field.value = text;
      say(`The address's roll, at=${text}, names none: ${error} The rows are shown from the start.`, true);
    },
  };
}
