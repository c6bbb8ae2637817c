// A control embedded by a host: created by programmatic identifier, sized, shown, called.
#pragma once

#include <span>
#include <string_view>

#include "platform/component/host/object_creation.h"
#include "platform/runtime/variant.h"
#include "tessil/component/control_hosting.h"
#include "tessil/component/dispatch.h"
#include "tessil/component/error_source.h"

namespace tessil::platform {

/// The host's side of one control. Creating it creates the registered class and installs
/// the host's site before anything else; destroying it removes the site and releases the
/// control, then its library. Every failure raises the control's runtime error.
class HostedControl {
 public:
  /// Creates the control registered as `progId` (errors as createObject; error 429 too for
  /// an object that is not a control) and gives it `site`, which must outlive it.
  HostedControl(const Registry& registry, std::string_view progId, ControlSite* site);
  /// Hosts an object already created (errors as above); `site` must outlive it.
  HostedControl(CreatedObject created, ControlSite* site);
  HostedControl(const HostedControl&) = delete;
  HostedControl& operator=(const HostedControl&) = delete;
  ~HostedControl();

  /// Gives the control its size in twips: the resize event.
  void resize(float width, float height);
  /// The show event.
  void show();
  /// The host locale's decimal separator.
  void setDecimalSeparator(char16_t separator);

  /// Calls a member by name through the dispatch interface (callByName).
  Variant call(std::string_view member, std::span<const Variant> arguments);
  /// The same call of a member whose kind of call the host knows (callByName with a kind).
  Variant call(std::string_view member, uint16_t kind, std::span<const Variant> arguments);

  Dispatch& dispatch() const noexcept { return *dispatch_; }
  /// Another interface of the control, or null.
  template <typename U>
  InterfacePtr<U> query() const noexcept {
    return queryInterface<U>(created_.object.get());
  }
  const ComponentLibrary& library() const noexcept { return *created_.library; }

 private:
  // Raises the error behind a failed hosting call.
  void check(Status status);

  CreatedObject created_;
  InterfacePtr<Dispatch> dispatch_;
  InterfacePtr<ControlHosting> hosting_;
  InterfacePtr<ErrorSource> errors_;
};

}  // namespace tessil::platform
