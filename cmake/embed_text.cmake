# Writes a C++ source that holds a text file as a string, so a program carries it with it.
# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DHEADER=dir/name.h -DFUNCTION=name -DNAMESPACE=ns -P embed_text.cmake
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
# Forty characters a line keeps the generated file readable in a diff.
string(REGEX REPLACE "(('[^']+',){40})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
"// Generated from ${name} by embed_text.cmake at build time; edit ${name} instead.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

namespace {

constexpr char kText[] = {
    ${bytes}'\\0'};

}  // namespace

std::string_view ${FUNCTION}() { return {kText, sizeof kText - 1}; }

}  // namespace ${NAMESPACE}
")
# Replaced only when it changed, so an unchanged text rebuilds nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
