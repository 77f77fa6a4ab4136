// SPDX-License-Identifier: MIT
// One CSV field as every surface writes it.
#pragma once

#include <string>
#include <string_view>

namespace app {

/// Whether `text` is a plain decimal number ("-40", "+1.5e3", ".5"), which a spreadsheet reads
/// as that number, not as a formula.
bool plainNumber(std::string_view text);

/// Appends the text `field` to `out` as one CSV field that a spreadsheet shows as that text: one
/// that it would take for a formula (beginning with =, +, -, @, a tab or a carriage return, and
/// not a plain number) gains a leading apostrophe; the field goes in double quotes when it holds
/// a comma, a quote or a line break.
void appendCsvField(std::string_view field, std::string& out);

}  // namespace app
