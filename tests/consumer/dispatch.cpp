// A late-bound C++ host on tessil/curvetta.h alone: loads the library, makes the control
// through its class factory, draws a table through Invoke, saves the plot surface.
// usage: dispatch LIBRARY OUT.bmp
#include <dlfcn.h>
#include <tessil/curvetta.h>

#include <cstdio>
#include <string>

#include "tessil/component/class_factory.h"
#include "tessil/component/control_hosting.h"
#include "tessil/component/entry_points.h"
#include "tessil/component/exception_info.h"

namespace p = tessil::platform;

namespace {

p::DispatchId idOf(p::Dispatch& control, const char16_t* name) {
  p::DispatchId id = p::kUnknownDispatchId;
  control.getIdsOfNames(p::kNullGuid, &name, 1, 0, &id);
  return id;
}

// Calls a method; the arguments stay ours. Returns false after printing the error.
bool call(p::Dispatch& control, const char16_t* name, p::VariantValue* arguments, uint32_t count,
          p::VariantValue* result) {
  p::DispatchParameters parameters{arguments, nullptr, count, 0};
  p::ExceptionInfo error{};
  const p::Status status =
      control.invoke(idOf(control, name), p::kNullGuid, 0, p::invoke_flag::kMethod | p::invoke_flag::kPropertyGet,
                     &parameters, result, &error, nullptr);
  if (status == p::status::kException) {
    std::fprintf(stderr, "dispatch: error %d\n", error.number);
    p::clearExceptionInfo(error);
  }
  return p::succeeded(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: dispatch LIBRARY OUT.bmp\n"), 2;
  void* library = dlopen(argv[1], RTLD_NOW);
  auto getClassObject =
      library ? reinterpret_cast<p::GetClassObjectEntry>(dlsym(library, p::kGetClassObjectEntry)) : nullptr;
  if (getClassObject == nullptr) return std::fprintf(stderr, "dispatch: %s\n", dlerror()), 1;
  p::ClassFactory* factory = nullptr;
  p::Dispatch* control = nullptr;
  if (p::failed(getClassObject(&tessil::kCurvettaClassId, &p::ClassFactory::kId, reinterpret_cast<void**>(&factory))) ||
      p::failed(factory->createInstance(nullptr, p::Dispatch::kId, reinterpret_cast<void**>(&control))))
    return std::fprintf(stderr, "dispatch: cannot create the control\n"), 1;
  factory->release();
  // The host sizes and shows the control as it places it: 6495 x 4710 twips.
  p::ControlHosting* hosting = nullptr;
  if (p::succeeded(control->queryInterface(p::ControlHosting::kId, reinterpret_cast<void**>(&hosting)))) {
    hosting->resize(6495, 4710);
    hosting->show();
    hosting->release();
  }

  // Points (0, 0), (10, 5), (20, 2): subscript 1 is x, 2 is y, points from 1.
  const p::ArrayDimension dimensions[] = {{2, 1}, {3, 1}};
  p::ArrayValue* tabla = p::createDoubleArray(dimensions, 2);
  const double points[] = {0, 0, 10, 5, 20, 2};
  for (int i = 0; i < 6; ++i) static_cast<double*>(tabla->data)[i] = points[i];
  p::VariantValue draw[2]{};  // last argument first: col, then tabla
  draw[0].tag = p::variant_tag::kInteger;
  draw[0].integer = 1;
  draw[1].tag = p::variant_tag::kArray | p::variant_tag::kDouble;
  draw[1].array = tabla;
  p::VariantValue result{};
  bool ok = call(*control, u"drawLinear", draw, 2, &result);
  p::clearVariant(draw[1]);

  const std::string out = argv[2];
  p::VariantValue path{};
  path.tag = p::variant_tag::kText;
  path.text = p::allocText(std::u16string(out.begin(), out.end()));
  ok = ok && call(*control, u"saveGraph", &path, 1, &result);
  p::clearVariant(path);
  p::VariantValue maxY{};
  ok = ok && call(*control, u"getMaxY", nullptr, 0, &maxY);
  if (ok) std::printf("maxY=%g\n", maxY.real);
  control->release();
  return ok ? 0 : 1;
}
