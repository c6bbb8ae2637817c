// The PostgreSQL client library, loaded the first time a PostgreSQL recordset needs it.
#pragma once

#include <libpq-fe.h>

#include "platform/runtime/runtime_library.h"

namespace tessil::platform {

// Every libpq function the PostgreSQL recordset calls.
/* clang-format off */
#define TESSIL_LIBPQ_FUNCTIONS(X)                                                                                 \
  X(PQcancel) X(PQclear) X(PQcmdTuples) X(PQconnectdbParams) X(PQconninfoFree) X(PQconninfoParse) X(PQconsumeInput)          \
  X(PQenterPipelineMode) X(PQerrorMessage) X(PQexitPipelineMode) X(PQfinish) X(PQfname) X(PQfreeCancel) X(PQfreemem) X(PQftype)   \
  X(PQescapeIdentifier) X(PQgetCancel) X(PQnotifies)   \
  X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQisBusy) X(PQnfields) X(PQntuples)                \
  X(PQpipelineSync) X(PQresultErrorField) X(PQresultErrorMessage) X(PQresultStatus) X(PQsendQuery)                \
  X(PQsendQueryParams) X(PQsetNoticeProcessor) X(PQsetNoticeReceiver) X(PQsetSingleRowMode) X(PQsocket) X(PQstatus) X(PQtransactionStatus)    \
  X(PQunescapeBytea) X(PQuser)
/* clang-format on */

/// libpq's functions by their own names. libpq brings Kerberos, LDAP and TLS libraries
/// with it, several milliseconds and megabytes at start-up, so programs load it only once
/// they open a PostgreSQL recordset, and never unload it.
struct LibPq {
  TESSIL_RUNTIME_FUNCTIONS(TESSIL_LIBPQ_FUNCTIONS)
};

/// libpq.so.5, loaded on the first call; error 3146 when it cannot be loaded or lacks one
/// of the functions (a later call tries again).
const LibPq& libpq();

}  // namespace tessil::platform
