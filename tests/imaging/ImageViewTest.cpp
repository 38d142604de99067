/*
 * Drives TImageView through synthetic Qt mouse and wheel events and through its paint routine. The
 * tests cover object selection, moving and resizing, placing lines and angles, rectangular
 * selection, zoom and scroll mapping, painting and clipboard export. Each test starts from a shown
 * 420 x 320 view holding a 200 x 150 RGB bitmap. Helpers turn bitmap pixels into viewport points
 * through the view's own mapping, so expectations stay in bitmap coordinates. Signals are observed
 * through On, which keeps one listener per signal, and many checks depend on when the view raises
 * a signal relative to its own handling of the event.
 */
#include "imaging/ImageView.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <vector>

#include "TestApp.h"

namespace {

class ImageView : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    FView = std::make_unique<TImageView>();
    FView->resize(420, 320);
    FView->show();
    // ImageChanged follows the direct change to the bitmap so the view takes up the new size. The
    // events processed next let the shown widget settle before any coordinates are mapped.
    FView->IEBitmap().Allocate(200, 150, TIEPixelFormat::ie24RGB);
    FView->ImageChanged();
    QApplication::processEvents();
  }
  QWidget* Port() { return FView->viewport(); }
  // Window point of the centre of bitmap pixel (x, y).
  QPoint At(int x, int y) const {
    // Adding 0.5 aims at the pixel's centre rather than its top-left corner; the result is
    // truncated to whole window pixels.
    return {int(FView->Maths().XBmp2ScrF(x + 0.5)), int(FView->Maths().YBmp2ScrF(y + 0.5))};
  }
  // A move with the left button held, as a drag makes it.
  void DragTo(QPoint p) {
    // A move reports no triggering button but lists the held left button in the buttons mask,
    // which is how the view tells a drag from a hover.
    QMouseEvent e(QEvent::MouseMove, p, Port()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(Port(), &e);
  }
  void Hover(QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, Port()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(Port(), &e);
  }
  // Listens to one of the view's signals, replacing what listened before.
  template <class Signal, class F>
  void On(Signal signal, F f) {
    // Earlier receivers must go because the lambdas capture test locals by reference. A leftover
    // listener would write to another test's variables or count an event twice.
    QObject::disconnect(FView.get(), signal, nullptr, nullptr);
    QObject::connect(FView.get(), signal, f);
  }
  int AddMarker(int x, int y, int r) {
    TVectorLayer& L = FView->Layer();
    // Index -1 addresses the template that AddNewObject turns into a new object.
    L.SetObjKind(-1, TIEVObjectKind::iekELLIPSE);
    // Right and bottom are exclusive, hence the + 1. Centre (50, 40) with radius 3 gives (47, 37)
    // - (54, 44), 7 pixels wide with the centre pixel in the middle.
    L.SetObjRect(-1, {x - r, y - r, x + r + 1, y + r + 1});
    // Returns the new object's handle, which the layer calls use and the view's signals carry.
    return L.AddNewObject(1);
  }
  std::unique_ptr<TImageView> FView;
};

TEST_F(ImageView, HoverSelectAndDragAnEllipse) {
  const int h = AddMarker(50, 40, 3);
  FView->SetMouseInteractVt(miObjectSelect);
  std::vector<int> over, clicks;
  std::vector<std::array<int, 4>> moves;
  int selects = 0;
  On(&TImageView::ObjectOver, [&](int o) { over.push_back(o); });
  On(&TImageView::SelectObject, [&] { ++selects; });
  On(&TImageView::ObjectMoveResize, [&](int o, int g, int dx, int dy) {
    moves.push_back({o, g, dx, dy});
  });
  On(&TImageView::ObjectClick, [&](int o) { clicks.push_back(o); });

  // (10, 10) is outside the ellipse and raises nothing; (51, 40) is inside, one pixel right of the
  // centre.
  Hover(At(10, 10));
  EXPECT_TRUE(over.empty());
  Hover(At(51, 40));
  ASSERT_EQ(over, std::vector<int>{h});

  QTest::mousePress(Port(), Qt::LeftButton, {}, At(50, 40));
  EXPECT_TRUE(FView->Layer().IsSelObject(h));
  EXPECT_EQ(selects, 1);
  // Each move reports the step since the previous position, not since the press: (50, 40) to (55,
  // 42) is (5, 2), then (55, 42) to (60, 50) is (5, 8). Grip -1 means the whole object moved.
  // Together the steps shift the box from (47, 37) to (57, 47).
  DragTo(At(55, 42));
  DragTo(At(60, 50));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(60, 50));
  EXPECT_EQ(FView->Layer().ObjLeft(h), 57);
  EXPECT_EQ(FView->Layer().ObjTop(h), 47);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], (std::array<int, 4>{h, -1, 5, 2}));
  EXPECT_EQ(moves[1], (std::array<int, 4>{h, -1, 5, 8}));
  EXPECT_TRUE(clicks.empty());  // it was a drag

  // The object's centre is now at (60, 50), so a click without movement hits it and is reported as
  // a click.
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(60, 50));
  EXPECT_EQ(clicks, std::vector<int>{h});
  // A click on empty space drops the selection.
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(150, 120));
  EXPECT_EQ(FView->Layer().SelObjectsCount(), 0);
}

TEST_F(ImageView, ObjectsThatAreNotMoveableStay) {
  const int h = AddMarker(50, 40, 3);
  // The style lacks the moveable flag, so the drag keeps the selection but leaves the box at left
  // 47.
  FView->Layer().SetObjStyle(h, ievsSelectable | ievsVisible);
  FView->SetMouseInteractVt(miObjectSelect);
  QTest::mousePress(Port(), Qt::LeftButton, {}, At(50, 40));
  DragTo(At(70, 40));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(70, 40));
  EXPECT_TRUE(FView->Layer().IsSelObject(h));
  EXPECT_EQ(FView->Layer().ObjLeft(h), 47);
}

TEST_F(ImageView, DragOnePolylineVertex) {
  TVectorLayer& L = FView->Layer();
  L.SetObjKind(-1, TIEVObjectKind::iekPOLYLINE);
  const int h = L.AddNewObject(3);
  L.SetObjPolylinePoints(h, {{20, 20}, {60, 20}, {60, 60}});
  FView->SetMouseInteractVt(miEditPolyline);
  std::vector<std::array<int, 4>> moves;
  On(&TImageView::ObjectMoveResize, [&](int o, int g, int dx, int dy) {
    moves.push_back({o, g, dx, dy});
  });
  // A press on the middle vertex drags that vertex alone. The move signal carries its index, 1, as
  // the grip and reports the step (10, 5).
  QTest::mousePress(Port(), Qt::LeftButton, {}, At(60, 20));
  DragTo(At(70, 25));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(70, 25));
  EXPECT_EQ(L.ObjPolylinePoints(h), (std::vector<TIEPoint>{{20, 20}, {70, 25}, {60, 60}}));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], (std::array<int, 4>{h, 1, 10, 5}));
}

TEST_F(ImageView, PutALine) {
  TVectorLayer& L = FView->Layer();
  // The template holds ID 2 beforehand, showing that a placed line takes the first value given to
  // SetPutObjectIDs, 6, instead.
  L.SetObjID(-1, 2);  // whatever the template was made for last
  FView->SetPutObjectIDs(6, 7);
  L.SetObjKind(-1, TIEVObjectKind::iekLINELABEL);
  FView->SetMouseInteractVt(miPutLine);
  int made = -1;
  On(&TImageView::NewObject, [&](int h) { made = h; });
  QTest::mousePress(Port(), Qt::LeftButton, {}, At(10, 10));
  DragTo(At(50, 40));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(50, 40));
  ASSERT_GE(made, 0);
  EXPECT_EQ(L.ObjKind(made), TIEVObjectKind::iekLINELABEL);
  EXPECT_EQ(L.ObjID(made), 6);
  // The rectangle runs from the press point to the release point.
  EXPECT_EQ(L.ObjRect(made), (TIEObjRect{10, 10, 50, 40}));
  // A click without a drag leaves no line.
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(80, 80));
  // Still only the line from the drag.
  EXPECT_EQ(L.ObjectsCount(), 1);
}

TEST_F(ImageView, PutAnAngleWithThreePressesOwnerFirst) {
  TVectorLayer& L = FView->Layer();
  FView->SetMouseInteractVt(miPutAngle);
  std::vector<int> countsSeenByOwner;
  // The owner prepares the template at the first press, before the view creates the angle.
  On(&TImageView::MouseDown, [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    countsSeenByOwner.push_back(L.ObjectsCount());
    if (L.ObjectsCount() == 0) {
      FView->SetPutObjectIDs(6, 7);
      L.SetObjPenColor(-1, IERGB(0, 0, 255));
    }
  });
  int made = -1;
  On(&TImageView::NewObject, [&](int h) { made = h; });
  // The first press fixes one arm's end at (100, 20), the second, after a hover, the vertex at
  // (20, 20), and the third the free end at (20, 100). One arm runs along x and the other along y,
  // which gives 90 degrees.
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(100, 20));
  Hover(At(60, 60));
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(20, 20));
  ASSERT_EQ(L.ObjectsCount(), 1);
  const int h = L.GetObjFromIndex(0);
  // After two presses the angle is already in the layer, but NewObject waits for the third press.
  EXPECT_EQ(made, -1);
  Hover(At(20, 90));
  EXPECT_EQ(L.ObjPolylinePoint(h, 2), (TIEPoint{20, 90}));  // the free arm follows
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(20, 100));
  // The owner saw 0 objects at the first press, before the view added the angle, and 1 at the
  // later two. The blue pen and the ID 7 it set on the template at that first press therefore
  // reach the angle.
  EXPECT_EQ(countsSeenByOwner, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(made, h);
  EXPECT_EQ(L.ObjKind(h), TIEVObjectKind::iekANGLE);
  EXPECT_EQ(L.ObjID(h), 7);
  EXPECT_EQ(L.ObjPenColor(h), IERGB(0, 0, 255));
  EXPECT_NEAR(L.GetAngleValue(h), 90.0, 1e-9);
  // The next press starts another angle; the first stays.
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(150, 100));
  EXPECT_EQ(L.ObjectsCount(), 2);
  // Cancelling ends the second angle in progress without removing it, which is why the next press
  // brings the count to 3.
  FView->CancelInteracts();
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(160, 100));
  EXPECT_EQ(L.ObjectsCount(), 3);  // cancelled: this press began a new one
}

TEST_F(ImageView, OwnerHandlersRunBeforeTheView) {
  const int h = AddMarker(50, 40, 3);
  FView->SetMouseInteractVt(miObjectSelect);
  std::vector<std::string> log;
  On(&TImageView::MouseDown, [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    log.push_back("down sel=" + std::to_string(FView->Layer().SelObjectsCount()));
    EXPECT_EQ(b, Qt::LeftButton);
    // x and y arrive in window coordinates, and converting them back must give the pixel that was
    // clicked.
    EXPECT_EQ(FView->XScr2Bmp(x), 50);
    EXPECT_EQ(FView->YScr2Bmp(y), 40);
  });
  On(&TImageView::SelectObject, [&] { log.push_back("select"); });
  On(&TImageView::MouseUp,
     [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("up"); });
  On(&TImageView::ObjectClick, [&](int) { log.push_back("click"); });
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(50, 40));
  // The owner's MouseDown ran before the view selected anything (sel=0). SelectObject came within
  // the press, and ObjectClick only after MouseUp.
  EXPECT_EQ(log, (std::vector<std::string>{"down sel=0", "select", "up", "click"}));
  // The owner can switch interactions off before the view acts on the press.
  FView->Layer().UnSelAllObjects();
  On(&TImageView::MouseDown,
     [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { FView->SetMouseInteractVt(0); });
  // Interactions were switched off inside the owner's MouseDown handler, so the view no longer
  // selects on that same press.
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(50, 40));
  EXPECT_FALSE(FView->Layer().IsSelObject(h));
}

TEST_F(ImageView, SeveralWindowsListenSideBySide) {
  const int h = AddMarker(50, 40, 3);
  FView->SetMouseInteractVt(miObjectSelect);
  int first = 0, second = 0;
  // Connected directly rather than through On, so both receivers stay. The + 1 keeps handle 0
  // distinct from the unset value.
  QObject::connect(FView.get(), &TImageView::ObjectClick, [&](int o) { first = o + 1; });
  QObject::connect(FView.get(), &TImageView::ObjectClick, [&](int o) { second = o + 1; });
  QTest::mouseClick(Port(), Qt::LeftButton, {}, At(50, 40));
  EXPECT_EQ(first, h + 1);
  EXPECT_EQ(second, h + 1);
}

TEST_F(ImageView, DoubleClickReachesTheOwner) {
  const int h = AddMarker(50, 40, 3);
  int dbl = -1;
  On(&TImageView::ObjectDblClick, [&](int o) { dbl = o; });
  // No interaction mode is set in this test, yet the double click is still reported with the
  // object's handle.
  QTest::mouseDClick(Port(), Qt::LeftButton, {}, At(50, 40));
  EXPECT_EQ(dbl, h);
}

TEST_F(ImageView, RectangularSelection) {
  FView->SetMouseInteract(miSelect);
  FView->SetSelectionOptions(iesoAnimated | iesoMoveable);
  int changes = 0;
  On(&TImageView::SelectionChange, [&] { ++changes; });
  QTest::mousePress(Port(), Qt::LeftButton, {}, At(20, 30));
  DragTo(At(70, 60));
  DragTo(At(120, 80));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(120, 80));
  ASSERT_TRUE(FView->Selected());
  EXPECT_EQ(FView->SelX1(), 20);
  EXPECT_EQ(FView->SelY1(), 30);
  EXPECT_EQ(FView->SelX2(), 120);
  EXPECT_EQ(FView->SelY2(), 80);
  // The whole drag gives one SelectionChange, not one per move.
  EXPECT_EQ(changes, 1);
  // Moveable: a drag inside moves it.
  QTest::mousePress(Port(), Qt::LeftButton, {}, At(50, 50));
  DragTo(At(60, 55));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(60, 55));
  // The drag of (10, 5) inside the selection moves both corners: x1 goes from 20 to 30 and y2 from
  // 80 to 85.
  EXPECT_EQ(FView->SelX1(), 30);
  EXPECT_EQ(FView->SelY2(), 85);
  FView->Deselect();
  EXPECT_FALSE(FView->Selected());
  // Beyond the image the selection is clipped to it.
  QTest::mousePress(Port(), Qt::LeftButton, {}, At(180, 140));
  DragTo(At(260, 200));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(260, 200));
  // Dragging to (260, 200) on a 200 x 150 bitmap stops at x2 = 200 and y2 = 150, so the second
  // corner is exclusive.
  EXPECT_EQ(FView->SelX2(), 200);
  EXPECT_EQ(FView->SelY2(), 150);
}

TEST_F(ImageView, WheelZoomRaisesTheEventFirst) {
  FView->SetMouseWheelAction(TIEMouseWheelAction::iemwZoom);
  std::vector<double> seen;
  double zoomWhenRaised = 0;
  On(&TImageView::ZoomIn, [&](double& z) {
    seen.push_back(z);
    zoomWhenRaised = FView->Zoom();
  });
  // ZoomOut values are stored negated to tell the two signals apart in one vector.
  On(&TImageView::ZoomOut, [&](double& z) { seen.push_back(-z); });
  const QPoint p = At(100, 75);
  // A delta of 120 is one notch of a standard wheel; one notch up proposes 110 from a zoom of 100.
  QWheelEvent up(p, Port()->mapToGlobal(p), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(Port(), &up);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0], 110.0, 1e-9);
  EXPECT_DOUBLE_EQ(zoomWhenRaised, 100.0);  // not yet applied when raised
  EXPECT_NEAR(FView->Zoom(), 110.0, 1e-9);
  QWheelEvent down(p, Port()->mapToGlobal(p), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(Port(), &down);
  EXPECT_NEAR(seen[1], -100.0, 1e-9);
  EXPECT_NEAR(FView->Zoom(), 100.0, 1e-9);
  // The owner may change the new zoom.
  On(&TImageView::ZoomIn, [](double& z) { z = 300; });
  // The zoom is passed by reference, and the view applies whatever value the handler leaves.
  QApplication::sendEvent(Port(), &up);
  EXPECT_DOUBLE_EQ(FView->Zoom(), 300.0);
}

TEST_F(ImageView, WheelScrollsWhenSetTo) {
  // At 400 % the 200 x 150 bitmap is 800 x 600 on screen, larger than the viewport, so there is
  // room to scroll.
  FView->SetZoom(400);
  FView->SetMouseWheelAction(TIEMouseWheelAction::iemwVScroll);
  const int y0 = FView->ViewY();
  const QPoint p(50, 50);
  QWheelEvent down(p, Port()->mapToGlobal(p), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(Port(), &down);
  // One notch down scrolls 60 pixels, keeps the zoom and moves the scroll bar with the view.
  EXPECT_EQ(FView->ViewY(), y0 + 60);
  EXPECT_DOUBLE_EQ(FView->Zoom(), 400);
  EXPECT_EQ(FView->verticalScrollBar()->value(), FView->ViewY());
}

TEST_F(ImageView, MappingFollowsZoomAndScroll) {
  FView->SetZoom(300);
  FView->SetViewXY(90, 60);
  // At 300 % with the view scrolled to (90, 60): x = (30 + 90) / 3 = 40 and y = (30 + 60) / 3 =
  // 30.
  EXPECT_EQ(FView->XScr2Bmp(30), 40);
  EXPECT_EQ(FView->YScr2Bmp(30), 30);
  // OffsetX is where the image starts in the window; 10 window pixels past it at 50 % are 10 / 0.5
  // = 20 bitmap pixels.
  FView->SetZoom(50);
  // 100 x 75 pixels on screen: centred in the window.
  EXPECT_EQ(FView->XScr2Bmp(int(FView->Maths().OffsetX()) + 10), 20);
}

TEST_F(ImageView, EmptyViewShowsAChessboard) {
  FView->Clear();
  EXPECT_TRUE(FView->IsEmpty());
  QImage shot(64, 64, QImage::Format_RGB32);
  QPainter p(&shot);
  FView->PaintView(p, QRect(0, 0, 64, 64));
  p.end();
  // (2, 2) and (10, 2) differ while (2, 2) and (10, 10) match, so neighbouring squares alternate
  // both across and down.
  EXPECT_NE(shot.pixel(2, 2), shot.pixel(10, 2));
  EXPECT_EQ(shot.pixel(2, 2), shot.pixel(10, 10));
}

TEST_F(ImageView, PaintsTheImageAtEveryZoom) {
  TIEBitmap& b = FView->IEBitmap();
  b.Allocate(400, 400, TIEPixelFormat::ie8g);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) b.WritableScanLine(y)[x] = x < 200 ? 40 : 220;
  FView->ImageChanged();
  // At 5 % the 400 x 400 bitmap is 20 x 20 on screen and at 400 % it is 1600 x 1600, so both
  // reduced and enlarged painting are exercised. The dark left half must read 40 and the light
  // right half 220.
  for (double zoom : {5.0, 25.0, 100.0, 400.0}) {
    FView->SetZoom(zoom);
    FView->SetViewXY(0, 0);
    QImage shot(FView->viewport()->size(), QImage::Format_RGB32);
    QPainter p(&shot);
    FView->PaintView(p, shot.rect());
    p.end();
    const QPoint left = At(20, 20), right = At(380, 20);
    EXPECT_EQ(qGray(shot.pixel(left)), 40) << zoom;
    // At high zoom (380, 20) lies beyond the viewport and is skipped.
    if (shot.rect().contains(right)) {
      EXPECT_EQ(qGray(shot.pixel(right)), 220) << zoom;
    }
  }
  // A paint stroke reaches the cached reduced copy too.
  FView->SetZoom(25);
  QImage before(FView->viewport()->size(), QImage::Format_RGB32);
  {
    QPainter p(&before);
    FView->PaintView(p, before.rect());
  }
  // The paint at 25 % just above has already drawn from the reduced copy. The stroke made now must
  // show in the next paint, so that copy has to follow changes to the bitmap.
  FView->Proc().PaintPenMarker(20, 20, 9, IERGB(255, 0, 0));
  QImage after(FView->viewport()->size(), QImage::Format_RGB32);
  {
    QPainter p(&after);
    FView->PaintView(p, after.rect());
  }
  EXPECT_GT(qRed(after.pixel(At(20, 20))), 150);
  EXPECT_LT(qGreen(after.pixel(At(20, 20))), 60);
}

TEST_F(ImageView, CopyObjectsToBackDrawsIntoTheBitmap) {
  const int h = AddMarker(50, 40, 4);
  FView->Layer().SetObjBrushStyle(h, TIEBrushStyle::bsSolid);
  FView->Layer().SetObjBrushColor(h, IERGB(255, 0, 0));
  FView->Layer().SetObjPenColor(h, IERGB(255, 0, 0));
  // The undo point is saved before drawing, so Undo removes the drawn ellipse.
  FView->Proc().SaveUndo();
  FView->CopyObjectsToBack();
  EXPECT_EQ(FView->IEBitmap().PixelRGB(50, 40), (TIERGB{255, 0, 0}));
  // (70, 40) lies outside the ellipse of radius 4 and stays black.
  EXPECT_EQ(FView->IEBitmap().PixelRGB(70, 40), (TIERGB{0, 0, 0}));
  ASSERT_TRUE(FView->Proc().Undo());
  EXPECT_EQ(FView->IEBitmap().PixelRGB(50, 40), (TIERGB{0, 0, 0}));
}

TEST_F(ImageView, GripsResizeSizeableObjects) {
  const int h = AddMarker(50, 40, 3);  // box (47, 37) - (54, 44)
  FView->SetMouseInteractVt(miObjectSelect);
  FView->SetObjGripSize(6);
  FView->Layer().AddSelObject(h);
  int grip = -9;
  On(&TImageView::ObjectMoveResize, [&](int, int g, int, int) { grip = g; });
  // The top-right grip.
  const QPoint corner(int(FView->Maths().XBmp2ScrF(54)), int(FView->Maths().YBmp2ScrF(37)));
  // The top-right grip at bitmap (54, 37) reports grip index 1. Dragging it 10 window pixels right
  // at the starting zoom of 100 widens the box from 7 to 17, while the left edge stays at 47.
  QTest::mousePress(Port(), Qt::LeftButton, {}, corner);
  DragTo(corner + QPoint(10, 0));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, corner + QPoint(10, 0));
  EXPECT_EQ(grip, 1);
  EXPECT_EQ(FView->Layer().ObjWidth(h), 17);
  EXPECT_EQ(FView->Layer().ObjLeft(h), 47);
}

}  // namespace

namespace {

TEST_F(ImageView, CopyToClipboardWithAndWithoutObjects) {
  FView->IEBitmap().SetPixelRGB(5, 5, {0, 255, 0});
  const int h = AddMarker(50, 40, 4);
  FView->Layer().SetObjBrushStyle(h, TIEBrushStyle::bsSolid);
  FView->Layer().SetObjBrushColor(h, IERGB(255, 0, 0));
  // With no argument the copy holds the bitmap alone, so the ellipse's pixel stays black; passing
  // true draws the objects into the copy.
  FView->CopyToClipboard();
  QImage got = QGuiApplication::clipboard()->image();
  ASSERT_EQ(got.size(), QSize(200, 150));
  EXPECT_EQ(got.pixel(5, 5), qRgb(0, 255, 0));
  EXPECT_EQ(got.pixel(50, 40), qRgb(0, 0, 0));
  FView->CopyToClipboard(true);
  got = QGuiApplication::clipboard()->image();
  EXPECT_EQ(got.pixel(50, 40), qRgb(255, 0, 0));
  // The image on screen keeps no trace of the objects.
  EXPECT_EQ(FView->IEBitmap().PixelRGB(50, 40), (TIERGB{0, 0, 0}));
}

TEST_F(ImageView, GripSizeZeroHidesGripsAndTheirResizing) {
  const int h = AddMarker(50, 40, 3);
  FView->SetMouseInteractVt(miObjectSelect);
  // Size 0 turns grips off, so a press on the corner grabs no grip and the drag can at most move
  // the object.
  FView->SetObjGripSize(0);
  FView->Layer().AddSelObject(h);
  const QPoint corner(int(FView->Maths().XBmp2ScrF(54)), int(FView->Maths().YBmp2ScrF(37)));
  QTest::mousePress(Port(), Qt::LeftButton, {}, corner);
  DragTo(corner + QPoint(10, 0));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, corner + QPoint(10, 0));
  EXPECT_EQ(FView->Layer().ObjWidth(h), 7);  // moved or untouched, never resized
}

TEST_F(ImageView, SizeableSelectionCornerDrag) {
  FView->SetMouseInteract(miSelect);
  FView->SetSelectionOptions(iesoSizeable);
  FView->Select(20, 30, 120, 80);
  const QPoint br(int(FView->Maths().XBmp2ScrF(120)), int(FView->Maths().YBmp2ScrF(80)));
  // Dragging the bottom-right corner by (10, 5) window pixels moves only that corner: x2 goes from
  // 120 to 130 and y2 from 80 to 85.
  QTest::mousePress(Port(), Qt::LeftButton, {}, br);
  DragTo(br + QPoint(10, 5));
  QTest::mouseRelease(Port(), Qt::LeftButton, {}, br + QPoint(10, 5));
  EXPECT_EQ(FView->SelX1(), 20);
  EXPECT_EQ(FView->SelX2(), 130);
  EXPECT_EQ(FView->SelY2(), 85);
}

}  // namespace

namespace {

// Zoomed far out, a landmark is still a visible disc with a readable number beside it; what
// is drawn into the bitmap keeps its true size.
TEST_F(ImageView, MarkersAndLabelsKeepAReadableSizeWhenZoomedOut) {
  // At 25 % the 1000 x 800 bitmap becomes 250 x 200 on screen.
  TIEBitmap& b = FView->IEBitmap();
  b.Allocate(1000, 800, TIEPixelFormat::ie24RGB);
  FView->ImageChanged();
  const int m = AddMarker(100, 100, 1);  // 3 bitmap pixels across
  TVectorLayer& L = FView->Layer();
  L.SetObjBrushStyle(m, TIEBrushStyle::bsSolid);
  L.SetObjBrushColor(m, IERGB(255, 0, 0));
  L.SetObjPenColor(m, IERGB(255, 0, 0));
  L.SetObjKind(-1, TIEVObjectKind::iekTEXT);
  L.SetObjRect(-1, {300, 300, 330, 310});
  L.SetObjText(-1, "17");
  // Font height 8 at 25 % would be 2 window pixels; the text is sought in a band kMinTextPixels +
  // 4 high instead.
  L.SetObjFontHeight(-1, 8);
  L.SetObjTextAutoSize(-1, true);
  L.SetObjPenColor(-1, IERGB(0, 255, 0));
  L.AddNewObject(2);
  FView->SetZoom(25);
  FView->SetViewXY(0, 0);
  QImage shot(FView->viewport()->size(), QImage::Format_RGB32);
  {
    QPainter p(&shot);
    FView->PaintView(p, shot.rect());
  }
  // Counts the pixels of r that match pred, skipping any that fall outside the image.
  const auto count = [&shot](auto pred, QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (shot.rect().contains(x, y) && pred(shot.pixel(x, y))) ++n;
    return n;
  };
  const QPoint c = At(100, 100);
  int across = 0;
  for (int x = c.x() - 10; x <= c.x() + 10; ++x)
    if (qRed(shot.pixel(x, c.y())) > 200 && qGreen(shot.pixel(x, c.y())) < 60) ++across;
  // At 25 % the 3-pixel disc would span under one window pixel; requiring kMinMarkerPixels - 1 red
  // pixels across leaves one pixel for rounding.
  EXPECT_GE(across, int(TImageView::kMinMarkerPixels) - 1);
  const QPoint t = At(300, 300);
  EXPECT_GT(count([](QRgb v) { return qGreen(v) > 150 && qRed(v) < 100; },
                  QRect(t.x(), t.y(), 30, int(TImageView::kMinTextPixels) + 4)),
            5);
  FView->CopyObjectsToBack();
  EXPECT_EQ(b.PixelRGB(100, 100), (TIERGB{255, 0, 0}));
  // Drawn into the bitmap, the disc covers x 99..101 at its true size, so x 104 stays black.
  EXPECT_EQ(b.PixelRGB(104, 100), (TIERGB{0, 0, 0}));
}

}  // namespace
