#include "host/interfaces/service_factory.h"

namespace vantory {

namespace {

// Constant-initialised, so it is null before any record's constructor runs, whichever
// translation unit that record lives in.
service_factory* list_head = nullptr;

}  // namespace

service_factory::service_factory(const class_id& id) : next_(list_head), id_(id) { list_head = this; }

service_factory* factory_list_head() { return list_head; }

}  // namespace vantory
