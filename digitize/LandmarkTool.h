#pragma once
// The mouse work of digitizing and editing landmarks: a left press in Digitize mode adds a
// landmark, a right press goes to Edit mode; in Edit mode a right press opens the context
// menu of the object under the pointer, or on empty space starts digitizing.

#include "digitize/Tool.h"

class TLandmarkTool : public TTool {
 public:
  using TTool::TTool;
  void Enter(Tmode m) override;
  TPressResult Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;
  void Release(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;

  // Adds a landmark at bitmap (x, y) as a left press in Digitize mode does; outside the image
  // nothing is added. Answers whether one was added.
  bool AddLandmarkAt(int x, int y);

 private:
  TPressResult EditPress(Qt::MouseButton button, int x, int y);
};
