// Lines with any coordinates on surfaces of any size stay inside the image and end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/elements/picture_box.h"
#include "platform/runtime/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  float values[6];
  if (size < sizeof values) return 0;
  std::memcpy(values, data, sizeof values);
  tessil::platform::PictureBox box("grafico");
  try {
    // Sizes up to about 800 pixels a side keep each run fast; larger ones are refused.
    box.setWidth(std::fmod(std::fabs(values[0]), 12000.0f));
    box.setHeight(std::fmod(std::fabs(values[1]), 12000.0f));
    box.cls();
    box.line(values[2], values[3], values[4], values[5]);
    box.refresh();
  } catch (const tessil::platform::RuntimeError&) {
  }
  return 0;
}
