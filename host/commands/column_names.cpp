// Column and field lookup by name.
#include "host/commands/column_names.h"

#include <algorithm>

#include "host/console/printable_text.h"

namespace tessil::host {

namespace {

// Resolves a column name typed by the user to its position, trying an exact match before one that
// ignores case, and words the message that lists the choices when a lookup fails. Only A to Z are
// folded, so accented letters must match byte for byte.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::size_t> findColumn(const std::vector<std::string>& names, std::string_view name) {
  const auto exact = std::find(names.begin(), names.end(), name);
  if (exact != names.end()) return static_cast<std::size_t>(exact - names.begin());
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!sameIgnoringCase(names[i], name)) continue;
    // A second match makes the name ambiguous: with "Temp" and "TEMP", asking for "temp" gives
    // nullopt, while "TEMP" was already found by the exact pass.
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

std::string noSuchColumnMessage(std::string_view what, std::string_view name, const std::vector<std::string>& names) {
  // Names come from outside: each is cut short and its control characters escaped.
  const auto shown = [](std::string_view text) { return "'" + printableText(text, kQuotedFieldLimit) + "'"; };
  std::string message = "no " + std::string(what) + " named " + shown(name) + "; the " + std::string(what) + "s are: ";
  for (std::size_t i = 0; i < names.size(); ++i) message += (i ? ", " : "") + shown(names[i]);
  return message;
}

}  // namespace tessil::host
