#pragma once
// One table of the kinds of object drawn over the image, by object ID: what a rebuild of the
// layer keeps, what the specimen stores of it, how it follows flips and crops of the image,
// and which context menu it opens. The object layer, the transforms and the storing of the
// screen into the specimen all ask this table instead of testing IDs of their own.

#include <string_view>

// Object IDs as they are stored with each object.
enum : int {
  idNone = 0,
  idMarker = 1,
  idLabel = 2,
  idCurve = 3,
  idOutlineXY = 4,
  idOutlineChain = 5,
  idMeasureLine = 6,
  idAngle = 7,
  idProfileLine = 8,
  idOutlineRadii = 9,
  idOutlineRadiiXY = 10
};

// What the specimen keeps of an object when the screen is stored into it.
enum class TStoredAs {
  Nothing,        // transient: measurements, profile lines, trial outlines' helpers
  Landmark,       // the marker's centre (or a missing landmark)
  LabelOnly,      // drawn from its marker; stores nothing of its own
  Curve,          // every polyline point
  OutlinePoints,  // an outline kept as its XY points
  OutlineList     // an outline whose exact form lives in the outline list of the screen
};

// How an object follows a flip or crop of the image.
enum class TFollows {
  Stays,    // not moved (transient objects)
  ByBox,    // markers and labels: their box moves
  ByPoint,  // curves and XY outlines: each point moves
  Exactly   // chain codes and radii: mapped exactly from the stored outline
};

// The context menu a right press in Edit mode opens on the object (the outline menu belongs
// to Outline mode).
enum class TMenuOf { None, Edit, Measure, Outline };

struct TObjectKind {
  int ID = idNone;
  std::string_view Name;
  bool KeptByRebuild = false;
  TStoredAs Stored = TStoredAs::Nothing;
  TFollows Follows = TFollows::Stays;
  TMenuOf Menu = TMenuOf::None;
};

// The kind of object ID id; IDs nobody defined are transient objects of kind idNone.
const TObjectKind& ObjectKind(int id);

inline bool IsOutlineID(int id) {
  const TStoredAs s = ObjectKind(id).Stored;
  return s == TStoredAs::OutlinePoints || s == TStoredAs::OutlineList;
}
inline bool KeptByRebuild(int id) {
  return ObjectKind(id).KeptByRebuild;
}
