#include "fake_game_server.hpp"

#include <condition_variable>

namespace fakes {

ScriptedWorld ScriptedWorld::demo() {
    using sp::Faction;
    ScriptedWorld w;
    w.players = {
        sp::Player{0, {1, "alice", Faction::Team1}, 12, 3},
        sp::Player{0, {2, "bob", Faction::Team2}, 4, 9},
    };
    w.planets = {
        sp::Planet{10, {-20000.0f, 15000.0f}, 0x03, Faction::Team1, 12, "Earth"},
        sp::Planet{11, {20000.0f, 15000.0f}, 0x01, Faction::Team2, 8, "Romulus"},
        sp::Planet{12, {-20000.0f, -15000.0f}, 0x04, Faction::Neutral, 3, "Vega"},
        sp::Planet{13, {20000.0f, -15000.0f}, 0x00, Faction::Team2, 5, "Remus"},
    };
    sp::OtherShip a;
    a.id = 201;
    a.user_id = 1;
    a.shiptype = sp::ShipType::Cruiser;
    a.position = {-3000.0f, 2000.0f};
    a.direction = 90.0f;
    a.velocity = 2.0f;
    a.shield_percent = 80;
    sp::OtherShip b = a;
    b.id = 202;
    b.user_id = 2;
    b.shiptype = sp::ShipType::Destroyer;
    b.position = {4000.0f, -1000.0f};
    b.direction = 270.0f;
    w.ships = {a, b};
    w.torpedoes = {sp::Torpedo{
        301, 1000, sp::TorpedoStatus::Armed, Faction::Team1, 201, {-2500.0f, 2000.0f}, 90.0f, 12.0f, false}};
    w.phasers = {sp::Phaser{401, 500, {3900.0f, -1000.0f}, 201}};
    w.beams = {sp::SpatialForceBeam{501, 500, {4000.0f, -1000.0f}, 201, packets::SpatialForceKind::Tractor}};
    return w;
}

std::variant<std::unique_ptr<FakeGameServer>, std::string> FakeGameServer::start(const FakeGameServerOptions& options) {
    std::unique_ptr<FakeGameServer> s(new FakeGameServer());
    s->options_ = options;
    if (options.arena) {
        ArenaOptions arena = *options.arena;
        arena.tick_rate = options.tick_rate;
        s->arena_ = std::make_unique<FakeArena>(arena, options.starbases);
    }
    QuicTestServerOptions q;
    q.host = options.host;
    q.port = options.port;
    q.cert_file = options.cert_file;
    q.key_file = options.key_file;
    q.idle_timeout = options.idle_timeout;
    q.alpn = options.alpn;
    q.tick = std::chrono::milliseconds(options.tick_rate == 0 ? 50 : 1000 / options.tick_rate);
    FakeGameServer* self = s.get();
    QuicTestServerHandlers h;
    h.connected = [self](PeerId p) { self->on_connected(p); };
    h.datagram = [self](PeerId p, std::span<const std::uint8_t> m) { self->on_datagram(p, m); };
    h.disconnected = [self](PeerId p) { self->on_disconnected(p); };
    h.tick = [self] { self->on_tick(); };
    auto started = QuicTestServer::start(q, std::move(h));
    if (auto* e = std::get_if<std::string>(&started)) return *e;
    // The server's thread already ticks: publish the transport under the lock on_tick takes.
    std::lock_guard lock(s->mutex_);
    s->quic_ = std::get<std::unique_ptr<QuicTestServer>>(std::move(started));
    return s;
}

FakeGameServer::~FakeGameServer() {
    stop();
}

std::uint16_t FakeGameServer::port() const {
    return quic_->port();
}
engine::net::SocketAddress FakeGameServer::address() const {
    return quic_->address();
}

void FakeGameServer::send(PeerId peer, const sp::ServerPackets& packet) {
    quic_->send(peer, sp::encode(packet));
}

sp::Metadata FakeGameServer::metadata() const {
    sp::Metadata m;
    m.version = options_.version;
    m.tick_rate = options_.tick_rate;
    m.tick_count = tick_count_;
    m.universe_size = options_.universe_size;
    return m;
}

sp::Player FakeGameServer::own_player(const FakeUser& user) const {
    return sp::Player{user.id, {user.id, user.name, user.faction}, user.kills_total, user.loss_total};
}

void FakeGameServer::on_connected(PeerId peer) {
    sp::Metadata m;
    {
        std::lock_guard lock(mutex_);
        if (!knobs_.send_metadata) return;
        m = metadata();
    }
    send(peer, m);
}

void FakeGameServer::on_datagram(PeerId peer, std::span<const std::uint8_t> bytes) {
    auto decoded = cp::decode(bytes);
    std::vector<sp::ServerPackets> answers;
    {
        std::lock_guard lock(mutex_);
        if (!decoded) {
            ++undecodable_;
            changed_.notify_all();
            return;
        }
        const cp::ClientPackets& packet = decoded.value();
        received_.push_back({peer, packet});
        changed_.notify_all();
        if (const auto* ping = std::get_if<cp::Ping>(&packet)) {
            if (knobs_.answer_ping) answers.push_back(sp::Pong{ping->time});
        } else if (const auto* login = std::get_if<cp::Login>(&packet); login != nullptr && knobs_.answer_login) {
            if (refuse_) {
                answers.push_back(*refuse_);
            } else {
                auto it = users_.find(peer);
                if (it == users_.end()) {
                    FakeUser u;
                    u.id = next_user_id_++;
                    u.name = login->username;
                    u.game_token = login->game_token;
                    u.kills_total = totals_.first;
                    u.loss_total = totals_.second;
                    it = users_.emplace(peer, std::move(u)).first;
                }
                answers.push_back(own_player(it->second));
            }
        } else if (const auto* join = std::get_if<cp::JoinTeam>(&packet); join != nullptr && knobs_.answer_join_team) {
            if (auto it = users_.find(peer); it != users_.end()) {
                it->second.faction = join->faction;
                answers.push_back(own_player(it->second));
            }
        } else if (const auto* refit = std::get_if<cp::Refit>(&packet); refit != nullptr && knobs_.answer_refit) {
            if (auto it = users_.find(peer); it != users_.end() && arena_) {
                FakeUser& u = it->second;
                if (arena_->can_launch(u.id)) {
                    arena_->launch(u.id, next_ship_id_++, refit->ship_type, u.faction);
                    u.ship = arena_->own_ship(u.id);
                }
                if (u.ship) answers.push_back(*u.ship);
            } else if (it != users_.end()) {
                FakeUser& u = it->second;
                if (!u.ship) {
                    u.ship.emplace();
                    u.ship->id = next_ship_id_++;
                    u.ship->user_id = u.id;
                    u.ship->energy_percent = 100;
                    u.ship->shield_percent = 100;
                    u.ship->hull_percent = 100;
                    u.ship->max_velocity = 12;
                    u.ship->scan_range = 8000;
                    u.ship->cloak_scan_range = 2000;
                }
                u.ship->shiptype = refit->ship_type;
                answers.push_back(*u.ship);
            }
        } else if (arena_) {
            if (auto it = users_.find(peer); it != users_.end()) arena_->apply(it->second.id, packet);
        }
    }
    for (const auto& a : answers) send(peer, a);
}

void FakeGameServer::on_disconnected(PeerId peer) {
    std::lock_guard lock(mutex_);
    if (auto it = users_.find(peer); it != users_.end() && arena_) arena_->remove(it->second.id);
    users_.erase(peer);
}

void FakeGameServer::on_tick() {
    std::vector<std::pair<PeerId, sp::ServerPackets>> out;
    {
        std::lock_guard lock(mutex_);
        if (!quic_) return;
        ++tick_count_;
        if (arena_) {
            arena_->step();
            for (auto& [peer, user] : users_) user.ship = arena_->own_ship(user.id);
        }
        const bool every_second =
            knobs_.send_metadata && (options_.tick_rate == 0 || tick_count_ % options_.tick_rate == 0);
        for (PeerId peer : quic_->peers()) {
            if (every_second) out.emplace_back(peer, metadata());
            auto it = users_.find(peer);
            if (it == users_.end()) continue;
            const FakeUser& u = it->second;
            out.emplace_back(peer, own_player(u));
            for (sp::Player p : world_.players) {
                p.receiver_id = u.id;
                out.emplace_back(peer, p);
            }
            for (const auto& p : world_.planets) out.emplace_back(peer, p);
            for (const auto& s : world_.ships) out.emplace_back(peer, s);
            for (const auto& s : world_.hidden_ships) out.emplace_back(peer, s);
            for (const auto& t : world_.torpedoes) out.emplace_back(peer, t);
            for (const auto& p : world_.phasers) out.emplace_back(peer, p);
            for (const auto& b : world_.beams) out.emplace_back(peer, b);
            if (arena_) {
                for (sp::Player p : arena_->rival_players()) {
                    p.receiver_id = u.id;
                    out.emplace_back(peer, p);
                }
                for (const auto& s : arena_->ships()) out.emplace_back(peer, s);
                for (const auto& t : arena_->torpedoes()) out.emplace_back(peer, t);
                for (const auto& p : arena_->phasers()) out.emplace_back(peer, p);
            }
            if (u.ship) out.emplace_back(peer, *u.ship);
        }
    }
    for (const auto& [peer, packet] : out) send(peer, packet);
}

std::vector<ReceivedMessage> FakeGameServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t FakeGameServer::undecodable() const {
    std::lock_guard lock(mutex_);
    return undecodable_;
}

bool FakeGameServer::wait_for(std::size_t variant_index, std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const auto& r : received_) n += r.packet.index() == variant_index ? 1 : 0;
        return n >= count;
    });
}

std::map<PeerId, FakeUser> FakeGameServer::users() const {
    std::lock_guard lock(mutex_);
    return users_;
}

std::vector<PeerId> FakeGameServer::peers() const {
    return quic_->peers();
}

void FakeGameServer::set_world(ScriptedWorld world) {
    std::lock_guard lock(mutex_);
    world_ = std::move(world);
    if (arena_) arena_->set_planets(world_.planets);
}

void FakeGameServer::destroy_own_ships() {
    std::lock_guard lock(mutex_);
    if (!arena_) return;
    for (auto& [peer, user] : users_) {
        arena_->destroy(user.id);
        user.ship = arena_->own_ship(user.id);
    }
}

void FakeGameServer::send_to_all(const sp::ServerPackets& packet) {
    quic_->broadcast(sp::encode(packet));
}

void FakeGameServer::set_knobs(FakeGameServerKnobs knobs) {
    std::lock_guard lock(mutex_);
    knobs_ = knobs;
}

void FakeGameServer::set_totals(std::uint32_t kills, std::uint32_t losses) {
    std::lock_guard lock(mutex_);
    totals_ = {kills, losses};
    for (auto& [peer, user] : users_) {
        user.kills_total = kills;
        user.loss_total = losses;
    }
}

void FakeGameServer::refuse_version(sp::ServerVersion version) {
    std::lock_guard lock(mutex_);
    refuse_ = version;
}

void FakeGameServer::go_silent() {
    quic_->set_silent(true);
}
void FakeGameServer::close_all(const std::string& reason) {
    quic_->close_peers(reason);
}
void FakeGameServer::stop() {
    if (quic_) quic_->stop();
}

}  // namespace fakes
