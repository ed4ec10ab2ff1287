// The one choice of how a sweep is made, and the conditions it is made from.
#include "tile/detail/sweep_plan.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/failing_source.h"
#include "tests/support/test_pictures.h"
#include "tile/detail/sweep_terms.h"
#include "tile/memory_surface.h"
#include "tile/quadrant_sweep.h"

namespace tessmo {

// Used in the failure messages of the two plan tests. It sits in tessmo, outside the unnamed
// namespace, beside the type it prints, so argument-dependent lookup finds it when a
// SweepConditions is streamed into a GoogleTest assertion.
std::ostream& operator<<(std::ostream& os, const SweepConditions& c) {
  // The target is a scoped enum, which a stream won't take without the cast, so it shows as its
  // number; the seven flags show as 0 or 1, in the same order as the table's columns.
  return os << "target " << static_cast<int>(c.target) << ", in order " << c.reads_in_sweep_order << ", wide "
            << c.wide_enough << ", first read " << c.first_read_succeeds << ", unordered " << c.unordered_writes
            << ", cannot fault " << c.cannot_fault << ", rows_done " << c.rows_done << ", repaint " << c.repaint;
}

namespace {

using test::CaseName;
using test::FailingSource;

// What a row asks of one flag. A bool could not say that the flag makes no difference, which is
// what lets one row stand for many sets of conditions.
enum class Is { kNo, kYes, kAny };

// A row of the plan table: the conditions it stands for (kAny both ways) and
// the plan they get.
struct ChoiceCase {
  const char* name;
  SweepTarget target;
  // The order matters: Conditions(), ConditionsFrom() and the columns of kTable all go by
  // position. Swapping two names in just one of these places still compiles, but tests the wrong
  // flag.
  Is in_order, wide, first_read, unordered, cannot_fault, rows_done, repaint;
  // Rows that give a method alone leave the input at SweepPlan's own default; the rest name it,
  // directly or through Copy().
  SweepPlan plan;

  // Puts the named columns into an array, so that Matches() can walk them beside a set of flags by
  // index.
  std::array<Is, 7> Conditions() const {
    return {in_order, wide, first_read, unordered, cannot_fault, rows_done, repaint};
  }
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// Turns a set from AllConditions() into what ChooseSweepPlan() takes. Index 0 is reads in order, 1
// wide, 2 first read, 3 unordered writes, 4 cannot fault, 5 rows done, 6 repaint.
SweepConditions ConditionsFrom(SweepTarget target, const std::array<bool, 7>& v) {
  return {target, v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}


// Every one of the 2^7 sets of conditions for a target.
std::vector<std::array<bool, 7>> AllConditions() {
  std::vector<std::array<bool, 7>> all;
  for (unsigned bits = 0; bits < (1u << 7); ++bits) {
    std::array<bool, 7> v{};
    // Bit i of the counter becomes flag i, so counting from 0 to 127 gives each set once. For
    // example 6, binary 110, sets flags 1 and 2: wide enough and first read succeeds, all else
    // false.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = ((bits >> i) & 1) != 0;
    all.push_back(v);
  }
  return all;
}

// True when the row covers this target and this set of flags. OrderedResult, with N, Y, Y, N and
// three kAny, covers 2^3 = 8 sets of its target.
bool Matches(const ChoiceCase& c, SweepTarget target, const std::array<bool, 7>& v) {
  const std::array<Is, 7> want = c.Conditions();
  for (std::size_t i = 0; i < v.size(); ++i) {
    // kAny lets both values through; otherwise the flag must equal whether the row says kYes, and
    // one mismatch rules the row out.
    if (want[i] != Is::kAny && (want[i] == Is::kYes) != v[i]) return false;
  }
  // Counts in HoldsEveryConditionOnce, which tries each row against all three targets. The
  // parameterised test passes the row's own target, so there this always holds.
  return c.target == target;
}

constexpr Is Y = Is::kYes;
constexpr Is N = Is::kNo;
constexpr Is A = Is::kAny;
constexpr SweepTarget kAnother = SweepTarget::kAnotherPicture;
constexpr SweepTarget kOver = SweepTarget::kOverItself;
// The plan for a picture swept over itself when the method has to read from a copy of it.
constexpr SweepPlan Copy(SweepMethod method) { return {method, SweepInput::kCopy}; }

// clang-format off
const ChoiceCase kTable[] = {
    //                                                        order wide 1st  unord nofault rows rep.
    {"SamePicture",                       SweepTarget::kSamePicture, A, A, A, A, A, A, A, {SweepMethod::kColumnsInOrder}},
    {"ReadsInOrder",                      kAnother,                  Y, A, A, A, A, A, A, {SweepMethod::kColumnsInOrder}},
    {"Narrow",                            kAnother,                  N, N, A, A, A, A, A, {SweepMethod::kColumnsInOrder}},
    {"FirstReadFails",                    kAnother,                  N, Y, N, A, A, A, A, {SweepMethod::kColumnsInOrder}},
    {"OrderedResult",                     kAnother,                  N, Y, Y, N, A, A, A, {SweepMethod::kBlocksCallerWrites}},
    {"CanFault",                          kAnother,                  N, Y, Y, Y, N, A, A, {SweepMethod::kBlocksWorkersWrite}},
    {"RowsToAWriter",                     kAnother,                  N, Y, Y, Y, Y, Y, N, {SweepMethod::kMirrorBands}},
    {"NoRowsWanted",                      kAnother,                  N, Y, Y, Y, Y, N, A, {SweepMethod::kMirrorRuns}},
    {"RowsAndRepaint",                    kAnother,                  N, Y, Y, Y, Y, Y, Y, {SweepMethod::kMirrorRuns}},
    {"OverItself",                        kOver,                     N, Y, Y, Y, Y, A, N, {SweepMethod::kMirrorBands, SweepInput::kPictureItself}},
    {"OverItselfRepainted",               kOver,                     N, Y, Y, Y, Y, A, Y, {SweepMethod::kMirrorRuns, SweepInput::kPictureItself}},
    {"OverReadsInOrder",                  kOver,                     Y, A, A, A, A, A, A, Copy(SweepMethod::kColumnsInOrder)},
    {"OverNarrow",                        kOver,                     N, N, A, A, A, A, A, Copy(SweepMethod::kColumnsInOrder)},
    {"OverOrderedResult",                 kOver,                     N, Y, Y, N, A, A, A, Copy(SweepMethod::kBlocksCallerWrites)},
    {"OverCanFault",                      kOver,                     N, Y, Y, Y, N, A, A, Copy(SweepMethod::kBlocksWorkersWrite)},
    // The copy's first read cannot fail: from there on, as into another picture.
    {"OverFirstReadFailsOrdered",         kOver,                     N, Y, N, N, A, A, A, Copy(SweepMethod::kBlocksCallerWrites)},
    {"OverFirstReadFailsCanFault",        kOver,                     N, Y, N, Y, N, A, A, Copy(SweepMethod::kBlocksWorkersWrite)},
    {"OverFirstReadFailsRowsToAWriter",   kOver,                     N, Y, N, Y, Y, Y, N, Copy(SweepMethod::kMirrorBands)},
    {"OverFirstReadFailsNoRowsWanted",    kOver,                     N, Y, N, Y, Y, N, A, Copy(SweepMethod::kMirrorRuns)},
    {"OverFirstReadFailsRowsAndRepaint",  kOver,                     N, Y, N, Y, Y, Y, Y, Copy(SweepMethod::kMirrorRuns)},
};
// clang-format on

using SweepPlanChoice = ::testing::TestWithParam<ChoiceCase>;

// Expands a row into the sets it covers and asks for the same plan for each, so a flag marked kAny
// is shown to have no effect there.
TEST_P(SweepPlanChoice, EveryConditionOfTheRowGetsItsPlan) {
  const ChoiceCase& c = GetParam();
  int met = 0;
  for (const std::array<bool, 7>& v : AllConditions()) {
    if (!Matches(c, c.target, v)) continue;
    ++met;
    const SweepConditions conditions = ConditionsFrom(c.target, v);
    EXPECT_TRUE(ChooseSweepPlan(conditions) == c.plan) << conditions;
  }
  // Without this, a row that matched nothing would pass with no plan checked. The count runs from
  // 1, for a row with no kAny such as RowsToAWriter, to 128 for SamePicture.
  EXPECT_GT(met, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SweepPlanChoice, ::testing::ValuesIn(kTable), CaseName());

// The table above is the whole choice: each set of conditions in one row.
TEST(SweepPlanTable, HoldsEveryConditionOnce) {
  // The parameterised test starts from the rows, so it cannot notice a set that no row covers.
  // This one starts from the sets: 3 targets times 128.
  for (const SweepTarget target : {SweepTarget::kAnotherPicture, SweepTarget::kSamePicture, SweepTarget::kOverItself}) {
    for (const std::array<bool, 7>& v : AllConditions()) {
      int rows = 0;
      // A sum of 0 is a gap in the table and 2 or more an overlap. For another picture the rows
      // cover 64 + 32 + 16 + 8 + 4 + 1 + 2 + 1 = 128 sets, so a row can be split or widened only
      // if its neighbours change with it.
      for (const ChoiceCase& c : kTable) rows += Matches(c, target, v) ? 1 : 0;
      EXPECT_EQ(rows, 1) << ConditionsFrom(target, v);
    }
  }
}

// --- The conditions of real sweeps

struct FitCase {
  const char* name;
  std::int16_t width, height;
  // Together with the size this decides whether a pixel can fault: at 36 by 5 blended along both
  // axes, 189 is still in range and 190 is not.
  std::int32_t coefficient;
  // Picks a result that takes writes in sweep order only, in place of a plain memory surface.
  bool ordered_result;
  // The expected answer, which does not depend on the kind of result: OrderedResult still expects
  // true, though its rows cannot come early.
  bool cannot_fault;
  // The first group of cases leaves this at its default, the blend of both axes; the OneAxis group
  // sets it.
  BlendAxis axis = BlendAxis::kBoth;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

using SweepConditionsFit = ::testing::TestWithParam<FitCase>;

TEST_P(SweepConditionsFit, NoPixelCanFaultOnlyWhereNoneCan) {
  const FitCase& c = GetParam();
  const MemorySurface source(c.width, c.height);
  const MemorySurface pixels(c.width, c.height);
  // Like any surface that does not say otherwise, it takes writes in sweep order only.
  const FailingSource ordered(pixels, -1, -1);
  // The cast gives both branches one type, the common base, so the reference binds to the chosen
  // surface itself and no copy is made.
  const PixelSurface& result = c.ordered_result ? static_cast<const PixelSurface&>(ordered) : pixels;
  const SweepTerms terms(c.width, c.height, c.coefficient);
  const SweepOptions options{.variant = {.axis = c.axis}};
  const SweepConditions conditions = ConditionsOf(SweepTarget::kAnotherPicture, source, result, terms, {}, options);
  EXPECT_EQ(conditions.cannot_fault, c.cannot_fault);
  EXPECT_EQ(conditions.unordered_writes, !c.ordered_result);
  // Width alone decides this, so OneHigh, 40 by 1, counts as wide enough although its pixels are
  // not held to be free of faults.
  EXPECT_EQ(conditions.wide_enough, c.width >= 2);
  // Where the rows can come early, and only there, a writer may be given them before the end.
  EXPECT_EQ(SweepFinishesRowsEarly(source, result, c.coefficient, options), c.cannot_fault && !c.ordered_result);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SweepConditionsFit, ::testing::Values(
    FitCase{"Coefficient1",         36, 5,  1,    false, true},
    FitCase{"Coefficient189",       36, 5,  189,  false, true},
    FitCase{"SumOverflowsAt190",    36, 5,  190,  false, false},
    FitCase{"PowerVanishesAt193",   6,  35, 193,  false, false},
    FitCase{"PowerOverflowsAtM192", 35, 6,  -192, false, false},
    FitCase{"OneWide",              1,  6,  20,   false, false},
    FitCase{"OneHigh",              40, 1,  20,   false, false},
    FitCase{"Empty",                0,  0,  20,   false, false},
    FitCase{"OrderedResult",        36, 5,  20,   true,  true}),
    CaseName());

// Along one axis only its terms and their S count: S of two terms stays in
// range at 190, where the blend's four overflow. The sweeps that make pixels
// in any order still want two columns and two rows.
INSTANTIATE_TEST_SUITE_P(OneAxis, SweepConditionsFit, ::testing::Values(
    FitCase{"AlongXAt190",               36, 5,  190,  false, true,  BlendAxis::kX},
    FitCase{"AlongYAt190",               5,  36, 190,  false, true,  BlendAxis::kY},
    FitCase{"AlongXPairOverflowsAt192",  36, 5,  192,  false, false, BlendAxis::kX},
    FitCase{"AlongYPowerVanishesAt193",  6,  35, 193,  false, false, BlendAxis::kY},
    FitCase{"AlongXPowerOverflowsAtM192", 35, 6, -192, false, false, BlendAxis::kX},
    FitCase{"AlongXOneHigh",             40, 1,  20,   false, false, BlendAxis::kX},
    FitCase{"AlongYOneWide",             1,  40, 20,   false, false, BlendAxis::kY},
    FitCase{"AlongXOrderedResult",       36, 5,  20,   true,  true,  BlendAxis::kX}),
    CaseName());
// clang-format on

// The source is read before the sweep only where the plan depends on it: a
// read there would stand first in a literal sweep's log.
struct ProbeCase {
  const char* name;
  SweepTarget target;
  std::int16_t width;
  bool reads_in_sweep_order;
  // Reads of the source expected while the conditions are gathered. The number is the same whether
  // or not that read fails.
  int reads;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

using FirstReadProbe = ::testing::TestWithParam<ProbeCase>;

TEST_P(FirstReadProbe, ReadsTheSourceOnlyWhereThePlanDependsOnIt) {
  const ProbeCase& c = GetParam();
  // Each case runs with a sound source and with one that fails at the first pixel, so the count is
  // shown not to depend on the outcome.
  for (const bool fails : {false, true}) {
    // The failing source fails at column 0, row 0. The sound one is given column -1, which no
    // picture has, so the same type counts reads in both passes.
    const FailingSource source(test::RandomPicture(c.width, 6, 7), fails ? 0 : -1, 0);
    MemorySurface result(c.width, 6);
    // For the same picture and for a sweep over itself the result must be the source object
    // itself; only the remaining target gets a surface of its own.
    const PixelSurface& into = c.target == SweepTarget::kAnotherPicture ? static_cast<const PixelSurface&>(result) : source;
    const SweepTerms terms(c.width, 6, 20);
    const SweepConditions conditions =
        ConditionsOf(c.target, source, into, terms, {}, SweepOptions{.reads_in_sweep_order = c.reads_in_sweep_order});
    EXPECT_EQ(source.Reads(), c.reads) << (fails ? "failing" : "sound");
    // When no read is made the condition stays true even for a failing source: Narrow expects true
    // in both passes, IntoAnother expects false in the failing one. So true means that no failure
    // was met, not that a read took place.
    EXPECT_EQ(conditions.first_read_succeeds, !(fails && c.reads > 0)) << (fails ? "failing" : "sound");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FirstReadProbe, ::testing::Values(
    ProbeCase{"IntoAnother",      SweepTarget::kAnotherPicture, 8, false, 1},
    ProbeCase{"ReadsInSweepOrder", SweepTarget::kAnotherPicture, 8, true,  0},
    ProbeCase{"Narrow",           SweepTarget::kAnotherPicture, 1, false, 0},
    ProbeCase{"SamePicture",      SweepTarget::kSamePicture,    8, false, 0},
    ProbeCase{"OverItself",       SweepTarget::kOverItself,     8, false, 1},
    ProbeCase{"OverInSweepOrder", SweepTarget::kOverItself,     8, true,  0}),
    CaseName());
// clang-format on

TEST(SweepFinishesRowsEarly, NotWhereTheSweepReadsInTheLiteralOrder) {
  MemorySurface pixels = test::RandomPicture(36, 20, 110);
  // A second surface of the same size, so that the calls below can tell a sweep into another
  // picture from one over itself.
  const MemorySurface source = pixels;
  // The baseline: the last two expectations each change one thing from this call, the read order
  // or the source, so a false there comes from that change.
  EXPECT_TRUE(SweepFinishesRowsEarly(source, pixels, 20));
  EXPECT_TRUE(SweepFinishesRowsEarly(pixels, pixels, 20)) << "over itself, as QuadrantSweepOver takes it";
  EXPECT_FALSE(SweepFinishesRowsEarly(source, pixels, 20, SweepOptions{.reads_in_sweep_order = true}));
  // The result still takes writes in any order here; the failed read alone rules out early rows,
  // in line with the table's FirstReadFails row.
  EXPECT_FALSE(SweepFinishesRowsEarly(FailingSource(source, 0, 0), pixels, 20)) << "the first read fails";
}

}  // namespace
}  // namespace tessmo
