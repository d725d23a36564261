/*
 * Holds the keys of one animated property in parallel arrays and evaluates them at a given time.
 * Adding a key finds its place by binary search and inserts at that index in the times, the curves
 * and either the values or the attachment names, so one index serves them all. Applying finds the
 * key in force, blends towards the next where there are values, and combines the result with the
 * set-up pose rather than the current one, so repeated calls do not accumulate.
 */
#include "engine/skeleton/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Slot.h"

namespace engine::spine {

namespace {

int strideOf(Timeline::Type type) {
    switch (type) {
        case Timeline::Type::Rotate:
            return 1;
        case Timeline::Type::Translate:
        case Timeline::Type::Scale:
        case Timeline::Type::Shear:
            return 2;
        case Timeline::Type::Color:
            return 4;
        case Timeline::Type::Attachment:
            return 0;
    }
    return 0;
}

// Degrees into [-180, 180): a rotation between two keys takes the short way.
float shortWay(float degrees) {
    // Keys at 170 and -170 differ by -340: adding 180 gives -160, fmod keeps the sign, adding 360
    // gives 200, and taking 180 off leaves a turn of 20.
    float d = std::fmod(degrees + 180.f, 360.f);
    if (d < 0.f) d += 360.f;
    return d - 180.f;
}

}  // namespace

Timeline::Timeline(Type type, int target) : type_(type), target_(target), stride_(strideOf(type)) {}

size_t Timeline::insertionPoint(float time) const {
    // The first key later than the time. That puts a new key after those of equal time, and one
    // less is the key in force.
    return static_cast<size_t>(std::upper_bound(times_.begin(), times_.end(), time) - times_.begin());
}

void Timeline::addKey(float time, const float* values, const Curve& curve) {
    size_t at = insertionPoint(time);
    times_.insert(times_.begin() + at, time);
    curves_.insert(curves_.begin() + at, curve);
    values_.insert(values_.begin() + at * stride_, values, values + stride_);
}

void Timeline::addAttachmentKey(float time, const std::string& attachmentName) {
    size_t at = insertionPoint(time);
    times_.insert(times_.begin() + at, time);
    curves_.insert(curves_.begin() + at, Curve::stepped());
    attachmentNames_.insert(attachmentNames_.begin() + at, attachmentName);
}

int Timeline::keyAt(float time) const { return static_cast<int>(insertionPoint(time)) - 1; }

bool Timeline::sample(float time, float* out) const {
    int k = keyAt(time);
    if (k < 0) return false;
    const float* from = &values_[k * stride_];
    // The last key has nothing to blend towards, so its values hold from there on.
    if (static_cast<size_t>(k) + 1 == times_.size()) {
        std::copy(from, from + stride_, out);
        return true;
    }
    const float* to = from + stride_;
    // Never zero: the next key is strictly later than the sampled time, even when several keys
    // share one time.
    float span = times_[k + 1] - times_[k];
    float p = curves_[k].apply((time - times_[k]) / span);
    for (int i = 0; i < stride_; ++i) {
        float change = to[i] - from[i];
        if (type_ == Type::Rotate) change = shortWay(change);
        out[i] = from[i] + change * p;
    }
    return true;
}

void Timeline::apply(Skeleton& skeleton, float time) const {
    if (type_ == Type::Attachment) {
        Slot& slot = skeleton.getSlots()[target_];
        int k = keyAt(time);
        // Before the first key the slot goes back to its set-up attachment, so rewinding undoes
        // later keys.
        const std::string& name = k < 0 ? slot.getData().attachmentName : attachmentNames_[k];
        slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(target_, name));
        return;
    }
    if (type_ == Type::Color) {
        Slot& slot = skeleton.getSlots()[target_];
        float v[4];
        if (sample(time, v))
            slot.color.set(v[0], v[1], v[2], v[3]);
        else
            slot.color = slot.getData().color;
        return;
    }

    Bone& bone = skeleton.getBones()[target_];
    const BoneData& setup = bone.getData();
    // Before the first key these zeros stay untouched and serve as neutral offsets. Scale
    // multiplies, so it needs 1 instead and checks the flag.
    float v[2] = {0.f, 0.f};
    bool keyed = sample(time, v);
    switch (type_) {
        case Type::Rotate:
            bone.setRotation(setup.rotation + (keyed ? v[0] : 0.f));
            break;
        case Type::Translate:
            bone.setX(setup.x + v[0]);
            bone.setY(setup.y + v[1]);
            break;
        case Type::Scale:
            bone.setScaleX(setup.scaleX * (keyed ? v[0] : 1.f));
            bone.setScaleY(setup.scaleY * (keyed ? v[1] : 1.f));
            break;
        case Type::Shear:
            bone.setShearX(setup.shearX + v[0]);
            bone.setShearY(setup.shearY + v[1]);
            break;
        default:
            break;
    }
}

}  // namespace engine::spine
