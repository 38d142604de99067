#pragma once
// Where the outline menu opens: to the right of a pointer near the screen's left edge, to the
// left of one near the window's right edge, centred on it elsewhere.

// The menu's left edge (screen x) for a pointer at screen x pointerX.
inline int OutlineMenuLeft(int pointerX, int menuWidth, int windowWidth) {
  if (pointerX <= 99) return pointerX;
  if (windowWidth < pointerX + 40) return pointerX - menuWidth;
  return pointerX - menuWidth / 2;
}
