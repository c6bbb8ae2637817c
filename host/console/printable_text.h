// Quoting outside text (a CSV field, a path) so that it prints as one short, readable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessil::host {

/// How much of an offending field a message quotes.
inline constexpr std::size_t kQuotedFieldLimit = 60;

/// `text` with its control characters, NUL and DEL escaped (\n, \t, \r, \0, \x1b...), and,
/// past `limit` bytes, cut at a character boundary with "..." after it.
std::string printableText(std::string_view text, std::size_t limit = std::string_view::npos);

/// A message from elsewhere (a database's, the runtime's) as one readable line: its control
/// characters escaped, and each word (a run of bytes between spaces or slashes) longer than
/// `wordLimit` cut as printableText cuts it. The message's own words and the folder names of
/// a path are never that long; a name it echoes may be.
std::string printableMessage(std::string_view text, std::size_t wordLimit = kQuotedFieldLimit);

}  // namespace tessil::host
