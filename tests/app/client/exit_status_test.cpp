// The executable's exit statuses and messages for the command line and the configuration; none
// of these cases opens a window.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.hpp"

namespace {

struct Outcome {
    int status = -1;
    std::string out;  // standard output and standard error together
    std::string stdout_text, stderr_text;
};

// Runs the client with `arguments` (shell words) in `dir` with a clean KELVA environment.
Outcome run_client(const std::filesystem::path& dir, const std::string& environment, const std::string& arguments) {
    const test_support::TempDir streams;
    const std::string command = "cd '" + dir.string() + "' && env -u KELVA_ASSETS_PATH -u KELVA_ASSETS_FORMAT HOME='" +
                                dir.string() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + environment +
                                " timeout -k 5 20 '" KELVA_CLIENT_EXE "' " + arguments + " >'" +
                                (streams.path() / "out").string() + "' 2>'" + (streams.path() / "err").string() + "'";
    Outcome outcome;
    const int raw = std::system(command.c_str());
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.stdout_text = test_support::read_file(streams.path() / "out");
    outcome.stderr_text = test_support::read_file(streams.path() / "err");
    outcome.out = outcome.stdout_text + outcome.stderr_text;
    return outcome;
}

TEST(ExitStatus, CommandLineAndConfigurationErrors) {
    test_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "folder.yml");
    dir.write("bad-format.yml", "assets:\n  format: \" zip\"\n");
    dir.write("malformed.yml", "assets: [\n");
    dir.write("no-path.yml", "assets:\n  path: ~\n");
    dir.write("no-format.yml", "assets:\n  format: [zip]\n");
    dir.write("no-url.yml", "lobby:\n  base_url: {a: b}\n");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.zip").c_str(), 0600), 0);  // nobody ever writes to it
    struct Case {
        std::string environment, arguments;
        int status;
        std::string output;  // a part of the output
        bool on_stdout;      // where it is written: help on standard output, everything else on standard error
    } cases[] = {
        {"", "--help", 0, "--config", true},
        {"", "-h", 0, "PATH", true},
        {"", "--bogus", 2, "bogus", false},
        {"", "extra", 2, "extra", false},
        {"", "-c", 2, "config", false},
        {"", "--version", 2, "version", false},
        {"", "-c missing.yml", 1, "Error: ReadConfig\n", false},
        {"", "-c bad-format.yml", 1, "Error: ParseConfig(\"Possible asset format: Folder or Zip\")\n", false},
        {"", "-c no-path.yml", 1, "Error: ParseConfig(\"Missing assets.path configuration\")\n", false},
        {"", "-c no-format.yml", 1, "Error: ParseConfig(\"Could not parse assets.format\")\n", false},
        {"", "-c no-url.yml", 1, "Error: ParseConfig(\"Could not parse lobby.base_url\")\n", false},
        {"", "--config folder.yml", 101, "Failed to build settings", false},
        {"", "-c malformed.yml", 101, "Failed to build settings", false},
        {"KELVA_SETTINGS_FILE=malformed.yml", "", 101, "Failed to build settings", false},
        {"KELVA_ASSETS_FORMAT=zip KELVA_ASSETS_PATH=none.zip", "", 101, "Failed to read asset for path none.zip\n",
         false},
        {"KELVA_ASSETS_FORMAT=zip KELVA_ASSETS_PATH=bad-format.yml", "", 101, "Failed to open zip file\n", false},
        // Not regular files: refused at once rather than waited on (a hang ends in the run's time limit).
        {"KELVA_ASSETS_FORMAT=zip KELVA_ASSETS_PATH=pipe.zip", "", 101, "Failed to read asset for path pipe.zip\n",
         false},
        {"KELVA_ASSETS_FORMAT=zip KELVA_ASSETS_PATH=folder.yml", "", 101, "Failed to read asset for path folder.yml\n",
         false},
        {"SDL_VIDEODRIVER=none-such", "", 101, "Failed to open the window\n", false},
    };
    for (const auto& c : cases) {
        const auto outcome = run_client(dir.path(), c.environment, c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments << " " << c.environment << "\n" << outcome.out;
        const std::string& stream = c.on_stdout ? outcome.stdout_text : outcome.stderr_text;
        EXPECT_NE(stream.find(c.output), std::string::npos) << c.arguments << "\n" << outcome.out;
        if (!c.on_stdout) {
            EXPECT_EQ(outcome.stdout_text, "") << c.arguments;
        }
    }
}

TEST(ExitStatus, DotEnvInAParentFolderConfiguresTheClient) {
    test_support::TempDir dir;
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
