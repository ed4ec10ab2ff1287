#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tessmo {

// Names a table row after its `name` field, so a failing row says which it is.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

}  // namespace tessmo
