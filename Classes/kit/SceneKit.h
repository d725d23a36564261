#pragma once

#include <memory>
#include <string>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "frame/Globals.h"

// What every scene of the game builds with: design points, the buttons' rest
// scales, the scene that holds a layer, the input gate, the one-finger touch
// listener, the back key and the one-line sound effects.

// A design-space point in window units.
inline engine::Vec2 design(const engine::Vec2& p) { return {p.x * ScreenScaleX(), p.y * ScreenScaleY()}; }

// Rest scales of buttons: the X variant (corner and menu buttons) is wider,
// the Y variant flatter.
inline engine::Vec2 xVariantScale() { return {ScreenScaleX() * BTN_ScaleX, ScreenScaleY()}; }
inline engine::Vec2 yVariantScale() { return {ScreenScaleX(), ScreenScaleY() * BTN_ScaleY}; }

// A new scene holding `layer`; null, with a log line, when either is null.
engine::Scene* sceneHolding(engine::Layer* layer, const char* what);

// Opens or closes the input gate shared by every node (touches and keys).
void setInputGate(bool open);

// Plays an effect clip at full pitch, centred, at full gain; returns its id.
inline unsigned playEffect(const std::string& file, bool loop = false) {
    return engine::SimpleAudioEngine::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

// Stops every effect clip playing.
inline void stopAllEffects() { engine::SimpleAudioEngine::getInstance()->stopAllEffects(); }

// Registers `layer`'s three touch handlers on one single-touch listener.
// One finger at a time: a touch that begins while the followed one is still
// down is refused, and a cancelled touch ends like a release. A refused touch
// is not the listener's, so its moves and end never reach the layer: the
// handlers hear the followed finger alone.
template <class L>
void listenForTouches(L* layer) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    auto* dispatcher = layer->getEventDispatcher();
    auto finger = std::make_shared<int>(-1);  // the followed touch's id, -1 for none
    listener->onTouchBegan = [layer, finger, dispatcher](engine::Touch* t, engine::Event* e) {
        // The followed touch may have been forgotten: its end came while the gate was closed.
        if (*finger >= 0 && *finger != t->getID() && dispatcher->hasTouch(*finger)) return false;
        *finger = -1;
        if (!layer->onTouchesBegan(t, e)) return false;
        *finger = t->getID();
        return true;
    };
    listener->onTouchMoved = [layer](engine::Touch* t, engine::Event* e) { layer->onTouchesMoved(t, e); };
    auto ended = [layer, finger](engine::Touch* t, engine::Event* e) {
        *finger = -1;
        layer->onTouchesEnded(t, e);
    };
    listener->onTouchEnded = ended;
    listener->onTouchCancelled = ended;
    dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
}

// Arms `layer`'s one key listener, whose releases go to its onKeyReleased;
// arming it again while it is armed changes nothing.
template <class L>
void armBackKey(L* layer, engine::EventListenerKeyboard*& armed) {
    if (armed) return;
    armed = engine::EventListenerKeyboard::create();
    armed->onKeyReleased = [layer](engine::EventKeyboard::KeyCode key, engine::Event* e) {
        layer->onKeyReleased(key, e);
    };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(armed, layer);
}
