#pragma once
// The mouse work of the scale, length and angle modes: the reference line, measurement
// lines and angles that the view puts with the mouse, and the steps between the modes'
// stages.

#include "digitize/Tool.h"

class TMeasureTool : public TTool {
 public:
  using TTool::TTool;
  void Enter(Tmode m) override;
  void Reset() override;
  TPressResult Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;
  // A measurement line being drawn or dragged shows its length in pixels.
  void ObjectMoved(int hobj, int grip, int dx, int dy) override;

  int ScaleObj() const { return FScaleObj; }
  int MeasureObj() const { return FMeasureObj; }
  int AngleObj() const { return FAngleObj; }
  int MeasureNo() const { return FMeasureNo; }

 private:
  int FScaleObj = -1;
  int FMeasureObj = -1;
  int FAngleObj = -1;
  int FMeasureNo = 0;
};
