#pragma once
// The mouse work of ProfileMode: a left press rebuilds the object layer (which drops
// measurement lines and angles); the release of that press samples the profile at the
// release point when it lies on the image.

#include <functional>

#include "digitize/Tool.h"

class TProfileTool : public TTool {
 public:
  // sampleAt(x, y) samples the profile at a bitmap point, opening the profile window when it
  // is not there (a release after the window was closed reopens it).
  TProfileTool(TToolContext& ctx, std::function<void(int, int)> sampleAt);

  TPressResult Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;
  void Release(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;

 private:
  std::function<void(int, int)> FSampleAt;
  bool FLeftDown = false;
};
