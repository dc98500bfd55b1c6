#pragma once
// Internal: the asset loader threads. Not API.
//
// The main thread submits jobs (an id, a path, the asset type wanted); a worker reads the bytes
// from the source, picks the loader by the path's extension, decodes, and queues the outcome;
// the main thread drains outcomes when it polls.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/assets/asset_reader.hpp"
#include "engine/core/asset_loader.hpp"

namespace engine::detail {

struct LoadJob {
    std::uint64_t id;
    std::string path;
    std::type_index type;
};

struct LoadOutcome {
    std::uint64_t id;
    std::unique_ptr<ErasedAsset> asset;  // null on failure
    std::string error;                   // the reason on failure
};

class LoadPool {
public:
    LoadPool(std::size_t threads, std::shared_ptr<AssetReader> reader, AssetLoaders loaders);
    LoadPool(const LoadPool&) = delete;
    LoadPool& operator=(const LoadPool&) = delete;
    // Finishes the job each worker is on, drops the rest, joins the threads.
    ~LoadPool();

    void submit(LoadJob job);
    // Outcomes finished since the last call, in completion order.
    std::vector<LoadOutcome> drain();
    // Jobs submitted and not yet drained.
    std::size_t pending() const;

private:
    void work(std::stop_token stop);
    LoadOutcome run(const LoadJob& job) const;

    std::shared_ptr<AssetReader> reader_;
    AssetLoaders loaders_;
    mutable std::mutex lock_;
    std::condition_variable_any wake_;
    std::deque<LoadJob> jobs_;
    std::vector<LoadOutcome> done_;
    std::size_t pending_ = 0;
    std::vector<std::jthread> threads_;  // last: joined first on destruction
};

}  // namespace engine::detail
