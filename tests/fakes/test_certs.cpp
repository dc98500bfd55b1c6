#include "test_certs.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace fakes {

std::optional<TestCerts> make_test_certs(const std::filesystem::path& dir) {
    std::string script = KELVA_SOURCE_DIR "/scripts/make-test-certs";
    std::string out = dir.string();
    std::vector<char*> argv = {script.data(), out.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, script.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    TestCerts c;
    c.dir = dir;
    c.ca = dir / "ca.pem";
    c.server_cert = dir / "server.pem";
    c.server_key = dir / "server.key";
    c.other_name_cert = dir / "other-name.pem";
    c.other_name_key = dir / "other-name.key";
    c.untrusted_cert = dir / "untrusted.pem";
    c.untrusted_key = dir / "untrusted.key";
    for (const auto& p : {c.ca, c.server_cert, c.server_key, c.other_name_cert, c.untrusted_cert}) {
        if (!std::filesystem::exists(p)) return std::nullopt;
    }
    return c;
}

std::optional<TestCerts> make_test_certs() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelva-certs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    return make_test_certs(pattern);
}

}  // namespace fakes
