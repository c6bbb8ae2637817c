// The control a Python program drives: created by programmatic identifier, called by name.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "control/curvetta_control.h"
#include "platform/export/picture_format.h"
#include "platform/component/host/hosted_control.h"
#include "platform/component/interface_ptr.h"
#include "platform/elements/picture_box.h"
#include "platform/runtime/variant.h"
#include "tessil/component/variant_value.h"

namespace tessil::python {

/// One control created by programmatic identifier, as a scripting host creates it:
/// tessil.Curvetta as host::createCurvetta makes it from `library` (registered first when
/// the registry lacks it); any other identifier must be registered already (error 429). Members are
/// called by name through the dispatch interface; a warning box is written to standard
/// error and answered with OK. Every failure raises the runtime error it stands for.
class PythonControl {
 public:
  PythonControl(const std::string& progId, const std::string& library);
  /// The control of a typed chart, borrowed: `control` is its dual interface, which the
  /// chart hosts and must outlive this object.
  explicit PythonControl(platform::Dispatch& control);
  ~PythonControl();
  PythonControl(const PythonControl&) = delete;
  PythonControl& operator=(const PythonControl&) = delete;

  /// The resize event, with the control's new size in twips.
  void resize(float width, float height);
  /// The show event.
  void show();
  /// The host locale's decimal separator.
  void setDecimalSeparator(char16_t separator);

  /// True when the dispatch interface knows `name` (without regard to case).
  bool hasMember(std::string_view name) const;
  /// The names of the members, as the type information spells them, in interface order.
  std::vector<std::string> memberNames() const;
  /// Calls member `name` with arguments in their C layout (first argument first), which stay
  /// the caller's.
  platform::Variant call(std::string_view name, std::span<platform::VariantValue> arguments);

  /// The plot surface, for a reduction of records to what it can show as it is sized now.
  const platform::PictureBox& surface() const;

  /// The call-script host's dump of the control (extents and every element).
  nlohmann::ordered_json dump() const;
  /// The whole control as a user sees it, as the bytes of a file of `format` at `scale`
  /// (1 to 4: every length that many times its size at 15 twips a pixel).
  std::vector<uint8_t> picture(host::PictureFormat format, int scale);

 private:
  control::Curvetta& elementTree() const;
  // Raises the error behind a failed hosting call.
  void check(platform::Status status) const;

  class Site;
  // Declared first, so the control, which holds the site, is released before it.
  std::unique_ptr<Site> site_;
  // Empty for a borrowed control.
  std::optional<platform::HostedControl> owned_;
  platform::InterfacePtr<platform::Dispatch> dispatch_;
  platform::InterfacePtr<platform::ControlHosting> hosting_;
  platform::InterfacePtr<platform::ErrorSource> errors_;
};

/// Releases the painter every control of the process paints with (it keeps what it learnt
/// of the fonts in the user's cache as it goes). Called while the interpreter ends, before
/// the library's own static objects go, which the painter still uses; a later picture makes
/// a new one.
void releaseSharedPainter() noexcept;

}  // namespace tessil::python
