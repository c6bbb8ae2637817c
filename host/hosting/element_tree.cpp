// The element tree found through the control's CurvettaElements interface.
#include "host/hosting/element_tree.h"

#include <string>

#include "control/curvetta_elements.h"
#include "platform/component/call_errors.h"
#include "platform/component/interface_ptr.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

control::Curvetta& treeOf(const platform::InterfacePtr<control::CurvettaElements>& elements, std::string_view use) {
  if (!elements)
    platform::raiseError(platform::ErrorNumber::ObjectDoesNotSupportMember,
                         "The control offers no element tree " + std::string(use) +
                             " (a Curvetta of another build of the library offers none to this host)");
  // The interface answers on any thread, its tree only on the control's own: a build that
  // offers the interface is this one, so a missing tree is a call from elsewhere.
  control::Curvetta* tree = elements->elementTree();
  if (tree == nullptr) platform::raiseStatus(platform::status::kWrongThread);
  return *tree;
}

}  // namespace

control::Curvetta& elementTreeOf(const platform::HostedControl& control, std::string_view use) {
  return treeOf(control.query<control::CurvettaElements>(), use);
}

control::Curvetta& elementTreeOf(platform::Unknown& control, std::string_view use) {
  return treeOf(platform::queryInterface<control::CurvettaElements>(&control), use);
}

}  // namespace tessil::host
