// Which taps and clicks answer. A tap answers only what the finger came
// down on, and only once: the second tap of a double tap comes down on
// what took the place of what the first one answered, or on the same node
// of the picture, and answers nothing.

// A tap this soon after one that answered, this near it, is the second of
// a double tap, however slowly the browser counts it: it comes down on what
// took the place of what the first one answered, or on the same node of
// the picture, which stays where it is but answers from the first's move.
const kDoubleTapMs = 500;
const kDoubleTapPx = 24;

// What a pointer came down on: the button or the node under it.
export function onPointerDown(state, event) {
  state.press = event.target.closest('button, #graph .node');
}

// Whether a click on el answers. A key's or an assistive tool's (detail
// 0) always does. A pointer's does only on what it came down on, and only
// as the first of a double tap or click: the second comes down on what
// took the place of what the first one answered. A toggle of the chart
// stays where it is, so a quick tap on the one beside it is a tap of its
// own (inPlace), and only a double tap on the same one is refused.
export function clickAnswers(state, event, el, inPlace = false) {
  if (event.detail === 0) return true;
  if (inPlace) {
    const pressed = state.press === el;
    state.press = null;
    return pressed && event.detail === 1;
  }
  const pressed = state.press === el;
  state.press = null;
  const { tapped } = state;
  const second = event.detail > 1 ||
      (event.timeStamp - tapped.at < kDoubleTapMs &&
       Math.hypot(event.clientX - tapped.x, event.clientY - tapped.y) <
           kDoubleTapPx);
  if (!pressed || second) return false;
  state.tapped = { at: event.timeStamp, x: event.clientX, y: event.clientY };
  return true;
}
