// Every way the sweep can take against the literal sweep: each row names the
// picture, how the caller sets the sweep up, what makes it fail and the plan
// it must follow, asserts that plan, and compares all that a caller of that
// plan can see, on each instruction set and several thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/instruction_sets.h"
#include "tests/support/sweep_recorder.h"
#include "tests/support/test_pictures.h"
#include "tile/detail/sweep_pass.h"
#include "tile/detail/sweep_plan.h"
#include "tile/detail/sweep_terms.h"

namespace tessmo {

// Prints a plan in words, so a row that takes another path fails with text such as "MirrorBands
// over the picture itself" instead of raw bytes. It stands outside the unnamed namespace because
// gtest finds it by argument-dependent lookup, which searches the namespace of SweepPlan and does
// not follow the unnamed one inside it.
std::ostream& operator<<(std::ostream& os, const SweepPlan& plan) {
  // Indexed by the enumerator's integer value, so the texts must stand in the order of
  // SweepMethod. A method added to the enum needs its text at the same position, or the lookup
  // names the wrong one or reads past the array.
  static constexpr const char* kMethods[] = {"ColumnsInOrder", "BlocksCallerWrites", "BlocksWorkersWrite",
                                             "MirrorRuns", "MirrorBands"};
  // In the order of SweepInput. The first text is empty, so a plan that reads a separate source
  // prints as its method alone.
  static constexpr const char* kInputs[] = {"", " from a copy", " over the picture itself"};
  return os << kMethods[static_cast<int>(plan.method)] << kInputs[static_cast<int>(plan.input)];
}

namespace {

using namespace test;

// A partner's coordinate as the variant reads it: one side past the picture
// taken from the opposite side.
int PartnerRead(int coord, bool far_side, std::int16_t half, std::int16_t size, const BlendVariant& variant) {
  // Only the far end is corrected, and by one subtraction, so the partner must be below twice the
  // size. With a size of 40, a partner of 40 becomes 0 under wrap. Without wrap it stays 40, one
  // past the last column, and the picture answers that read as it answers others outside it.
  const int partner = PartnerOf(coord, far_side, half);
  return variant.wrap && partner >= size ? partner - size : partner;
}

// Each pixel's value as BlendPixel (or BlendPixelOnOneAxis) gives it on its
// own: the tile past a fault.
TileValues TileValuesOf(const MemorySurface& picture, std::int32_t coefficient, const BlendVariant& variant) {
  // The values come from reads of the unswept picture, never from values computed here. Each pixel
  // is therefore independent of the order and of faults elsewhere, which is what lets this go on
  // where the literal sweep stops.
  const std::int16_t width = picture.Width();
  const std::int16_t height = picture.Height();
  // The division rounds down, so 37 columns give a half of 18 and 38 give 19. For an odd side
  // twice the half is the last coordinate (36), for an even side it is one past the last (38).
  // That is where the wrapped reads come from.
  const auto half_w = static_cast<std::int16_t>(width / 2);
  const auto half_h = static_cast<std::int16_t>(height / 2);
  // One slot for each pixel, row by row as in Pixels(), all empty to begin with. A slot still
  // empty at the end means that the pixel has no value a sweep could rightly have written.
  TileValues tile{width, height, std::vector<std::optional<TColor>>(picture.Pixels().size())};
  // Going through the columns as the sweep does supplies the pass of each pixel, and the pass
  // decides on which side its two partners lie. The order itself has no effect on the values.
  for (const SweepColumn& c : ColumnsInSweepOrder(width, height)) {
    for (int y = c.first_y; y <= c.last_y; ++y) {
      // A coordinate past an edge has no slot. Without this test, x equal to the width in row 0
      // would give the index of pixel (0, 1) and overwrite its value, and in the last row it would
      // index past the vector.
      if (!picture.Contains(c.x, y)) continue;
      try {
        // The try surrounds a single pixel, so an arithmetic fault leaves one slot empty and the
        // loop carries on with the next. Around the loops it would drop all the pixels after the
        // first fault.
        tile.values[static_cast<std::size_t>(y * width + c.x)] =
            LiteralPixel(c.x, y, c.pass, half_w, half_h, picture.Pixel(c.x, y),
                         picture.Pixel(PartnerRead(c.x, c.pass.right, half_w, width, variant), y),
                         picture.Pixel(c.x, PartnerRead(y, c.pass.bottom, half_h, height, variant)), coefficient,
                         variant.axis);
      } catch (const EMathError&) {
        // No tile value: no sweep may write this pixel.
      }
    }
  }
  return tile;
}

// One line of the tables below. They fill it by position, so the order of the fields is part of
// their meaning, and a new field belongs at the end with a default, as variant has. A line without
// a variant gets the plain blend.
struct SweepCase {
  // Becomes the start of the test's name, so it must be unique within its suite and made of
  // characters gtest accepts. The empty string inside each picture is the picture's own name and
  // goes unused here.
  const char* name;
  PictureCase picture;
  std::vector<std::int32_t> coefficients;
  Setup setup;
  SweepFault fault;
  // The plan the planner must choose for this case. It is asserted, not handed to the sweep, so a
  // change in the planner's choices shows up as a failure here even when the pixels stay right.
  SweepPlan plan;
  BlendVariant variant{};
};

// A case at one coefficient, thread count and instruction set.
struct SweepRow {
  // The whole identity of the row: gtest refuses two tests of one name in a suite, so whatever
  // distinguishes two rows has to appear in it.
  std::string name;
  SweepCase c;
  std::int32_t coefficient;
  int threads;
  InstructionSet instructions;
};

// Without this gtest would print a row as a dump of its bytes. It lies in the same namespace as
// SweepRow, where gtest's lookup finds it.
void PrintTo(const SweepRow& row, std::ostream* os) { *os << row.name; }

// Multiplies each case out over its coefficients, the thread counts and both instruction sets. A
// case with the five coefficients of kUsual and the five counts of kBlockThreads makes 5 x 5 x 2 =
// 50 rows. Each row holds its own copy of the case, so the tables may be temporaries.
std::vector<SweepRow> Rows(const std::vector<SweepCase>& cases, const std::vector<int>& threads) {
  std::vector<SweepRow> rows;
  for (const SweepCase& c : cases) {
    for (const std::int32_t k : c.coefficients) {
      for (const int t : threads) {
        // Rows for AVX2 are made on machines without it too, and the test body skips them. The
        // list of tests is thus the same everywhere.
        for (const InstructionSet set : {InstructionSet::kPortable, InstructionSet::kAvx2}) {
          // The coefficient passes through NameText because one such as -192 has a sign, which a
          // gtest name cannot hold. Coefficient 20 on 3 threads adds K20T3 and then the name of
          // the set.
          rows.push_back({std::string(c.name) + "K" + NameText(std::to_string(k)) + "T" + std::to_string(t) +
                              tessmo::NameOf(set),
                          c, k, t, set});
        }
      }
    }
  }
  return rows;
}

// The literal sweep of a row's picture as the row sets it up, and its
// picture's tile values; made once for all thread counts and sets.
struct Reference {
  // Run with the row's own setup and fault, so its log, message and pixels end where the literal
  // sweep ends, even halfway through the picture.
  SweepRun literal;
  // Reaches further than the literal run when that one fails: it also has the pixels that come
  // after the fault, which a parallel sweep may already have written by then.
  TileValues tile;
};

// Wraps each pixel of a finished picture as a value that is present. It must not be given the
// result of a failed sweep, whose unwritten pixels would then pass for tile values.
TileValues ValuesOf(const MemorySurface& tile) {
  return {tile.Width(), tile.Height(), std::vector<std::optional<TColor>>(tile.Pixels().begin(), tile.Pixels().end())};
}

// Looks the reference up by what determines it and makes it on the first request. The picture
// passed in must be the one the row describes, since the key is made from the description and not
// from the pixels.
const Reference& ReferenceOf(const SweepRow& row, const MemorySurface& picture) {
  // A std::map keeps its elements where they are when others are added, so the references handed
  // out stay valid until the program ends. There is no lock, as gtest runs the test bodies one
  // after another.
  static std::map<std::string, Reference> made;
  const Setup setup = row.c.setup;
  const PictureCase& p = row.c.picture;
  const SweepFault& f = row.c.fault;
  std::string key;
  const BlendVariant& v = row.c.variant;
  // Whatever can change the literal sweep has to be in this list. Leave out a field of the
  // picture, the fault or the variant, and two different cases share one reference. Thread count
  // and instruction set are left out on purpose, so that the rows of one case and coefficient
  // share it, and the name of the case is left out because it changes nothing.
  for (const int part : {int{p.width}, int{p.height}, static_cast<int>(p.seed), static_cast<int>(p.content),
                         static_cast<int>(setup), f.bad_x, f.bad_y, f.progress_fault_at, row.coefficient,
                         static_cast<int>(v.wrap), static_cast<int>(v.axis)}) {
    // The separator keeps neighbouring numbers apart: 1 and 12 give "1/12/", while 11 and 2 give
    // "11/2/". Joined without it, both would read 112.
    key += std::to_string(part) + "/";
  }
  const auto found = made.find(key);
  if (found != made.end()) return found->second;
  // The tile starts empty because how it is filled depends on how the literal run ended, which is
  // known only once that run is recorded.
  Reference reference{
      RecordSweep(picture, row.coefficient, {.setup = setup, .literal = true, .fault = row.c.fault, .variant = v}), {}};
  // A sweep that ends has made every pixel's tile value.
  reference.tile = reference.literal.message.empty() ? ValuesOf(reference.literal.result)
                                                     : TileValuesOf(picture, row.coefficient, v);
  // The lookup above found nothing, so this always inserts, and the address returned is that of
  // the element in the map, not of the local that was moved from.
  return made.emplace(key, std::move(reference)).first->second;
}

using SweepPaths = ::testing::TestWithParam<SweepRow>;

// Records the sweep once on the row's path and then compares in widening circles: the plan, the
// outcome, the steps a caller sees, the rows handed on, and last the pixels. The later checks lean
// on the earlier ones, so those that would make the rest meaningless are ASSERTs.
TEST_P(SweepPaths, AsTheLiteralSweep) {
  const SweepRow& row = GetParam();
  TESSMO_SKIP_UNLESS_SUPPORTED(row.instructions);
  const test::Setup setup = row.c.setup;
  const MemorySurface picture = PictureOf(row.c.picture);
  const Reference& reference = ReferenceOf(row, picture);
  const SweepRun& literal = reference.literal;

  // Only for the planner called from the recorder below. The callback holds it by reference, so it
  // has to outlive the call to RecordSweep.
  const SweepTerms terms(picture.Width(), picture.Height(), row.coefficient);
  // Empty until the callback runs. Had the recorder never called it, the comparison with the
  // expected plan would fail, whereas a plain SweepPlan might happen to equal the expected one by
  // its default.
  std::optional<SweepPlan> plan;
  // The same setup, fault and variant as the reference, with threads and instruction set added:
  // these two are all that may differ between the runs, and neither may show in the result.
  const SweepCall call{
      .setup = setup,
      .threads = row.threads,
      .instructions = row.instructions,
      .fault = row.c.fault,
      // A sweep in place reads what it has written: its tile is its log's.
      .tile = setup == test::Setup::kInPlace ? nullptr : &reference.tile,
      .before = [&](const PixelSurface& source, const PixelSurface& result, const SweepHooks& hooks,
                    const SweepOptions& options) {
        // Asks the planner with the very surfaces, hooks and options the recorder has put together
        // for the sweep, as the choice depends on them. A sweep over a picture has one surface for
        // both roles, so its planner takes only that.
        plan = IsOver(setup) ? PlanSweepOver(result, terms, hooks, options)
                             : PlanSweep(source, result, terms, hooks, options);
      },
      .variant = row.c.variant};
  const SweepRun run = RecordSweep(picture, row.coefficient, call);
  // Comes before the comparisons because equal pixels reached by another path would say nothing
  // about the path this row is for. An empty plan fails here too, so the plan can be read through
  // the optional below.
  ASSERT_EQ(plan, row.c.plan) << "the row drives another path than it names";

  EXPECT_EQ(run.off_thread, 0) << "steps a caller sees made on another thread";
  // A failing case must fail in the same way as the literal sweep and with the same message. Which
  // worker met a fault first must not decide what the caller gets to see.
  EXPECT_EQ(run.fault, literal.fault);
  EXPECT_EQ(run.message, literal.message);
  // Taken from the literal run and not from this one. If the two messages differ, the checks that
  // follow still measure this run by how it ought to have ended.
  const bool faults = !literal.message.empty();
  // Compares the method alone, so bands from a separate source and bands over the picture itself
  // both count.
  const bool by_bands = plan->method == SweepMethod::kMirrorBands;

  // The steps: all of them where writes are logged, else the hook calls. A
  // sweep by bands that meets a failed read has given some progress values
  // past it before sweeping again in the literal order.
  if (LogsWrites(setup)) {
    // Compared as text, so a failure shows where the two orders part. This covers reads, writes
    // and hook calls in whatever measure the setup logs them.
    ASSERT_EQ(LogText(run.log), LogText(literal.log));
  } else if (by_bands && row.c.fault.OnRead()) {
    // The bands had no way of knowing that a read would fail later on, so the number of progress
    // values given may exceed that of the literal sweep. What is fixed is which values they are
    // and in what order.
    const std::vector<SweepEvent> given = StepsOf(run.log, IsProgress);
    // The same sweep with the fault left out, which supplies the full series of progress values.
    // The cached reference cannot serve, as its series breaks off at the failed read.
    const SweepRun complete =
        RecordSweep(picture, row.coefficient, {.setup = setup, .literal = true, .variant = row.c.variant});
    const std::vector<SweepEvent> all = StepsOf(complete.log, IsProgress);
    // The restarted sweep follows the literal order up to the failing read, so the caller must
    // have been given at least the values the literal sweep gave.
    EXPECT_GE(given.size(), StepsOf(literal.log, IsProgress).size());
    // Has to be an ASSERT: the std::equal below takes the length from the first range alone, and
    // would read past the end of the second if that were shorter.
    ASSERT_LE(given.size(), all.size());
    // The values must be the beginning of the full series. This also shows that the second sweep
    // does not repeat values the first one gave: after 1, 2, 3 a restart at 1 would break the
    // match at the fourth.
    EXPECT_TRUE(std::equal(given.begin(), given.end(), all.begin())) << LogText(given);
  } else {
    // Where writes may come in any order, their log is not comparable, but the hook calls still
    // must be, down to their order and number.
    ASSERT_EQ(LogText(StepsOf(run.log, IsHookCall)), LogText(StepsOf(literal.log, IsHookCall)));
  }

  // Each column whole at its repaint, each row at its rows_done; every row
  // handed on once by a sweep that ends, at most once by one that fails.
  EXPECT_EQ(run.unready, 0) << "pixels not yet final when their column was shown or their row handed on";
  // Counted for each row separately, since a total would hide one row handed on twice and another
  // left out.
  for (std::size_t y = 0; y < run.rows_reported.size(); ++y) {
    if (faults) {
      // Zero is allowed, because the failure may come before the row is finished. Two is not, as
      // when bands hand a row on and the restarted sweep does so again.
      EXPECT_LE(run.rows_reported[y], 1) << "row " << y;
    } else {
      EXPECT_EQ(run.rows_reported[y], 1) << "row " << y;
    }
  }

  // The pixels: those the literal sweep wrote as it wrote them (a sweep by
  // bands stopped by a hook need not have reached them), every other one as
  // it was or at its tile value.
  std::vector<bool> written(picture.Pixels().size());
  // Collects the pixels from the log of the literal sweep rather than by comparing its result with
  // the unwritten colour, as over a picture a blended pixel can equal the old one.
  for (const SweepEvent& e : StepsOf(literal.log, [](const SweepEvent& e) { return e.kind == SweepEvent::kWrite; })) {
    written[static_cast<std::size_t>(e.y * picture.Width() + e.x)] = true;
  }
  // False only for a sweep by bands stopped by a hook, the HookFails and WrapHookFails rows. At
  // that point the literal sweep has finished whole columns, while the bands have finished groups
  // of rows, so a pixel in a lower row may still be untouched. After a failed read the restart in
  // literal order writes them all, so the strict check stays on there.
  const bool keeps_literal_writes = !(by_bands && row.c.fault.OnHook());
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const TColor got = run.result.Pixel(x, y);
      // For these pixels the old value is not accepted either: a write the literal sweep made
      // before its fault must not be missing.
      if (keeps_literal_writes && written[static_cast<std::size_t>(y * picture.Width() + x)]) {
        ASSERT_EQ(got, literal.result.Pixel(x, y)) << "(" << x << ", " << y << ") as the literal sweep wrote it";
        continue;
      }
      // What an untouched pixel holds. Over a picture that is the picture's own pixel, otherwise
      // the colour the result was filled with.
      const TColor before = IsOver(setup) ? picture.Pixel(x, y) : kUnwritten;
      // Empty where the arithmetic faults. At such a pixel only the old value passes, so a sweep
      // that wrote something there is caught.
      const std::optional<TColor>& tile = reference.tile.At(x, y);
      // The test for a present value must come before the dereference. A pixel with only part of
      // its colour written, or blended from partners already overwritten, matches neither value
      // and fails here.
      ASSERT_TRUE(got == before || (tile && got == *tile)) << "(" << x << ", " << y << ") holds " << std::hex << got;
    }
  }
  // Whole pictures can be compared only when the sweep ended. After a fault the parallel paths may
  // rightly have written tile values beyond the point where the literal sweep stopped.
  if (!faults) {
    EXPECT_EQ(run.result.Pixels(), literal.result.Pixels());
  }
}

// The plans the tables expect. Those that name only a method leave the input at its default, a
// source separate from the result. The two over the picture itself must name it, as the comparison
// covers both fields.
constexpr SweepPlan kColumns{SweepMethod::kColumnsInOrder};
constexpr SweepPlan kCallerWrites{SweepMethod::kBlocksCallerWrites};
constexpr SweepPlan kWorkersWrite{SweepMethod::kBlocksWorkersWrite};
constexpr SweepPlan kRuns{SweepMethod::kMirrorRuns};
constexpr SweepPlan kBands{SweepMethod::kMirrorBands};
constexpr SweepPlan kBandsOverItself{SweepMethod::kMirrorBands, SweepInput::kPictureItself};
constexpr SweepPlan kRunsOverItself{SweepMethod::kMirrorRuns, SweepInput::kPictureItself};

const std::vector<std::int32_t> kUsual{1, 10, 20, 37, 99};
// Three of the five usual coefficients. Over kBlockThreads this makes 30 rows of a case instead of
// 50, which tells on the larger pictures.
const std::vector<std::int32_t> kSome{1, 20, 99};
const std::vector<int> kOneThread{1};
const std::vector<int> kAnyThreads{1, 8};
// Includes more threads than the smallest pictures have columns: 16 threads on 2 x 2 pixels leave
// most of them without work, and the sweep must still end and give the same steps.
const std::vector<int> kBlockThreads{1, 2, 3, 8, 16};
const std::vector<int> kMirrorThreads{1, 2, 5};

// A picture taller than two chunks of a block's rows (128): its pass rows
// run into a third chunk.
constexpr PictureCase kTall{"", 19, 600, 19};

// clang-format off
// The source read in the literal order: every read, write and hook call the same.
INSTANTIATE_TEST_SUITE_P(ColumnsInOrder, SweepPaths, ::testing::ValuesIn(Rows({
    {"Even2x2",     {"", 2,  2,  11},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns},
    {"Odd3x3",      {"", 3,  3,  12},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns},
    {"Even4x4",     {"", 4,  4,  13},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns},
    {"Wide5x3",     {"", 5,  3,  14},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns},
    {"Tall2x7",     {"", 2,  7,  15},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns},
    {"Mixed17x12",  {"", 17, 12, 16},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns},
    {"Mixed40x33",  {"", 40, 33, 17},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns},
    {"Grey31x30",   {"", 31, 30, 0, Content::kGrey},   kUsual, Setup::kLoggedReads, kNoFault, kColumns},
    {"Levels24x19", {"", 24, 19, 18, Content::kThreeLevels}, kUsual, Setup::kLoggedReads, kNoFault, kColumns},
    {"SumOverflowsAt190",    {"", 6, 5, 21}, {190},  Setup::kLoggedReads, kNoFault, kColumns},
    {"PowerVanishesAt193",   {"", 6, 5, 22}, {193},  Setup::kLoggedReads, kNoFault, kColumns},
    {"PowerOverflowsAtM192", {"", 5, 6, 23}, {-192}, Setup::kLoggedReads, kNoFault, kColumns},
    {"OneHigh",              {"", 6, 1, 25}, {20},   Setup::kLoggedReads, kNoFault, kColumns},
    {"OneHighAndBadCurve",   {"", 6, 1, 26}, {193},  Setup::kLoggedReads, kNoFault, kColumns},
    // Below two columns the first progress value faults: nothing to read ahead.
    {"OneWide",              {"", 1, 6, 24}, {20},   Setup::kLoggedReads, kNoFault, kColumns},
    {"OneWideMemory",        {"", 1, 6, 24}, {20},   Setup::kMemory,      kNoFault, kColumns},
    {"OneWideOrdered",       {"", 1, 6, 24}, {20},   Setup::kOrderedResult, kNoFault, kColumns},
    // A source whose first read fails is swept on the calling thread, to fail there.
    {"FirstReadFails",       {"", 37, 21, 51}, {20}, Setup::kOrderedResult, ReadFails(0, 0), kColumns},
    {"FirstReadFailsMemory", {"", 37, 21, 51}, {20}, Setup::kMemory,        ReadFails(0, 0), kColumns},
    {"FirstReadFailsRows",   {"", 37, 140, 109}, {20}, Setup::kRowWriter,   ReadFails(0, 0), kColumns},
}, kOneThread)), CaseName());

// A picture swept into itself reads what it has written, whatever the thread count.
INSTANTIATE_TEST_SUITE_P(InPlace, SweepPaths, ::testing::ValuesIn(Rows({
    {"Even4x4",     {"", 4,  4,  13},                  kSome, Setup::kInPlace, kNoFault, kColumns},
    {"Mixed17x12",  {"", 17, 12, 16},                  kSome, Setup::kInPlace, kNoFault, kColumns},
    {"Mixed40x33",  {"", 40, 33, 17},                  kSome, Setup::kInPlace, kNoFault, kColumns},
    {"Odd45x38",    {"", 45, 38, 61},                  kSome, Setup::kInPlace, kNoFault, kColumns},
    {"Levels24x19", {"", 24, 19, 18, Content::kThreeLevels}, kSome, Setup::kInPlace, kNoFault, kColumns},
}, kAnyThreads)), CaseName());

// Into a result that wants its writes in order: every write and hook call the same.
INSTANTIATE_TEST_SUITE_P(BlocksCallerWrites, SweepPaths, ::testing::ValuesIn(Rows({
    {"Even2x2",   {"", 2,   2,  31},                kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"Odd3x3",    {"", 3,   3,  32},                kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"Wide5x3",   {"", 5,   3,  33},                kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"Tall2x9",   {"", 2,   9,  34},                kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"Odd33x17",  {"", 33,  17, 35},                kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"Even40x32", {"", 40,  32, 36},                kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"Wide131x7", {"", 131, 7,  37},                kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"Grey29x30", {"", 29,  30, 0, Content::kGrey}, kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"Tall19x600", kTall,                           kSome,  Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"SumOverflowsAt190",    {"", 36, 5,  41}, {190},  Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"PowerVanishesAt193",   {"", 6,  35, 42}, {193},  Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"PowerOverflowsAtM192", {"", 35, 6,  43}, {-192}, Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"OneHigh",              {"", 40, 1,  45}, {20},   Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"OneHighAndBadCurve",   {"", 6,  1,  46}, {193},  Setup::kOrderedResult, kNoFault, kCallerWrites},
    {"TallSumOverflows",     kTall,            {190},  Setup::kOrderedResult, kNoFault, kCallerWrites},
    // The columns before the hook's written and shown, the workers stopped.
    {"HookAtFirstColumn",          {"", 37, 20, 47}, {20}, Setup::kOrderedResult, ProgressFails(1),  kCallerWrites},
    {"HookAtSecondBlockOfPassOne", {"", 37, 20, 48}, {20}, Setup::kOrderedResult, ProgressFails(17), kCallerWrites},
    {"HookAtFirstOfPassTwo",       {"", 37, 20, 49}, {20}, Setup::kOrderedResult, ProgressFails(20), kCallerWrites},
    {"HookAtLastColumn",           {"", 37, 20, 50}, {20}, Setup::kOrderedResult, ProgressFails(74), kCallerWrites},
    // A block whose row pieces fail is read pixel by pixel in sweep order.
    {"ReadFailsAsPartnerX",    {"", 37, 21, 51}, {20}, Setup::kOrderedResult, ReadFails(18, 0),  kCallerWrites},
    {"ReadFailsInPassOne",     {"", 37, 21, 51}, {20}, Setup::kOrderedResult, ReadFails(7, 4),   kCallerWrites},
    {"ReadFailsInPassFour",    {"", 37, 21, 51}, {20}, Setup::kOrderedResult, ReadFails(30, 17), kCallerWrites},
    {"ReadFailsAtLastPixel",   {"", 37, 21, 51}, {20}, Setup::kOrderedResult, ReadFails(36, 20), kCallerWrites},
    {"ReadFailsInThirdChunk",  kTall,            {20}, Setup::kOrderedResult, ReadFails(3, 290), kCallerWrites},
}, kBlockThreads)), CaseName());

// Into a result that takes writes in any order, where a pixel can fault.
INSTANTIATE_TEST_SUITE_P(BlocksWorkersWrite, SweepPaths, ::testing::ValuesIn(Rows({
    {"SumOverflowsAt190",    {"", 36, 5,  41}, {190},  Setup::kMemory,    kNoFault, kWorkersWrite},
    {"PowerVanishesAt193",   {"", 6,  35, 42}, {193},  Setup::kMemory,    kNoFault, kWorkersWrite},
    {"PowerOverflowsAtM192", {"", 35, 6,  43}, {-192}, Setup::kMemory,    kNoFault, kWorkersWrite},
    {"OneHigh",              {"", 40, 1,  45}, {20},   Setup::kMemory,    kNoFault, kWorkersWrite},
    {"OneHighAndBadCurve",   {"", 6,  1,  46}, {193},  Setup::kMemory,    kNoFault, kWorkersWrite},
    {"TallSumOverflows",     kTall,            {190},  Setup::kMemory,    kNoFault, kWorkersWrite},
    {"TallHookFails",        kTall,            {190},  Setup::kMemory,    ProgressFails(7), kWorkersWrite},
    {"TallReadFails",        kTall,            {190},  Setup::kMemory,    ReadFails(3, 290), kWorkersWrite},
    // Rows to hand on, but a sweep that can fault finishes none early.
    {"RowWriterCanFault",    {"", 36, 5,  41}, {190},  Setup::kRowWriter, kNoFault, kWorkersWrite},
}, kBlockThreads)), CaseName());

// Mirrored units, column by column: the hook calls the same, each column
// written before its repaint.
INSTANTIATE_TEST_SUITE_P(MirrorRuns, SweepPaths, ::testing::ValuesIn(Rows({
    {"Even2x2",         {"", 2,   2,   81},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Odd3x3",          {"", 3,   3,   82},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Wide9x2",         {"", 9,   2,   83},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Tall2x9",         {"", 2,   9,   84},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Odd5x7",          {"", 5,   7,   85},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Even6x4",         {"", 6,   4,   86},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Odd33x17",        {"", 33,  17,  87},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Even40x32",       {"", 40,  32,  88},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"OddRuns517x71",   {"", 517, 71,  89},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"EvenRuns600x130", {"", 600, 130, 90},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Grey263x66",      {"", 263, 66,  0, Content::kGrey},         {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Levels258x67",    {"", 258, 67,  91, Content::kThreeLevels}, {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Noise67x45",      {"", 67,  45,  71},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Grey130x97",      {"", 130, 97,  0, Content::kGrey},         {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Levels96x70",     {"", 96,  70,  72, Content::kThreeLevels}, {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Noise257x33",     {"", 257, 33,  73},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns},
    {"Tall19x600",      kTall,                                     {20},            Setup::kMemory, kNoFault, kRuns},
    // Strips, as the viewer sweeps them.
    {"StripsOdd161x37",  {"", 161, 37, 92}, {20}, Setup::kStrips, kNoFault, kRuns},
    {"StripsEven290x66", {"", 290, 66, 93}, {20}, Setup::kStrips, kNoFault, kRuns},
    {"StripsEven18x4",   {"", 18,  4,  94}, {20}, Setup::kStrips, kNoFault, kRuns},
    // A failed read sends the sweep on in the literal order from its column.
    {"ReadFailsAsPartnerX",       {"", 37, 21, 51}, {20}, Setup::kMemory, ReadFails(18, 0),  kRuns},
    {"ReadFailsInPassOne",        {"", 37, 21, 51}, {20}, Setup::kMemory, ReadFails(7, 4),   kRuns},
    {"ReadFailsInPassFour",       {"", 37, 21, 51}, {20}, Setup::kMemory, ReadFails(30, 17), kRuns},
    {"ReadFailsAtLastPixel",      {"", 37, 21, 51}, {20}, Setup::kMemory, ReadFails(36, 20), kRuns},
    // Read early by the first unit, far later in sweep order.
    {"ReadFailsInMirrorOfColumn", {"", 37, 21, 51}, {20}, Setup::kMemory, ReadFails(36, 3),  kRuns},
    {"ReadFailsInMirrorOfRow",    {"", 37, 21, 51}, {20}, Setup::kMemory, ReadFails(5, 20),  kRuns},
    {"HookAtFirstColumn",          {"", 37, 20, 96}, {20}, Setup::kMemory, ProgressFails(1),  kRuns},
    {"HookAtSecondBlockOfPassOne", {"", 37, 20, 96}, {20}, Setup::kMemory, ProgressFails(17), kRuns},
    {"HookAtFirstOfPassTwo",       {"", 37, 20, 96}, {20}, Setup::kMemory, ProgressFails(20), kRuns},
    {"HookAtLastColumn",           {"", 37, 20, 96}, {20}, Setup::kMemory, ProgressFails(74), kRuns},
}, kMirrorThreads)), CaseName());

// Mirrored units band by band, each band's rows handed on once written.
INSTANTIATE_TEST_SUITE_P(MirrorBands, SweepPaths, ::testing::ValuesIn(Rows({
    {"Even2x2",         {"", 2,   2,   101}, {20}, Setup::kRowWriter, kNoFault, kBands},
    {"Odd3x3",          {"", 3,   3,   102}, {20}, Setup::kRowWriter, kNoFault, kBands},
    {"Tall2x9",         {"", 2,   9,   103}, {20}, Setup::kRowWriter, kNoFault, kBands},
    {"Odd5x7",          {"", 5,   7,   104}, {20}, Setup::kRowWriter, kNoFault, kBands},
    {"OddBands33x135",  {"", 33,  135, 105}, {20}, Setup::kRowWriter, kNoFault, kBands},
    {"EvenBands40x132", {"", 40,  132, 106}, {20}, Setup::kRowWriter, kNoFault, kBands},
    {"EvenRuns600x130", {"", 600, 130, 107}, {20}, Setup::kRowWriter, kNoFault, kBands},
    {"Tall19x600",      kTall,               {20}, Setup::kRowWriter, kNoFault, kBands},
    // A failed read: the whole sweep again in the literal order.
    {"ReadFailsInMirrorOfColumn", {"", 37, 140, 109}, {20}, Setup::kRowWriter, ReadFails(36, 3),   kBands},
    {"ReadFailsInMirrorOfRow",    {"", 37, 140, 109}, {20}, Setup::kRowWriter, ReadFails(5, 139),  kBands},
    {"ReadFailsInBandFive",       {"", 37, 140, 109}, {20}, Setup::kRowWriter, ReadFails(20, 70),  kBands},
    {"ReadFailsLate",             {"", 37, 140, 109}, {20}, Setup::kRowWriter, ReadFails(30, 120), kBands},
    {"ReadFailsInLastBand",       {"", 37, 140, 109}, {20}, Setup::kRowWriter, ReadFails(10, 103), kBands},
    {"HookFails",                 {"", 37, 140, 109}, {20}, Setup::kRowWriter, ProgressFails(30),  kBands},
}, kMirrorThreads)), CaseName());

// Over the picture itself: each unit reads only the pixels it writes.
INSTANTIATE_TEST_SUITE_P(OverItself, SweepPaths, ::testing::ValuesIn(Rows({
    {"Even2x2",         {"", 2,   2,   81},                        kSome, Setup::kOver,       kNoFault, kBandsOverItself},
    {"Odd3x3",          {"", 3,   3,   82},                        kSome, Setup::kOver,       kNoFault, kBandsOverItself},
    {"Wide9x2",         {"", 9,   2,   83},                        kSome, Setup::kOver,       kNoFault, kBandsOverItself},
    {"Tall2x9",         {"", 2,   9,   84},                        kSome, Setup::kOver,       kNoFault, kBandsOverItself},
    {"Odd5x7",          {"", 5,   7,   85},                        kSome, Setup::kOver,       kNoFault, kBandsOverItself},
    {"Even6x4",         {"", 6,   4,   86},                        kSome, Setup::kOver,       kNoFault, kBandsOverItself},
    {"Odd33x17",        {"", 33,  17,  87},                        kSome, Setup::kOver,       kNoFault, kBandsOverItself},
    {"OddRuns517x71",   {"", 517, 71,  89},                        kSome, Setup::kOver,       kNoFault, kBandsOverItself},
    {"Grey263x66",      {"", 263, 66,  0, Content::kGrey},         kSome, Setup::kOver,       kNoFault, kBandsOverItself},
    {"PackedEven2x2",         {"", 2,   2,   81},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedOdd3x3",          {"", 3,   3,   82},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedWide9x2",         {"", 9,   2,   83},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedTall2x9",         {"", 2,   9,   84},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedOdd5x7",          {"", 5,   7,   85},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedEven6x4",         {"", 6,   4,   86},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedOdd33x17",        {"", 33,  17,  87},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedEven40x32",       {"", 40,  32,  88},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedOddRuns517x71",   {"", 517, 71,  89},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedEvenRuns600x130", {"", 600, 130, 90},                        kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedGrey263x66",      {"", 263, 66,  0, Content::kGrey},         kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedLevels258x67",    {"", 258, 67,  91, Content::kThreeLevels}, kSome, Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"PackedTall19x600",      kTall,                                     {20},  Setup::kOverPacked, kNoFault, kBandsOverItself},
    {"RepaintedOdd33x17",        {"", 33,  17,  87}, kSome, Setup::kOverRepaint, kNoFault, kRunsOverItself},
    {"RepaintedEvenRuns600x130", {"", 600, 130, 90}, {20}, Setup::kOverRepaint, kNoFault, kRunsOverItself},
}, kMirrorThreads)), CaseName());

// Over the picture where the units cannot take it: a copy of it is swept into it.
INSTANTIATE_TEST_SUITE_P(OverACopy, SweepPaths, ::testing::ValuesIn(Rows({
    {"OneWide",           {"", 1,  6, 111}, {20},  Setup::kOver, kNoFault, {SweepMethod::kColumnsInOrder, SweepInput::kCopy}},
    {"OneHigh",           {"", 40, 1, 111}, {20},  Setup::kOver, kNoFault, {SweepMethod::kBlocksWorkersWrite, SweepInput::kCopy}},
    {"SumOverflowsAt190", {"", 36, 5, 111}, {190}, Setup::kOver, kNoFault, {SweepMethod::kBlocksWorkersWrite, SweepInput::kCopy}},
    {"PackedSumOverflows", {"", 36, 5, 111}, {190}, Setup::kOverPacked, kNoFault, {SweepMethod::kBlocksWorkersWrite, SweepInput::kCopy}},
}, kBlockThreads)), CaseName());

// --- The variants: blend-wrap reads its centre lines' partners from the
// opposite side, and a blend along one axis leaves the other's terms out.
// Rows of even sides, where the wrapped reads lie; along one axis a side
// of 1 and the faults of the axis that meets.

// In the literal order, every read (the wrapped ones at their own coordinates) and write.
INSTANTIATE_TEST_SUITE_P(VariantsColumnsInOrder, SweepPaths, ::testing::ValuesIn(Rows({
    {"WrapEven2x2",         {"", 2,  2,  11},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns, kWrap},
    {"WrapOdd3x3",          {"", 3,  3,  12},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns, kWrap},
    {"WrapEven4x4",         {"", 4,  4,  13},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns, kWrap},
    {"WrapMixed40x33",      {"", 40, 33, 17},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns, kWrap},
    {"WrapGrey30x31",       {"", 30, 31, 0, Content::kGrey},   kUsual, Setup::kLoggedReads, kNoFault, kColumns, kWrap},
    {"AlongXEven4x4",       {"", 4,  4,  13},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns, kAlongX},
    {"AlongXMixed17x12",    {"", 17, 12, 16},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns, kAlongX},
    {"AlongYMixed17x12",    {"", 17, 12, 16},                  kUsual, Setup::kLoggedReads, kNoFault, kColumns, kAlongY},
    {"AlongYLevels24x19",   {"", 24, 19, 18, Content::kThreeLevels}, kUsual, Setup::kLoggedReads, kNoFault, kColumns, kAlongY},
    {"WrapAlongXEven40x32", {"", 40, 32, 17},                  kSome,  Setup::kLoggedReads, kNoFault, kColumns, kWrapAlongX},
    {"WrapAlongYEven40x32", {"", 40, 32, 17},                  kSome,  Setup::kLoggedReads, kNoFault, kColumns, kWrapAlongY},
    // No y distance along x, so one row is tiled; along y, one column.
    {"AlongXOneHigh",       {"", 6, 1, 25}, {20},   Setup::kLoggedReads,   kNoFault, kColumns, kAlongX},
    {"WrapAlongXOneHigh",   {"", 6, 1, 25}, {20},   Setup::kLoggedReads,   kNoFault, kColumns, kWrapAlongX},
    {"AlongYOneWide",       {"", 1, 6, 24}, {20},   Setup::kLoggedReads,   kNoFault, kColumns, kAlongY},
    {"AlongYOneWideMemory", {"", 1, 6, 24}, {20},   Setup::kMemory,        kNoFault, kColumns, kAlongY},
    {"AlongXOneWide",       {"", 1, 6, 24}, {20},   Setup::kLoggedReads,   kNoFault, kColumns, kAlongX},
    {"AlongYOneHigh",       {"", 6, 1, 25}, {20},   Setup::kLoggedReads,   kNoFault, kColumns, kAlongY},
    // The faults of the axis that meets, at the pixel the literal sweep meets them.
    {"AlongXPowerVanishesAt193",   {"", 6, 5, 22}, {193},  Setup::kLoggedReads, kNoFault, kColumns, kAlongX},
    {"AlongYPowerVanishesAt193",   {"", 6, 5, 22}, {193},  Setup::kLoggedReads, kNoFault, kColumns, kAlongY},
    {"AlongXPairOverflowsAt192",   {"", 6, 5, 21}, {192},  Setup::kLoggedReads, kNoFault, kColumns, kAlongX},
    {"AlongYPowerOverflowsAtM192", {"", 5, 6, 23}, {-192}, Setup::kLoggedReads, kNoFault, kColumns, kAlongY},
    {"AlongXOneHighAndBadCurve",   {"", 6, 1, 26}, {193},  Setup::kLoggedReads, kNoFault, kColumns, kAlongX},
    {"WrapFirstReadFails",   {"", 38, 21, 51}, {20}, Setup::kOrderedResult, ReadFails(0, 0), kColumns, kWrap},
}, kOneThread)), CaseName());

// Here the order decides the pixels themselves, so both thread counts must stay with the columns
// in order. With wrap and a width of 40, the centre column 20 takes its partner from column 0,
// which pass one has already written, and so blends with the new colour and not the original.
INSTANTIATE_TEST_SUITE_P(VariantsInPlace, SweepPaths, ::testing::ValuesIn(Rows({
    {"WrapEven4x4",         {"", 4,  4,  13}, kSome, Setup::kInPlace, kNoFault, kColumns, kWrap},
    {"WrapMixed40x33",      {"", 40, 33, 17}, kSome, Setup::kInPlace, kNoFault, kColumns, kWrap},
    {"AlongXMixed17x12",    {"", 17, 12, 16}, kSome, Setup::kInPlace, kNoFault, kColumns, kAlongX},
    {"WrapAlongYEven40x32", {"", 40, 32, 61}, kSome, Setup::kInPlace, kNoFault, kColumns, kWrapAlongY},
}, kAnyThreads)), CaseName());

// In the 20 x 600 cases the centre row is 300 and its wrapped partner row 0. With chunks of 128
// rows that centre row lies in the third chunk while its partner lies in the first, so a block
// must read outside the rows it is working on.
INSTANTIATE_TEST_SUITE_P(VariantsBlocksCallerWrites, SweepPaths, ::testing::ValuesIn(Rows({
    {"WrapEven2x2",         {"", 2,   2,  31}, kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites, kWrap},
    {"WrapEven40x32",       {"", 40,  32, 36}, kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites, kWrap},
    {"WrapEven130x8",       {"", 130, 8,  37}, kSome,  Setup::kOrderedResult, kNoFault, kCallerWrites, kWrap},
    {"WrapEven20x600",      {"", 20, 600, 19}, {20},   Setup::kOrderedResult, kNoFault, kCallerWrites, kWrap},
    {"AlongXOdd33x17",      {"", 33,  17, 35}, kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites, kAlongX},
    {"AlongYEven40x32",     {"", 40,  32, 36}, kUsual, Setup::kOrderedResult, kNoFault, kCallerWrites, kAlongY},
    {"WrapAlongXTall20x600", {"", 20, 600, 19}, {20},  Setup::kOrderedResult, kNoFault, kCallerWrites, kWrapAlongX},
    {"WrapAlongYTall20x600", {"", 20, 600, 19}, {20},  Setup::kOrderedResult, kNoFault, kCallerWrites, kWrapAlongY},
    {"AlongXOneHigh",            {"", 40, 1,  45}, {20},  Setup::kOrderedResult, kNoFault, kCallerWrites, kAlongX},
    {"AlongXPowerVanishesAt193", {"", 36, 5,  42}, {193}, Setup::kOrderedResult, kNoFault, kCallerWrites, kAlongX},
    {"AlongYPowerVanishesAt193", {"", 6,  35, 42}, {193}, Setup::kOrderedResult, kNoFault, kCallerWrites, kAlongY},
    {"AlongXPairOverflowsAt192", {"", 36, 5,  41}, {192}, Setup::kOrderedResult, kNoFault, kCallerWrites, kAlongX},
    {"AlongYPairOverflowsAt192", {"", 5,  36, 41}, {192}, Setup::kOrderedResult, kNoFault, kCallerWrites, kAlongY},
    // Column 0 read as the centre column's partner, in its last block of pass one.
    {"WrapReadFailsInColumnZero", {"", 38, 21, 51}, {20}, Setup::kOrderedResult, ReadFails(0, 7),   kCallerWrites, kWrap},
    {"WrapReadFailsInRowZero",    {"", 37, 22, 51}, {20}, Setup::kOrderedResult, ReadFails(30, 0),  kCallerWrites, kWrap},
    {"WrapHookAtCentreColumn",    {"", 38, 20, 47}, {20}, Setup::kOrderedResult, ProgressFails(20), kCallerWrites, kWrap},
}, kBlockThreads)), CaseName());

// Not every case here can fault: at coefficient 20 a picture one row high has no arithmetic fault
// along x, and the planner still gives it to the blocks instead of mirrored units.
// WrapTallSumOverflows combines an overflow with a failing read, and the one the literal sweep
// meets first must be the one reported.
INSTANTIATE_TEST_SUITE_P(VariantsBlocksWorkersWrite, SweepPaths, ::testing::ValuesIn(Rows({
    {"AlongXOneHigh",            {"", 40, 1,  45}, {20},   Setup::kMemory,    kNoFault, kWorkersWrite, kAlongX},
    {"WrapAlongXOneHigh",        {"", 40, 1,  45}, {20},   Setup::kMemory,    kNoFault, kWorkersWrite, kWrapAlongX},
    {"AlongXPairOverflowsAt192", {"", 36, 5,  41}, {192},  Setup::kMemory,    kNoFault, kWorkersWrite, kAlongX},
    {"AlongYPairOverflowsAt192", {"", 5,  36, 41}, {192},  Setup::kRowWriter, kNoFault, kWorkersWrite, kAlongY},
    {"WrapSumOverflowsAt190",    {"", 36, 6,  41}, {190},  Setup::kMemory,    kNoFault, kWorkersWrite, kWrap},
    {"WrapTallSumOverflows",     {"", 20, 600, 19}, {190}, Setup::kMemory,    ReadFails(3, 290), kWorkersWrite, kWrap},
}, kBlockThreads)), CaseName());

// Coefficient 190 appears here along one axis, although the plain blend at 190 goes to the blocks
// because its sum can overflow. The planner must therefore judge faults by the terms the variant
// uses. If it judged by all four, these rows would fail on their plan even with the right pixels.
INSTANTIATE_TEST_SUITE_P(VariantsMirrorRuns, SweepPaths, ::testing::ValuesIn(Rows({
    {"WrapEven2x2",         {"", 2,   2,   81},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kWrap},
    {"WrapOdd3x3",          {"", 3,   3,   82},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kWrap},
    {"WrapWide9x2",         {"", 9,   2,   83},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kWrap},
    {"WrapTall2x9",         {"", 2,   9,   84},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kWrap},
    {"WrapEven6x4",         {"", 6,   4,   86},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kWrap},
    {"WrapEven40x32",       {"", 40,  32,  88},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kWrap},
    {"WrapEvenRuns600x130", {"", 600, 130, 90},                        {1, 20, 99},     Setup::kMemory, kNoFault, kRuns, kWrap},
    {"WrapEvenRuns514x70",  {"", 514, 70,  89},                        {1, 20, 99},     Setup::kMemory, kNoFault, kRuns, kWrap},
    {"WrapGrey130x96",      {"", 130, 96,  0, Content::kGrey},         {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kWrap},
    {"WrapLevels96x70",     {"", 96,  70,  72, Content::kThreeLevels}, {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kWrap},
    {"AlongXEven40x32",     {"", 40,  32,  88},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kAlongX},
    {"AlongXOddRuns517x71", {"", 517, 71,  89},                        {1, 20, 99},     Setup::kMemory, kNoFault, kRuns, kAlongX},
    {"AlongXGrey130x97",    {"", 130, 97,  0, Content::kGrey},         {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kAlongX},
    {"AlongYEven40x32",     {"", 40,  32,  88},                        {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kAlongY},
    {"AlongYEvenRuns600x130", {"", 600, 130, 90},                      {1, 20, 99},     Setup::kMemory, kNoFault, kRuns, kAlongY},
    {"AlongYLevels258x67",  {"", 258, 67,  91, Content::kThreeLevels}, {1, 10, 20, 99}, Setup::kMemory, kNoFault, kRuns, kAlongY},
    {"WrapAlongXEvenRuns600x130", {"", 600, 130, 90},                  {1, 20, 99},     Setup::kMemory, kNoFault, kRuns, kWrapAlongX},
    {"WrapAlongYEvenRuns600x130", {"", 600, 130, 90},                  {1, 20, 99},     Setup::kMemory, kNoFault, kRuns, kWrapAlongY},
    // S of one axis's terms alone does not overflow where the blend's four do.
    {"AlongXSumOfFourOverflowsAt190", {"", 36, 6, 41}, {190}, Setup::kMemory, kNoFault, kRuns, kAlongX},
    {"AlongYSumOfFourOverflowsAt190", {"", 6, 36, 41}, {190}, Setup::kMemory, kNoFault, kRuns, kAlongY},
    {"StripsWrapEven290x66",    {"", 290, 66, 93}, {20}, Setup::kStrips, kNoFault, kRuns, kWrap},
    {"StripsAlongXEven290x66",  {"", 290, 66, 93}, {20}, Setup::kStrips, kNoFault, kRuns, kAlongX},
    // Column 0 and row 0 are read by the first unit for the centre lines too.
    {"WrapReadFailsInColumnZero", {"", 38, 22, 51}, {20}, Setup::kMemory, ReadFails(0, 7),  kRuns, kWrap},
    {"WrapReadFailsInRowZero",    {"", 38, 22, 51}, {20}, Setup::kMemory, ReadFails(30, 0), kRuns, kWrap},
    {"WrapReadFailsAtCentre",     {"", 38, 22, 51}, {20}, Setup::kMemory, ReadFails(19, 11), kRuns, kWrap},
    {"AlongXReadFailsInPassFour", {"", 38, 22, 51}, {20}, Setup::kMemory, ReadFails(30, 17), kRuns, kAlongX},
    {"WrapHookAtCentreColumn",    {"", 38, 20, 96}, {20}, Setup::kMemory, ProgressFails(20), kRuns, kWrap},
}, kMirrorThreads)), CaseName());

// With 132 rows the centre row is 66, and its partner at 132 wraps to row 0. A band that hands on
// row 66 therefore depends on row 0 as well, which a plain blend of the same picture does not
// need. The rows must still be final when they are handed on.
INSTANTIATE_TEST_SUITE_P(VariantsMirrorBands, SweepPaths, ::testing::ValuesIn(Rows({
    {"WrapEven2x2",            {"", 2,   2,   101}, {20}, Setup::kRowWriter, kNoFault, kBands, kWrap},
    {"WrapOddBands33x135",     {"", 33,  135, 105}, {20}, Setup::kRowWriter, kNoFault, kBands, kWrap},
    {"WrapEvenBands40x132",    {"", 40,  132, 106}, {1, 20, 99}, Setup::kRowWriter, kNoFault, kBands, kWrap},
    {"WrapTall20x600",         {"", 20,  600, 19},  {20}, Setup::kRowWriter, kNoFault, kBands, kWrap},
    {"AlongXEvenBands40x132",  {"", 40,  132, 106}, {1, 20, 99}, Setup::kRowWriter, kNoFault, kBands, kAlongX},
    {"AlongYEvenBands40x132",  {"", 40,  132, 106}, {1, 20, 99}, Setup::kRowWriter, kNoFault, kBands, kAlongY},
    {"WrapAlongYTall20x600",   {"", 20,  600, 19},  {20}, Setup::kRowWriter, kNoFault, kBands, kWrapAlongY},
    {"WrapReadFailsInRowZero", {"", 38, 140, 109}, {20}, Setup::kRowWriter, ReadFails(30, 0),   kBands, kWrap},
    {"AlongYReadFailsLate",    {"", 38, 140, 109}, {20}, Setup::kRowWriter, ReadFails(30, 120), kBands, kAlongY},
    {"WrapHookFails",          {"", 38, 140, 109}, {20}, Setup::kRowWriter, ProgressFails(30),  kBands, kWrap},
}, kMirrorThreads)), CaseName());

// Over the picture itself: the wrapped reads of the centre lines fall on
// column 0 and row 0 of the same unit, read before it writes them.
INSTANTIATE_TEST_SUITE_P(VariantsOverItself, SweepPaths, ::testing::ValuesIn(Rows({
    {"WrapEven2x2",               {"", 2,   2,   81},                kSome, Setup::kOver,       kNoFault, kBandsOverItself, kWrap},
    {"WrapWide9x2",               {"", 9,   2,   83},                kSome, Setup::kOver,       kNoFault, kBandsOverItself, kWrap},
    {"WrapTall2x9",               {"", 2,   9,   84},                kSome, Setup::kOver,       kNoFault, kBandsOverItself, kWrap},
    {"WrapEven6x4",               {"", 6,   4,   86},                kSome, Setup::kOver,       kNoFault, kBandsOverItself, kWrap},
    {"PackedWrapEven40x32",       {"", 40,  32,  88},                kSome, Setup::kOverPacked, kNoFault, kBandsOverItself, kWrap},
    {"PackedWrapEvenRuns600x130", {"", 600, 130, 90},                kSome, Setup::kOverPacked, kNoFault, kBandsOverItself, kWrap},
    {"PackedWrapGrey262x66",      {"", 262, 66,  0, Content::kGrey}, kSome, Setup::kOverPacked, kNoFault, kBandsOverItself, kWrap},
    {"PackedWrapTall20x600",      {"", 20,  600, 19},                {20},  Setup::kOverPacked, kNoFault, kBandsOverItself, kWrap},
    {"PackedAlongXEvenRuns600x130", {"", 600, 130, 90},              kSome, Setup::kOverPacked, kNoFault, kBandsOverItself, kAlongX},
    {"PackedAlongYOddRuns517x71",   {"", 517, 71,  89},              kSome, Setup::kOverPacked, kNoFault, kBandsOverItself, kAlongY},
    {"PackedWrapAlongXEven40x32",   {"", 40,  32,  88},              kSome, Setup::kOverPacked, kNoFault, kBandsOverItself, kWrapAlongX},
    {"PackedWrapAlongYEven40x32",   {"", 40,  32,  88},              kSome, Setup::kOverPacked, kNoFault, kBandsOverItself, kWrapAlongY},
    {"RepaintedWrapEvenRuns600x130", {"", 600, 130, 90},             {20},  Setup::kOverRepaint, kNoFault, kRunsOverItself, kWrap},
    {"RepaintedAlongYEven40x32",     {"", 40,  32,  88},             kSome, Setup::kOverRepaint, kNoFault, kRunsOverItself, kAlongY},
}, kMirrorThreads)), CaseName());

// The same limits as for the plain blend: a single row or column, or terms that can fault, rule
// out the mirrored units. The sweep then overwrites pixels that others still need as partners, so
// the plan must name the copy as its input.
INSTANTIATE_TEST_SUITE_P(VariantsOverACopy, SweepPaths, ::testing::ValuesIn(Rows({
    {"AlongXOneHigh",      {"", 40, 1, 111}, {20},  Setup::kOver, kNoFault, {SweepMethod::kBlocksWorkersWrite, SweepInput::kCopy}, kAlongX},
    {"WrapAlongXOneHigh",  {"", 40, 1, 111}, {20},  Setup::kOverPacked, kNoFault, {SweepMethod::kBlocksWorkersWrite, SweepInput::kCopy}, kWrapAlongX},
    {"AlongYOneWide",      {"", 1,  6, 111}, {20},  Setup::kOver, kNoFault, {SweepMethod::kColumnsInOrder, SweepInput::kCopy}, kAlongY},
    {"AlongXPairOverflowsAt192", {"", 36, 5, 111}, {192}, Setup::kOverPacked, kNoFault, {SweepMethod::kBlocksWorkersWrite, SweepInput::kCopy}, kAlongX},
}, kBlockThreads)), CaseName());
// clang-format on

// --- Mirrors whose terms differ get weights of their own

// Real terms give mirrors the same terms; these are altered on one side of a
// mirror column in a low run, one in its paired run, and a mirror row.
TEST(MirrorSweepUnshared, MirrorsOfAlteredTermsAsTheColumnBlocks) {
  // The halves are the sizes divided by two, rounded down, and the mirror of x is twice the half
  // minus x. Column 140 thus mirrors to 460, column 250 to 350 and row 10 to 80, all inside the
  // picture.
  const std::int16_t width = 601, height = 90, half_w = 300, half_h = 45;
  const MemorySurface source = RandomPicture(width, height, 95);
  // Not const, as in the parameterized test, because the terms are altered below before any sweep
  // uses them.
  SweepTerms terms(width, height, 20);
  // Changes the exact terms and then derives the estimates from them anew. The two must go
  // together: with a stale estimate a pixel could be settled from the old weight on one path and
  // from the new one on another.
  auto scale = [&](AxisTerms& t, long double near, long double far) {
    t.near_term *= near;
    t.far_term *= far;
    t.near_estimate = static_cast<double>(t.near_term);
    t.far_estimate = static_cast<double>(t.far_term);
  };
  // Alters column 460 and leaves its mirror 140 alone, and only in the near term, so weights
  // shared between the two sides would be wrong for one of them.
  scale(terms.columns[2 * half_w - 140], 1.5L, 1.0L);   // column 140 is in the second low run
  // Column 350, this time only in the far term, so that a mix-up of near and far shows as well.
  scale(terms.columns[2 * half_w - 250], 1.0L, 0.75L);  // 250 pairs with 50, in the first
  scale(terms.rows[2 * half_h - 10], 1.25L, 1.25L);
  // The estimates of the rows are held a second time in arrays of their own, which the lambda does
  // not touch. Both copies must agree for row 80, or the result would depend on which of them a
  // path reads.
  terms.row_near_estimates[2 * half_h - 10] = terms.rows[2 * half_h - 10].near_estimate;
  terms.row_far_estimates[2 * half_h - 10] = terms.rows[2 * half_h - 10].far_estimate;
  // RunSweepPlan is called directly below, so no planner checks that the altered terms still suit
  // the mirrored units. The larger factors could in principle have brought an overflow within
  // reach.
  ASSERT_TRUE(NoPixelCanFault(terms, width, height, BlendAxis::kBoth));
  MemorySurface unaltered(width, height);
  // Builds its own terms from coefficient 20, so it shows the picture as it would be without the
  // alterations.
  QuadrantSweep(source, unaltered, 20, {}, SweepOptions{.threads = 1});

  for (int threads : {1, 3}) {
    const SweepOptions options{.threads = threads, .pixels_per_thread = 1};
    // Filled with the unwritten colour, so that a pixel one path leaves out differs from the other
    // path's blended one.
    MemorySurface mirrored(width, height, kUnwritten);
    // Both runs get their plan by hand, with the same terms, source and options. The method is
    // then the only thing that differs between the two pictures.
    RunSweepPlan({SweepMethod::kMirrorRuns}, source, mirrored, terms, {}, options);
    MemorySurface columns(width, height, kUnwritten);
    RunSweepPlan({SweepMethod::kBlocksWorkersWrite}, source, columns, terms, {}, options);
    ASSERT_EQ(mirrored.Pixels(), columns.Pixels()) << threads << " threads";
    // Equal pictures alone would also result if both paths ignored the altered terms. Row 3 is
    // itself unaltered, so a difference in columns 460 and 350 there comes from the column terms.
    for (const int x : {2 * half_w - 140, 2 * half_w - 250}) {
      EXPECT_NE(mirrored.Pixel(x, 3), unaltered.Pixel(x, 3)) << "the alteration of column " << x << " shows";
    }
    // The same for the row: column 5 has its original terms, so the difference at (5, 80) comes
    // from the altered row alone.
    EXPECT_NE(mirrored.Pixel(5, 2 * half_h - 10), unaltered.Pixel(5, 2 * half_h - 10)) << "the alteration shows";
  }
}

}  // namespace
}  // namespace tessmo
