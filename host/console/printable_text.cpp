// Escaping and shortening outside text for messages.
#include "host/console/printable_text.h"

#include <cstdio>

namespace tessil::host {

std::string printableText(std::string_view text, std::size_t limit) {
  bool cut = false;
  if (text.size() > limit) {
    std::size_t end = limit;
    // Never half a UTF-8 sequence: back up over continuation bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
    cut = true;
  }
  std::string printable;
  printable.reserve(text.size() + (cut ? 3 : 0));
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      printable.push_back(c);
      continue;
    }
    switch (c) {
      case '\n':
        printable += "\\n";
        break;
      case '\t':
        printable += "\\t";
        break;
      case '\r':
        printable += "\\r";
        break;
      case '\0':
        printable += "\\0";
        break;
      default: {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        printable += escaped;
      }
    }
  }
  if (cut) printable += "...";
  return printable;
}

std::string printableMessage(std::string_view text, std::size_t wordLimit) {
  std::string printable;
  // A path is cut component by component, so a long path of ordinary names stays whole
  // while a name too long for any folder is still cut.
  for (;;) {
    const auto separator = text.find_first_of(" /");
    printable += printableText(text.substr(0, separator), wordLimit);
    if (separator == std::string_view::npos) return printable;
    printable.push_back(text[separator]);
    text.remove_prefix(separator + 1);
  }
}

}  // namespace tessil::host
