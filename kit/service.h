#pragma once
// The object model every service shares, host's and component's alike.
//
// Binary contract, the same for every interface of the host and of any component, whichever
// compiler built it (the host loads components as 32-bit Windows DLLs):
// - An interface is a pointer to its table of operations and nothing else. Services derive
//   singly from `service_base`, so `release`, `add_ref` and `query` fill slots 0 to 2; the few
//   tables that are not services (`string_buffer`, `client_interface`, ...) have no base.
// - Operations keep the slot order in which they are declared; a new one goes at the end.
// - No virtual destructor (compilers give it one or two slots; destructors are protected and
//   non-virtual) and no overloaded virtual operation (compilers order overloads differently).
// - Signatures hold only fixed-width integers, bool, double and pointers (a reference is a
//   pointer). Class ids are 16 bytes (kit/class_id.h), passed by reference.
// - Operations use the platform's default convention for member functions: thiscall on
//   32-bit Windows (`this` in ECX, arguments on the stack right to left, popped by the
//   callee); on other platforms `this` is the first argument. None is variadic.
// - Nothing that crosses the boundary throws: failures are answers (null, false).
// tests/binary_interface pins every slot and calls through raw table indices.
#include <atomic>
#include <cstdint>
#include <new>

#include "vantory/kit/class_id.h"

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
static_assert(sizeof(service_base) == sizeof(void*), "an interface is its table pointer only");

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
