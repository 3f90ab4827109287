#include "engine/display/SoftwareBlend.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VH_SOFTBLEND_AVX2 1
#endif

namespace engine::softblend {

namespace {

// SDL's arithmetic, truncating divisions by 255 included. No branch: a
// clear source pixel leaves the destination as it is by the same sums.
template <bool Add>
inline Uint32 one(Uint32 s, Uint32 d, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    const Uint32 sa = ((s >> 24) * ma) / 255;
    Uint32 sr = (((s >> 16) & 0xFF) * mr) / 255, sg = (((s >> 8) & 0xFF) * mg) / 255, sb = ((s & 0xFF) * mb) / 255;
    sr = (sr * sa) / 255;
    sg = (sg * sa) / 255;
    sb = (sb * sa) / 255;
    Uint32 dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF, da = d >> 24;
    if (Add) {
        dr = std::min<Uint32>(dr + sr, 255);
        dg = std::min<Uint32>(dg + sg, 255);
        db = std::min<Uint32>(db + sb, 255);
    } else {
        const Uint32 k = 255 - sa;
        dr = sr + (k * dr) / 255;
        dg = sg + (k * dg) / 255;
        db = sb + (k * db) / 255;
        da = sa + (k * da) / 255;
    }
    return (da << 24) | (dr << 16) | (dg << 8) | db;
}

inline Uint32* dstRow(const Rows& b, int y) {
    return reinterpret_cast<Uint32*>(b.dst + size_t(y) * size_t(b.dstPitch));
}
inline const Uint32* srcRow(const Rows& b, int y) {
    return reinterpret_cast<const Uint32*>(b.src + (b.solid ? 0 : size_t(y) * size_t(b.srcPitch)));
}

template <bool Add>
void rowsOneByOne(const Rows& b) {
    for (int y = 0; y < b.h; ++y) {
        Uint32* __restrict d = dstRow(b, y);
        const Uint32* __restrict s = srcRow(b, y);
        if (b.solid)
            for (int x = 0; x < b.w; ++x) d[x] = one<Add>(*s, d[x], b.mr, b.mg, b.mb, b.ma);
        else
            for (int x = 0; x < b.w; ++x) d[x] = one<Add>(s[x], d[x], b.mr, b.mg, b.mb, b.ma);
    }
}

#ifdef VH_SOFTBLEND_AVX2

// x / 255, truncated, for any 16-bit x: (x * 0x8081) >> 23 is exact there.
__attribute__((target("avx2"))) inline __m256i div255(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Four pixels as sixteen 16-bit channels (B, G, R, A of each), the same
// sums as `one`. An added channel may pass 255 here; packing saturates it.
template <bool Add, bool Modulated>
__attribute__((target("avx2"))) inline __m256i fourPixels(__m256i s, __m256i d, __m256i mod, __m256i alphaOf,
                                                           __m256i c255) {
    if (Modulated) s = div255(_mm256_mullo_epi16(s, mod));  // modulated colour, alpha in the A channel
    const __m256i a = _mm256_shuffle_epi8(s, alphaOf);     // each pixel's alpha in all four channels
    __m256i p = _mm256_blend_epi16(div255(_mm256_mullo_epi16(s, a)), s, 0x88);  // premultiplied; A stays alpha
    if (Add) return _mm256_blend_epi16(_mm256_add_epi16(d, p), d, 0x88);        // the destination keeps its alpha
    return _mm256_add_epi16(p, div255(_mm256_mullo_epi16(_mm256_sub_epi16(c255, a), d)));
}

template <bool Add, bool Modulated>
__attribute__((target("avx2"))) inline __m256i eightPixels(__m256i s, __m256i d, __m256i mod, __m256i alphaOf) {
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255);
    const __m256i lo = fourPixels<Add, Modulated>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod,
                                                  alphaOf, c255);
    const __m256i hi = fourPixels<Add, Modulated>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod,
                                                  alphaOf, c255);
    return _mm256_packus_epi16(lo, hi);
}

// Eight pixels a step (the last of a row as many as are left). A step
// whose source is clear leaves the destination
// as it is, and one all opaque, neither faded nor tinted, blended, is the
// source itself: both skip the sums, with the same result.
template <bool Add, bool Modulated>
__attribute__((target("avx2"))) void rowsAvx2(const Rows& b) {
    const short mr = short(b.mr), mg = short(b.mg), mb = short(b.mb), ma = short(b.ma);
    const __m256i mod = _mm256_setr_epi16(mb, mg, mr, ma, mb, mg, mr, ma, mb, mg, mr, ma, mb, mg, mr, ma);
    const __m256i alphaOf = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                             6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const bool opaqueIsCopy = !Add && b.mr == 255 && b.mg == 255 && b.mb == 255 && b.ma == 255;
    const int n = b.w;
    for (int y = 0; y < b.h; ++y) {
        Uint32* d = dstRow(b, y);
        const Uint32* s = srcRow(b, y);
        const __m256i solid = _mm256_set1_epi32(static_cast<int>(*s));
        int x = 0;
        for (; x + 8 <= n; x += 8) {
            const __m256i sv = b.solid ? solid : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
            if (_mm256_testz_si256(sv, alphaBits)) continue;
            if (opaqueIsCopy &&
                _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, alphaBits), alphaBits)) == -1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), sv);
                continue;
            }
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), eightPixels<Add, Modulated>(sv, dv, mod, alphaOf));
        }
        if (x < n) {
            // The short last step: only its own pixels are read and written.
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            const __m256i sv = b.solid ? _mm256_and_si256(solid, mask)
                                       : _mm256_maskload_epi32(reinterpret_cast<const int*>(s + x), mask);
            const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + x), mask);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d + x), mask, eightPixels<Add, Modulated>(sv, dv, mod, alphaOf));
        }
    }
}

#endif

}  // namespace

Uint32 pixel(bool add, Uint32 s, Uint32 d, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    return add ? one<true>(s, d, mr, mg, mb, ma) : one<false>(s, d, mr, mg, mb, ma);
}

bool isParallelogram(const SDL_Vertex* v) {
    // The fourth corner where the other three put it, to a hundredth of a
    // pixel and of a texture's side.
    auto near = [](float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; };
    const SDL_FPoint &p0 = v[0].position, &p1 = v[1].position, &p2 = v[2].position, &p3 = v[3].position;
    const SDL_FPoint &t0 = v[0].tex_coord, &t1 = v[1].tex_coord, &t2 = v[2].tex_coord, &t3 = v[3].tex_coord;
    return near(p2.x, p1.x + p3.x - p0.x, 0.01f) && near(p2.y, p1.y + p3.y - p0.y, 0.01f) &&
           near(t2.x, t1.x + t3.x - t0.x, 1e-4f) && near(t2.y, t1.y + t3.y - t0.y, 1e-4f);
}

void parallelogram(const Surface& s, const Picture& p, const SDL_Vertex* v, bool add) {
    // A point is P0 + a E1 + b E3 with E1 = P1 - P0 and E3 = P3 - P0; it is
    // inside for 0 <= a < 1 and 0 <= b < 1, and its texel is T0 + a (T1 - T0)
    // + b (T3 - T0). a and b are linear in the pixel: their steps along x
    // and y come from the inverse of (E1 E3).
    const double x0 = v[0].position.x, y0 = v[0].position.y;
    const double e1x = v[1].position.x - x0, e1y = v[1].position.y - y0;
    const double e3x = v[3].position.x - x0, e3y = v[3].position.y - y0;
    const double det = e1x * e3y - e1y * e3x;
    if (!(std::fabs(det) > 1e-9)) return;  // no area
    const double adx = e3y / det, ady = -e3x / det, bdx = -e1y / det, bdy = e1x / det;
    const double aPerX = adx != 0 ? 1 / adx : 0, bPerX = bdx != 0 ? 1 / bdx : 0;
    const double u0 = double(v[0].tex_coord.x) * p.w, v0 = double(v[0].tex_coord.y) * p.h;
    const double ua = (double(v[1].tex_coord.x) - v[0].tex_coord.x) * p.w, va = (double(v[1].tex_coord.y) - v[0].tex_coord.y) * p.h;
    const double ub = (double(v[3].tex_coord.x) - v[0].tex_coord.x) * p.w, vb = (double(v[3].tex_coord.y) - v[0].tex_coord.y) * p.h;
    const SDL_Color c = v[0].color;

    // The rows and columns the corners span, inside the clip and the surface.
    double minX = x0, maxX = x0, minY = y0, maxY = y0;
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, double(v[k].position.x)), maxX = std::max(maxX, double(v[k].position.x));
        minY = std::min(minY, double(v[k].position.y)), maxY = std::max(maxY, double(v[k].position.y));
    }
    // (Clamped as doubles first: a corner far off the surface must not
    // overflow an int.)
    auto whole = [](double x, int lo, int hi) { return int(std::clamp(x, double(lo), double(hi))); };
    const int left = std::max(whole(std::floor(minX), 0, s.w), s.clip.x);
    const int right = std::min(whole(std::ceil(maxX), 0, s.w), s.clip.x + s.clip.w);
    const int top = std::max(whole(std::floor(minY), 0, s.h), s.clip.y);
    const int bottom = std::min(whole(std::ceil(maxY), 0, s.h), s.clip.y + s.clip.h);
    if (left >= right || top >= bottom) return;

    for (int y = top; y < bottom; ++y) {
        // a and b at the centre of the row's first pixel; the span of the
        // row where both lie in [0, 1), from the two pairs of edges.
        const double cx = left + 0.5 - x0, cy = y + 0.5 - y0;
        const double a = cx * adx + cy * ady, b = cx * bdx + cy * bdy;
        double from = 0, to = right - left;
        bool empty = false;
        auto within = [&](double start, double step, double perStep) {
            if (step == 0) {
                if (!(start >= 0 && start < 1)) empty = true;
                return;
            }
            double t0 = -start * perStep, t1 = (1 - start) * perStep;
            if (t0 > t1) std::swap(t0, t1);
            from = std::max(from, t0);
            to = std::min(to, t1);
        };
        within(a, adx, aPerX);
        within(b, bdx, bPerX);
        if (empty || !(from < to)) continue;
        // A pixel more each way, each pixel tested: the span's ends are only
        // as exact as the sums that found them. (Both ends are at least 0
        // here, so truncating takes the floor.)
        const int i0 = std::max(0, int(from) - 1), i1 = std::min(right - left, int(to) + 2);
        auto* d = reinterpret_cast<Uint32*>(s.pixels + size_t(y) * size_t(s.pitch)) + left;
        // The texel coordinates of the row's first pixel and their step;
        // clamped into the picture, truncating is taking the floor.
        const double tu = u0 + a * ua + b * ub, tv = v0 + a * va + b * vb;
        const double tuStep = adx * ua + bdx * ub, tvStep = adx * va + bdx * vb;
        const double uMax = p.w - 1, vMax = p.h - 1;
        // The texels of the span gathered into a row of their own, a clear
        // pixel where a centre lies outside (which leaves its pixel as it
        // is), then blended as the upright rows are.
        constexpr int kChunk = 256;
        Uint32 texels[kChunk];
        for (int first = i0; first < i1; first += kChunk) {
            const int n = std::min(kChunk, i1 - first);
            for (int k = 0; k < n; ++k) {
                const int i = first + k;
                const double pa = a + i * adx, pb = b + i * bdx;
                if (!(pa >= 0 && pa < 1 && pb >= 0 && pb < 1)) {
                    texels[k] = 0;
                    continue;
                }
                const int tx = int(std::clamp(tu + i * tuStep, 0.0, uMax));
                const int ty = int(std::clamp(tv + i * tvStep, 0.0, vMax));
                texels[k] = reinterpret_cast<const Uint32*>(p.pixels + size_t(ty) * size_t(p.pitch))[tx];
            }
            const Rows r{reinterpret_cast<Uint8*>(d + first), 0, reinterpret_cast<const Uint8*>(texels), 0, false, n, 1,
                         c.r, c.g, c.b, c.a};
            rows(r, add);
        }
    }
}

void rowsPortable(const Rows& r, bool add) { add ? rowsOneByOne<true>(r) : rowsOneByOne<false>(r); }

void rows(const Rows& r, bool add) {
#ifdef VH_SOFTBLEND_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        // Modulating by 255 changes nothing: (c * 255) / 255 is c.
        const bool modulated = r.mr != 255 || r.mg != 255 || r.mb != 255 || r.ma != 255;
        if (add)
            modulated ? rowsAvx2<true, true>(r) : rowsAvx2<true, false>(r);
        else
            modulated ? rowsAvx2<false, true>(r) : rowsAvx2<false, false>(r);
        return;
    }
#endif
    rowsPortable(r, add);
}

}  // namespace engine::softblend
