// tessil::Error, the exception of the typed API.
#include "tessil/error.h"

namespace tessil {

Error::Error(int32_t number, const std::string& description)
    : std::runtime_error("error " + std::to_string(number) + ": " + description),
      number_(number),
      description_(description) {}

Error::~Error() = default;

}  // namespace tessil
