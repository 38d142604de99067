#pragma once
// The image profile window: the grey levels of the image on screen along one column or row,
// optionally averaged over a band, plotted with axes and ticks; the plot can be saved as a
// Windows bitmap or copied.

#include <QMainWindow>
#include <QWidget>
#include <functional>

#include "digitize/core/Profile.h"

class QAction;
class TIEBitmap;
class TImageProfileF;

// The paint box of the plot.
class TProfilePaintBox : public QWidget {
 public:
  explicit TProfilePaintBox(TImageProfileF& owner);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TImageProfileF& FOwner;
};

class TImageProfileF : public QMainWindow {
  Q_OBJECT
 public:
  // bitmap: the main view's bitmap; vertical: whether the "vertical" item is checked.
  TImageProfileF(std::function<const TIEBitmap&()> bitmap, std::function<bool()> vertical,
                 QWidget* parent = nullptr);
  ~TImageProfileF() override;

  // Samples at bitmap point (x, y) and repaints the plot.
  void sample(int x, int y);

  void ProfilePBPaint(QPainter& p) const;
  void SaveimageMenuClick();
  void CopyMenuClick();
  void widthMenuClick();
  void SetwidthMenuClick();

  // The plot on a new white bitmap of (n + 14) x (maxBright + 11) pixels; null when nothing
  // was sampled.
  QImage PlotImage() const;

  int maxBright() const { return Fprofile.maxBright; }
  int ProfileWidth() const { return FProfileWidth; }
  const std::vector<int>& profile() const { return Fprofile.Values; }

  TProfilePaintBox* ProfilePB = nullptr;
  QAction* SaveimageMenu = nullptr;
  QAction* widthMenu = nullptr;
  QAction* SetwidthMenu = nullptr;
  QAction* CopyMenu = nullptr;

 private:
  void FitToPlot();
  std::function<const TIEBitmap&()> FBitmap;
  std::function<bool()> FVertical;
  int FProfileWidth = 1;
  TProfile Fprofile;
};
