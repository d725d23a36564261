#pragma once

#include <string>
#include <vector>

#include "engine/skeleton/Curve.h"

namespace engine::spine {

class Skeleton;

// The keys of one animated property of one bone or slot. Bone timelines
// hold values relative to the set-up pose: rotate adds degrees, translate and
// shear add offsets, scale multiplies. Slot timelines hold absolute values.
class Timeline {
public:
    enum class Type { Rotate, Translate, Scale, Shear, Attachment, Color };

    Timeline(Type type, int target);

    Type getType() const { return type_; }
    // The bone index for bone timelines, else the slot index.
    int getTarget() const { return target_; }
    // Values per key: rotate 1, translate, scale and shear 2 (x, y), colour 4
    // (r, g, b, a), attachment 0.
    int getValueCount() const { return stride_; }
    size_t getKeyCount() const { return times_.size(); }
    float getKeyTime(size_t key) const { return times_[key]; }
    // The time of the last key.
    float getDuration() const { return times_.empty() ? 0.f : times_.back(); }

    // Keys are kept in time order; a key at a time already keyed goes after it.
    // `curve` shapes the way to the following key.
    void addKey(float time, const float* values, const Curve& curve);
    // An attachment key; an empty name shows nothing.
    void addAttachmentKey(float time, const std::string& attachmentName);

    // The values at `time` into `out` (getValueCount() floats). False before
    // the first key, where the property keeps its set-up value.
    bool sample(float time, float* out) const;
    // Writes the property at `time` into the skeleton.
    void apply(Skeleton& skeleton, float time) const;

private:
    // Index of the last key at or before `time`, or -1.
    int keyAt(float time) const;
    size_t insertionPoint(float time) const;

    Type type_;
    int target_;
    int stride_;
    std::vector<float> times_;
    std::vector<float> values_;  // stride_ per key
    std::vector<Curve> curves_;  // the way from each key to the next
    std::vector<std::string> attachmentNames_;
};

}  // namespace engine::spine
