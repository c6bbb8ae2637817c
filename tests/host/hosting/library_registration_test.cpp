// Where the curvetta program looks for its component library in an installation.
#include "host/hosting/library_registration.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

void touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path).put('\0');
}

TEST(LibraryBesideProgram, PrefersTheInstallationsLibraryFolderThenTheBuildTrees) {
  const testing::TemporaryFolder folder;
  const auto prefix = folder.path();
  const auto program = prefix / "bin" / "curvetta";
  const auto installed = prefix / TESSIL_INSTALL_LIBDIR / "libtessil.so";
  const auto buildTree = prefix / "lib" / "libtessil.so";
  // Neither there: the installation's folder is named, for the error to say.
  EXPECT_EQ(libraryBesideProgram(program), installed.string());
  touch(buildTree);
  EXPECT_EQ(libraryBesideProgram(program), buildTree.string());
  // A multiarch folder, lib/x86_64-linux-gnu, wins over lib/ once it holds the library.
  touch(installed);
  EXPECT_EQ(libraryBesideProgram(program), installed.string());
}

}  // namespace
}  // namespace tessil::host
