#pragma once
// The mouse work of the scale, length and angle modes: the reference line, measurement
// lines and angles that the view puts with the mouse, and the steps between the modes'
// stages.

#include <functional>
#include <string>

#include "digitize/Tool.h"

// The units lengths are shown in, by the index kept in the settings.
constexpr int kUnitCount = 8;
// "Pixels", "Inches", ... ("Pixels" for an index out of range).
const char* UnitName(int units);
// "Pix", "In", ... ("Pix" for an index out of range).
const char* UnitAbbreviation(int units);
// A scale within 1e-6 of 0 or of 1 means lengths are in pixels.
bool IsUnscaled(double scale);
// "pix" while unscaled, else the abbreviation of units.
std::string LengthUnitText(double scale, int units);
// A line object's length in pixels (the integer sum of squares before the root).
double LineLengthPixels(const TVectorLayer& l, int h);
// The label of measurement line no of length value: "M<no>=<value> <unit> ", or, when the old
// label holds "=", the old label up to its first "=" with the new value and unit.
std::string MeasureLabel(const std::string& old, int no, double value, const std::string& unit);

class TMeasureTool : public TTool {
 public:
  using TTool::TTool;
  void Enter(Tmode m) override;
  void Reset() override;
  TPressResult Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;
  void Move(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y) override;
  // An angle the view has completed gets its label.
  void ObjectCreated(int hobj) override;
  // A measurement line dragged in edit mode keeps its label up to "="; the reference line
  // and unlabelled lines show their length in pixels.
  void ObjectMoved(int hobj, int grip, int dx, int dy) override;

  // The reference line goes (the scale was set or cleared).
  void RemoveScaleLine();
  // The measurement "Clear": the line drawn last goes.
  void RemoveMeasureLine();
  // The length of the reference line in pixels, 0 when there is none.
  double ScaleLinePixels() const;

  int ScaleObj() const { return FScaleObj; }
  int MeasureObj() const { return FMeasureObj; }
  int AngleObj() const { return FAngleObj; }
  int MeasureNo() const { return FMeasureNo; }

  double ReferenceLength = 0;  // typed for the reference line, in the chosen unit
  double ReferencePixels = 0;  // length of the reference line accepted last

  // Shows the text of a length being drawn beside the status (the measurement panel).
  std::function<void(const std::string&)> OnMeasureText;

 private:
  bool IsLine(int h) const;
  void StretchScaleLine(int x, int y);
  void StretchMeasureLine(int x, int y);
  void ShowMeasureText(const std::string& text);

  int FScaleObj = -1;
  int FMeasureObj = -1;
  int FAngleObj = -1;  // the angle steps address the view's next-object template
  int FMeasureNo = 0;
};
