/*
 * Keeps the vector objects that show a specimen's landmarks, curves and outlines on one
 * TVectorLayer. Each landmark is a pair of objects: an ellipse tagged idMarker, and a text object
 * tagged idLabel whose Link holds the marker's handle. A missing landmark is a marker that carries
 * user data. Markers and polylines can also keep Source records that pair the pixel they were
 * drawn at with the exact data; these are read back only while that pixel is unchanged.
 * RebuildObjectLayer drops the objects that KeptByRebuild rejects, restyles the rest and numbers
 * markers in layer order, so a landmark's number follows its place in that order.
 */
#include "digitize/ObjectLayer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "digitize/core/Curves.h"
#include "model/Checked.h"

// IsMissingMarker tests only whether user data is present, not what its bytes hold.
std::vector<std::uint8_t> MissingMarkerData() {
  return std::vector<std::uint8_t>(8, 0);
}

bool IsMissingMarker(const TVectorLayer& layer, int h) {
  return layer.ObjUserData(h) != nullptr;
}

// The layer's template is changed before each AddNewObject and is left as a text object
// afterwards. For example, x 50, y 40, r 3 gives Left 47, Top 37 and Width 7, whose centre 47 +
// 7/2 is 50 again.
int AddLandmarkObjects(TVectorLayer& layer, int x, int y, int r) {
  TIEVObject t = layer.Obj(TVectorLayer::kTemplate);
  t.Kind = TIEVObjectKind::iekELLIPSE;
  t.Points.clear();
  t.Left = x - r;
  t.Top = y - r;
  t.Width = t.Height = 2 * r + 1;
  layer.SetObj(TVectorLayer::kTemplate, t);
  const int h = layer.AddNewObject(idMarker);
  t.Kind = TIEVObjectKind::iekTEXT;
  t.TextAutoSize = true;
  t.Text.clear();
  layer.SetObj(TVectorLayer::kTemplate, t);
  const int label = layer.AddNewObject(idLabel);
  layer.ModifyObj(label, [h](TIEVObject& o) { o.Link = h; });
  return h;
}

// A linear scan in layer order that answers the first label linked to h.
int LabelOfMarker(const TVectorLayer& layer, int h) {
  for (int k = 0; k < layer.ObjectsCount(); ++k) {
    const int g = layer.GetObjFromIndex(k);
    const TIEVObject& o = layer.Obj(g);
    if (o.ID == idLabel && o.Link == h) return g;
  }
  return -1;
}

// A marker without a linked label is removed alone.
void RemoveLandmarkObjects(TVectorLayer& layer, int h) {
  const int label = LabelOfMarker(layer, h);
  layer.RemoveObject(h);
  if (label >= 0) layer.RemoveObject(label);
}

// Stores four doubles: the centre pixel the marker sits at now, then the exact data.
void SetMarkerSource(TVectorLayer& layer, int h, Tcoords data) {
  const TIEPoint c = MarkerCentre(layer, h);
  layer.ModifyObj(h, [&](TIEVObject& o) { o.Source = {double(c.x), double(c.y), data.x, data.y}; });
}

std::optional<Tcoords> MarkerSourceData(const TIEVObject& o) {
  if (o.Source.size() != 4) return std::nullopt;
  // Moving the marker changes Left or Top, so the recomputed centre no longer equals the recorded
  // pixel and the data is dropped.
  if (o.Left + o.Width / 2 != o.Source[0] || o.Top + o.Height / 2 != o.Source[1])
    return std::nullopt;
  return Tcoords{o.Source[2], o.Source[3]};
}

void SetPolylineSource(TVectorLayer& layer, int h, const std::vector<Tcoords>& data) {
  layer.ModifyObj(h, [&](TIEVObject& o) {
    o.Source.clear();
    // When the counts differ, Source stays empty and no point keeps its data.
    if (data.size() != o.Points.size()) return;
    o.Source.reserve(4 * data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
      o.Source.insert(o.Source.end(),
                      {double(o.Points[i].x), double(o.Points[i].y), data[i].x, data[i].y});
  });
}

// Records are matched in order and each is used at most once. With records for pixels A, B and C
// and points A and C, A and C get their data and B's record is skipped. A point that matches no
// later record gets none.
std::vector<std::optional<Tcoords>> PolylineSourceData(const TIEVObject& o) {
  std::vector<std::optional<Tcoords>> out(o.Points.size());
  const std::size_t n = o.Source.size() / 4;
  std::size_t j = 0;  // next recorded point that may still match
  for (std::size_t i = 0; i < o.Points.size() && j < n; ++i) {
    for (std::size_t k = j; k < n; ++k) {
      const double* s = &o.Source[4 * k];
      if (s[0] == o.Points[i].x && s[1] == o.Points[i].y) {
        out[i] = Tcoords{s[2], s[3]};
        j = k + 1;
        break;
      }
    }
  }
  return out;
}

// The data is read before any point is dropped, because PolylineSourceData matches against the
// current points. For example, (5,5), (5,5), (6,5) without data becomes (5,5), (6,5).
bool RemoveRepeatedCurvePoints(TIEVObject& o) {
  if (o.Points.size() < 2) return false;
  const std::vector<std::optional<Tcoords>> data = PolylineSourceData(o);
  std::vector<TIEPoint> kept{o.Points[0]};
  for (std::size_t i = 1; i < o.Points.size(); ++i) {
    const bool samePixel = o.Points[i].x == o.Points[i - 1].x && o.Points[i].y == o.Points[i - 1].y;
    if (!samePixel || data[i]) kept.push_back(o.Points[i]);
  }
  if (kept.size() == o.Points.size()) return false;
  o.Points = std::move(kept);
  return true;
}

// The font height goes onto the template before the add; kind, pen and points are then set on the
// new object itself.
int AddCurvePolyline(TVectorLayer& layer, const std::vector<TIEPoint>& points, int fontHeight) {
  layer.SetObjFontHeight(TVectorLayer::kTemplate, fontHeight);
  const int h = layer.AddNewObject(idCurve);
  layer.ModifyObj(h, [&](TIEVObject& o) {
    o.Kind = TIEVObjectKind::iekPOLYLINE;
    o.PenWidth = 1;
    o.PenStyle = TIEPenStyle::psSolid;
    o.Points = points;
  });
  layer.UnSelObject(h);
  return h;
}

TIEPoint MarkerCentre(const TVectorLayer& layer, int h) {
  const TIEVObject& o = layer.Obj(h);
  // Integer division: a marker with Left 47 and Width 7 has its centre at 50.
  return {o.Left + o.Width / 2, o.Top + o.Height / 2};
}

namespace {

// cx, cy and half are handed back for the label. A missing marker is snapped to 0 only when it
// lies within r of the top or left edge, while a present one is only clamped to 0. Both are
// clamped to the bitmap's width and height.
void StyleMarker(TIEVObject& o, const TLayerStyle& s, int& cx, int& cy, int& half) {
  const int r = s.LMsize;
  const bool missing = o.UserData.has_value();
  half = (o.Width - 1) / 2;
  cx = o.Left + half;
  cy = o.Top + half;
  // A missing marker sits in the corner; a present one is only kept inside the image, so a
  // point digitized near the edge keeps its place.
  if (missing) {
    if (cx < r) cx = 0;
    if (cy < r) cy = 0;
  } else {
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
  }
  if (cx > s.BitmapWidth) cx = s.BitmapWidth;
  if (cy > s.BitmapHeight) cy = s.BitmapHeight;
  if (missing) {
    // A marker already drawn missing keeps its place instead of creeping by half its size
    // with every rebuild.
    const int back = o.Width == r + 1 ? half : 0;
    o.Left = std::max(0, cx - back);
    o.Top = std::max(0, cy - back);
    o.Width = o.Height = r + 1;
    // A missing marker's brush is the opposite of a present one's, so it stands out whichever fill
    // is chosen. A predicted marker is always drawn hollow.
    o.BrushStyle = s.LMfill ? TIEBrushStyle::bsClear : TIEBrushStyle::bsSolid;
  } else {
    o.Left = cx - r;
    o.Top = cy - r;
    o.Width = o.Height = 2 * r + 1;
    o.BrushStyle = s.LMfill ? TIEBrushStyle::bsSolid : TIEBrushStyle::bsClear;
  }
  o.PenColor = s.LMcolor;
  o.PenWidth = 2;
  o.PenStyle = s.Predicted ? TIEPenStyle::psDot : TIEPenStyle::psSolid;
  if (s.Predicted) o.BrushStyle = TIEBrushStyle::bsClear;
  o.BrushColor = s.LMcolor;
  o.Style = StyleShown;
}

void StyleLabel(TIEVObject& o, const TLayerStyle& s, int i, int cx, int cy, int half) {
  // In window pixels the size is divided by the zoom so the label keeps its size on screen:
  // LabelSize 12 at zoom 2 gives 6.
  const int fs = s.WindowPixels ? RoundToInt(s.LabelSize / s.ZoomFactor) : s.LabelSize;
  o.Left = (cx - half) + 2 * s.LMsize;
  o.Top = cy - fs;
  o.Height = fs + 1;
  // Numbers from 100 up are three digits wide, so the box is widened to 1.5 times the font size.
  o.Width = i < 100 ? fs : RoundToInt(1.5 * fs);
  o.PenStyle = TIEPenStyle::psClear;
  o.PenColor = s.LabelColor;
  o.BrushStyle = TIEBrushStyle::bsClear;
  o.TextAutoSize = true;
  o.FontName = "Arial";
  o.FontHeight = fs;
  o.FontStyles = s.LabelBold ? fsBold : 0;
  o.Text = std::to_string(i) + " ";
  // A hidden label can still be selected and moved.
  o.Style = s.ShowLabels ? StyleShown : StyleHidden;
}

void StyleCurve(TIEVObject& o, const TLayerStyle& s) {
  o.PenColor = s.CurveColor;
  o.PenWidth = 2;
  o.PenStyle = TIEPenStyle::psSolid;
  o.BrushColor = s.CurveColor;
  o.Style = StyleShown;
  RemoveRepeatedCurvePoints(o);
}

void StyleOutline(TIEVObject& o, const TLayerStyle& s) {
  o.PenColor = s.OutlineColor;
  o.PenWidth = 1;
  o.PenStyle = TIEPenStyle::psSolid;
  o.BrushColor = s.OutlineColor;
}

// Notifications of the layer are held back for the lifetime of the object.
class TUpdateScope {
 public:
  // EndUpdate also runs on an early return or an exception, so notifications are always resumed.
  explicit TUpdateScope(TVectorLayer& l) : FLayer(l) { FLayer.BeginUpdate(); }
  ~TUpdateScope() { FLayer.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TVectorLayer& FLayer;
};

}  // namespace

TLayerCounts RebuildObjectLayer(TVectorLayer& layer, const TLayerStyle& s) {
  TLayerCounts counts;
  // An empty layer returns zero counts without touching the update state.
  if (layer.ObjectsCount() == 0) return counts;
  TUpdateScope hold(layer);
  // Removal runs backwards so that removing an object does not shift the indices still to be
  // visited.
  for (int k = layer.ObjectsCount() - 1; k >= 0; --k) {
    const int h = layer.GetObjFromIndex(k);
    if (!KeptByRebuild(layer.ObjID(h))) layer.RemoveObject(h);
  }
  struct TPlaced {
    int Number, cx, cy, half;
  };
  std::unordered_map<int, TPlaced> markers;
  int i = 0, j = 0;
  bool templateClear = false;
  // Every marker is styled and numbered from 1 before any label is placed, because a label's
  // linked marker may come after it in the layer.
  for (int k = 0; k < layer.ObjectsCount(); ++k) {
    const int h = layer.GetObjFromIndex(k);
    const int id = layer.ObjID(h);
    if (id == idMarker) {
      TPlaced p{++i, 0, 0, 0};
      layer.ModifyObj(h, [&](TIEVObject& o) { StyleMarker(o, s, p.cx, p.cy, p.half); });
      markers.emplace(h, p);
    } else if (id == idCurve) {
      ++j;
      templateClear = true;
      layer.ModifyObj(h, [&](TIEVObject& o) { StyleCurve(o, s); });
    } else if (IsOutlineID(id)) {
      templateClear = true;
      layer.ModifyObj(h, [&](TIEVObject& o) { StyleOutline(o, s); });
    }
  }
  // A label is placed and numbered from its own marker; one without a link (made by hand)
  // from the marker before it.
  const TPlaced* before = nullptr;
  for (int k = 0; k < layer.ObjectsCount(); ++k) {
    const int h = layer.GetObjFromIndex(k);
    const int id = layer.ObjID(h);
    if (id == idMarker) {
      before = &markers.at(h);
    } else if (id == idLabel) {
      const auto linked = markers.find(layer.Obj(h).Link);
      // A label whose Link names no marker falls back to the nearest marker before it; such a
      // label ahead of every marker is left unstyled.
      const TPlaced* p = linked != markers.end() ? &linked->second : before;
      if (!p) continue;
      layer.ModifyObj(h,
                      [&](TIEVObject& o) { StyleLabel(o, s, p->Number, p->cx, p->cy, p->half); });
    }
  }
  // Once a curve or outline exists, later objects made from the template start unfilled.
  if (templateClear) layer.SetObjBrushStyle(TVectorLayer::kTemplate, TIEBrushStyle::bsClear);
  // Landmarks (each followed by its number) lie over curves and outlines, so that a press on
  // a landmark takes the landmark and not the outline point beneath it.
  layer.BringToFront([](const TIEVObject& o) { return o.ID == idMarker || o.ID == idLabel; });
  counts.nLM = i;
  counts.nCurves = j;
  return counts;
}

int RemoveNonLandmarkObjects(TVectorLayer& layer) {
  TUpdateScope hold(layer);
  int n = 0;
  // Runs backwards for stable indices. Labels are kept but not counted.
  for (int k = layer.ObjectsCount() - 1; k >= 0; --k) {
    const int h = layer.GetObjFromIndex(k);
    const int id = layer.ObjID(h);
    if (id == idMarker)
      ++n;
    else if (id != idLabel)
      layer.RemoveObject(h);
  }
  return n;
}

TNearest NearestPolylinePoint(const std::vector<TIEPoint>& points, int x, int y) {
  TNearest best;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Squares are taken in long long so that far coordinates do not overflow.
    const long long dx = points[i].x - x, dy = points[i].y - y;
    const long long d = dx * dx + dy * dy;
    // The strict comparison keeps the first of equally near points. A point whose squared distance
    // is 99999 or more, about 316 pixels away, is never chosen. For example, points (0,0) and
    // (3,4) with the query (3,3) give Index 2 and Distance2 1.
    if (d < best.Distance2) {
      best.Distance2 = static_cast<int>(d);
      best.Index = static_cast<int>(i) + 1;
    }
  }
  return best;
}

int AddOutlinePolyline(TVectorLayer& layer, int id, const std::vector<Ticoords>& points,
                       TIEColor color, bool closed) {
  // The template is set to a polyline before the add; pen, brush, closed flag and points are then
  // set on the new object.
  layer.SetObjKind(TVectorLayer::kTemplate, TIEVObjectKind::iekPOLYLINE);
  const int h = layer.AddNewObject(id);
  layer.ModifyObj(h, [&](TIEVObject& o) {
    o.Kind = TIEVObjectKind::iekPOLYLINE;
    o.PenWidth = 1;
    o.PenStyle = TIEPenStyle::psSolid;
    o.PenColor = color;
    o.BrushStyle = TIEBrushStyle::bsClear;
    o.PolylineClosed = closed;
    o.Points.clear();
    for (const Ticoords& p : points) o.Points.push_back({p.x, p.y});
  });
  layer.UnSelObject(h);
  return h;
}
