// The zoom of the main window: steps of 1.1 that come back to exactly 1, the zoom box, fit to
// the window, the view's own zoom (mouse wheel) and the pick tolerance that follows the zoom.

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>

#include "imaging/ImageView.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

namespace {

// Only a whole number with a period as decimal separator is a zoom.
bool ParseZoom(const QString& text, double& value) {
  const std::string s = text.trimmed().toStdString();
  if (s.empty() || s.find(',') != std::string::npos) return false;
  std::size_t used = 0;
  try {
    value = std::stod(s, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == s.size() && std::isfinite(value);
}

}  // namespace

void TMorvexF::ZoomInSBClick() {
  ZoomFactor *= 1.1;
  if (std::fabs(ZoomFactor - 1) < 1e-5) ZoomFactor = 1;
  ShowZoomFactor();
  lmkPMimage->SetZoom(ZoomFactor * 100);
  lmkPMimage->SetMaxSelectionDistance(std::min(LMsize + 1, static_cast<int>(LMsize * ZoomFactor)));
}

void TMorvexF::ZoomOutSBClick() {
  ZoomFactor /= 1.1;
  if (std::fabs(ZoomFactor - 1) < 1e-5) ZoomFactor = 1;
  ShowZoomFactor();
  lmkPMimage->SetZoom(ZoomFactor * 100);
  lmkPMimage->SetMaxSelectionDistance(std::min(LMsize + 1, static_cast<int>(LMsize * ZoomFactor)));
}

void TMorvexF::ZoomEditExit() {
  double z = 0;
  // A zoom the view cannot show (none, negative, absurdly large) is left in the box like text.
  if (!ParseZoom(ZoomEdit->text(), z) || z <= 0 || z > 1000) return;
  ZoomFactor = z;
  lmkPMimage->SetZoom(ZoomFactor * 100);
}

void TMorvexF::ZoomFitSBClick() {
  if (ZoomFitSB->isChecked()) {
    FitToWindowMnu->setChecked(true);
    if (ImageWidth > 0 && ImageHeight > 0) {
      const QSize area = lmkPMimage->viewport()->size();
      ZoomFactor = std::min(double(area.height()) / ImageHeight, double(area.width()) / ImageWidth);
      lmkPMimage->SetZoom(ZoomFactor * 100);
      ShowZoomFactor();
    }
  } else {
    FitToWindowMnu->setChecked(false);
    ZoomFactor = 1;
    lmkPMimage->SetZoom(100);
    ShowZoomFactor();
  }
}

void TMorvexF::FitToWindowMnuClick() {
  ZoomFitSB->setChecked(FitToWindowMnu->isChecked());
  ZoomFitSBClick();
}

void TMorvexF::FormResize() {
  if (FitToWindowMnu->isChecked() && ZoomFitSB->isChecked()) ZoomFitSBClick();
}

void TMorvexF::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (FitToWindowMnu) CallGuarded([this] { FormResize(); });
}

void TMorvexF::lmkPMimageZoomIn(double& NewZoom) {
  ZoomFactor = NewZoom / 100;
  ShowZoomFactor();
}

void TMorvexF::lmkPMimageZoomOut(double& NewZoom) {
  ZoomFactor = NewZoom / 100;
  ShowZoomFactor();
}

void TMorvexF::MousewheelzoomsMenuClick() {
  lmkPMimage->SetMouseWheelAction(MousewheelzoomsMenu->isChecked()
                                      ? TIEMouseWheelAction::iemwZoom
                                      : TIEMouseWheelAction::iemwVScroll);
  lmkPMimage->viewport()->update();
}

bool TMorvexF::ZoomKey(int key, Qt::KeyboardModifiers mods) {
  if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) return false;
  switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // the plus key without Shift on most layouts
      ZoomInSBClick();
      return true;
    case Qt::Key_Minus:
      ZoomOutSBClick();
      return true;
    case Qt::Key_0:
      ZoomFitSB->setChecked(true);
      ZoomFitSBClick();
      return true;
    default:
      return false;
  }
}
