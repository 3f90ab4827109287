#include "engine/display/SoftwareBlend.h"

#include <algorithm>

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

// Eight pixels a step. A step whose source is clear leaves the destination
// as it is, and one all opaque, neither faded nor tinted, blended, is the
// source itself: both skip the sums, with the same result.
template <bool Add, bool Modulated>
__attribute__((target("avx2"))) void rowsAvx2(const Rows& b) {
    const short mr = short(b.mr), mg = short(b.mg), mb = short(b.mb), ma = short(b.ma);
    const __m256i mod = _mm256_setr_epi16(mb, mg, mr, ma, mb, mg, mr, ma, mb, mg, mr, ma, mb, mg, mr, ma);
    const __m256i alphaOf = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                             6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i zero = _mm256_setzero_si256();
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
            const __m256i lo =
                fourPixels<Add, Modulated>(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero), mod, alphaOf, c255);
            const __m256i hi =
                fourPixels<Add, Modulated>(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero), mod, alphaOf, c255);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
        }
        for (; x < n; ++x) d[x] = one<Add>(b.solid ? *s : s[x], d[x], b.mr, b.mg, b.mb, b.ma);
    }
}

#endif

}  // namespace

Uint32 pixel(bool add, Uint32 s, Uint32 d, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    return add ? one<true>(s, d, mr, mg, mb, ma) : one<false>(s, d, mr, mg, mb, ma);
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
