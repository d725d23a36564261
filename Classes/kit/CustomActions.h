#pragma once

#include <cstdint>
#include <string>

#include "engine/actions/Action.h"

// A sound on an animation's timeline: the clip starts when the action starts
// and is stopped when the action's duration is over, so the duration cuts it.
// Removed before its end (its node's actions stopped, the node removed), a
// looping clip is stopped with the action, since it would otherwise loop on
// through the following scenes; a one-shot clip plays on to its natural end.
class SoundAction : public engine::ActionInterval {
public:
    static SoundAction* create(const std::string& file, float duration, int loop);
    ~SoundAction() override;

    void startWithTarget(engine::Node* target) override;
    void stop() override;

    virtual std::string getFileName() const { return fileName; }
    // The effect id the audio player handed back; 0 until the sound starts.
    virtual uint32_t getID() const { return effectId; }
    // The loop flag (non-zero = loop).
    virtual int getIDD() const { return loop; }
    virtual bool init(const std::string& file, float duration, int loop);
    // A new action with the same file, duration and loop flag.
    virtual SoundAction* clone();
    virtual SoundAction* reverse();

private:
    std::string fileName;
    uint32_t effectId = 0;
    int loop = 0;
    bool sounding = false;  // started and not yet stopped
};

// Sets its target's local z order when it starts; takes no time, so a
// sequence can change the drawing order between two steps.
class ZorderLocalAction : public engine::ActionInterval {
public:
    // The value is read as a signed z: all bits set gives -1.
    static ZorderLocalAction* create(const unsigned& z);

    void startWithTarget(engine::Node* target) override;

    // The stored z value.
    virtual uint32_t getFileName() const { return zOrder; }
    virtual bool init(const unsigned& z);

private:
    uint32_t zOrder = 0;
};
