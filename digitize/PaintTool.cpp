/*
 * Paints freehand onto the image bitmap while the left button is held. A right press ends painting
 * and switches to Edit mode. FPainting gates Move, FLastX and FLastY hold the previous mark, and
 * every mark flags the image as changed.
 */
#include "digitize/PaintTool.h"

#include <algorithm>
#include <cmath>

#include "imaging/ImageView.h"

TPaintTool::TPaintTool(TToolContext& ctx, std::function<void()> beginStroke)
    : TTool(ctx), FBeginStroke(std::move(beginStroke)) {}

TPressResult TPaintTool::Press(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  TPressResult r;
  if (button == Qt::RightButton) {
    FPainting = false;
    Ctx().SetMode(EditMode);
    return r;
  }
  // Other buttons, or a view without an image, start no stroke.
  if (button != Qt::LeftButton || Ctx().View().IsEmpty()) return r;
  FPainting = true;
  if (FBeginStroke) FBeginStroke();
  FLastX = x;
  FLastY = y;
  Mark(x, y);
  return r;
}

void TPaintTool::Move(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
  if (!FPainting || !(buttons & Qt::LeftButton)) return;
  // Marks no further apart than half the pen, so a quick stroke is still one line.
  const TDisplaySettings& d = Ctx().Display();
  // For a pen 6 wide the step is 3, so a 10-pixel move makes ceil(10/3) = 4 marks, the last one on
  // the pointer.
  const double step = std::max(1.0, d.PaintPenWidth / 2.0);
  const double len = std::hypot(x - FLastX, y - FLastY);
  const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
  for (int i = 1; i <= n; ++i)
    Mark(FLastX + static_cast<int>(std::lround(double(x - FLastX) * i / n)),
         FLastY + static_cast<int>(std::lround(double(y - FLastY) * i / n)));
  FLastX = x;
  FLastY = y;
}

void TPaintTool::Release(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
  if (button == Qt::LeftButton) FPainting = false;
}

void TPaintTool::Mark(int x, int y) {
  TImageView& v = Ctx().View();
  const TDisplaySettings& d = Ctx().Display();
  // The pen width is clamped to 1 to 10 whatever the setting holds.
  v.Proc().PaintPenMarker(x, y, std::clamp(d.PaintPenWidth, 1, 10),
                          static_cast<TIEColor>(d.PaintPenColor), 255);
  Ctx().OnScreen().ImageChanged = true;
}
