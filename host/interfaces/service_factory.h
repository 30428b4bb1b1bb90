#pragma once
// The component's service list: one static `service_factory` record per registered service,
// linked into one list by the component's registration table (`factory_list`) beside its entry
// export. The host walks the list from `client_interface::get_factory_list` and calls `create`
// whenever it needs the service.
//
// Binary contract (see kit/service.h): the record is its table of operations (one slot,
// `create`, thiscall on 32-bit Windows), then `next`, then the 16-byte class id, in that
// order; no virtual destructor. The factory of a single object holds that object after these
// fields.
#include <cstddef>
#include <cstdint>

#include "vantory/kit/class_id.h"
#include "vantory/kit/service.h"

namespace vantory {

class service_factory {
public:
    class list;  // the registration table (`factory_list`, below)

    // Answers the service with one reference for the caller: a new per-request object, or the
    // factory's single object. Answers null when memory cannot be had. Never throws.
    virtual service_base* create() = 0;

    // The following record of the list, or null at its end.
    service_factory* get_next() const { return next_; }
    // The class the service is registered under.
    const class_id& get_class_id() const { return id_; }

protected:
    // A record of no list yet: its `factory_list` links it.
    explicit service_factory(const class_id& id) : next_(nullptr), id_(id) {}
    ~service_factory() = default;

private:
    service_factory* next_;
    class_id id_;
};
static_assert(sizeof(service_factory) == 2 * sizeof(void*) + sizeof(class_id),
              "a factory record is its table, next and class id, nothing more");

// A component's registration table: its factory records linked into one list in the table's
// order, so that the host registers them, and the menu offers their commands, in that order.
// Defined once per component, after the records it names, beside the entry export; a record
// belongs to one table only.
class service_factory::list {
public:
    template <std::size_t count>
    explicit list(service_factory* const (&table)[count]) : head_(link(table, count)) {}
    list(const list&) = delete;
    list& operator=(const list&) = delete;

    // The first record of the table, or null for an empty one.
    service_factory* head() const { return head_; }

private:
    // Links each record of `table` to the one after it, the last to none; answers the first.
    static service_factory* link(service_factory* const* table, std::size_t count);

    service_factory* head_;
};
using factory_list = service_factory::list;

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
