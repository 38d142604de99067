// Saving, copying and printing the image and the screen through the real window.

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <opencv2/imgcodecs.hpp>
#include <set>

#include "imaging/ImageFiles.h"
#include "workspace/DigitizeFixture.h"

namespace {

class ImageCommands : public TDigitizeFixture {
 protected:
  // Every ImageCommands test that uses the examples starts from copies of them on the first
  // specimen, whose image is 400 pixels wide.
  void OpenExamples() {
    Open(CopyExamples());
    ASSERT_EQ(CurrentSpecimen, 1);
    ASSERT_EQ(View().IEBitmap().Width(), 400);
  }
  // Every extension of the save dialog's filter (without "All graphics").
  static std::vector<std::string> FilterExtensions(bool withMetafiles) {
    // The filter has the form "description|patterns|description|patterns...". The patterns between
    // the first and second '|' are taken and split on "*." and ';'. For
    // "All|*.png;*.jpg|PNG|*.png" that gives png and jpg. The last pattern has no ';', and npos as
    // the length takes the rest of the string.
    const std::string f = ImageSaveDialogFilter(withMetafiles);
    std::vector<std::string> exts;
    std::size_t at = f.find('|');
    const std::string all = f.substr(at + 1, f.find('|', at + 1) - at - 1);
    std::size_t p = 0;
    while ((p = all.find("*.", p)) != std::string::npos) {
      const std::size_t end = all.find(';', p);
      exts.push_back(all.substr(p + 2, end == std::string::npos ? end : end - p - 2));
      p += 2;
    }
    return exts;
  }
  // Bitmap pixels of the specimen's landmark i (1-based).
  QPoint LandmarkPixel(int i) {
    const Tcoords c = specimen(1).GetXY(static_cast<std::uint32_t>(i));
    // Landmark y counts upward from the bottom, so the bitmap row is ImageHeight minus y.
    return {static_cast<int>(c.x), ImageHeight - static_cast<int>(c.y)};
  }
  static bool Reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
};

// An independent reader: OpenCV for JPEG 2000, Qt for the rest (none here reads PCX).
QImage ReadIndependently(const std::string& path, const std::string& ext) {
  if (ext == "jp2" || ext == "j2k" || ext == "jpc" || ext == "j2c") {
    // JPEG 2000 is read as grey by OpenCV. It is then copied row by row because the QImage scan
    // lines may be padded wider than the Mat rows.
    const cv::Mat m = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (m.empty()) return {};
    QImage img(m.cols, m.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < m.rows; ++y)
      std::memcpy(img.scanLine(y), m.ptr(y), static_cast<std::size_t>(m.cols));
    return img;
  }
  // The Targa family goes by several extensions. These files are read with the format named
  // explicitly and content detection off; every other file is identified from its content.
  const bool targa = ext == "tga" || ext == "targa" || ext == "vda" || ext == "icb" ||
                     ext == "vst" || ext == "pix";
  QImageReader r(QString::fromStdString(path), targa ? "tga" : QByteArray());
  r.setDecideFormatFromContent(!targa);
  return r.read();
}

// Every extension offered in the save dialog goes through the real menu handler. Unwritable ones
// must show the refusal and leave no file. Written ones must reload at the same size through the
// program's own loader and, where possible, through an independent reader.
TEST_F(ImageCommands, EveryWritableExtensionReadsBackWithTheSameSize) {
  OpenExamples();
  const TIEBitmap& shown = View().IEBitmap();
  const std::vector<std::string> exts = FilterExtensions(false);
  ASSERT_GT(exts.size(), 30u);
  int written = 0;
  for (const std::string& ext : exts) {
    SCOPED_TRACE(ext);
    const std::string path = File("out." + ext);
    // The dialog log is cleared on each pass, so the refusal check sees only this extension's
    // messages.
    FDialogs->Clear();
    FDialogs->QueueFile(path);
    W->SaveimageMenuClick();
    if (!CanWriteImageExtension(ext)) {
      EXPECT_TRUE(FDialogs->Shown("Unsupported output file type (." + ext + ")"));
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    ++written;
    ASSERT_TRUE(std::filesystem::exists(path));
    TIEBitmap back;
    std::string error;
    ASSERT_TRUE(LoadImageFile(path, back, error)) << error;
    EXPECT_EQ(back.Width(), shown.Width());
    EXPECT_EQ(back.Height(), shown.Height());
    // These formats lose detail (JPEG compression or one-bit depth), so pixel values are compared
    // only for the remaining formats.
    const bool lossy = ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "wbmp" ||
                       ext == "pbm" || ext == "jp2" || ext == "j2k" || ext == "jpc" || ext == "j2c";
    if (!lossy) {
      EXPECT_EQ(back.PixelRGB(200, 150), shown.PixelRGB(200, 150));
      EXPECT_EQ(back.PixelRGB(5, 5), shown.PixelRGB(5, 5));
    }
    // Nothing here reads PCX, nor grey Targa files (Qt reads colour ones; checked below).
    if (ext == "pcx" || ext == "tga" || ext == "targa" || ext == "vda" || ext == "icb" ||
        ext == "vst" || ext == "pix")
      continue;
    const QImage other = ReadIndependently(path, ext);
    ASSERT_FALSE(other.isNull());
    EXPECT_EQ(other.width(), shown.Width());
    EXPECT_EQ(other.height(), shown.Height());
    if (!lossy) {
      for (const QPoint p : {QPoint(200, 150), QPoint(5, 5), QPoint(310, 140)})
        EXPECT_EQ(qGray(other.pixel(p)), shown.PixelRGB(p.x(), p.y()).r);
    }
  }
  // The count pins exactly how many offered types are writable. A writer that is gained or lost
  // changes it.
  EXPECT_EQ(written, 26);
  // Grey Targa files are not read back by Qt, so a colour copy with one red-dominant pixel at (7,
  // 9) is saved in each Targa extension and checked there.
  TIEBitmap colour = shown;
  colour.ConvertTo(TIEPixelFormat::ie24RGB);
  colour.SetPixelRGB(7, 9, {200, 30, 40});
  std::string error;
  for (const char* ext : {"tga", "targa", "vda", "icb", "vst", "pix"}) {
    const std::string path = File(std::string("colour.") + ext);
    ASSERT_TRUE(SaveImageFile(path, colour, error)) << error;
    const QImage other = ReadIndependently(path, ext);
    ASSERT_EQ(other.size(), QSize(400, 300)) << ext;
    EXPECT_EQ(other.pixel(7, 9), qRgb(200, 30, 40)) << ext;
  }
  // The last file dialog was the image save. Its filter must not offer metafiles, which belong
  // only to the screen save.
  EXPECT_EQ(FDialogs->LastFileOptions().Title, "Save image file");
  EXPECT_EQ(FDialogs->LastFileOptions().Filter.find("*.emf"), std::string::npos);
  // Every family is offered, those we cannot write included (they are refused when chosen).
  for (const char* entry :
       {"Raw camera formats (*.dng;*.cr2;*.crw;*.dcr;*.mrw;*.nef)", "Video for Windows (*.avi)",
        "JPEG Bitmap (*.jpg;*.jpeg;*.jpe)", "TIFF Bitmap (*.tif;*.tiff;*.fax;*.g3n;*.g3f)"})
    EXPECT_NE(FDialogs->LastFileOptions().Filter.find(entry), std::string::npos) << entry;
}

TEST_F(ImageCommands, JpegQualityEightyIsInTheFile) {
  OpenExamples();
  FDialogs->QueueFile(File("q.jpg"));
  W->SaveimageMenuClick();
  std::ifstream in(File("q.jpg"), std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), {});
  // 0xFFDB marks the quantisation table. After the two marker bytes come two length bytes and one
  // precision/table byte, so the entries start at offset 5.
  const std::size_t dqt = b.find("\xFF\xDB");
  ASSERT_NE(dqt, std::string::npos);
  // The first luminance entries in zig-zag order: 16, 11, 12 scaled by (200 - 2 * 80) %.
  const auto q = [&](int k) { return static_cast<unsigned char>(b[dqt + 5 + k]); };
  // Quality 80 scales the base table by 200 - 160 = 40 %, rounded. For example, 16 * 40 + 50 =
  // 690, and 690 / 100 = 6; likewise 11 gives 4 and 12 gives 5.
  EXPECT_EQ(q(0), (16 * 40 + 50) / 100);
  EXPECT_EQ(q(1), (11 * 40 + 50) / 100);
  EXPECT_EQ(q(2), (12 * 40 + 50) / 100);
}

TEST_F(ImageCommands, UnsupportedTypesWriteNothing) {
  OpenExamples();
  // The upper-case ".NEF" must be refused like ".nef", and ".fax" is refused even though it is
  // listed under TIFF.
  for (const char* ext : {".nef", ".NEF", ".avi", ".xyz", ".fax"}) {
    const std::string path = File(std::string("x") + ext);
    FDialogs->QueueFile(path);
    W->SaveimageMenuClick();
    EXPECT_TRUE(FDialogs->Shown(std::string("Unsupported output file type (") + ext + ")"));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // The screen's metafile entries are refused the same way.
  for (const char* ext : {".emf", ".wmf"}) {
    const std::string path = File(std::string("s") + ext);
    FDialogs->QueueFile(path);
    W->SaveScreenAsMenuClick();
    EXPECT_TRUE(FDialogs->Shown(std::string("Unsupported output file type (") + ext + ")"));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // The metafile entries are still offered in the screen filter even though choosing them is
  // refused.
  EXPECT_NE(FDialogs->LastFileOptions().Filter.find("Enhanced Windows Metafile (*.emf)"),
            std::string::npos);
}

TEST_F(ImageCommands, SaveScreenDrawsTheMarkersAndLeavesTheViewAlone) {
  OpenExamples();
  const TIEBitmap before = View().IEBitmap();
  // The undo count and the image file name are recorded, so saving the screen can be shown to add
  // no undo step and leave the specimen's image unchanged.
  const int undo = View().Proc().UndoCount();
  const std::string imageName = ImageFileName;
  FDialogs->QueueFile(File("screen.png"));
  W->SaveScreenAsMenuClick();
  QImage shot(QString::fromStdString(File("screen.png")));
  ASSERT_FALSE(shot.isNull());
  ASSERT_EQ(shot.size(), QSize(400, 300));
  // Each drawn landmark pixel must be red on the shot while the underlying image is grey there.
  // That proves the red comes from the markers, not the photo.
  for (int i = 1; i <= 3; ++i) {  // the fourth is missing
    const QPoint p = LandmarkPixel(i);
    EXPECT_TRUE(Reddish(shot.pixel(p))) << i << " " << std::hex << shot.pixel(p);
    const TIERGB was = before.PixelRGB(p.x(), p.y());
    EXPECT_TRUE(was.r == was.g && was.g == was.b);  // the image itself is grey there
  }
  EXPECT_TRUE(SamePixels(View().IEBitmap(), before));
  EXPECT_EQ(View().Proc().UndoCount(), undo);
  // The specimen keeps its own image.
  EXPECT_EQ(ImageFileName, imageName);
  // The folder of the saved screen becomes the remembered Directory.
  EXPECT_EQ(Directory, ExtractFilePath(File("screen.png")));
}

TEST_F(ImageCommands, CopyScreenPutsTheMarkersOnTheClipboard) {
  OpenExamples();
  W->CopyScreenMenuClick();
  // Copying the screen puts the markers on the clipboard, while copying the image gives the plain
  // pixels.
  const QImage clip = QGuiApplication::clipboard()->image();
  ASSERT_EQ(clip.size(), QSize(400, 300));
  EXPECT_TRUE(Reddish(clip.pixel(LandmarkPixel(1))));
  W->CopyimageMenuClick();
  const QImage plain = QGuiApplication::clipboard()->image();
  ASSERT_EQ(plain.size(), QSize(400, 300));
  EXPECT_FALSE(Reddish(plain.pixel(LandmarkPixel(1))));
}

// Red pixels in the first page of a PDF rendered by pdftoppm.
int RedPixelsInPdf(const std::string& pdf, const std::string& stem) {
  // A missing pdftoppm fails the test and returns -1, which also fails the comparison that
  // follows.
  const QString tool = QStandardPaths::findExecutable("pdftoppm");
  EXPECT_FALSE(tool.isEmpty()) << "pdftoppm (poppler-utils) is needed";
  if (tool.isEmpty()) return -1;
  QProcess p;
  // The first page is rendered at 60 dpi into a single PNG named after the stem. Strong red pixels
  // are counted there.
  p.start(tool, {"-r", "60", "-png", "-singlefile", QString::fromStdString(pdf),
                 QString::fromStdString(stem)});
  EXPECT_TRUE(p.waitForFinished(60000));
  const QImage page(QString::fromStdString(stem + ".png"));
  EXPECT_FALSE(page.isNull());
  int red = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb c = page.pixel(x, y);
      if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90) ++red;
    }
  return red;
}

TEST_F(ImageCommands, PrintScreenToPdfShowsTheMarkers) {
  OpenExamples();
  const TIEBitmap before = View().IEBitmap();
  FDialogs->QueuePrintTo(File("screen.pdf"));
  W->PrintScreenMenuClick();
  ASSERT_EQ(FDialogs->Records().back().Kind, "printpreview");
  EXPECT_EQ(FDialogs->Records().back().Caption, "Print screen");
  // The screen print must contain marker red, and the view's bitmap is left as it was.
  EXPECT_GT(RedPixelsInPdf(File("screen.pdf"), File("screen")), 10);
  EXPECT_TRUE(SamePixels(View().IEBitmap(), before));
  FDialogs->QueuePrintTo(File("image.pdf"));
  W->PrintimageMenuClick();
  EXPECT_EQ(FDialogs->Records().back().Caption, "Print image");
  // The plain image print carries no markers, so it has no red.
  EXPECT_EQ(RedPixelsInPdf(File("image.pdf"), File("image")), 0);
  // Cancel prints nothing.
  FDialogs->QueueCancel();
  W->PrintimageMenuClick();
  // The cancel answer was consumed, so the print dialog was really shown before nothing was
  // printed.
  EXPECT_EQ(FDialogs->Pending(), 0u);
}

TEST_F(ImageCommands, ImageCommandsWithoutAnImageSayWhy) {
  // No file is opened in this test, so each image command finds an empty view and must warn
  // instead of acting.
  for (auto handler : {&TMorvexF::SaveimageMenuClick, &TMorvexF::CopyimageMenuClick,
                       &TMorvexF::CopyScreenMenuClick, &TMorvexF::PrintimageMenuClick,
                       &TMorvexF::PrintScreenMenuClick}) {
    FDialogs->Clear();
    (W.get()->*handler)();
    EXPECT_TRUE(FDialogs->Shown("There is no image on screen"));
  }
  EXPECT_EQ(FDialogs->Records().back().Caption, "Morvex Warning");
}

TEST_F(ImageCommands, MenuItemsAreNamedAndInTheirMenus) {
  for (QAction* a : {W->SaveimageMenu, W->SaveScreenAsMenu, W->PrintimageMenu, W->PrintScreenMenu,
                     W->CopyimageMenu, W->CopyScreenMenu}) {
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->text().isEmpty());
    EXPECT_TRUE(a->isEnabled());
  }
  EXPECT_EQ(W->SaveimageMenu->text(), "Save &image as...");
  EXPECT_EQ(W->SaveScreenAsMenu->text(), "Save screen as ...");
}

}  // namespace

namespace {

// The threshold preview is made from the unconverted image every time, and nothing that
// writes or edits the image ever sees it.
class ThresholdPreview : public ImageCommands {
 protected:
  // Counts the distinct red values. A one-bit threshold image gives 2, while the grey photo gives
  // more.
  static int Tones(const TIEBitmap& b) {
    std::set<int> seen;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) seen.insert(b.PixelRGB(x, y).r);
    return static_cast<int>(seen.size());
  }
};

TEST_F(ThresholdPreview, ViewTwiceThenRestoreGivesBackTheImageOfBefore) {
  OpenExamples();
  const TIEBitmap before = View().IEBitmap();
  W->ViewThresholdImage(100);
  EXPECT_TRUE(ThresholdShown);
  // The preview replaces the shown bitmap with a one-bit image but adds no undo step and does not
  // set ImageChanged.
  EXPECT_EQ(View().IEBitmap().PixelFormat(), TIEPixelFormat::ie1g);
  EXPECT_EQ(Tones(View().IEBitmap()), 2);
  // A second threshold is taken from the original, not from the two tones.
  W->ViewThresholdImage(200);
  TIEBitmap expected = before;
  // The second threshold must equal a threshold of the original at 200. A threshold of the first
  // preview would give a different picture.
  TImageProcessor(expected).ConvertToBWThreshold(200);
  EXPECT_TRUE(SamePixels(View().IEBitmap(), expected));
  EXPECT_EQ(View().Proc().UndoCount(), 0);
  EXPECT_FALSE(ImageChanged);
  EXPECT_TRUE(W->RestoreThresholdImage());
  EXPECT_FALSE(ThresholdShown);
  EXPECT_TRUE(SamePixels(View().IEBitmap(), before));
  // Restoring twice returns false the second time, since no preview is left to undo.
  EXPECT_FALSE(W->RestoreThresholdImage());
}

TEST_F(ThresholdPreview, SavingTheImageWritesTheRealImage) {
  OpenExamples();
  const TIEBitmap before = View().IEBitmap();
  W->ViewThresholdImage(128);
  const std::string path = File("saved.png");
  FDialogs->QueueFile(path);
  W->SaveimageMenuClick();
  TIEBitmap back;
  std::string error;
  ASSERT_TRUE(LoadImageFile(path, back, error)) << error;
  // The file holds more than two tones, so the real image was written. Saving also drops the
  // preview on screen.
  EXPECT_GT(Tones(back), 2);
  EXPECT_FALSE(ThresholdShown);
  EXPECT_TRUE(SamePixels(View().IEBitmap(), before));
}

TEST_F(ThresholdPreview, TheNextSpecimenDropsThePreview) {
  OpenExamples();
  W->ViewThresholdImage(128);
  W->RightSBClick();
  EXPECT_FALSE(ThresholdShown);
  // Moving to the next specimen shows its real image, and no restore is pending afterwards.
  EXPECT_GT(Tones(View().IEBitmap()), 2);
  EXPECT_FALSE(W->RestoreThresholdImage());
}

}  // namespace

namespace {

// A photo is decoded once on its way to the screen, whether opened itself or from a data set.
TEST_F(ImageCommands, OpeningDecodesEachImageOnce) {
  const std::string dir = CopyExamples();
  // The decode counter is global, so differences are taken. Opening a PNG directly and opening the
  // data set (which loads the first specimen's image) must each decode exactly once.
  unsigned long before = ImageDecodeCount();
  Open(File("specimen2.png"));
  EXPECT_EQ(ImageDecodeCount() - before, 1u);
  EXPECT_EQ(View().IEBitmap().Width(), 400);
  before = ImageDecodeCount();
  Open(dir);
  EXPECT_EQ(ImageDecodeCount() - before, 1u);
  EXPECT_EQ(CurrentSpecimen, 1);
}

}  // namespace
