// The description of tessil's type library, written out from the interface and member rows
// of tessil/curvetta_members.h.
#include "control/server/curvetta_type_library.h"

#include "control/server/type_library_text.h"

namespace tessil::control {

namespace {

using namespace type_library_text;

constexpr MemberRow kMembers[] = {TESSIL_MEMBERS(TESSIL_TYPE_LIBRARY_MEMBER, TESSIL_TYPE_LIBRARY_PARAMETER, ~)};
constexpr InterfaceRow kInterfaces[] = {TESSIL_CURVETTA_INTERFACES(TESSIL_TYPE_LIBRARY_INTERFACE)};

constexpr Description kDescription = describeLibrary(kInterfaces, kMembers);

}  // namespace

std::string_view typeLibraryDescription() noexcept { return kDescription.view(); }

}  // namespace tessil::control
