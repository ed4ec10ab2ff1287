#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessmo::test {

// Letters and digits only, as GoogleTest wants its names: every other
// character is dropped and the letter after it capitalised ("pal8-0.bmp"
// gives "pal80Bmp", "-5" gives "Minus5").
inline std::string NameText(std::string_view text) {
  std::string name;
  bool capital = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isalnum(c)) {
      name += static_cast<char>(capital ? std::toupper(c) : c);
      capital = false;
    } else if (c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
               (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
      name += "Minus";
    } else {
      capital = true;
    }
  }
  return name;
}

template <class T>
concept Named = requires(const T& row) { std::string_view(row.name); };

template <class T>
concept TupleLike = requires { std::tuple_size<T>::value; };

// A row's name: its `name` field, the text itself, a number, the parts of a tuple one after
// another, or else what GoogleTest prints for it.
template <class T>
std::string NameOf(const T& row, const std::vector<std::string>& labels = {}) {
  if constexpr (Named<T>) {
    return NameText(std::string_view(row.name));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return NameText(row);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return NameText(std::to_string(row));
  } else if constexpr (TupleLike<T>) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      std::string name;
      ((name += (I < labels.size() ? labels[I] : std::string()) + NameOf(std::get<I>(row))), ...);
      return name;
    }(std::make_index_sequence<std::tuple_size_v<T>>());
  } else {
    return NameText(::testing::PrintToString(row));
  }
}

// The name generator for every parameterised suite. Labels go before the
// parts of a tuple, in order: CaseName("", "K", "T") names
// (Odd3x3, 20, 8) "Odd3x3K20T8".
class CaseName {
 public:
  CaseName() = default;
  template <std::convertible_to<std::string>... Labels>
  explicit CaseName(Labels... labels) : labels_{std::string(labels)...} {}

  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return NameOf(info.param, labels_);
  }

 private:
  std::vector<std::string> labels_;
};

}  // namespace tessmo::test
