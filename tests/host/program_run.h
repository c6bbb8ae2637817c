// Running a program of the build as a user would: arguments, working folder, environment, input.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessil::testing {

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

struct ProgramSettings {
  /// The working folder; empty keeps the test's own.
  std::string folder;
  /// Variables set (or, with an empty value, removed) on top of the test's environment.
  std::map<std::string, std::string> environment;
  /// What the program reads on standard input.
  std::string input;
};

/// Runs `program` with `arguments` and waits for it; standard output and error are kept.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramSettings& settings = {});

/// build/bin/curvetta.
std::string curvettaProgram();

/// A copy of build/bin/curvetta with the build's shared libraries beside it, in a folder every
/// user may read and run from. A test that runs the program as another user cannot count on
/// that user reaching the build tree (a checkout under a private home folder, for one).
class CurvettaCopy {
 public:
  CurvettaCopy();
  ~CurvettaCopy();
  CurvettaCopy(const CurvettaCopy&) = delete;
  CurvettaCopy& operator=(const CurvettaCopy&) = delete;

  /// The copied program; its libraries are in ../lib beside it, where it looks for them.
  std::string program() const;
  /// That lib folder.
  std::string libraryFolder() const;
  /// The modules' folder below it (lib/tessil), where the copy finds its modules first.
  std::string moduleFolder() const;

 private:
  std::string folder_;
};

}  // namespace tessil::testing
