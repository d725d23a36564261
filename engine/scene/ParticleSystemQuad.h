#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

// A particle emitter read from a particle-designer property list. It
// simulates itself once per frame while it is running (its own update,
// scheduled when it enters), draws every live particle as a textured square
// in its own space, and takes every random draw from `arc4random`. A
// missing or malformed plist gives an empty system that never emits, and a
// log line naming the file.
//
// Particles move with the emitter: they are kept in the system's space.
class ParticleSystemQuad : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    static constexpr float DURATION_INFINITY = -1.f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;
    // More particles than any designer file uses; a file asking for more is
    // refused as damaged.
    static constexpr int PARTICLE_LIMIT = 100000;

    static ParticleSystemQuad* create(const std::string& plistFile);
    ParticleSystemQuad();
    ~ParticleSystemQuad() override;
    bool initWithFile(const std::string& plistFile);
    // `folder` is where the texture file is looked for first ("" for none).
    bool initWithDictionary(const ValueMap& dictionary, const std::string& folder, const std::string& name);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const DrawState& state) override;

    bool isActive() const { return active_; }
    bool isFull() const { return static_cast<int>(particles_.size()) >= total_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    int getTotalParticles() const { return total_; }
    // Stops emitting; live particles run out their lives.
    void stopSystem();
    // Drops every particle and starts emitting again from time 0.
    void resetSystem();
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    // Particles per second; maxParticles / particleLifespan from the file.
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float getLife() const { return life_; }
    Mode getEmitterMode() const { return mode_; }
    const Vec2& getGravity() const { return gravity_; }

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture);
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

    // Positions of the live particles in the system's space.
    std::vector<Vec2> getParticlePositions() const;

private:
    struct Particle {
        Vec2 pos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    void addParticle();
    Texture2D* loadTexture(const ValueMap& dict, const std::string& folder, const std::string& name);

    std::vector<Particle> particles_;
    int total_ = 0;
    bool active_ = false;
    bool autoRemoveOnFinish_ = false;
    double elapsed_ = 0.0;
    double emitCounter_ = 0.0;

    // A value and the spread of its random draws: value + variance * U(-1, 1).
    struct Varied {
        float value = 0.f;
        float variance = 0.f;
        float draw() const;
    };
    struct VariedColor {
        Color4F value, variance;
        Color4F draw() const;  // each channel clamped to 0..1
    };

    Mode mode_ = Mode::GRAVITY;
    float duration_ = DURATION_INFINITY;
    float emissionRate_ = 0.f;
    float life_ = 0.f;
    Varied lifespan_, angle_, startSize_, endSize_, startSpin_, endSpin_;
    Vec2 posVar_;
    VariedColor startColor_, endColor_;
    // gravity mode
    Vec2 gravity_;
    Varied speed_, radialAccel_, tangentialAccel_;
    bool rotationIsDir_ = false;
    // radius mode
    Varied startRadius_, endRadius_, rotatePerSecond_;

    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
