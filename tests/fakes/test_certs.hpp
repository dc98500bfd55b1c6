#pragma once
// Throw-away TLS material for tests, made at run time by scripts/make-test-certs.

#include <filesystem>
#include <optional>

namespace fakes {

struct TestCerts {
    std::filesystem::path dir;
    std::filesystem::path ca;           // the test CA
    std::filesystem::path server_cert;  // "localhost", 127.0.0.1, ::1, signed by `ca`
    std::filesystem::path server_key;
    std::filesystem::path other_name_cert;  // "other.invalid" only, signed by `ca`
    std::filesystem::path other_name_key;
    std::filesystem::path untrusted_cert;  // self-signed, "localhost", 127.0.0.1, ::1
    std::filesystem::path untrusted_key;
};

/// Runs the certificate script into a new temporary folder; none when it fails.
std::optional<TestCerts> make_test_certs();

/// Same, into the given folder.
std::optional<TestCerts> make_test_certs(const std::filesystem::path& dir);

}  // namespace fakes
