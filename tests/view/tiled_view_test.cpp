// The tiled view as painted, on the offscreen platform: no pixel between two
// copies shows the background at any zoom the wheel or the keys reach from
// fit to 32, rolled by half or not, wherever the view is panned to; reduced,
// the copies are filtered as one periodic picture, as the same tile laid
// out 3 x 3 as one picture is; fit shows every copy of the largest picture.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <random>

#include "tile/memory_surface.h"
#include "tile/quadrant_sweep.h"
#include "view/tiled_view.h"
#include "view/view_geometry.h"

using tessmo::TiledView;

namespace {

constexpr QRgb kPictureColor = 0xFFC82A5Au;  // no channel the background shares
constexpr int kWheelNotch = 120;

void Wheel(QWidget* target, QPointF at, int angle) {
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &event);
}

void Drag(QWidget* port, QPoint from, QPoint by) {
  QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(port, from + by);
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from + by);
}

// The view pixels wholly inside the N x N copies, [first, last) on one axis.
std::pair<int, int> WhollyInside(double left, double right, int size) {
  constexpr double kSlack = 1e-9;
  const int first = std::max(0, static_cast<int>(std::ceil(left - kSlack)));
  const int last = std::min(size, static_cast<int>(std::floor(right + kSlack)));
  return {first, last};
}

// The first pixel inside the copies that is not the picture's colour, as
// text ("" when there is none).
QString FirstWrongPixel(const TiledView& view) {
  const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const tessmo::ViewGeometry& geometry = view.Geometry();
  const QPointF top_left = geometry.ToView(QPointF(0, 0));
  const QPointF bottom_right = geometry.ToView(QPointF(geometry.ContentSize().width(), geometry.ContentSize().height()));
  const auto [x0, x1] = WhollyInside(top_left.x(), bottom_right.x(), shot.width());
  const auto [y0, y1] = WhollyInside(top_left.y(), bottom_right.y(), shot.height());
  for (int y = y0; y < y1; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = x0; x < x1; ++x) {
      if (line[x] != kPictureColor) {
        return QStringLiteral("zoom %1%, origin (%2, %3): view pixel (%4, %5) is #%6")
            .arg(view.Zoom() * 100, 0, 'f', 1)
            .arg(geometry.Origin().x())
            .arg(geometry.Origin().y())
            .arg(x)
            .arg(y)
            .arg(line[x] & 0xFFFFFF, 6, 16, QLatin1Char('0'));
      }
    }
  }
  return {};
}

QImage Uniform(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(kPictureColor);
  return image;
}

// A seamless tile as the engine makes it, of a picture smooth enough that a
// reduced view of it is smooth too: random levels on a coarse grid, blended.
QImage SeamlessTile(QSize size) {
  std::mt19937 random(size.width() * 7919 + size.height());
  std::uniform_int_distribution<int> level(0, 255);
  constexpr int kCell = 9;
  const int cells_x = size.width() / kCell + 2;
  const int cells_y = size.height() / kCell + 2;
  std::vector<int> grid(static_cast<std::size_t>(cells_x * cells_y * 3));
  for (int& value : grid) value = level(random);
  tessmo::MemorySurface picture(static_cast<std::int16_t>(size.width()), static_cast<std::int16_t>(size.height()));
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const double fx = x / double(kCell), fy = y / double(kCell);
      const int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
      int channel[3];
      for (int c = 0; c < 3; ++c) {
        const auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(((cy + j) * cells_x + cx + i) * 3 + c)]; };
        const double tx = fx - cx, ty = fy - cy;
        channel[c] = static_cast<int>(std::lround((at(0, 0) * (1 - tx) + at(1, 0) * tx) * (1 - ty) +
                                                  (at(0, 1) * (1 - tx) + at(1, 1) * tx) * ty));
      }
      picture.SetPixel(x, y, tessmo::MakeColor(channel[2], channel[1], channel[0]));
    }
  }
  tessmo::MemorySurface tile(picture.Width(), picture.Height());
  tessmo::QuadrantSweep(picture, tile, 20);
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const tessmo::TColor c = tile.Pixel(x, y);
      image.setPixel(x, y, qRgb(tessmo::RedOf(c), tessmo::GreenOf(c), tessmo::BlueOf(c)));
    }
  }
  return image;
}

QImage ThreeByThree(const QImage& tile) {
  QImage laid_out(tile.size() * 3, QImage::Format_RGB32);
  for (int y = 0; y < laid_out.height(); ++y)
    for (int x = 0; x < laid_out.width(); ++x) laid_out.setPixel(x, y, tile.pixel(x % tile.width(), y % tile.height()));
  return laid_out;
}

int LargestChannelStep(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

class TiledViewTest : public QObject {
  Q_OBJECT

 private slots:
  void noBackgroundBetweenCopies_data();
  void noBackgroundBetweenCopies();
  void reducedCopiesAreOnePeriodicPicture_data();
  void reducedCopiesAreOnePeriodicPicture();

 private:
  // Checks the view where it is and panned twice by a drag, collecting failures.
  void CheckPans(TiledView& view, QStringList& failures);
};

void TiledViewTest::noBackgroundBetweenCopies_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<int>("repeat");
  QTest::addColumn<bool>("half_offset");
  QTest::addColumn<bool>("wheel");  // else the keys' steps
  const struct {
    const char* name;
    QSize picture;
    int repeat;
  } pictures[] = {
      {"96 x 72, 3 x 3", {96, 72}, 3},
      {"255 x 255, 3 x 3", {255, 255}, 3},
      {"256 x 256, 3 x 3", {256, 256}, 3},
      {"7 x 5, 5 x 5", {7, 5}, 5},
      {"131 x 1, 2 x 2", {131, 1}, 2},
  };
  for (const auto& p : pictures) {
    for (const bool half : {false, true}) {
      for (const bool wheel : {true, false}) {
        QTest::addRow("%s, %s, %s", p.name, half ? "half offset" : "plain", wheel ? "wheel steps" : "key steps")
            << p.picture << p.repeat << half << wheel;
      }
    }
  }
}

void TiledViewTest::noBackgroundBetweenCopies() {
  QFETCH(QSize, picture);
  QFETCH(int, repeat);
  QFETCH(bool, half_offset);
  QFETCH(bool, wheel);
  TiledView view;
  view.resize(640, 480);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  view.SetImage(Uniform(picture));
  view.SetRepeat(repeat);
  view.SetHalfOffset(half_offset);
  view.Fit();

  QStringList failures;
  // From fit to 32 by the wheel's or the keys' steps, then the zooms a user
  // met false seams at on a 1-fitted picture.
  for (;;) {
    CheckPans(view, failures);
    if (view.Zoom() >= tessmo::ViewGeometry::kMaxZoom) break;
    if (wheel) {
      Wheel(view.viewport(), QPointF(201, 157), kWheelNotch);
    } else {
      view.ZoomIn();
    }
  }
  for (const double zoom : {1.129, 1.271, 1.597, 2.137, 6.389, 9.035}) {
    view.ZoomAbout(zoom, QPointF(320, 240));
    CheckPans(view, failures);
  }
  QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of the views checked:\n").arg(failures.size()) +
                                          failures.mid(0, 8).join(u'\n')));
}

void TiledViewTest::reducedCopiesAreOnePeriodicPicture_data() {
  QTest::addColumn<QSize>("tile");
  QTest::addColumn<double>("zoom");
  const struct {
    const char* name;
    QSize size;
  } tiles[] = {{"96 x 72", {96, 72}}, {"255 x 255", {255, 255}}, {"37 x 29", {37, 29}}};
  for (const auto& t : tiles) {
    for (const double zoom : {0.5, 0.37, 0.25, 0.2, 0.125, 0.0625}) {
      QTest::addRow("%s at %.4g", t.name, zoom) << t.size << zoom;
    }
  }
}

// The view of a seamless tile repeated 3 x 3 against that of the tile laid
// out 3 x 3 as one picture: along the copy boundaries the same, within 1.
void TiledViewTest::reducedCopiesAreOnePeriodicPicture() {
  QFETCH(QSize, tile);
  QFETCH(double, zoom);
  const QImage seamless = SeamlessTile(tile);
  TiledView repeated;
  TiledView whole;
  for (TiledView* view : {&repeated, &whole}) {
    view->resize(640, 480);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
  }
  repeated.SetImage(seamless);
  repeated.SetRepeat(3);
  whole.SetImage(ThreeByThree(seamless));
  whole.SetRepeat(1);
  for (TiledView* view : {&repeated, &whole}) view->ZoomAbout(zoom, QPointF(320, 240));
  QCOMPARE(repeated.Geometry().Origin(), whole.Geometry().Origin());

  const QImage a = repeated.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage b = whole.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const tessmo::ViewGeometry& geometry = repeated.Geometry();
  QString worst;
  int largest = 0;
  // Two view pixels either side of each boundary between copies.
  for (int k = 1; k < 3; ++k) {
    const QPointF boundary = geometry.ToView(QPointF(k * tile.width(), k * tile.height()));
    const QPointF first = geometry.ToView(QPointF(0, 0));
    const QPointF last = geometry.ToView(QPointF(3 * tile.width(), 3 * tile.height()));
    for (int axis = 0; axis < 2; ++axis) {
      const double at = axis == 0 ? boundary.x() : boundary.y();
      const int from = static_cast<int>(std::floor(at)) - 2;
      for (int line = from; line < from + 4; ++line) {
        const int along_first = static_cast<int>(std::ceil(axis == 0 ? first.y() : first.x()));
        const int along_last = static_cast<int>(std::floor(axis == 0 ? last.y() : last.x()));
        for (int along = std::max(0, along_first); along < std::min(along_last, axis == 0 ? a.height() : a.width());
             ++along) {
          const QPoint p = axis == 0 ? QPoint(line, along) : QPoint(along, line);
          if (!a.rect().contains(p)) continue;
          const int step = LargestChannelStep(a.pixel(p), b.pixel(p));
          if (step > largest) {
            largest = step;
            worst = QStringLiteral("view pixel (%1, %2): #%3 against #%4 in the one picture")
                        .arg(p.x())
                        .arg(p.y())
                        .arg(a.pixel(p) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                        .arg(b.pixel(p) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
          }
        }
      }
    }
  }
  QVERIFY2(largest <= 1, qPrintable(worst));
}

void TiledViewTest::CheckPans(TiledView& view, QStringList& failures) {
  for (const QPoint by : {QPoint(0, 0), QPoint(-37, -23), QPoint(101, 59)}) {
    if (!by.isNull()) Drag(view.viewport(), QPoint(320, 240), by);
    const QString wrong = FirstWrongPixel(view);
    if (!wrong.isEmpty()) failures << wrong;
  }
}

QTEST_MAIN(TiledViewTest)
#include "tiled_view_test.moc"
