#pragma once
// The player as a host: its registry with the playlist, track handle and message services, the
// save dialog's answer, and the reference ledger. Tests script it; the command drives it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/interfaces/file_system_service.h"
#include "player/services/messages.h"
#include "player/services/player_object.h"
#include "player/services/playlist_services.h"
#include "player/services/registry.h"

namespace vantory::player {

struct dialog_request {
    std::string filter;
    std::string title;
};

class player_host {
public:
    player_host();
    ~player_host();
    player_host(const player_host&) = delete;
    player_host& operator=(const player_host&) = delete;

    registry& services() { return registry_; }
    reference_ledger& ledger() { return ledger_; }
    playlist_host_service& playlist() { return *playlist_; }
    message_log& messages() { return messages_; }

    // The save dialog's answer: a path, or no value for a cancel. Every request is recorded.
    std::optional<std::string> dialog_answer;
    std::vector<dialog_request> dialog_requests;
    // Makes this host answer the utf8api dialog (the last host made does so by default).
    void answer_dialogs();

    // Registers `owned` (made with the player's own reference) after the file systems already
    // registered; the host gives that reference back when it goes.
    void add_file_system(player_object<file_system_service>* owned);

private:
    reference_ledger ledger_;
    registry registry_;
    message_log messages_;
    playlist_host_service* playlist_;
    track_handle_host_service* track_handles_;
    std::vector<player_object<file_system_service>*> file_systems_;
};

// Adds a reference to `object` for a caller of the registry, and answers it.
template <class Service>
service_base* share(Service* object) {
    object->add_ref();
    return object;
}

}  // namespace vantory::player
