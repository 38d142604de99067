/*
 * The profile window has a menu bar for saving, copying and setting the band width, and a paint
 * box whose paint events call back into the window. sample rebuilds a threshold grid from the
 * current bitmap and takes a profile through the given point. It then enables save and copy only
 * when values came back and fits the window to the plot. Painting, saving and copying all draw the
 * same ProfilePlot lines, so the screen and the exported image match.
 */
#include "digitize/ImageProfile.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <algorithm>

#include "imaging/IEBitmap.h"
#include "imaging/ImageFiles.h"
#include "imaging/PixelView.h"
#include "imaging/QtBitmap.h"
#include "model/Errors.h"
#include "model/Text.h"
#include "platform/Dialogs.h"
#include "windows/HelpWindow.h"
#include "workspace/Lmkglob.h"
#include "workspace/MORVEX2_IDH.h"

namespace {

// A line as the canvas draws it from a start point to an end point: the end pixel itself is
// not drawn, so a bar of value v is v pixels long.
void DrawPlotLine(QPainter& p, const TPlotLine& l) {
  // A line of zero length draws nothing.
  if (l.X1 == l.X2 && l.Y1 == l.Y2) return;
  // dx and dy are the signs of the step, each -1, 0 or 1, and the end is pulled back one pixel;
  // (5,20) to (5,10) gives dy = -1 and a line to (5,11), 10 pixels long.
  const int dx = (l.X2 > l.X1) - (l.X2 < l.X1), dy = (l.Y2 > l.Y1) - (l.Y2 < l.Y1);
  const int x2 = l.X2 - dx, y2 = l.Y2 - dy;
  // When the pulled-back end meets the start, as for (5,10) to (5,11), the one pixel is drawn as a
  // point.
  if (x2 == l.X1 && y2 == l.Y1)
    p.drawPoint(l.X1, l.Y1);
  else
    p.drawLine(l.X1, l.Y1, x2, y2);
}

}  // namespace

TProfilePaintBox::TProfilePaintBox(TImageProfileF& owner) : QWidget(&owner), FOwner(owner) {
  setObjectName("ProfilePB");
  setAccessibleName("Profile plot");
}

// The box draws nothing itself; the owner paints the plot on its painter.
void TProfilePaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  FOwner.ProfilePBPaint(p);
}

TImageProfileF::TImageProfileF(std::function<const TIEBitmap&()> bitmap,
                               std::function<bool()> vertical, QWidget* parent)
    : QMainWindow(parent, Qt::Window), FBitmap(std::move(bitmap)), FVertical(std::move(vertical)) {
  setObjectName("ImageProfileF");
  setWindowTitle("Image profile");
  // Qt deletes the window when it is closed.
  setAttribute(Qt::WA_DeleteOnClose);
  SetHelpTopic(this, IDH_PROFILE);  // F1
  QMenu* file = menuBar()->addMenu("&File");
  SaveimageMenu = file->addAction("Save image ...", this, &TImageProfileF::SaveimageMenuClick);
  SaveimageMenu->setObjectName("SaveimageMenu");
  QMenu* options = menuBar()->addMenu("&Options");
  widthMenu = options->addAction("width=1", this, &TImageProfileF::widthMenuClick);
  widthMenu->setObjectName("widthMenu");
  widthMenu->setCheckable(true);
  widthMenu->setChecked(true);
  SetwidthMenu = options->addAction("Set width...", this, &TImageProfileF::SetwidthMenuClick);
  SetwidthMenu->setObjectName("SetwidthMenu");
  QMenu* edit = menuBar()->addMenu("&Edit");
  CopyMenu = edit->addAction("Copy", this, &TImageProfileF::CopyMenuClick);
  CopyMenu->setObjectName("CopyMenu");
  // Nothing to save or copy until a profile was sampled.
  SaveimageMenu->setEnabled(false);
  CopyMenu->setEnabled(false);
  auto pb = std::make_unique<TProfilePaintBox>(*this);
  ProfilePB = pb.get();
  // The window takes over the paint box from the unique_ptr; ProfilePB remains a pointer without
  // ownership.
  setCentralWidget(pb.release());
  resize(300, 200);
}

TImageProfileF::~TImageProfileF() = default;

void TImageProfileF::sample(int x, int y) {
  // The old profile is cleared first, so an empty bitmap leaves no values, and save and copy are
  // disabled below.
  Fprofile = {};
  const TIEBitmap& bmp = FBitmap();
  if (!bmp.IsEmpty()) {
    TThresholdGrid grid;
    int rows = 0, cols = 0;
    BuildThresholdGrid(PixelViewOf(bmp), rows, cols, grid);
    // The release test lets the column and row just past the image through: they are
    // clipped to the last ones, so nothing outside the grid is read.
    x = std::clamp(x, 0, cols - 1);
    y = std::clamp(y, 0, rows - 1);
    // FVertical is asked at each sample, so a change to the vertical item affects the next click;
    // FProfileWidth sets the band.
    Fprofile = SampleProfile(grid, x, y, FVertical(), FProfileWidth);
  }
  SaveimageMenu->setEnabled(!Fprofile.Values.empty());
  CopyMenu->setEnabled(!Fprofile.Values.empty());
  FitToPlot();
  ProfilePB->update();
}

void TImageProfileF::FitToPlot() {
  const TProfilePlot plot = ProfilePlot(Fprofile);
  // An empty profile gives a plot of width 0, and the window keeps its size.
  if (plot.Width == 0) return;
  ProfilePB->setFixedSize(plot.Width, plot.Height);
  const int menu = menuBar()->sizeHint().height();
  // Adds a 10-pixel margin and the height of the menu bar around the plot.
  resize(plot.Width + 10, menu + plot.Height + 10);
}

void TImageProfileF::ProfilePBPaint(QPainter& p) const {
  const TProfilePlot plot = ProfilePlot(Fprofile);
  // Pen width 0 without antialiasing draws one-pixel lines, as the pixel counting of DrawPlotLine
  // assumes.
  p.setPen(QPen(Qt::black, 0));
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const TPlotLine& l : plot.Lines) DrawPlotLine(p, l);
}

QImage TImageProfileF::PlotImage() const {
  const TProfilePlot plot = ProfilePlot(Fprofile);
  // A null QImage when nothing was sampled.
  if (plot.Width == 0) return {};
  QImage img(plot.Width, plot.Height, QImage::Format_RGB888);
  img.fill(Qt::white);
  QPainter p(&img);
  ProfilePBPaint(p);
  return img;
}

void TImageProfileF::SaveimageMenuClick() {
  if (Fprofile.Values.empty()) return;
  // An ElmkException raised here is shown as an error, and nothing is saved.
  try {
    TFileDialogOptions o;
    o.Title = "Save image";
    o.InitialDir = Directory;
    o.Filter = "BMP files (*.BMP)|*.BMP";
    const std::optional<std::string> chosen = Dialogs().SaveFile(o);
    if (!chosen) return;
    // The chosen folder is remembered for the next dialog before the name is checked.
    Directory = ExtractFilePath(*chosen);
    CheckProfilePlotFileName(*chosen);
    std::string error;
    if (!SaveImageFile(*chosen, QImageToBitmap(PlotImage()), error)) Dialogs().ShowError(error);
  } catch (const ElmkException& e) {
    Dialogs().ShowError(e.what());
  }
}

void TImageProfileF::CopyMenuClick() {
  if (Fprofile.Values.empty()) return;
  QGuiApplication::clipboard()->setImage(PlotImage());
}

void TImageProfileF::widthMenuClick() {
  // Width 1 is the default band; choosing the item resets the band and checks it.
  FProfileWidth = 1;
  widthMenu->setChecked(true);
}

void TImageProfileF::SetwidthMenuClick() {
  // The dialog limits the band to 1..10 pixels; a cancelled dialog leaves the width as it was.
  const std::optional<int> n =
      Dialogs().InputNumber("Width of profile", "Width of band:", FProfileWidth, 1, 10);
  if (n) FProfileWidth = *n;
  // The width=1 item is checked only while the band is 1.
  widthMenu->setChecked(FProfileWidth == 1);
}
