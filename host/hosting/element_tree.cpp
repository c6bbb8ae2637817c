// The element tree found through the control's CurvettaElements interface.
#include "host/hosting/element_tree.h"

#include <string>

#include "control/curvetta_elements.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::host {

// Asks the hosted control for its CurvettaElements interface and takes the tree from that; a
// missing interface and a null tree raise the same error. The reference keeps nothing alive, so
// the control must outlast its use.
control::Curvetta& elementTreeOf(const platform::HostedControl& control, std::string_view use) {
  const auto elements = control.query<control::CurvettaElements>();
  control::Curvetta* tree = elements ? elements->elementTree() : nullptr;
  if (tree == nullptr)
    platform::raiseError(platform::ErrorNumber::ObjectDoesNotSupportMember,
                         "The control offers no element tree " + std::string(use) +
                             " (a Curvetta of another build of the library offers none to this host)");
  return *tree;
}

}  // namespace tessil::host
