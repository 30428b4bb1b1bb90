#pragma once
// The component's preferences node: "Playlist Output" under "Components", without a page
// window (the component has no settings).
#include "host/interfaces/preferences_node.h"

namespace vantory {

// Lives as the single object of its factory, which supplies `release` and `add_ref`.
class output_preferences_page : public preferences_node {
public:
    // Answers null for every class id.
    service_base* query(const class_id& id) override;
    // Answers null: there is no page.
    void* create_page(void* parent) override;
    // "Playlist Output".
    const char* get_name() override;
    // "Components".
    const char* get_parent_node() override;

protected:
    ~output_preferences_page() = default;
};

}  // namespace vantory
