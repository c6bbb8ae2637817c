// The user's decimal separator, read from the environment without touching the process locale.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tessil::platform {

/// Looks an environment variable up; the default reads the process environment.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> processEnvironment(const char* name);

/// The decimal separator of the locale named by LC_ALL, else LC_NUMERIC, else LANG (the
/// first one set and not empty). The locale is asked through its own object, never by
/// changing the process's global locale; a locale that is not installed is judged by its
/// language. "C", "POSIX" and no setting at all give '.'.
char16_t decimalSeparatorFromEnvironment(const EnvironmentLookup& lookup = processEnvironment);

}  // namespace tessil::platform
