// Intrusive reference counting for engine objects.
//
// A Ref starts with a count of one owned by whoever created it; RefPtr adopts
// or retains. Parents hold children, the director holds the running scene, a
// running action holds its target until its step ends. Ref keeps a process-wide
// count of live objects so tests can check that a scene leaves nothing behind.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refCount_; }
    void release() {
        assert(refCount_ > 0 && "release() on an object that is already dead");
        if (--refCount_ == 0) delete this;
    }
    [[nodiscard]] std::uint32_t referenceCount() const { return refCount_; }

    // Number of Ref objects alive in the process.
    [[nodiscard]] static std::int64_t liveCount();

protected:
    Ref();
    virtual ~Ref();

private:
    std::uint32_t refCount_ = 1;
};

struct AdoptRef {};
inline constexpr AdoptRef adoptRef{};

// Owning handle: retains on copy, releases on destruction.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Retains p (the caller keeps its own reference).
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    // Takes over the caller's reference without retaining.
    RefPtr(T* p, AdoptRef) : p_(p) {}
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    template <class U> RefPtr(RefPtr<U>&& o) noexcept : p_(o.leak()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Gives up ownership without releasing.
    [[nodiscard]] T* leak() { return std::exchange(p_, nullptr); }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.p_ == b; }

private:
    T* p_ = nullptr;
};

// Creates a T and returns the only owning handle to it.
template <class T, class... Args> RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...), adoptRef);
}

} // namespace engine
