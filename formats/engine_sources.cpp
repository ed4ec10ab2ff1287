#include "formats/engine_sources.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "formats/detail/pixel_rows.h"
#include "tile/sweep_options.h"
#include "workers/thread_group.h"

namespace tessmo {

namespace {

// Rows packed at once: a band of a 16384-pixel row is 3 MB.
constexpr int kBandRows = 64;

// Row y's colours as the packed surface holds them (blue, green, red) and,
// when `alpha` is given, its alpha in red.
void BgrRow(const DecodedPicture& picture, int y, std::uint8_t* bgr, TColor* alpha) {
  EachPixel8(picture, y, [bgr, alpha](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    std::uint8_t* at = bgr + 3 * x;
    at[0] = b;
    at[1] = g;
    at[2] = r;
    if (alpha != nullptr) alpha[x] = MakeColor(0, 0, a);
  });
}

// Packs every row of `picture` into `colors` (and its alpha into `alpha`
// when given), calling `done` with each band once it is packed.
template <typename Done>
void Pack(const DecodedPicture& picture, PackedSurface& colors, StripSurface* alpha, Done done) {
  const int width = picture.Width();
  const std::size_t row_bytes = static_cast<std::size_t>(width) * kBytesPerPixel;
  std::vector<std::uint8_t> bgr(row_bytes * kBandRows);
  std::vector<TColor> alphas(alpha != nullptr ? static_cast<std::size_t>(width) : 0);
  for (int first = 0; first < picture.Height(); first += kBandRows) {
    const int count = std::min(kBandRows, picture.Height() - first);
    for (int i = 0; i < count; ++i) {
      BgrRow(picture, first + i, bgr.data() + row_bytes * static_cast<std::size_t>(i), alpha != nullptr ? alphas.data() : nullptr);
      if (alpha != nullptr) alpha->WriteRow(0, first + i, width, alphas.data());
    }
    colors.PutRows(first, count, bgr.data(), static_cast<std::ptrdiff_t>(row_bytes));
    done(first, count);
  }
}

}  // namespace

EngineSources ToEngineSources(DecodedPicture picture) {
  const auto width = static_cast<std::int16_t>(picture.Width());
  const auto height = static_cast<std::int16_t>(picture.Height());
  EngineSources sources;
  sources.colors = std::make_unique<PackedSurface>(PackedSurface::Unset(width, height));
  if (!picture.Opaque()) sources.alpha = std::make_unique<StripSurface>(StripSurface::Unset(width, height));
  Pack(picture, *sources.colors, sources.alpha.get(), [&picture](int first, int count) { picture.ReleaseRows(first, count); });
  sources.icc_profile = picture.TakeIccProfile();
  return sources;
}

PackedSurface PackedColours(const DecodedPicture& picture) {
  PackedSurface colors = PackedSurface::Unset(static_cast<std::int16_t>(picture.Width()), static_cast<std::int16_t>(picture.Height()));
  Pack(picture, colors, nullptr, [](int, int) {});
  return colors;
}

DecodedPicture PictureOfPacked(const PackedSurface& colors) {
  DecodedPicture picture(colors.Width(), colors.Height(), ChannelLayout::kRgb, 8);
  const std::size_t row_bytes = picture.RowBytes();
  const int bands = (picture.Height() + kBandRows - 1) / kBandRows;
  // Band by band on every core: the picture's fresh pages are taken among
  // the copying, which one thread alone would wait for at a large picture.
  std::atomic<int> next{0};
  RunOnThreads(std::min(DefaultThreadCount(), std::max(bands, 1)), [&] {
    for (int band; (band = next++) < bands;) {
      const int first = band * kBandRows;
      const int count = std::min(kBandRows, picture.Height() - first);
      std::uint8_t* rows = picture.Row(first);
      colors.GetRows(first, count, rows, static_cast<std::ptrdiff_t>(row_bytes));
      // Blue, green, red as packed; red, green, blue as decoded.
      for (std::uint8_t* pixel = rows; pixel != rows + row_bytes * static_cast<std::size_t>(count); pixel += 3)
        std::swap(pixel[0], pixel[2]);
    }
  });
  return picture;
}

}  // namespace tessmo
