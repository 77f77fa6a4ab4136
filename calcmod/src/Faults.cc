// SPDX-License-Identifier: MIT
// Every fault of the non-throwing rules with its exception type and message.
#include <stdexcept>
#include <string>

#include "calcmod/Errors.h"
#include "calcmod/Format.h"
#include "calcmod/NoThrow.h"

namespace calcmod {
namespace {

// Turns a fault code into an exception type and a message. One constant table holds the kind and
// the fixed text of each fault, and a compile-time check ties its order to the enumeration,
// because lookups index it directly. Messages that name the measured point or a key are built from
// the caller's context instead. throwFault joins the two by picking the exception class from the
// kind and filling it with the message.
struct FaultText {
  Fault fault;
  FaultKind kind;
  std::string_view message;  // empty: built from the context
};

// In the order of Fault, so that a fault indexes its row.
constexpr FaultText kFaults[] = {
    {Fault::none, FaultKind::value, ""},
    {Fault::zeroDivision, FaultKind::zeroDivision, "float division by zero"},
    {Fault::invalidSource, FaultKind::value,
     R"(Invalid source impedance given. Use "10R" or "100R")"},
    {Fault::outOfRange, FaultKind::value, ""},
    {Fault::noCorrectionBand, FaultKind::value,
     "No accuracy correction for this source impedance and frequency"},
    {Fault::rdcOutOfRange, FaultKind::value, "RDC impedance out of range (>100MEG)."},
    {Fault::invalidVoltage, FaultKind::value, "Invalid voltage given"},
    {Fault::missingKey, FaultKind::missingKey, ""},
    {Fault::invalidBias, FaultKind::value, "Invalid bias given"},
    {Fault::invalidCalibrationSource, FaultKind::value, "Invalid range"},
    {Fault::invalidMeasurementSource, FaultKind::value, "invalid source impedance"},
    {Fault::undefinedMeasurementRange, FaultKind::value, "Undefined Measurement Range!"},
    {Fault::invalidMode, FaultKind::value, R"(invalid mode given. Use "AC" or "RDC".)"},
    {Fault::invalidVoltageSource, FaultKind::value,
     R"(Incorrect source impance given. Use "100R" or "10R".)"},
};

// Compares each row's fault number with its position. Two swapped rows would otherwise compile and
// give each fault the other's text.
constexpr bool inFaultOrder() {
  for (std::size_t i = 0; i < std::size(kFaults); ++i) {
    if (static_cast<std::size_t>(kFaults[i].fault) != i) return false;
  }
  return true;
}
static_assert(inFaultOrder(), "kFaults follows the order of Fault");

// The index is unchecked, so a new fault needs its row here before it is used. The order check
// covers the rows present, not an enumerator without one.
const FaultText& row(Fault fault) { return kFaults[static_cast<std::size_t>(fault)]; }

}  // namespace

FaultKind faultKind(Fault fault) noexcept { return row(fault).kind; }

std::string faultMessage(Fault fault, const FaultContext& context) {
  switch (fault) {
    // The two numbers are written differently: an impedance of 1000 appears as "1000.0", while a
    // frequency of 4.7 is cut to "4".
    case Fault::outOfRange:
      // A frequency that is not finite has no integer part; the message names it as nan or inf.
      return "Measured impedance (" + formatShortest(context.z) + ") / frequency (" +
             formatTruncated(context.f) + ") combination out of range!";
    case Fault::missingKey:
      // The message is just the key in single quotes, without further text.
      return "'" + std::string(context.key) + "'";
    default:
      return std::string(row(fault).message);
  }
}

// Does not return normally: every path ends in a throw.
void throwFault(Fault fault, const FaultContext& context) {
  // Fault::none has the kind value in the table, so without this test it would leave as a
  // ValueError with an empty message.
  if (fault == Fault::none) throw std::logic_error("throwFault without a fault");
  switch (faultKind(fault)) {
    case FaultKind::zeroDivision:
      throw ZeroDivisionError(faultMessage(fault, context));
    case FaultKind::missingKey:
      throw KeyError(faultMessage(fault, context));
    case FaultKind::value:
      // Leaves the switch for the ValueError below, which also ends the function for the compiler.
      break;
  }
  throw ValueError(faultMessage(fault, context));
}

}  // namespace calcmod
