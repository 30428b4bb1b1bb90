#pragma once
// The player's service registry: per class id, the services in registration order.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "host/interfaces/host_api.h"

namespace vantory::player {

class registry final : public host_api {
public:
    // Makes a new reference to a service, or null when it cannot.
    using factory = std::function<service_base*()>;

    registry() = default;
    registry(const registry&) = delete;
    registry& operator=(const registry&) = delete;

    // Adds a service of class `id` after those already there.
    void add(const class_id& id, factory make);
    // Forgets every service of class `id`.
    void remove_all(const class_id& id);

    service_base* create_service(const class_id& id, int32_t n) override;
    int32_t service_count(const class_id& id) override;

private:
    using key = std::array<uint8_t, sizeof(class_id)>;
    static key key_of(const class_id& id);
    std::map<key, std::vector<factory>> services_;
};

}  // namespace vantory::player
