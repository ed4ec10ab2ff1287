/*
 * Drives a SpinEdit in a shown window with key presses, clicks and input method events, and checks
 * its text, value, focus and beeps. The text is what the control holds: reading turns it into a
 * whole number, or into the minimum where it is none, and leaves it as it is. The range is applied
 * when SetValue or a step writes, or when another control takes the focus. The fixture sets a
 * range of 1 to 99 and counts beeps through a handler shared by the class, which has to be cleared
 * before the counter goes away.
 */
#include "controls/spin_edit.h"
#include "tests/support/case_name.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tessmo {
namespace {

// The coefficient edit as the window has it, next to another control that
// can take the focus from it.
class SpinEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler is static, so it serves all spin edits, and it captures this fixture.
    SpinEdit::SetBeepHandler([this] { ++beeps_; });
    window_.resize(200, 100);
    spin_->setGeometry(40, 16, 49, 22);
    // The range comes before the value, because SetValue brings its argument into the range in
    // force at that moment.
    spin_->SetMinValue(1);
    spin_->SetMaxValue(99);
    spin_->SetIncrement(1);
    spin_->SetValue(20);
    other_->setGeometry(40, 60, 100, 22);
    window_.show();
    window_.activateWindow();
    // A widget receives the keyboard focus only in an active window, so this wait has to come
    // before setFocus. If it fails, the test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    spin_->setFocus(Qt::TabFocusReason);
    // Focus given to the spin edit must land in its inner line edit, to which the tests send their
    // keys.
    ASSERT_TRUE(Editor()->hasFocus());
  }
  // The stored handler points at this fixture, which is destroyed right after, so it may not stay
  // installed.
  void TearDown() override { SpinEdit::SetBeepHandler({}); }

  QLineEdit* Editor() const { return spin_->Editor(); }

  // Replaces the text by what the user types, keys and all.
  void Type(const QString& text) {
    // Clears by select-all and Backspace, as a user would, and not by SetText, so the control sees
    // nothing but key events.
    QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    ASSERT_EQ(Editor()->text(), QString());
    QTest::keyClicks(Editor(), text);
    ASSERT_EQ(Editor()->text(), text);
    // Counting starts after the typing, so a test sees just the beeps of its own actions.
    beeps_ = 0;
  }

  // Ends the editing with a real change of focus inside the same window, unlike a menu or another
  // window coming up.
  void ClickOther() {
    QTest::mouseClick(other_, Qt::LeftButton);
    ASSERT_TRUE(other_->hasFocus());
  }

  int beeps_ = 0;
  // Declared before the two controls, whose initializers need its address, and it deletes them as
  // their parent.
  QWidget window_;
  SpinEdit* spin_ = new SpinEdit(&window_);
  QLineEdit* other_ = new QLineEdit(&window_);
};

// --- Reading the value -------------------------------------------------------

struct ReadCase {
  const char* name;
  const char* text;
  // The result of Value(), which may lie outside 1 to 99.
  std::int32_t value;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" reads " << c.value;
}

class SpinEditRead : public SpinEditTest, public ::testing::WithParamInterface<ReadCase> {};

// The range is not applied on reading: with a maximum of 99, "150" reads 150 and "0" reads 0. The
// minimum stands in just for text that is no 32-bit whole number.
TEST_P(SpinEditRead, ValueIsTheWholeNumberInTheTextOrTheMinimum) {
  spin_->SetText(QString::fromUtf8(GetParam().text));
  EXPECT_EQ(spin_->Value(), GetParam().value);
  EXPECT_EQ(spin_->Text(), QString::fromUtf8(GetParam().text)) << "reading changed the text";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WholeNumbers, SpinEditRead, ::testing::Values(
    ReadCase{"Twenty",       "20",  20},
    ReadCase{"Zero",         "0",   0},
    ReadCase{"AboveMaximum", "150", 150},
    ReadCase{"Negative",     "-7",  -7},
    ReadCase{"PlusSign",     "+12", 12},
    ReadCase{"LeadingZeros", "007", 7},
    ReadCase{"MinusZero",    "-0",  0}
), test::CaseName());

// Numbers beyond 32 bits are neither wrapped nor cut to the nearest bound: 2147483648 gives the
// minimum 1, not 99. The lowest value is written as -2147483647 - 1 because the literal 2147483648
// does not fit an int.
INSTANTIATE_TEST_SUITE_P(Limits, SpinEditRead, ::testing::Values(
    ReadCase{"Int32Max",      "2147483647",           2147483647},
    ReadCase{"Int32Min",      "-2147483648",          -2147483647 - 1},
    ReadCase{"AboveInt32",    "2147483648",           1},
    ReadCase{"BelowInt32",    "-2147483649",          1},
    ReadCase{"Above64Bits",   "99999999999999999999", 1},
    ReadCase{"PlusAboveInt32", "+2147483648",         1}
), test::CaseName());

// The text has to be a number from end to end. Blanks are not trimmed, "5." is not taken as 5, and
// "1e3" is not worked out to 1000.
INSTANTIATE_TEST_SUITE_P(NotWholeNumbers, SpinEditRead, ::testing::Values(
    ReadCase{"Empty",          "",    1},
    ReadCase{"LoneMinus",      "-",   1},
    ReadCase{"LonePlus",       "+",   1},
    ReadCase{"Decimal",        "1.5", 1},
    ReadCase{"LonePoint",      ".",   1},
    ReadCase{"TrailingPoint",  "5.",  1},
    ReadCase{"LeadingBlank",   " 5",  1},
    ReadCase{"TrailingBlank",  "5 ",  1},
    ReadCase{"TwoSigns",       "+-5", 1},
    ReadCase{"SignAfter",      "5-",  1},
    ReadCase{"Exponent",       "1e3", 1},
    ReadCase{"Hexadecimal",    "0x1F", 1},
    ReadCase{"FullWidthDigit", "５",  1}
), test::CaseName());
// clang-format on

TEST_F(SpinEditTest, ValueOfATextThatIsNoNumberFollowsTheMinimum) {
  spin_->SetText("-");
  // The minimum changes after the text was set, so the value has to be worked out at each reading
  // and not stored with the text.
  spin_->SetMinValue(-40);
  EXPECT_EQ(spin_->Value(), -40);
}

TEST_F(SpinEditTest, SetValueWritesTheValueBroughtIntoTheRange) {
  // Both ends of the 32-bit range are included: the lowest gives "1" and the highest "99", while
  // 50 passes unchanged.
  const std::pair<std::int32_t, const char*> cases[] = {
      {50, "50"}, {150, "99"}, {0, "1"}, {-2147483647 - 1, "1"}, {2147483647, "99"}};
  for (const auto& [value, text] : cases) {
    spin_->SetValue(value);
    EXPECT_EQ(spin_->Text(), QString(text)) << "SetValue(" << value << ")";
  }
}

// --- Losing the focus --------------------------------------------------------

struct FocusCase {
  const char* name;
  const char* typed;
  // Read before the focus moves, so it shows the typed number and not the corrected one.
  std::int32_t value_while_focused;
  const char* text_after;
};

void PrintTo(const FocusCase& c, std::ostream* os) {
  *os << "typed \"" << c.typed << "\" reads " << c.value_while_focused << ", then \""
      << c.text_after << '"';
}

class SpinEditFocusLoss : public SpinEditTest, public ::testing::WithParamInterface<FocusCase> {};

// Checks the two stages in turn: "150" still reads 150 while the editor has the focus, and becomes
// "99" after the click. "2147483648" reads as the minimum 1, and so "1" is what is written.
TEST_P(SpinEditFocusLoss, TypedTextStandsUntilAnotherControlTakesTheFocus) {
  Type(GetParam().typed);
  EXPECT_EQ(spin_->Value(), GetParam().value_while_focused);
  ClickOther();
  EXPECT_EQ(spin_->Text(), QString(GetParam().text_after));
  // Bringing the text into the range is silent; the beep is for refused keys.
  EXPECT_EQ(beeps_, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(OutOfRange, SpinEditFocusLoss, ::testing::Values(
    FocusCase{"Zero",         "0",          0,   "1"},
    FocusCase{"AboveMaximum", "150",        150, "99"},
    FocusCase{"Negative",     "-5",         -5,  "1"},
    FocusCase{"AboveInt32",   "2147483648", 1,   "1"}
), test::CaseName());

// Text that is no whole number is replaced by the minimum, which is also the value it had while
// focused.
INSTANTIATE_TEST_SUITE_P(NotWholeNumbers, SpinEditFocusLoss, ::testing::Values(
    FocusCase{"Empty",     "",    1, "1"},
    FocusCase{"LoneMinus", "-",   1, "1"},
    FocusCase{"Decimal",   "1.5", 1, "1"}
), test::CaseName());

// Text whose value is already in range is left as typed: "+12" keeps its sign and is not rewritten
// as "12".
INSTANTIATE_TEST_SUITE_P(InRange, SpinEditFocusLoss, ::testing::Values(
    FocusCase{"Fifty",    "50",  50, "50"},
    FocusCase{"Minimum",  "1",   1,  "1"},
    FocusCase{"Maximum",  "99",  99, "99"},
    FocusCase{"PlusSign", "+12", 12, "+12"}
), test::CaseName());
// clang-format on

// The reasons of the focus-out events the editor receives.
class FocusOutRecorder : public QObject {
 public:
  std::vector<Qt::FocusReason> reasons;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      // The event type is checked first, which is what makes this cast valid.
      reasons.push_back(static_cast<QFocusEvent*>(event)->reason());
    }
    // Returning false lets the event go on to the editor, so the recorder watches without changing
    // what happens.
    return false;
  }
};

// A command chosen from a menu must read the value as typed, so opening a
// menu does not count as leaving the control.
TEST_F(SpinEditTest, OpeningAMenuLeavesTheTypedTextAlone) {
  Type("150");
  FocusOutRecorder recorder;
  Editor()->installEventFilter(&recorder);
  QMenu menu(&window_);
  menu.addAction("Execute");
  // popup returns at once, while exec would block the test until the menu closed.
  menu.popup(window_.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  // Proves that the editor did lose the focus, and for this reason. Without it, unchanged text
  // could just mean that no event had come.
  ASSERT_EQ(recorder.reasons, std::vector{Qt::PopupFocusReason});
  EXPECT_EQ(spin_->Text(), QString("150"));
  EXPECT_EQ(spin_->Value(), 150);
  menu.close();
  EXPECT_EQ(spin_->Text(), QString("150"));
  // The exception is for the menu alone: a real change of focus afterwards still brings 150 down
  // to 99.
  ClickOther();
  EXPECT_EQ(spin_->Text(), QString("99"));
}

// Likewise a dialog or another program's window coming to the front.
TEST_F(SpinEditTest, AnotherWindowTakingTheKeyboardLeavesTheTypedTextAlone) {
  Type("150");
  FocusOutRecorder recorder;
  Editor()->installEventFilter(&recorder);
  // Has no parent, so it is a window of its own and takes the activation away from the first one.
  QWidget dialog;
  dialog.resize(100, 50);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // One event with this reason and no other; a different one could make the text check below pass
  // or fail for the wrong cause.
  ASSERT_EQ(recorder.reasons, std::vector{Qt::ActiveWindowFocusReason});
  EXPECT_EQ(spin_->Text(), QString("150"));
  dialog.close();
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  // Qt gives the focus back to the widget that had it, so the editor is again where ClickOther
  // takes the focus from.
  ASSERT_TRUE(Editor()->hasFocus());
  EXPECT_EQ(spin_->Text(), QString("150"));
  ClickOther();
  EXPECT_EQ(spin_->Text(), QString("99"));
}

TEST_F(SpinEditTest, TabbingAwayBringsTheTextIntoRange) {
  Type("0");
  // Leaves by keyboard, so the correction is shown not to depend on a mouse click.
  QTest::keyClick(Editor(), Qt::Key_Tab);
  ASSERT_FALSE(Editor()->hasFocus());
  EXPECT_EQ(spin_->Text(), QString("1"));
}

// --- Stepping ----------------------------------------------------------------

enum class StepBy { kUpArrow, kDownArrow, kUpKey, kDownKey };

std::ostream& operator<<(std::ostream& os, StepBy how) {
  switch (how) {
    case StepBy::kUpArrow: return os << "up arrow";
    case StepBy::kDownArrow: return os << "down arrow";
    case StepBy::kUpKey: return os << "Up key";
    case StepBy::kDownKey: return os << "Down key";
  }
  // Reached only for a value outside the enumerators, since each case returns.
  return os;
}

struct StepCase {
  const char* name;
  const char* text;
  StepBy how;
  // Set before the step in each row, replacing the fixture's increment of 1.
  std::int32_t increment;
  const char* text_after;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" stepped by " << c.how << " (increment " << c.increment
      << ") gives \"" << c.text_after << '"';
}

class SpinEditStep : public SpinEditTest, public ::testing::WithParamInterface<StepCase> {};

// A step takes the value read from the text, adds or subtracts the increment, then limits the
// result: "150" down by 1 is 149, written as "99". From 2147483647 a step up must still give "99",
// so the sum may not wrap round in 32 bits.
TEST_P(SpinEditStep, StepsFromTheValueAndBringsTheResultIntoRange) {
  spin_->SetIncrement(GetParam().increment);
  spin_->SetText(GetParam().text);
  switch (GetParam().how) {
    // The arrows are clicked with the mouse, which could move the focus; the check below requires
    // that it stays in the editor.
    case StepBy::kUpArrow: QTest::mouseClick(spin_->UpButton(), Qt::LeftButton); break;
    case StepBy::kDownArrow: QTest::mouseClick(spin_->DownButton(), Qt::LeftButton); break;
    case StepBy::kUpKey: QTest::keyClick(Editor(), Qt::Key_Up); break;
    case StepBy::kDownKey: QTest::keyClick(Editor(), Qt::Key_Down); break;
  }
  EXPECT_EQ(spin_->Text(), QString(GetParam().text_after));
  EXPECT_TRUE(Editor()->hasFocus()) << "stepping moved the focus";
  // Running into a bound is not an error and makes no sound.
  EXPECT_EQ(beeps_, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(InRange, SpinEditStep, ::testing::Values(
    StepCase{"UpArrow",   "20", StepBy::kUpArrow,   1, "21"},
    StepCase{"DownArrow", "20", StepBy::kDownArrow, 1, "19"},
    StepCase{"UpKey",     "20", StepBy::kUpKey,     1, "21"},
    StepCase{"DownKey",   "20", StepBy::kDownKey,   1, "19"},
    StepCase{"ByFive",    "20", StepBy::kUpArrow,   5, "25"}
), test::CaseName());

// At a bound the text stays. A larger increment stops at the bound instead of being dropped: 97 +
// 5 = 102 becomes 99, and 3 - 5 = -2 becomes 1.
INSTANTIATE_TEST_SUITE_P(AtTheBounds, SpinEditStep, ::testing::Values(
    StepCase{"UpArrowAtMaximum",   "99", StepBy::kUpArrow,   1, "99"},
    StepCase{"UpKeyAtMaximum",     "99", StepBy::kUpKey,     1, "99"},
    StepCase{"DownArrowAtMinimum", "1",  StepBy::kDownArrow, 1, "1"},
    StepCase{"DownKeyAtMinimum",   "1",  StepBy::kDownKey,   1, "1"},
    StepCase{"ByFivePastMaximum",  "97", StepBy::kUpKey,     5, "99"},
    StepCase{"ByFivePastMinimum",  "3",  StepBy::kDownKey,   5, "1"}
), test::CaseName());

// The step starts from the value as typed, not from a corrected one: a
// correction first would give 98 and 2.
INSTANTIATE_TEST_SUITE_P(OutOfRange, SpinEditStep, ::testing::Values(
    StepCase{"DownArrowFromAbove", "150",         StepBy::kDownArrow, 1, "99"},
    StepCase{"UpArrowFromZero",    "0",           StepBy::kUpArrow,   1, "1"},
    StepCase{"DownKeyFromAbove",   "150",         StepBy::kDownKey,   1, "99"},
    StepCase{"UpKeyFromNegative",  "-50",         StepBy::kUpKey,     1, "1"},
    StepCase{"UpFromInt32Max",     "2147483647",  StepBy::kUpKey,     1, "99"},
    StepCase{"DownFromInt32Min",   "-2147483648", StepBy::kDownKey,   1, "1"}
), test::CaseName());

// Text without a whole number counts as the minimum 1, so a step up gives 2, and a step down gives
// 0, brought back to 1.
INSTANTIATE_TEST_SUITE_P(NotWholeNumbers, SpinEditStep, ::testing::Values(
    StepCase{"UpFromEmpty",       "",    StepBy::kUpArrow,   1, "2"},
    StepCase{"DownFromEmpty",     "",    StepBy::kDownKey,   1, "1"},
    StepCase{"UpFromLoneSign",    "-",   StepBy::kUpKey,     1, "2"},
    StepCase{"UpFromDecimal",     "1.5", StepBy::kUpArrow,   1, "2"}
), test::CaseName());
// clang-format on

// --- Typing ------------------------------------------------------------------

struct TypeCase {
  const char* name;
  const char* keys;
  const char* text_after;
  // One for each refused character, so "x y" gives 3.
  int beeps;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << "typing \"" << c.keys << "\" leaves \"" << c.text_after << "\" with " << c.beeps
      << " beeps";
}

class SpinEditTyping : public SpinEditTest, public ::testing::WithParamInterface<TypeCase> {
 protected:
  void SetUp() override {
    // The C locale has the point as its decimal separator. Fixing it makes the refusal of a comma
    // independent of the machine's own settings.
    QLocale::setDefault(QLocale::c());
    SpinEditTest::SetUp();
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    SpinEditTest::TearDown();
  }
};

// Characters are judged one by one, not by whether the text forms a number: "+-" is accepted whole
// although it reads as no value. Refused ones are left out and the rest kept, so "12a3" becomes
// "123" with one beep.
TEST_P(SpinEditTyping, RefusesWithABeepWhatIsNoPartOfANumber) {
  // Empties the editor of the fixture's "20" and resets the beep count.
  Type("");
  // QTest spells out ASCII keys only; others come as the key event a
  // keyboard layout with that character gives.
  for (const QChar c : QString(GetParam().keys)) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(Editor(), c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, Editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  EXPECT_EQ(spin_->Text(), QString(GetParam().text_after));
  EXPECT_EQ(beeps_, GetParam().beeps);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Accepted, SpinEditTyping, ::testing::Values(
    TypeCase{"Digits",       "0123456789", "0123456789", 0},
    TypeCase{"Signs",        "+-",         "+-",         0},
    TypeCase{"Point",        "1.5",        "1.5",        0}
), test::CaseName());

// Letters are refused even where some number formats use them: the e of "1e3" is dropped, which
// leaves "13".
INSTANTIATE_TEST_SUITE_P(Refused, SpinEditTyping, ::testing::Values(
    TypeCase{"Letter",        "a",     "",    1},
    TypeCase{"LetterBetween", "12a3",  "123", 1},
    TypeCase{"Space",         " ",     "",    1},
    TypeCase{"Words",         "x y",   "",    3},
    TypeCase{"Comma",         "1,5",   "15",  1},
    TypeCase{"Exponent",      "1e3",   "13",  1},
    TypeCase{"Symbols",       "*/%=",  "",    4},
    TypeCase{"FullWidthDigit", "５",   "",    1},
    TypeCase{"Accented",       "5é",   "5",   1}
), test::CaseName());
// clang-format on

TEST_F(SpinEditTest, TheLocaleDecimalSeparatorIsAcceptedBesideThePoint) {
  // Changed after the control was built, so the separator has to be looked up when a key arrives.
  // German writes a comma there.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Type("");
  QTest::keyClicks(Editor(), "1,5.");
  QLocale::setDefault(QLocale::system());
  EXPECT_EQ(spin_->Text(), QString("1,5."));
  EXPECT_EQ(beeps_, 0);
  // Accepting a separator does not make the text a whole number, so the value is the minimum.
  EXPECT_EQ(spin_->Value(), 1);
}

// An input method delivers several characters at once, and they are taken or refused together,
// with one beep for the whole commit.
TEST_F(SpinEditTest, InputMethodTextIsRefusedUnlessEveryCharacterIsAccepted) {
  Type("");
  struct Commit {
    const char* text;
    const char* text_after;
    int beeps_after;
  };
  // Text and beeps add up from row to row: the full-width digits are refused (1 beep), "20" goes
  // in, "1a" is refused whole although its 1 would be accepted (2 beeps), and "-" is added to give
  // "20-".
  const Commit commits[] = {{"２０", "", 1}, {"20", "20", 1}, {"1a", "20", 2}, {"-", "20-", 2}};
  for (const Commit& commit : commits) {
    QInputMethodEvent event;
    event.setCommitString(QString(commit.text));
    QApplication::sendEvent(Editor(), &event);
    EXPECT_EQ(spin_->Text(), QString(commit.text_after)) << "committed " << commit.text;
    EXPECT_EQ(beeps_, commit.beeps_after) << "committed " << commit.text;
  }
}

TEST_F(SpinEditTest, ControlKeysEditWithoutABeep) {
  Type("123");
  QTest::keyClick(Editor(), Qt::Key_Backspace);
  EXPECT_EQ(spin_->Text(), QString("12"));
  // Selects all the text, so the 7 typed next replaces "12" instead of following it.
  QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Editor(), "7");
  EXPECT_EQ(spin_->Text(), QString("7"));
  EXPECT_EQ(beeps_, 0);
}

// Alt+letter is a menu's access key: it types nothing, and it is no refused
// character either.
TEST_F(SpinEditTest, AltWithALetterTypesNothingAndDoesNotBeep) {
  Type("20");
  for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::MetaModifier)}) {
    QTest::keyClick(Editor(), Qt::Key_E, modifiers);
    // A digit would be accepted without the modifier, so this shows that the key combination
    // itself is passed over, not just the letter.
    QTest::keyClick(Editor(), Qt::Key_5, modifiers);
  }
  EXPECT_EQ(spin_->Text(), QString("20"));
  EXPECT_EQ(beeps_, 0);
}

TEST_F(SpinEditTest, EnterIsRefusedWithABeep) {
  // The main Return key and the one on the number pad have different codes. Type sets the beep
  // count back, so each round expects exactly one.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    Type("150");
    QTest::keyClick(Editor(), key);
    EXPECT_EQ(beeps_, 1) << "key " << key;
    // Enter does not bring the text into range either: 150 stays although the maximum is 99.
    EXPECT_EQ(spin_->Text(), QString("150")) << "key " << key;
    EXPECT_TRUE(Editor()->hasFocus()) << "key " << key;
  }
}

// Refused means refused: a dialog's default button must not see the key.
TEST(SpinEditInDialog, EnterDoesNotReachTheDefaultButton) {
  int beeps = 0;
  SpinEdit::SetBeepHandler([&beeps] { ++beeps; });
  QDialog dialog;
  auto* spin = new SpinEdit(&dialog);
  auto* ok = new QPushButton("OK", &dialog);
  ok->move(0, 30);
  // A dialog presses its default button when a Return key reaches it from the focused control, so
  // the spin edit has to keep the key to itself.
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  spin->setFocus();
  QTest::keyClick(spin->Editor(), Qt::Key_Return);
  QCoreApplication::processEvents();
  // Had the button been pressed, accept would have hidden the dialog and changed its result, which
  // is Rejected from the start.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(beeps, 1);
  // The handler refers to the local counter, so it has to be removed before this test returns.
  SpinEdit::SetBeepHandler({});
}

}  // namespace
}  // namespace tessmo
