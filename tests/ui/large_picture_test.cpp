// A 4096 x 4096 source through Open, Execute and Save in the real window:
// sizes near the 16-bit limits, a preview three times as large, memory.
// Prints how long Execute took and the process's peak memory; asserts neither.

#include <sys/resource.h>

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "fixtures.h"
#include "modal_answerer.h"
#include "platform/application.h"
#include "platform/image_control.h"
#include "ui/main_window.h"

class LargePictureTest : public QObject {
  Q_OBJECT

 private slots:
  void opensExecutesAndSaves4096();
};

void LargePictureTest::opensExecutesAndSaves4096() {
  constexpr std::int16_t kSide = 4096;
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("large.bmp"));
  const QString saved = dir.filePath(QStringLiteral("tile.bmp"));
  const tessmo::MemorySurface pattern = PatternSurface(kSide, kSide);
  WriteBmpFixture(source, pattern);

  ModalAnswerer answerer;
  new TfrmT;
  frmT->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmT));

  answerer.Expect(ModalAnswerer::TypeName(source));
  frmT->Open1->trigger();
  QVERIFY(SrcReady);
  QCOMPARE(frmT->imgVIew->size(), QSize(3 * kSide, 3 * kSide));

  QElapsedTimer clock;
  clock.start();
  frmT->Execute1->trigger();
  const qint64 execute_ms = clock.elapsed();
  QCOMPARE(answerer.seen.size(), std::size_t{1});  // the open dialog only: no error box
  QCOMPARE(frmT->btnT->text(), QStringLiteral("GO GO and GOes' ON!"));

  answerer.Expect(ModalAnswerer::TypeName(saved));
  frmT->Save1->trigger();
  QCOMPARE(QFileInfo(saved).size(), qint64(54) + qint64(3 * kSide) * kSide);

  clock.restart();
  const tessmo::MemorySurface expected = ReferenceTile(pattern, 20);
  const qint64 engine_ms = clock.elapsed();
  QCOMPARE(FirstDifference(SurfaceOf(QImage(saved, "BMP")), expected), QString());
  QCOMPARE(FirstDifference(SurfaceOf(QGuiApplication::clipboard()->image()), expected), QString());

  // tessmo-tile makes the same file from the same picture, byte for byte.
  const QString batch = dir.filePath(QStringLiteral("batch.bmp"));
  QCOMPARE(QProcess::execute(QStringLiteral(TESSMO_TILE), {QStringLiteral("-k"), QStringLiteral("20"), source, batch}), 0);
  QFile window_file(saved);
  QFile batch_file(batch);
  QVERIFY(window_file.open(QIODevice::ReadOnly) && batch_file.open(QIODevice::ReadOnly));
  QVERIFY(window_file.readAll() == batch_file.readAll());

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  qInfo("Execute of %dx%d: %lld ms (the same sweep on plain memory: %lld ms); peak resident memory of the process: %ld MiB",
        kSide, kSide, execute_ms, engine_ms, usage.ru_maxrss / 1024);
  delete frmT;
}

int main(int argc, char** argv) {
  tessmo::Application::SendRepaintsOverTheConnection();
  tessmo::Application application(argc, argv);
  LargePictureTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "large_picture_test.moc"
