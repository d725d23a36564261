/*
 * Builds a scene node around one skeleton and one animation state that share the same skeleton
 * data, which the node may own or only borrow. Both factories end in `initWithData`, so the
 * skeleton and state exist before a caller sees the node, and the other methods use them without
 * null tests. Each frame `update` turns track time into local bone poses and then world
 * transforms. `draw` reads those transforms and the slots to send one textured quad per visible
 * region, changing nothing in the skeleton.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/SkeletonJson.h"

namespace engine::spine {

namespace {

// Blend factors for premultiplied pictures.
BlendFunc blendFor(BlendMode mode) {
    switch (mode) {
        case BlendMode::Additive:
            // The picture's colour already carries its alpha, so the source factor is ONE;
            // SRC_ALPHA here would apply alpha twice and darken soft edges.
            return {BlendFunc::ONE, BlendFunc::ONE};
        case BlendMode::Multiply:
            return {BlendFunc::DST_COLOR, BlendFunc::ONE_MINUS_SRC_ALPHA};
        case BlendMode::Screen:
            return {BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_COLOR};
        case BlendMode::Normal:
            break;
    }
    return {BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA};
}

}  // namespace

// Members are destroyed in reverse order of declaration: the state and skeleton go before the data
// they were built from, and owned data before the atlas its attachments point into.
SkeletonAnimation::~SkeletonAnimation() = default;

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile,
                                                         const std::string& atlasFile, float scale) {
    auto* node = new SkeletonAnimation();
    std::string error;
    // The atlas comes first because the JSON reader is built on it; if it fails, the JSON is not
    // read and `error` keeps the atlas's reason.
    node->ownedAtlas_ = Atlas::createFromFile(atlasFile, &error);
    if (node->ownedAtlas_) {
        SkeletonJson reader(node->ownedAtlas_.get());
        reader.setScale(scale);
        node->ownedData_ = reader.readSkeletonDataFile(jsonFile);
        if (!node->ownedData_) error = reader.getError();
    }
    if (!node->ownedData_) {
        logError("SkeletonAnimation: cannot read skeleton \"%s\" with atlas \"%s\", showing nothing: %s",
                 jsonFile.c_str(), atlasFile.c_str(), error.c_str());
        // Empty data stands in for the failed read, so that `initWithData` can dereference its
        // argument.
        node->ownedData_ = std::make_unique<SkeletonData>();
    }
    node->initWithData(node->ownedData_.get());
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data, bool ownsData) {
    auto* node = new SkeletonAnimation();
    // Borrowed data leaves `ownedData_` null and is reached through `data_` alone; null data is
    // replaced by an empty object that the node owns whatever `ownsData` says.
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
    // Refreshed here so that bone positions read before the next update match the new pose.
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::setBonesToSetupPose() {
    skeleton_->setBonesToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::setSlotsToSetupPose() { skeleton_->setSlotsToSetupPose(); }

void SkeletonAnimation::update(float dt) {
    // The order matters: applying before advancing, or deriving world transforms before applying,
    // would show a pose one frame old. With a time scale of 0.5, a `dt` of 0.02 advances the
    // tracks by 0.01.
    state_->update(dt * timeScale_);
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::draw(Renderer* renderer, const DrawState& state) {
    if (!renderer) return;
    const Color node(state.color.r / 255.f, state.color.g / 255.f, state.color.b / 255.f,
                     state.opacity / 255.f);
    const Color tint = node * skeleton_->color;
    RegionAttachment::Quad v;
    for (const Slot* slot : skeleton_->getDrawOrder()) {
        const Attachment* a = slot->getAttachment();
        // This type test is what makes the `static_cast` below valid.
        if (!a || a->getType() != Attachment::Type::Region) continue;
        const auto* attachment = static_cast<const RegionAttachment*>(a);
        const AtlasRegion* r = attachment->getRegion();
        if (!r || !r->page->texture) continue;
        const Color c = tint * slot->color * attachment->color;
        // A region of 100 x 40 stored turned covers 40 x 100 texels in the page.
        const float footW = static_cast<float>(r->rotate ? r->height : r->width);
        const float footH = static_cast<float>(r->rotate ? r->width : r->height);
        // Besides skipping invisible quads, this keeps the divisions by `footW` and `footH` below
        // away from zero.
        if (!(c.a > 0.f) || footW <= 0.f || footH <= 0.f) continue;

        // The quad spans the region's footprint in the page, y up from its
        // bottom-left texel; map it onto the attachment's corners (bottom-left,
        // bottom-right, top-right, top-left in v). A region stored turned
        // clockwise has the picture's bottom-right corner at the footprint's
        // bottom-left and the picture's bottom edge along the footprint's left.
        attachment->computeWorldVertices(slot->getBone(), v);
        // These index the x of a corner in `v`, with its y one further on. Turned, the origin is
        // bottom-right (2), X runs to top-right (4) and Y to bottom-left (0).
        const int origin = r->rotate ? 2 : 0, alongX = r->rotate ? 4 : 2, alongY = r->rotate ? 0 : 6;
        AffineTransform fit;
        // Each column is the corner-to-corner step per texel: with `footW` 40 and x going from 10
        // to 90, `a` is 2, and texel 40 lands at 10 + 80 = 90. Three corners settle the transform;
        // the fourth is not read.
        fit.a = (v[alongX] - v[origin]) / footW;
        fit.b = (v[alongX + 1] - v[origin + 1]) / footW;
        fit.c = (v[alongY] - v[origin]) / footH;
        fit.d = (v[alongY + 1] - v[origin + 1]) / footH;
        fit.tx = v[origin];
        fit.ty = v[origin + 1];

        TextureQuad quad;
        quad.texture = r->page->texture;
        quad.rect = Rect(static_cast<float>(r->x), static_cast<float>(r->y), footW, footH);
        quad.transform = state.transform * fit;
        quad.color = Color4F(c.r, c.g, c.b, c.a);
        quad.blend = blendFor(slot->getData().blendMode);
        renderer->drawQuad(quad);
    }
}

Rect SkeletonAnimation::getBoundingBox() const {
    Rect local = skeleton_->getBounds();
    // A box without area collapses to its mapped origin, so a local box of 50 x 0 reports no width
    // either.
    if (scaleX_ == 0.f || scaleY_ == 0.f || local.size.width <= 0.f || local.size.height <= 0.f) {
        Vec2 p = getNodeToParentTransform().apply(local.origin);
        return {p.x, p.y, 0.f, 0.f};
    }
    return getNodeToParentTransform().applyToRect(local);
}

}  // namespace engine::spine
