#include "digitize/ProfileTool.h"

#include <utility>

TProfileTool::TProfileTool(TToolContext& ctx, std::function<void(int, int)> sampleAt)
    : TTool(ctx), FSampleAt(std::move(sampleAt)) {}

TPressResult TProfileTool::Press(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
  FLeftDown = button == Qt::LeftButton;
  TPressResult r;
  r.Rebuild = FLeftDown;
  return r;
}

void TProfileTool::Release(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  const bool left = FLeftDown;
  FLeftDown = false;
  if (!left) return;
  const TScreenState& s = Ctx().OnScreen();
  // The release test accepts the column and row just past the image; sampling clips them.
  if (x < 0 || y < 0 || x > s.ImageWidth || y > s.ImageHeight) return;
  FSampleAt(x, y);
}
