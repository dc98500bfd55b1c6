// The executable's exit statuses and messages for the command line and the configuration; none
// of these cases opens a window.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "../../unit/client/temp_dir.hpp"

namespace {

struct Outcome {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// Runs the client with `arguments` (shell words) in `dir` with a clean KELVA environment.
Outcome run_client(const std::filesystem::path& dir, const std::string& environment, const std::string& arguments) {
  const std::string command = "cd '" + dir.string() + "' && env -u KELVA_ASSETS_PATH -u KELVA_ASSETS_FORMAT HOME='" +
                              dir.string() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + environment +
                              " timeout 20 '" KELVA_CLIENT_EXE "' " + arguments + " 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) outcome.out += buffer.data();
  const int raw = ::pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

TEST(ExitStatus, CommandLineAndConfigurationErrors) {
  client_test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "folder.yml");
  dir.write("bad-format.yml", "assets:\n  format: \" zip\"\n");
  dir.write("malformed.yml", "assets: [\n");
  struct Case {
    std::string environment, arguments;
    int status;
    std::string output;  // a part of the output
  } cases[] = {
      {"", "--help", 0, "--config"},
      {"", "--bogus", 2, "bogus"},
      {"", "extra", 2, "extra"},
      {"", "-c", 2, "config"},
      {"", "-c missing.yml", 1, "Error: ReadConfig\n"},
      {"", "-c bad-format.yml", 1, "Error: ParseConfig(\"Possible asset format: Folder or Zip\")\n"},
      {"", "--config folder.yml", 101, "Failed to build settings"},
      {"", "-c malformed.yml", 101, "Failed to build settings"},
      {"KELVA_ASSETS_FORMAT=zip KELVA_ASSETS_PATH=none.zip", "", 101, "Failed to read asset for path none.zip\n"},
      {"KELVA_ASSETS_FORMAT=zip KELVA_ASSETS_PATH=bad-format.yml", "", 101, "Failed to open zip file\n"},
  };
  for (const auto& c : cases) {
    const auto outcome = run_client(dir.path(), c.environment, c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments << " " << c.environment << "\n" << outcome.out;
    EXPECT_NE(outcome.out.find(c.output), std::string::npos) << c.arguments << "\n" << outcome.out;
  }
}

TEST(ExitStatus, DotEnvInAParentFolderConfiguresTheClient) {
  client_test::TempDir dir;
  dir.write(".env", "KELVA_ASSETS_FORMAT=tar\n");
  std::filesystem::create_directories(dir.path() / "sub/dir");
  const auto outcome = run_client(dir.path() / "sub/dir", "", "");
  EXPECT_EQ(outcome.status, 1) << outcome.out;
  EXPECT_NE(outcome.out.find("Error: ParseConfig(\"Possible asset format: Folder or Zip\")"), std::string::npos);
  // A variable that is already set wins over the file.
  const auto preset = run_client(dir.path() / "sub/dir", "KELVA_ASSETS_FORMAT=zip KELVA_ASSETS_PATH=none.zip", "");
  EXPECT_EQ(preset.status, 101) << preset.out;
}

}  // namespace
