/*
 * Keeps the object-kind table as an array in which each entry sits at the position equal to its
 * ID. ObjectKind looks an ID up by indexing rather than by searching, so a new ID must be appended
 * in ID order and the array size raised with it. Unknown IDs get the idNone entry, which is
 * transient, kept by no rebuild and opens no menu.
 */
#include "digitize/core/ObjectKinds.h"

#include <array>

namespace {

constexpr std::array<TObjectKind, 11> kKinds{{
    {idNone, "none", false, TStoredAs::Nothing, TFollows::Stays, TMenuOf::None},
    {idMarker, "landmark", true, TStoredAs::Landmark, TFollows::ByBox, TMenuOf::Edit},
    {idLabel, "landmark label", true, TStoredAs::LabelOnly, TFollows::ByBox, TMenuOf::None},
    {idCurve, "curve", true, TStoredAs::Curve, TFollows::ByPoint, TMenuOf::Edit},
    {idOutlineXY, "outline (points)", true, TStoredAs::OutlinePoints, TFollows::ByPoint,
     TMenuOf::Edit},
    {idOutlineChain, "outline (chain codes)", true, TStoredAs::OutlineList, TFollows::Exactly,
     TMenuOf::Outline},
    {idMeasureLine, "measurement line", false, TStoredAs::Nothing, TFollows::Stays,
     TMenuOf::Measure},
    {idAngle, "angle", false, TStoredAs::Nothing, TFollows::Stays, TMenuOf::None},
    {idProfileLine, "profile line", false, TStoredAs::Nothing, TFollows::Stays, TMenuOf::None},
    {idOutlineRadii, "outline (radii)", true, TStoredAs::OutlineList, TFollows::Exactly,
     TMenuOf::Outline},
    {idOutlineRadiiXY, "outline (radii with points)", true, TStoredAs::OutlineList,
     TFollows::Exactly, TMenuOf::Outline},
}};

}  // namespace

const TObjectKind& ObjectKind(int id) {
  // A negative ID, or any ID from 11 upward, maps to entry 0.
  if (id < 0 || id >= static_cast<int>(kKinds.size())) return kKinds[0];
  return kKinds[static_cast<std::size_t>(id)];
}
