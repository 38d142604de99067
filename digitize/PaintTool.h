#pragma once
// The mouse work of PaintMode: a left press starts a stroke (one undo step, saved by the
// window) and paints a pen mark; moves with the button down paint on, joined so that a fast
// move leaves no gaps; the release ends the stroke. A right press goes back to Edit mode.

#include <functional>

#include "digitize/Tool.h"

class TPaintTool : public TTool {
 public:
  // beginStroke saves the undo step of a stroke before its first mark.
  TPaintTool(TToolContext& ctx, std::function<void()> beginStroke);

  TPressResult Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;
  void Move(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y) override;
  void Release(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;
  void Reset() override { FPainting = false; }
  bool Painting() const { return FPainting; }

 private:
  void Mark(int x, int y);
  std::function<void()> FBeginStroke;
  bool FPainting = false;
  int FLastX = 0, FLastY = 0;
};
