#pragma once
// The mouse work of DrawCVmode: each left press adds a point to the curve being drawn, the
// object is made from the second point on, and any other press ends the curve.

#include <functional>
#include <string>
#include <vector>

#include "digitize/Tool.h"
#include "model/Vectors.h"

class TCurveTool : public TTool {
 public:
  // countText shows "nC: %d, nP: %d" in the window's count panel.
  TCurveTool(TToolContext& ctx, std::function<void(const std::string&)> countText)
      : TTool(ctx), FCountText(std::move(countText)) {}
  void Enter(Tmode m) override;
  void Reset() override;
  TPressResult Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;

  int CurveObj() const { return FCurveObj; }
  int nCurvePoints() const { return static_cast<int>(FPoints.size()); }
  const std::vector<Ticoords>& DrawCurve() const { return FPoints; }

 private:
  std::function<void(const std::string&)> FCountText;
  int FCurveObj = -1;
  std::vector<Ticoords> FPoints;
};
