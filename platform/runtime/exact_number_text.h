// A double written so that it reads back as the same double, for messages and SQL.
#pragma once

#include <string>

namespace tessil::platform {

/// `value` in C's "%.17g": seventeen significant digits, enough for any double to read back
/// exactly; "inf", "-inf" and "nan" as C writes them.
std::string exactNumberText(double value);

}  // namespace tessil::platform
