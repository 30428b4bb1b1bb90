/*
 * Links a table's records from last to first, so each one's successor is already known when it is
 * reached.
 */
#include "host/interfaces/service_factory.h"

namespace vantory {

service_factory* service_factory::list::link(service_factory* const* table, std::size_t count) {
    service_factory* next = nullptr;
    for (std::size_t at = count; at != 0; --at) {
        table[at - 1]->next_ = next;
        next = table[at - 1];
    }
    return next;
}

}  // namespace vantory
