#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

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

struct Px {
    float r, g, b, a;
};

constexpr float kInv255 = 1.f / 255.f;

inline Px unpack(uint32_t p) {
    return {static_cast<float>((p >> 16) & 0xff) * kInv255, static_cast<float>((p >> 8) & 0xff) * kInv255,
            static_cast<float>(p & 0xff) * kInv255, static_cast<float>(p >> 24) * kInv255};
}

inline uint8_t toByte(float v) {
    v = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
    return static_cast<uint8_t>(v * 255.f + 0.5f);
}

// Clamp-to-edge sampling of premultiplied texels, in texel units with texel
// centres at half-integers.
struct Sampler {
    const uint32_t* pixels;
    int stride;
    int width;
    int height;
    bool bilinear;

    Px sample(double u, double v) const {
        if (!bilinear) {
            const int x = std::clamp(static_cast<int>(std::floor(u)), 0, width - 1);
            const int y = std::clamp(static_cast<int>(std::floor(v)), 0, height - 1);
            return unpack(pixels[static_cast<size_t>(y) * stride + x]);
        }
        const double fx = u - 0.5, fy = v - 0.5;
        const double flx = std::floor(fx), fly = std::floor(fy);
        const float tx = static_cast<float>(fx - flx), ty = static_cast<float>(fy - fly);
        const int x0 = std::clamp(static_cast<int>(flx), 0, width - 1);
        const int x1 = std::clamp(static_cast<int>(flx) + 1, 0, width - 1);
        const int y0 = std::clamp(static_cast<int>(fly), 0, height - 1);
        const int y1 = std::clamp(static_cast<int>(fly) + 1, 0, height - 1);
        const uint32_t* r0 = pixels + static_cast<size_t>(y0) * stride;
        const uint32_t* r1 = pixels + static_cast<size_t>(y1) * stride;
        const Px p00 = unpack(r0[x0]), p10 = unpack(r0[x1]), p01 = unpack(r1[x0]), p11 = unpack(r1[x1]);
        auto mix = [tx, ty](float c00, float c10, float c01, float c11) {
            const float top = c00 + (c10 - c00) * tx;
            const float bottom = c01 + (c11 - c01) * tx;
            return top + (bottom - top) * ty;
        };
        return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
                mix(p00.b, p10.b, p01.b, p11.b), mix(p00.a, p10.a, p01.a, p11.a)};
    }
};

// One GL blend factor for one channel: `s` and `d` are that channel of
// source and destination (the alpha channel for alpha), `sa` and `da` the
// alphas.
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

constexpr bool readsSource(uint32_t f) {
    return f == BlendFunc::SRC_COLOR || f == BlendFunc::ONE_MINUS_SRC_COLOR || f == BlendFunc::SRC_ALPHA ||
           f == BlendFunc::ONE_MINUS_SRC_ALPHA;
}

// Factor pairs known when compiling, so that the common blends lose their
// switches; `Runtime` covers the rest.
template <uint32_t S, uint32_t D>
struct Fixed {
    static constexpr uint32_t src() { return S; }
    static constexpr uint32_t dst() { return D; }
};
struct Runtime {
    uint32_t s, d;
    uint32_t src() const { return s; }
    uint32_t dst() const { return d; }
};

struct SpanJob {
    uint32_t* pixels;
    int stride;
    int x0, x1, y0, y1;  // device pixel box, half-open
    Affine deviceToTexel;
    Affine texelToQuad;
    double u0, v0, u1, v1;  // the quad's texel rectangle
    const std::vector<Vec2>* clip;
    Sampler sampler;
    Px tint;  // premultiplied vertex colour
};

template <class Factors>
void blendSpans(const SpanJob& job, Factors factors) {
    const uint32_t sf = factors.src(), df = factors.dst();
    const bool needSource = sf != BlendFunc::ZERO || readsSource(df);
    const Affine& inv = job.deviceToTexel;
    for (int py = job.y0; py < job.y1; ++py) {
        uint32_t* row = job.pixels + static_cast<size_t>(py) * job.stride;
        double u, v;
        inv.apply(job.x0 + 0.5, py + 0.5, u, v);
        for (int px = job.x0; px < job.x1; ++px, u += inv.a, v += inv.b) {
            if (u < job.u0 || u >= job.u1 || v < job.v0 || v >= job.v1) continue;
            if (job.clip) {
                double qx, qy;
                job.texelToQuad.apply(u, v, qx, qy);
                if (!insidePolygon(*job.clip, qx, qy)) continue;
            }
            Px s{0, 0, 0, 0};
            if (needSource) {
                const Px t = job.sampler.sample(u, v);
                s = {t.r * job.tint.r, t.g * job.tint.g, t.b * job.tint.b, t.a * job.tint.a};
            }
            const Px d = unpack(row[px]);
            const float r = s.r * factor(sf, s.r, s.a, d.r, d.a) + d.r * factor(df, s.r, s.a, d.r, d.a);
            const float g = s.g * factor(sf, s.g, s.a, d.g, d.a) + d.g * factor(df, s.g, s.a, d.g, d.a);
            const float b = s.b * factor(sf, s.b, s.a, d.b, d.a) + d.b * factor(df, s.b, s.a, d.b, d.a);
            const float a = s.a * factor(sf, s.a, s.a, d.a, d.a) + d.a * factor(df, s.a, s.a, d.a, d.a);
            row[px] = packArgb(toByte(r), toByte(g), toByte(b), toByte(a));
        }
    }
}

void dispatchBlend(const SpanJob& job, const BlendFunc& blend) {
    using B = BlendFunc;
    if (blend == BlendFunc{B::ZERO, B::ONE_MINUS_SRC_ALPHA})
        blendSpans(job, Fixed<B::ZERO, B::ONE_MINUS_SRC_ALPHA>{});
    else if (blend == BlendFunc{B::ZERO, B::ONE_MINUS_DST_ALPHA})
        blendSpans(job, Fixed<B::ZERO, B::ONE_MINUS_DST_ALPHA>{});
    else if (blend == BlendFunc{B::SRC_ALPHA, B::ONE})
        blendSpans(job, Fixed<B::SRC_ALPHA, B::ONE>{});
    else if (blend == BlendFunc{B::SRC_ALPHA, B::ONE_MINUS_SRC_ALPHA})
        blendSpans(job, Fixed<B::SRC_ALPHA, B::ONE_MINUS_SRC_ALPHA>{});
    else
        blendSpans(job, Runtime{blend.src, blend.dst});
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

void drawWithCairo(Canvas& target, cairo_surface_t* source, const TextureQuad& q, const Affine& texelToDevice,
                   const Affine& quadToTexel, cairo_operator_t op) {
    cairo_t* cr = target.context();
    cairo_save(cr);
    const cairo_matrix_t m{texelToDevice.a, texelToDevice.b,  texelToDevice.c,
                           texelToDevice.d, texelToDevice.tx, texelToDevice.ty};
    cairo_set_matrix(cr, &m);
    cairo_set_operator(cr, op);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern,
                             q.texture->isAntiAlias() ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, q.rect.origin.x, q.rect.origin.y, q.rect.size.width, q.rect.size.height);
    if (q.clip && q.clip->size() >= 3) {
        cairo_clip(cr);
        for (size_t i = 0; i < q.clip->size(); ++i) {
            double u, v;
            quadToTexel.apply((*q.clip)[i].x, (*q.clip)[i].y, u, v);
            if (i == 0)
                cairo_move_to(cr, u, v);
            else
                cairo_line_to(cr, u, v);
        }
        cairo_close_path(cr);
    }
    const double opacity = std::clamp(static_cast<double>(q.color.a), 0.0, 1.0);
    if (opacity >= 1.0) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_restore(cr);
}

Color3B tintBytes(const Color4F& c) { return {toByte(c.r), toByte(c.g), toByte(c.b)}; }

}  // namespace

void Renderer::pushTarget(Canvas* canvas) { targets_.push_back(canvas); }

void Renderer::popTarget(Canvas* canvas) {
    if (targets_.empty() || targets_.back() != canvas) {
        log("Renderer: a drawing target was ended that is not the current one");
        return;
    }
    targets_.pop_back();
}

namespace {
// With a fully transparent fragment only a destination factor that is not 1
// for a zero source can change a pixel.
bool zeroSourceChangesNothing(uint32_t dstFactor) {
    return dstFactor == BlendFunc::ONE || dstFactor == BlendFunc::ONE_MINUS_SRC_COLOR ||
           dstFactor == BlendFunc::ONE_MINUS_SRC_ALPHA;
}
}  // namespace

void Renderer::drawQuad(const TextureQuad& q) {
    Canvas* target = getTarget();
    if (!target || !target->valid() || !q.texture || !q.texture->getSurface() || q.rect.empty()) return;
    if (q.color.a <= 0.f && zeroSourceChangesNothing(q.blend.dst)) return;
    const Affine quadToCanvas = fromTransform(q.transform);
    const Affine flip{1, 0, 0, -1, 0, static_cast<double>(target->height())};
    const Affine toQuad = texelToQuad(q);
    const Affine texelToDevice = flip * quadToCanvas * toQuad;
    if (!(std::fabs(texelToDevice.det()) > 1e-12) || !std::isfinite(texelToDevice.det())) return;

    cairo_surface_t* source = q.texture->getSurface();
    cairo_surface_t* ownCopy = nullptr;
    if (source == target->surface()) source = ownCopy = copySurface(source);

    const bool normal = q.blend == BlendFunc::ALPHA_PREMULTIPLIED;
    const bool add = q.blend == BlendFunc{BlendFunc::ONE, BlendFunc::ONE};
    if (normal || add) {
        const Color3B tint = tintBytes(q.color);
        cairo_surface_t* tinted = ownCopy || tint == Color3B::WHITE ? source : q.texture->tintedSurface(tint);
        drawWithCairo(*target, tinted, q, texelToDevice, toQuad.inverse(),
                      normal ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_ADD);
    } else {
        // Device box of the quad, clipped to the canvas.
        const double u0 = q.rect.origin.x, v0 = q.rect.origin.y;
        const double u1 = u0 + q.rect.size.width, v1 = v0 + q.rect.size.height;
        double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
        for (auto [u, v] : {std::pair{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}}) {
            double x, y;
            texelToDevice.apply(u, v, x, y);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        SpanJob job{};
        job.x0 = std::max(0, static_cast<int>(std::floor(minX)));
        job.y0 = std::max(0, static_cast<int>(std::floor(minY)));
        job.x1 = std::min(target->width(), static_cast<int>(std::ceil(maxX)));
        job.y1 = std::min(target->height(), static_cast<int>(std::ceil(maxY)));
        if (job.x0 < job.x1 && job.y0 < job.y1) {
            cairo_surface_flush(source);
            job.sampler = {reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(source)),
                           cairo_image_surface_get_stride(source) / 4, cairo_image_surface_get_width(source),
                           cairo_image_surface_get_height(source), q.texture->isAntiAlias()};
            job.deviceToTexel = texelToDevice.inverse();
            job.texelToQuad = toQuad;
            job.u0 = u0, job.v0 = v0, job.u1 = u1, job.v1 = v1;
            job.clip = q.clip && q.clip->size() >= 3 ? q.clip : nullptr;
            const float a = std::clamp(q.color.a, 0.f, 1.f);
            job.tint = {std::clamp(q.color.r, 0.f, 1.f) * a, std::clamp(q.color.g, 0.f, 1.f) * a,
                        std::clamp(q.color.b, 0.f, 1.f) * a, a};
            job.pixels = target->beginPixels();
            job.stride = target->strideInPixels();
            dispatchBlend(job, q.blend);
            target->endPixels();
        }
    }
    if (ownCopy) cairo_surface_destroy(ownCopy);
}

}  // namespace engine
