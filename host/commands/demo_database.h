// The demo's SQLite database of sample readings, built once into the user's cache folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessil::host {

/// The folder the demo keeps its database in: tessil/ in $XDG_CACHE_HOME when that is an
/// absolute path, else in $HOME/.cache (the values are passed in, null for unset). Error
/// 76 when neither gives a folder.
std::filesystem::path demoCacheFolder(const char* xdgCacheHome, const char* home);

/// The SQLite database that `sql` builds, in `folder`: a file named after a hash of the
/// text, built on first use (the folder created as needed) and used as it is afterwards,
/// so a changed text builds a new file; a file that is no longer a sound database is built
/// again. The file is built under a temporary name and
/// renamed into place once complete, so a run that fails or is killed, or that races
/// another, never leaves a partial database under that name. Error 75 when the folder or
/// the file cannot be made, 3146 with SQLite's message when the text does not run.
std::filesystem::path demoDatabase(const std::filesystem::path& folder, std::string_view sql);

}  // namespace tessil::host
