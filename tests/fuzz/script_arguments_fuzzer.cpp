// Any text as the arguments of a call-script line: each is a variant or a MalformedLine, and
// an array argument keeps every number it was written with.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/script/recordset_arguments.h"
#include "host/script/script_arguments.h"
#include "platform/runtime/runtime_error.h"

namespace {

using tessil::host::MalformedLine;

// Records in memory only: a database argument would open files or connections.
bool readMemoryRecords(const nlohmann::json& object, tessil::platform::Variant& out) {
  return object.contains("records") && tessil::host::readRecordsetArgument(object, out);
}

std::size_t countNumbers(const nlohmann::json& list) {
  std::size_t count = 0;
  for (const auto& element : list) count += element.is_array() ? countNumbers(element) : 1;
  return count;
}

void check(const std::string& text) {
  nlohmann::json value;
  try {
    value = tessil::host::parseArgumentJson(text);
  } catch (const MalformedLine&) {
    return;
  }
  tessil::platform::Variant variant;
  try {
    variant = tessil::host::argumentVariant(value, readMemoryRecords);
  } catch (const MalformedLine&) {
    return;
  } catch (const tessil::platform::RuntimeError& error) {
    // Only an array the runtime cannot allocate may fail past the reading.
    if (error.number() != static_cast<int32_t>(tessil::platform::ErrorNumber::OutOfMemory)) __builtin_trap();
    return;
  }
  if (value.is_array() && !value.empty()) {
    const auto& array = variant.asArray();
    if (!array || array->elements().size() != countNumbers(value)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  try {
    arguments = tessil::host::splitArguments(line);
  } catch (const MalformedLine&) {
    return 0;
  }
  for (const auto& text : arguments) check(text);
  return 0;
}
