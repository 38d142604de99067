#pragma once
// The workspace state in four groups, each with its initial values written once here: the
// open data set, the specimen on screen, the display settings and the outline settings.
// Lmkglob.h makes the design's names (DataList, nLM, LMsize, ...) references into them, and
// a reset is one assignment per group. Standard library and data model only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Lmkcomm.h"
#include "platform/Colors.h"

enum Tmode : std::uint8_t {
  NoneMode,
  DigitizeLMmode,
  EditMode,
  DragLMmode,
  DragCVmode,
  DrawCVmode,
  ScaleMode1,
  ScaleMode2,
  OutlineMode,
  PaintMode,
  ProfileMode,
  MeasureMode1,
  MeasureMode2,
  AngleMode1,
  AngleMode2,
  AngleMode3
};

// The open data set and where it lives.
struct TDataSetState {
  std::unique_ptr<TdataList> DataList;
  int nSpecimens = 0;
  int CurrentSpecimen = 0;
  int PrevSpecimen = 0;
  bool DataChanged = false;
  std::string DataFileName;
  std::string FullFileName;
  std::string SaveFileName;
  std::string Directory;
  std::string CaptionPrefix;
  std::vector<double> ScaleList;
  std::uint8_t SourceKind = 0;
  bool TemplateActive = false;
};

// The specimen on screen: what the view shows and what PutSpecimen stores back.
struct TScreenState {
  TSpecimen* ActiveSpecimen = nullptr;  // an item of DataList or nullptr
  int nLM = 0;
  int nCurves = 0;
  int PrevnLM = 0;
  bool SpecimenChanged = false;
  bool ImageChanged = false;
  std::string ImageFileName;
  std::string ImagePathName;
  int ImageWidth = 0;
  int ImageHeight = 0;
  double Scale = 1.0;
  double ZoomFactor = 1.0;
  std::string SpecimenID;
  std::string SpecimenComment;
  std::string SpecimenVariables;
  int nVariables = 0;
  std::unique_ptr<TOutlineList> OutlineList;
  std::unique_ptr<TOutline> TrialOutline;
  Tmode CurrentMode = NoneMode;
  int OverObject = -1;  // the object under the pointer, or -1
  // With a template on screen: the first object released over, or -1 while the template is
  // still moved as a whole.
  int TemplateFirstObj = -1;
  bool MeasureCounted = false;
  bool ThresholdShown = false;
  // The intensity grid of the image on screen (GridWidth x GridHeight, row by row), shared
  // by the outline tracer and the profile.
  std::vector<int> ThresholdGrid;
  int GridWidth = 0;
  int GridHeight = 0;
};

// How landmarks, labels, curves and measurements are drawn, and the tool-window choices.
struct TDisplaySettings {
  int LMsize = 3;
  TColor LMcolor = clRed;
  bool LMfill = true;
  TColor LabelColor = clGreen;
  int LabelSize = 12;
  bool LabelBold = false;
  bool WindowPixels = false;
  TColor CurveColor = clBlue;
  TColor MeasureColor = clBlack;
  int ObjectLabelSize = 16;
  bool LabelLines = true;
  int CursorIndex = 1;
  int ToolPage = 0;
  std::uint8_t Units = 5;
  TColor PaintPenColor = clBlack;
  int PaintPenWidth = 1;
};

// How outlines are traced and drawn.
struct TOutlineSettings {
  int Threshold = 128;
  bool Dark = true;
  TColor OutlineColor = clRed;
  int OutlineSize = 2;
  TColor TrialOutlineColor = clYellow;
  bool Clockwise = false;
};
