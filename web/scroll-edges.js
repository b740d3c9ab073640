// Marks a box that scrolls sideways with the sides on which part of what it holds is out of sight:
// class `more-right` while more lies to its right, `more-left` while more lies to its left, which
// style.css draws as a shade on that edge (and --scroll-bar, the width of a scroll bar on its right
// edge, which the shade must reach past). Browsers on phones (and headless Chromium) show no
// scroll bar until the box is scrolled, so without it nothing would say that a row goes on.

// Watches `box` (its scrolling, and its size and its first child's); returns what marks it again,
// for a change of what it holds that changes neither size.
export function markScrollEdges(box) {
  const mark = () => {
    const hidden = box.scrollWidth - box.clientWidth;
    // The width of a scroll bar at the right (where the browser draws one), which covers that edge:
    // the shade is drawn past it (style.css).
    const style = getComputedStyle(box);
    const bar = box.offsetWidth - box.clientWidth - parseFloat(style.borderLeftWidth) - parseFloat(style.borderRightWidth);
    box.style.setProperty('--scroll-bar', `${Math.max(0, bar)}px`);
    box.classList.toggle('more-left', hidden > 1 && box.scrollLeft > 1);
    box.classList.toggle('more-right', hidden > 1 && box.scrollLeft < hidden - 1);
  };
  box.addEventListener('scroll', mark, { passive: true });
  const observer = new ResizeObserver(mark);
  observer.observe(box);
  if (box.firstElementChild) {
    observer.observe(box.firstElementChild);
  }
  mark();
  return mark;
}
