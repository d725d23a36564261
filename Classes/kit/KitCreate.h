#pragma once

#include <new>
#include <utility>

// The kit's create() pattern: allocate without throwing, construct, init with
// the given arguments, hand back auto-released; null when allocation or init
// fails.
template <class T, class... Args>
T* createInitialised(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (!object) return nullptr;
    if (!object->init(std::forward<Args>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}
