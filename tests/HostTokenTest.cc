// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "HostToken.h"

namespace host {
namespace {

TEST(RandomTokenTest, IsLowerHexOf256Bits) {
  const std::string token = randomToken();
  // Two hex digits per byte: 256 bits are 32 bytes, hence 64 characters.
  EXPECT_EQ(token.size(), 64u);
  EXPECT_TRUE(std::ranges::all_of(token, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  })) << token;
}

// Two equal draws of 256 random bits are too unlikely to make this test flaky.
TEST(RandomTokenTest, IsFreshEachTime) { EXPECT_NE(randomToken(), randomToken()); }

struct EqualsCase {
  const char* name;
  std::string_view a;
  std::string_view b;
  bool equal;
};

void PrintTo(const EqualsCase& c, std::ostream* os) { *os << c.name; }

class ConstantTimeEqualsTest : public testing::TestWithParam<EqualsCase> {};

// Checks the result only, not the timing. Both orders are tried because the arguments may differ
// in length.
TEST_P(ConstantTimeEqualsTest, AgreesWithPlainComparison) {
  const EqualsCase& c = GetParam();
  EXPECT_EQ(constantTimeEquals(c.a, c.b), c.equal);
  EXPECT_EQ(constantTimeEquals(c.b, c.a), c.equal);
}

// Prefix guards against comparing just the shared length, where "3fa9" would pass for "3fa9c0".
// The first and last character cases show that each end counts.
const EqualsCase kEqualsCases[] = {
    {"Same", "3fa9c0", "3fa9c0", true},
    {"BothEmpty", "", "", true},
    {"LastCharDiffers", "3fa9c0", "3fa9c1", false},
    {"FirstCharDiffers", "3fa9c0", "4fa9c0", false},
    {"Prefix", "3fa9c0", "3fa9", false},
    {"EmptyAgainstToken", "", "3fa9c0", false},
    {"DiffersInCase", "3fa9c0", "3FA9C0", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConstantTimeEqualsTest, testing::ValuesIn(kEqualsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
