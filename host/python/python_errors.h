// The control's runtime errors raised in Python as tessil.Error and its subclasses.
#pragma once

#include "platform/runtime/runtime_error.h"

namespace tessil::python {

/// Sets the Python error for `error`: an instance of the tessil.Error subclass for its
/// number (tessil._errors.error_class), with its number, description and source.
void setPythonError(const platform::RuntimeError& error);

/// Has every RuntimeError that reaches the interpreter raised by setPythonError.
void registerErrorTranslator();

}  // namespace tessil::python
