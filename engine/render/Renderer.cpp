#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The build is for plain x86-64; the eight-pixel path is compiled for AVX2
// alone and taken only where the processor has it.
#define ICETRUCK_AVX2 1
#define ICETRUCK_TARGET_AVX2 __attribute__((target("avx2")))
#endif

#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/Pixels.h"
#include "engine/sched/Director.h"

namespace engine {

// The director hands out the process's one renderer.
Renderer* Director::getRenderer() const {
    static Renderer renderer;
    return &renderer;
}

namespace {

// Double precision for the maps between texels and pixels: a canvas is
// small, but composed transforms of deep trees lose bits in float.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Affine operator*(const Affine& in) const {
        return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
                b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
    }
    double det() const { return a * d - b * c; }
    Affine inverse() const {
        const double k = 1.0 / det();
        return {d * k, -b * k, -c * k, a * k, (c * ty - d * tx) * k, (b * tx - a * ty) * k};
    }
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
};

Affine fromTransform(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

// Texel (u, v), v down, -> quad space, y up.
Affine texelToQuad(const TextureQuad& q) {
    const double w = q.rect.size.width, h = q.rect.size.height;
    Affine m;
    m.a = q.flipX ? -1 : 1;
    m.tx = q.flipX ? q.rect.origin.x + w : -q.rect.origin.x;
    m.d = q.flipY ? 1 : -1;
    m.ty = q.flipY ? -q.rect.origin.y : q.rect.origin.y + h;
    return m;
}

bool insidePolygon(const std::vector<Vec2>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// --- packed ARGB32 arithmetic: two channels per 32-bit lane pair ---------------

constexpr uint32_t kRB = 0x00ff00ffu;

// p * f / 255 per channel, rounded, f in 0..255.
inline uint32_t scale255(uint32_t p, uint32_t f) {
    uint32_t rb = (p & kRB) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & kRB)) >> 8) & kRB;
    uint32_t ag = ((p >> 8) & kRB) * f + 0x00800080u;
    ag = (ag + ((ag >> 8) & kRB)) & ~kRB;
    return rb | ag;
}

// Per-channel sum, clamped at 255.
inline uint32_t addSaturated(uint32_t x, uint32_t y) {
    uint32_t rb = (x & kRB) + (y & kRB);
    rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
    uint32_t ag = ((x >> 8) & kRB) + ((y >> 8) & kRB);
    ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
    return (rb & kRB) | ((ag & kRB) << 8);
}

// a + (b - a) * w / 256 per channel, w in 0..255.
inline uint32_t lerp256(uint32_t x, uint32_t y, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((x & kRB) * iw + (y & kRB) * w) >> 8) & kRB;
    const uint32_t ag = (((x >> 8) & kRB) * iw + ((y >> 8) & kRB) * w) & ~kRB;
    return rb | ag;
}

// --- sampling ------------------------------------------------------------------

// Texel coordinates in 32.32 fixed point, texel centres at half-integers.
constexpr double kOne = 4294967296.0;
constexpr int64_t kHalf = int64_t{1} << 31;

struct Source {
    const uint32_t* pixels;
    int stride;  // in pixels
    int maxX, maxY;
};

// Clamp-to-edge bilinear.
inline uint32_t sampleBilinear(const Source& s, int64_t u, int64_t v) {
    const int64_t fu = u - kHalf, fv = v - kHalf;
    const int x = static_cast<int>(fu >> 32), y = static_cast<int>(fv >> 32);
    const uint32_t wx = static_cast<uint32_t>(fu >> 24) & 0xff, wy = static_cast<uint32_t>(fv >> 24) & 0xff;
    const int x0 = std::clamp(x, 0, s.maxX), x1 = std::clamp(x + 1, 0, s.maxX);
    const int y0 = std::clamp(y, 0, s.maxY), y1 = std::clamp(y + 1, 0, s.maxY);
    const uint32_t* r0 = s.pixels + static_cast<ptrdiff_t>(y0) * s.stride;
    const uint32_t* r1 = s.pixels + static_cast<ptrdiff_t>(y1) * s.stride;
    return lerp256(lerp256(r0[x0], r1[x0], wy), lerp256(r0[x1], r1[x1], wy), wx);
}

inline uint32_t sampleNearest(const Source& s, int64_t u, int64_t v) {
    const int x = std::clamp(static_cast<int>(u >> 32), 0, s.maxX);
    const int y = std::clamp(static_cast<int>(v >> 32), 0, s.maxY);
    return s.pixels[static_cast<ptrdiff_t>(y) * s.stride + x];
}

// --- blends --------------------------------------------------------------------

struct Over {  // ONE, ONE_MINUS_SRC_ALPHA
    static constexpr bool kReadsSource = true;
    void operator()(uint32_t& d, uint32_t s) const {
        const uint32_t sa = s >> 24;
        if (sa == 255)
            d = s;
        else if (sa != 0 || s != 0)
            d = addSaturated(s, scale255(d, 255 - sa));
    }
};

struct Add {  // ONE, ONE
    static constexpr bool kReadsSource = true;
    void operator()(uint32_t& d, uint32_t s) const { d = addSaturated(s, d); }
};

struct EraseBySourceAlpha {  // ZERO, ONE_MINUS_SRC_ALPHA
    static constexpr bool kReadsSource = true;
    void operator()(uint32_t& d, uint32_t s) const { d = scale255(d, 255 - (s >> 24)); }
};

struct EraseByDestinationAlpha {  // ZERO, ONE_MINUS_DST_ALPHA
    static constexpr bool kReadsSource = false;
    void operator()(uint32_t& d, uint32_t) const { d = scale255(d, 255 - (d >> 24)); }
};

constexpr float kInv255 = 1.f / 255.f;

// One GL blend factor for one channel: `s` and `d` are that channel of
// source and destination (alpha for alpha), `sa` and `da` the alphas.
inline float factor(uint32_t f, float s, float sa, float d, float da) {
    switch (f) {
        case BlendFunc::ZERO:
            return 0.f;
        case BlendFunc::ONE:
            return 1.f;
        case BlendFunc::SRC_COLOR:
            return s;
        case BlendFunc::ONE_MINUS_SRC_COLOR:
            return 1.f - s;
        case BlendFunc::SRC_ALPHA:
            return sa;
        case BlendFunc::ONE_MINUS_SRC_ALPHA:
            return 1.f - sa;
        case BlendFunc::DST_ALPHA:
            return da;
        case BlendFunc::ONE_MINUS_DST_ALPHA:
            return 1.f - da;
        case BlendFunc::DST_COLOR:
            return d;
        case BlendFunc::ONE_MINUS_DST_COLOR:
            return 1.f - d;
        default:
            return 0.f;
    }
}

inline uint32_t channelOf(uint32_t p, int shift) { return (p >> shift) & 0xff; }

struct AnyFactors {  // every other pair, in float, clamped as a fixed-point framebuffer does
    uint32_t sf, df;
    static constexpr bool kReadsSource = true;
    void operator()(uint32_t& d, uint32_t s) const {
        const float sa = channelOf(s, 24) * kInv255, da = channelOf(d, 24) * kInv255;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const float sc = channelOf(s, shift) * kInv255, dc = channelOf(d, shift) * kInv255;
            const float v = sc * factor(sf, sc, sa, dc, da) + dc * factor(df, sc, sa, dc, da);
            out |= static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f) << shift;
        }
        d = out;
    }
};

// --- the quad ------------------------------------------------------------------

struct QuadJob {
    uint32_t* pixels;
    int stride;          // in pixels
    int x0, x1, y0, y1;  // device pixel box, half-open
    Affine deviceToTexel;
    double u0, v0, u1, v1;  // the quad's texel rectangle
    const std::vector<Vec2>* clip;
    Affine texelToQuad;
    Source source;
    uint32_t modulate[4];  // 0..256 multipliers of b, g, r, a
    bool modulates;
};

// Narrows [lo, hi) to the integers i with from <= start + step * i < to.
void narrow(double start, double step, double from, double to, int& lo, int& hi) {
    static constexpr double kLimit = 1e9;
    auto clampInt = [](double x) { return static_cast<int>(std::clamp(x, -kLimit, kLimit)); };
    if (step == 0.0) {
        if (!(start >= from && start < to)) hi = lo;
        return;
    }
    double first = (from - start) / step, last = (to - start) / step;
    if (step > 0) {
        lo = std::max(lo, clampInt(std::ceil(first)));
        hi = std::min(hi, clampInt(std::ceil(last)));
    } else {
        hi = std::min(hi, clampInt(std::floor(first)) + 1);
        lo = std::max(lo, clampInt(std::floor(last)) + 1);
    }
}

inline uint32_t modulated(uint32_t p, const uint32_t m[4]) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= (((p >> (8 * i)) & 0xff) * m[i] >> 8) << (8 * i);
    return out;
}

#if defined(__SSE2__)
// Two pixels in 16-bit lanes, b, g, r, a each.
inline __m128i broadcastAlpha(__m128i p) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xff), 0xff); }

// dst * (255 - alpha) / 255, rounded as scale255 rounds.
inline __m128i keep(__m128i dst, __m128i alpha) {
    __m128i kept =
        _mm_add_epi16(_mm_mullo_epi16(dst, _mm_sub_epi16(_mm_set1_epi16(255), alpha)), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(kept, _mm_srli_epi16(kept, 8)), 8);
}

#if defined(ICETRUCK_AVX2)
ICETRUCK_TARGET_AVX2 inline __m256i broadcastAlpha(__m256i p) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xff), 0xff);
}

ICETRUCK_TARGET_AVX2 inline __m256i keep(__m256i dst, __m256i alpha) {
    __m256i kept = _mm256_add_epi16(_mm256_mullo_epi16(dst, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)),
                                    _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(kept, _mm256_srli_epi16(kept, 8)), 8);
}
#endif

// The blends with a wide path, two pixels of source and destination at a
// time (eight with AVX2); the saturating pack that stores the result clamps
// sums at 255, as addSaturated does.
// `kClearStaysClear`: a clear destination pixel stays clear whatever the
// source, so it is not sampled (an eraser going over what it erased).
struct WideOver {
    static constexpr bool kClearStaysClear = false;
    static __m128i combine(__m128i src, __m128i dst) {
        return _mm_add_epi16(src, keep(dst, broadcastAlpha(src)));
    }
#if defined(ICETRUCK_AVX2)
    ICETRUCK_TARGET_AVX2 static __m256i combine(__m256i src, __m256i dst) {
        return _mm256_add_epi16(src, keep(dst, broadcastAlpha(src)));
    }
#endif
};
struct WideAdd {
    static constexpr bool kClearStaysClear = false;
    static __m128i combine(__m128i src, __m128i dst) { return _mm_add_epi16(src, dst); }
#if defined(ICETRUCK_AVX2)
    ICETRUCK_TARGET_AVX2 static __m256i combine(__m256i src, __m256i dst) {
        return _mm256_add_epi16(src, dst);
    }
#endif
};
struct WideEraseBySourceAlpha {
    static constexpr bool kClearStaysClear = true;
    static __m128i combine(__m128i src, __m128i dst) { return keep(dst, broadcastAlpha(src)); }
#if defined(ICETRUCK_AVX2)
    ICETRUCK_TARGET_AVX2 static __m256i combine(__m256i src, __m256i dst) {
        return keep(dst, broadcastAlpha(src));
    }
#endif
};

template <class Blend>
struct WideOf {
    using type = void;
};
template <>
struct WideOf<Over> {
    using type = WideOver;
};
template <>
struct WideOf<Add> {
    using type = WideAdd;
};
template <>
struct WideOf<EraseBySourceAlpha> {
    using type = WideEraseBySourceAlpha;
};

inline __m128i modulationOf(const uint32_t m[4]) {
    return _mm_set_epi16(static_cast<short>(m[3]), static_cast<short>(m[2]), static_cast<short>(m[1]),
                         static_cast<short>(m[0]), static_cast<short>(m[3]), static_cast<short>(m[2]),
                         static_cast<short>(m[1]), static_cast<short>(m[0]));
}

// The hot path of a frame: bilinear samples blended two pixels at a time in
// 16-bit lanes. Same arithmetic as the scalar path (vertical then horizontal
// interpolation, truncated; the modulation truncated; the blend as its
// scalar form rounds), so both give the same bytes.
template <class Wide>
void bilinearPairs(uint32_t* row, int& px, int hi, int64_t& u, int64_t& v, int64_t du, int64_t dv,
                   const Source& s, const uint32_t m[4], bool modulates) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i w256 = _mm_set1_epi16(256);
    const __m128i mod = modulationOf(m);
    for (; px + 1 < hi; px += 2) {
        if constexpr (Wide::kClearStaysClear) {
            uint64_t pair;
            std::memcpy(&pair, row + px, sizeof pair);
            if (pair == 0) {
                u += 2 * du;
                v += 2 * dv;
                continue;
            }
        }
        // Per pixel k: its top texel pair and its bottom pair. Inside the
        // texture each pair is one load; at its edges the clamped texels are
        // put together in registers (a vector load of values just stored one
        // by one would stall on store forwarding).
        __m128i top[2], bottom[2];
        int wx[2], wy[2];
        for (int k = 0; k < 2; ++k) {
            const int64_t fu = u - kHalf, fv = v - kHalf;
            const int x = static_cast<int>(fu >> 32), y = static_cast<int>(fv >> 32);
            wx[k] = static_cast<int>(fu >> 24) & 0xff;
            wy[k] = static_cast<int>(fv >> 24) & 0xff;
            if (static_cast<unsigned>(x) < static_cast<unsigned>(s.maxX) &&
                static_cast<unsigned>(y) < static_cast<unsigned>(s.maxY)) {
                const uint32_t* r0 = s.pixels + static_cast<ptrdiff_t>(y) * s.stride + x;
                top[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0));
                bottom[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + s.stride));
            } else {
                const int x0 = std::clamp(x, 0, s.maxX), x1 = std::clamp(x + 1, 0, s.maxX);
                const int y0 = std::clamp(y, 0, s.maxY), y1 = std::clamp(y + 1, 0, s.maxY);
                const uint32_t* r0 = s.pixels + static_cast<ptrdiff_t>(y0) * s.stride;
                const uint32_t* r1 = s.pixels + static_cast<ptrdiff_t>(y1) * s.stride;
                top[k] = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r0[x0])),
                                            _mm_cvtsi32_si128(static_cast<int>(r0[x1])));
                bottom[k] = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r1[x0])),
                                               _mm_cvtsi32_si128(static_cast<int>(r1[x1])));
            }
            u += du;
            v += dv;
        }
        const __m128i t = _mm_unpacklo_epi64(top[0], top[1]);
        const __m128i b = _mm_unpacklo_epi64(bottom[0], bottom[1]);
        // Clear texels all round (the margins of most pictures) leave both
        // pixels as they are, whichever the blend.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(t, b), zero)) == 0xffff) continue;
        // Vertical: per pixel k, lanes [left column, right column].
        const __m128i wy0 = _mm_set1_epi16(static_cast<short>(wy[0])),
                      wy1 = _mm_set1_epi16(static_cast<short>(wy[1]));
        const __m128i v0 = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), _mm_sub_epi16(w256, wy0)),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wy0)),
            8);
        const __m128i v1 = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), _mm_sub_epi16(w256, wy1)),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wy1)),
            8);
        // Horizontal: lanes [pixel 0, pixel 1].
        const __m128i left = _mm_unpacklo_epi64(v0, v1), right = _mm_unpackhi_epi64(v0, v1);
        const __m128i wxv = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(wx[0])),
                                               _mm_set1_epi16(static_cast<short>(wx[1])));
        __m128i src = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(w256, wxv)), _mm_mullo_epi16(right, wxv)), 8);
        if (modulates) src = _mm_srli_epi16(_mm_mullo_epi16(src, mod), 8);
        const __m128i dst =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + px)), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + px),
                         _mm_packus_epi16(Wide::combine(src, dst), zero));
    }
}

#if defined(ICETRUCK_AVX2)
bool avx2Allowed = true;

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && avx2Allowed;
}

// a + (b - a) * w / 256 in 16-bit lanes, truncated, as lerp256.
ICETRUCK_TARGET_AVX2 inline __m256i lerp16(__m256i a, __m256i b, __m256i w) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), w)),
                         _mm256_mullo_epi16(b, w)),
        8);
}

// Per-pixel 8-bit weights, both 16-bit halves of each pixel's 32-bit lane,
// moved to the lanes of that pixel's channels: `order` names the pixel of
// each pair of 16-bit lanes.
ICETRUCK_TARGET_AVX2 inline __m256i spread(__m256i weights, __m256i order) {
    return _mm256_permutevar8x32_epi32(weights, order);
}

ICETRUCK_TARGET_AVX2 inline __m256i clampTo(__m256i i, __m256i max) {
    return _mm256_max_epi32(_mm256_min_epi32(i, max), _mm256_setzero_si256());
}

// Of eight pixels' 32.32 coordinates less a half (pixels 0-3 in `first`,
// 4-7 in `second`): the whole parts, and the 8-bit fractions in both 16-bit
// halves of each lane.
ICETRUCK_TARGET_AVX2 inline void wholeAndFraction(__m256i first, __m256i second, __m256i& whole,
                                                  __m256i& fraction) {
    const __m256i split = _mm256_setr_epi32(1, 3, 5, 7, 0, 2, 4, 6);  // high halves first
    const __m256i a = _mm256_permutevar8x32_epi32(first, split),
                  b = _mm256_permutevar8x32_epi32(second, split);
    whole = _mm256_permute2x128_si256(a, b, 0x20);
    const __m256i f = _mm256_srli_epi32(_mm256_permute2x128_si256(a, b, 0x31), 24);
    fraction = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
}

// 32-bit lane k of v.
template <int k>
ICETRUCK_TARGET_AVX2 inline int lane(__m256i v) {
    return _mm_extract_epi32(k < 4 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1), k & 3);
}

// The texel pairs of `texels` at the indices of pixels a, b | c, d of `at`.
template <int a, int b, int c, int d>
ICETRUCK_TARGET_AVX2 inline __m256i pairsOf(const uint32_t* texels, __m256i at) {
    auto pair = [texels](int i) {
        int64_t p;
        std::memcpy(&p, texels + i, sizeof p);
        return p;
    };
    return _mm256_setr_epi64x(pair(lane<a>(at)), pair(lane<b>(at)), pair(lane<c>(at)), pair(lane<d>(at)));
}

// Four pixels' coordinates less a half, from pixel `first` of a run on.
ICETRUCK_TARGET_AVX2 inline __m256i lanesOf(int64_t start, int64_t step, int first) {
    return _mm256_setr_epi64x(start + first * step - kHalf, start + (first + 1) * step - kHalf,
                              start + (first + 2) * step - kHalf, start + (first + 3) * step - kHalf);
}

// The modulated bilinear samples of one set of four pixels (see below), from
// its top and bottom texel pairs: vertical, then horizontal.
ICETRUCK_TARGET_AVX2 inline __m256i sampleSet(__m256i t, __m256i b, __m256i wx, __m256i wy, __m256i first,
                                              __m256i second, __m256i order, __m256i mod, bool modulates) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i vFirst = lerp16(_mm256_unpacklo_epi8(t, z), _mm256_unpacklo_epi8(b, z), spread(wy, first));
    const __m256i vSecond =
        lerp16(_mm256_unpackhi_epi8(t, z), _mm256_unpackhi_epi8(b, z), spread(wy, second));
    const __m256i src = lerp16(_mm256_unpacklo_epi64(vFirst, vSecond), _mm256_unpackhi_epi64(vFirst, vSecond),
                               spread(wx, order));
    return modulates ? _mm256_srli_epi16(_mm256_mullo_epi16(src, mod), 8) : src;
}

// bilinearPairs eight pixels at a time, the whole run: the texel coordinates
// advance together in 64-bit lanes; away from the texture's edges each pixel
// reads two adjacent texel pairs, at its edges the texels are clamped in
// registers and gathered; the same truncated arithmetic follows, so the
// bytes are those of the scalar path. The last one to seven pixels take the
// same path through masked loads and stores (the texels of the lanes past
// the run are read, clamped, and thrown away).
//
// The eight are worked on as two sets, in the order of the 128-bit halves
// the unpacking instructions keep: A = pixels 0, 1 | 4, 5 and B = 2, 3 | 6, 7,
// so that the final pack puts all eight back in order.
template <class Wide>
ICETRUCK_TARGET_AVX2 void bilinearEights(uint32_t* row, int& px, int hi, int64_t& u, int64_t& v, int64_t du,
                                         int64_t dv, const Source& s, const uint32_t m[4], bool modulates) {
    const int count = hi - px;
    if (count <= 0) return;
    __m256i fu0 = lanesOf(u, du, 0), fu4 = lanesOf(u, du, 4), fv0 = lanesOf(v, dv, 0),
            fv4 = lanesOf(v, dv, 4);
    const __m256i du8 = _mm256_set1_epi64x(8 * du), dv8 = _mm256_set1_epi64x(8 * dv);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i maxX = _mm256_set1_epi32(s.maxX), maxY = _mm256_set1_epi32(s.maxY);
    const __m256i stride = _mm256_set1_epi32(s.stride);
    // Widened, each gathered set holds its first pixel of each half in the
    // low unpack and its second in the high one.
    const __m256i firstOfA = _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4);
    const __m256i secondOfA = _mm256_setr_epi32(1, 1, 1, 1, 5, 5, 5, 5);
    const __m256i firstOfB = _mm256_setr_epi32(2, 2, 2, 2, 6, 6, 6, 6);
    const __m256i secondOfB = _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7);
    const __m256i orderOfA = _mm256_setr_epi32(0, 0, 1, 1, 4, 4, 5, 5);
    const __m256i orderOfB = _mm256_setr_epi32(2, 2, 3, 3, 6, 6, 7, 7);
    const __m256i mod = _mm256_broadcastsi128_si256(modulationOf(m));
    const __m256i z = _mm256_setzero_si256();
    const int* texels = reinterpret_cast<const int*>(s.pixels);
    uint32_t* out = row + px;
    for (int done = 0; done < count; done += 8, out += 8, fu0 = _mm256_add_epi64(fu0, du8),
             fu4 = _mm256_add_epi64(fu4, du8), fv0 = _mm256_add_epi64(fv0, dv8),
             fv4 = _mm256_add_epi64(fv4, dv8)) {
        const bool whole = count - done >= 8;
        const __m256i inRun = whole ? _mm256_set1_epi32(-1)
                                    : _mm256_cmpgt_epi32(_mm256_set1_epi32(count - done),
                                                         _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i dst = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out))
                                  : _mm256_maskload_epi32(reinterpret_cast<const int*>(out), inRun);
        if constexpr (Wide::kClearStaysClear) {
            if (_mm256_testz_si256(dst, dst)) continue;
        }
        __m256i x, wx, y, wy;
        wholeAndFraction(fu0, fu4, x, wx);
        wholeAndFraction(fv0, fv4, y, wy);
        __m256i tA, tB, bA, bB;
        const __m256i inside =
            _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi32(z, x), _mm256_cmpgt_epi32(z, y)),
                                _mm256_and_si256(_mm256_cmpgt_epi32(maxX, x), _mm256_cmpgt_epi32(maxY, y)));
        if (_mm256_movemask_epi8(inside) == -1) {
            // Plain loads of the pairs: gathers are several times slower on
            // some processors.
            const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y, stride), x);
            const uint32_t* below = s.pixels + s.stride;
            tA = pairsOf<0, 1, 4, 5>(s.pixels, at);
            tB = pairsOf<2, 3, 6, 7>(s.pixels, at);
            bA = pairsOf<0, 1, 4, 5>(below, at);
            bB = pairsOf<2, 3, 6, 7>(below, at);
        } else {
            const __m256i x0 = clampTo(x, maxX), x1 = clampTo(_mm256_add_epi32(x, one), maxX);
            const __m256i top = _mm256_mullo_epi32(clampTo(y, maxY), stride);
            const __m256i bottom = _mm256_mullo_epi32(clampTo(_mm256_add_epi32(y, one), maxY), stride);
            // Texel indices [left, right] per pixel, sets A and B.
            const __m256i tl = _mm256_add_epi32(top, x0), tr = _mm256_add_epi32(top, x1);
            const __m256i bl = _mm256_add_epi32(bottom, x0), br = _mm256_add_epi32(bottom, x1);
            tA = _mm256_i32gather_epi32(texels, _mm256_unpacklo_epi32(tl, tr), 4);
            tB = _mm256_i32gather_epi32(texels, _mm256_unpackhi_epi32(tl, tr), 4);
            bA = _mm256_i32gather_epi32(texels, _mm256_unpacklo_epi32(bl, br), 4);
            bB = _mm256_i32gather_epi32(texels, _mm256_unpackhi_epi32(bl, br), 4);
        }
        // Clear texels all round leave the pixels as they are.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(tA, tB), _mm256_or_si256(bA, bB));
        if (_mm256_testz_si256(any, any)) continue;
        const __m256i blendedA =
            Wide::combine(sampleSet(tA, bA, wx, wy, firstOfA, secondOfA, orderOfA, mod, modulates),
                          _mm256_unpacklo_epi8(dst, z));
        const __m256i blendedB =
            Wide::combine(sampleSet(tB, bB, wx, wy, firstOfB, secondOfB, orderOfB, mod, modulates),
                          _mm256_unpackhi_epi8(dst, z));
        const __m256i packed = _mm256_packus_epi16(blendedA, blendedB);
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), inRun, packed);
    }
    px = hi;
    u += du * count;
    v += dv * count;
}
#endif

// Pixel-aligned quads at scale 1 (most of a menu's buttons and panels) read
// one texel row straight along each pixel row: `n` texels blended four at a
// time, the tail by the scalar blend.
template <class Wide, class Blend>
void straightRunOf(uint32_t* dst, const uint32_t* src, int n, const uint32_t m[4], bool modulates,
                   Blend blend) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = modulationOf(m);
    auto wide = [&](__m128i s, __m128i d) {
        if (modulates) s = _mm_srli_epi16(_mm_mullo_epi16(s, mod), 8);
        return Wide::combine(s, d);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xffff) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = wide(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = wide(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) blend(dst[i], modulates ? modulated(src[i], m) : src[i]);
}

// The eraser that reads no source (ZERO, ONE_MINUS_DST_ALPHA) over a run.
void eraseByDestinationAlphaRun(uint32_t* dst, int n) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_packus_epi16(keep(lo, broadcastAlpha(lo)), keep(hi, broadcastAlpha(hi))));
    }
    EraseByDestinationAlpha blend;
    for (; i < n; ++i) blend(dst[i], 0);
}
#endif

// Whether a row of the quad reads texels x0.. (one per pixel, left to right)
// of one texel row, all inside the texture: then overRun can draw it.
[[maybe_unused]] bool straightRun(const QuadJob& job, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                                  int& x0, int& y) {
    if (dv != 0 || du != (int64_t{1} << 32) || job.clip) return false;
    x0 = static_cast<int>(u >> 32);
    y = static_cast<int>(v >> 32);
    return x0 >= 0 && y >= 0 && y <= job.source.maxY && x0 + n - 1 <= job.source.maxX;
}

template <bool Bilinear, class Blend>
void rasterise(const QuadJob& job, Blend blend) {
    const Affine& inv = job.deviceToTexel;
    const int64_t du = std::llround(inv.a * kOne), dv = std::llround(inv.b * kOne);
    for (int py = job.y0; py < job.y1; ++py) {
        // Texel coordinates of this row's pixel centres: start + step * px.
        const double cy = py + 0.5;
        const double uRow = inv.a * 0.5 + inv.c * cy + inv.tx, vRow = inv.b * 0.5 + inv.d * cy + inv.ty;
        int lo = job.x0, hi = job.x1;
        narrow(uRow, inv.a, job.u0, job.u1, lo, hi);
        narrow(vRow, inv.b, job.v0, job.v1, lo, hi);
        if (lo >= hi) continue;
        int64_t u = std::llround((uRow + inv.a * lo) * kOne), v = std::llround((vRow + inv.b * lo) * kOne);
        uint32_t* row = job.pixels + static_cast<ptrdiff_t>(py) * job.stride;
        int px = lo;
#if defined(__SSE2__)
        if (!job.clip) {
            using Wide = typename WideOf<Blend>::type;
            if constexpr (std::is_same_v<Blend, EraseByDestinationAlpha>) {
                eraseByDestinationAlphaRun(row + lo, hi - lo);
                continue;
            } else if constexpr (!std::is_void_v<Wide>) {
                int x0, y;
                if constexpr (Bilinear) {
#if defined(ICETRUCK_AVX2)
                    if (hasAvx2())
                        bilinearEights<Wide>(row, px, hi, u, v, du, dv, job.source, job.modulate,
                                             job.modulates);
#endif
                    bilinearPairs<Wide>(row, px, hi, u, v, du, dv, job.source, job.modulate, job.modulates);
                } else if (straightRun(job, u, v, du, dv, hi - lo, x0, y)) {
                    straightRunOf<Wide>(
                        row + lo, job.source.pixels + static_cast<ptrdiff_t>(y) * job.source.stride + x0,
                        hi - lo, job.modulate, job.modulates, blend);
                    continue;
                }
            }
        }
#endif
        for (; px < hi; ++px, u += du, v += dv) {
            if (job.clip) {
                double qx, qy;
                job.texelToQuad.apply(u / kOne, v / kOne, qx, qy);
                if (!insidePolygon(*job.clip, qx, qy)) continue;
            }
            uint32_t s = 0;
            if constexpr (Blend::kReadsSource) {
                s = Bilinear ? sampleBilinear(job.source, u, v) : sampleNearest(job.source, u, v);
                if (job.modulates) s = modulated(s, job.modulate);
            }
            blend(row[px], s);
        }
    }
}

template <class Blend>
void rasterise(const QuadJob& job, bool bilinear, Blend blend) {
    if (bilinear)
        rasterise<true>(job, blend);
    else
        rasterise<false>(job, blend);
}

void dispatch(const QuadJob& job, bool bilinear, const BlendFunc& blend) {
    using B = BlendFunc;
    if (blend == B::ALPHA_PREMULTIPLIED)
        rasterise(job, bilinear, Over{});
    else if (blend == BlendFunc{B::ONE, B::ONE})
        rasterise(job, bilinear, Add{});
    else if (blend == BlendFunc{B::ZERO, B::ONE_MINUS_SRC_ALPHA})
        rasterise(job, bilinear, EraseBySourceAlpha{});
    else if (blend == BlendFunc{B::ZERO, B::ONE_MINUS_DST_ALPHA})
        rasterise(job, bilinear, EraseByDestinationAlpha{});
    else
        rasterise(job, bilinear, AnyFactors{blend.src, blend.dst});
}

// A map that puts texel centres exactly on pixel centres (whole-pixel moves,
// flips and quarter turns at scale 1) samples texels as they are.
bool hitsTexelCentres(const Affine& inv, int x, int y) {
    auto unit = [](double k) { return k == 0.0 || k == 1.0 || k == -1.0; };
    if (!unit(inv.a) || !unit(inv.b) || !unit(inv.c) || !unit(inv.d) || std::fabs(inv.det()) != 1.0)
        return false;
    double u, v;
    inv.apply(x + 0.5, y + 0.5, u, v);
    return u - std::floor(u) == 0.5 && v - std::floor(v) == 0.5;
}

// With a fully transparent fragment only a destination factor that is not 1
// for a zero source can change a pixel.
bool zeroSourceChangesNothing(uint32_t dstFactor) {
    return dstFactor == BlendFunc::ONE || dstFactor == BlendFunc::ONE_MINUS_SRC_COLOR ||
           dstFactor == BlendFunc::ONE_MINUS_SRC_ALPHA;
}

// A private copy of a surface, for a texture drawn into its own canvas.
cairo_surface_t* copySurface(cairo_surface_t* s) {
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                       cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
}

}  // namespace

void Renderer::allowAvx2([[maybe_unused]] bool allowed) {
#if defined(ICETRUCK_AVX2)
    avx2Allowed = allowed;
#endif
}

void Renderer::pushTarget(Canvas* canvas) { targets_.push_back(canvas); }

void Renderer::popTarget(Canvas* canvas) {
    if (targets_.empty() || targets_.back() != canvas) {
        logWarning("Renderer: a drawing target was ended that is not the current one");
        return;
    }
    targets_.pop_back();
}

void Renderer::drawQuad(const TextureQuad& q) {
    Canvas* target = getTarget();
    if (!target || !target->valid() || !q.texture || !q.texture->getSurface() || q.rect.empty()) return;
    if (q.color.a <= 0.f && zeroSourceChangesNothing(q.blend.dst)) return;
    const Affine flip{1, 0, 0, -1, 0, static_cast<double>(target->height())};
    const Affine toQuad = texelToQuad(q);
    const Affine texelToDevice = flip * fromTransform(q.transform) * toQuad;
    const double det = texelToDevice.det();
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-12)) return;

    QuadJob job{};
    const double u0 = q.rect.origin.x, v0 = q.rect.origin.y;
    const double u1 = u0 + q.rect.size.width, v1 = v0 + q.rect.size.height;
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (auto [u, v] : {std::pair{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}}) {
        double x, y;
        texelToDevice.apply(u, v, x, y);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (!std::isfinite(minX + maxX + minY + maxY)) return;
    job.x0 = static_cast<int>(std::clamp(std::floor(minX), 0.0, static_cast<double>(target->width())));
    job.x1 = static_cast<int>(std::clamp(std::ceil(maxX), 0.0, static_cast<double>(target->width())));
    job.y0 = static_cast<int>(std::clamp(std::floor(minY), 0.0, static_cast<double>(target->height())));
    job.y1 = static_cast<int>(std::clamp(std::ceil(maxY), 0.0, static_cast<double>(target->height())));
    if (job.x0 >= job.x1 || job.y0 >= job.y1) return;

    job.deviceToTexel = texelToDevice.inverse();
    // More than 65536 texels per pixel: the quad is far below a pixel, and
    // the fixed-point steps would overflow.
    const Affine& inv = job.deviceToTexel;
    if (std::max({std::fabs(inv.a), std::fabs(inv.b), std::fabs(inv.c), std::fabs(inv.d)}) > 65536.0) return;

    cairo_surface_t* source = q.texture->getSurface();
    cairo_surface_t* ownCopy = source == target->surface() ? copySurface(source) : nullptr;
    if (ownCopy) source = ownCopy;
    cairo_surface_flush(source);
    job.source = {reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(source)),
                  cairo_image_surface_get_stride(source) / 4, cairo_image_surface_get_width(source) - 1,
                  cairo_image_surface_get_height(source) - 1};

    job.texelToQuad = toQuad;
    job.u0 = u0, job.v0 = v0, job.u1 = u1, job.v1 = v1;
    job.clip = q.clip && q.clip->size() >= 3 ? q.clip : nullptr;
    // The vertex colour, premultiplied: (r a, g a, b a, a), as 0..256.
    const float a = std::clamp(q.color.a, 0.f, 1.f);
    auto weight = [](float k) { return static_cast<uint32_t>(std::lround(std::clamp(k, 0.f, 1.f) * 256.f)); };
    job.modulate[0] = weight(q.color.b * a);
    job.modulate[1] = weight(q.color.g * a);
    job.modulate[2] = weight(q.color.r * a);
    job.modulate[3] = weight(a);
    job.modulates = std::any_of(job.modulate, job.modulate + 4, [](uint32_t m) { return m != 256; });
    const bool bilinear = q.texture->isAntiAlias() && !hitsTexelCentres(job.deviceToTexel, job.x0, job.y0);

    job.pixels = target->beginPixels();
    job.stride = target->strideInPixels();
    dispatch(job, bilinear, q.blend);
    target->endPixels();
    if (ownCopy) cairo_surface_destroy(ownCopy);
}

}  // namespace engine
