#pragma once
// Messages: typed, double-buffered; each reader keeps its own cursor. The buffers swap at the start of
// a frame once a fixed step has run since the last swap, so a message lives at least two frames and
// until a fixed step has seen it.

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {

// The store of one message type (a resource, registered by App::add_message).
template <class M>
class Messages {
public:
    // Appends a message readable from now on.
    void write(M message) { newer_.push_back(Entry{next_id_++, std::move(message)}); }
    // Frame boundary: drops the messages of the frame before last.
    void update() {
        older_ = std::move(newer_);
        newer_.clear();
    }
    // Messages with id >= cursor, oldest first; sets cursor past the newest. The references stay valid
    // while more messages are written (a reader may write the type it reads) until the next update().
    std::vector<std::reference_wrapper<const M>> read(std::uint64_t& cursor) const {
        std::vector<std::reference_wrapper<const M>> out;
        for (const auto* buf : {&older_, &newer_})
            for (const Entry& e : *buf)
                if (e.id >= cursor) out.push_back(std::cref(e.message));
        cursor = next_id_;
        return out;
    }
    // Every stored message, oldest first.
    std::vector<std::reference_wrapper<const M>> all() const {
        std::uint64_t c = 0;
        return read(c);
    }
    // Number of stored messages.
    std::size_t size() const { return older_.size() + newer_.size(); }
    bool empty() const { return size() == 0; }
    // Drops everything.
    void clear() {
        older_.clear();
        newer_.clear();
    }
    // Id the next written message gets.
    std::uint64_t next_id() const { return next_id_; }

private:
    struct Entry {
        std::uint64_t id;
        M message;
    };
    // Deques: appending never moves stored messages, so references handed out by read() survive writes.
    std::deque<Entry> older_;
    std::deque<Entry> newer_;
    std::uint64_t next_id_ = 0;
};

template <class M>
void World::write_message(M message) {
    auto* box = resource_box<Messages<M>>();
    if (!box) detail::fail("message type not registered: " + detail::type_name<M>());
    box->value.write(std::move(message));
}

}  // namespace engine
