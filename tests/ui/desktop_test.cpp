// The program on an X server with a window manager, seen and driven from
// outside with a user's tools: xdotool types and clicks, xprop and xwininfo
// read what the window manager and the server know, the screen is grabbed.

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace {

constexpr QRect kOuter(62, 38, 599, 523);
using Expectation = std::function<QRect(QMargins)>;
// Waits are for a loaded machine: long, and ended early by their condition.
constexpr int kPatience = 30000;
// For the dialog to go once a large picture was chosen (the load included).
constexpr int kLoadPatience = 120000;
// How long a rectangle must stay put to count as kept.
constexpr int kSettle = 1500;
const QRgb kPictureColor = qRgb(200, 40, 160);

QString Tool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished();
    return QString();
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString Xdotool(const QStringList& arguments) { return Tool(QStringLiteral("xdotool"), arguments); }

std::optional<int> Field(const QString& text, const QString& pattern) {
  const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toInt();
}

// The client area on the screen, as the X server has it.
std::optional<QRect> ClientRect(const QString& window) {
  const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
  const auto x = Field(info, QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
  const auto y = Field(info, QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
  const auto width = Field(info, QStringLiteral("Width:\\s+(\\d+)"));
  const auto height = Field(info, QStringLiteral("Height:\\s+(\\d+)"));
  if (!x || !y || !width || !height) return std::nullopt;
  return QRect(*x, *y, *width, *height);
}

// The frame the window manager put around the window, from _NET_FRAME_EXTENTS.
std::optional<QMargins> FrameExtents(const QString& window) {
  const QString text = Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(text);
  if (!match.hasMatch()) return std::nullopt;
  // Left, right, top, bottom.
  return QMargins(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
                  match.captured(4).toInt());
}

std::optional<QRect> OuterRect(const QString& window) {
  const auto client = ClientRect(window);
  const auto frame = FrameExtents(window);
  if (!client || !frame) return std::nullopt;
  return client->marginsAdded(*frame);
}

// The id of the program's window once it is shown, else empty.
QString MainWindow() {
  return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^Tessmo - ver")})
      .section(QLatin1Char('\n'), 0, 0);
}

QString ActiveWindow() { return Xdotool({QStringLiteral("getactivewindow")}); }

QImage Screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The first row at or below `from`, within 200 rows, where the picture shows.
int SourceTop(const QImage& screen, QPoint from) {
  for (int y = from.y(); y < from.y() + 200; ++y) {
    if (screen.pixel(from.x(), y) == kPictureColor) return y;
  }
  return -1;
}

// Whether the program's event loop answers a _NET_WM_PING sent to `window`
// within kPatience; a running handler keeps it from answering.
bool AnswersPing(const QString& window) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const auto close_later = qScopeGuard([connection] { xcb_disconnect(connection); });
  if (xcb_connection_has_error(connection)) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // The answer goes to the root, to whoever listens for its changes.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  auto atom = [connection](const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  };
  const xcb_atom_t protocols = atom("WM_PROTOCOLS");
  const xcb_atom_t ping = atom("_NET_WM_PING");
  const auto target = static_cast<xcb_window_t>(window.toULong());
  const std::uint32_t stamp = 0x7E550000u + static_cast<std::uint32_t>(QRandomGenerator::global()->bounded(0xFFFF));

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = target;
  message.type = protocols;
  message.data.data32[0] = ping;
  message.data.data32[1] = stamp;
  message.data.data32[2] = target;
  xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  return QTest::qWaitFor(
      [&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
          const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event);
          const bool answered = (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && answer->type == protocols &&
                                answer->data.data32[0] == ping && answer->data.data32[1] == stamp;
          std::free(event);
          if (answered) return true;
        }
        return false;
      },
      kPatience);
}

int DarkPixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 96;
  }
  return dark;
}

// Whether `condition` comes true within kPatience, tried every 50 ms.
bool Await(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kPatience); }

// True when `holds` stays true for the whole of `milliseconds`.
bool Stays(const std::function<bool()>& holds, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    if (!holds()) return false;
    QTest::qWait(50);
  }
  return holds();
}

QString Describe(const std::optional<QRect>& rect) {
  if (!rect) return QStringLiteral("none");
  return QStringLiteral("%1,%2 %3x%4").arg(rect->x()).arg(rect->y()).arg(rect->width()).arg(rect->height());
}

}  // namespace

Q_DECLARE_METATYPE(Expectation)

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void outerRectangleFromTheStart();
  void userChangeStays_data();
  void userChangeStays();
  void menuGoneDuringExecute();

 private:
  // Waits until the window is up, fitted into its frame and active.
  void AwaitFitted();
  // Opens `file_name` through File > Open, typed into the dialog.
  void OpenByKeyboard(const QString& file_name);

  QProcess program_;
  QString window_;
};

void DesktopTest::init() {
  // The pointer off the window: no hint, no hover.
  Xdotool({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("1015")});
  program_.setProgram(QStringLiteral(TESSMO_PROGRAM));
  program_.setProcessChannelMode(QProcess::ForwardedChannels);
  program_.start();
  QVERIFY(program_.waitForStarted(kPatience));
}

void DesktopTest::cleanup() {
  program_.kill();
  program_.waitForFinished(kPatience);
  window_.clear();
}

void DesktopTest::AwaitFitted() {
  QVERIFY2(Await([&] { return !(window_ = MainWindow()).isEmpty(); }), "no window shown");
  QTRY_COMPARE_WITH_TIMEOUT(Describe(OuterRect(window_)), Describe(kOuter), kPatience);
  QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), window_, kPatience);
}

void DesktopTest::outerRectangleFromTheStart() {
  AwaitFitted();
  if (QTest::currentTestFailed()) return;
  // A frame of its own, or the fit has nothing to show.
  const auto frame = FrameExtents(window_);
  QVERIFY(frame && frame->top() > 0);
  QCOMPARE(Describe(ClientRect(window_)), Describe(kOuter.marginsRemoved(*frame)));
  QVERIFY2(Stays([&] { return OuterRect(window_) == kOuter; }, kSettle), qPrintable(Describe(OuterRect(window_))));
}

void DesktopTest::userChangeStays_data() {
  QTest::addColumn<QStringList>("action");
  // The outer rectangle the change must leave, given the frame it had.
  QTest::addColumn<Expectation>("expected");
  // The title bar's middle, where the fitted frame puts it.
  const QString title_x = QString::number(kOuter.center().x());
  const QString title_y = QString::number(kOuter.top() + 8);
  const QRect work_area = QGuiApplication::primaryScreen()->availableGeometry();
  // clang-format off
  QTest::newRow("resized to 500 x 400")
      << QStringList{"windowsize", "%w", "500", "400"}
      << Expectation([](QMargins frame) { return QRect(kOuter.topLeft(), QSize(500, 400).grownBy(frame)); });
  QTest::newRow("moved to 200, 150")
      << QStringList{"windowmove", "%w", "200", "150"}
      << Expectation([](QMargins frame) { return QRect(QPoint(200 - frame.left(), 150 - frame.top()), kOuter.size()); });
  QTest::newRow("maximised by a double click on the title bar")
      << QStringList{"mousemove", title_x, title_y, "click", "--repeat", "2", "--delay", "120", "1"}
      << Expectation([work_area](QMargins) { return work_area; });
  // clang-format on
}

void DesktopTest::userChangeStays() {
  QFETCH(QStringList, action);
  QFETCH(Expectation, expected);
  AwaitFitted();
  if (QTest::currentTestFailed()) return;
  const QRect outer = expected(FrameExtents(window_).value_or(QMargins()));
  action.replaceInStrings(QStringLiteral("%w"), window_);
  Xdotool(action);
  QTRY_COMPARE_WITH_TIMEOUT(Describe(OuterRect(window_)), Describe(outer), kPatience);
  QVERIFY2(Stays([&] { return OuterRect(window_) == outer; }, kSettle), qPrintable(Describe(OuterRect(window_))));
}

void DesktopTest::OpenByKeyboard(const QString& file_name) {
  Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("alt+f"),
           QStringLiteral("o")});
  QVERIFY2(Await([&] {
             const QString active = ActiveWindow();
             return !active.isEmpty() && active != window_;
           }),
           "no dialog came up");
  Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), file_name});
  Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  // The program loads the picture before its loop runs again, and only then
  // may the dialog's unmapping reach the server: under the sanitizers, on a
  // busy machine, that alone can take longer than a plain wait.
  if (!QTest::qWaitFor([&] { return ActiveWindow() == window_; }, kLoadPatience)) {
    const QString still = Xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    QFAIL(qPrintable(QStringLiteral("still active: \"%1\"").arg(still)));
  }
}

void DesktopTest::menuGoneDuringExecute() {
  // Large enough that the sweep lasts seconds: the screen is read meanwhile.
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("large.bmp"));
  {
    QImage image(6000, 6000, QImage::Format_RGB32);
    image.fill(kPictureColor);
    QVERIFY(image.save(picture, "BMP"));
  }
  AwaitFitted();
  if (QTest::currentTestFailed()) return;
  OpenByKeyboard(picture);
  if (QTest::currentTestFailed()) return;

  // Open has returned once the loop answers; the loop then repaints what the dialog covered.
  QVERIFY2(AnswersPing(window_), "Open did not return");
  const QRect client = *ClientRect(window_);
  QImage idle;
  QPoint origin;
  QRect label;
  QVERIFY2(Await([&] {
             idle = Screen();
             // The source's top edge, 72 pixels below the client area's, tells where the menu bar ends.
             const int source_top = SourceTop(idle, client.topLeft() + QPoint(40, 0));
             if (source_top < 0) return false;
             origin = QPoint(client.left(), source_top - 72);
             label = QRect(16, 0, 98, 13).translated(origin);
             return Stays([&] { return Screen().copy(label) == idle.copy(label); }, 500);
           }),
           "the window did not settle after Open");
  const QPoint gauge = QPoint(8 + 36, 208 + 12) + origin;
  const QImage idle_label = idle.copy(label);
  QCOMPARE(idle.pixel(gauge), kPictureColor);
  QVERIFY2(DarkPixels(idle_label) > 20, "no label text where the label should be");

  Xdotool({QStringLiteral("key"), QStringLiteral("alt+e")});
  // The open menu lies over the label: else the test shows nothing.
  QVERIFY2(Await([&] { return Screen().copy(label) != idle_label; }), "the menu did not open over the label");
  Xdotool({QStringLiteral("key"), QStringLiteral("e")});

  // Busy while the gauge shows over the source; the handler hides it only when it ends.
  QVERIFY2(Await([&] { return Screen().pixel(gauge) != kPictureColor; }), "Execute did not start");
  // Read again, apart from the paint that showed the gauge.
  const QImage during = Screen();
  QVERIFY2(during.pixel(gauge) != kPictureColor, "Execute ended before the screen was read");
  QCOMPARE(during.copy(label), idle_label);
}

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    qWarning("needs an X server with a window manager (scripts/run_on_xvfb.sh --wm)");
    return 1;
  }
  DesktopTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_test.moc"
