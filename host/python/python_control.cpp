// Creating a Python program's control through the registry and calling it by name.
#include "host/python/python_control.h"

#include "host/script/control_dump.h"
#include "host/hosting/picture_elements.h"
#include "host/hosting/element_tree.h"
#include "host/hosting/library_registration.h"
#include "host/hosting/member_kinds.h"
#include "host/hosting/view_site.h"
#include "painting/control_painter.h"
#include "platform/component/call_errors.h"
#include "platform/component/host/component_library.h"
#include "platform/component/interface_ptr.h"
#include "platform/component/host/object_creation.h"
#include "platform/component/host/late_binding.h"
#include "platform/component/registry.h"
#include "tessil/component/type_info.h"
#include "platform/component/type_library.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "tessil/curvetta.h"

namespace tessil::python {

namespace {

// tessil.Curvetta comes as the curvetta commands make it: registered from the package's
// library when the registry lacks it, from that library itself when another one is
// registered. Any other class comes from the registry as it stands.
platform::CreatedObject createControl(const std::string& progId, const std::string& library) {
  if (!platform::sameNameIgnoringCase(platform::fromUtf8(progId), platform::fromUtf8(kCurvettaProgId)))
    return platform::createObject(platform::Registry(), progId);
  platform::CreatedObject created = host::createCurvetta(library);
  // The package keeps its library loaded for the life of the interpreter, as Python keeps
  // its extensions: a program making many controls then loads and unloads it only once.
  static const std::shared_ptr<platform::ComponentLibrary> kept = created.library;
  return created;
}

// One painter for every control of the process: opening its fonts costs more than a paint.
// Python calls in one at a time, under the interpreter's lock.
std::optional<host::ControlPainter>& painterSlot() {
  static std::optional<host::ControlPainter> painter;
  return painter;
}

host::ControlPainter& sharedPainter() {
  std::optional<host::ControlPainter>& painter = painterSlot();
  if (!painter) painter.emplace();
  return *painter;
}

}  // namespace

void releaseSharedPainter() noexcept { painterSlot().reset(); }

// A Python program shows no window of its own: the warning box goes to standard error.
class PythonControl::Site final : public host::StandardErrorSite {};

PythonControl::PythonControl(const std::string& progId, const std::string& library)
    : site_(std::make_unique<Site>()), owned_(std::in_place, createControl(progId, library), site_.get()) {
  dispatch_ = platform::queryInterface<platform::Dispatch>(&owned_->dispatch());
  hosting_ = owned_->query<platform::ControlHosting>();
  errors_ = owned_->query<platform::ErrorSource>();
}

PythonControl::PythonControl(platform::Dispatch& control)
    : dispatch_(platform::queryInterface<platform::Dispatch>(&control)),
      hosting_(platform::queryInterface<platform::ControlHosting>(&control)),
      errors_(platform::queryInterface<platform::ErrorSource>(&control)) {
  if (!dispatch_ || !hosting_)
    platform::raiseError(platform::ErrorNumber::CannotCreateObject, "The chart's object is not a control");
}

PythonControl::~PythonControl() {
  // The interfaces go before the hosted control that releases the library serving them.
  errors_.reset();
  hosting_.reset();
  dispatch_.reset();
}

void PythonControl::check(platform::Status status) const {
  if (platform::succeeded(status)) return;
  platform::OwnedExceptionInfo error;
  const bool described =
      platform::isErrorStatus(status) && errors_ && errors_->takeErrorInfo(&error.info) == platform::status::kOk;
  platform::raiseStatus(status, described ? &error.info : nullptr);
}

void PythonControl::resize(float width, float height) { check(hosting_->resize(width, height)); }

void PythonControl::show() { check(hosting_->show()); }

void PythonControl::setDecimalSeparator(char16_t separator) { check(hosting_->setDecimalSeparator(separator)); }

bool PythonControl::hasMember(std::string_view name) const {
  const std::u16string wide = platform::fromUtf8(name);
  const char16_t* names[] = {wide.c_str()};
  platform::DispatchId id = platform::kUnknownDispatchId;
  return platform::succeeded(dispatch_->getIdsOfNames(platform::kNullGuid, names, 1, 0, &id));
}

std::vector<std::string> PythonControl::memberNames() const {
  std::vector<std::string> names;
  uint32_t count = 0;
  if (platform::failed(dispatch_->getTypeInfoCount(&count)) || count == 0) return names;
  platform::InterfacePtr<platform::TypeInfo> type;
  if (platform::failed(dispatch_->getTypeInfo(0, 0, type.put()))) return names;
  const platform::FunctionDescription* function = nullptr;
  for (uint32_t i = 0; platform::succeeded(type->getFunction(i, &function)); ++i)
    if (function != nullptr && function->name != nullptr) names.push_back(platform::toUtf8(function->name));
  return names;
}

platform::Variant PythonControl::call(std::string_view name, std::span<platform::VariantValue> arguments) {
  // The control's own members take the kind of call their rows give, so the type library is
  // not read for it; any other name is called as any object's.
  if (const std::optional<uint16_t> kind = host::memberKind(name))
    return platform::callByName(*dispatch_, name, *kind, arguments);
  return platform::callByName(*dispatch_, name, arguments);
}

const platform::PictureBox& PythonControl::surface() const { return elementTree().grafico(); }

nlohmann::ordered_json PythonControl::dump() const { return host::dumpControl(elementTree()); }

std::vector<uint8_t> PythonControl::picture(host::PictureFormat format, int scale) {
  return sharedPainter().encode(host::elementsOf(elementTree()), format, scale);
}

control::Curvetta& PythonControl::elementTree() const { return host::elementTreeOf(*dispatch_, "to dump or paint"); }

}  // namespace tessil::python
