// Turning every failure inside the typed API into the one exception it throws, tessil::Error.
#pragma once

#include <new>
#include <string>

#include "platform/runtime/runtime_error.h"
#include "tessil/error.h"

namespace tessil::embedding {

/// Runs `body` and returns what it returns; a runtime error leaves as tessil::Error with its
/// number and description, memory that runs out as error 7, and anything else as error 51.
template <typename Body>
auto translateErrors(Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const Error&) {
    throw;
  } catch (const platform::RuntimeError& error) {
    throw Error(error.number(), error.description());
  } catch (const std::bad_alloc&) {
    throw Error(platform::errorCode(platform::ErrorNumber::OutOfMemory),
                platform::describeError(platform::ErrorNumber::OutOfMemory));
  } catch (const std::exception& error) {
    throw Error(platform::errorCode(platform::ErrorNumber::InternalError),
                std::string("Internal error: ") + error.what());
  }
}

}  // namespace tessil::embedding
