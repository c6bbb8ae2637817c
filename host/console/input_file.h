// Opening a file a command reads (a CSV table, a call script), with the reason it cannot be.
#pragma once

#include <fstream>
#include <string>

namespace tessil::host {

/// Opens `path` into `file` for reading, in binary. Returns an empty string when it is open,
/// else the reason as the system words it ("No such file or directory"); a folder, which
/// the system would open and then fail to read, is "Is a directory".
std::string openInputFile(const std::string& path, std::ifstream& file);

}  // namespace tessil::host
