#pragma once
// A tool does the mouse work of one family of interaction modes (landmarks, curves,
// outlines, measurement, painting, profile, crop selection). The main window keeps the
// view's event handlers and hands each event to the tool of the current mode; the tool owns
// the state only it uses and reaches the rest through TToolContext, so that it can be driven
// in a test without the main window.

#include <Qt>
#include <string>

#include "workspace/State.h"

class TImageView;
class TVectorLayer;

// The context menus a tool may ask the window to open at the pointer.
enum class TPopupKind { Edit, Measure, Outline };

// What a context menu acts on: the object, and for polylines the 1-based point nearest the
// press (0: none) and whether it is near enough for the point commands.
struct TMenuTarget {
  int Object = -1;
  int NearestPoint = 0;
  bool PointNear = false;
};

// Options that are check items of the window's menus.
enum class TToolOption {
  ToggleEditLMmodes,  // a right press on empty space in Edit mode starts digitizing
  BeepOnLM,
  CloseCurve,
  ConfirmMissing,
  OutlineLengthInSteps,
  LabelLines,
};

class TToolContext {
 public:
  virtual ~TToolContext() = default;
  virtual TImageView& View() = 0;
  TVectorLayer& Layer();
  // The workspace state the tools read and write.
  virtual TScreenState& OnScreen() = 0;
  virtual TDataSetState& Data() = 0;
  virtual TDisplaySettings& Display() = 0;
  virtual TOutlineSettings& Outlines() = 0;
  virtual bool Option(TToolOption o) const = 0;

  // Enters a mode through the window's SetMode (buttons, menus, cursor, status).
  virtual void SetMode(Tmode m) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void AddToListing(const std::string& line) = 0;
  // Rebuilds the object layer from the objects on screen (restyle, renumber, counts).
  virtual void UpdateObjects() = 0;
  virtual void ShowLandmarkCount(int n) = 0;
  // Opens a context menu at the pointer for target.
  virtual void Popup(TPopupKind kind, const TMenuTarget& target) = 0;
};

// What the window does after a press: the common tail rebuilds the layer when asked and
// marks the data changed when the specimen changed.
struct TPressResult {
  bool Rebuild = false;  // rebuild the object layer at the end of the press
  bool Tail = true;      // false: a menu opened or the press was consumed; skip the tail
};

class TTool {
 public:
  explicit TTool(TToolContext& ctx) : FCtx(ctx) {}
  virtual ~TTool() = default;
  TTool(const TTool&) = delete;
  TTool& operator=(const TTool&) = delete;

  // The window entered one of this tool's modes through SetMode: the tool sets up the view's
  // interaction for it.
  virtual void Enter(Tmode) {}
  // A specimen was loaded onto the screen: forget what belonged to the one before.
  virtual void Reset() {}
  // Mouse work in bitmap coordinates (x right, y down).
  virtual TPressResult Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) = 0;
  virtual void Move(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
  virtual void Release(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
  // Events of the view's objects.
  virtual void ObjectCreated(int) {}               // a line or angle the view put is complete
  virtual void ObjectMoved(int, int, int, int) {}  // hobj, grip, dx, dy
  virtual void ObjectOver(int) {}
  virtual void ObjectDblClick(int) {}

 protected:
  TToolContext& Ctx() { return FCtx; }
  const TToolContext& Ctx() const { return FCtx; }

 private:
  TToolContext& FCtx;
};
