// The cost of calling a member through the component library against calling it directly.
#include <benchmark/benchmark.h>

#include "control/curvetta_control.h"
#include "control/member_table.h"
#include "platform/component/host/component_library.h"
#include "platform/component/host/late_binding.h"
#include "platform/component/variant_conversion.h"
#include "tessil/component/class_factory.h"
#include "tessil/curvetta.h"

namespace {

using namespace tessil;
using namespace tessil::platform;

// One control made by the real library, loaded once for every benchmark.
struct LoadedControl {
  std::shared_ptr<ComponentLibrary> library = ComponentLibrary::load(TESSIL_LIBRARY_FILE);
  InterfacePtr<CurvettaInterface> control;
  LoadedControl() {
    void* raw = nullptr;
    library->classFactory(kCurvettaClassId)->createInstance(nullptr, CurvettaInterface::kId, &raw);
    control = InterfacePtr<CurvettaInterface>::adopt(static_cast<CurvettaInterface*>(raw));
  }
};

LoadedControl& loaded() {
  static LoadedControl instance;
  return instance;
}

void DirectQuery(benchmark::State& state) {
  control::Curvetta c;
  for (auto _ : state) benchmark::DoNotOptimize(control::invokeMember(c, tessil::dispid::kGetMaxX, {}));
}
BENCHMARK(DirectQuery);

void DualQuery(benchmark::State& state) {
  CurvettaInterface& c = *loaded().control;
  double value = 0;
  for (auto _ : state) {
    c.getMaxX(&value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(DualQuery);

void InvokeQuery(benchmark::State& state) {
  CurvettaInterface& c = *loaded().control;
  DispatchParameters none{nullptr, nullptr, 0, 0};
  for (auto _ : state) {
    VariantValue result{};
    c.invoke(tessil::dispid::kGetMaxX, kNullGuid, 0, invoke_flag::kMethod, &none, &result, nullptr, nullptr);
    benchmark::DoNotOptimize(result.real);
  }
}
BENCHMARK(InvokeQuery);

// What the call-script host does for every line: names to identifiers, type information,
// by-reference arguments, invoke.
void CallByNameSetTitle(benchmark::State& state) {
  CurvettaInterface& c = *loaded().control;
  const Variant title[] = {Variant::string(u"Lecturas")};
  for (auto _ : state) benchmark::DoNotOptimize(callByName(c, "setTitle", title));
}
BENCHMARK(CallByNameSetTitle);

void DirectSetTitle(benchmark::State& state) {
  control::Curvetta c;
  const Variant title[] = {Variant::string(u"Lecturas")};
  for (auto _ : state) benchmark::DoNotOptimize(control::invokeMember(c, tessil::dispid::kSetTitle, title));
}
BENCHMARK(DirectSetTitle);

// Arrays are copied across the boundary; this is that copy for a table of n points.
void TableCrossing(benchmark::State& state) {
  const auto points = static_cast<int32_t>(state.range(0));
  auto table = std::make_shared<DoubleArray>(std::vector<ArrayBound>{{1, 2}, {1, points}});
  const Variant value = Variant::array(table);
  for (auto _ : state) {
    OwnedVariantValue crossed(value);
    benchmark::DoNotOptimize(fromVariantValue(crossed.get()));
  }
  state.SetBytesProcessed(state.iterations() * points * 2 * static_cast<int64_t>(sizeof(double)));
}
BENCHMARK(TableCrossing)->Arg(1000)->Arg(100000);

}  // namespace
