// Sizes as the page shows them: bytes below 1000, then kB, MB and GB (powers of 1000) with three
// significant digits or more, rounded; a size that rounds up to 1000 of a unit is shown in the next.

const units = ['bytes', 'kB', 'MB', 'GB', 'TB'];

export function bytesText(bytes) {
  if (bytes < 1000) {
    return `${bytes} bytes`;
  }
  let value = bytes;
  let unit = 0;
  let text = '';
  do {
    value /= 1000;
    unit++;
    text = value.toFixed(2);
    if (Number(text) >= 10) {
      text = value.toFixed(1); // 9.999 is "10.0", not "10.00"
    }
  } while (Number(text) >= 1000 && unit < units.length - 1);
  return `${text} ${units[unit]}`;
}
