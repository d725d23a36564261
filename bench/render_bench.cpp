// Software drawing and PNG saving at the game's window size.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "LibpngReference.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Canvas.h"
#include "engine/render/PngCodec.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"

using namespace engine;

namespace {

constexpr int kWidth = 768;
constexpr int kHeight = 1024;

// A sprite-like picture: a soft-edged disc with a gradient, transparent
// corners, so that edges and alpha are exercised as in real artwork.
RefPtr<Texture2D> discTexture(int size, uint8_t r, uint8_t g, uint8_t b) {
    // Four bytes a pixel in the order red, green, blue, alpha, with rows packed tightly; the
    // size_t cast keeps the product out of int arithmetic.
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    const float c = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance from the centre in radii, measured at the middle of the pixel: 1 is the
            // rim, and a corner comes to about 1.41.
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            // Opaque out to three quarters of the radius, then a straight fall to 0 at the rim;
            // the clamp holds the corners at 0. At size 96 the radius is 48, so the soft edge is
            // 12 pixels wide, and a pixel at d = 0.9 gets alpha 0.4.
            const float a = std::clamp((1.f - d) * 4.f, 0.f, 1.f);
            const float shade = 0.6f + 0.4f * y / size;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            // The colour is multiplied by alpha here, so the texture is handed premultiplied
            // pixels and no channel exceeds the alpha byte.
            p[0] = static_cast<uint8_t>(r * shade * a);
            p[1] = static_cast<uint8_t>(g * shade * a);
            p[2] = static_cast<uint8_t>(b * shade * a);
            p[3] = static_cast<uint8_t>(255 * a);
        }
    auto* t = new Texture2D();
    t->initWithData(rgba.data(), size, size);
    RefPtr<Texture2D> held(t);
    // The RefPtr holds its own reference by now, so this gives up the one from new and leaves the
    // returned pointer as the owner. Releasing before the RefPtr exists would destroy the texture.
    t->release();
    return held;
}

RefPtr<Texture2D> backdropTexture() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            // The integer divisions keep every channel within a byte over the whole picture: red
            // climbs from 120 to 183 and green drops from 180 to 95 down the rows, and blue drops
            // from 230 to 154 across the columns.
            p[0] = static_cast<uint8_t>(120 + y / 16);
            p[1] = static_cast<uint8_t>(180 - y / 12);
            p[2] = static_cast<uint8_t>(230 - x / 10);
            p[3] = 255;
        }
    auto* t = new Texture2D();
    t->initWithData(rgba.data(), kWidth, kHeight);
    RefPtr<Texture2D> held(t);
    t->release();
    return held;
}

// 100 sprites of four pictures, each rotated, scaled and tinted.
struct SpriteField {
    RefPtr<Scene> scene;
    std::vector<RefPtr<Texture2D>> textures;

    explicit SpriteField(Texture2D* backdrop = nullptr) {
        // The reset comes before any node is made, so each field starts from a fresh director;
        // callers fetch the renderer only after building a field.
        Director::getInstance()->reset();
        scene.reset(Scene::create());
        if (backdrop) {
            Sprite* back = Sprite::createWithTexture(backdrop);
            back->setPosition(kWidth / 2.f, kHeight / 2.f);
            scene->addChild(back, -1);
        }
        textures = {discTexture(96, 255, 200, 80), discTexture(128, 90, 160, 255),
                    discTexture(64, 255, 255, 255), discTexture(112, 200, 90, 200)};
        const Color3B tints[] = {
            {255, 255, 255}, {255, 180, 180}, {180, 255, 200}, {200, 200, 255}, {255, 230, 120}};
        // Everything derives from i, so each run draws the same picture. The steps 97 and 181
        // share no factor with 768 and 1024, which scatters the sprites without repeating a column
        // or row. Sprite 10, for example, lands at (202, 786), turned by 10 degrees, at scale 0.6,
        // with the third texture and the first tint.
        for (int i = 0; i < 100; ++i) {
            Sprite* s = Sprite::createWithTexture(textures[i % 4].get());
            s->setPosition(static_cast<float>((i * 97) % kWidth), static_cast<float>((i * 181) % kHeight));
            s->setRotation(static_cast<float>(i * 37 % 360));
            s->setScale(0.6f + (i % 10) * 0.1f);
            s->setColor(tints[i % 5]);
            scene->addChild(s);
        }
        // Cleared only once the sprites hang in the scene and the scene is held by its RefPtr, so
        // that those references keep them alive; the benchmarks here visit the scene directly and
        // run no director frame.
        AutoreleasePool::getInstance().clear();
    }
};

void BM_Frame100RotatedScaledTintedSprites(benchmark::State& state) {
    SpriteField field;
    Canvas canvas(kWidth, kHeight);
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (auto _ : state) {
        // The canvas is reused, so each iteration starts by wiping the last picture; clearing is
        // part of the measured time.
        canvas.clear(Color4F(0, 0, 0, 1));
        renderer->pushTarget(&canvas);
        field.scene->visit(renderer, DrawState{});
        renderer->popTarget(&canvas);
        benchmark::DoNotOptimize(canvas.pixel(kWidth / 2, kHeight / 2));
    }
}
BENCHMARK(BM_Frame100RotatedScaledTintedSprites)->Unit(benchmark::kMillisecond);

// A snapshot-like picture in a render texture, and a folder to save it in.
struct Snapshot {
    std::string folder;
    // Declared before the field, whose initialiser takes this pointer: members are built in
    // declaration order.
    RefPtr<Texture2D> backdrop = backdropTexture();
    SpriteField field{backdrop.get()};
    RefPtr<RenderTexture> rt;

    Snapshot() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/render-bench-XXXXXX";
        folder = mkdtemp(pattern);
        // Saves by bare file name land in this folder, which is where the benchmark looks for the
        // file's size and what the destructor deletes.
        FileUtils::getInstance().setWritablePath(folder);
        rt.reset(RenderTexture::create(kWidth, kHeight));
        rt->begin();
        field.scene->visit();
        rt->end();
    }
    ~Snapshot() {
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Size of the file in bytes, or 0 when it cannot be read, so a missing file shows up as a zero
// counter.
double fileBytes(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0.0 : static_cast<double>(size);
}

void BM_SaveRenderTextureAsPng(benchmark::State& state) {
    Snapshot shot;
    // The argument picks the format: 0 saves RGB, 1 saves RGBA. Building the snapshot stays
    // outside the timed loop.
    const bool withAlpha = state.range(0) != 0;
    for (auto _ : state)
        if (!shot.rt->saveToFile("Image_Save.png", withAlpha)) state.SkipWithError("save failed");
    state.SetLabel(withAlpha ? "RGBA" : "RGB");
    state.counters["file_bytes"] = fileBytes(shot.folder + "/Image_Save.png");
}
BENCHMARK(BM_SaveRenderTextureAsPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: cairo's own PNG writer on the same pixels (always RGBA).
void BM_CairoWriteToPng(benchmark::State& state) {
    Snapshot shot;
    cairo_surface_t* surface = shot.rt->getTexture()->getSurface();
    const std::string path = shot.folder + "/cairo.png";
    for (auto _ : state)
        if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
            state.SkipWithError("cairo write failed");
    state.counters["file_bytes"] = fileBytes(path);
}
BENCHMARK(BM_CairoWriteToPng)->Unit(benchmark::kMillisecond);

// Cairo writes an opaque surface as RGB; the reference for an RGBA save is
// libpng's default write (its filter choice and zlib level) of the same
// pixels as RGBA, rows converted to straight colour as the engine does.
void BM_LibpngDefaultWriteRgba(benchmark::State& state) {
    Snapshot shot;
    cairo_surface_t* surface = shot.rt->getTexture()->getSurface();
    // Cairo requires a flush before the pixels of a surface are read directly, so that pending
    // drawing has reached memory.
    cairo_surface_flush(surface);
    const unsigned char* base = cairo_image_surface_get_data(surface);
    // Rows are stepped by the surface's own stride in bytes, which cairo may make larger than
    // width times 4.
    const int stride = cairo_image_surface_get_stride(surface);
    const std::string path = shot.folder + "/libpng.png";
    std::vector<uint8_t> row(static_cast<size_t>(kWidth) * 4);
    // Converts one row on request into the shared buffer; the returned pointer holds that row only
    // until the next call. The conversion runs during the write, so its cost is counted.
    auto straightRow = [&](int y) {
        argbRowToPng(reinterpret_cast<const uint32_t*>(base + y * stride), kWidth, true, row.data());
        return row.data();
    };
    for (auto _ : state)
        if (!writeWithLibpngDefaults(path, kWidth, kHeight, true, straightRow)) {
            state.SkipWithError("libpng write failed");
            break;
        }
    state.counters["file_bytes"] = fileBytes(path);
}
BENCHMARK(BM_LibpngDefaultWriteRgba)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Decoding one picture of the pack into a texture's pixels, the cost that
// sets how long the frame that builds a scene waits for its largest picture.
void BM_DecodePackPicture(benchmark::State& state, const char* name) {
    FileUtils::getInstance().setSearchPaths({ICETRUCK_ASSET_DIR});
    // The compressed file is loaded once, before the loop, so that disk reading stays out of the
    // decode time.
    const std::vector<unsigned char> png = FileUtils::getInstance().getDataFromFile(name);
    int w = 0, h = 0;
    std::string error;
    if (!readPngSize(png.data(), png.size(), w, h, error)) {
        state.SkipWithError(("cannot read " + std::string(name)).c_str());
        return;
    }
    // Sized from the PNG's header and reused by every iteration, so allocation is not measured;
    // with one 32-bit value a pixel, the row stride passed to the decoder is w * 4 bytes.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (auto _ : state)
        if (!decodePngToArgb(png.data(), png.size(), w, h, pixels.data(), w * 4, error))
            state.SkipWithError("decode failed");
    state.SetLabel(std::to_string(w) + " x " + std::to_string(h));
}
BENCHMARK_CAPTURE(BM_DecodePackPicture, Main, "Main.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodePackPicture, Levelbg, "Levelbg.png")->Unit(benchmark::kMillisecond);

}  // namespace
