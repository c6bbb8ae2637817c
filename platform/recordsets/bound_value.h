// A value a query takes as a parameter, bound by the source and never spliced into its text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tessil::platform {

/// The value of one parameter of a query (SQLite's ?1, PostgreSQL's $1), with the storage
/// class it was read in: an integer, a double, or text.
using BoundValue = std::variant<int64_t, double, std::string>;

}  // namespace tessil::platform
