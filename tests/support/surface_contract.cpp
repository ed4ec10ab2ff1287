/*
 * Holds a surface's row and column calls to what its one-pixel calls do, and checks its answers
 * outside its edges. Each test takes a kind of surface and one case, and gets its picture from
 * Numbered, which makes one and fills it through Number. The write tests make two such pictures,
 * write one in bulk and the other by SetPixel, then compare them whole through AllPixels.
 */
#include "tests/support/surface_contract.h"

#include <climits>
#include <vector>

namespace tessmo::test {
void Number(PixelSurface& picture) {
  // The row sits above the low 16 bits and the column in them, so (2, 1) gets 0x020002. Counting
  // rows from 1 keeps 0 out of the picture, which OutsideAccess relies on.
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, static_cast<TColor>(0x010000 * (y + 1) + x));
}

std::vector<TColor> AllPixels(const PixelSurface& picture) {
  std::vector<TColor> all;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) all.push_back(picture.Pixel(x, y));
  return all;
}

namespace {

std::shared_ptr<PixelSurface> Numbered(const SurfaceKind& kind) {
  auto picture = kind.make();
  Number(*picture);
  return picture;
}

}  // namespace

// clang-format off
::testing::internal::ParamGenerator<SpanCase> ContractSpans() {
  // One span serves as a row of 37 and as a column of 35, so AcrossTheEnd (33 to 38) has four
  // pixels inside as a row but two as a column.
  return ::testing::Values(
      SpanCase{"OnePixel",        1,  1, 1},
      SpanCase{"InsideOneStrip",  1,  1, 3},
      SpanCase{"AcrossStrips",    14, 2, 20},
      SpanCase{"WholeRow",        0,  0, kContractWidth},
      SpanCase{"WholeColumn",     0,  3, kContractHeight},
      SpanCase{"AcrossTheStart", -2,  2, 4},
      SpanCase{"AcrossTheEnd",    33, 1, 6},
      SpanCase{"BothEnds",       -1,  0, 40},
      SpanCase{"PastTheEnd",      37, 1, 3},
      SpanCase{"BeforeTheStart", -9, -9, 3},
      SpanCase{"OffTheOtherAxis", 0,  40, 5},
      SpanCase{"Empty",           2,  2, 0});
}

::testing::internal::ParamGenerator<OutsidePoint> ContractOutsidePoints() {
  // Some points would hit a real pixel if only y * width + x were checked: Right gives 37, which
  // is pixel (0, 1). RightOfTheLastRow gives 34 * 37 + 37 = 1295, one past the last.
  return ::testing::Values(
      OutsidePoint{"Left",         -1,  0},
      OutsidePoint{"Above",         0, -1},
      OutsidePoint{"Right",         kContractWidth, 0},
      OutsidePoint{"Below",         0, kContractHeight},
      OutsidePoint{"BelowRight",    kContractWidth, kContractHeight},
      OutsidePoint{"RightOfTheLastRow", kContractWidth, kContractHeight - 1},
      OutsidePoint{"IntMinX",       INT_MIN, 0},
      OutsidePoint{"IntMaxY",       0, INT_MAX},
      OutsidePoint{"Int16Max",      32767, 32767},
      OutsidePoint{"Int16Min",     -32768, -32768});
}
// clang-format on

TEST_P(SurfaceContract, RowReadGivesWhatPixelGives) {
  const auto& [kind, c] = GetParam();
  const auto picture = Numbered(kind);
  // The extra last entry is a guard, and keeps row.back() valid for the empty span.
  std::vector<TColor> row(static_cast<std::size_t>(c.count) + 1, 0x77);
  picture->ReadRow(c.start, c.line, c.count, row.data());
  for (int i = 0; i < c.count; ++i) EXPECT_EQ(row[i], picture->Pixel(c.start + i, c.line)) << "pixel " << i;
  EXPECT_EQ(row.back(), 0x77u) << "nothing past the count";
}

TEST_P(SurfaceContract, ColumnWriteDoesWhatSetPixelDoes) {
  const auto& [kind, c] = GetParam();
  std::vector<TColor> colors(static_cast<std::size_t>(c.count));
  // 0xAB is above every byte Number puts in a colour (0x24 at most), and i tells the entries
  // apart, so a lost or shifted write shows.
  for (int i = 0; i < c.count; ++i) colors[i] = MakeColor(0xAB, i, 0x10 + i);
  const auto bulk = Numbered(kind);
  const auto single = Numbered(kind);
  bulk->WriteColumn(c.line, c.start, c.count, colors.data());
  for (int i = 0; i < c.count; ++i) single->SetPixel(c.line, c.start + i, colors[i]);
  EXPECT_EQ(AllPixels(*bulk), AllPixels(*single));
}

// The sweep writes rows of mirrored pixels, from several threads where the
// surface takes unordered writes.
TEST_P(SurfaceContract, RowWriteDoesWhatSetPixelDoes) {
  const auto& [kind, c] = GetParam();
  std::vector<TColor> colors(static_cast<std::size_t>(c.count));
  for (int i = 0; i < c.count; ++i) colors[i] = MakeColor(0x3C, 0x20 + i, i);
  const auto bulk = Numbered(kind);
  const auto single = Numbered(kind);
  bulk->WriteRow(c.start, c.line, c.count, colors.data());
  for (int i = 0; i < c.count; ++i) single->SetPixel(c.start + i, c.line, colors[i]);
  EXPECT_EQ(AllPixels(*bulk), AllPixels(*single));
}

TEST_P(OutsideAccess, ReadsTheOutsideColourAndWritesNothing) {
  const auto& [kind, c] = GetParam();
  const auto picture = Numbered(kind);
  ASSERT_EQ(picture->Width(), kContractWidth);
  ASSERT_EQ(picture->Height(), kContractHeight);
  const std::vector<TColor> before = AllPixels(*picture);
  EXPECT_EQ(picture->Pixel(c.x, c.y), kOutsideColor);
  // No numbered pixel is 0, so this write would show wherever it landed.
  picture->SetPixel(c.x, c.y, 0);
  EXPECT_EQ(AllPixels(*picture), before);
}

}  // namespace tessmo::test
