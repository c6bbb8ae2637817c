// The SQLite library, loaded the first time a program opens or builds an SQLite database.
#pragma once

#include <sqlite3.h>

#include "platform/runtime/runtime_library.h"

namespace tessil::platform {

// Every SQLite function the project's programs call.
/* clang-format off */
#define TESSIL_SQLITE_FUNCTIONS(X)                                                                        \
  X(sqlite3_bind_double) X(sqlite3_bind_int64) X(sqlite3_bind_parameter_count) X(sqlite3_bind_text)   \
  X(sqlite3_busy_timeout) X(sqlite3_close) X(sqlite3_close_v2) X(sqlite3_column_blob)                  \
  X(sqlite3_column_bytes) X(sqlite3_column_count) X(sqlite3_column_double) X(sqlite3_column_int64)     \
  X(sqlite3_column_name) X(sqlite3_column_text) X(sqlite3_column_type) X(sqlite3_column_value)         \
  X(sqlite3_db_config)                                                                                 \
  X(sqlite3_errmsg) X(sqlite3_errstr) X(sqlite3_exec) X(sqlite3_extended_result_codes)                 \
  X(sqlite3_file_control) X(sqlite3_finalize) X(sqlite3_free) X(sqlite3_interrupt) X(sqlite3_open_v2)   \
  X(sqlite3_prepare_v2)                                                                                \
  X(sqlite3_progress_handler) X(sqlite3_reset) X(sqlite3_set_authorizer) X(sqlite3_step)               \
  X(sqlite3_stmt_readonly) X(sqlite3_value_blob) X(sqlite3_value_bytes) X(sqlite3_value_double)        \
  X(sqlite3_value_int64) X(sqlite3_value_text) X(sqlite3_value_type)
/* clang-format on */

/// SQLite's functions by their own names. A program that never opens a database (a chart
/// of a CSV table) does not pay for loading and relocating the library at start-up, so
/// programs load it only once they need it, and never unload it.
struct SqliteLibrary {
  TESSIL_RUNTIME_FUNCTIONS(TESSIL_SQLITE_FUNCTIONS)
};

/// libsqlite3.so.0, loaded on the first call; error 3146 when it cannot be loaded or lacks
/// one of the functions (a later call tries again).
const SqliteLibrary& sqlite();

}  // namespace tessil::platform
