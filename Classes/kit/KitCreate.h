#pragma once

#include <new>
#include <utility>

// The kit's create() pattern: allocate without throwing, construct, run the
// given init member with the arguments, hand back auto-released; null when
// allocation or init fails.
template <class T, class Init, class... Args>
T* createWith(Init init, Args&&... args) {
    T* object = new (std::nothrow) T();
    if (!object) return nullptr;
    if (!(object->*init)(std::forward<Args>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The same with the class's `init`.
template <class T, class... Args>
T* createInitialised(Args&&... args) {
    return createWith<T>(&T::init, std::forward<Args>(args)...);
}
