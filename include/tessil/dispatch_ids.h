/* The dispatch identifiers of the control's members, TESSIL_DISPID_<MEMBER>, each named after
 * its member: what a client passes to invoke, and what the type library declares. They are
 * expanded from the member rows of tessil/curvetta_members.h as enumeration constants (of
 * type int, as the values are). C99 and C++ alike; tessil/curvetta.h names them
 * tessil::dispid::k<Member>, tessil/curvetta_c.h uses them as they are. */
#ifndef TESSIL_DISPATCH_IDS_H
#define TESSIL_DISPATCH_IDS_H

#include "tessil/curvetta_members.h"

#define TESSIL_DISPATCH_ID_CONSTANT(context, tag, name, Name, NAME, c_name, id, ...) TESSIL_DISPID_##NAME = id,

enum tessil_member_dispatch_id { TESSIL_MEMBERS(TESSIL_DISPATCH_ID_CONSTANT, TESSIL_SCHEMA_NOTHING, ~) };

#undef TESSIL_DISPATCH_ID_CONSTANT

#endif
