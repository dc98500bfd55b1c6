#include "model/rank.hpp"

#include <array>

namespace model::rank {

namespace {
struct Rule {
    Rank::Value rank;
    float kills_above;
    float ratio_above;
};

// Tried from the top; the first rule whose both strict tests hold gives the rank.
constexpr std::array<Rule, 10> rules{{
    {Rank::FleetAdmiral, 40000.0f, 2.0f},
    {Rank::Admiral, 30000.0f, 1.8f},
    {Rank::ViceAdmiral, 20000.0f, 1.5f},
    {Rank::FleetCaptain, 15000.0f, 1.3f},
    {Rank::Captain, 10000.0f, 1.3f},
    {Rank::Commander, 5000.0f, 1.2f},
    {Rank::LieutenantCommander, 2000.0f, 1.0f},
    {Rank::Lieutenant, 1000.0f, 1.0f},
    {Rank::LieutenantJuniorGrade, 500.0f, 0.9f},
    {Rank::Ensign, 100.0f, 0.8f},
}};

constexpr std::array<const char*, 11> titles{
    "Cadet",   "Ensign",      "Lt.JG",        "Lt.",     "Lt.Cmd",      "Cmdr.",
    "Captain", "Flt.Captain", "Vice Admiral", "Admiral", "Flt.Admiral",
};
}  // namespace

Rank Rank::from_totals(std::uint32_t kills, std::uint32_t losses) {
    // With no losses the ratio is +inf (or NaN when there are no kills either); IEEE division
    // gives exactly the behaviour the rules expect, and NaN fails every comparison.
    const float k = static_cast<float>(kills);
    const float ratio = k / static_cast<float>(losses);
    for (const Rule& rule : rules) {
        if (k > rule.kills_above && ratio > rule.ratio_above) return rule.rank;
    }
    return Cadet;
}

std::string Rank::title() const {
    return value < titles.size() ? titles[value] : "";
}

}  // namespace model::rank
