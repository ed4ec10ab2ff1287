// Drives the real window: its menus and button, its real dialogs and message
// boxes (answered from a timer), the real clipboard and real files.

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QCloseEvent>
#include <QWindow>

#include <sys/resource.h>
#include <sys/stat.h>

#include <map>
#include <memory>

#include "fixtures.h"
#include "modal_answerer.h"
#include "platform/application.h"
#include "picture/bitmap_surface.h"
#include "platform/image_control.h"
#include "controls/needle_gauge.h"
#include "picture/picture_loader.h"
#include "controls/spin_edit.h"
#include "ui/main_window.h"

using tessmo::ImageControl;
using tessmo::MemorySurface;

namespace {

// All three colour bytes are full, so the value reads as white whichever end holds red.
constexpr tessmo::TColor kWhite = 0xFFFFFF;

// Selects what Make puts on disk. None writes nothing, so it serves the cancelled and missing-file
// rows.
enum class Source { None, Pattern, Broken, Icon, Corpus, Fifo };

// Pattern and Icon are drawn at this size. For Corpus the size does not shape the file, but it
// must match the real picture, because tests compare control geometry with it.
struct Fixture {
  Source kind = Source::None;
  QSize size;
};

// Records the values a gauge shows, at each of its paints.
class GaugeWatch : public QObject {
 public:
  explicit GaugeWatch(tessmo::NeedleGauge* gauge) : gauge_(gauge) { gauge_->installEventFilter(this); }
  QList<int> shown;

 protected:
  // The filter runs before the gauge handles its own paint, so it reads the value about to be
  // drawn. Repeated paints of one value collapse: paints at 20, 20 and 25 give 20, 25. Because of
  // this, the expected lists do not depend on how often a value is repainted.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == gauge_ && event->type() == QEvent::Paint && (shown.isEmpty() || shown.last() != gauge_->Progress()))
      shown.append(gauge_->Progress());
    // False lets the paint go on to the gauge; true would swallow it.
    return false;
  }

 private:
  tessmo::NeedleGauge* gauge_;
};

// Records the areas painted on whatever control `imgTile` names at the time.
class TilePaintWatch : public QObject {
 public:
  // Execute replaces the result control, so a filter on one control would miss the new one. The
  // filter sits on the application and sees the events of every object in this thread.
  TilePaintWatch() { qApp->installEventFilter(this); }
  ~TilePaintWatch() override { qApp->removeEventFilter(this); }
  QList<QRect> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The global is read at each event, so a control created halfway through Execute is followed
    // from its first paint.
    if (event->type() == QEvent::Paint && watched == imgTile)
      painted.append(static_cast<QPaintEvent*>(event)->rect());
    return false;
  }
};

// Builds the picture the preview should show. The modulo wraps coordinates back into the cell: a
// 3x2 cell gives 9x6, and pixel (7, 5) comes from (1, 1). Both sides are narrowed to 16 bits, so a
// cell side may be at most 10922.
MemorySurface RepeatThreeByThree(const tessmo::PixelSurface& cell) {
  MemorySurface whole(static_cast<std::int16_t>(3 * cell.Width()), static_cast<std::int16_t>(3 * cell.Height()));
  for (int y = 0; y < whole.Height(); ++y)
    for (int x = 0; x < whole.Width(); ++x) whole.SetPixel(x, y, cell.Pixel(x % cell.Width(), y % cell.Height()));
  return whole;
}

MemorySurface Uniform(int width, int height, tessmo::TColor color) {
  return MemorySurface(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), color);
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The error box's caption for the executable the test runs as; CTest also runs
// a copy under a name longer than a caption holds.
QString ExpectedCaption() {
  // An unset variable and an empty one both read as an empty array, so both fall back to the usual
  // name.
  const QByteArray given = qgetenv("TESSMO_EXPECTED_CAPTION");
  return given.isEmpty() ? QStringLiteral("ui_window_tests") : QString::fromUtf8(given);
}

}  // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Source)

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init before and cleanup after each data row, so every row gets a new window,
  // folder and answerer. A slot named like a test plus _data fills that test's table.
  void init();
  void cleanup();

  void startUpControls_data();
  void startUpControls();
  void startUpMenus_data();
  void startUpMenus();
  void startUpState();
  void titleFromExecutable_data();
  void titleFromExecutable();

  void openOutcomes_data();
  void openOutcomes();
  void openDialogRules();
  void cancelledFirstOpenLeavesExecuteUnavailable();
  void openAfterExecuteResizesShownTile();

  void executeDoesNothing_data();
  void executeDoesNothing();
  void executeResult_data();
  void executeResult();
  void executeRepaintsOneColumnAtATime();
  void executeFaults_data();
  void executeFaults();
  void executeFromMenuAfterFaultRestoresIdle();

  void saveOutcomes_data();
  void saveOutcomes();
  void saveKeepsNameWithoutExtension();
  void saveCancelledChangesNothing();
  void saveOffersLastNameAndReplaces();
  void saveToFullDisk();
  void saveUnderFileSizeLimit();

  void aboutBoxes_data();
  void aboutBoxes();
  void exitEndsProgram_data();
  void exitEndsProgram();

 private:
  QString PathOf(const QString& name) const { return dir_->filePath(name); }
  // Writes the fixture and returns the surface it holds (white for non-bitmaps).
  MemorySurface Make(const Fixture& fixture, const QString& name);
  void OpenByDialog(const QString& path);
  void OpenExpectingError(const QString& path);
  // Goes through the menu action, so it works even while the button is hidden or disabled. Tests
  // that need the button click it with the mouse instead.
  void Execute() { frmT->Execute1->trigger(); }
  void SaveByDialog(const QString& path);
  // Renders the control anew and so checks what a user would see. TileCanvas reads the stored
  // picture instead, which can differ in size from the control after a later Open.
  MemorySurface Shown(QWidget* control) const { return SurfaceOf(control->grab().toImage()); }
  MemorySurface TileCanvas() const { return SurfaceOf(imgTile->Canvas().Image()); }
  QString LastBoxText() const { return answerer_->seen.empty() ? QString() : answerer_->seen.back().text; }
  int BoxesSeen() const;
  void CheckClipboardByAnotherProcess(const MemorySurface& expected);

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ModalAnswerer> answerer_;
};

// The size and ready flags are globals that outlive a window, so values left by the previous row
// would otherwise leak into this one.
void WindowTest::init() {
  // What the program has at its start.
  ImgW = ImgH = HalfW = HalfH = 0;
  SrcReady = false;
  dir_ = std::make_unique<QTemporaryDir>();
  answerer_ = std::make_unique<ModalAnswerer>();
  // The result is not kept: the following lines reach the window through the global frmT, so it
  // must be set once construction is done.
  new TfrmT;
  frmT->show();
  // Later steps grab pixels, click and count paints, which needs a window already on the screen.
  QVERIFY(QTest::qWaitForWindowExposed(frmT));
}

// Runs after each row. The window is destroyed first, while the answerer and the folder still
// exist.
void WindowTest::cleanup() {
  QVERIFY2(answerer_->AllAnswered(), "a dialog or box the test expected never came");
  QCOMPARE(answerer_->unexpected, 0);
  delete frmT;
  // Destroying the window has to clear the global too, or the next row would start with a dangling
  // pointer.
  QCOMPARE(frmT, nullptr);
  answerer_.reset();
  dir_.reset();
}

// Returns the pixels the program is expected to load, for later comparison. The icon gives a white
// surface of its size; Broken, Fifo and None give a 0x0 one.
MemorySurface WindowTest::Make(const Fixture& fixture, const QString& name) {
  const QString path = PathOf(name);
  const auto width = static_cast<std::int16_t>(fixture.size.width());
  const auto height = static_cast<std::int16_t>(fixture.size.height());
  switch (fixture.kind) {
    case Source::Pattern: {
      MemorySurface surface = PatternSurface(width, height);
      WriteBmpFixture(path, surface);
      return surface;
    }
    case Source::Broken: {
      // "BM" and a 20-byte information header, which no bitmap has.
      QByteArray bytes(64, '\0');
      bytes[0] = 'B';
      bytes[1] = 'M';
      // The file header takes 14 bytes, so the little-endian length of the information header
      // starts at offset 14. The three zero bytes after it make the length read as 20.
      bytes[14] = 20;
      QFile file(path);
      file.open(QIODevice::WriteOnly);
      // The bytes reach the disk when the local file object is destroyed on return, before any
      // test opens the path.
      file.write(bytes);
      return MemorySurface(0, 0);
    }
    case Source::Icon:
      WriteIconFixture(path, width, height);
      return Uniform(width, height, kWhite);
    case Source::Corpus: {
      // The macro must expand to a string literal, because it is joined with the path by literal
      // concatenation.
      const QString corpus = QStringLiteral(TESSMO_CORPUS "/pictures/sunset-64x48.bmp");
      // QFile::copy refuses to overwrite, which is no hindrance here as each row starts with an
      // empty folder.
      QFile::copy(corpus, path);
      // The expected pixels come from the program's own loader, so Corpus rows check what happens
      // after loading rather than the decoding itself.
      tessmo::Picture picture = tessmo::LoadPicture(corpus.toStdString());
      return SurfaceOf(picture.Bitmap());
    }
    case Source::Fifo:
      // Nothing opens the writing end, so an ordinary blocking open for reading would hang. The
      // row using this pipe expects an error box instead.
      mkfifo(QFile::encodeName(path).constData(), 0644);
      break;
    case Source::None:
      break;
  }
  return MemorySurface(0, 0);
}

// The answer has to be queued before the trigger, because the dialog is modal and trigger returns
// only after it has closed.
void WindowTest::OpenByDialog(const QString& path) {
  answerer_->Expect(ModalAnswerer::TypeName(path));
  frmT->Open1->trigger();
}

// Two answers are queued in the order the windows appear: first the file dialog, then the error
// box that follows it.
void WindowTest::OpenExpectingError(const QString& path) {
  answerer_->Expect(ModalAnswerer::TypeName(path));
  answerer_->Expect(ModalAnswerer::PressOk());
  frmT->Open1->trigger();
}

void WindowTest::SaveByDialog(const QString& path) {
  answerer_->Expect(ModalAnswerer::TypeName(path));
  frmT->Save1->trigger();
}

// The answerer's list holds file dialogs as well, so only entries of the message box class count.
// Each comparison adds 0 or 1.
int WindowTest::BoxesSeen() const {
  int boxes = 0;
  for (const SeenModal& modal : answerer_->seen) boxes += modal.class_name == QLatin1String("QMessageBox");
  return boxes;
}

// Reads the clipboard back through xclip, so the data has to survive the trip to another program.
// A failed check returns from this helper only: the calling test runs on, already marked as
// failed.
void WindowTest::CheckClipboardByAnotherProcess(const MemorySurface& expected) {
  // xclip talks to an X server, so under any other platform plugin the check is left out.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  // xclip asks this process for the data, so the event loop must run meanwhile.
  auto read_back = [](const QStringList& arguments) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    // If xclip is missing or does not start within five seconds, the empty result fails the first
    // check on the targets.
    if (!xclip.waitForStarted(5000)) return QByteArray();
    // qWaitFor keeps processing events, so this process can hand over the data.
    // QProcess::waitForFinished would block here, with xclip waiting for an answer that could not
    // be sent. After ten seconds xclip is killed and whatever it printed is returned.
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000)) xclip.kill();
    return xclip.readAllStandardOutput();
  };
  // TARGETS is the X11 request for the list of types the clipboard owner offers; both image types
  // must be in it before either is fetched.
  const QByteArray targets =
      read_back({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("TARGETS"),
                QStringLiteral("-o")});
  QVERIFY2(targets.contains("image/png"), targets.constData());
  QVERIFY2(targets.contains("image/bmp"), targets.constData());
  for (const char* type : {"image/png", "image/bmp"}) {
    const QByteArray data =
        read_back({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QString::fromLatin1(type),
                  QStringLiteral("-o")});
    // The format is detected from the bytes, and data that cannot be decoded gives a null image.
    const QImage pasted = QImage::fromData(data);
    QVERIFY2(!pasted.isNull(), type);
    // FirstDifference gives an empty string for equal surfaces; otherwise its text appears in the
    // failure message.
    QCOMPARE(FirstDifference(SurfaceOf(pasted), expected), QString());
  }
}

// ---------------------------------------------------------------- start-up

void WindowTest::startUpControls_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<bool>("visible");
  QTest::addColumn<QString>("hint");

  // clang-format off
  QTest::newRow("source picture 128x128 at 8,72") << "imgOrg"  << QRect(8, 72, 128, 128)  << true  << "";
  QTest::newRow("gauge hidden at 8,208")          << "gaugeB"  << QRect(8, 208, 73, 25)   << false << "";
  // The preview is three times the 128x128 source picture, the same 3x3 ratio that a later Open
  // keeps.
  QTest::newRow("preview 384x384 at 184,72")      << "imgVIew" << QRect(184, 72, 384, 384) << true  << "";
  QTest::newRow("label at 16,0")                  << "Label1"  << QRect(16, 0, 98, 13)    << true  << "";
  QTest::newRow("button hidden, with its hint")   << "btnT"    << QRect(128, 0, 241, 41)  << false << "発音の例：ゴゴー　エ～～ンド　ゴ～～ズ　オォン";
  QTest::newRow("spin edit with its hint")        << "seP"     << QRect(40, 16, 49, 22)   << true  << "1-99(10=リニア)";
  // clang-format on
}

void WindowTest::startUpControls() {
  QFETCH(QString, control);
  QFETCH(QRect, geometry);
  QFETCH(bool, visible);
  QFETCH(QString, hint);
  // Qt Test fills the data table before init has made a window, so the rows carry names and the
  // pointers are looked up here. A name that is not in the map throws.
  const std::map<QString, QWidget*> controls = {
      {"imgOrg", frmT->imgOrg}, {"gaugeB", frmT->gaugeB}, {"imgVIew", frmT->imgVIew},
      {"Label1", frmT->Label1}, {"btnT", frmT->btnT},     {"seP", frmT->seP}};
  QWidget* widget = controls.at(control);
  QCOMPARE(widget->parentWidget(), frmT->Client());
  QCOMPARE(widget->geometry(), geometry);
  QCOMPARE(widget->isVisible(), visible);
  QCOMPARE(widget->toolTip(), hint);
}

void WindowTest::startUpMenus_data() {
  QTest::addColumn<int>("menu");
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("menu_caption");
  QTest::addColumn<QString>("item_caption");
  QTest::addColumn<bool>("enabled");

  // clang-format off
  QTest::newRow("File > Open")              << 0 << 0 << "&File"    << "&Open"                     << true;
  QTest::newRow("File > Save")              << 0 << 1 << "&File"    << "&Save"                     << true;
  QTest::newRow("File > Exit")              << 0 << 2 << "&File"    << "E&xit"                     << true;
  // This is the one item that starts disabled; it becomes available once an Open dialog has been
  // answered with a name.
  QTest::newRow("Execute > Execute, off")   << 1 << 0 << "&Execute" << "&Execute"                  << false;
  QTest::newRow("About > About Tessmo")     << 2 << 0 << "&About"   << "&About Tessmo"             << true;
  QTest::newRow("About > 256 colours")      << 2 << 1 << "&About"   << "256色以下のマシンについて" << true;
  QTest::newRow("About > support")          << 2 << 2 << "&About"   << "サポートについて"          << true;
  // clang-format on
}

void WindowTest::startUpMenus() {
  QFETCH(int, menu);
  QFETCH(int, item);
  QFETCH(QString, menu_caption);
  QFETCH(QString, item_caption);
  QFETCH(bool, enabled);
  const QList<QAction*> menus = frmT->menuBar()->actions();
  // Checked before indexing, so a missing menu fails the test instead of reading past the end of
  // the list.
  QCOMPARE(menus.size(), 3);
  QCOMPARE(menus[menu]->text(), menu_caption);
  const QList<QAction*> items = menus[menu]->menu()->actions();
  // The Execute menu, at index 1, holds a single item; File and About hold three each.
  QCOMPARE(items.size(), menu == 1 ? 1 : 3);
  QCOMPARE(items[item]->text(), item_caption);
  QCOMPARE(items[item]->isEnabled(), enabled);
  QVERIFY(items[item]->shortcut().isEmpty());
}

void WindowTest::startUpState() {
  QCOMPARE(frmT->windowTitle(), Utf8("Tessmo - ver √0.01j"));
  // frameGeometry includes the frame a window manager adds, so this value also depends on the
  // session the test runs in.
  QCOMPARE(frmT->frameGeometry(), QRect(62, 38, 599, 523));
  QCOMPARE(frmT->seP->Text(), QStringLiteral("20"));
  // The gauge shows 20 before any run, which is why most of the value lists in executeResult_data
  // begin with 20.
  QCOMPARE(frmT->gaugeB->Progress(), 20);
  // The spin edit is made of several widgets, and its inner editor is the one that takes the
  // focus, so the tab order is checked against that.
  QCOMPARE(frmT->btnT->nextInFocusChain(), frmT->seP->Editor());

  // The result control exists from the start, without a parent, unshown.
  QVERIFY(imgTile != nullptr);
  // A widget without a parent would appear as a window of its own if shown, so it has to stay
  // hidden until Execute puts a control in the client area.
  QCOMPARE(imgTile->parentWidget(), nullptr);
  QVERIFY(!imgTile->isVisible());
  // Saving before any Open writes a picture of this size, as the first row of saveOutcomes_data
  // expects.
  QCOMPARE(imgTile->size(), QSize(105, 105));
  QCOMPARE(imgTile->CurrentPicture().Kind(), tessmo::PictureKind::None);
  QVERIFY(!SrcReady);

  // The Japanese faces resolve to a real face, at 13 pixels, unscaled.
  QCOMPARE(frmT->font().family(), Utf8("ＭＳ ゴシック"));
  QCOMPARE(QFontInfo(frmT->Label1->font()).pixelSize(), 13);
  QCOMPARE(QFontInfo(frmT->Label1->font()).family(), QStringLiteral("IPAGothic"));
  QCOMPARE(QFontInfo(QFont(Utf8("ＭＳ 明朝"))).family(), QStringLiteral("IPAMincho"));
  // The tests compare exact pixels. On a scaled display a grabbed image would be larger than the
  // control it came from.
  QCOMPARE(frmT->devicePixelRatio(), 1.0);
  QCOMPARE(frmT->logicalDpiY(), 96);

  // A control made later lies above one made before; the button and the
  // spin edit above every image control.
  const QObjectList order = frmT->Client()->children();
  // Qt paints siblings in child-list order, so a higher index means nearer to the front.
  QVERIFY(order.indexOf(frmT->imgVIew) > order.indexOf(frmT->imgOrg));
  QVERIFY(order.indexOf(frmT->btnT) > order.indexOf(frmT->imgVIew));
  QVERIFY(order.indexOf(frmT->seP) > order.indexOf(frmT->imgVIew));
}

// The rows spell out the rule: take the text after the last slash, cut it at its last dot, keep
// the first letter as it is and put the rest in lower case.
void WindowTest::titleFromExecutable_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  // clang-format off
  QTest::newRow("plain name")                   << "/usr/bin/tessmo"      << "tessmo";
  QTest::newRow("capitals after the first go")  << "/opt/TESSMO"          << "Tessmo";
  QTest::newRow("extension dropped")            << "C:/apps/TessMo.exe"   << "Tessmo";
  // Only .bin is cut. Tile.Maker is left, and lowering all letters but the first gives Tile.maker.
  QTest::newRow("only the last extension")      << "/x/Tile.Maker.bin"    << "Tile.maker";
  QTest::newRow("lower first letter kept")      << "/x/tESSMO"            << "tessmo";
  QTest::newRow("dots in folders ignored")      << "/a.b/c.d/Tool"        << "Tool";
  // clang-format on
}

void WindowTest::titleFromExecutable() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(tessmo::Application::TitleFromExecutable(path), title);
}

// -------------------------------------------------------------------- Open

void WindowTest::openOutcomes_data() {
  QTest::addColumn<Fixture>("fixture");
  QTest::addColumn<QString>("name");      // as typed; empty cancels the dialog
  QTest::addColumn<QString>("file_name");  // as written on disk
  QTest::addColumn<QString>("error");     // %1 = the full name; empty: no box
  QTest::addColumn<bool>("src_ready");
  QTest::addColumn<int>("preview");       // 0 as before, 1 new and white, 2 new with the picture

  // Every row opens a 3x2 picture first, so "as before" shows.
  // clang-format off
  QTest::newRow("cancelled")                 << Fixture{}                          << ""           << ""            << ""                                            << false << 0;
  QTest::newRow("missing file")              << Fixture{}                          << "none.bmp"   << ""            << "ファイル %1 は開けません。"                  << false << 0;
  // The file holds a valid bitmap, so the refusal rests on the name alone. The message shows the
  // extension in capitals.
  QTest::newRow("unknown extension")         << Fixture{Source::Pattern, {4, 4}}   << "pic.png"    << "pic.png"     << "拡張子 .PNG の画像形式は処理できません。"    << false << 0;
  // An extension of four letters is not shown: the message has nothing after its dot.
  QTest::newRow("extension of four letters") << Fixture{Source::Pattern, {4, 4}}   << "pic.bmpx"   << "pic.bmpx"    << "拡張子 . の画像形式は処理できません。"       << false << 0;
  QTest::newRow("broken bitmap")             << Fixture{Source::Broken, {}}        << "bad.bmp"    << "bad.bmp"     << "ビットマップイメージが不正です。"            << false << 0;
  QTest::newRow("FIFO no one writes")        << Fixture{Source::Fifo, {}}          << "pipe.bmp"   << "pipe.bmp"    << "ファイル %1 は開けません。"                  << false << 0;
  // Here the error comes late: the source counts as ready and the preview has been replaced, but
  // it stays white. The earlier errors leave the old preview in place.
  QTest::newRow("icon, not a bitmap")        << Fixture{Source::Icon, {16, 16}}    << "pic.ico"    << "pic.ico"     << "ビットマップを持っている時のみイメージの変更が可能です。" << true << 1;
  QTest::newRow("bitmap 7x5")                << Fixture{Source::Pattern, {7, 5}}   << "pic.bmp"    << "pic.bmp"     << ""                                            << true  << 2;
  QTest::newRow("upper-case .BMP")           << Fixture{Source::Pattern, {2, 3}}   << "PIC.BMP"    << "PIC.BMP"     << ""                                            << true  << 2;
  // The dialog's default suffix completes the name, so the typed text and the name on disk differ.
  QTest::newRow("typed without extension")   << Fixture{Source::Pattern, {5, 1}}   << "plain"      << "plain.bmp"   << ""                                            << true  << 2;
  QTest::newRow("1x1 gives a 3x3 preview")   << Fixture{Source::Pattern, {1, 1}}   << "dot.bmp"    << "dot.bmp"     << ""                                            << true  << 2;
  QTest::newRow("corpus picture 64x48")      << Fixture{Source::Corpus, {64, 48}}  << "sunset.bmp" << "sunset.bmp"  << ""                                            << true  << 2;
  // clang-format on
}

void WindowTest::openOutcomes() {
  QFETCH(Fixture, fixture);
  QFETCH(QString, name);
  QFETCH(QString, file_name);
  QFETCH(QString, error);
  QFETCH(bool, src_ready);
  QFETCH(int, preview);

  // This first picture has a size that differs from every fixture opened after it, so old and new
  // state cannot be confused.
  const MemorySurface before = PatternSurface(3, 2);
  WriteBmpFixture(PathOf("before.bmp"), before);
  OpenByDialog(PathOf("before.bmp"));
  QVERIFY(SrcReady);
  // The pointers are kept because a successful Open makes a new preview control but only resizes
  // the result control.
  ImageControl* preview_before = frmT->imgVIew;
  ImageControl* tile_before = imgTile;

  const MemorySurface opened = Make(fixture, file_name);
  const QString typed = PathOf(name);
  if (name.isEmpty()) {
    answerer_->Expect(ModalAnswerer::Cancel());
    frmT->Open1->trigger();
  } else if (!error.isEmpty()) {
    OpenExpectingError(typed);
  } else {
    OpenByDialog(typed);
  }

  QCOMPARE(SrcReady, src_ready);
  if (!error.isEmpty()) {
    const SeenModal& box = answerer_->seen.back();
    // Two of the messages name the file; the others have no placeholder and are compared as they
    // stand.
    QCOMPARE(box.text, error.contains(QLatin1String("%1")) ? error.arg(typed) : error);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.button_count, 1);
    QCOMPARE(box.title, ExpectedCaption());
  } else {
    QCOMPARE(BoxesSeen(), 0);
  }
  // Past the dialog, the button and the menu item are available, also when the load failed.
  QVERIFY(frmT->Execute1->isEnabled());
  QVERIFY(frmT->btnT->isVisible());
  // The trailing blank matters: the caption left by a finished Execute is the same text without
  // it.
  QCOMPARE(frmT->btnT->text(), QStringLiteral("GO GO and GOes' ON! "));
  QCOMPARE(imgTile, tile_before);

  const bool replaced = src_ready;
  // After a failure the sizes must still be those of before.bmp. The icon row counts as replaced
  // although it raised an error.
  const QSize source_size = replaced ? fixture.size : QSize(3, 2);
  QCOMPARE(frmT->imgOrg->size(), source_size);
  QCOMPARE(frmT->imgOrg->pos(), QPoint(8, 72));
  QCOMPARE(QSize(ImgW, ImgH), source_size);
  QCOMPARE(imgTile->size(), source_size);

  switch (preview) {
    case 0:
      QCOMPARE(frmT->imgVIew, preview_before);
      // The old preview must still show the 3x2 picture three times each way, 9x6 in all.
      QCOMPARE(FirstDifference(Shown(frmT->imgVIew), RepeatThreeByThree(before)), QString());
      break;
    case 1:
      QVERIFY(frmT->imgVIew != preview_before);
      // Three times the source on each side: the 7x5 row gives 21x15.
      QCOMPARE(frmT->imgVIew->geometry(), QRect(QPoint(184, 72), 3 * source_size));
      QCOMPARE(FirstDifference(Shown(frmT->imgVIew), RepeatThreeByThree(Uniform(source_size.width(), source_size.height(), kWhite))),
               QString());
      break;
    default:
      QVERIFY(frmT->imgVIew != preview_before);
      QCOMPARE(frmT->imgVIew->geometry(), QRect(QPoint(184, 72), 3 * source_size));
      QVERIFY(frmT->imgVIew->isVisible());
      QCOMPARE(FirstDifference(Shown(frmT->imgOrg), opened), QString());
      QCOMPARE(FirstDifference(Shown(frmT->imgVIew), RepeatThreeByThree(opened)), QString());
      break;
  }
}

void WindowTest::openDialogRules() {
  WriteBmpFixture(PathOf("a.bmp"), PatternSurface(2, 2));
  OpenByDialog(PathOf("a.bmp"));
  OpenByDialog(PathOf("a.bmp"));
  QCOMPARE(answerer_->seen.size(), std::size_t{2});
  const SeenModal& first = answerer_->seen[0];
  QCOMPARE(first.class_name, QStringLiteral("QFileDialog"));
  QCOMPARE(first.name_filters, QStringList{QStringLiteral("BMP Files (*.bmp)")});
  QCOMPARE(first.default_suffix, QStringLiteral("bmp"));
  QCOMPARE(first.offered_name, QString());
  // The second dialog offers the name used last, without its folder.
  QCOMPARE(answerer_->seen[1].offered_name, QStringLiteral("a.bmp"));
}

// The cancelled row of openOutcomes has a picture open already and finds Execute available. Here
// nothing was opened before, so it must stay off.
void WindowTest::cancelledFirstOpenLeavesExecuteUnavailable() {
  answerer_->Expect(ModalAnswerer::Cancel());
  frmT->Open1->trigger();
  QVERIFY(!frmT->Execute1->isEnabled());
  QVERIFY(!frmT->btnT->isVisible());
  QVERIFY(!SrcReady);
}

void WindowTest::openAfterExecuteResizesShownTile() {
  const MemorySurface first = PatternSurface(4, 4);
  WriteBmpFixture(PathOf("first.bmp"), first);
  WriteBmpFixture(PathOf("second.bmp"), PatternSurface(6, 2));
  OpenByDialog(PathOf("first.bmp"));
  Execute();
  ImageControl* tile = imgTile;
  // Copied before the second Open, so a change to the stored picture would show up.
  const MemorySurface tile_before = TileCanvas();
  OpenByDialog(PathOf("second.bmp"));
  // Cut or extended at once; its picture stays as it was.
  QCOMPARE(imgTile, tile);
  QCOMPARE(imgTile->size(), QSize(6, 2));
  // The stored picture is still 4x4 while the control is 6x2. saveOutcomes covers what Save writes
  // from such a pair.
  QCOMPARE(FirstDifference(TileCanvas(), tile_before), QString());
  QCOMPARE(frmT->imgVIew->size(), QSize(18, 6));
}

// ----------------------------------------------------------------- Execute

void WindowTest::executeDoesNothing_data() {
  // The common condition of the rows is that SrcReady is false, though after the cancelled or
  // failed Open the button and the menu item are available.
  QTest::addColumn<QString>("before");
  // clang-format off
  QTest::newRow("right after start")           << "start";
  QTest::newRow("after a cancelled Open")      << "cancel";
  QTest::newRow("after an Open that failed")   << "missing";
  // clang-format on
}

void WindowTest::executeDoesNothing() {
  QFETCH(QString, before);
  WriteBmpFixture(PathOf("a.bmp"), PatternSurface(3, 3));
  if (before != QLatin1String("start")) {
    OpenByDialog(PathOf("a.bmp"));
    if (before == QLatin1String("cancel")) {
      answerer_->Expect(ModalAnswerer::Cancel());
      frmT->Open1->trigger();
    } else {
      OpenExpectingError(PathOf("missing.bmp"));
    }
  }
  // The caption depends on the row, so it is recorded rather than written out.
  const QString caption = frmT->btnT->text();
  ImageControl* tile = imgTile;
  // A successful run puts an image on the clipboard, so this text surviving shows that none took
  // place.
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  const std::size_t modals = answerer_->seen.size();

  Execute();
  QTest::mouseClick(frmT->btnT, Qt::LeftButton);

  QCOMPARE(answerer_->seen.size(), modals);
  QCOMPARE(imgTile, tile);
  QCOMPARE(frmT->btnT->text(), caption);
  QVERIFY(!frmT->gaugeB->isVisible());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void WindowTest::executeResult_data() {
  QTest::addColumn<Fixture>("fixture");
  QTest::addColumn<QString>("coefficient");  // typed into the spin edit
  QTest::addColumn<bool>("by_button");
  QTest::addColumn<int>("used");             // what the engine must have been given
  // The values fit 4 * (width / 2) equal steps to 100, with the halving in whole numbers and
  // fractions dropped. Width 5 gives 8 steps of 12.5: 12, 25, 37 and so on; width 6 gives 12
  // steps: 8, 16, 25. The leading 20 is the start-up value.
  QTest::addColumn<QList<int>>("gauge");     // values shown, in order

  // clang-format off
  QTest::newRow("2x2: gauge 25 50 75 100")          << Fixture{Source::Pattern, {2, 2}}  << "20" << true  << 20 << QList<int>{20, 25, 50, 75, 100};
  // Ten columns are drawn at this size but 100 is reached after eight steps; GaugeWatch drops the
  // repeated 100.
  QTest::newRow("5x5: gauge stops at 100")          << Fixture{Source::Pattern, {5, 5}}  << "20" << true  << 20 << QList<int>{20, 12, 25, 37, 50, 62, 75, 87, 100};
  QTest::newRow("3x2 at coefficient 10, by menu")   << Fixture{Source::Pattern, {3, 2}}  << "10" << false << 10 << QList<int>{20, 25, 50, 75, 100};
  // This row and the next differ in how the run is started: the menu passes 150 on, the button
  // corrects it to 99 first.
  QTest::newRow("menu keeps a typed 150")           << Fixture{Source::Pattern, {4, 3}}  << "150" << false << 150 << QList<int>{20, 12, 25, 37, 50, 62, 75, 87, 100};
  QTest::newRow("button corrects a typed 150 to 99") << Fixture{Source::Pattern, {4, 3}} << "150" << true  << 99 << QList<int>{20, 12, 25, 37, 50, 62, 75, 87, 100};
  QTest::newRow("empty text reads as 1")            << Fixture{Source::Pattern, {6, 4}}  << ""   << false << 1  << QList<int>{20, 8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91, 100};
  // An empty list means the gauge values are not compared for this row.
  QTest::newRow("corpus picture 64x48")             << Fixture{Source::Corpus, {64, 48}} << "20" << true  << 20 << QList<int>{};
  // clang-format on
}

void WindowTest::executeResult() {
  QFETCH(Fixture, fixture);
  QFETCH(QString, coefficient);
  QFETCH(bool, by_button);
  QFETCH(int, used);
  QFETCH(QList<int>, gauge);

  const MemorySurface source = Make(fixture, QStringLiteral("source.bmp"));
  OpenByDialog(PathOf("source.bmp"));
  frmT->seP->SetText(coefficient);
  // The editor gets the focus so that a mouse click on the button can take it away, as with a real
  // user. Triggering the menu action leaves it where it is.
  frmT->seP->Editor()->setFocus();
  GaugeWatch watch(frmT->gaugeB);
  ImageControl* old_tile = imgTile;
  // A QPointer turns null when its object is deleted, which shows that the old control was really
  // destroyed and not just hidden.
  QPointer<ImageControl> old_tile_guard(old_tile);

  if (by_button) {
    QTest::mouseClick(frmT->btnT, Qt::LeftButton);
  } else {
    Execute();
  }

  QCOMPARE(BoxesSeen(), 0);
  // Worked out from the source and the coefficient in the table, so the result is checked against
  // something not read from the window.
  const MemorySurface expected = ReferenceTile(source, used);
  QVERIFY(old_tile_guard.isNull());
  QCOMPARE(imgTile->parentWidget(), frmT->Client());
  QCOMPARE(imgTile->geometry(), QRect(QPoint(8, 240), fixture.size));
  QVERIFY(imgTile->isVisible());
  // The newest image control lies above the gauge and the other pictures, below the button and the edit.
  const QObjectList order = frmT->Client()->children();
  QVERIFY(order.indexOf(imgTile) > order.indexOf(frmT->imgVIew));
  QVERIFY(order.indexOf(imgTile) > order.indexOf(frmT->gaugeB));
  QVERIFY(order.indexOf(frmT->btnT) > order.indexOf(imgTile));
  QVERIFY(order.indexOf(frmT->seP) > order.indexOf(imgTile));
  // The stored picture and the rendered control are checked apart, so a right picture painted
  // wrongly still fails.
  QCOMPARE(FirstDifference(TileCanvas(), expected), QString());
  QCOMPARE(FirstDifference(Shown(imgTile), expected), QString());
  // Whole-number halves: a width of 5 gives 2.
  QCOMPARE(HalfW, fixture.size.width() / 2);
  QCOMPARE(HalfH, fixture.size.height() / 2);

  const QImage pasted = QGuiApplication::clipboard()->image();
  QCOMPARE(pasted.size(), fixture.size);
  QCOMPARE(FirstDifference(SurfaceOf(pasted), expected), QString());
  CheckClipboardByAnotherProcess(expected);

  // After a run the preview repeats the result instead of the opened picture.
  QCOMPARE(FirstDifference(Shown(frmT->imgVIew), RepeatThreeByThree(expected)), QString());

  if (!gauge.isEmpty()) QCOMPARE(watch.shown, gauge);
  // The gauge is hidden again but keeps its last value, so a second run in the same window would
  // start from 100.
  QCOMPARE(frmT->gaugeB->Progress(), 100);
  QVERIFY(!frmT->gaugeB->isVisible());
  QCOMPARE(frmT->btnT->text(), QStringLiteral("GO GO and GOes' ON!"));
  QVERIFY(frmT->btnT->isEnabled());
  QVERIFY(frmT->Execute1->isEnabled());
}

void WindowTest::executeRepaintsOneColumnAtATime() {
  WriteBmpFixture(PathOf("a.bmp"), PatternSurface(5, 5));
  OpenByDialog(PathOf("a.bmp"));
  // Lets paints still pending from Open finish before the watch is installed, so they are not
  // counted with those of Execute.
  QTest::qWait(20);
  TilePaintWatch watch;
  Execute();
  const QList<QRect> painted = watch.painted;
  // The fresh, still empty control first, then each column with rows, at once.
  QVERIFY(!painted.isEmpty());
  QCOMPARE(painted.first(), QRect(0, 0, 5, 5));
  const QList<QRect> columns = painted.mid(1);
  // The height 5 is drawn in two bands, rows 0 to 2 and rows 3 to 4. Each band goes from left to
  // right in strips one pixel wide, ten paints in all. Merged repaints would give fewer, larger
  // areas and fail the comparison.
  const QList<QRect> expected = {QRect(0, 0, 1, 3), QRect(1, 0, 1, 3), QRect(2, 0, 1, 3), QRect(3, 0, 1, 3),
                                 QRect(4, 0, 1, 3), QRect(0, 3, 1, 2), QRect(1, 3, 1, 2), QRect(2, 3, 1, 2),
                                 QRect(3, 3, 1, 2), QRect(4, 3, 1, 2)};
  QCOMPARE(columns, expected);
}

void WindowTest::executeFaults_data() {
  QTest::addColumn<Fixture>("fixture");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("error");
  QTest::addColumn<int>("gauge");  // the value the gauge was left with

  // clang-format off
  QTest::newRow("1 pixel wide: division by zero")  << Fixture{Source::Pattern, {1, 4}}  << "wide1.bmp" << "0 による浮動小数点数除算。"      << 20;
  // The halved height is 0. Width 4 gives 8 gauge steps of 12.5, and 12 is the first of them, so
  // the fault comes after one step.
  QTest::newRow("1 pixel high: invalid operation") << Fixture{Source::Pattern, {4, 1}}  << "high1.bmp" << "不正な浮動小数点数演算命令。"    << 12;
  // Width 16 gives 32 steps of 3.125, so 3 is again the first step.
  QTest::newRow("icon: not a bitmap")              << Fixture{Source::Icon, {16, 16}}   << "pic.ico"   << "ビットマップを持っている時のみイメージの変更が可能です。" << 3;
  // clang-format on
}

void WindowTest::executeFaults() {
  QFETCH(Fixture, fixture);
  QFETCH(QString, name);
  QFETCH(QString, error);
  QFETCH(int, gauge);

  Make(fixture, name);
  // An icon already raises this error during Open, so this row answers two boxes: one here and one
  // from Execute.
  if (fixture.kind == Source::Icon) {
    OpenExpectingError(PathOf(name));
    QCOMPARE(LastBoxText(), error);
  } else {
    OpenByDialog(PathOf(name));
  }
  // Execute does nothing without this flag, so the faults below would not be reached.
  QVERIFY(SrcReady);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  ImageControl* preview = frmT->imgVIew;
  const MemorySurface preview_before = Shown(preview);

  answerer_->Expect(ModalAnswerer::PressOk());
  QTest::mouseClick(frmT->btnT, Qt::LeftButton);

  const SeenModal& box = answerer_->seen.back();
  QCOMPARE(box.text, error);
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(box.button_count, 1);
  QCOMPARE(box.title, ExpectedCaption());
  QVERIFY(!box.has_parent);
  // The busy state stays; nothing after the fault ran.
  QCOMPARE(frmT->btnT->text(), QStringLiteral("progress..."));
  QVERIFY(!frmT->btnT->isEnabled());
  QVERIFY(frmT->gaugeB->isVisible());
  QCOMPARE(frmT->gaugeB->Progress(), gauge);
  QVERIFY(frmT->Execute1->isEnabled());
  // The halves were stored before the fault, as was the new result control checked below.
  QCOMPARE(HalfW, fixture.size.width() / 2);
  QCOMPARE(HalfH, fixture.size.height() / 2);
  QVERIFY(imgTile->isVisible());
  QCOMPARE(imgTile->geometry(), QRect(QPoint(8, 240), fixture.size));
  QCOMPARE(imgTile->CurrentPicture().Kind(), tessmo::PictureKind::None);  // nothing was written
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  QCOMPARE(frmT->imgVIew, preview);
  QCOMPARE(FirstDifference(Shown(preview), preview_before), QString());
}

void WindowTest::executeFromMenuAfterFaultRestoresIdle() {
  WriteBmpFixture(PathOf("wide1.bmp"), PatternSurface(1, 3));
  const MemorySurface good = PatternSurface(3, 3);
  WriteBmpFixture(PathOf("good.bmp"), good);
  OpenByDialog(PathOf("wide1.bmp"));
  answerer_->Expect(ModalAnswerer::PressOk());
  // Started from the menu, yet the fault leaves the button disabled just as a click would.
  Execute();
  QVERIFY(!frmT->btnT->isEnabled());

  // Open shows the button but does not enable it; the menu item still works.
  OpenByDialog(PathOf("good.bmp"));
  QVERIFY(!frmT->btnT->isEnabled());
  QCOMPARE(frmT->btnT->text(), QStringLiteral("GO GO and GOes' ON! "));
  // A run that reaches its end enables the button again and hides the gauge, clearing what the
  // faulted run left behind.
  Execute();
  QVERIFY(frmT->btnT->isEnabled());
  QCOMPARE(frmT->btnT->text(), QStringLiteral("GO GO and GOes' ON!"));
  QVERIFY(!frmT->gaugeB->isVisible());
  QCOMPARE(FirstDifference(TileCanvas(), ReferenceTile(good, 20)), QString());

  // A second run at another coefficient replaces the result everywhere.
  frmT->seP->SetText(QStringLiteral("1"));
  Execute();
  const MemorySurface second = ReferenceTile(good, 1);
  // Guards the test itself: if both coefficients gave the same tile, the checks below could not
  // tell a second run from none.
  QVERIFY(FirstDifference(second, ReferenceTile(good, 20)) != QString());
  QCOMPARE(FirstDifference(TileCanvas(), second), QString());
  QCOMPARE(FirstDifference(SurfaceOf(QGuiApplication::clipboard()->image()), second), QString());
  QCOMPARE(FirstDifference(Shown(frmT->imgVIew), RepeatThreeByThree(second)), QString());
}

// -------------------------------------------------------------------- Save

void WindowTest::saveOutcomes_data() {
  // A default QSize is -1x-1 and so not valid; saveOutcomes uses that to skip the step.
  QTest::addColumn<QSize>("executed");  // the picture opened and executed first; empty: none
  QTest::addColumn<QSize>("opened_last");  // opened after that; empty: none
  QTest::addColumn<QSize>("written");
  // 54 header bytes plus the rows, each of three bytes a pixel padded to a multiple of four. For
  // 105x105 a row is 315 bytes padded to 316, and 54 + 316 * 105 = 33234.
  QTest::addColumn<qint64>("bytes");

  // clang-format off
  QTest::newRow("before any Open: 105x105 white")     << QSize()       << QSize()      << QSize(105, 105) << qint64(33234);
  QTest::newRow("after Open, before Execute: white")  << QSize()       << QSize(5, 3)  << QSize(5, 3)     << qint64(54 + 16 * 3);
  QTest::newRow("after Execute of 3x2")               << QSize(3, 2)   << QSize()      << QSize(3, 2)     << qint64(78);
  QTest::newRow("4x4 tile, then a 6x2 Open: extended") << QSize(4, 4)  << QSize(6, 2)  << QSize(6, 2)     << qint64(54 + 20 * 2);
  QTest::newRow("5x5 tile, then a 2x3 Open: cut")     << QSize(5, 5)   << QSize(2, 3)  << QSize(2, 3)     << qint64(54 + 8 * 3);
  // clang-format on
}

void WindowTest::saveOutcomes() {
  QFETCH(QSize, executed);
  QFETCH(QSize, opened_last);
  QFETCH(QSize, written);
  QFETCH(qint64, bytes);

  // An empty tile contains no point, so without an Execute the whole expected picture is white.
  MemorySurface tile(0, 0);
  if (executed.isValid()) {
    const MemorySurface source = PatternSurface(static_cast<std::int16_t>(executed.width()), static_cast<std::int16_t>(executed.height()));
    WriteBmpFixture(PathOf("executed.bmp"), source);
    OpenByDialog(PathOf("executed.bmp"));
    Execute();
    // 20 is the coefficient the spin edit starts with, and this test leaves it alone.
    tile = ReferenceTile(source, 20);
  }
  if (opened_last.isValid()) {
    WriteBmpFixture(PathOf("last.bmp"),
                    PatternSurface(static_cast<std::int16_t>(opened_last.width()), static_cast<std::int16_t>(opened_last.height())));
    OpenByDialog(PathOf("last.bmp"));
  }

  SaveByDialog(PathOf("out.bmp"));

  QCOMPARE(BoxesSeen(), 0);
  QCOMPARE(QFileInfo(PathOf("out.bmp")).size(), bytes);
  QCOMPARE(QSize(ImgW, ImgH), written);
  MemorySurface expected(static_cast<std::int16_t>(written.width()), static_cast<std::int16_t>(written.height()));
  // The saved picture takes the size of the last Open and the pixels of the tile, with white where
  // the tile does not reach. A 4x4 tile saved as 6x2 loses its rows 2 and 3 and gains white
  // columns 4 and 5.
  for (int y = 0; y < written.height(); ++y)
    for (int x = 0; x < written.width(); ++x) expected.SetPixel(x, y, tile.Contains(x, y) ? tile.Pixel(x, y) : kWhite);
  // Read back by Qt's own reader, not ours.
  QCOMPARE(FirstDifference(SurfaceOf(QImage(PathOf("out.bmp"), "BMP")), expected), QString());
  QCOMPARE(frmT->cursor().shape(), Qt::ArrowCursor);
}

// Unlike the Open dialog, the Save dialog sets no default suffix, so the typed name reaches the
// disk unchanged.
void WindowTest::saveKeepsNameWithoutExtension() {
  SaveByDialog(PathOf("plain"));
  QVERIFY(QFileInfo::exists(PathOf("plain")));
  QVERIFY(!QFileInfo::exists(PathOf("plain.bmp")));
  QCOMPARE(answerer_->seen.back().default_suffix, QString());
  QCOMPARE(answerer_->seen.back().name_filters, QStringList{QStringLiteral("24bit BMP (*.bmp)")});
}

void WindowTest::saveCancelledChangesNothing() {
  WriteBmpFixture(PathOf("a.bmp"), PatternSurface(3, 2));
  OpenByDialog(PathOf("a.bmp"));
  const QStringList before = QDir(dir_->path()).entryList(QDir::Files);
  answerer_->Expect(ModalAnswerer::Cancel());
  frmT->Save1->trigger();
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), before);
  QCOMPARE(QSize(ImgW, ImgH), QSize(3, 2));
  // The attribute shows whether the window has a cursor of its own. Comparing the shape would not
  // do, since an arrow is also the default.
  QVERIFY(!frmT->testAttribute(Qt::WA_SetCursor));
  // The unsaved result control was not given a picture.
  QCOMPARE(imgTile->CurrentPicture().Kind(), tessmo::PictureKind::None);
}

void WindowTest::saveOffersLastNameAndReplaces() {
  // A name longer than 79 characters goes through whole.
  const QString folder = QStringLiteral("a-folder-whose-name-alone-is-long-enough-to-pass-the-old-limit-of-seventy-nine");
  QVERIFY(QDir(dir_->path()).mkpath(folder));
  const QString target = PathOf(folder + QStringLiteral("/tile.bmp"));
  // Makes sure the path really passes the length under test, however short the temporary folder's
  // name is.
  QVERIFY(target.size() > 79);
  SaveByDialog(target);
  QCOMPARE(QFileInfo(target).size(), qint64(33234));

  WriteBmpFixture(PathOf("small.bmp"), PatternSurface(2, 2));
  OpenByDialog(PathOf("small.bmp"));
  SaveByDialog(target);
  const SeenModal& second = answerer_->seen.back();
  QCOMPARE(second.offered_name, QStringLiteral("tile.bmp"));
  QVERIFY(!second.confirms_overwrite);
  QCOMPARE(BoxesSeen(), 0);
  // The second picture is much smaller: rows of 6 bytes padded to 8 give 70 bytes. A leftover tail
  // of the first 33234 would show in the size.
  QCOMPARE(QFileInfo(target).size(), qint64(54 + 8 * 2));
}

void WindowTest::saveToFullDisk() {
  // On Linux every write to this device fails as if the disk were full, so the error can be
  // provoked without filling one.
  answerer_->Expect(ModalAnswerer::TypeName(QStringLiteral("/dev/full")));
  answerer_->Expect(ModalAnswerer::PressOk());
  frmT->Save1->trigger();
  const SeenModal& box = answerer_->seen.back();
  QCOMPARE(box.text, Utf8("ディスクがいっぱいです。"));
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(box.title, ExpectedCaption());
  // init set both to 0, so Save had taken the size from the result control even though the writing
  // failed.
  QCOMPARE(QSize(ImgW, ImgH), QSize(105, 105));
  QCOMPARE(frmT->cursor().shape(), Qt::ArrowCursor);
}

// A limit that the first write already meets: without SIGXFSZ ignored it
// would end this process.
void WindowTest::saveUnderFileSizeLimit() {
  const QString target = PathOf(QStringLiteral("kept.bmp"));
  // Recognisable old content, to show afterwards that a failed save leaves the existing file as it
  // was.
  const QByteArray old(3000, 'k');
  {
    // The inner scope closes the file, so its bytes are on disk before the limit drops to 0.
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit none = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
  // again without special rights.
  none.rlim_cur = 0;
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &none), 0);
  answerer_->Expect(ModalAnswerer::TypeName(target));
  answerer_->Expect(ModalAnswerer::PressOk());
  frmT->Save1->trigger();
  // Restored before any check, because a failing check returns at once and the limit would then
  // hold for all later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  QCOMPARE(LastBoxText(), Utf8("ディスクがいっぱいです。"));
  QFile file(target);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), old);
  // Hidden entries are listed too, so a temporary file left behind by the failed save would be
  // found.
  QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("kept.bmp")});
}

// ------------------------------------------------------------ About, Exit

void WindowTest::aboutBoxes_data() {
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("text");
  // clang-format off
  QTest::newRow("About Tessmo")          << 0 << "やっほ～"          << "Tessmo ver √0.01j";
  QTest::newRow("256 colours or fewer")  << 1 << "あ、ひで～"        << "や～い";
  QTest::newRow("support")               << 2 << "全然違うやんけ。"  << "北海道にあるのはサッポロ";
  // clang-format on
}

void WindowTest::aboutBoxes() {
  QFETCH(int, item);
  QFETCH(QString, title);
  QFETCH(QString, text);
  answerer_->Expect(ModalAnswerer::PressOk());
  // The index is the item's place in the About menu, in the order startUpMenus checks.
  frmT->About->actions()[item]->trigger();
  QCOMPARE(answerer_->seen.size(), std::size_t{1});
  const SeenModal& box = answerer_->seen.back();
  QCOMPARE(box.title, title);
  QCOMPARE(box.text, text);
  QCOMPARE(box.icon, QMessageBox::Information);
  QCOMPARE(box.button_count, 1);
  // The box blocks the whole program although it has no parent window.
  QVERIFY(box.application_modal);
  QVERIFY(!box.has_parent);
}

void WindowTest::exitEndsProgram_data() {
  // The stages build on each other: 1 opens a picture, 2 also executes, and 3 does both and closes
  // the window by another route.
  QTest::addColumn<int>("stage");
  // clang-format off
  QTest::newRow("right after start") << 0;
  QTest::newRow("after Open")        << 1;
  QTest::newRow("after Execute")     << 2;
  QTest::newRow("closed from its title bar after Execute") << 3;
  // clang-format on
}

void WindowTest::exitEndsProgram() {
  QFETCH(int, stage);
  WriteBmpFixture(PathOf("a.bmp"), PatternSurface(3, 3));
  if (stage >= 1) OpenByDialog(PathOf("a.bmp"));
  if (stage >= 2) Execute();
  const QStringList files = QDir(dir_->path()).entryList(QDir::Files);

  // The program's own loop: it must end by itself once the window closes.
  if (stage == 3) {
    // What the window system hands over when the title bar's close button is pressed.
    QTimer::singleShot(0, frmT->windowHandle(), [] {
      QCloseEvent close;
      QCoreApplication::sendEvent(frmT->windowHandle(), &close);
    });
  } else {
    // Deferred for the same reason: the action has to be triggered inside the running loop.
    QTimer::singleShot(0, frmT->Exit1, &QAction::trigger);
  }
  bool timed_out = false;
  QTimer::singleShot(10000, qApp, [&timed_out] {
    timed_out = true;
    QCoreApplication::exit(1);
  });
  const int code = QCoreApplication::exec();
  QVERIFY(!timed_out);
  // Code 0 is the ordinary end of the loop.
  QCOMPARE(code, 0);
  QVERIFY(!frmT->isVisible());
  // The one entry is the Open dialog; leaving must not ask any question, even with an unsaved
  // result.
  QCOMPARE(answerer_->seen.size(), std::size_t(stage >= 1 ? 1 : 0));
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), files);
}

int main(int argc, char** argv) {
  tessmo::Application::SendRepaintsOverTheConnection();
  // The program's own application class is used instead of the plain one QTEST_MAIN would create.
  // This one object serves all tests, while init makes a new window for each row.
  tessmo::Application application(argc, argv);
  WindowTest test;
  // Returns 0 when all tests pass, so the exit code tells CTest the outcome.
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
