#pragma once
// Angle constants and helpers of the movement rules, all in f32.

namespace calc::angle {

inline constexpr float DEG_TO_RAD = 0.017453292f;
inline constexpr float RAD_TO_DEG = 57.29578f;
inline constexpr float FULL_TURN = 6.2831855f;
inline constexpr float QUARTER_TURN = 1.5707964f;

// fmod(fmod(x, FULL_TURN) + FULL_TURN, FULL_TURN): any angle in radians into [0, FULL_TURN).
float norm(float radians);

// radians × RAD_TO_DEG for an angle in [0, FULL_TURN), with a product that rounds up to 360
// given as 0 so that headings stay in [0, 360).
float heading_degrees(float radians);

}  // namespace calc::angle
