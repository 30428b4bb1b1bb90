#pragma once
// The component's service list: one static `service_factory` record per registered service,
// each linked in at the head of the list when it is constructed. The host walks the list from
// `client_interface::get_factory_list` and calls `create` whenever it needs the service.
//
// Binary contract (see kit/service.h): the record is its table of operations (one slot,
// `create`, thiscall on 32-bit Windows), then `next`, then the 16-byte class id, in that
// order; no virtual destructor. The factory of a single object holds that object after these
// fields.
#include <cstdint>

#include "kit/class_id.h"
#include "kit/service.h"

namespace vantory {

class service_factory {
public:
    // Answers the service with one reference for the caller: a new per-request object, or the
    // factory's single object. Answers null when memory cannot be had. Never throws.
    virtual service_base* create() = 0;

    // The following record of the list, or null at its end.
    service_factory* get_next() const { return next_; }
    // The class the service is registered under.
    const class_id& get_class_id() const { return id_; }

protected:
    // Links the record in at the head of this library's list. Records are never unlinked.
    explicit service_factory(const class_id& id);
    ~service_factory() = default;

private:
    service_factory* next_;
    class_id id_;
};
static_assert(sizeof(service_factory) == 2 * sizeof(void*) + sizeof(class_id),
              "a factory record is its table, next and class id, nothing more");

// The head of this library's list: the factory constructed last, or null before the first.
service_factory* factory_list_head();

// A factory that makes a new `per_request_object<Implementation>` (count 1) on every call.
template <class Implementation>
class per_request_factory final : public service_factory {
public:
    explicit per_request_factory(const class_id& id) : service_factory(id) {}
    ~per_request_factory() = default;

    service_base* create() noexcept override { return per_request_object<Implementation>::create(); }
};

// A factory that answers what `create_object` makes on every call: a new per-request object of
// a class that its own file keeps to itself (count 1), or null when memory cannot be had.
template <class Interface, Interface* (*create_object)() noexcept>
class function_factory final : public service_factory {
public:
    explicit function_factory(const class_id& id) : service_factory(id) {}
    ~function_factory() = default;

    service_base* create() noexcept override { return create_object(); }
};

// A factory that holds one `single_object<Implementation>` for the library's life and answers
// it, after `add_ref`, on every call.
template <class Implementation>
class single_object_factory final : public service_factory {
public:
    explicit single_object_factory(const class_id& id) : service_factory(id) {}
    ~single_object_factory() = default;

    service_base* create() noexcept override {
        object_.add_ref();
        return &object_;
    }

private:
    single_object<Implementation> object_;
};

}  // namespace vantory
