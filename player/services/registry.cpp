/*
 * Services are made on demand: a class id's bytes pick a list of factories, and each request runs
 * the factory at the asked position again, keeping nothing it returns.
 */
#include "player/services/registry.h"

#include <cstring>

namespace vantory::player {

registry::key registry::key_of(const class_id& id) {
    key bytes;
    std::memcpy(bytes.data(), &id, bytes.size());
    return bytes;
}

void registry::add(const class_id& id, factory make) { services_[key_of(id)].push_back(std::move(make)); }

void registry::remove_all(const class_id& id) { services_.erase(key_of(id)); }

service_base* registry::create_service(const class_id& id, int32_t n) {
    const auto found = services_.find(key_of(id));
    // With two factories, n may be 0 or 1; 2, -1 and an unknown id give null.
    if (found == services_.end() || n < 0 || size_t(n) >= found->second.size()) return nullptr;
    try {
        return found->second[size_t(n)]();
    } catch (...) {
        return nullptr;  // a factory that cannot make its service answers null to the caller
    }
}

int32_t registry::service_count(const class_id& id) {
    const auto found = services_.find(key_of(id));
    return found == services_.end() ? 0 : int32_t(found->second.size());
}

}  // namespace vantory::player
