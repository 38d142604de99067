#pragma once
// How the data of the specimen on screen is shown as vector objects: landmark markers with
// their number labels, curves and outlines, tagged by object ID, and the rebuild that restyles
// and renumbers them. Works on the layer alone, so it is tested and measured without a window.

#include <cstdint>
#include <optional>
#include <vector>

#include "digitize/core/ObjectKinds.h"
#include "imaging/VectorLayer.h"
#include "model/Vectors.h"

constexpr TIEVStyles StyleShown = ievsSelectable | ievsMoveable | ievsVisible;
constexpr TIEVStyles StyleHidden = ievsSelectable | ievsMoveable;

// A missing landmark's marker carries this block as user data; a present one carries none.
std::vector<std::uint8_t> MissingMarkerData();
bool IsMissingMarker(const TVectorLayer& layer, int h);

// Adds a marker of radius r centred on (x, y) and its label, linked to it, right after it;
// answers the marker's handle.
int AddLandmarkObjects(TVectorLayer& layer, int x, int y, int r);
// The label of marker h, or -1.
int LabelOfMarker(const TVectorLayer& layer, int h);
// Removes marker h and its label.
void RemoveLandmarkObjects(TVectorLayer& layer, int h);

// Exact data behind the objects. A marker or polyline made from data records the data with
// the pixels it was drawn at; as long as the user has not moved a point, the point gives
// back the data exactly instead of its whole-pixel screen position.
void SetMarkerSource(TVectorLayer& layer, int h, Tcoords data);
// The data of marker h when it still sits where it was drawn from them.
std::optional<Tcoords> MarkerSourceData(const TIEVObject& o);
void SetPolylineSource(TVectorLayer& layer, int h, const std::vector<Tcoords>& data);
// For each point of polyline o, the data it was drawn from, when it has not moved; points
// removed in between are skipped, points added or moved have none.
std::vector<std::optional<Tcoords>> PolylineSourceData(const TIEVObject& o);
// Drops each point on the pixel of the point before it, unless it was read from the data
// file (then it stays as it was read). True when points were dropped.
bool RemoveRepeatedCurvePoints(TIEVObject& o);

// Adds a curve from bitmap points with the template's pen, brush and closed flag.
int AddCurvePolyline(TVectorLayer& layer, const std::vector<TIEPoint>& points, int fontHeight);
// A traced outline drawn as a thin unfilled polyline of the given ID and colour, not selected.
int AddOutlinePolyline(TVectorLayer& layer, int id, const std::vector<Ticoords>& points,
                       TIEColor color, bool closed);

struct TLayerStyle {
  int LMsize = 3;
  TIEColor LMcolor = 0;
  bool LMfill = true;
  TIEColor LabelColor = 0;
  int LabelSize = 12;
  bool LabelBold = false;
  bool WindowPixels = false;
  double ZoomFactor = 1;
  TIEColor CurveColor = 0;
  TIEColor OutlineColor = 0;
  bool ShowLabels = false;
  int BitmapWidth = 0;
  int BitmapHeight = 0;
  bool Predicted = false;  // landmarks placed by prediction, not yet reviewed: hollow, dotted
};

struct TLayerCounts {
  int nLM = 0;
  int nCurves = 0;
};

// Removes the transient objects, keeps markers inside the bitmap, places every label from the
// marker before it and numbers the landmarks in drawing order.
TLayerCounts RebuildObjectLayer(TVectorLayer& layer, const TLayerStyle& s);

// Removes every object but markers and labels; answers the number of markers.
int RemoveNonLandmarkObjects(TVectorLayer& layer);

// Landmark position on screen: the centre of its marker.
TIEPoint MarkerCentre(const TVectorLayer& layer, int h);

// 1-based index of the point nearest (x, y) (the first of equally near ones) with its squared
// distance; 0 and 99999 when none is nearer than that.
struct TNearest {
  int Index = 0;
  int Distance2 = 99999;
};
TNearest NearestPolylinePoint(const std::vector<TIEPoint>& points, int x, int y);
