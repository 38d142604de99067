#pragma once
// The mouse work of OutlineMode: a left press traces the boundary of the first object to the
// left of the press into the trial outline; a right press opens the outline menu.

#include <functional>
#include <vector>

#include "digitize/Tool.h"
#include "model/Vectors.h"
#include "outline/core/ThresholdGrid.h"

class TOutlineTool : public TTool {
 public:
  // beforeTrace runs first on every trace: the window brings back the unconverted image, so
  // that the tracer never follows a two-tone preview.
  TOutlineTool(TToolContext& ctx, std::function<void()> beforeTrace)
      : TTool(ctx), FBeforeTrace(std::move(beforeTrace)) {}
  void Enter(Tmode m) override;
  void Reset() override { Discard(); }
  TPressResult Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;

  // Traces from bitmap point (x, y); ignored while a trace is running.
  void Contour(int x, int y);
  bool Tracing() const { return FTracing; }
  // The trial outline goes with its object; the traced points are forgotten.
  void Discard();
  // Image coordinates: the start point, then one point per code in traced order.
  const std::vector<Ticoords>& TrialPoints() const { return FTrialPoints; }
  // The trace came back to its start cell (a cut-off or stuck trace did not).
  bool TrialClosed() const { return FClosed; }
  int GridHeight() const { return FGrid.GridHeight(); }

 private:
  std::function<void()> FBeforeTrace;
  std::vector<Ticoords> FTrialPoints;
  TThresholdGrid FGrid;
  bool FTracing = false;
  bool FClosed = false;
};
