// Decoding and encoding of one realistic frame of server messages (64 OtherShip, 256 Torpedo,
// 40 Planet, 32 Player), beside a memcpy of the same bytes as the upper limit.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "packets/client_packets.hpp"
#include "packets/server_packets.hpp"

namespace {

using namespace packets::server_packets;
using model::faction::Faction;
using model::ship::ShipType;

std::vector<ServerPackets> frame_messages() {
    std::vector<ServerPackets> out;
    for (std::uint32_t i = 0; i < 64; ++i) {
        out.push_back(OtherShip{1000 + i,
                                10 + i,
                                static_cast<ShipType>(i % 6),
                                {0x0004},
                                {i * 731.5f - 20000.0f, 15000.0f - i * 411.25f},
                                i * 5.5f,
                                static_cast<float>(i % 7),
                                4.5f,
                                100,
                                static_cast<std::uint8_t>(i % 4)});
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        out.push_back(Torpedo{5000 + i,
                              2000 + i * 3,
                              model::torpedo::TorpedoStatus::Armed,
                              static_cast<Faction>(i % 4),
                              1000 + i % 64,
                              {i * 97.0f - 12000.0f, i * -53.0f + 9000.0f},
                              i * 1.4f,
                              12.0f,
                              i % 5 == 0});
    }
    for (std::uint32_t i = 0; i < 40; ++i) {
        out.push_back(Planet{100 + i,
                             {(i % 8) * 12000.0f - 42000.0f, (i / 8) * 16000.0f - 32000.0f},
                             static_cast<std::uint8_t>(i % 16),
                             static_cast<Faction>(i % 5),
                             static_cast<std::uint8_t>(i * 3),
                             "Planet " + std::to_string(i)});
    }
    for (std::uint32_t i = 0; i < 32; ++i) {
        out.push_back(Player{7, {i, "pilot_" + std::to_string(i), static_cast<Faction>(i % 4)}, i * 1234, i * 321});
    }
    return out;
}

// Encoded messages in sending order, each in its own buffer.
struct Frame {
    std::vector<packets::Bytes> messages;
    // Sum of all buffer sizes; BM_MemcpyFrame relies on it being exact for the size of its target.
    std::size_t bytes = 0;
};

Frame encoded_frame() {
    Frame f;
    for (const ServerPackets& m : frame_messages()) {
        f.messages.push_back(encode(m));
        f.bytes += f.messages.back().size();
    }
    return f;
}

void BM_DecodeFrame(benchmark::State& state) {
    const Frame frame = encoded_frame();
    for (auto _ : state) {
        for (const packets::Bytes& m : frame.messages) {
            auto decoded = decode(m);
            // Keeps the decoded message alive for the compiler, which could otherwise drop work
            // whose result is unused.
            benchmark::DoNotOptimize(decoded);
        }
    }
    state.SetItemsProcessed(state.iterations() * frame.messages.size());
    state.SetBytesProcessed(state.iterations() * frame.bytes);
}
BENCHMARK(BM_DecodeFrame);

void BM_EncodeFrame(benchmark::State& state) {
    const std::vector<ServerPackets> messages = frame_messages();
    const std::size_t bytes = encoded_frame().bytes;
    packets::Bytes out;
    // Room for a whole frame is reserved up front, and clear keeps the capacity, so the timed
    // passes measure encoding without buffer growth.
    out.reserve(bytes);
    for (auto _ : state) {
        out.clear();
        for (const ServerPackets& m : messages) encode_into(m, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * messages.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_EncodeFrame);

// One fresh buffer per message, as a sender that hands each message to the transport would do.
void BM_EncodeFrameFreshBuffers(benchmark::State& state) {
    const std::vector<ServerPackets> messages = frame_messages();
    const std::size_t bytes = encoded_frame().bytes;
    for (auto _ : state) {
        for (const ServerPackets& m : messages) {
            // A new buffer is created and freed for each message; the difference from
            // BM_EncodeFrame is mostly the price of those allocations.
            packets::Bytes b = encode(m);
            benchmark::DoNotOptimize(b.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * messages.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_EncodeFrameFreshBuffers);

void BM_MemcpyFrame(benchmark::State& state) {
    const Frame frame = encoded_frame();
    std::vector<std::uint8_t> out(frame.bytes);
    for (auto _ : state) {
        // Write offset into out. It grows by each message's size and ends at frame.bytes, so the
        // last copy stops exactly at the end of the buffer.
        std::size_t at = 0;
        for (const packets::Bytes& m : frame.messages) {
            std::memcpy(out.data() + at, m.data(), m.size());
            at += m.size();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frame.messages.size());
    state.SetBytesProcessed(state.iterations() * frame.bytes);
}
BENCHMARK(BM_MemcpyFrame);

void BM_EncodeClientCommands(benchmark::State& state) {
    namespace c = packets::client_packets;
    // One of each of six kinds, from the small Ping and the empty Shields to a Login with strings.
    const std::vector<c::ClientPackets> commands = {c::Ping{12.5},
                                                    c::SetSpeed{4.0f},
                                                    c::SetDirection{270.0f},
                                                    c::FirePhaser{{1.0f, 2.0f}},
                                                    c::Shields{},
                                                    c::Login{"ann", "token-0123456789", {}}};
    // Nothing is reserved here, so the buffer grows during the first pass and is reused at that
    // capacity afterwards.
    packets::Bytes out;
    std::size_t bytes = 0;
    // A separate encoding run finds the bytes per pass, which the throughput figure needs.
    for (const auto& m : commands) bytes += c::encode(m).size();
    for (auto _ : state) {
        out.clear();
        for (const auto& m : commands) c::encode_into(m, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * commands.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_EncodeClientCommands);

}  // namespace
