#include "outline/OutlineTool.h"

#include "digitize/ObjectLayer.h"
#include "digitize/core/ObjectKinds.h"
#include "imaging/ImageView.h"
#include "imaging/PixelView.h"
#include "outline/core/Tracer.h"
#include "platform/Cursors.h"

namespace {
constexpr int kOutlineCursor = 8;
}

void TOutlineTool::Enter(Tmode) {
  TImageView& v = Ctx().View();
  v.SetMouseInteractVt(0);
  v.SetSelectionOptions(v.SelectionOptions() & ~iesoMoveable);
}

TPressResult TOutlineTool::Press(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  TPressResult r;
  if (FTracing) {
    // A press that reaches us while a trace runs must not start a second one inside it.
    r.Tail = false;
    return r;
  }
  if (button == Qt::LeftButton) {
    Contour(x, y);
  } else if (button == Qt::RightButton) {
    Ctx().Popup(TPopupKind::Outline, TMenuTarget{});
    r.Tail = false;
  }
  return r;
}

void TOutlineTool::Discard() {
  TScreenState& s = Ctx().OnScreen();
  TImageView& v = Ctx().View();
  if (s.TrialOutline) {
    v.CancelInteracts();
    TVectorLayer& l = v.Layer();
    if (s.TrialOutline->hObj() >= 0 && l.IsObject(s.TrialOutline->hObj()))
      l.RemoveObject(s.TrialOutline->hObj());
    s.TrialOutline.reset();
  }
  FTrialPoints.clear();
  FClosed = false;
  v.viewport()->update();
}

void TOutlineTool::Contour(int x, int y) {
  if (FTracing) return;
  FTracing = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FTracing};
  if (FBeforeTrace) FBeforeTrace();
  TImageView& v = Ctx().View();
  TScreenState& s = Ctx().OnScreen();
  const TOutlineSettings& o = Ctx().Outlines();
  Discard();
  v.SetViewCursor(Screen().Cursors(crHourGlass));
  int rows = 0, cols = 0;
  BuildThresholdGrid(PixelViewOf(v.IEBitmap()), rows, cols, FGrid);
  s.GridWidth = cols;
  s.GridHeight = rows;

  TTraceSettings t;
  t.Threshold = o.Threshold;
  t.Dark = o.Dark;
  t.Clockwise = o.Clockwise;  // "Clockwise outlines"
  // No window events run during a trace: it takes a fraction of a second even on large
  // photos, and a press or command meanwhile would act on a half-made outline.
  t.Status = [this](const std::string& text) { Ctx().SetStatus(text); };
  TTraceResult r = TraceOutline(FGrid, x, y, t);
  if (r.Outline) {
    s.TrialOutline = std::move(r.Outline);
    FTrialPoints = std::move(r.TrialPoints);
    FClosed = r.Closed;
    if (r.HasDisplay) {
      const int h = AddOutlinePolyline(v.Layer(), idOutlineChain, FTrialPoints,
                                       static_cast<TIEColor>(o.TrialOutlineColor), false);
      s.TrialOutline->SetHObj(h);
    }
  }
  Ctx().SetStatus(r.StatusText);
  v.SetViewCursor(Screen().Cursors(kOutlineCursor));
  v.viewport()->update();
}
