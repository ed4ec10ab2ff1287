#include "controls/spin_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include <limits>
#include <optional>

namespace tessmo {
namespace {

constexpr int kButtonWidth = 15;
constexpr QSize kDefaultSize{49, 22};

std::function<void()>& BeepHandler() {
  static std::function<void()> handler;
  return handler;
}

void Beep() {
  if (BeepHandler()) {
    BeepHandler()();
  } else {
    QApplication::beep();
  }
}

// An optional sign and at least one ASCII digit, nothing else, within 32 bits.
std::optional<std::int32_t> ParseWholeNumber(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // One past the largest magnitude, so the loop stops before it could overflow.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    magnitude = magnitude * 10 + (c - u'0');
    if (magnitude >= kLimit) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

QToolButton* MakeArrowButton(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  // Clicking an arrow must not take the focus away, or the editor would
  // correct its text before the step reads it.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QWidget(parent),
      editor_(new QLineEdit(QStringLiteral("0"), this)),
      up_(MakeArrowButton(Qt::UpArrow, this)),
      down_(MakeArrowButton(Qt::DownArrow, this)),
      min_value_(std::numeric_limits<std::int32_t>::min()),
      max_value_(std::numeric_limits<std::int32_t>::max()) {
  setFocusProxy(editor_);
  setFocusPolicy(editor_->focusPolicy());
  editor_->installEventFilter(this);
  connect(up_, &QToolButton::clicked, this, [this] { Step(increment_); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-std::int64_t{increment_}); });
  resize(kDefaultSize);
}

void SpinEdit::SetMinValue(std::int32_t value) { min_value_ = value; }
void SpinEdit::SetMaxValue(std::int32_t value) { max_value_ = value; }
void SpinEdit::SetIncrement(std::int32_t value) { increment_ = value; }
std::int32_t SpinEdit::MinValue() const { return min_value_; }
std::int32_t SpinEdit::MaxValue() const { return max_value_; }
std::int32_t SpinEdit::Increment() const { return increment_; }

std::int32_t SpinEdit::Value() const {
  return ParseWholeNumber(editor_->text()).value_or(min_value_);
}

void SpinEdit::SetValue(std::int32_t value) {
  editor_->setText(QString::number(Clamp(value)));
}

QString SpinEdit::Text() const { return editor_->text(); }
void SpinEdit::SetText(const QString& text) { editor_->setText(text); }
QLineEdit* SpinEdit::Editor() const { return editor_; }
QToolButton* SpinEdit::UpButton() const { return up_; }
QToolButton* SpinEdit::DownButton() const { return down_; }

void SpinEdit::SetBeepHandler(std::function<void()> handler) {
  BeepHandler() = std::move(handler);
}

QSize SpinEdit::sizeHint() const { return kDefaultSize; }

// The lower bound wins when the bounds cross.
std::int32_t SpinEdit::Clamp(std::int64_t value) const {
  if (value > max_value_) value = max_value_;
  if (value < min_value_) value = min_value_;
  return static_cast<std::int32_t>(value);
}

void SpinEdit::Step(std::int64_t delta) {
  SetValue(Clamp(std::int64_t{Value()} + delta));
}

void SpinEdit::BringIntoRange() {
  const auto parsed = ParseWholeNumber(editor_->text());
  if (!parsed || Clamp(*parsed) != *parsed) SetValue(Value());
}

bool SpinEdit::IsAcceptedText(const QString& text) const {
  const QString decimal_point = QLocale().decimalPoint();
  for (const QChar c : text) {
    const bool accepted = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' ||
                          decimal_point.contains(c) || c.category() == QChar::Other_Control;
    if (!accepted) return false;
  }
  return true;
}

// True when the key is consumed here.
bool SpinEdit::FilterKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      Step(increment_);
      return true;
    case Qt::Key_Down:
      Step(-std::int64_t{increment_});
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Beep();
      return true;
    default:
      break;
  }
  // With Ctrl held the key is an editing shortcut (Ctrl+A, Ctrl+V) for the
  // editor; with Alt or Meta it is a menu's access key and types nothing,
  // whatever text the platform attaches to it.
  if (event->modifiers() & Qt::ControlModifier) return false;
  if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return true;
  if (IsAcceptedText(event->text())) return false;
  Beep();
  return true;
}

// An input method (Japanese, for one) hands over its text in one piece;
// full-width digits are no whole number either.
bool SpinEdit::FilterInputMethod(QInputMethodEvent* event) {
  if (IsAcceptedText(event->commitString())) return false;
  Beep();
  return true;
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != editor_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    return FilterKey(static_cast<QKeyEvent*>(event));
  }
  if (event->type() == QEvent::InputMethod) {
    return FilterInputMethod(static_cast<QInputMethodEvent*>(event));
  }
  if (event->type() == QEvent::FocusOut) {
    // A menu or another window taking the keyboard is not leaving the
    // control: a command chosen from the menu reads the value as typed.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason &&
        reason != Qt::ActiveWindowFocusReason) {
      BringIntoRange();
    }
  }
  return false;
}

void SpinEdit::resizeEvent(QResizeEvent*) {
  const int button_width = qMin(kButtonWidth, width() / 2);
  const int editor_width = width() - button_width;
  const int up_height = height() / 2;
  editor_->setGeometry(0, 0, editor_width, height());
  up_->setGeometry(editor_width, 0, button_width, up_height);
  down_->setGeometry(editor_width, up_height, button_width, height() - up_height);
}

}  // namespace tessmo
