// The members' kinds of call, from the rows the control's type information is written from.
#include "host/hosting/member_kinds.h"

#include <algorithm>

#include "tessil/component/dispatch.h"
#include "tessil/curvetta_members.h"

namespace tessil::host {

namespace {

// Answers which kind of call a member name takes from a table built at compile time. The member
// rows expand through these macros into pairs of name and flags, and a lookup scans the pairs in
// row order until a name matches. Each row's KIND token is pasted onto a prefix to pick its flags,
// so a kind without a macro here does not compile.
#define TESSIL_CHART_MEMBER_KIND(context, TAG, name, Name, NAME, c_name, id, KIND, RESULT, doc, parameters) \
  {#name, TESSIL_CHART_KIND_##KIND},
#define TESSIL_CHART_KIND_PROPERTY_PUT platform::invoke_flag::kPropertyPut
#define TESSIL_CHART_KIND_METHOD (platform::invoke_flag::kMethod | platform::invoke_flag::kPropertyGet)
#define TESSIL_CHART_KIND_PROPERTY_GET (platform::invoke_flag::kMethod | platform::invoke_flag::kPropertyGet)

struct MemberKind {
  std::string_view name;
  int kind;
};

constexpr MemberKind kMemberKinds[] = {TESSIL_MEMBERS(TESSIL_CHART_MEMBER_KIND, TESSIL_SCHEMA_NOTHING, ~)};

#undef TESSIL_CHART_MEMBER_KIND
#undef TESSIL_CHART_KIND_PROPERTY_PUT
#undef TESSIL_CHART_KIND_METHOD
#undef TESSIL_CHART_KIND_PROPERTY_GET

// Folds only A to Z, so the result does not depend on the locale. The sizes are compared first,
// which also keeps std::equal from reading past b.
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

std::optional<uint16_t> memberKind(std::string_view name) noexcept {
  for (const MemberKind& member : kMemberKinds)
    if (sameNameIgnoringCase(member.name, name)) return static_cast<uint16_t>(member.kind);
  return std::nullopt;
}

}  // namespace tessil::host
