// A temporary registry and the real tessil library, for tests that go through the library.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component/call_errors.h"
#include "platform/component/host/component_library.h"
#include "platform/component/host/hosted_control.h"
#include "platform/component/registry.h"
#include "platform/component/variant_conversion.h"
#include "tessil/component/control_hosting.h"
#include "tests/support/temporary_folder.h"

namespace tessil::testing {

/// The library the build made.
std::string tessilLibraryFile();

/// Records what a control tells its site.
class RecordingSite final : public platform::ControlSite {
 public:
  platform::Status queryInterface(const platform::Guid& id, void** out) noexcept override;
  uint32_t addRef() noexcept override { return ++references; }
  uint32_t release() noexcept override { return --references; }
  int32_t showMessage(const char16_t* text, int32_t style, const char16_t* caption) noexcept override;
  void surfaceCleared() noexcept override { events.push_back("cls"); }
  void lineDrawn(float, float, float, float) noexcept override { events.push_back("line"); }
  void surfaceRefreshed(int32_t, int32_t, int32_t, int32_t) noexcept override { events.push_back("refresh"); }

  uint32_t references = 0;
  std::vector<std::string> events;
};

/// Points TESSIL_REGISTRY at a registry of the test's own and loads the library; the
/// variable is restored afterwards.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Registers the library through its entry point.
  void registerLibrary();
  /// A new control created by tessil.Curvetta through the registry, with `site`.
  std::unique_ptr<platform::HostedControl> createControl();

  TemporaryFolder folder;
  std::string registryFile = folder.file("registry.json");
  std::shared_ptr<platform::ComponentLibrary> library;
  RecordingSite site;

 private:
  std::optional<std::string> savedRegistry_;
};

/// One invoke with everything it reported.
struct InvokeOutcome {
  platform::Status status = 0;
  platform::OwnedVariantValue result;
  platform::OwnedExceptionInfo exception;
  uint32_t argumentError = 0xFFFFFFFFu;
};

/// How invoke receives its arguments.
enum class Passing { ByValue, ByReference };

/// Invokes `id` with `arguments` in call order (passed last one first), as a property put
/// (with the property-value named argument) or with `flags`.
std::unique_ptr<InvokeOutcome> invoke(platform::Dispatch& object, platform::DispatchId id, uint16_t flags,
                                      std::initializer_list<platform::Variant> arguments,
                                      Passing passing = Passing::ByValue);

}  // namespace tessil::testing
