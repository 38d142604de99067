#pragma once
// Moving the annotations over an image with the image when it is flipped, cropped, rotated or
// resized.

#include <string>
#include <string_view>
#include <vector>

#include "model/Vectors.h"

class TOutline;

// Affine: any map of the enhancement dialog (rotate, resize, crop) given by its matrix.
enum class TTransformKind { Vertical, Horizontal, Crop, Affine };

// "vertical", "horizontal" or "crop"; anything else raises ElmkException.
TTransformKind ParseTransformKind(std::string_view kind);

// The view's bitmap size and its rectangular selection (X1, Y1)-(X2, Y2), bitmap coordinates.
struct TTransformFrame {
  int Width = 0;
  int Height = 0;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  // Affine only: (x, y) of the old bitmap lies at (A[0][0]x + A[0][1]y + A[0][2],
  // A[1][0]x + A[1][1]y + A[1][2]) of the new one, which is NewWidth x NewHeight.
  double A[2][3] = {{1, 0, 0}, {0, 1, 0}};
  int NewWidth = 0, NewHeight = 0;
};

// One vector object as the transforms see it: markers and labels (IDs 1, 2) move by their
// box, curves and XY outlines (IDs 3, 4) point by point; outlines in other forms (5, 9, 10)
// follow exactly from their stored outline when Mapped says it is at hand (MapOutline), and
// cannot be moved otherwise; everything else is left alone. A marker whose centre stays on the
// image keeps that centre exactly; one whose centre leaves it is pulled to the edge.
struct TAnnotationObject {
  int ID = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<Ticoords> Points;
  bool Mapped = false;
};

struct TAdjustCheck {
  bool Cannot = false;
  bool Outside = false;
  // Empty when nothing needs asking; otherwise the question for the "Warning" box (OK/Cancel).
  std::string Message;
};

TAdjustCheck CheckAdjustAnnotations(TTransformKind kind, const TTransformFrame& frame,
                                    const std::vector<TAnnotationObject>& objects);
void AdjustAnnotations(TTransformKind kind, const TTransformFrame& frame,
                       std::vector<TAnnotationObject>& objects);

// Whether the stored outline of a chain-code or radii object can follow the transform exactly:
// flips and translations always; a crop only when it keeps the whole outline (points, the
// drawn ones) inside; other maps never.
bool OutlineFollows(TTransformKind kind, const TTransformFrame& frame,
                    const std::vector<Ticoords>& drawn);

// Maps a stored outline (grid coordinates, y up, one cell per pixel) with the image: a flip
// maps the start point, the centroid, every code or point, and turns the direction flag; a
// crop or translation moves them. False, with the outline unchanged, for a map that cannot
// be followed exactly.
bool MapOutline(TTransformKind kind, const TTransformFrame& frame, TOutline& outline);
