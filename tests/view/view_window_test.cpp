// Drives the viewer's real window on files in a scratch folder: the view's
// zoom, pan and half offset as painted, the tile of each method against
// tessmo-tile's, the worker's progress, Cancel and live remake, drag and
// drop, a file changed on disk, the figures, and the settings in a file the
// test owns.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <memory>
#include <tuple>

#include "../ui/fixtures.h"
#include "../ui/modal_answerer.h"
#include "controls/spin_edit.h"
#include "picture/picture_loader.h"
#include "tests/support/thread_names.h"
#include "view/detail/periodic_tile_image.h"
#include "view/tile_maker.h"
#include "view/tiled_view.h"
#include "view/view_window.h"

using tessmo::MemorySurface;
using tessmo::TiledView;
using tessmo::ViewWindow;

namespace {

// The longest a wait for a signal or condition may take, in milliseconds. Such waits return as
// soon as the thing comes, so a passing test doesn't spend this time; it only bounds how long a
// failing one hangs.
constexpr int kWaitMs = 30000;

// The picture pixel (x, y) of a pattern, as the view should paint it.
QRgb PatternRgb(const MemorySurface& picture, int x, int y) {
  // A TColor does not hold its parts in QRgb's order, so each part is taken out by name and put
  // together anew. qRgb sets alpha to 255, which is also what pixel() gives for the RGB32 image
  // that Grab returns, so the two compare with plain equality.
  const tessmo::TColor c = picture.Pixel(x, y);
  return qRgb(tessmo::RedOf(c), tessmo::GreenOf(c), tessmo::BlueOf(c));
}

// Turns the wheel over `target` by `angle`, in Qt's eighths of a degree: 120 is one notch of a
// common mouse, and a positive angle turns away from the user. The event is sent, not posted, so
// its effect is complete when this returns.
void Wheel(QWidget* target, QPointF at, int angle) {
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after every one, and once
// for each row where a slot of the same name ending in _data exists. Each run therefore starts
// with new folders, no stored settings and a window without a picture; nothing carries over but
// the application's names and settings format.
class ViewWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void zoomKeepsPixelUnderPointer_data();
  void zoomKeepsPixelUnderPointer();
  void zoomLimitsAndKeys();
  void dragAndScrollBarsPan();
  void halfOffsetPixels_data();
  void halfOffsetPixels();
  void reducedViewIsSmoothMagnifiedIsSquare();

  void tileEqualsTessmoTile_data();
  void tileEqualsTessmoTile();
  void showTileKeepsZoomAndPosition();
  void cancelKeepsPreviousTile_data();
  void cancelKeepsPreviousTile();
  void liveRemakeWaitsForTypingToStop();
  void liveRemakeNotForLargePictures();
  void liveRemakeCancelsTheRunGoingOn();
  void tileFaultShownAndWindowGoesOn();
  void progressReachesTheEndOnlyWithTheTile_data();
  void progressReachesTheEndOnlyWithTheTile();
  void lateCancelKeepsTheOldTile();
  void quitDuringATileEndsItsThreads();
  void largeTileInMemoryTakenAheadEqualsTessmoTile();

  void openFailureKeepsPicture();
  void openReadsOffTheInterfaceThread();
  void escapeCancelsAReadAndKeepsPictureAndTile();
  void secondOpenReplacesTheFirst();
  void largePictureShowsBeforeItsSeamFigures();
  void recentFileThatFailsIsDropped();
  void emptyWindowShowsNoZoom();
  void saveOffersTheSourceFormat_data();
  void saveOffersTheSourceFormat();
  void dropOpensFile();
  void changedFileReloaded();
  void saveAndCopyTile();
  void settingsKeptInTheirFile();
  void seamFiguresOfSourceAndTile();
  void transparentPictureTiledAndSaved_data();
  void transparentPictureTiledAndSaved();
  void saveRefusesUnknownExtension();

  void methodChoiceKeptInSettings();
  void coefficientOnlyForTheBlends();
  void tileOfEachMethodEqualsTessmoTile_data();
  void tileOfEachMethodEqualsTessmoTile();
  void liveRemakeForMethodAndAxis();
  void figuresOfAPeriodicTileWorkedByHand();

 private:
  QString PathOf(const QString& name) const { return dir_->filePath(name); }
  // Writes a pattern picture as a BMP file in the scratch folder and returns the same pixels, so
  // that a test can work out what the window must show without reading the file back.
  MemorySurface WritePattern(const QString& name, int width, int height);
  // Greys 0, step, 2 step, ... across, the same in every row.
  void WriteGreyRamp(const QString& name, int width, int height, int step);
  // Opens `path` through the real file dialog and returns once the picture is shown. Tests of the
  // reading itself call the window's OpenFile instead, which returns while the read is still going
  // on.
  void Open(const QString& path);
  void MakeTileAndWait();
  // Chooses `word` in the toolbar's box of that name, as a click on it does.
  void Choose(const char* box_name, const char* word);
  // The path QSettings builds for the user's INI settings: the folder given to setPath, the
  // organization's name, then the application's name with .ini. It has to agree with the names set
  // in initTestCase.
  QString SettingsFile() const { return settings_dir_->filePath(QStringLiteral("Tessmo/tessmo-view.ini")); }
  // Looks an action up by its object name. An unknown name gives null, and the callers use the
  // result unchecked, so a renamed action in the window needs its name changed here too.
  QAction* Action(const char* name) const { return window_->findChild<QAction*>(QLatin1String(name)); }
  // The viewport as painted now, without scroll bars or frame, so that view coordinates are also
  // the image's pixel coordinates at a device pixel ratio of 1.
  QImage Grab() const { return window_->View()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  void NewWindow();
  void Activate();
  // Waits, taking no events, until no thread has that name.
  static bool ThreadEnds(const char* name);

  // Members are destroyed from the last to the first, so the window goes before the answerer that
  // meets its dialogs, and both before the folders their files are in.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QTemporaryDir> settings_dir_;
  std::unique_ptr<ModalAnswerer> answerer_;
  std::unique_ptr<ViewWindow> window_;
};

// These names and the format are used by every QSettings made without arguments, so they are set
// once, before the first window exists. Without the INI format, the platform's own store could be
// used, which setPath for INI files does not redirect.
void ViewWindowTest::initTestCase() {
  QCoreApplication::setOrganizationName(QStringLiteral("Tessmo"));
  QCoreApplication::setApplicationName(QStringLiteral("tessmo-view"));
  QSettings::setDefaultFormat(QSettings::IniFormat);
}

// The order matters: setPath acts on settings objects made after it, so it comes before the
// window, and the answerer is in place before anything can open a dialog. Assigning the new
// folders removes those of the test before.
void ViewWindowTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  settings_dir_ = std::make_unique<QTemporaryDir>();
  // No test reads or writes the settings of the user who runs it.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir_->path());
  answerer_ = std::make_unique<ModalAnswerer>();
  NewWindow();
}

// Also stands for a second start of the program within one test. Such tests close and reset the
// old window first; otherwise make_unique would build the new one, reading the settings, while the
// old one still lived.
void ViewWindowTest::NewWindow() {
  window_ = std::make_unique<ViewWindow>();
  window_->show();
  // Active, so that its shortcuts take the keys the tests press.
  Activate();
}

// The window may already be gone when a check failed between its reset and the next NewWindow. It
// is closed before the answerer is asked, so that a dialog opened by closing counts too: each
// expected dialog must have come, and no other.
void ViewWindowTest::cleanup() {
  if (window_) window_->close();
  window_.reset();
  QVERIFY2(answerer_->AllAnswered(), "a dialog or box the test expected never came");
  QCOMPARE(answerer_->unexpected, 0);
  answerer_.reset();
}

// The sides are cast to 16 bits for the surface, so neither may exceed 32767. BMP stores the
// pixels without loss, which lets the tests compare exactly.
MemorySurface ViewWindowTest::WritePattern(const QString& name, int width, int height) {
  MemorySurface picture = PatternSurface(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  WriteBmpFixture(PathOf(name), picture);
  return picture;
}

// The brightest column is step * (width - 1), which must stay within 255: 3 columns in steps of 10
// end at 20, and 10 columns in steps of 3 end at 27.
void ViewWindowTest::WriteGreyRamp(const QString& name, int width, int height, int step) {
  MemorySurface ramp(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ramp.SetPixel(x, y, tessmo::MakeColor(step * x, step * x, step * x));
  WriteBmpFixture(PathOf(name), ramp);
}

// The answer is queued before the action is triggered, because the dialog runs inside trigger().
// The picture is handed over later, by the event loop, so PictureShown falls within the wait;
// QSignalSpy::wait counts just the signals that arrive after it begins.
void ViewWindowTest::Open(const QString& path) {
  QSignalSpy shown(window_.get(), &ViewWindow::PictureShown);
  answerer_->Expect(ModalAnswerer::TypeName(path));
  Action("open")->trigger();
  QVERIFY(shown.wait(kWaitMs));
  QCOMPARE(window_->FileName(), QFileInfo(path).absoluteFilePath());
  Activate();
}

// Called again after each dialog, since the key presses that follow reach the window's shortcuts
// while it is the active one.
void ViewWindowTest::Activate() {
  // A closed dialog leaves no window active on the offscreen platform.
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

// Because no events are taken here, a result that the thread has posted is still undelivered when
// this returns. Tests that want to see such a result arrive, or be thrown away, run the event loop
// afterwards with qWait.
bool ViewWindowTest::ThreadEnds(const char* name) { return tessmo::test::NoThreadNamedWithin(name, kWaitMs); }

// Starts the run as a user would, with Ctrl+Return, and waits for the window's TileReady. By then
// the window must hold the tile and no longer be busy, so callers may read Tile() at once.
void ViewWindowTest::MakeTileAndWait() {
  QSignalSpy ready(window_.get(), &ViewWindow::TileReady);
  QTest::keyClick(window_.get(), Qt::Key_Return, Qt::ControlModifier);
  QVERIFY(ready.wait(kWaitMs));
  QVERIFY(!window_->Busy());
}

void ViewWindowTest::Choose(const char* box_name, const char* word) {
  auto* box = window_->findChild<QComboBox*>(QLatin1String(box_name));
  QVERIFY(box != nullptr);
  const int index = box->findText(QLatin1String(word));
  QVERIFY2(index >= 0, word);
  // setCurrentIndex alone does not send activated(), which Qt keeps for choices made by the user,
  // so it is sent by hand. The index is set first, for a receiver that reads the box and not the
  // signal's argument.
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// ---------------------------------------------------------------- zoom and pan

void ViewWindowTest::zoomKeepsPixelUnderPointer_data() {
  // Angles are in eighths of a degree, and 480 of them double the zoom. The rows cover turning in
  // and out, several notches in one event and a part of a notch, as fine wheels and touchpads
  // send.
  QTest::addColumn<double>("zoom");
  QTest::addColumn<QPointF>("pointer");
  QTest::addColumn<int>("angle");
  QTest::newRow("in from 1.5x near the top left") << 1.5 << QPointF(40.5, 30.5) << 120;
  QTest::newRow("in three notches at the centre") << 2.0 << QPointF(300.5, 250.5) << 360;
  QTest::newRow("out from 8x off centre") << 8.0 << QPointF(123.25, 401.75) << -240;
  QTest::newRow("half a notch, a fractional step") << 3.0 << QPointF(511.5, 77.5) << 60;
}

void ViewWindowTest::zoomKeepsPixelUnderPointer() {
  QFETCH(double, zoom);
  QFETCH(QPointF, pointer);
  QFETCH(int, angle);
  const MemorySurface picture = WritePattern(QStringLiteral("p.bmp"), 301, 233);
  Open(PathOf(QStringLiteral("p.bmp")));
  TiledView* view = window_->View();
  // Reaches the row's starting zoom about the middle of the viewport, so the view stands inside
  // the content and not at its corner when the wheel turns.
  view->ZoomAbout(zoom, QPointF(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0));
  const QPointF before = view->Geometry().ToContent(pointer);
  const QImage grabbed_before = Grab();

  Wheel(view->viewport(), pointer, angle);
  // Four notches double the zoom. One notch in from 1.5 gives 1.5 * 2^(120/480), about 1.784; two
  // notches out from 8 give 8 * 2^(-1/2), about 5.657; half a notch in from 3 gives about 3.271.
  QVERIFY(qAbs(view->Zoom() - zoom * std::exp2(angle / 480.0)) < 1e-12);
  const QPointF after = view->Geometry().ToContent(pointer);
  QVERIFY2(qAbs(after.x() - before.x()) < 1e-9 && qAbs(after.y() - before.y()) < 1e-9,
           qPrintable(QStringLiteral("(%1, %2) moved to (%3, %4)").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
  // And as painted: the picture pixel there, before and after.
  const int x = static_cast<int>(before.x()) % picture.Width();
  // The content is the picture repeated, so the remainder by the picture's side leads from a
  // content point to the picture pixel, whichever copy the pointer is over. This holds for points
  // at or right of and below 0, and without the half offset.
  const int y = static_cast<int>(before.y()) % picture.Height();
  const QPoint at(static_cast<int>(pointer.x()), static_cast<int>(pointer.y()));
  // At 1:1 and above a view pixel shows exactly one picture pixel. Below that it is an average of
  // several and would equal none of them, so the painted pixel is compared only at a zoom of 1 or
  // more.
  if (zoom >= 1 && view->Zoom() >= 1) QCOMPARE(grabbed_before.pixel(at), PatternRgb(picture, x, y));
  if (view->Zoom() >= 1) QCOMPARE(Grab().pixel(at), PatternRgb(picture, x, y));
}

void ViewWindowTest::zoomLimitsAndKeys() {
  WritePattern(QStringLiteral("p.bmp"), 64, 48);
  Open(PathOf(QStringLiteral("p.bmp")));
  TiledView* view = window_->View();
  // Fitted at first: 3 x 3 copies fill the viewport's smaller side.
  const QSize shown = view->viewport()->size();
  QCOMPARE(view->Zoom(), std::min(shown.width() / 192.0, shown.height() / 144.0));

  QTest::keyClick(window_.get(), Qt::Key_1);
  QCOMPARE(view->Zoom(), 1.0);
  // One press multiplies the zoom by the square root of 2, so two presses double it and one press
  // of minus then leaves 1.414. The comparison allows for rounding, as the factor has no exact
  // double.
  QTest::keyClick(window_.get(), Qt::Key_Plus);
  QTest::keyClick(window_.get(), Qt::Key_Plus);
  QVERIFY(qAbs(view->Zoom() - 2.0) < 1e-12);
  QTest::keyClick(window_.get(), Qt::Key_Minus);
  QVERIFY(qAbs(view->Zoom() - std::sqrt(2.0)) < 1e-12);
  // 40 notches in are a factor of 2^10, far more than the way from 1.414 to the upper limit of 32.
  // The 80 out are 2^-20, far more than the way from 32 to 1/16, so both loops press against a
  // limit for many turns and must stop exactly on it.
  for (int i = 0; i < 40; ++i) Wheel(view->viewport(), QPointF(10, 10), 120);
  QCOMPARE(view->Zoom(), 32.0);
  for (int i = 0; i < 80; ++i) Wheel(view->viewport(), QPointF(10, 10), -120);
  QCOMPARE(view->Zoom(), 1.0 / 16);
  QTest::keyClick(window_.get(), Qt::Key_0);
  QCOMPARE(view->Zoom(), std::min(shown.width() / 192.0, shown.height() / 144.0));
}

void ViewWindowTest::dragAndScrollBarsPan() {
  WritePattern(QStringLiteral("p.bmp"), 400, 300);
  Open(PathOf(QStringLiteral("p.bmp")));
  TiledView* view = window_->View();
  QTest::keyClick(window_.get(), Qt::Key_1);
  QTest::keyClick(window_.get(), Qt::Key_Plus);
  QTest::keyClick(window_.get(), Qt::Key_Plus);  // 2x: 2400 x 1800 on screen
  const QPointF origin = view->Geometry().Origin();

  QWidget* port = view->viewport();
  QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  // The drag comes in two steps of 50 and 20 view pixels, which must add up to the whole way. If
  // each step moved the origin by the full distance from the press, it would end 75 and 30 content
  // pixels further, not 50 and 20.
  QTest::mouseMove(port, QPoint(250, 280));
  QTest::mouseMove(port, QPoint(200, 260));
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(200, 260));
  // Dragged 100 left and 40 up at 2x: the content moved with the pointer.
  QCOMPARE(view->Geometry().Origin(), origin + QPointF(50, 20));
  // The scroll bars count view pixels and the origin content pixels, so the bar's value is the
  // origin times the zoom of 2, rounded.
  QCOMPARE(view->horizontalScrollBar()->value(), qRound((origin.x() + 50) * 2));
  QCOMPARE(view->verticalScrollBar()->value(), qRound((origin.y() + 20) * 2));

  view->horizontalScrollBar()->setValue(0);
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  QCOMPARE(view->Geometry().Origin().x(), 0.0);
  // At the lowest position the content's bottom edge meets the viewport's: the three copies are 3
  // * 300 = 900 content pixels high, and the viewport shows half its own height in content pixels
  // at 2x.
  QCOMPARE(view->Geometry().Origin().y(), 900.0 - port->height() / 2.0);
}

void ViewWindowTest::halfOffsetPixels_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("repeat");
  QTest::addColumn<int>("zoom_keys");  // presses of "+" after 1:1
  QTest::newRow("even sides, one copy, 1:1") << QSize(6, 4) << 1 << 0;
  QTest::newRow("odd sides, 3 x 3, 1:1") << QSize(7, 5) << 3 << 0;
  QTest::newRow("odd sides, 5 x 5, 4x squares") << QSize(9, 7) << 5 << 4;
  QTest::newRow("one pixel high, 2 x 2, 2x") << QSize(10, 1) << 2 << 2;
}

void ViewWindowTest::halfOffsetPixels() {
  QFETCH(QSize, size);
  QFETCH(int, repeat);
  QFETCH(int, zoom_keys);
  const MemorySurface picture = WritePattern(QStringLiteral("p.bmp"), size.width(), size.height());
  Open(PathOf(QStringLiteral("p.bmp")));
  window_->findChild<QAction*>(QStringLiteral("repeat%1").arg(repeat))->trigger();
  QTest::keyClick(window_.get(), Qt::Key_1);
  for (int i = 0; i < zoom_keys; ++i) QTest::keyClick(window_.get(), Qt::Key_Plus);
  QTest::keyClick(window_.get(), Qt::Key_H);
  QVERIFY(Action("halfOffset")->isChecked());

  const QImage shot = Grab();
  const tessmo::ViewGeometry& geometry = window_->View()->Geometry();
  // Two presses double the zoom: 0 presses give 1, 2 give 2 and 4 give 4. The rows use even
  // counts, because the integer divisions by `zoom` below need a whole factor.
  const int zoom = 1 << (zoom_keys / 2);
  QCOMPARE(geometry.Zoom(), double(zoom));
  // Where the content starts in the viewport. The largest row is 5 * 9 * 4 = 180 by 5 * 7 * 4 =
  // 140 view pixels, small enough to be centred whole; centred content starts on a whole pixel, so
  // rounding to a QPoint loses nothing.
  const QPoint corner = geometry.ToView(QPointF(0, 0)).toPoint();
  const int w = size.width();
  const int h = size.height();
  // Rolled by half: view pixel x shows picture column (x + w / 2) mod w, so
  // the picture's own left and right edges meet in the middle of each copy.
  for (int y = 0; y < repeat * h * zoom; ++y) {
    for (int x = 0; x < repeat * w * zoom; ++x) {
      // For 7 columns the roll is 7 / 2 = 3: view columns 0 to 3 show picture columns 3 to 6, and
      // columns 4 to 6 show 0 to 2, so the edges meet between 3 and 4. A height of 1 gives a roll
      // of 0, leaving that picture's rows in place.
      const int px = (x / zoom + w / 2) % w;
      const int py = (y / zoom + h / 2) % h;
      if (shot.pixel(corner + QPoint(x, y)) != PatternRgb(picture, px, py))
        QFAIL(qPrintable(QStringLiteral("view (%1, %2) is not picture (%3, %4)").arg(x).arg(y).arg(px).arg(py)));
    }
  }
  // Off again: the plain repeat.
  QTest::keyClick(window_.get(), Qt::Key_H);
  QCOMPARE(Grab().pixel(corner), PatternRgb(picture, 0, 0));
}

void ViewWindowTest::reducedViewIsSmoothMagnifiedIsSquare() {
  // A checkerboard of black and white pixels: at 1/2 it must come out grey
  // (averaged), at 8x each pixel an 8 x 8 square of one colour.
  MemorySurface checker(64, 64);
  // The sides are even, so the checkerboard goes on unbroken from one copy to the next. Black and
  // white are the same value in either order of the colour parts, so they need no MakeColor.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) checker.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFF : 0);
  WriteBmpFixture(PathOf(QStringLiteral("c.bmp")), checker);
  Open(PathOf(QStringLiteral("c.bmp")));
  TiledView* view = window_->View();
  view->ZoomAbout(0.5, QPointF(0, 0));
  const QPoint middle = view->Geometry().ToView(QPointF(96, 96)).toPoint();
  const int grey = qGray(Grab().pixel(middle));
  // The bounds are wide on purpose: an even average is near 128, while picking single pixels would
  // give 0 or 255. What is tested is that averaging happens, not its exact value.
  QVERIFY2(grey > 60 && grey < 195, qPrintable(QString::number(grey)));

  view->ZoomAbout(8, QPointF(0, 0));
  const QImage shot = Grab();
  // Content pixel (70, 70) is picture pixel (6, 6), since 70 - 64 = 6; the sum 12 is even, so it
  // is black. Its right neighbour, (7, 6), has an odd sum and is white, which shows that the
  // square ends after exactly 8 view pixels.
  const QPoint cell = view->Geometry().ToView(QPointF(70, 70)).toPoint();
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx) QCOMPARE(shot.pixel(cell + QPoint(dx, dy)), qRgb(0, 0, 0));
  QCOMPARE(shot.pixel(cell + QPoint(8, 0)), qRgb(255, 255, 255));
}

// ---------------------------------------------------------------- the tile

void ViewWindowTest::tileEqualsTessmoTile_data() {
  // The sizes mix odd and even sides, which have different middles, and go down to 2 x 2. The
  // coefficients run from 1 to 99.
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("coefficient");
  QTest::newRow("odd sides, coefficient 20") << QSize(37, 29) << 20;
  QTest::newRow("even sides, coefficient 1") << QSize(64, 48) << 1;
  QTest::newRow("mixed sides, coefficient 99") << QSize(130, 71) << 99;
  QTest::newRow("2 x 2, coefficient 10") << QSize(2, 2) << 10;
}

void ViewWindowTest::tileEqualsTessmoTile() {
  QFETCH(QSize, size);
  QFETCH(int, coefficient);
  WritePattern(QStringLiteral("in.bmp"), size.width(), size.height());
  Open(PathOf(QStringLiteral("in.bmp")));
  window_->Coefficient()->SetValue(coefficient);
  MakeTileAndWait();

  // The command-line tool, run as a process of its own on the same file, supplies the expected
  // tile. Its path is compiled in as TESSMO_TILE_EXE.
  QProcess tool;
  tool.start(QStringLiteral(TESSMO_TILE_EXE),
             {QStringLiteral("-k"), QString::number(coefficient), PathOf(QStringLiteral("in.bmp")), PathOf(QStringLiteral("out.bmp"))});
  QVERIFY(tool.waitForFinished(kWaitMs));
  QCOMPARE(tool.exitCode(), 0);
  const tessmo::Picture expected = tessmo::LoadPicture(PathOf(QStringLiteral("out.bmp")).toStdString());
  // An empty string from FirstDifference means that the surfaces are equal. Comparing strings and
  // not a bool puts its text into the failure message.
  QCOMPARE(FirstDifference(SurfaceOf(window_->Tile()), SurfaceOf(expected.Bitmap())), QString());
  // What is shown now is the tile.
  QVERIFY(Action("showTile")->isChecked());
  QCOMPARE(window_->View()->Image(), window_->Tile());
}

void ViewWindowTest::showTileKeepsZoomAndPosition() {
  const MemorySurface picture = WritePattern(QStringLiteral("p.bmp"), 120, 90);
  Open(PathOf(QStringLiteral("p.bmp")));
  MakeTileAndWait();
  TiledView* view = window_->View();
  view->ZoomAbout(5, QPointF(100, 100));
  // 333 view pixels at 5x put the origin at 66.6 content pixels. A position between pixels shows
  // whether switching pictures rounds the origin or fits the view anew.
  view->horizontalScrollBar()->setValue(333);
  const QPointF origin = view->Geometry().Origin();
  // The coefficient box was left as a fresh window has it, for which the reference takes 20. Other
  // tests that do not set the coefficient rely on the same value.
  const MemorySurface tile = ReferenceTile(picture, 20);
  const QPoint at(50, 60);
  const QPointF content = view->Geometry().ToContent(at);
  const int px = int(content.x()) % 120, py = int(content.y()) % 90;

  QCOMPARE(Grab().pixel(at), PatternRgb(tile, px, py));
  QTest::keyClick(window_.get(), Qt::Key_T);
  QCOMPARE(view->Image(), window_->Source());
  QCOMPARE(view->Zoom(), 5.0);
  QCOMPARE(view->Geometry().Origin(), origin);
  QCOMPARE(Grab().pixel(at), PatternRgb(picture, px, py));
  QTest::keyClick(window_.get(), Qt::Key_T);
  QCOMPARE(view->Image(), window_->Tile());
}

void ViewWindowTest::cancelKeepsPreviousTile_data() {
  QTest::addColumn<QString>("method");  // of the run that is cancelled
  QTest::newRow("blend at another coefficient") << QStringLiteral("blend");
  QTest::newRow("periodic") << QStringLiteral("periodic");
}

void ViewWindowTest::cancelKeepsPreviousTile() {
  QFETCH(QString, method);
  // Large enough that a run lasts well beyond the first progress report, and
  // above the live-remake limit, so only the commands start runs.
  WritePattern(QStringLiteral("big.bmp"), 4096, 2048);
  Open(PathOf(QStringLiteral("big.bmp")));
  MakeTileAndWait();
  // A QImage shares its pixels until one side changes them, so this copy costs nothing and keeps
  // the first tile's pixels even when the window puts another in its place.
  const QImage first = window_->Tile();

  // The second run differs from the first in its coefficient, and in one row its method too, so a
  // tile that got through in spite of Esc would not equal `first`.
  window_->Coefficient()->SetValue(40);
  Choose("methodBox", qPrintable(method));
  QProgressBar* progress = window_->findChild<QProgressBar*>();
  bool cancelled = false;
  tessmo::TileMaker* maker = window_->findChild<tessmo::TileMaker*>();
  QSignalSpy ended(maker, &tessmo::TileMaker::Cancelled);
  QSignalSpy finished(maker, &tessmo::TileMaker::Finished);
  // Esc is pressed from within the first progress report, which is a moment when the run is surely
  // going on. Further reports may already be on their way, so the flag keeps them from pressing it
  // again or checking a bar that is hidden by then.
  connect(maker, &tessmo::TileMaker::Progress, this, [&](int) {
    if (cancelled) return;
    cancelled = true;
    QVERIFY(progress->isVisible());
    QVERIFY(Action("cancel")->isEnabled());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
  });
  QTest::keyClick(window_.get(), Qt::Key_Return, Qt::ControlModifier);
  QVERIFY(window_->Busy());
  QVERIFY(ended.wait(kWaitMs));
  // A run ends in either Cancelled or Finished. A Finished here would mean that the tile was
  // handed over after Esc.
  QCOMPARE(finished.count(), 0);
  QVERIFY(!window_->Busy());
  QVERIFY(!progress->isVisible());
  QVERIFY(!Action("cancel")->isEnabled());
  QCOMPARE(window_->Tile(), first);
  QCOMPARE(window_->View()->Image(), first);
}

void ViewWindowTest::liveRemakeWaitsForTypingToStop() {
  const MemorySurface picture = WritePattern(QStringLiteral("p.bmp"), 96, 80);
  Open(PathOf(QStringLiteral("p.bmp")));
  // Before a tile exists, typing makes none.
  QLineEdit* editor = window_->Coefficient()->Editor();
  // With the old text selected, the typed digits replace it; otherwise they would be added to the
  // number already there.
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("30"));
  QTest::qWait(ViewWindow::kRemakeDelayMs * 2);
  QVERIFY(window_->Tile().isNull());
  MakeTileAndWait();

  tessmo::TileMaker* maker = window_->findChild<tessmo::TileMaker*>();
  QSignalSpy finished(maker, &tessmo::TileMaker::Finished);
  editor->selectAll();
  // Typed key by key, each within the wait of the one before: one run, for 57.
  QTest::keyClick(editor, Qt::Key_5);
  QTest::qWait(ViewWindow::kRemakeDelayMs / 4);
  QVERIFY(!window_->Busy());
  QTest::keyClick(editor, Qt::Key_7);
  QTest::qWait(ViewWindow::kRemakeDelayMs / 4);
  QVERIFY(!window_->Busy());
  QVERIFY(finished.wait(kWaitMs));
  // Runs the event loop for two more waits after the tile has come, so that a second run set off
  // by the same typing would be counted.
  QTest::qWait(ViewWindow::kRemakeDelayMs * 2);
  QCOMPARE(finished.count(), 1);
  // The second argument of Finished is the coefficient the tile was made with.
  QCOMPARE(finished.first().at(1).toInt(), 57);
  QCOMPARE(FirstDifference(SurfaceOf(window_->Tile()), ReferenceTile(picture, 57)), QString());
}

void ViewWindowTest::liveRemakeNotForLargePictures() {
  // One pixel more than the limit.
  WritePattern(QStringLiteral("p.bmp"), 4097, 1024);
  Open(PathOf(QStringLiteral("p.bmp")));
  MakeTileAndWait();
  const QImage tile = window_->Tile();
  window_->Coefficient()->Editor()->selectAll();
  QTest::keyClicks(window_->Coefficient()->Editor(), QStringLiteral("33"));
  // A remake would begin within one wait, so two of them without a run show that none was planned.
  QTest::qWait(ViewWindow::kRemakeDelayMs * 2);
  QVERIFY(!window_->Busy());
  QCOMPARE(window_->Tile(), tile);
  // Nor as the method or the axis changes.
  Choose("methodBox", "blend-wrap");
  Choose("axisBox", "y");
  QTest::qWait(ViewWindow::kRemakeDelayMs * 2);
  QVERIFY(!window_->Busy());
  QCOMPARE(window_->Tile(), tile);
}

void ViewWindowTest::liveRemakeCancelsTheRunGoingOn() {
  // At the limit, so a changed coefficient remakes; large enough that the run
  // is still going when its first progress report arrives.
  const MemorySurface picture = WritePattern(QStringLiteral("p.bmp"), 2048, 2048);
  Open(PathOf(QStringLiteral("p.bmp")));
  tessmo::TileMaker* maker = window_->findChild<tessmo::TileMaker*>();
  QSignalSpy finished(maker, &tessmo::TileMaker::Finished);
  QSignalSpy cancelled(maker, &tessmo::TileMaker::Cancelled);
  bool typed = false;
  // Types the new coefficient during the run, at its first report. The flag is set before the
  // typing, so that later reports, from this run or from the one that follows, do not type again
  // and start the wait over.
  connect(maker, &tessmo::TileMaker::Progress, this, [&](int) {
    if (typed) return;
    typed = true;
    window_->Coefficient()->Editor()->selectAll();
    QTest::keyClicks(window_->Coefficient()->Editor(), QStringLiteral("44"));
  });
  QTest::keyClick(window_.get(), Qt::Key_Return, Qt::ControlModifier);
  // The run for 20 never finishes; whether it is reported as cancelled
  // depends on whether it stopped before the wait for typing ran out (then
  // the new run takes its place without a report).
  QVERIFY(finished.wait(kWaitMs));
  QTest::qWait(ViewWindow::kRemakeDelayMs * 2);
  QVERIFY(!window_->Busy());
  // Exactly one run may finish, and its coefficient must be 44: a Finished for 20 would mean that
  // the outdated tile was shown before the new one.
  QCOMPARE(finished.count(), 1);
  QVERIFY(cancelled.count() <= 1);
  QCOMPARE(finished.first().at(1).toInt(), 44);
  QCOMPARE(FirstDifference(SurfaceOf(window_->Tile()), ReferenceTile(picture, 44)), QString());
}

void ViewWindowTest::tileFaultShownAndWindowGoesOn() {
  WritePattern(QStringLiteral("thin.bmp"), 1, 9);
  Open(PathOf(QStringLiteral("thin.bmp")));
  answerer_->Expect(ModalAnswerer::PressOk());
  // The answerer has already seen the dialog of Open, so the fault's box is recognised by the list
  // growing past this length. The fault arises in the run and reaches the window through the event
  // loop, which is why it is waited for.
  const std::size_t seen = answerer_->seen.size();
  QTest::keyClick(window_.get(), Qt::Key_Return, Qt::ControlModifier);
  QTRY_VERIFY_WITH_TIMEOUT(answerer_->seen.size() > seen, kWaitMs);
  Activate();
  // A picture one pixel wide makes the run end in a floating-point division by zero, and the box
  // shows that fault's own message word for word.
  QCOMPARE(answerer_->seen.back().text, QString::fromUtf8("0 による浮動小数点数除算。"));
  QTRY_VERIFY(!window_->Busy());
  QVERIFY(window_->Tile().isNull());
  // The window still works.
  WritePattern(QStringLiteral("ok.bmp"), 8, 8);
  Open(PathOf(QStringLiteral("ok.bmp")));
  MakeTileAndWait();
}

// The bar never shows a whole tile that is not there yet: the last step is
// the tile handed over, and then the bar is gone.
void ViewWindowTest::progressReachesTheEndOnlyWithTheTile_data() {
  QTest::addColumn<QString>("method");
  QTest::newRow("blend") << QStringLiteral("blend");
  QTest::newRow("periodic") << QStringLiteral("periodic");
}

void ViewWindowTest::progressReachesTheEndOnlyWithTheTile() {
  QFETCH(QString, method);
  WritePattern(QStringLiteral("p.bmp"), 2048, 1024);
  Open(PathOf(QStringLiteral("p.bmp")));
  Choose("methodBox", qPrintable(method));
  QProgressBar* progress = window_->findChild<QProgressBar*>();
  tessmo::TileMaker* maker = window_->findChild<tessmo::TileMaker*>();
  std::vector<int> reported;
  std::vector<int> shown;
  // Slots run in the order they were connected. The window connected its own when it was built, so
  // the bar has already taken the value when this one reads it. A hidden bar is recorded as -1,
  // which no report equals, so `shown` would then differ from `reported`.
  connect(maker, &tessmo::TileMaker::Progress, this, [&](int percent) {
    reported.push_back(percent);
    shown.push_back(progress->isVisible() ? progress->value() : -1);
  });
  MakeTileAndWait();
  // The first value is always reported, the others as the interface takes them.
  QVERIFY(!reported.empty());
  QVERIFY2(*std::max_element(reported.begin(), reported.end()) < 100, "the progress was full before the tile came");
  QVERIFY(std::is_sorted(reported.begin(), reported.end()));
  QCOMPARE(shown, reported);
  QVERIFY(!progress->isVisible());
}

// Esc after the tile is made but before it replaces the old one: the old
// one stays.
void ViewWindowTest::lateCancelKeepsTheOldTile() {
  WritePattern(QStringLiteral("p.bmp"), 64, 48);
  Open(PathOf(QStringLiteral("p.bmp")));
  MakeTileAndWait();
  const QImage first = window_->Tile();
  // A coefficient other than the first tile's makes the two tiles differ, so the comparison with
  // `first` can tell them apart.
  window_->Coefficient()->SetValue(70);
  QSignalSpy ready(window_.get(), &ViewWindow::TileReady);
  // The number of threads before the run. When the count is back here, the sweep's threads are
  // gone, though the window has not yet heard of it.
  const int threads = tessmo::test::ThreadCount();
  QTest::keyClick(window_.get(), Qt::Key_Return, Qt::ControlModifier);
  // A tile this small may be swept before the click returns, so the run is
  // seen by the window, not by its threads.
  QVERIFY(window_->Busy());
  // The sweep ends, its threads with it; the tile waits for the interface to
  // take it, which takes no events meanwhile.
  QDeadlineTimer deadline(kWaitMs);
  while (tessmo::test::ThreadCount() > threads && !deadline.hasExpired()) QThread::msleep(1);
  QCOMPARE(tessmo::test::ThreadCount(), threads);
  // Still busy, because the finished tile waits as an event that nothing has taken. The key press
  // is handed over directly and so overtakes it, which puts Esc exactly between the making and the
  // handing over.
  QVERIFY(window_->Busy());
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  QVERIFY(!window_->Busy());
  // Lets the event loop deliver what was waiting. The tile arrives now, if at all, and has to be
  // dropped without a TileReady.
  QTest::qWait(100);
  QCOMPARE(ready.count(), 0);
  QCOMPARE(window_->Tile(), first);
  QCOMPARE(window_->View()->Image(), first);
}

// A large picture's tile memory is taken ahead when it shows; a second
// picture of another shape opened at once gets a tile of its own shape, the
// tool's, and the taker's thread is gone with it.
void ViewWindowTest::largeTileInMemoryTakenAheadEqualsTessmoTile() {
  WritePattern(QStringLiteral("a.bmp"), 2049, 2049);
  WritePattern(QStringLiteral("b.bmp"), 2100, 2050);
  Open(PathOf(QStringLiteral("a.bmp")));
  Open(PathOf(QStringLiteral("b.bmp")));
  MakeTileAndWait();
  QVERIFY(ThreadEnds(tessmo::TileMaker::kMemoryThreadName));
  QProcess tool;
  // No -k is given and the window's coefficient is untouched, so this also requires both programs
  // to start from the same coefficient.
  tool.start(QStringLiteral(TESSMO_TILE_EXE), {PathOf(QStringLiteral("b.bmp")), PathOf(QStringLiteral("out.bmp"))});
  QVERIFY(tool.waitForFinished(kWaitMs));
  QCOMPARE(tool.exitCode(), 0);
  const tessmo::Picture expected = tessmo::LoadPicture(PathOf(QStringLiteral("out.bmp")).toStdString());
  QCOMPARE(FirstDifference(SurfaceOf(window_->Tile()), SurfaceOf(expected.Bitmap())), QString());
}

// Ctrl+Q during a tile, before it is handed over: the window closes with the
// tile's threads gone and the tile thrown away (the time it takes is in
// bench_view_large).
void ViewWindowTest::quitDuringATileEndsItsThreads() {
  WritePattern(QStringLiteral("big.bmp"), 4096, 2048);
  Open(PathOf(QStringLiteral("big.bmp")));
  tessmo::TileMaker* maker = window_->findChild<tessmo::TileMaker*>();
  QSignalSpy ready(window_.get(), &ViewWindow::TileReady);
  bool quit = false;
  bool busy_at_quit = false;
  // Starts as true, the failing value, so the check below cannot pass unless the handler ran and
  // saw the thread end.
  bool thread_after_quit = true;
  // Quits from within a progress report, while the run is certainly unfinished, and looks for the
  // thread before returning to the event loop. The thread has to end without the interface taking
  // any further event.
  connect(maker, &tessmo::TileMaker::Progress, this, [&](int) {
    if (quit) return;
    quit = true;
    busy_at_quit = window_->Busy();
    QTest::keyClick(window_.get(), Qt::Key_Q, Qt::ControlModifier);
    thread_after_quit = !ThreadEnds(tessmo::TileMaker::kThreadName);
  });
  QTest::keyClick(window_.get(), Qt::Key_Return, Qt::ControlModifier);
  QTRY_VERIFY_WITH_TIMEOUT(quit, kWaitMs);
  QVERIFY(busy_at_quit);
  QVERIFY(!window_->isVisible());
  QVERIFY(!thread_after_quit);
  QVERIFY(!window_->Busy());
  // A tile posted before the threads ended would be delivered in this time; it must neither set
  // the tile nor send TileReady.
  QTest::qWait(50);
  QCOMPARE(ready.count(), 0);
  QVERIFY(window_->Tile().isNull());
}

// ---------------------------------------------------------------- files

void ViewWindowTest::openFailureKeepsPicture() {
  WritePattern(QStringLiteral("p.bmp"), 20, 10);
  Open(PathOf(QStringLiteral("p.bmp")));
  const QImage before = window_->Source();
  QFile broken(PathOf(QStringLiteral("broken.bmp")));
  QVERIFY(broken.open(QIODevice::WriteOnly));
  // The text begins with BM, the signature of a bitmap file, so it passes for a BMP at first
  // glance and fails at the header that should follow.
  broken.write("BM not a bitmap at all");
  broken.close();
  // Two answers in the order in which they are needed: the name for the file dialog, then OK for
  // the message box that reports the failure.
  answerer_->Expect(ModalAnswerer::TypeName(broken.fileName()));
  answerer_->Expect(ModalAnswerer::PressOk());
  Action("open")->trigger();
  // Waits for both: the box was answered, and it has closed. Activating the window while a modal
  // box is still up would not make it take keys.
  QTRY_VERIFY_WITH_TIMEOUT(answerer_->AllAnswered() && !QApplication::activeModalWidget(), kWaitMs);
  Activate();
  QCOMPARE(answerer_->seen.back().text, QString::fromUtf8("ビットマップイメージが不正です。"));
  QCOMPARE(answerer_->seen.back().icon, QMessageBox::Critical);
  QCOMPARE(window_->Source(), before);
  QCOMPARE(window_->FileName(), PathOf(QStringLiteral("p.bmp")));
}

// The read runs on a thread of its own: Open returns at once, the window
// says what it reads, and the picture comes when it is read whole.
void ViewWindowTest::openReadsOffTheInterfaceThread() {
  const MemorySurface picture = WritePattern(QStringLiteral("p.bmp"), 300, 200);
  QSignalSpy shown(window_.get(), &ViewWindow::PictureShown);
  window_->OpenFile(PathOf(QStringLiteral("p.bmp")));
  // No events are taken between OpenFile and the checks up to the wait, so the read cannot have
  // been handed over yet, however quickly it ended. The state seen here is therefore certain and
  // not a matter of timing.
  QVERIFY(window_->Reading());
  QVERIFY(window_->Source().isNull());
  QVERIFY(window_->findChild<QProgressBar*>()->isVisible());
  QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Reading p.bmp..."));
  QVERIFY(Action("cancel")->isEnabled());
  QVERIFY(shown.wait(kWaitMs));
  QVERIFY(!window_->Reading());
  QCOMPARE(FirstDifference(SurfaceOf(window_->Source()), picture), QString());
  QCOMPARE(window_->statusBar()->currentMessage(), QString());
  QVERIFY(!window_->findChild<QProgressBar*>()->isVisible());
  QVERIFY(ThreadEnds(ViewWindow::kReadThreadName));
}

// Esc during a read: the read is let finish and thrown away, and the
// picture and tile shown before stay.
void ViewWindowTest::escapeCancelsAReadAndKeepsPictureAndTile() {
  WritePattern(QStringLiteral("a.bmp"), 40, 30);
  WritePattern(QStringLiteral("b.bmp"), 50, 20);
  Open(PathOf(QStringLiteral("a.bmp")));
  MakeTileAndWait();
  const QImage source = window_->Source();
  const QImage tile = window_->Tile();
  QSignalSpy shown(window_.get(), &ViewWindow::PictureShown);
  window_->OpenFile(PathOf(QStringLiteral("b.bmp")));
  // Beginning to read does not touch what is shown: the old tile stays until the new picture has
  // been read whole.
  QCOMPARE(window_->Tile(), tile);
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  QVERIFY(!window_->Reading());
  QVERIFY(ThreadEnds(ViewWindow::kReadThreadName));
  // With the reading thread gone, what it posted is waiting in the queue. This delivers it, and
  // the count below shows that a cancelled read does not show its picture.
  QTest::qWait(100);
  QCOMPARE(shown.count(), 0);
  QCOMPARE(window_->Source(), source);
  QCOMPARE(window_->Tile(), tile);
  QCOMPARE(window_->View()->Image(), tile);
  QCOMPARE(window_->FileName(), PathOf(QStringLiteral("a.bmp")));
}

void ViewWindowTest::secondOpenReplacesTheFirst() {
  WritePattern(QStringLiteral("a.bmp"), 40, 30);
  const MemorySurface second = WritePattern(QStringLiteral("b.bmp"), 50, 20);
  QSignalSpy shown(window_.get(), &ViewWindow::PictureShown);
  window_->OpenFile(PathOf(QStringLiteral("a.bmp")));
  window_->OpenFile(PathOf(QStringLiteral("b.bmp")));
  QVERIFY(shown.wait(kWaitMs));
  // Both reads must be over before the count is taken. The first may end after the second, and its
  // result, delivered during the following qWait, must not replace the picture opened last.
  QVERIFY(ThreadEnds(ViewWindow::kReadThreadName));
  QTest::qWait(100);
  QCOMPARE(shown.count(), 1);
  QCOMPARE(FirstDifference(SurfaceOf(window_->Source()), second), QString());
  QCOMPARE(window_->FileName(), PathOf(QStringLiteral("b.bmp")));
}

// Above a megapixel the picture shows first; its seam figures and reduced
// levels follow from threads of their own.
void ViewWindowTest::largePictureShowsBeforeItsSeamFigures() {
  WritePattern(QStringLiteral("p.bmp"), 2048, 1024);
  Open(PathOf(QStringLiteral("p.bmp")));
  // The figures are worked out after the picture shows, so the text may still be empty when Open
  // returns; it is waited for and not simply read.
  QTRY_VERIFY_WITH_TIMEOUT(!window_->SeamText().isEmpty(), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(window_->View()->HasLevels(), kWaitMs);
  const QString before = window_->SeamText();
  QVERIFY2(!before.contains(QStringLiteral("->")), qPrintable(before));
  MakeTileAndWait();
  QTRY_VERIFY_WITH_TIMEOUT(window_->SeamText().contains(QStringLiteral("->")), kWaitMs);
  // The text before the first comma is the figure along x, such as "seam x 2.00". With a tile it
  // goes on as "seam x 2.00 -> ...", so the old text up to there must still begin the new one: the
  // source's figure is kept, not worked out again from the tile.
  QVERIFY(window_->SeamText().startsWith(before.left(before.indexOf(u','))));
  QTRY_VERIFY_WITH_TIMEOUT(window_->View()->HasLevels(), kWaitMs);
}

void ViewWindowTest::recentFileThatFailsIsDropped() {
  WritePattern(QStringLiteral("a.bmp"), 8, 8);
  WritePattern(QStringLiteral("b.bmp"), 9, 9);
  Open(PathOf(QStringLiteral("a.bmp")));
  Open(PathOf(QStringLiteral("b.bmp")));
  QVERIFY(QFile::remove(PathOf(QStringLiteral("a.bmp"))));
  auto* recent = window_->findChild<QMenu*>(QStringLiteral("recentMenu"));
  QCOMPARE(recent->actions().size(), 2);
  answerer_->Expect(ModalAnswerer::PressOk());
  // The menu lists the newest file first, so the removed a.bmp, opened before b.bmp, is at index
  // 1.
  recent->actions().at(1)->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(answerer_->AllAnswered() && !QApplication::activeModalWidget(), kWaitMs);
  Activate();
  QCOMPARE(window_->FileName(), PathOf(QStringLiteral("b.bmp")));
  QCOMPARE(recent->actions().size(), 1);
  QCOMPARE(recent->actions().at(0)->text(), PathOf(QStringLiteral("b.bmp")));
  // QSettings without arguments reads the same scratch file as the window, thanks to the names and
  // format from initTestCase. The failed file must leave the stored list as well as the menu, or
  // it would be back at the next start.
  QCOMPARE(QSettings().value(QStringLiteral("files/recent")).toStringList(), QStringList{PathOf(QStringLiteral("b.bmp"))});
}

void ViewWindowTest::emptyWindowShowsNoZoom() {
  // The zoom is found as the last label in the status bar, so a label added after it there would
  // be taken in its place.
  auto* zoom = window_->statusBar()->findChildren<QLabel*>().last();
  QCOMPARE(zoom->text(), QString());
  WritePattern(QStringLiteral("p.bmp"), 64, 48);
  Open(PathOf(QStringLiteral("p.bmp")));
  QCOMPARE(zoom->text(), QStringLiteral("%1%").arg(window_->View()->Zoom() * 100, 0, 'f', 1));
}

void ViewWindowTest::saveOffersTheSourceFormat_data() {
  QTest::addColumn<QString>("source");
  // The format the file is really written in, which need not match its name. In the last row a
  // JPEG is named .png and JPEG is offered, so the content decides. PPM is read but not offered
  // for saving, and falls back to PNG.
  QTest::addColumn<QByteArray>("written_as");
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("saved");
  QTest::newRow("PNG source saves PNG") << "in.png" << QByteArray("png") << "PNG (*.png)" << "out.png";
  QTest::newRow("JPEG source saves JPEG") << "in.jpg" << QByteArray("jpeg") << "JPEG (*.jpg *.jpeg)" << "out.jpg";
  QTest::newRow("TIFF source saves TIFF") << "in.tif" << QByteArray("tiff") << "TIFF (*.tif *.tiff)" << "out.tif";
  QTest::newRow("BMP source saves BMP") << "in.bmp" << QByteArray("bmp") << "BMP (*.bmp)" << "out.bmp";
  QTest::newRow("PPM source saves PNG") << "in.ppm" << QByteArray("ppm") << "PNG (*.png)" << "out.png";
  QTest::newRow("JPEG named .png saves JPEG") << "photo.png" << QByteArray("jpeg") << "JPEG (*.jpg *.jpeg)"
                                               << "out.jpg";
}

void ViewWindowTest::saveOffersTheSourceFormat() {
  QFETCH(QString, source);
  QFETCH(QByteArray, written_as);
  QFETCH(QString, filter);
  QFETCH(QString, saved);
  QImage picture(24, 16, QImage::Format_RGB32);
  picture.fill(qRgb(90, 140, 200));
  QVERIFY(picture.save(PathOf(source), written_as.constData()));
  Open(PathOf(source));
  MakeTileAndWait();
  QString offered;
  // The filter is read before the name is typed, while the dialog still shows what the window
  // proposed. TypeName gives back a function that answers a dialog, which is called here on the
  // spot.
  answerer_->Expect([&offered, this](QWidget* modal) {
    offered = qobject_cast<QFileDialog*>(modal)->selectedNameFilter();
    ModalAnswerer::TypeName(PathOf(QStringLiteral("out")))(modal);
  });
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
  // The dialog and the saving run inside the key press, so both the filter and the file can be
  // checked without waiting. The name was typed without an extension, so the file's own shows
  // which format was used.
  QCOMPARE(offered, filter);
  QVERIFY2(QFile::exists(PathOf(saved)), qPrintable(QDir(dir_->path()).entryList().join(u' ')));
}

void ViewWindowTest::dropOpensFile() {
  const MemorySurface picture = WritePattern(QStringLiteral("dropped.bmp"), 33, 17);
  QMimeData data;
  // The mime data holds a local file as a URL, as a file manager's drag does. Both events keep
  // only a pointer to it, so it has to outlive them.
  data.setUrls({QUrl::fromLocalFile(PathOf(QStringLiteral("dropped.bmp")))});
  const QPoint at = window_->View()->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window_.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // The spy is made before the drop is sent, and the picture still comes later through the event
  // loop, since a dropped file is read like any other.
  QSignalSpy shown(window_.get(), &ViewWindow::PictureShown);
  QCoreApplication::sendEvent(window_.get(), &drop);
  QVERIFY(shown.wait(kWaitMs));
  QCOMPARE(FirstDifference(SurfaceOf(window_->Source()), picture), QString());

  // Something that is not a file is refused at the door.
  QMimeData text;
  text.setText(QStringLiteral("hello"));
  QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // Acceptance is cleared first, so that an accepted event could only have been accepted by the
  // window.
  refused.setAccepted(false);
  QCoreApplication::sendEvent(window_.get(), &refused);
  QVERIFY(!refused.isAccepted());
}

void ViewWindowTest::changedFileReloaded() {
  const QString path = PathOf(QStringLiteral("p.bmp"));
  WritePattern(QStringLiteral("p.bmp"), 50, 40);
  Open(path);
  // Moves the view away from its fitted position. A reload that fitted the picture anew would
  // change the origin, which the comparison after the first change would show.
  window_->View()->ZoomAbout(4, QPointF(10, 10));
  const QPointF origin = window_->View()->Geometry().Origin();

  // Written in place.
  MemorySurface second(50, 40, 0x00336699);
  WriteBmpFixture(path, second);
  QTRY_COMPARE_WITH_TIMEOUT(FirstDifference(SurfaceOf(window_->Source()), second), QString(), kWaitMs);
  QCOMPARE(window_->View()->Geometry().Origin(), origin);

  // Replaced by a rename, as many editors save.
  MemorySurface third(50, 40, 0x00AA1100);
  WriteBmpFixture(PathOf(QStringLiteral("new.bmp")), third);
  // QFile::rename does not overwrite, so the old file is removed first. For a moment the path does
  // not exist, and a watch on the file itself is lost with it, so the window has to notice the new
  // file under the old name.
  QVERIFY(QFile::remove(path));
  QVERIFY(QFile::rename(PathOf(QStringLiteral("new.bmp")), path));
  QTRY_COMPARE_WITH_TIMEOUT(FirstDifference(SurfaceOf(window_->Source()), third), QString(), kWaitMs);

  // With a tile made, a change remakes it from the new pixels.
  MakeTileAndWait();
  MemorySurface fourth = PatternSurface(50, 40);
  WriteBmpFixture(path, fourth);
  // Waits for the tile and not for the source: the reload comes first and the remade tile follows,
  // with the coefficient still at its starting 20.
  QTRY_COMPARE_WITH_TIMEOUT(FirstDifference(SurfaceOf(window_->Tile()), ReferenceTile(fourth, 20)), QString(), kWaitMs);
}

void ViewWindowTest::saveAndCopyTile() {
  const MemorySurface picture = WritePattern(QStringLiteral("p.bmp"), 40, 30);
  Open(PathOf(QStringLiteral("p.bmp")));
  // Saving needs a tile, while copying does not, as the next step shows.
  QVERIFY(!Action("save")->isEnabled());
  // Without a tile, Copy takes the source.
  QTest::keyClick(window_.get(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(FirstDifference(SurfaceOf(QGuiApplication::clipboard()->image()), picture), QString());

  MakeTileAndWait();
  const MemorySurface tile = ReferenceTile(picture, 20);
  QTest::keyClick(window_.get(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(FirstDifference(SurfaceOf(QGuiApplication::clipboard()->image()), tile), QString());

  // A name without extension gets the chosen filter's.
  answerer_->Expect(ModalAnswerer::TypeName(PathOf(QStringLiteral("saved"))));
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
  // The source is a BMP, so that is the filter chosen in the dialog and the extension added to
  // "saved". The file is whole once the key press returns.
  const tessmo::Picture saved = tessmo::LoadPicture(PathOf(QStringLiteral("saved.bmp")).toStdString());
  QCOMPARE(FirstDifference(SurfaceOf(saved.Bitmap()), tile), QString());
}

void ViewWindowTest::settingsKeptInTheirFile() {
  WritePattern(QStringLiteral("a.bmp"), 8, 8);
  WritePattern(QStringLiteral("b.bmp"), 9, 9);
  Open(PathOf(QStringLiteral("a.bmp")));
  Open(PathOf(QStringLiteral("b.bmp")));
  // Calls the signal itself, as if the user had chosen the fourth entry: index 3 stands for 4
  // copies a side.
  window_->findChild<QComboBox*>(QStringLiteral("repeatBox"))->activated(3);  // 4 x 4
  window_->Coefficient()->SetValue(61);
  window_->setGeometry(QRect(70, 90, 900, 650));
  // The window is closed and destroyed before the file is read, so that everything it stores has
  // been written by then.
  window_->close();
  window_.reset();

  QVERIFY(QFile::exists(SettingsFile()));
  QSettings file(SettingsFile(), QSettings::IniFormat);
  // Newest first: b.bmp was opened last.
  QCOMPARE(file.value(QStringLiteral("files/recent")).toStringList(),
           QStringList({PathOf(QStringLiteral("b.bmp")), PathOf(QStringLiteral("a.bmp"))}));
  QCOMPARE(file.value(QStringLiteral("files/lastFolder")).toString(), dir_->path());
  QCOMPARE(file.value(QStringLiteral("view/repeat")).toInt(), 4);
  QCOMPARE(file.value(QStringLiteral("tile/coefficient")).toInt(), 61);

  NewWindow();
  QCOMPARE(window_->View()->Repeat(), 4);
  QVERIFY(Action("repeat4")->isChecked());
  QCOMPARE(window_->Coefficient()->Value(), 61);
  QCOMPARE(window_->geometry(), QRect(70, 90, 900, 650));
  auto* recent = window_->findChild<QMenu*>(QStringLiteral("recentMenu"));
  QCOMPARE(recent->actions().size(), 2);
  QSignalSpy shown(window_.get(), &ViewWindow::PictureShown);
  recent->actions().at(1)->trigger();
  QVERIFY(shown.wait(kWaitMs));
  QCOMPARE(window_->FileName(), PathOf(QStringLiteral("a.bmp")));
  // The open dialog starts in the last folder.
  QString started_in;
  // The dialog's folder is read while it is open, and Esc then leaves it without a choice. The
  // cast guards against a modal of another kind, which would leave the string empty and fail the
  // comparison below.
  answerer_->Expect([&started_in](QWidget* modal) {
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) started_in = dialog->directory().absolutePath();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  Action("open")->trigger();
  QCOMPARE(answerer_->seen.back().title, QStringLiteral("Open Picture"));
  QCOMPARE(started_in, QDir(dir_->path()).absolutePath());
}

void ViewWindowTest::seamFiguresOfSourceAndTile() {
  // Rows of 0, 10, 20: across the wrap a step of 20 against a mean step of
  // 10, so x reads 2.00; all rows alike, so y has no step at all. Edges: the
  // 12 inner steps of 10 are the largest (T = 9, one over it each), and the
  // 6 wraps of 20 add 11 each: 78 / 12.
  WriteGreyRamp(QStringLiteral("ramp.bmp"), 3, 2, 10);
  Open(PathOf(QStringLiteral("ramp.bmp")));
  auto* label = window_->findChild<QLabel*>(QStringLiteral("seamLabel"));
  // The 12 inner steps are 2 in each of 2 rows in each of 3 colours, and the 6 wraps are 1 in each
  // of them. So the edges figure is (12 * 1 + 6 * 11) / 12 = 78 / 12 = 6.50.
  QCOMPARE(label->text(), QStringLiteral("seam x 2.00, y 0.00, edges 6.50"));

  // A flat picture has no steps: 0.00 before; its even-sized tile picks up
  // white at the centre column and row through the outside partners.
  WriteBmpFixture(PathOf(QStringLiteral("flat.bmp")), MemorySurface(4, 4, 0));
  Open(PathOf(QStringLiteral("flat.bmp")));
  window_->Coefficient()->SetValue(1);
  MakeTileAndWait();
  QVERIFY2(label->text().startsWith(QStringLiteral("seam x 0.00 -> ")), qPrintable(label->text()));
  // Neither axis nor the edges may read 0.00 after the arrow, as each of them would if the tile
  // had stayed flat.
  QVERIFY2(!label->text().contains(QStringLiteral("-> 0.00")), qPrintable(label->text()));
}

void ViewWindowTest::transparentPictureTiledAndSaved_data() {
  QTest::addColumn<QString>("save_as");
  QTest::addColumn<bool>("keeps_alpha");
  QTest::newRow("PNG keeps alpha") << QStringLiteral("tile.png") << true;
  QTest::newRow("WebP keeps alpha") << QStringLiteral("tile.webp") << true;
  QTest::newRow("BMP drops alpha") << QStringLiteral("tile.bmp") << false;
}

void ViewWindowTest::transparentPictureTiledAndSaved() {
  QFETCH(QString, save_as);
  QFETCH(bool, keeps_alpha);
  // Colours and alpha that differ everywhere, alpha straight.
  QImage rgba(30, 21, QImage::Format_ARGB32);
  // The picture is split into two opaque ones: its colours, and its alpha placed in the red part.
  // Each goes through the reference separately, because the tile's alpha is expected to be blended
  // just as a colour is.
  MemorySurface colors(30, 21), alpha_in_red(30, 21);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 30; ++x) {
      const int a = (x * 17 + y * 29) % 256;
      const QRgb c = qRgba((x * 40) % 256, (y * 60) % 256, (x * y) % 256, a);
      rgba.setPixel(x, y, c);
      // MakeColor takes blue first and red last, so the parts are passed in that order. The alpha
      // below goes in as the last argument and is read back with RedOf.
      colors.SetPixel(x, y, tessmo::MakeColor(qBlue(c), qGreen(c), qRed(c)));
      alpha_in_red.SetPixel(x, y, tessmo::MakeColor(0, 0, a));
    }
  }
  QVERIFY(rgba.save(PathOf(QStringLiteral("in.png"))));
  Open(PathOf(QStringLiteral("in.png")));
  MakeTileAndWait();
  const MemorySurface expected_colors = ReferenceTile(colors, 20);
  const MemorySurface expected_alpha = ReferenceTile(alpha_in_red, 20);
  const QImage tile = window_->Tile();
  QVERIFY(tile.hasAlphaChannel());
  QCOMPARE(FirstDifference(SurfaceOf(tile), expected_colors), QString());
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 30; ++x) QCOMPARE(qAlpha(tile.pixel(x, y)), tessmo::RedOf(expected_alpha.Pixel(x, y)));

  answerer_->Expect(ModalAnswerer::TypeName(PathOf(save_as)));
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
  const QImage saved(PathOf(save_as));
  QVERIFY(!saved.isNull());
  // Exact colours are asked of every format here, so WebP too has to be written without loss.
  QCOMPARE(FirstDifference(SurfaceOf(saved), expected_colors), QString());
  QCOMPARE(saved.hasAlphaChannel(), keeps_alpha);
  if (keeps_alpha) QCOMPARE(qAlpha(saved.pixel(7, 5)), tessmo::RedOf(expected_alpha.Pixel(7, 5)));
}

void ViewWindowTest::saveRefusesUnknownExtension() {
  WritePattern(QStringLiteral("p.bmp"), 10, 10);
  Open(PathOf(QStringLiteral("p.bmp")));
  MakeTileAndWait();
  answerer_->Expect(ModalAnswerer::TypeName(PathOf(QStringLiteral("tile.xyz"))));
  answerer_->Expect(ModalAnswerer::PressOk());
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
  // The message must name the extension it refuses, so that the user sees what to change.
  QVERIFY2(answerer_->seen.back().text.contains(QStringLiteral("xyz")), qPrintable(answerer_->seen.back().text));
  QVERIFY(!QFile::exists(PathOf(QStringLiteral("tile.xyz"))));
  // The source p.bmp is the one file left: a refused save leaves nothing behind, under another
  // name either.
  QVERIFY(QDir(dir_->path()).entryList(QDir::Files).size() == 1);
}

// ---------------------------------------------------------------- the methods

void ViewWindowTest::methodChoiceKeptInSettings() {
  Choose("methodBox", "periodic");
  Choose("axisBox", "y");
  window_->close();
  window_.reset();
  QSettings file(SettingsFile(), QSettings::IniFormat);
  QCOMPARE(file.value(QStringLiteral("tile/method")).toString(), QStringLiteral("periodic"));
  QCOMPARE(file.value(QStringLiteral("tile/axis")).toString(), QStringLiteral("y"));

  NewWindow();
  QCOMPARE(window_->Choice(), (tessmo::MethodChoice{tessmo::TileMethod::kPeriodic, tessmo::TileAxis::kY}));
  QCOMPARE(window_->findChild<QComboBox*>(QStringLiteral("methodBox"))->currentText(), QStringLiteral("periodic"));
  QCOMPARE(window_->findChild<QComboBox*>(QStringLiteral("axisBox"))->currentText(), QStringLiteral("y"));
  // The stored method has to act on the new window just as a choice in the box does, including
  // turning the coefficient off.
  QVERIFY(!window_->Coefficient()->isEnabled());
  // This window is closed before the file is edited; otherwise it would write its own words over
  // the changed ones when it went.
  window_->close();
  window_.reset();

  // Words the program does not know give the defaults.
  file.setValue(QStringLiteral("tile/method"), QStringLiteral("smooth"));
  file.setValue(QStringLiteral("tile/axis"), QStringLiteral("z"));
  // Writes the changed words to the file now, so that the window made next reads them.
  file.sync();
  NewWindow();
  QCOMPARE(window_->Choice(), tessmo::MethodChoice{});
  QVERIFY(window_->Coefficient()->isEnabled());
}

void ViewWindowTest::coefficientOnlyForTheBlends() {
  QVERIFY(window_->Coefficient()->isEnabled());
  Choose("methodBox", "periodic");
  QVERIFY(!window_->Coefficient()->isEnabled());
  // Choosing an axis must not turn the coefficient back on: the method alone decides.
  Choose("axisBox", "x");
  QVERIFY(!window_->Coefficient()->isEnabled());
  Choose("methodBox", "blend-wrap");
  QVERIFY(window_->Coefficient()->isEnabled());
}

void ViewWindowTest::tileOfEachMethodEqualsTessmoTile_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("axis");
  QTest::addColumn<int>("coefficient");
  QTest::addColumn<bool>("alpha");
  QTest::newRow("periodic, odd sides") << QSize(37, 29) << "periodic" << "both" << 20 << false;
  QTest::newRow("periodic along y, even sides") << QSize(64, 48) << "periodic" << "y" << 20 << false;
  QTest::newRow("periodic, one pixel high") << QSize(9, 1) << "periodic" << "both" << 20 << false;
  QTest::newRow("periodic with alpha") << QSize(30, 21) << "periodic" << "both" << 20 << true;
  QTest::newRow("blend-wrap at 1, even sides") << QSize(64, 48) << "blend-wrap" << "both" << 1 << false;
  QTest::newRow("blend-wrap along y with alpha") << QSize(30, 22) << "blend-wrap" << "y" << 5 << true;
  QTest::newRow("blend along x, mixed sides") << QSize(130, 71) << "blend" << "x" << 99 << false;
}

// The viewer's tile of each method is tessmo-tile's, byte for byte, alpha
// included.
void ViewWindowTest::tileOfEachMethodEqualsTessmoTile() {
  QFETCH(QSize, size);
  QFETCH(QString, method);
  QFETCH(QString, axis);
  QFETCH(int, coefficient);
  QFETCH(bool, alpha);
  // The alpha rows need PNG, as BMP drops the alpha. The tool's output is PNG in all rows, so one
  // way of reading it serves both.
  const QString input = PathOf(alpha ? QStringLiteral("in.png") : QStringLiteral("in.bmp"));
  if (alpha) {
    QImage rgba(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        rgba.setPixel(x, y, qRgba((x * 40) % 256, (y * 60) % 256, (x * y) % 256, (x * 17 + y * 29) % 256));
    QVERIFY(rgba.save(input));
  } else {
    WritePattern(QFileInfo(input).fileName(), size.width(), size.height());
  }
  Open(input);
  Choose("methodBox", qPrintable(method));
  Choose("axisBox", qPrintable(axis));
  // Under the periodic method the coefficient takes no part: the box is disabled, and the tool is
  // given no -k either. The 20 in those rows is not used.
  if (window_->Coefficient()->isEnabled()) window_->Coefficient()->SetValue(coefficient);
  MakeTileAndWait();

  QStringList arguments{QStringLiteral("--method"), method, QStringLiteral("--axis"), axis};
  if (method != QStringLiteral("periodic")) arguments << QStringLiteral("-k") << QString::number(coefficient);
  arguments << input << PathOf(QStringLiteral("out.png"));
  QProcess tool;
  tool.start(QStringLiteral(TESSMO_TILE_EXE), arguments);
  QVERIFY(tool.waitForFinished(kWaitMs));
  QCOMPARE(tool.exitCode(), 0);
  const QImage expected(PathOf(QStringLiteral("out.png")));
  const QImage tile = window_->Tile();
  QCOMPARE(tile.hasAlphaChannel(), alpha);
  QCOMPARE(FirstDifference(SurfaceOf(tile), SurfaceOf(expected)), QString());
  // The condition on `alpha` skips the loop for opaque rows, where FirstDifference has already
  // compared all there is.
  for (int y = 0; alpha && y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) QCOMPARE(qAlpha(tile.pixel(x, y)), qAlpha(expected.pixel(x, y)));
}

// A small picture's tile is made again as the method or the axis changes,
// once for each change.
void ViewWindowTest::liveRemakeForMethodAndAxis() {
  WritePattern(QStringLiteral("p.bmp"), 96, 80);
  Open(PathOf(QStringLiteral("p.bmp")));
  MakeTileAndWait();
  tessmo::TileMaker* maker = window_->findChild<tessmo::TileMaker*>();
  QSignalSpy finished(maker, &tessmo::TileMaker::Finished);
  // The changes build on each other: the second keeps the periodic method from the first and
  // alters just the axis, so each expected choice is the state after both boxes are taken
  // together.
  for (const auto& [box, word, expected] :
       {std::tuple{"methodBox", "periodic", tessmo::MethodChoice{tessmo::TileMethod::kPeriodic, tessmo::TileAxis::kBoth}},
        std::tuple{"axisBox", "x", tessmo::MethodChoice{tessmo::TileMethod::kPeriodic, tessmo::TileAxis::kX}}}) {
    // The spy goes on counting across both changes, so each is measured from here. After the extra
    // waits the count must have grown by exactly one.
    const int before = finished.count();
    Choose(box, word);
    QVERIFY(finished.wait(kWaitMs));
    QTest::qWait(ViewWindow::kRemakeDelayMs * 2);
    QCOMPARE(finished.count(), before + 1);
    // The expected tile is computed directly from the window's source, without the worker or the
    // window in between.
    const QImage reference = tessmo::PeriodicTileOfImage(window_->Source(), {expected.axis, 1, {}});
    QCOMPARE(FirstDifference(SurfaceOf(window_->Tile()), SurfaceOf(reference)), QString());
  }
}

// The ramp 0, 3, ..., 27 of tessmo-tile's hand-worked periodic report, in
// the status bar: the tile's rows are 12 12 13 13 13 14 14 14 15 15.
void ViewWindowTest::figuresOfAPeriodicTileWorkedByHand() {
  WriteGreyRamp(QStringLiteral("ramp.bmp"), 10, 3, 3);
  Open(PathOf(QStringLiteral("ramp.bmp")));
  Choose("methodBox", "periodic");
  MakeTileAndWait();
  const int row[] = {12, 12, 13, 13, 13, 14, 14, 14, 15, 15};
  // All rows of the ramp are alike, so one row stands for the tile; this is the last of the three.
  for (int x = 0; x < 10; ++x) QCOMPARE(qRed(window_->Tile().pixel(x, 2)), row[x]);
  auto* label = window_->findChild<QLabel*>(QStringLiteral("seamLabel"));
  // Along x the source wraps by 27 against a mean step of 3, and the tile by 3 against 3/9: 9.00
  // both times. Detail is the tile's mean step over the source's, 0.333 / 3 = 0.11. For the edges,
  // the source's 81 inner steps of 3 are one over a threshold of 2 and its 9 wraps 25 over: (81 +
  // 225) / 81 = 3.78. In the tile only the 9 wraps of 3 are over, by one: 9 / 81 = 0.11.
  QCOMPARE(label->text(), QStringLiteral("seam x 9.00 -> 9.00, y 0.00 -> 0.00, detail 0.11, edges 3.78 -> 0.11"));
}

// Makes the QApplication that the widgets need and runs the slots above. The class is declared in
// a source file, so the output of moc for its Q_OBJECT is included below it.
QTEST_MAIN(ViewWindowTest)
#include "view_window_test.moc"
