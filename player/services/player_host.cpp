/*
 * Builds a host whose registry answers requests for services. The playlist, track handles and file
 * systems are shared objects: the host holds one uncounted reference to each until it is
 * destroyed, and share() adds a counted one per request. Save dialogs reach the host through the
 * utf8api handler, which carries it as context.
 */
#include "player/services/player_host.h"

#include "utf8api/utf8api.h"

namespace vantory::player {

namespace {

int32_t answer_from_host(void* context, const char* filter, const char* title, string_buffer* out) {
    auto* host = static_cast<player_host*>(context);
    try {
        // Recorded before the answer is looked at, so cancelled dialogs are listed too; running
        // out of memory here also answers 0, like a cancel.
        host->dialog_requests.push_back({filter, title});
        if (!host->dialog_answer) return 0;
        out->set(host->dialog_answer->c_str(), int32_t(host->dialog_answer->size()));
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // namespace

// The track handles take playlist_->observed, so playlist_ must stay declared before
// track_handles_.
player_host::player_host()
    : playlist_(new playlist_host_service(ledger_)),
      track_handles_(new track_handle_host_service(ledger_, playlist_->observed)) {
    playlist_->report_failure = [this](const std::string& text) {
        messages_.add({message_service::severity_error, text, "player"});
    };
    registry_.add(playlist_service::id, [this] { return share(playlist_); });
    registry_.add(track_handle_service::id, [this] { return share(track_handles_); });
    // Made anew per request; its only reference is the caller's, so the destructor has none to
    // release.
    registry_.add(message_service::id, [this]() -> service_base* {
        return (new message_host_service(ledger_, messages_))->hand_out();
    });
    answer_dialogs();
}

player_host::~player_host() {
    utf8api_set_dialog_handler(nullptr, nullptr);
    for (auto* file_system : file_systems_) file_system->release_own();
    track_handles_->release_own();
    playlist_->release_own();
}

void player_host::answer_dialogs() { utf8api_set_dialog_handler(answer_from_host, this); }

void player_host::add_file_system(player_object<file_system_service>* owned) {
    file_systems_.push_back(owned);
    registry_.add(file_system_service::id, [owned] { return share(owned); });
}

}  // namespace vantory::player
