#include "load_pool.hpp"

#include <algorithm>
#include <exception>
#include <utility>

namespace engine::detail {

LoadPool::LoadPool(std::size_t threads, std::shared_ptr<AssetReader> reader, AssetLoaders loaders)
    : reader_(std::move(reader)), loaders_(std::move(loaders)) {
    threads = std::max<std::size_t>(threads, 1);
    for (std::size_t i = 0; i < threads; ++i) {
        threads_.emplace_back([this](std::stop_token stop) { work(stop); });
    }
}

LoadPool::~LoadPool() {
    for (auto& t : threads_) t.request_stop();
    wake_.notify_all();
    threads_.clear();
}

void LoadPool::submit(LoadJob job) {
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
        ++pending_;
    }
    wake_.notify_one();
}

std::vector<LoadOutcome> LoadPool::drain() {
    std::lock_guard guard(lock_);
    pending_ -= done_.size();
    return std::exchange(done_, {});
}

std::size_t LoadPool::pending() const {
    std::lock_guard guard(lock_);
    return pending_;
}

void LoadPool::work(std::stop_token stop) {
    while (true) {
        LoadJob job{0, {}, typeid(void)};
        {
            std::unique_lock guard(lock_);
            if (!wake_.wait(guard, stop, [&] { return !jobs_.empty(); }) || stop.stop_requested()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        LoadOutcome outcome = run(job);
        std::lock_guard guard(lock_);
        done_.push_back(std::move(outcome));
    }
}

LoadOutcome LoadPool::run(const LoadJob& job) const {
    auto loader = loaders_.find(job.path);
    if (!loader) return {job.id, nullptr, "no loader for the file extension"};
    if (loader->type != job.type) {
        return {job.id, nullptr, "the loader for this extension makes " + loader->type_name + " assets"};
    }
    try {
        auto bytes = reader_->read(job.path);
        if (auto* err = std::get_if<AssetReaderError>(&bytes)) return {job.id, nullptr, err->to_string()};
        auto asset = loader->load(std::get<0>(std::move(bytes)), job.path);
        if (auto* err = std::get_if<std::string>(&asset)) return {job.id, nullptr, *err};
        return {job.id, std::move(std::get<0>(asset)), {}};
    } catch (const std::exception& e) {  // a reader or loader must not take the thread down
        return {job.id, nullptr, e.what()};
    }
}

}  // namespace engine::detail
