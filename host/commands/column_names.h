// Finding a column or field by the name the user gives --col.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessil::host {

/// The position of `name` among `names`: the first exact match, else the one match that
/// differs only in case; nullopt when there is none (or several that differ only in case).
std::optional<std::size_t> findColumn(const std::vector<std::string>& names, std::string_view name);

/// "no WHAT named 'NAME'; the WHATs are: 'a', 'b', 'c'" (WHAT: "column" or "field").
std::string noSuchColumnMessage(std::string_view what, std::string_view name, const std::vector<std::string>& names);

}  // namespace tessil::host
