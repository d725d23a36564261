/*
 * Reads a particle system from a property list, simulates its particles and draws each as a
 * textured square. Loading turns the file's entries into values with variances, from which
 * addParticle() draws the start and the rates of change of one particle. While the node is
 * running, update() emits, ages and moves the particles, and draw() only reads the list that
 * update() leaves. A file that is refused leaves a system with room for no particles, which stays
 * inactive even after a reset.
 */
#include "engine/scene/ParticleSystemQuad.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/RefusedFiles.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Uniform in -1..1, from the engine's one random source.
float random11() { return static_cast<float>(arc4random() / 4294967295.0 * 2.0 - 1.0); }

// A missing key is not an error: the fallback stands in silently.
float number(const ValueMap& d, const char* key, float fallback = 0.f) {
    auto it = d.find(key);
    return it == d.end() ? fallback : it->second.asFloat();
}

std::string text(const ValueMap& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? std::string() : it->second.asString();
}

// The channel name is appended to the prefix, as in "startColor" + "Red"; a missing channel counts
// as 0.
Color4F colour(const ValueMap& d, const std::string& prefix) {
    return {number(d, (prefix + "Red").c_str()), number(d, (prefix + "Green").c_str()),
            number(d, (prefix + "Blue").c_str()), number(d, (prefix + "Alpha").c_str())};
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// A scene makes a system from the same file at every burst: what is wrong
// with a file is said once (until the asset folders change), not at each.
void sayOnce(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void sayOnce(LogLevel level, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Shared by every system and keyed by the finished text, so two different complaints about one
    // file are both logged. Text beyond the 1023 characters that fit is cut off.
    static RefusedFiles said;
    if (said.add(line)) logText(line, level);
}

// Whole numbers are read through the value's own saturating conversion: a
// damaged file's 1e20 or -3 must not reach a float-to-int cast.
int whole(const ValueMap& d, const char* key, int fallback) {
    auto it = d.find(key);
    return it == d.end() ? fallback : it->second.asInt();
}

// Apart from the two single values, a factor is accepted anywhere from SRC_COLOR to
// ONE_MINUS_DST_COLOR, both included.
bool knownFactor(int f) {
    return f == BlendFunc::ZERO || f == BlendFunc::ONE ||
           (f >= static_cast<int>(BlendFunc::SRC_COLOR) &&
            f <= static_cast<int>(BlendFunc::ONE_MINUS_DST_COLOR));
}

uint32_t blendFactor(const ValueMap& d, const char* key, uint32_t fallback, const std::string& name) {
    const int f = whole(d, key, static_cast<int>(fallback));
    // A missing key gives the fallback, which the callers take from the known factors, so the
    // lookup with at() below is reached only when the key exists.
    if (knownFactor(f)) return static_cast<uint32_t>(f);
    // The file's own value, not the whole number it saturated to.
    sayOnce(LogLevel::Warning, "ParticleSystemQuad: \"%s\": %s %s is not a blend factor; %u used",
            name.c_str(), key, d.at(key).asString().c_str(), fallback);
    return fallback;
}

// Each character adds six bits and a byte is taken as soon as eight are there. "TWFu" has the
// values 19, 22, 5 and 46 and gives the three bytes of "Man", with 4, 2 and then 0 bits left over
// in between.
std::vector<unsigned char> decodeBase64(const std::string& in) {
    auto value = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<unsigned char> out;
    out.reserve(in.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : in) {
        // Padding ends the data; leftover bits that do not fill a byte are dropped.
        if (c == '=') break;
        const int v = value(c);
        if (v < 0) continue;  // line breaks and spaces
        // Old bits run off the top of the unsigned buffer without harm, since no more than the
        // lowest 12 are still needed.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

// More than any embedded particle picture needs (they are a few kilobytes); a
// small damaged stream could otherwise inflate without end.
constexpr size_t kMaxInflated = 16u << 20;

// Gzip or zlib streams (the header tells which); empty on a broken stream or
// one that inflates beyond kMaxInflated.
std::vector<unsigned char> inflateAll(const std::vector<unsigned char>& in) {
    std::vector<unsigned char> out;
    z_stream z{};
    // 15 allows the largest window, and adding 32 makes zlib detect the header by itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return out;
    // zlib declares its input pointer non-const but does not write through it.
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    unsigned char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        // Only the part of the chunk filled in this round is appended.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        // Tested after each chunk, so the output passes the limit by one chunk at most.
        if (out.size() > kMaxInflated) break;
        // The input is used up and the chunk was not filled, so nothing more can come. With a full
        // chunk zlib may still hold output, and the loop has to go on.
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // truncated
    }
    inflateEnd(&z);
    // Only a stream that reached its end counts; a partly inflated picture is thrown away.
    if (status != Z_STREAM_END || out.size() > kMaxInflated) out.clear();
    return out;
}

bool isPng(const std::vector<unsigned char>& d) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return d.size() >= 8 && std::equal(sig, sig + 8, d.begin());
}

// Keeps the slash so that a file name can be appended directly: "fx/fire.plist" gives "fx/", and a
// bare "fire.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Returns a system even when loading fails, so callers need no null check; the result is
// autoreleased.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new ParticleSystemQuad();
    system->initWithFile(plistFile);  // a bad file gives an empty system
    system->autorelease();
    return system;
}

ParticleSystemQuad::ParticleSystemQuad() = default;
ParticleSystemQuad::~ParticleSystemQuad() = default;

void ParticleSystemQuad::setTexture(Texture2D* texture) { texture_.reset(texture); }

bool ParticleSystemQuad::initWithFile(const std::string& plistFile) {
    ValueMap dict = FileUtils::getInstance().getValueMapFromFile(plistFile);
    if (dict.empty()) {
        sayOnce(LogLevel::Error, "ParticleSystemQuad: \"%s\" could not be read; the system stays empty",
                plistFile.c_str());
        return false;
    }
    // The folder goes along so that the picture is looked for beside the property list, and the
    // name serves the log and the texture key.
    return initWithDictionary(dict, folderOf(plistFile), plistFile);
}

bool ParticleSystemQuad::initWithDictionary(const ValueMap& d, const std::string& folder,
                                            const std::string& name) {
    // Cleared before any check, so that a refusal below leaves nothing of an earlier file running.
    particles_.clear();
    total_ = 0;
    active_ = false;
    const float maxParticles = number(d, "maxParticles", -1.f);
    // Written as a negated comparison so that NaN is refused as well; a missing count arrives here
    // as -1.
    if (!(maxParticles >= 1.f) || d.find("particleLifespan") == d.end()) {
        sayOnce(LogLevel::Error,
                "ParticleSystemQuad: \"%s\" is not a particle system (no maxParticles or particleLifespan); "
                "the system stays empty",
                name.c_str());
        return false;
    }
    // Every particle's room is taken up front; a damaged count must not ask
    // for more memory than the machine has.
    if (maxParticles > static_cast<float>(PARTICLE_LIMIT)) {
        sayOnce(LogLevel::Warning,
                "ParticleSystemQuad: \"%s\" asks for %.0f particles, more than %d; the system stays empty",
                name.c_str(), static_cast<double>(maxParticles), PARTICLE_LIMIT);
        return false;
    }
    total_ = static_cast<int>(maxParticles);
    particles_.reserve(static_cast<size_t>(total_));
    const int emitterType = whole(d, "emitterType", 0);
    if (emitterType != 0 && emitterType != 1)
        sayOnce(
            LogLevel::Warning,
            "ParticleSystemQuad: \"%s\": emitterType %s is neither 0 (gravity) nor 1 (radius); gravity used",
            name.c_str(), d.at("emitterType").asString().c_str());
    mode_ = emitterType == 1 ? Mode::RADIUS : Mode::GRAVITY;
    // Without an entry the system emits until it is stopped.
    duration_ = number(d, "duration", DURATION_INFINITY);
    auto varied = [&d](const char* key, const char* varianceKey, float fallback = 0.f) {
        return Varied{number(d, key, fallback), number(d, varianceKey)};
    };
    // Builds keys such as "startColorRed" and "startColorVarianceRed". A missing variance is 0,
    // which makes the value exact.
    auto variedColor = [&d](const char* key) {
        return VariedColor{colour(d, key), colour(d, std::string(key) + "Variance")};
    };
    lifespan_ = varied("particleLifespan", "particleLifespanVariance");
    life_ = lifespan_.value;
    // Spreads the full count over one mean lifespan, so new particles replace those that die: 100
    // particles living 2 s give 50 per second. A lifespan of 0 gives rate 0, and update() then
    // emits nothing.
    emissionRate_ = life_ > 0.f ? static_cast<float>(total_) / life_ : 0.f;
    angle_ = varied("angle", "angleVariance");
    setPosition(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    posVar_ = {number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey")};
    startSize_ = varied("startParticleSize", "startParticleSizeVariance");
    // Without an end size the particles keep the size they started with.
    endSize_ = varied("finishParticleSize", "finishParticleSizeVariance", START_SIZE_EQUAL_TO_END_SIZE);
    startColor_ = variedColor("startColor");
    endColor_ = variedColor("finishColor");
    startSpin_ = varied("rotationStart", "rotationStartVariance");
    endSpin_ = varied("rotationEnd", "rotationEndVariance");
    gravity_ = {number(d, "gravityx"), number(d, "gravityy")};
    speed_ = varied("speed", "speedVariance");
    radialAccel_ = varied("radialAcceleration", "radialAccelVariance");
    tangentialAccel_ = varied("tangentialAcceleration", "tangentialAccelVariance");
    rotationIsDir_ = d.count("rotationIsDir") && d.at("rotationIsDir").asBool();
    // In radius mode a particle starts at the file's maximum radius and moves toward the minimum.
    startRadius_ = varied("maxRadius", "maxRadiusVariance");
    endRadius_ = varied("minRadius", "minRadiusVariance");
    rotatePerSecond_ = varied("rotatePerSecond", "rotatePerSecondVariance");

    // The files give factors for straight-alpha pictures; ours are
    // premultiplied, and the particle colour is premultiplied too, so a
    // source factor of SRC_ALPHA would apply the alpha twice.
    blend_.src = blendFactor(d, "blendFuncSource", BlendFunc::ONE, name);
    blend_.dst = blendFactor(d, "blendFuncDestination", BlendFunc::ONE_MINUS_SRC_ALPHA, name);
    if (blend_.src == BlendFunc::SRC_ALPHA) blend_.src = BlendFunc::ONE;

    // May be null; the system then still emits and ages its particles, but draw() skips them.
    texture_.reset(loadTexture(d, folder, name));
    active_ = true;
    elapsed_ = 0.0;
    emitCounter_ = 0.0;
    return true;
}

// Tries the named file beside the property list, then the name as given, then a texture cached
// under that name, and last the embedded data. Null means that none of them gave a picture.
Texture2D* ParticleSystemQuad::loadTexture(const ValueMap& d, const std::string& folder,
                                           const std::string& name) {
    const std::string file = text(d, "textureFileName");
    TextureCache* cache = TextureCache::getInstance();
    FileUtils& files = FileUtils::getInstance();
    if (!file.empty()) {
        for (const std::string& candidate : {folder + file, file})
            if (!files.fullPathForFilename(candidate).empty())
                if (Texture2D* t = cache->addImage(candidate)) return t;
        // Also finds a picture that an earlier system stored under this name from its embedded
        // data, which spares decoding it again.
        if (Texture2D* t = cache->getTextureForKey(file)) return t;
    }
    std::vector<unsigned char> data = decodeBase64(text(d, "textureImageData"));
    // Embedded data may be a plain PNG or a compressed picture; what lacks the PNG signature is
    // inflated, and a failure leaves it empty.
    if (!data.empty() && !isPng(data)) data = inflateAll(data);
    if (!data.empty()) {
        RefPtr<Image> image(Image::create());
        if (image->initWithImageData(data.data(), data.size())) {
            // A picture without a file name is stored under the system's own name, such as
            // "fx/fire.plist#texture", so that systems from different files do not share it.
            if (Texture2D* t = cache->addImage(image.get(), file.empty() ? name + "#texture" : file))
                return t;
        }
    }
    sayOnce(LogLevel::Warning,
            "ParticleSystemQuad: \"%s\": no picture for its particles (\"%s\" not found, no usable embedded "
            "data); "
            "they are not drawn",
            name.c_str(), file.c_str());
    return nullptr;
}

void ParticleSystemQuad::onEnter() {
    // Has to come first: it sets the running flag, without which the update would be scheduled
    // paused.
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystemQuad::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Ends emission only; living particles play out their time in update().
void ParticleSystemQuad::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0.0;
}

void ParticleSystemQuad::resetSystem() {
    particles_.clear();
    active_ = total_ > 0;
    elapsed_ = 0.0;
    emitCounter_ = 0.0;
    // update() drops its own schedule when a burst has finished, so it has to be registered again.
    // A node outside a running tree gets it from onEnter().
    if (isRunning()) scheduleUpdateWithPriority(1);
}

// Uniform around the value: 10 with a variance of 3 gives 7 to 13.
float ParticleSystemQuad::Varied::draw() const { return value + variance * random11(); }

// Each channel varies on its own and is held to 0..1, so 0.9 with a variance of 0.3 reaches 1 and
// not 1.2.
Color4F ParticleSystemQuad::VariedColor::draw() const {
    return {clamp01(value.r + variance.r * random11()), clamp01(value.g + variance.g * random11()),
            clamp01(value.b + variance.b * random11()), clamp01(value.a + variance.a * random11())};
}

void ParticleSystemQuad::addParticle() {
    constexpr float kRadians = static_cast<float>(M_PI / 180.0);
    Particle p;
    // A variance larger than the lifespan can give a negative time, which becomes 0; such a
    // particle is removed in the same update that made it.
    p.timeToLive = std::max(0.f, lifespan_.draw());
    p.pos = {posVar_.x * random11(), posVar_.y * random11()};
    const float life = p.timeToLive > 0.f ? p.timeToLive : 1.f;  // rates of a particle that dies at once
    const Color4F start = startColor_.draw(), end = endColor_.draw();
    p.color = start;
    // Rates per second that reach the end colour just as the particle dies: from 1 to 0 over 2 s
    // is -0.5.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    p.size = std::max(0.f, startSize_.draw());
    // Compares the stored value and not a drawn one, which a variance would move off the marker.
    const bool sameSize = endSize_.value == START_SIZE_EQUAL_TO_END_SIZE;
    p.deltaSize = sameSize ? 0.f : (std::max(0.f, endSize_.draw()) - p.size) / life;
    const float startSpin = startSpin_.draw();
    p.rotation = startSpin;
    // Uses the start spin drawn above; a second draw would give a different start and miss the end
    // value.
    p.deltaRotation = (endSpin_.draw() - startSpin) / life;

    const float angle = angle_.draw() * kRadians;
    if (mode_ == Mode::GRAVITY) {
        // Angle 0 points right and 90 up.
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed_.draw();
        p.radialAccel = radialAccel_.draw();
        p.tangentialAccel = tangentialAccel_.draw();
        // Negated because rotation runs clockwise: a particle flying straight up gets -90. It is
        // set at birth only and does not follow later turns of the path.
        if (rotationIsDir_) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kRadians;
    } else {
        p.radius = startRadius_.draw();
        p.deltaRadius = (endRadius_.draw() - p.radius) / life;
        p.angle = angle;
        // Holds radians per second despite its name, to match the angle, which is in radians too.
        p.degreesPerSecond = rotatePerSecond_.draw() * kRadians;
    }
    particles_.push_back(p);
}

void ParticleSystemQuad::update(float dt) {
    // Emission and the system's age are counted in double with the engine's
    // time tolerance, so that a rate of 50 per second emits 50 particles in
    // 60 steps of 1/60 s, and a 0.5 s system emits for exactly 30 of them.
    constexpr double kTolerance = 1e-6;
    if (active_ && emissionRate_ > 0.f) {
        const double interval = 1.0 / emissionRate_;
        // Time spent at full count is not saved up, so room that becomes free is not filled by a
        // sudden burst.
        if (!isFull()) emitCounter_ += dt;
        while (!isFull() && emitCounter_ + kTolerance >= interval) {
            addParticle();
            // Subtracts instead of resetting, so the remainder carries into the next frame. At 50
            // per second, a step of 0.05 s emits two particles and keeps 0.01 s.
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        if (duration_ != DURATION_INFINITY && elapsed_ + kTolerance >= duration_) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last particle fills the gap, which avoids shifting the rest. The index stays
            // where it is, because the moved particle has not been updated yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::GRAVITY) {
            Vec2 radial;
            const float len = p.pos.length();
            // A particle exactly on the centre has no outward direction, so its radial and
            // tangential pulls are zero for this step.
            if (len > 0.f) radial = p.pos / len;
            Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
            p.dir += accel * dt;
            // Uses the speed just changed: with gravity -100, an upward speed of 50 and a step of
            // 0.1 s, the speed becomes 40 and the particle rises by 4.
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position follows from angle and radius alone, so the source variance set at
            // birth has no effect in this mode. Both axes are negated, which puts angle 0 to the
            // left of the centre.
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // Stops at 0, since a negative size would mirror the square; draw() leaves such particles
        // out.
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (!active_ && particles_.empty() && !(autoRemoveOnFinish_ && parent_)) {
        // A finished burst that stays (scenes keep theirs) has nothing to do
        // each frame until it is reset.
        unscheduleUpdate();
        return;
    }
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && parent_) {
        unscheduleUpdate();
        // The parent holds the last reference; let it go at the end of the frame.
        retain();
        removeFromParentAndCleanup(true);
        autorelease();
    }
}

// Positions are relative to the node's origin. The order is not stable, because a removal moves
// the last particle forward.
std::vector<Vec2> ParticleSystemQuad::getParticlePositions() const {
    std::vector<Vec2> out;
    out.reserve(particles_.size());
    for (const auto& p : particles_) out.push_back(p.pos);
    return out;
}

void ParticleSystemQuad::draw(Renderer* renderer, const DrawState& state) {
    if (!renderer || !texture_ || particles_.empty()) return;
    const Size texSize = texture_->getContentSize();
    // Texture, rectangle and blending are common to the particles, so one quad is filled once and
    // only its transform and colour change in the loop.
    TextureQuad quad;
    quad.texture = texture_.get();
    quad.rect = Rect(Vec2::ZERO, texSize);
    quad.blend = blend_;
    const float nodeOpacity = state.opacity / 255.f;
    const Color4F tint(state.color);
    for (const auto& p : particles_) {
        if (p.size <= 0.f) continue;
        // Square of the particle's size centred on it, turned clockwise.
        const double rad = -p.rotation * M_PI / 180.0;
        const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
        // Scales the picture to a square whatever its shape: at size 16 a 64 by 32 texture gets
        // 0.25 and 0.5.
        const float sx = p.size / texSize.width, sy = p.size / texSize.height;
        AffineTransform local;
        local.a = cs * sx;
        local.b = sn * sx;
        local.c = -sn * sy;
        local.d = cs * sy;
        // Places the picture's middle on the particle: unrotated, a texture 64 wide scaled by 0.25
        // starts 8 left of it.
        local.tx = p.pos.x - (local.a * texSize.width + local.c * texSize.height) / 2.f;
        local.ty = p.pos.y - (local.b * texSize.width + local.d * texSize.height) / 2.f;
        // The particles live in the node's space, so moving or turning the node carries along
        // those already emitted.
        quad.transform = state.transform * local;
        // The per-frame steps can carry a channel slightly past 0 or 1, hence the clamp at
        // drawing. The node's opacity scales alpha only.
        quad.color = {clamp01(p.color.r) * tint.r, clamp01(p.color.g) * tint.g, clamp01(p.color.b) * tint.b,
                      clamp01(p.color.a) * nodeOpacity};
        renderer->drawQuad(quad);
    }
}

}  // namespace engine
