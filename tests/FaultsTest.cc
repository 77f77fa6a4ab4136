// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calcmod/CalcMod.h"

namespace calcmod {
namespace {

// Each fault is thrown as its throwing rule throws it: the same type and the same text.
TEST(Faults, ThrowTheTypeAndTextOfTheRule) {
  struct Case {
    // The fault names the rule that failed and the kind names the exception type. Many faults
    // share the kind value and differ only in their text.
    Fault fault;
    FaultContext context;
    FaultKind kind;
    const char* message;
  };
  // Only two faults need a context: outOfRange takes a point and missingKey takes the key's text.
  // The frequency in this message is cut to a whole number, so 1000.7 gives 1000, while an
  // infinite one is written as inf.
  const Case cases[] = {
      {Fault::zeroDivision, {}, FaultKind::zeroDivision, "float division by zero"},
      {Fault::invalidSource,
       {},
       FaultKind::value,
       R"(Invalid source impedance given. Use "10R" or "100R")"},
      {Fault::outOfRange, FaultContext::point(1e8, 1000.7), FaultKind::value,
       "Measured impedance (100000000.0) / frequency (1000) combination out of range!"},
      {Fault::outOfRange, FaultContext::point(5e-5, HUGE_VAL), FaultKind::value,
       "Measured impedance (5e-05) / frequency (inf) combination out of range!"},
      {Fault::rdcOutOfRange, {}, FaultKind::value, "RDC impedance out of range (>100MEG)."},
      {Fault::invalidVoltage, {}, FaultKind::value, "Invalid voltage given"},
      {Fault::missingKey, FaultContext::text("fastest"), FaultKind::missingKey, "'fastest'"},
      {Fault::invalidBias, {}, FaultKind::value, "Invalid bias given"},
      {Fault::invalidCalibrationSource, {}, FaultKind::value, "Invalid range"},
      {Fault::invalidMeasurementSource, {}, FaultKind::value, "invalid source impedance"},
      {Fault::undefinedMeasurementRange, {}, FaultKind::value, "Undefined Measurement Range!"},
      {Fault::invalidMode, {}, FaultKind::value, R"(invalid mode given. Use "AC" or "RDC".)"},
      {Fault::invalidVoltageSource,
       {},
       FaultKind::value,
       R"(Incorrect source impance given. Use "100R" or "10R".)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faultKind(c.fault), c.kind) << c.message;
    // The text is checked here and again through what() below, so the message function and the
    // thrown error cannot drift apart.
    EXPECT_EQ(faultMessage(c.fault, c.context), c.message);
    try {
      throwFault(c.fault, c.context);
      // Reached only if throwFault returns. ADD_FAILURE does not leave the function, so the
      // remaining cases still run.
      ADD_FAILURE() << c.message;
    } catch (const ValueError& e) {
      EXPECT_EQ(c.kind, FaultKind::value);
      EXPECT_STREQ(e.what(), c.message);
    } catch (const ZeroDivisionError& e) {
      EXPECT_EQ(c.kind, FaultKind::zeroDivision);
      EXPECT_STREQ(e.what(), c.message);
    } catch (const KeyError& e) {
      EXPECT_EQ(c.kind, FaultKind::missingKey);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The composition stops at the first failing step and names it with the rule's own message.
TEST(Composition, StopsAtTheFirstFaultWithItsMessage) {
  struct Case {
    const char* mode;
    double z, f, v;
    const char* speed;
    Stage stage;
    const char* message;
  };
  // Two rows carry more than their fault shows. Level 12 with speed "fastest" is wrong twice, and
  // the voltage is reported because it is examined first. In RDC mode a frequency of 0 does not
  // stop the composition, which fails on the resistance of 2e8 instead.
  const Case cases[] = {
      {"ac", 500, 1e4, 1, "slow", Stage::mode, R"(invalid mode given. Use "AC" or "RDC".)"},
      {"AC", 500, 2e7, 1, "slow", Stage::accuracyRange,
       "Measured impedance (500.0) / frequency (20000000) combination out of range!"},
      {"RDC", 2e8, 0, 1, "slow", Stage::basicAccuracy, "RDC impedance out of range (>100MEG)."},
      {"AC", 500, 1e4, 0, "slow", Stage::factors, "float division by zero"},
      {"AC", 500, 1e4, 12, "fastest", Stage::factors, "Invalid voltage given"},
      {"AC", 500, 1e4, 1, "fastest", Stage::factors, "'fastest'"},
  };
  for (const Case& c : cases) {
    const Composition comp =
        compose("QUORIN", "100R", c.z, c.f, c.v, c.speed, "0m", "Off", c.mode, 23);
    EXPECT_FALSE(comp.ok());
    EXPECT_EQ(comp.stage, c.stage) << c.message;
    EXPECT_EQ(comp.message(), c.message);
  }
  const Composition ok =
      compose("QUORIN", "100R", 500, 1e4, 0.5, "medium", "1m", "Voltage", "AC", 35);
  // An assertion, since the row and the range are dereferenced below.
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.row->name, "J");
  EXPECT_EQ(ok.measurementRange->name, "300R");
  // Exact equality of doubles depends on the order of multiplication. Regrouping the factors on
  // either side could change the last bit and fail this line.
  EXPECT_EQ(ok.imp_acc, ok.basic.value * ok.ksl * ok.kms * ok.kcl * ok.kb * ok.kt * ok.kf);
}

}  // namespace
}  // namespace calcmod
