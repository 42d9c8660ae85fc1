#pragma once
// The signing tests read and write local times as a machine in the
// Netherlands does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace folvane::app::test {

class AmsterdamTime : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("TZ", "Europe/Amsterdam", 1);
    tzset();
  }
};

inline ::testing::Environment* const kAmsterdamTime = ::testing::AddGlobalTestEnvironment(new AmsterdamTime);

}  // namespace folvane::app::test
