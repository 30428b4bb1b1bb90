#pragma once
// The object model every service shares, host's and component's alike.
//
// Binary contract: every interface derives (singly) from `service_base`, declares its
// operations in a fixed slot order, has no virtual destructor and no overloaded virtual
// operation, and uses only fixed-width integers, bool, double and pointers in signatures.
// Member functions use the platform's default convention (thiscall on 32-bit Windows).
// Nothing that crosses the boundary throws: failures are answers (null, false).
#include <atomic>
#include <cstdint>
#include <new>

#include "kit/class_id.h"

namespace vantory {

class service_base {
public:
    // Drops one reference and answers the count after the drop; at 0 the object is gone.
    virtual int32_t release() = 0;
    // Adds one reference and answers the count after the increment.
    virtual int32_t add_ref() = 0;
    // Answers the object's view for `id` with one more reference, or null.
    virtual service_base* query(const class_id& id) = 0;

protected:
    ~service_base() = default;
};

// A per-request object: `Interface` implemented by `Implementation`, extended by an atomic
// reference count that starts at 1 and frees the object when it reaches 0.
template <class Implementation>
class per_request_object final : public Implementation {
public:
    template <class... Arguments>
    explicit per_request_object(Arguments&&... arguments)
        : Implementation(static_cast<Arguments&&>(arguments)...) {}

    // Answers a new object with count 1, or null when memory cannot be had.
    template <class... Arguments>
    static per_request_object* create(Arguments&&... arguments) noexcept {
        return new (std::nothrow) per_request_object(static_cast<Arguments&&>(arguments)...);
    }

    int32_t add_ref() override { return ++count_; }
    int32_t release() override {
        const int32_t left = --count_;
        if (left == 0) delete this;
        return left;
    }

private:
    ~per_request_object() = default;
    std::atomic<int32_t> count_{1};
};

// A single object that lives inside its factory for the library's life: `release` and
// `add_ref` change nothing and answer 1.
template <class Implementation>
class single_object final : public Implementation {
public:
    template <class... Arguments>
    explicit single_object(Arguments&&... arguments)
        : Implementation(static_cast<Arguments&&>(arguments)...) {}
    ~single_object() = default;

    int32_t add_ref() override { return 1; }
    int32_t release() override { return 1; }
};

// Holds one reference to a service and releases it when reset or destroyed.
template <class Service>
class service_holder {
public:
    service_holder() = default;
    explicit service_holder(Service* adopted) : service_(adopted) {}
    service_holder(const service_holder&) = delete;
    service_holder& operator=(const service_holder&) = delete;
    service_holder(service_holder&& other) noexcept : service_(other.detach()) {}
    service_holder& operator=(service_holder&& other) noexcept {
        if (this != &other) reset(other.detach());
        return *this;
    }
    ~service_holder() { reset(); }

    // Releases the held reference (if any) and adopts `adopted`.
    void reset(Service* adopted = nullptr) {
        Service* old = service_;
        service_ = adopted;
        if (old) old->release();
    }
    // Gives up the reference without releasing it.
    Service* detach() {
        Service* held = service_;
        service_ = nullptr;
        return held;
    }
    Service* get() const { return service_; }
    Service* operator->() const { return service_; }
    Service& operator*() const { return *service_; }
    explicit operator bool() const { return service_ != nullptr; }

private:
    Service* service_ = nullptr;
};

}  // namespace vantory
