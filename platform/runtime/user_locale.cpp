// Reading the numeric locale's decimal separator.
#include "platform/runtime/user_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <string_view>

#include "platform/runtime/utf16.h"

namespace tessil::platform {

namespace {

// Languages whose usual decimal separator is a comma, for locales that are named but not
// installed on this machine.
constexpr std::string_view kCommaLanguages[] = {"af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et",
                                                "eu", "fi", "fo", "fr", "gl", "hr", "hu", "hy", "id", "is", "it", "ka",
                                                "kk", "ky", "lt", "lv", "mk", "mn", "nb", "nl", "nn", "no", "pl", "pt",
                                                "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};

// Asks the named locale for its radix character. A result of 0 means no usable answer, either
// because newlocale could not load the name or because the radix is not exactly one UTF-16 unit;
// the caller then falls back to separatorByLanguage.
char16_t separatorOfInstalledLocale(const std::string& name) {
  locale_t locale = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return 0;
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  // The text behind radix belongs to the locale object, so it is converted into an owned string
  // before freelocale.
  std::u16string separator = radix ? fromUtf8(radix) : std::u16string();
  freelocale(locale);
  return separator.size() == 1 ? separator.front() : 0;
}

char16_t separatorByLanguage(const std::string& name) {
  // "de_DE.UTF-8" is cut at '_' to "de". A bare "de" has no delimiter, so find_first_of gives npos
  // and substr keeps the whole name.
  const auto language = std::string_view(name).substr(0, name.find_first_of("_.@"));
  const bool comma =
      std::find(std::begin(kCommaLanguages), std::end(kCommaLanguages), language) != std::end(kCommaLanguages);
  return comma ? u',' : u'.';
}

}  // namespace

// Unset gives nullopt and set but empty gives an empty string. The value is copied because the
// buffer from getenv may change when the environment does.
std::optional<std::string> processEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

char16_t decimalSeparatorFromEnvironment(const EnvironmentLookup& lookup) {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const auto value = lookup(variable);
    if (!value || value->empty()) continue;
    if (*value == "C" || *value == "POSIX" || value->rfind("C.", 0) == 0) return u'.';
    if (const char16_t installed = separatorOfInstalledLocale(*value)) return installed;
    // The first non-empty variable settles the answer even when its locale is not installed; later
    // ones are not consulted.
    return separatorByLanguage(*value);
  }
  return u'.';
}

}  // namespace tessil::platform
