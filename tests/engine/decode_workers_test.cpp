// The picture decode workers: how many there are, and that a job gives the
// same pixels whoever runs it, even when its pool ends before reaching it.

#include <gtest/gtest.h>
#include <sched.h>

#include <memory>
#include <vector>

#include "engine/assets/DecodeWorkers.h"
#include "engine/assets/Image.h"
#include "engine/render/Pixels.h"
#include "picture_fixtures.h"

using namespace engine;
using namespace pictures;

namespace {

std::shared_ptr<PictureDecode> jobFor(const std::string& png, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    return std::make_shared<PictureDecode>(std::vector<unsigned char>(png.begin(), png.end()), w, h, s);
}

Color4B pixelOf(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return unpackArgb(reinterpret_cast<const uint32_t*>(row)[x]);
}

// Restores the test thread's CPU affinity when it goes.
struct AffinityScope {
    cpu_set_t saved;
    AffinityScope() { sched_getaffinity(0, sizeof saved, &saved); }
    ~AffinityScope() { sched_setaffinity(0, sizeof saved, &saved); }
};

}  // namespace

// The workers follow the cores the process may use, not the machine's: on
// one core there is still one worker, beside a busy main thread there is one
// fewer than the cores.
TEST(DecodeWorkers, AreSizedFromTheCpuAffinity) {
    AffinityScope restore;
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &restore.saved)) allowed.push_back(cpu);
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(DecodeWorkers::usableCores(), allowed.size());

    for (size_t n : {size_t{1}, size_t{2}, size_t{4}}) {
        if (n > allowed.size()) break;
        SCOPED_TRACE(n);
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        for (size_t i = 0; i < n; ++i) CPU_SET(allowed[i], &narrow);
        ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
        EXPECT_EQ(DecodeWorkers::usableCores(), n);
        const unsigned workers = DecodeWorkers::countFor(DecodeWorkers::usableCores());
        EXPECT_EQ(workers, n == 1 ? 1u : n - 1);
        EXPECT_EQ(DecodeWorkers(workers).count(), workers);
    }
}

// Jobs handed to a pool that ends at once: some ran on a worker, the rest
// are left unclaimed and run on the thread that finishes them. All give the
// pixels of the picture decoded at once; a damaged one says why, and a
// cancelled one never runs.
TEST(DecodeWorkers, EveryJobGivesThePictureWhoeverRunsIt) {
    const std::string good = png(64, 48, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 90,
                       static_cast<uint8_t>(x + y));
    });
    RefPtr<Image> expected(Image::create());
    ASSERT_TRUE(
        expected->initWithImageData(reinterpret_cast<const unsigned char*>(good.data()), good.size()));
    std::string damaged = good;
    for (size_t k = damaged.find("IDAT") + 6; k < damaged.size() - 16; ++k)
        damaged[k] = static_cast<char>(0x5a);

    std::vector<std::shared_ptr<PictureDecode>> jobs;
    for (int i = 0; i < 40; ++i) jobs.push_back(jobFor(good, 64, 48));
    auto broken = jobFor(damaged, 64, 48);
    auto dropped = jobFor(good, 64, 48);
    {
        DecodeWorkers pool(2);
        dropped->cancel();
        for (auto& job : jobs) pool.submit(job);
        pool.submit(broken);
        pool.submit(dropped);
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        jobs[i]->finish();
        ASSERT_TRUE(jobs[i]->error().empty()) << jobs[i]->error();
        cairo_surface_t* s = jobs[i]->takeSurface();
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < 48; y += 7)
            for (int x = 0; x < 64; x += 5) ASSERT_EQ(pixelOf(s, x, y), expected->getPixel(x, y));
        cairo_surface_destroy(s);
    }
    broken->finish();
    EXPECT_FALSE(broken->error().empty());
    EXPECT_FALSE(dropped->runIfUnclaimed());
}
