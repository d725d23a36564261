/*
 * Builds the script by running one random generator forward. Each turn of the loop moves a clock
 * on, picks one event and appends its stamped lines to a single text. The clock, the generator and
 * the text live together in Script, so the order of the draws decides the output: one draw more or
 * less changes whatever follows it for the same seed.
 */
#include "engine/testing/ReplayMonkey.h"

#include <cstdarg>
#include <cstdio>
#include <random>

namespace engine::testing {

namespace {

constexpr double kWidth = 768, kHeight = 1024;
constexpr int kShotEvery = 400;

class Script {
public:
    explicit Script(uint64_t seed) : rng_(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // A point on the design area, one in twenty up to 40 points outside it.
    void point(double& x, double& y) {
        const double margin = below(20) == 0 ? 40 : 0;
        // The margin is drawn once for both coordinates, and x is drawn before y.
        x = uniform(-margin, kWidth + margin);
        y = uniform(-margin, kHeight + margin);
    }

    void wait(double lo, double hi) { t_ += uniform(lo, hi); }

    void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // vsnprintf cuts a longer body at 127 characters and still ends it.
        char body[128];
        va_list args;
        va_start(args, format);
        std::vsnprintf(body, sizeof body, format, args);
        va_end(args);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.3f ", t_);
        text_ += stamp;
        text_ += body;
        text_ += '\n';
    }

    void touch(const char* verb, double x, double y, int finger) {
        if (finger == 1)
            line("%s %.1f %.1f", verb, x, y);
        else
            line("%s %.1f %.1f %d", verb, x, y, finger);
    }

    std::string text_;

private:
    std::mt19937_64 rng_;
    double t_ = 0.0;
};

}  // namespace

std::string monkeyReplay(int events, uint64_t seed) {
    Script s(seed);
    s.text_ = "# monkey: " + std::to_string(events) + " events, seed " + std::to_string(seed) + "\n";
    s.line("seed %llu", static_cast<unsigned long long>(seed));
    bool background = false;
    int shots = 0;
    for (int i = 0; i < events; ++i) {
        // Events 0, 7, 14 and so on may follow a pause of up to 1.5 s; the others wait at most 0.4
        // s.
        s.wait(0.02, i % 7 == 0 ? 1.5 : 0.4);
        // A shot uses up its event: 1000 events give shots at 400 and 800. When the game is in the
        // background at that moment, the return waits for the next turn.
        if (i > 0 && i % kShotEvery == 0) {
            s.line("shot monkey_%d", ++shots);
            continue;
        }
        if (background) {  // the game sleeps until it comes back
            s.line("foreground");
            background = false;
            continue;
        }
        const int finger = s.below(25) == 0 ? 2 : 1;
        double x, y;
        s.point(x, y);
        const int pick = s.below(100);
        if (pick < 60) {  // a tap
            s.touch("down", x, y, finger);
            s.wait(0.03, 0.25);
            s.touch("up", x, y, finger);
        } else if (pick < 82) {  // a drag
            s.touch("down", x, y, finger);
            const int steps = 2 + s.below(10);
            double tx, ty;
            s.point(tx, ty);
            for (int k = 1; k <= steps; ++k) {
                s.wait(0.016, 0.05);
                // The last step lands on the target: from x 100 to 200 in 4 steps the moves go to
                // 125, 150, 175 and 200.
                s.touch("move", x + (tx - x) * k / steps, y + (ty - y) * k / steps, finger);
            }
            s.wait(0.016, 0.05);
            s.touch("up", tx, ty, finger);
        } else if (pick < 90) {  // a move with no finger down
            s.touch("move", x, y, finger);
        } else if (pick < 97) {
            s.line("key 6");  // the back key
        } else {
            s.line("background");
            background = true;
        }
    }
    // When the last event left the game in the background, it returns before the closing shot.
    if (background) s.line("foreground");
    s.wait(1.0, 1.0);
    s.line("shot monkey_end");
    s.line("end");
    return s.text_;
}

}  // namespace engine::testing
