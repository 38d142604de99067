// Image edits of the main window: flips, crop, grey, negative and accepted enhancements, with
// the annotations carried along, and the undo and redo that bring back pixels and annotations
// together, so that no landmark is left off the anatomy it marks.

#include <QToolButton>
#include <cmath>
#include <map>
#include <set>

#include "digitize/ObjectLayer.h"
#include "digitize/core/ObjectKinds.h"
#include "digitize/core/Transforms.h"
#include "imaging/EnhanceDialog.h"
#include "imaging/ImageProcessor.h"
#include "imaging/ImageView.h"
#include "model/NumberFormat.h"
#include "outline/core/OutlineConvert.h"
#include "platform/Dialogs.h"
#include "workspace/ImageToolsWindow.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

// What an undo or redo step puts back of the annotations: the objects and stored outlines as
// they were (From), the objects as the step left them (To), and the map from the step's image
// back to the image restored (Back; Fwd the other way), for whatever was added or moved since.
struct TMorvexF::TAnnotationState {
  std::vector<std::pair<int, TIEVObject>> Objects;  // From, by handle
  std::vector<std::shared_ptr<const TOutline>> Outlines;
  std::vector<std::pair<int, TIEVObject>> Left;  // To
  bool HasBack = false, HasFwd = false;
  TTransformKind BackKind = TTransformKind::Affine, FwdKind = TTransformKind::Affine;
  TTransformFrame Back, Fwd;
  // The maps of an edit's step: forward as the edit moved things, back for its undo.
  void SetMap(TTransformKind kind, const TTransformFrame& f);
};

namespace {

// The processor's own undo step is switched off while the window records its step.
class TNoAutoUndo {
 public:
  explicit TNoAutoUndo(TImageProcessor& p) : FProc(p), FWas(p.AutoUndo()) { p.SetAutoUndo(false); }
  ~TNoAutoUndo() { FProc.SetAutoUndo(FWas); }
  TNoAutoUndo(const TNoAutoUndo&) = delete;
  TNoAutoUndo& operator=(const TNoAutoUndo&) = delete;

 private:
  TImageProcessor& FProc;
  bool FWas;
};

std::shared_ptr<const TOutline> OutlineCopy(const TOutline& o) {
  std::unique_ptr<TOutline> c;
  o.CopyTo(c);
  c->SetHObj(o.hObj());
  return c;
}

int NewHeightOf(TTransformKind kind, const TTransformFrame& f) {
  switch (kind) {
    case TTransformKind::Crop:
      return f.Y2 - f.Y1;
    case TTransformKind::Affine:
      return f.NewHeight;
    default:
      return f.Height;
  }
}

// Where a pixel (a marker's centre, or for polylines a point) goes without any clamp, and
// where the data behind it go. Stored data have y up from the image's bottom edge; a marker's
// centre pixel mirrors to W - 1 - c, a polyline point to W - x.
struct TDataMap {
  TTransformKind Kind;
  const TTransformFrame& F;
  bool Marker;

  Ticoords Pixel(Ticoords p) const {
    const int m = Marker ? 1 : 0;
    switch (Kind) {
      case TTransformKind::Horizontal:
        return {F.Width - m - p.x, p.y};
      case TTransformKind::Vertical:
        return {p.x, F.Height - m - p.y};
      case TTransformKind::Crop:
        return {p.x - F.X1, p.y - F.Y1};
      case TTransformKind::Affine:
        return {RoundToInt(F.A[0][0] * p.x + F.A[0][1] * p.y + F.A[0][2]),
                RoundToInt(F.A[1][0] * p.x + F.A[1][1] * p.y + F.A[1][2])};
    }
    return p;
  }
  Tcoords Data(Tcoords d) const {
    const double H = F.Height;
    const double m = Marker ? 1 : 0;
    switch (Kind) {
      case TTransformKind::Horizontal:
        return {F.Width - m - d.x, d.y};
      case TTransformKind::Vertical:
        return {d.x, H + m - d.y};
      case TTransformKind::Crop:
        return {d.x - F.X1, d.y - (H - F.Y2)};
      case TTransformKind::Affine: {
        const double px = d.x, py = H - d.y;
        return {F.A[0][0] * px + F.A[0][1] * py + F.A[0][2],
                F.NewHeight - (F.A[1][0] * px + F.A[1][1] * py + F.A[1][2])};
      }
    }
    return d;
  }
};

std::vector<std::pair<int, TIEVObject>> ObjectsOf(const TVectorLayer& l) {
  std::vector<std::pair<int, TIEVObject>> v;
  for (int k = 0; k < l.ObjectsCount(); ++k) {
    const int h = l.GetObjFromIndex(k);
    v.emplace_back(h, l.Obj(h));
  }
  return v;
}

// Where an object is and what it stands for, leaving aside how it is drawn (a rebuild restyles).
bool SamePlace(const TIEVObject& a, const TIEVObject& b) {
  return a.ID == b.ID && a.Left == b.Left && a.Top == b.Top && a.Width == b.Width &&
         a.Height == b.Height && a.Points == b.Points && a.UserData == b.UserData &&
         a.Source == b.Source;
}

// The map back from a step's image: a flip is its own; a crop is a shift back onto the whole
// image; an affine map is inverted (none when it is singular).
bool InverseOf(TTransformKind kind, const TTransformFrame& f, TTransformKind& backKind,
               TTransformFrame& back) {
  back = TTransformFrame{};
  switch (kind) {
    case TTransformKind::Vertical:
    case TTransformKind::Horizontal:
      backKind = kind;
      back = f;
      return true;
    case TTransformKind::Crop:
      backKind = TTransformKind::Affine;
      back.Width = f.X2 - f.X1;
      back.Height = f.Y2 - f.Y1;
      back.A[0][2] = f.X1;
      back.A[1][2] = f.Y1;
      back.NewWidth = f.Width;
      back.NewHeight = f.Height;
      return true;
    case TTransformKind::Affine: {
      const double a = f.A[0][0], b = f.A[0][1], c = f.A[1][0], d = f.A[1][1];
      const double det = a * d - b * c;
      if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
      backKind = TTransformKind::Affine;
      back.A[0][0] = d / det;
      back.A[0][1] = -b / det;
      back.A[1][0] = -c / det;
      back.A[1][1] = a / det;
      back.A[0][2] = -(back.A[0][0] * f.A[0][2] + back.A[0][1] * f.A[1][2]);
      back.A[1][2] = -(back.A[1][0] * f.A[0][2] + back.A[1][1] * f.A[1][2]);
      back.Width = f.NewWidth;
      back.Height = f.NewHeight;
      back.NewWidth = f.Width;
      back.NewHeight = f.Height;
      return true;
    }
  }
  return false;
}

TOutline* FindOutline(TOutlineList* list, TOutline* trial, int h) {
  if (list)
    for (int k = 0; k < list->Count(); ++k)
      if (list->Items(k)->hObj() == h) return list->Items(k);
  if (trial && trial->hObj() == h) return trial;
  return nullptr;
}

}  // namespace

void TMorvexF::TAnnotationState::SetMap(TTransformKind kind, const TTransformFrame& f) {
  HasFwd = true;
  FwdKind = kind;
  Fwd = f;
  HasBack = InverseOf(kind, f, BackKind, Back);
}

std::shared_ptr<TMorvexF::TAnnotationState> TMorvexF::CaptureAnnotations() const {
  auto s = std::make_shared<TAnnotationState>();
  s->Objects = ObjectsOf(lmkPMimage->Layer());
  if (OutlineList)
    for (int k = 0; k < OutlineList->Count(); ++k)
      s->Outlines.push_back(OutlineCopy(*OutlineList->Items(k)));
  if (TrialOutline) s->Outlines.push_back(OutlineCopy(*TrialOutline));
  return s;
}

std::shared_ptr<TMorvexF::TAnnotationState> TMorvexF::OppositeNote(
    const TAnnotationState& s) const {
  std::shared_ptr<TAnnotationState> o = CaptureAnnotations();
  o->HasBack = s.HasFwd;
  o->BackKind = s.FwdKind;
  o->Back = s.Fwd;
  o->HasFwd = s.HasBack;
  o->FwdKind = s.BackKind;
  o->Fwd = s.Back;
  return o;
}

void TMorvexF::RestoreAnnotations(const TAnnotationState& s) {
  TVectorLayer& l = lmkPMimage->Layer();
  std::map<int, const TIEVObject*> from, left;
  for (const auto& [h, o] : s.Objects) from[h] = &o;
  for (const auto& [h, o] : s.Left) left[h] = &o;
  std::set<int> restored, changed;
  l.BeginUpdate();
  for (const auto& [h, now] : ObjectsOf(l)) {
    const auto f = from.find(h);
    const auto t = left.find(h);
    if (f != from.end() && t != left.end() && SamePlace(now, *t->second)) {
      // Untouched since the step: back exactly where it was, with the data behind it.
      l.ModifyObj(h, [&](TIEVObject& o) {
        o.Left = f->second->Left;
        o.Top = f->second->Top;
        o.Width = f->second->Width;
        o.Height = f->second->Height;
        o.Points = f->second->Points;
        o.Source = f->second->Source;
      });
      restored.insert(h);
    } else {
      changed.insert(h);  // added or moved since: it follows the pixels back
    }
  }
  l.EndUpdate();
  for (const std::shared_ptr<const TOutline>& saved : s.Outlines) {
    if (!restored.count(saved->hObj())) continue;
    std::unique_ptr<TOutline> copy;
    saved->CopyTo(copy);
    copy->SetHObj(saved->hObj());
    if (TrialOutline && TrialOutline->hObj() == saved->hObj()) {
      TrialOutline = std::move(copy);
      continue;
    }
    if (OutlineList)
      for (int k = 0; k < OutlineList->Count(); ++k)
        if (OutlineList->Items(k)->hObj() == saved->hObj()) {
          OutlineList->Replace(k, std::move(copy));
          break;
        }
  }
  if (!changed.empty() && s.HasBack) AdjustBy(s.BackKind, s.Back, &changed);
}

void TMorvexF::SyncUndoNotes() {
  const TImageProcessor& p = lmkPMimage->Proc();
  // The processor drops its oldest steps (limit, memory budget) and all of them on a new
  // image; the notes follow. A step someone saved without a note is a pixel-only one.
  auto sync = [](std::deque<std::shared_ptr<const TAnnotationState>>& notes, int count) {
    while (static_cast<int>(notes.size()) > count) notes.pop_back();
    while (static_cast<int>(notes.size()) < count) notes.push_back(nullptr);
  };
  sync(FUndoNotes, p.UndoCount());
  sync(FRedoNotes, p.RedoCount());
}

void TMorvexF::SaveImageStep(const std::string& caption,
                             std::shared_ptr<const TAnnotationState> note) {
  TImageProcessor& p = lmkPMimage->Proc();
  SyncUndoNotes();
  p.SaveUndoCaptioned(caption);
  FUndoNotes.push_front(std::move(note));
  // A redo after a new edit would bring back an image without that edit.
  p.ClearAllRedo();
  FRedoNotes.clear();
  SyncUndoNotes();
}

void TMorvexF::UpdateMenu() {
  SyncUndoNotes();
  const TImageProcessor& p = lmkPMimage->Proc();
  UndoMenu->setEnabled(p.UndoCount() > 0);
  UndoMenu->setText(QString::fromStdString("&Undo " + p.UndoCaptions(0)));
  RedoMenu->setEnabled(p.RedoCount() > 0);
  RedoMenu->setText(QString::fromStdString("&Redo " + p.RedoCaptions(0)));
  if (TImageToolsF* t = ImageTools()) t->UndoRedoChanged(p.UndoCount() > 0, p.RedoCount() > 0);
}

void TMorvexF::UndoMenuClick() {
  StepImageHistory(true);
}

void TMorvexF::RedoMenuClick() {
  StepImageHistory(false);
}

void TMorvexF::StepImageHistory(bool undo) {
  RestoreThresholdImage();
  TImageProcessor& p = lmkPMimage->Proc();
  SyncUndoNotes();
  auto& from = undo ? FUndoNotes : FRedoNotes;
  auto& to = undo ? FRedoNotes : FUndoNotes;
  if ((undo ? p.UndoCount() : p.RedoCount()) == 0) return;
  const std::string c = undo ? p.UndoCaptions(0) : p.RedoCaptions(0);
  const std::shared_ptr<const TAnnotationState> note = from.front();
  const std::shared_ptr<TAnnotationState> opposite = note ? OppositeNote(*note) : nullptr;
  // The step taken goes onto the other stack, pixels and annotations alike.
  if (undo)
    p.SaveRedoCaptioned(c);
  else
    p.SaveUndoCaptioned(c);
  to.push_front(opposite);
  if (undo) {
    p.Undo();
    p.ClearUndo();
  } else {
    p.Redo();
    p.ClearRedo();
  }
  from.pop_front();
  if (note) {
    RestoreAnnotations(*note);
    opposite->Left = ObjectsOf(lmkPMimage->Layer());
  }
  if ((undo ? p.RedoCount() : p.UndoCount()) == 0) to.clear();  // a processor that keeps no steps
  ImageChanged = SpecimenChanged = true;
  ImageWidth = lmkPMimage->IEBitmap().Width();
  ImageHeight = lmkPMimage->IEBitmap().Height();
  UpdateObjects();
  UpdateMenu();
  DataChanged = true;
  MarkCaptionChanged("*");
}

TTransformFrame TMorvexF::ViewFrame() const {
  const TImageView& v = *lmkPMimage;
  TTransformFrame f;
  f.Width = v.IEBitmap().Width();
  f.Height = v.IEBitmap().Height();
  // The selection as the crop will take it: clipped to the image.
  f.X1 = std::max(0, v.SelX1());
  f.Y1 = std::max(0, v.SelY1());
  f.X2 = std::min(f.Width, v.SelX2());
  f.Y2 = std::min(f.Height, v.SelY2());
  return f;
}

bool TMorvexF::CheckAdjust(TTransformKind kind, const TTransformFrame& frame) {
  TVectorLayer& l = lmkPMimage->Layer();
  std::vector<TAnnotationObject> objs;
  for (int k = 0; k < l.ObjectsCount(); ++k) {
    const int h = l.GetObjFromIndex(k);
    const TIEVObject& o = l.Obj(h);
    TAnnotationObject a{o.ID, o.Left, o.Top, o.Width, o.Height, {}, false};
    for (const TIEPoint& p : o.Points) a.Points.push_back({p.x, p.y});
    if (ObjectKind(o.ID).Follows == TFollows::Exactly)
      a.Mapped = FindOutline(OutlineList.get(), TrialOutline.get(), h) != nullptr;
    objs.push_back(std::move(a));
  }
  const TAdjustCheck c = ::CheckAdjustAnnotations(kind, frame, objs);
  if (c.Message.empty()) return true;
  return Dialogs().OkCancel(TMsgKind::Warning, "Warning", c.Message);
}

void TMorvexF::AdjustBy(TTransformKind kind, const TTransformFrame& frame,
                        const std::set<int>* only) {
  TVectorLayer& l = lmkPMimage->Layer();
  std::vector<int> handles;
  std::vector<TAnnotationObject> objs;
  for (int k = 0; k < l.ObjectsCount(); ++k) {
    const int h = l.GetObjFromIndex(k);
    if (only && !only->count(h)) continue;
    const TIEVObject& o = l.Obj(h);
    TAnnotationObject a{o.ID, o.Left, o.Top, o.Width, o.Height, {}, false};
    for (const TIEPoint& p : o.Points) a.Points.push_back({p.x, p.y});
    handles.push_back(h);
    objs.push_back(std::move(a));
  }
  std::vector<TAnnotationObject> moved = objs;
  ::AdjustAnnotations(kind, frame, moved);
  const int newH = NewHeightOf(kind, frame);
  l.BeginUpdate();
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const int h = handles[i];
    const TAnnotationObject& was = objs[i];
    const TAnnotationObject& now = moved[i];
    switch (ObjectKind(was.ID).Follows) {
      case TFollows::ByBox: {
        const std::optional<Tcoords> data = MarkerSourceData(l.Obj(h));
        l.ModifyObj(h, [&](TIEVObject& o) {
          o.Left = now.Left;
          o.Top = now.Top;
          o.Source.clear();
        });
        // Data read from the file follow exactly unless the marker was pulled to an edge.
        const TDataMap m{kind, frame, true};
        const Ticoords c = m.Pixel({was.Left + was.Width / 2, was.Top + was.Height / 2});
        if (data && was.ID == idMarker && c.x == now.Left + now.Width / 2 &&
            c.y == now.Top + now.Height / 2)
          SetMarkerSource(l, h, m.Data(*data));
        break;
      }
      case TFollows::ByPoint: {
        const std::vector<std::optional<Tcoords>> data = PolylineSourceData(l.Obj(h));
        const TDataMap m{kind, frame, false};
        std::vector<TIEPoint> pts;
        std::vector<double> source;
        for (std::size_t p = 0; p < now.Points.size(); ++p) {
          pts.push_back({now.Points[p].x, now.Points[p].y});
          if (data[p] && m.Pixel(was.Points[p]) == now.Points[p]) {
            const Tcoords d = m.Data(*data[p]);
            source.insert(source.end(),
                          {double(now.Points[p].x), double(now.Points[p].y), d.x, d.y});
          }
        }
        l.SetObjPolylinePoints(h, pts);
        l.ModifyObj(h, [&](TIEVObject& o) { o.Source = std::move(source); });
        // The outline list keeps an XY outline's points too: in step with the screen.
        TOutline* xy = FindOutline(OutlineList.get(), nullptr, h);
        if (xy && xy->kind() == OutlineXY && xy->n() == now.Points.size())
          for (std::uint32_t p = 1; p <= xy->n(); ++p) {
            xy->putPij(p, 1, now.Points[p - 1].x);
            xy->putPij(p, 2, newH - now.Points[p - 1].y);
          }
        break;
      }
      case TFollows::Exactly: {
        TOutline* o = FindOutline(OutlineList.get(), TrialOutline.get(), h);
        if (!o || !MapOutline(kind, frame, *o)) break;
        std::vector<TIEPoint> pts;
        for (const Ticoords& p : OutlineObjectPoints(*o, newH).Points) pts.push_back({p.x, p.y});
        l.SetObjPolylinePoints(h, pts);
        break;
      }
      case TFollows::Stays:
        break;
    }
  }
  l.EndUpdate();
}

bool TMorvexF::CheckAdjustAnnotations(const std::string& kind) {
  return CheckAdjust(ParseTransformKind(kind), ViewFrame());
}

void TMorvexF::AdjustAnnotations(const std::string& kind) {
  AdjustBy(ParseTransformKind(kind), ViewFrame());
}

void TMorvexF::FinishImageEdit() {
  ImageChanged = SpecimenChanged = true;
  DataChanged = true;
  ImageWidth = lmkPMimage->IEBitmap().Width();
  ImageHeight = lmkPMimage->IEBitmap().Height();
  SetMode(EditMode);
  UpdateObjects();
  UpdateMenu();
  MarkCaptionChanged("*");
}

void TMorvexF::FlipImage(TFlipDirection d) {
  RestoreThresholdImage();
  if (lmkPMimage->IsEmpty()) return;
  const bool lr = d == TFlipDirection::fdHorizontal;
  const TTransformFrame frame = ViewFrame();
  TImageProcessor& p = lmkPMimage->Proc();
  const TTransformKind kind = lr ? TTransformKind::Horizontal : TTransformKind::Vertical;
  const std::shared_ptr<TAnnotationState> note = CaptureAnnotations();
  note->SetMap(kind, frame);
  SaveImageStep(lr ? "Flip horizontal" : "Flip vertical", note);
  {
    const TNoAutoUndo quiet(p);
    p.Flip(d);
  }
  AdjustBy(kind, frame);
  note->Left = ObjectsOf(lmkPMimage->Layer());
  FinishImageEdit();
}

void TMorvexF::ConvertImageToGray() {
  RestoreThresholdImage();
  if (lmkPMimage->IsEmpty()) return;
  TImageProcessor& p = lmkPMimage->Proc();
  SaveImageStep("Convert to gray");
  const TNoAutoUndo quiet(p);
  p.ConvertToGray();
  FinishImageEdit();
}

void TMorvexF::NegativeImage() {
  RestoreThresholdImage();
  if (lmkPMimage->IsEmpty()) return;
  TImageProcessor& p = lmkPMimage->Proc();
  SaveImageStep("Negative");
  const TNoAutoUndo quiet(p);
  p.Negative();
  FinishImageEdit();
}

bool TMorvexF::CropImageToSelection() {
  RestoreThresholdImage();
  TImageView& v = *lmkPMimage;
  if (v.IsEmpty() || !v.Selected()) return false;
  const TTransformFrame frame = ViewFrame();
  if (frame.X2 <= frame.X1 || frame.Y2 <= frame.Y1) return false;  // nothing of the image
  if (!CheckAdjust(TTransformKind::Crop, frame)) {
    SetMode(EditMode);
    return false;
  }
  TImageProcessor& p = v.Proc();
  const std::shared_ptr<TAnnotationState> note = CaptureAnnotations();
  note->SetMap(TTransformKind::Crop, frame);
  SaveImageStep("Crop", note);
  AdjustBy(TTransformKind::Crop, frame);
  note->Left = ObjectsOf(v.Layer());
  {
    const TNoAutoUndo quiet(p);
    p.Crop({frame.X1, frame.Y1, frame.X2, frame.Y2});
  }
  FinishImageEdit();
  return true;
}

bool TMorvexF::ApplyEnhanceResult(const TEnhanceResult& r) {
  RestoreThresholdImage();
  if (lmkPMimage->IsEmpty() || r.Image.IsEmpty()) return false;
  TTransformFrame frame = ViewFrame();
  if (r.Moved) {
    std::copy(&r.Affine[0][0], &r.Affine[0][0] + 6, &frame.A[0][0]);
    frame.NewWidth = r.Image.Width();
    frame.NewHeight = r.Image.Height();
    if (!CheckAdjust(TTransformKind::Affine, frame)) return false;
  }
  std::shared_ptr<TAnnotationState> note;
  if (r.Moved) {
    note = CaptureAnnotations();
    note->SetMap(TTransformKind::Affine, frame);
  }
  SaveImageStep(r.Caption, note);
  if (r.Moved) {
    AdjustBy(TTransformKind::Affine, frame);
    note->Left = ObjectsOf(lmkPMimage->Layer());
  }
  lmkPMimage->IEBitmap() = r.Image;
  lmkPMimage->ImageChanged();
  // Contrast and the like change no geometry: the mode stays as it was.
  ImageChanged = SpecimenChanged = true;
  DataChanged = true;
  ImageWidth = lmkPMimage->IEBitmap().Width();
  ImageHeight = lmkPMimage->IEBitmap().Height();
  UpdateObjects();
  UpdateMenu();
  MarkCaptionChanged("*");
  return true;
}
