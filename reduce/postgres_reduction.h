// The pixel-run reduction written in PostgreSQL's SQL, for a source that reduces in the server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/recordsets/row_reducer.h"
#include "reduce/pixel_columns.h"

namespace tessil::plot {

/// The statements of PixelRunReduction over `sql` (platform::SqlReduction): each row's pixel
/// column as `formula` gives it, computed in the server's double precision exactly as
/// PixelColumns computes it, and y the field `yField`. None where the server cannot
/// reproduce it: yField is not one of `fields`, x or y is not of a type whose cast to double
/// precision matches what the source reads, or the fields have no distinct names.
std::optional<platform::SqlReduction> postgresReduction(const ColumnFormula& formula, int16_t yField,
                                                        const std::string& sql,
                                                        const std::vector<platform::SqlField>& fields);

}  // namespace tessil::plot
