#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonJson.h"

namespace engine::spine {

SkeletonAnimation::~SkeletonAnimation() = default;

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile,
                                                         const std::string& atlasFile, float scale) {
    auto* node = new SkeletonAnimation();
    std::string error;
    node->ownedAtlas_ = Atlas::createFromFile(atlasFile, &error);
    if (node->ownedAtlas_) {
        SkeletonJson reader(node->ownedAtlas_.get());
        reader.setScale(scale);
        node->ownedData_ = reader.readSkeletonDataFile(jsonFile);
        if (!node->ownedData_) error = reader.getError();
    }
    if (!node->ownedData_) {
        log("SkeletonAnimation: cannot read skeleton \"%s\" with atlas \"%s\", showing nothing: %s",
            jsonFile.c_str(), atlasFile.c_str(), error.c_str());
        node->ownedData_ = std::make_unique<SkeletonData>();
    }
    node->initWithData(node->ownedData_.get());
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data, bool ownsData) {
    auto* node = new SkeletonAnimation();
    if (!data || ownsData) node->ownedData_.reset(data ? data : new SkeletonData());
    node->initWithData(data ? data : node->ownedData_.get());
    node->autorelease();
    return node;
}

void SkeletonAnimation::initWithData(SkeletonData* data) {
    data_ = data;
    skeleton_ = std::make_unique<Skeleton>(*data);
    state_ = std::make_unique<AnimationState>(*data);
    // Registered now, while the node is new, so that it updates before the
    // nodes built after it.
    scheduleUpdate();
}

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    return state_->setAnimation(trackIndex, name, loop);
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    return state_->addAnimation(trackIndex, name, loop, delay);
}

void SkeletonAnimation::setToSetupPose() {
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::setBonesToSetupPose() {
    skeleton_->setBonesToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::setSlotsToSetupPose() { skeleton_->setSlotsToSetupPose(); }

void SkeletonAnimation::update(float dt) {
    state_->update(dt * timeScale_);
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

Rect SkeletonAnimation::getBoundingBox() const {
    Rect local = skeleton_->getBounds();
    if (scaleX_ == 0.f || scaleY_ == 0.f || local.size.width <= 0.f || local.size.height <= 0.f) {
        Vec2 p = getNodeToParentTransform().apply(local.origin);
        return {p.x, p.y, 0.f, 0.f};
    }
    return getNodeToParentTransform().applyToRect(local);
}

}  // namespace engine::spine
