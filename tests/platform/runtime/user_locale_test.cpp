// The decimal separator taken from the environment's locale settings.
#include "platform/runtime/user_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <map>

namespace tessil::platform {
namespace {

// Checks how the decimal separator is chosen from locale variables without touching the real
// environment. The helper turns a map into the lookup function that
// decimalSeparatorFromEnvironment queries, so each case states exactly which variables are set. A
// last test confirms that the choice leaves the C locale of the process unchanged.
EnvironmentLookup environment(std::map<std::string, std::string> values) {
  // The map is captured by copy because the lookup outlives this call's parameter.
  return [values](const char* name) -> std::optional<std::string> {
    const auto found = values.find(name);
    // An absent name gives nullopt, whereas a variable set to "" gives an empty string; the search
    // passes over both.
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(UserLocale, TakesTheFirstSetVariableInPriorityOrder) {
  struct Case {
    std::map<std::string, std::string> variables;
    char16_t separator;
  } cases[] = {
      {{}, u'.'},
      {{{"LANG", "en_US.UTF-8"}}, u'.'},
      {{{"LANG", "es_ES.UTF-8"}}, u','},
      {{{"LANG", "de_DE"}}, u','},
      {{{"LC_NUMERIC", "fr_FR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, u','},
      {{{"LC_ALL", "C"}, {"LC_NUMERIC", "fr_FR.UTF-8"}}, u'.'},
      {{{"LC_ALL", ""}, {"LC_NUMERIC", "it_IT"}}, u','},
      {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, u'.'},
      {{{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "de_DE"}}, u'.'},
      {{{"LANG", "C.UTF-8"}}, u'.'},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalSeparatorFromEnvironment(environment(c.variables)), c.separator);
}

TEST(UserLocale, LeavesTheProcessLocaleAlone) {
  // The std::string keeps its own copy, since a later setlocale call may overwrite the returned
  // buffer.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  decimalSeparatorFromEnvironment(environment({{"LC_ALL", "de_DE.UTF-8"}}));
  EXPECT_EQ(before, std::setlocale(LC_NUMERIC, nullptr));
}

}  // namespace
}  // namespace tessil::platform
