#pragma once
// GLSL 330 core sources of the GL backend (not API).

namespace engine::detail::shaders {

// The mode travels as a float attribute, and int() truncates, so 0.5 is added first: a value that
// arrives as 0.9999 still becomes 1, not 0. GLSL requires integer varyings to be flat, so v_mode
// comes from one provoking vertex and the vertices of a primitive should agree on it. Attribute
// locations are fixed here and the vertex layout set up on the CPU side has to use the same
// numbers.
inline constexpr const char* kWorldVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
uniform mat4 u_view_proj;
out vec2 v_uv;
out vec4 v_color;
flat out int v_mode;
void main() {
  gl_Position = u_view_proj * vec4(a_pos, 1.0);
  v_uv = a_uv;
  v_color = a_color;
  v_mode = int(a_mode + 0.5);
}
)";

// Mode 1 treats the texture as single-channel coverage: red 0.25 scales all four components of
// v_color by 0.25, alpha included, so the result is premultiplied if v_color is. Every other mode
// value falls through to the plain texture product.
inline constexpr const char* kWorldFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
flat in int v_mode;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
  vec4 t = texture(u_tex, v_uv);
  o_color = v_mode == 1 ? v_color * t.r : v_color * t;
}
)";

// The box parameters are repeated on each vertex and passed flat, so all vertices of one element
// need equal values; otherwise its triangles would draw different boxes. Only uv, colour, local
// position and pixel position are interpolated. v_pixel is a_pos before projection, so a_clip must
// be in the same units as a_pos, while a_local is measured from the box centre. The 13 attributes
// fit within the 16 that GL 3.3 guarantees.
inline constexpr const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
layout(location = 4) in vec2 a_local;
layout(location = 5) in vec2 a_half;
layout(location = 6) in vec4 a_radii;
layout(location = 7) in vec4 a_borders;
layout(location = 8) in vec4 a_bl;
layout(location = 9) in vec4 a_br;
layout(location = 10) in vec4 a_bt;
layout(location = 11) in vec4 a_bb;
layout(location = 12) in vec4 a_clip;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec2 v_pixel;
flat out int v_mode;
flat out vec2 v_half;
flat out vec4 v_radii;
flat out vec4 v_borders;
flat out vec4 v_bl;
flat out vec4 v_br;
flat out vec4 v_bt;
flat out vec4 v_bb;
flat out vec4 v_clip;
void main() {
  gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
  v_uv = a_uv; v_color = a_color; v_local = a_local; v_pixel = a_pos;
  v_mode = int(a_mode + 0.5); v_half = a_half; v_radii = a_radii; v_borders = a_borders;
  v_bl = a_bl; v_br = a_br; v_bt = a_bt; v_bb = a_bb; v_clip = a_clip;
}
)";

// Clipping is half-open: min edges are kept and max edges dropped, so abutting clip rectangles
// never share a pixel. With half size (50, 20), left border 4, right 2 and no others, the inner
// box has centre (1, 0) and half size (47, 20), spanning x -46 to 48. At local (-48, 0) d_out is
// -2 and d_in is 2, so only border shows; left scores (49 - 47) / 4 = 0.5 and wins. Zero-width
// sides score 0, and ties keep the earlier side. Without borders d_in equals d_out, leaving border
// weight 0. Edges fade over one local unit.
inline constexpr const char* kUiFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec2 v_pixel;
flat in int v_mode;
flat in vec2 v_half;
flat in vec4 v_radii;
flat in vec4 v_borders;
flat in vec4 v_bl;
flat in vec4 v_br;
flat in vec4 v_bt;
flat in vec4 v_bb;
flat in vec4 v_clip;
uniform sampler2D u_tex;
out vec4 o_color;
// Signed distance to a box of half size b with per-corner radii (tl, tr, br, bl; y down).
float sd_box(vec2 p, vec2 b, vec4 r) {
  float rad = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
  rad = min(rad, min(b.x, b.y));
  vec2 q = abs(p) - b + rad;
  return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - rad;
}
void main() {
  if (v_pixel.x < v_clip.x || v_pixel.y < v_clip.y || v_pixel.x >= v_clip.z || v_pixel.y >= v_clip.w) discard;
  if (v_mode == 0) { o_color = v_color * texture(u_tex, v_uv); return; }
  if (v_mode == 1) { o_color = v_color * texture(u_tex, v_uv).r; return; }
  // Rounded rectangle with per-side borders.
  float l = v_borders.x, r = v_borders.y, t = v_borders.z, b = v_borders.w;
  float d_out = sd_box(v_local, v_half, v_radii);
  vec2 inner_center = vec2((l - r) * 0.5, (t - b) * 0.5);
  vec2 inner_half = max(v_half - vec2((l + r) * 0.5, (t + b) * 0.5), vec2(0.0));
  vec4 inner_radii = max(v_radii - vec4(max(l, t), max(r, t), max(r, b), max(l, b)), vec4(0.0));
  float d_in = (l + r + t + b) > 0.0 ? sd_box(v_local - inner_center, inner_half, inner_radii) : d_out;
  float a_out = clamp(0.5 - d_out, 0.0, 1.0);
  float a_in = clamp(0.5 - d_in, 0.0, 1.0);
  if (inner_half.x <= 0.0 || inner_half.y <= 0.0) a_in = 0.0;
  // Which side's colour a border fragment takes: the side it lies furthest beyond, relative to width.
  vec2 p = v_local - inner_center;
  vec4 beyond = vec4((-p.x - inner_half.x) / max(l, 1e-4), (p.x - inner_half.x) / max(r, 1e-4),
                     (-p.y - inner_half.y) / max(t, 1e-4), (p.y - inner_half.y) / max(b, 1e-4));
  beyond *= vec4(l > 0.0, r > 0.0, t > 0.0, b > 0.0);
  vec4 border = v_bl;
  float best = beyond.x;
  if (beyond.y > best) { best = beyond.y; border = v_br; }
  if (beyond.z > best) { best = beyond.z; border = v_bt; }
  if (beyond.w > best) { best = beyond.w; border = v_bb; }
  o_color = v_color * a_in + border * max(a_out - a_in, 0.0);
}
)";

// Fullscreen triangle without attributes; `u_flip` mirrors v.
inline constexpr const char* kFullscreenVs = R"(#version 330 core
uniform int u_flip;
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  if (u_flip == 1) v_uv.y = 1.0 - v_uv.y;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Copies a texture; u_encode writes sRGB-encoded values (for a non-sRGB default framebuffer).
inline constexpr const char* kCopyFs = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
uniform int u_encode;
out vec4 o_color;
vec3 encode(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
  vec4 c = texture(u_tex, v_uv);
  o_color = u_encode == 1 ? vec4(encode(c.rgb), 1.0) : c;
}
)";

// Resolves a multisampled texture: the mean of a texel's samples, for the pixel at the same
// place in the viewport (u_origin is the viewport's lower-left corner in the framebuffer).
inline constexpr const char* kResolveFs = R"(#version 330 core
uniform sampler2DMS u_ms;
uniform int u_samples;
uniform ivec2 u_origin;
out vec4 o_color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy) - u_origin;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < u_samples; ++i) sum += texelFetch(u_ms, p, i);
  o_color = sum / float(u_samples);
}
)";

// Bloom downsample: 13-tap filter; the first pass also applies the soft threshold.
inline constexpr const char* kBloomDownFs = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
uniform vec2 u_texel;
uniform int u_prefilter;
uniform vec4 u_threshold;  // threshold, knee, 2 * knee, 0.25 / knee
out vec4 o_color;
vec3 tap(vec2 o) { return texture(u_tex, v_uv + o * u_texel).rgb; }
vec3 soft_threshold(vec3 c) {
  float br = max(c.r, max(c.g, c.b));
  float soft = clamp(br - u_threshold.x + u_threshold.y, 0.0, u_threshold.z);
  soft = soft * soft * u_threshold.w;
  float contrib = max(soft, br - u_threshold.x) / max(br, 1e-5);
  return c * max(contrib, 0.0);
}
void main() {
  vec3 a = tap(vec2(-2, 2)), b = tap(vec2(0, 2)), c = tap(vec2(2, 2));
  vec3 d = tap(vec2(-2, 0)), e = tap(vec2(0, 0)), f = tap(vec2(2, 0));
  vec3 g = tap(vec2(-2, -2)), h = tap(vec2(0, -2)), i = tap(vec2(2, -2));
  vec3 j = tap(vec2(-1, 1)), k = tap(vec2(1, 1)), l = tap(vec2(-1, -1)), m = tap(vec2(1, -1));
  vec3 s = e * 0.125 + (a + c + g + i) * 0.03125 + (b + d + f + h) * 0.0625 + (j + k + l + m) * 0.125;
  if (u_prefilter == 1 && u_threshold.x > 0.0) s = soft_threshold(s);
  o_color = vec4(max(s, vec3(0.0)), 1.0);
}
)";

// Bloom upsample: 3x3 tent filter.
inline constexpr const char* kBloomUpFs = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
uniform vec2 u_texel;
out vec4 o_color;
vec3 tap(vec2 o) { return texture(u_tex, v_uv + o * u_texel).rgb; }
void main() {
  vec3 s = tap(vec2(0, 0)) * 4.0 + (tap(vec2(-1, 0)) + tap(vec2(1, 0)) + tap(vec2(0, -1)) + tap(vec2(0, 1))) * 2.0 +
           tap(vec2(-1, -1)) + tap(vec2(1, -1)) + tap(vec2(-1, 1)) + tap(vec2(1, 1));
  o_color = vec4(s / 16.0, 1.0);
}
)";

// HDR resolve: adds bloom, tone maps, writes premultiplied linear colour.
inline constexpr const char* kTonemapFs = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_scene;
uniform sampler2D u_bloom;
uniform int u_has_bloom;
uniform int u_energy_conserving;
uniform float u_bloom_weight;
uniform int u_operator;  // Tonemapping enum
out vec4 o_color;
float lum(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
vec3 tonemap(vec3 c) {
  if (u_operator == 1) return c / (1.0 + c);
  if (u_operator == 2) { float l = lum(c); return l > 0.0 ? c * ((l / (1.0 + l)) / l) : c; }
  if (u_operator == 3) return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
  if (u_operator == 4) {
    float l = lum(c);
    if (l <= 0.0) return vec3(0.0);
    float lt = l / (1.0 + l);
    vec3 hue = c * (lt / l);
    float over = max(max(hue.r, max(hue.g, hue.b)) - 1.0, 0.0);
    return clamp(mix(hue, vec3(lt), clamp(smoothstep(0.55, 1.0, lt) + over, 0.0, 1.0)), 0.0, 1.0);
  }
  return c;
}
void main() {
  vec4 s = texture(u_scene, v_uv);
  vec3 c = s.rgb;
  if (u_has_bloom == 1) {
    vec3 b = texture(u_bloom, v_uv).rgb;
    c = u_energy_conserving == 1 ? mix(c, b, u_bloom_weight) : c + b * u_bloom_weight;
  }
  o_color = vec4(max(tonemap(max(c, vec3(0.0))), vec3(0.0)), clamp(s.a, 0.0, 1.0));
}
)";

}  // namespace engine::detail::shaders
