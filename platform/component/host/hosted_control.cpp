// Creating, sizing, showing and calling an embedded control.
#include "platform/component/host/hosted_control.h"

#include "platform/component/call_errors.h"
#include "platform/component/host/late_binding.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

// Wraps a created object as a control by querying its interfaces once and sending each hosting
// call through check, which turns a failed status into a thrown error. Member calls go to
// callByName on the dispatch interface instead. The delegating constructor only creates the
// object; the other one does the rest.
HostedControl::HostedControl(const Registry& registry, std::string_view progId, ControlSite* site)
    : HostedControl(createObject(registry, progId), site) {}

HostedControl::HostedControl(CreatedObject created, ControlSite* site) : created_(std::move(created)) {
  dispatch_ = queryInterface<Dispatch>(created_.object.get());
  hosting_ = queryInterface<ControlHosting>(created_.object.get());
  errors_ = queryInterface<ErrorSource>(created_.object.get());
  if (!dispatch_ || !hosting_)
    raiseError(ErrorNumber::CannotCreateObject,
               "Cannot create a control: the object " + created_.library->path() + " makes is not a control");
  // errors_ is already queried at this point, so a refused site can be raised with the control's
  // own description. errors_ may be null, unlike the two interfaces tested above.
  check(hosting_->setSite(site));
}

HostedControl::~HostedControl() {
  // The status is dropped because a destructor must not throw.
  if (hosting_) hosting_->setSite(nullptr);
  // The interfaces go before the library that serves them.
  errors_.reset();
  hosting_.reset();
  dispatch_.reset();
  created_.object.reset();
}

void HostedControl::check(Status status) {
  if (succeeded(status)) return;
  // raiseStatus leaves by throwing, and unwinding then frees the texts held here.
  OwnedExceptionInfo error;
  // Only an error status has a runtime error kept behind it.
  const bool described = isErrorStatus(status) && errors_ && errors_->takeErrorInfo(&error.info) == status::kOk;
  raiseStatus(status, described ? &error.info : nullptr);
}

void HostedControl::resize(float width, float height) { check(hosting_->resize(width, height)); }

void HostedControl::show() { check(hosting_->show()); }

void HostedControl::setDecimalSeparator(char16_t separator) { check(hosting_->setDecimalSeparator(separator)); }

Variant HostedControl::call(std::string_view member, std::span<const Variant> arguments) {
  return callByName(*dispatch_, member, arguments);
}

Variant HostedControl::call(std::string_view member, uint16_t kind, std::span<const Variant> arguments) {
  return callByName(*dispatch_, member, kind, arguments);
}

}  // namespace tessil::platform
