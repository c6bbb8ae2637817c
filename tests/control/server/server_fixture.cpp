// The temporary registry, the recording site and the invoke helper.
#include "tests/control/server/server_fixture.h"

#include <cstdlib>

#include "tessil/curvetta.h"

namespace tessil::testing {

using namespace platform;

// Supports tests that go through the built tessil library. SetUp points TESSIL_REGISTRY at the
// test's own file and then loads the library, registerLibrary and createControl go through that
// library and registry, and TearDown puts the variable back. The free function invoke packs
// arguments given in call order into the layout a Dispatch takes and gathers status, result,
// exception and argument error in one outcome.
std::string tessilLibraryFile() { return TESSIL_LIBRARY_FILE; }

Status RecordingSite::queryInterface(const Guid& id, void** out) noexcept {
  *out = nullptr;
  if (id != Unknown::kId && id != ControlSite::kId) return status::kNoInterface;
  *out = static_cast<ControlSite*>(this);
  addRef();
  return status::kOk;
}

int32_t RecordingSite::showMessage(const char16_t*, int32_t style, const char16_t*) noexcept {
  events.push_back("msgbox " + std::to_string(style));
  return 1;
}

void ServerTest::SetUp() {
  // Copied into a string, since a later setenv may invalidate the pointer getenv gave. A variable
  // that was not set leaves savedRegistry_ empty, and TearDown then unsets it.
  if (const char* saved = std::getenv("TESSIL_REGISTRY")) savedRegistry_ = saved;
  ::setenv("TESSIL_REGISTRY", registryFile.c_str(), 1);
  library = ComponentLibrary::load(tessilLibraryFile());
}

void ServerTest::TearDown() {
  if (savedRegistry_)
    ::setenv("TESSIL_REGISTRY", savedRegistry_->c_str(), 1);
  else
    ::unsetenv("TESSIL_REGISTRY");
}

void ServerTest::registerLibrary() { ASSERT_EQ(library->registerServer(), status::kOk); }

std::unique_ptr<HostedControl> ServerTest::createControl() {
  return std::make_unique<HostedControl>(Registry(), kCurvettaProgId, &site);
}

std::unique_ptr<InvokeOutcome> invoke(Dispatch& object, DispatchId id, uint16_t flags,
                                      std::initializer_list<Variant> arguments, Passing passing) {
  auto outcome = std::make_unique<InvokeOutcome>();
  std::vector<OwnedVariantValue> values;
  values.reserve(arguments.size());
  for (const Variant& argument : arguments) values.emplace_back(argument);
  std::vector<VariantValue> passed(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The last argument goes first: of three values, values[0] lands in passed[2].
    VariantValue& slot = passed[values.size() - 1 - i];
    if (passing == Passing::ByValue) {
      slot = values[i].get();
    } else {
      slot.tag = variant_tag::kVariant | variant_tag::kByReference;
      // Points into values, which no longer grows and outlives the call.
      slot.variantReference = &values[i].get();
    }
  }
  DispatchId propertyValue = kPropertyPutArgument;
  DispatchParameters parameters{passed.data(), nullptr, static_cast<uint32_t>(passed.size()), 0};
  if (flags == invoke_flag::kPropertyPut) {
    parameters.namedArgumentIds = &propertyValue;
    parameters.namedArgumentCount = 1;
  }
  outcome->status = object.invoke(id, kNullGuid, 0, flags, &parameters, &outcome->result.get(),
                                  &outcome->exception.info, &outcome->argumentError);
  return outcome;
}

}  // namespace tessil::testing
