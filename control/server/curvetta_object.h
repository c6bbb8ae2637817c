// The Curvetta component: one control instance behind its dual interface and hosting calls.
#pragma once

#include "platform/component/interface_ptr.h"

namespace tessil::control {

/// A new Curvetta component, owned by the calling thread. It answers every dual interface
/// of tessil/curvetta_members.h (`_Curvetta`, tessil::CurvettaInterface, and those that
/// extend it, through one function table: the newest's) and Dispatch, ControlHosting,
/// ErrorSource and CurvettaElements. Its type information is the newest interface's, which
/// lists every member. Invoke calls the member table's members with the arguments converted
/// to their declared types; a conversion that fails is kTypeMismatch or kOverflow naming
/// the argument (any other conversion error, and every error of a member, is kException
/// with the error's number, description and source).
platform::InterfacePtr<platform::Unknown> createCurvettaObject();

}  // namespace tessil::control
