#pragma once

#include <vector>

namespace engine {

// Intrusive reference count. A new object starts with one reference owned by
// its creator; `autorelease` hands that reference to the pool, which drops it
// at the end of the frame unless someone retained the object meanwhile.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

private:
    unsigned refCount_ = 1;
};

// Objects handed back by `create()` factories sit here until the frame ends.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object) { objects_.push_back(object); }
    // Releases every pooled object; objects autoreleased while draining are
    // released too.
    void clear();
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
};

// Owning handle for code that keeps a Ref-counted object outside the tree.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT(google-explicit-constructor)
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

}  // namespace engine
