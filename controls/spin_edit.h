#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace tessmo {

// A whole-number edit with up and down arrow buttons. Unlike QSpinBox it
// lets any whole number stand in its text while the user types; the text is
// brought into MinValue()..MaxValue() only when the editor loses the focus to
// another control and when the value is stepped.
class SpinEdit : public QWidget {
  Q_OBJECT

 public:
  explicit SpinEdit(QWidget* parent = nullptr);

  void SetMinValue(std::int32_t value);
  void SetMaxValue(std::int32_t value);
  void SetIncrement(std::int32_t value);
  std::int32_t MinValue() const;
  std::int32_t MaxValue() const;
  std::int32_t Increment() const;

  // The whole number in the text, or MinValue() when the text is not one
  // (empty, a lone sign, a decimal point, outside 32 bits). Not limited to
  // the range.
  std::int32_t Value() const;
  // Writes the value, brought into the range, as the text.
  void SetValue(std::int32_t value);

  QString Text() const;
  void SetText(const QString& text);

  QLineEdit* Editor() const;
  QToolButton* UpButton() const;
  QToolButton* DownButton() const;

  // Called for every refused key. An empty function restores the default,
  // QApplication::beep().
  static void SetBeepHandler(std::function<void()> handler);

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::int32_t Clamp(std::int64_t value) const;
  void Step(std::int64_t delta);
  void BringIntoRange();
  bool IsAcceptedText(const QString& text) const;
  bool FilterKey(QKeyEvent* event);
  bool FilterInputMethod(QInputMethodEvent* event);

  QLineEdit* editor_;
  QToolButton* up_;
  QToolButton* down_;
  std::int32_t min_value_;
  std::int32_t max_value_;
  std::int32_t increment_ = 1;
};

}  // namespace tessmo
