#pragma once
// The eleven ranks and the rule that derives a rank from kill and loss totals.

#include <cstdint>
#include <string>

namespace model::rank {

struct Rank {
    enum Value : std::uint8_t {
        Cadet = 0,
        Ensign = 1,
        LieutenantJuniorGrade = 2,
        Lieutenant = 3,
        LieutenantCommander = 4,
        Commander = 5,
        Captain = 6,
        FleetCaptain = 7,
        ViceAdmiral = 8,
        Admiral = 9,
        FleetAdmiral = 10,
    };

    Value value = Cadet;

    constexpr Rank() = default;
    constexpr Rank(Value v) : value(v) {}  // NOLINT: implicit by design

    // The rank for a user's kill and loss totals, computed in f32; Cadet when no rule holds.
    static Rank from_totals(std::uint32_t kills, std::uint32_t losses);
    // The title text, e.g. "Lt." or "Vice Admiral".
    std::string title() const;
    // 0 (Cadet) to 10 (FleetAdmiral).
    constexpr std::uint8_t index() const { return value; }

    constexpr auto operator<=>(const Rank&) const = default;
};

}  // namespace model::rank
