// `tessmo FILE`: the file opened at start-up as File > Open opens a chosen
// name, with the same outcomes; without a file nothing is opened.

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "fixtures.h"
#include "modal_answerer.h"
#include "platform/image_control.h"
#include "ui/main_window.h"

using tessmo::MemorySurface;

// Each case gets its own window and answerer from init and gives them up in cleanup, where
// leftover answers and unexpected windows fail the case.
class OpenAtStartUpTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void opensAsTheDialogWould();
  void failureShownAndWindowGoesOn_data();
  void failureShownAndWindowGoesOn();

 private:
  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  // One directory serves all the cases, so files written by one are still there for the next;
  // missing.bmp must stay a name that nothing here writes.
  QTemporaryDir dir_;
  std::unique_ptr<ModalAnswerer> answerer_;
};

void OpenAtStartUpTest::init() {
  // These are globals that outlive the window: after a case that loaded a picture, SrcReady would
  // still be true and the checks that nothing is open yet would fail.
  ImgW = ImgH = HalfW = HalfH = 0;
  SrcReady = false;
  answerer_ = std::make_unique<ModalAnswerer>();
  // The pointer is not kept here; the tests reach the new form through frmT, and cleanup deletes
  // it.
  new TfrmT;
  frmT->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmT));
}

void OpenAtStartUpTest::cleanup() {
  QVERIFY2(answerer_->AllAnswered(), "a dialog or box the test expected never came");
  QCOMPARE(answerer_->unexpected, 0);
  delete frmT;
  answerer_.reset();
}

void OpenAtStartUpTest::opensAsTheDialogWould() {
  // Unequal sides reveal a swapped width and height, and 23 pixels make 69 bytes, so the rows of
  // the 24-bit file need padding to 72.
  const MemorySurface picture = PatternSurface(23, 17);
  WriteBmpFixture(PathOf(QStringLiteral("start.bmp")), picture);
  frmT->OpenAtStartUp(PathOf(QStringLiteral("start.bmp")).toStdString());
  // Not before the event loop runs.
  QVERIFY(!SrcReady);
  // Waiting here turns the event loop, which lets the postponed load run.
  QTRY_VERIFY(SrcReady);
  QCOMPARE(ImgW, 23);
  QCOMPARE(ImgH, 17);
  QVERIFY(frmT->Execute1->isEnabled());
  QVERIFY(frmT->btnT->isVisible());
  // The space at the end matters: after Execute the large picture test expects the same words
  // without it.
  QCOMPARE(frmT->btnT->text(), QStringLiteral("GO GO and GOes' ON! "));
  QCOMPARE(FirstDifference(SurfaceOf(frmT->imgOrg->Canvas().Image()), picture), QString());
  // The preview is three times the picture each way: 3 x 23 = 69 and 3 x 17 = 51.
  QCOMPARE(frmT->imgVIew->size(), QSize(69, 51));
  QCOMPARE(imgTile->size(), QSize(23, 17));

  // The dialog then starts with the name, as after a chosen one.
  answerer_->Expect(ModalAnswerer::Cancel());
  frmT->Open1->trigger();
  QCOMPARE(answerer_->seen.back().offeredName, QStringLiteral("start.bmp"));
}

void OpenAtStartUpTest::failureShownAndWindowGoesOn_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
  QTest::addColumn<QString>("message");
  QTest::newRow("missing file") << QStringLiteral("missing.bmp") << QByteArray() << QStringLiteral("ファイル %1 は開けません。");
  // Has the BM signature but stops after 19 bytes, short of the 54 that the headers of a 24-bit
  // bitmap take.
  QTest::newRow("not a bitmap") << QStringLiteral("broken.bmp") << QByteArray("BM and nothing more")
                                << QStringLiteral("ビットマップイメージが不正です。");
  // The message gives the extension in capitals although the file name has it in small letters.
  QTest::newRow("unknown extension") << QStringLiteral("picture.png") << QByteArray("\x89PNG")
                                     << QStringLiteral("拡張子 .PNG の画像形式は処理できません。");
}

void OpenAtStartUpTest::failureShownAndWindowGoesOn() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, message);
  const QString path = PathOf(name);
  if (!bytes.isEmpty()) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Queued first, because the box opens from the event loop while the wait below turns it.
  answerer_->Expect(ModalAnswerer::PressOk());
  frmT->OpenAtStartUp(path.toStdString());
  QTRY_VERIFY(!answerer_->seen.empty());
  // Only the missing-file text has a place for the path; arg() on a text without one would print a
  // warning.
  QCOMPARE(answerer_->seen.back().text, message.contains(u'%') ? message.arg(path) : message);
  // The load-failed row of Open's outcomes.
  QVERIFY(!SrcReady);
  QVERIFY(frmT->Execute1->isEnabled());
  QVERIFY(frmT->btnT->isVisible());
  QCOMPARE(ImgW, 0);

  // A good picture opened through the dialog shows that the window still works after the failure.
  const MemorySurface picture = PatternSurface(5, 4);
  WriteBmpFixture(PathOf(QStringLiteral("ok.bmp")), picture);
  answerer_->Expect(ModalAnswerer::TypeName(PathOf(QStringLiteral("ok.bmp"))));
  frmT->Open1->trigger();
  QVERIFY(SrcReady);
}

QTEST_MAIN(OpenAtStartUpTest)
#include "open_at_start_up_test.moc"
