// Opening input files with the reason of a failure.
#include "host/console/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tessil::host {

std::string openInputFile(const std::string& path, std::ifstream& file) {
  file.open(path, std::ios::binary);
  if (!file) return std::strerror(errno != 0 ? errno : EACCES);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    file.close();
    return std::strerror(EISDIR);
  }
  return {};
}

}  // namespace tessil::host
