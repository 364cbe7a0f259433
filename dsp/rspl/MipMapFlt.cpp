#include "dsp/rspl/MipMapFlt.h"

#include "dsp/rspl/InterpPack.h"

#include <algorithm>
#include <cmath>

namespace rspl
{

namespace
{

constexpr double pi = 3.14159265358979323846;

// Zeros kept around the support of a one-shot level: 4 M lets the next level's filter run without bounds
// checks (it reads even samples up to 2 M level-(l+1) samples beyond its own support), plus the kernel
// width, so that a kernel centred outside the readable range touches no stored sample at all.
long one_shot_margin(long m)
{
    return 4 * m + InterpPack::NBR_TAPS;
}

long floor_div2(long v)
{
    return (v >= 0) ? v / 2 : -((-v + 1) / 2);
}

long ceil_div2(long v)
{
    return -floor_div2(-v);
}

int log2_exact(long v)
{
    int l = 0;
    while ((int64_t(1) << l) < v)
        ++l;
    return l;
}

int log2_floor(long v)
{
    int l = 0;
    while ((int64_t(2) << l) <= v)
        ++l;
    return l;
}

// In-place radix-2 complex FFT on interleaved (re, im) floats, unnormalised. sign -1: forward
// (e^(-2 pi i k m / n)), +1: inverse. `twiddle` holds e^(-2 pi i k / tw_len) for k < tw_len / 2
// (interleaved), tw_len a power of two >= n.
void fft_in_place(float* a, long n, int sign, const float* twiddle, long tw_len)
{
    for (long i = 1, j = 0; i < n; ++i)
    {
        long bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap(a[2 * i], a[2 * j]);
            std::swap(a[2 * i + 1], a[2 * j + 1]);
        }
    }
    const float s = (sign < 0) ? 1.0f : -1.0f; // the table is the forward rotation; conjugate for inverse
    for (long size = 2; size <= n; size <<= 1)
    {
        const long half = size >> 1;
        const long stride = tw_len / size;
        for (long base = 0; base < n; base += size)
        {
            for (long k = 0; k < half; ++k)
            {
                const float wr = twiddle[2 * k * stride];
                const float wi = s * twiddle[2 * k * stride + 1];
                float* u = a + 2 * (base + k);
                float* v = a + 2 * (base + k + half);
                const float vr = v[0] * wr - v[1] * wi;
                const float vi = v[0] * wi + v[1] * wr;
                const float ur = u[0];
                const float ui = u[1];
                u[0] = ur + vr;
                u[1] = ui + vi;
                v[0] = ur - vr;
                v[1] = ui - vi;
            }
        }
    }
}

} // namespace

void MipMapFlt::clear()
{
    _buf.clear();
    _padded.clear();
    _taps_all.clear();
    _taps_even.clear();
    _taps_odd.clear();
    _twiddle.clear();
    _len = 0;
    _nbr_levels = 0;
    _impulse_half = 0;
    _looped = true;
    _filled = false;
}

bool MipMapFlt::init_sample(long len, long pre, long post, int nbr_levels)
{
    clear();
    if (len < 2 || len > MAX_LOOP_LEN || (len & (len - 1)) != 0 || pre < 0 || post < 0 || nbr_levels < 1) return false;

    const int log2_len = log2_exact(len);
    _len = len;
    _looped = true;
    _nbr_levels = std::min({nbr_levels, log2_len + 1, MAX_NBR_LEVELS});

    long total = 0;
    for (int l = 0; l < _nbr_levels; ++l)
    {
        Level& lv = _levels[l];
        const long n = (2 * len) >> l;
        // Caller's guard in level samples (source sample = 2 / 2^l level samples), at least the kernel's.
        const long scale_num = 2;
        const long scale_den = 1L << l;
        lv.guard_pre = std::max<long>(InterpPack::TAPS_BEFORE, (pre * scale_num + scale_den - 1) / scale_den);
        lv.guard_post = std::max<long>(InterpPack::TAPS_AFTER + 1, (post * scale_num + scale_den - 1) / scale_den);
        lv.lo = 0;
        lv.hi = n;
        lv.origin = total + lv.guard_pre;
        lv.read_min = 0;
        lv.read_max = n - 1;
        total += lv.guard_pre + n + lv.guard_post;
    }
    _buf.assign(size_t(total), 0.0f);
    _twiddle.resize(size_t(len)); // len / 2 complex values
    for (long k = 0; k < len / 2; ++k)
    {
        const double ang = -2.0 * pi * double(k) / double(len);
        _twiddle[size_t(2 * k)] = float(std::cos(ang));
        _twiddle[size_t(2 * k + 1)] = float(std::sin(ang));
    }
    return true;
}

bool MipMapFlt::init_sample(long len, long pre, long post, int nbr_levels, const float* impulse, int impulse_len)
{
    clear();
    if (len < 1 || pre < 0 || post < 0 || nbr_levels < 1 || impulse == nullptr || impulse_len < 2 || impulse_len > 1024)
        return false;
    double sum = impulse[0];
    for (int k = 1; k < impulse_len; ++k)
        sum += 2.0 * impulse[k];
    if (!(std::fabs(sum) > 1e-6)) return false;

    _len = len;
    _looped = false;
    _impulse_half = impulse_len - 1;
    _impulse_centre = impulse[0] / sum;
    // Non-zero taps only (a half-band filter has a zero at every even offset but the centre), grouped for
    // the three filter shapes used by fill_one_shot.
    for (int k = 1; k < impulse_len; ++k)
    {
        const double h = impulse[k] / sum;
        if (h == 0.0) continue;
        _taps_all.push_back({k, h});
        if ((k & 1) == 0)
            _taps_even.push_back({k / 2, h});
        else
            _taps_odd.push_back({k / 2, h});
    }
    _nbr_levels = std::min({nbr_levels, log2_floor(len) + 1, MAX_NBR_LEVELS});

    // Supports (level samples): level 0 is the sample upsampled by 2, level 1 the sample low-passed at its
    // own rate, level l+1 the even samples of level l low-passed; every filter adds M samples each side.
    const long m = _impulse_half;
    long total = 0;
    for (int l = 0; l < _nbr_levels; ++l)
    {
        Level& lv = _levels[l];
        if (l == 0)
        {
            lv.lo = -m;
            lv.hi = 2 * len - 1 + m;
        }
        else if (l == 1)
        {
            lv.lo = -m;
            lv.hi = len + m;
        }
        else
        {
            const Level& prev = _levels[l - 1];
            lv.lo = ceil_div2(prev.lo) - m;
            lv.hi = floor_div2(prev.hi - 1) + m + 1;
        }
        lv.guard_pre = one_shot_margin(m);
        lv.guard_post = one_shot_margin(m);
        lv.origin = total + lv.guard_pre - lv.lo;
        lv.read_min = lv.lo - InterpPack::NBR_TAPS + InterpPack::TAPS_BEFORE;
        lv.read_max = lv.hi + InterpPack::NBR_TAPS - InterpPack::TAPS_AFTER - 1;
        total += lv.guard_pre + (lv.hi - lv.lo) + lv.guard_post;
    }
    _buf.assign(size_t(total), 0.0f);
    // The sample with 2 M + 1 zeros each side, so the first two levels' filters need no bounds checks.
    _padded.assign(size_t(len + 4 * m + 2), 0.0f);
    return true;
}

bool MipMapFlt::fill_sample(const float* data, long len)
{
    if (_nbr_levels == 0 || data == nullptr || len != _len) return false;
    if (_looped)
        fill_looped(data);
    else
        fill_one_shot(data);
    _filled = true;
    return true;
}

// Looped cycle. X = FFT(cycle). Level l keeps the harmonics h <= kmax = (len/2 - 1) >> l, with c_h =
// X[h] / len, and is stored at 2 * N samples per loop, N = len >> l. Its even samples e[m] = x(m * 2^l)
// and odd samples o[m] = x((m + 0.5) * 2^l) are both real, so one complex inverse FFT of size N computes
// z[m] = e[m] + i o[m], whose interleaved (re, im) layout is exactly the level's sample order:
// Z[h] = c_h (1 + i e^(i pi h / N)) and Z[N - h] = conj(c_h) (1 + i e^(-i pi h / N)).
// The forward FFT runs in level 0's buffer; levels 1.. read X from there; level 0 is transformed last,
// in place. The Nyquist bin of the cycle (h = len/2, phase ambiguous) is dropped.
void MipMapFlt::fill_looped(const float* data)
{
    const long len = _len;
    float* x = level_ptr(0);
    for (long i = 0; i < len; ++i)
    {
        x[2 * i] = data[i];
        x[2 * i + 1] = 0.0f;
    }
    fft_in_place(x, len, -1, _twiddle.data(), len);

    const double scale = 1.0 / double(len);
    for (int l = _nbr_levels - 1; l >= 0; --l)
    {
        const long n = len >> l;
        const long kmax = ((len >> 1) - 1) >> l;
        float* z = level_ptr(l);
        if (l > 0)
            std::fill(z, z + 2 * n, 0.0f);
        else
            z[len] = z[len + 1] = 0.0f; // bin len/2 (in place: X[len/2], dropped)

        const double c0 = x[0] * scale;
        // Rotation e^(i pi / n) for the half-sample offset of the odd samples.
        const double rot_r = std::cos(pi / double(n));
        const double rot_i = std::sin(pi / double(n));
        double wr = rot_r;
        double wi = rot_i;
        for (long h = 1; h <= kmax; ++h)
        {
            const double cr = x[2 * h] * scale;
            const double ci = x[2 * h + 1] * scale;
            // Z[h] = c (1 - sin + i cos), Z[n - h] = conj(c) (1 + sin + i cos), with e^(i theta) = (wr, wi).
            const double ar = 1.0 - wi;
            const double br = 1.0 + wi;
            z[2 * h] = float(cr * ar - ci * wr);
            z[2 * h + 1] = float(cr * wr + ci * ar);
            z[2 * (n - h)] = float(cr * br + ci * wr);
            z[2 * (n - h) + 1] = float(cr * wr - ci * br);
            const double t = wr * rot_r - wi * rot_i;
            wi = wr * rot_i + wi * rot_r;
            wr = t;
        }
        z[0] = float(c0);
        z[1] = float(c0);
        fft_in_place(z, n, +1, _twiddle.data(), len);
    }

    // Wrap-around guards.
    for (int l = 0; l < _nbr_levels; ++l)
    {
        const Level& lv = _levels[l];
        float* p = level_ptr(l);
        const long n = lv.hi;
        for (long k = 1; k <= lv.guard_pre; ++k)
            p[-k] = p[(n - (k % n)) % n];
        for (long k = 0; k < lv.guard_post; ++k)
            p[n + k] = p[k % n];
    }
}

// One-shot sample, with x the sample (0 outside 0 .. len - 1) and h the symmetric impulse:
// S0[i] = 2 sum_m x[m] h[i - 2m] (upsampling by 2), S1[i] = sum_m h[i - m] x[m],
// S(l+1)[i] = sum_m h[i - m] Sl[2m]. Everything outside a level's support stays 0.
void MipMapFlt::fill_one_shot(const float* data)
{
    std::fill(_buf.begin(), _buf.end(), 0.0f);
    const long len = _len;
    const long m_half = _impulse_half;
    const double h0 = _impulse_centre;
    float* x = _padded.data() + 2 * m_half + 1; // x[-2M-1 .. len+2M] readable, zeros outside the sample
    std::copy(data, data + len, x);

    for (int l = 0; l < _nbr_levels; ++l)
    {
        const Level& lv = _levels[l];
        float* dst = level_ptr(l);
        if (l == 0)
        {
            for (long i = lv.lo; i < lv.hi; ++i)
            {
                const long j = floor_div2(i);
                double sum = 0.0;
                if ((i & 1) == 0)
                {
                    // S0[2j] = 2 (h0 x[j] + sum_d h[2d] (x[j - d] + x[j + d]))
                    sum = h0 * x[j];
                    for (const Tap& t : _taps_even)
                        sum += t.h * (double(x[j - t.k]) + double(x[j + t.k]));
                }
                else
                {
                    // S0[2j+1] = 2 sum_d h[2d+1] (x[j - d] + x[j + 1 + d])
                    for (const Tap& t : _taps_odd)
                        sum += t.h * (double(x[j - t.k]) + double(x[j + 1 + t.k]));
                }
                dst[i] = float(2.0 * sum);
            }
        }
        else
        {
            // Level 1 filters the sample; level l + 1 filters the even samples of level l (stride 2).
            const float* src = (l == 1) ? x : use_level_data(l - 1);
            const long stride = (l == 1) ? 1 : 2;
            for (long i = lv.lo; i < lv.hi; ++i)
            {
                double sum = h0 * src[stride * i];
                for (const Tap& t : _taps_all)
                    sum += t.h * (double(src[stride * (i - t.k)]) + double(src[stride * (i + t.k)]));
                dst[i] = float(sum);
            }
        }
    }
}

void MipMapFlt::make_halfband_impulse(float* impulse, int impulse_len)
{
    if (impulse == nullptr || impulse_len < 1) return;
    impulse[0] = 0.5f;
    if (impulse_len < 2)
    {
        impulse[0] = 1.0f;
        return;
    }
    constexpr double beta = 7.0;
    auto i0 = [](double v)
    {
        double s = 1.0;
        double t = 1.0;
        for (int k = 1; k < 64; ++k)
        {
            t *= (v * v * 0.25) / (double(k) * double(k));
            s += t;
        }
        return s;
    };
    const double half_len = double(impulse_len); // window reaches 0 one tap beyond the last one
    double odd_sum = 0.0;
    for (int k = 1; k < impulse_len; ++k)
    {
        if ((k & 1) == 0) continue;
        const double r = double(k) / half_len;
        const double w = i0(beta * std::sqrt(1.0 - r * r)) / i0(beta);
        odd_sum += std::sin(pi * k * 0.5) / (pi * k) * w;
    }
    for (int k = 1; k < impulse_len; ++k)
    {
        if ((k & 1) == 0)
        {
            impulse[k] = 0.0f;
            continue;
        }
        const double r = double(k) / half_len;
        const double w = i0(beta * std::sqrt(1.0 - r * r)) / i0(beta);
        impulse[k] = float(std::sin(pi * k * 0.5) / (pi * k) * w * (0.25 / odd_sum));
    }
}

} // namespace rspl
