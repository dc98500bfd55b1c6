// Opens arbitrary bytes as a zip archive and reads every entry. Whatever the bytes, opening and
// reading must end with a value or an error with a message; a read that succeeds must return
// exactly the entry's declared size, and reading it again must give the same bytes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/zip/zip_archive.hpp"

namespace {

// Entries claiming more than this are only looked up, so that one input cannot hold the
// fuzzer's memory limit hostage; the reader's own bound is tested by the unit tests.
constexpr std::uint64_t kMaxRead = std::uint64_t{64} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("fuzz_zip_archive", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    {
        auto archive = engine::zip::ZipArchive::open("/proc/self/fd/" + std::to_string(fd));
        if (!archive.ok()) {
            if (archive.error().message.empty()) std::abort();
        } else {
            const auto& zip = archive.value();
            for (const auto& entry : zip.entries()) {
                const auto* found = zip.find(entry.name);  // the last entry of that name is the one read
                if (found == nullptr) std::abort();
                if (found->uncompressed_size > kMaxRead) continue;
                auto bytes = zip.read(entry.name);
                if (!bytes.ok()) {
                    if (bytes.error().message.empty()) std::abort();
                    continue;
                }
                if (bytes.value().size() != found->uncompressed_size) std::abort();
                auto again = zip.read(entry.name);
                if (!again.ok() || again.value() != bytes.value()) std::abort();
            }
        }
    }
    ::close(fd);
    return 0;
}
