/*
 * Turns an audio file into text fields plus a length through TagLib, or refuses it with a reason.
 * One stream is opened and then shared by TagLib's parser and the FLAC check, so both judge the
 * same open file. Tag fields are stored first, the track and disc numbers are then rewritten in
 * place, and the measured properties follow. Without TagLib the same three functions exist and
 * refuse everything.
 */
#include "player/tags/audio_tags.h"

#include "player/files/path_status.h"
#include "player/text/text_decoding.h"
#include "player/text/text_lines.h"

#if defined(VANTORY_WITH_TAGLIB)
#include <aifffile.h>
#include <apefile.h>
#include <asffile.h>
#include <fileref.h>
#include <flacfile.h>
#include <mp4file.h>
#include <mpcfile.h>
#include <mpegfile.h>
#include <oggflacfile.h>
#include <opusfile.h>
#include <speexfile.h>
#include <tpropertymap.h>
#include <trueaudiofile.h>
#include <vorbisfile.h>
#include <wavfile.h>
#include <wavpackfile.h>

#include "player/tags/audio_file_stream.h"
#include "player/tags/flac_stream_check.h"

#include <vector>
#endif

namespace vantory::player {

#if defined(VANTORY_WITH_TAGLIB)

namespace {

// The list is built on the first call and kept for the life of the program, so the reference stays
// valid. TagLib gives extensions without a dot; adding it here ("mp3" becomes ".mp3") lets a
// path's suffix be compared whole.
const std::vector<std::string>& audio_suffixes() {
    static const std::vector<std::string> suffixes = [] {
        std::vector<std::string> found;
        for (const TagLib::String& extension : TagLib::FileRef::defaultFileExtensions()) {
            found.push_back("." + extension.to8Bit(true));
        }
        return found;
    }();
    return suffixes;
}

// Only A to Z are lowered, so the bytes of a UTF-8 sequence pass through unchanged and the locale
// has no say. "ALBUMARTIST" becomes "album artist", with the space that field name needs.
std::string field_name(const TagLib::String& key) {
    std::string name = key.to8Bit(true);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name == "albumartist" ? "album artist" : name;
}

// Answers the digits of `text` without leading zeros ("0" for zeros only), or nothing when
// `text` is not all digits.
std::string plain_number(std::string_view text) {
    // Blanks go first, so that the "3 " cut from "3 / 11" still counts as digits.
    text = trim_space(text);
    if (text.empty()) return {};
    for (const char c : text) {
        if (c < '0' || c > '9') return {};
    }
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    return std::string(text);
}

// Rewrites the field `number_name` ("3/11", "03") as the number alone and fills `total_name`
// from the first of `total_keys` the file holds, else from the "n/total" form. A value that is
// not a number (a vinyl side, "A1") is left as written.
void split_number_and_total(audio_tags& tags, std::string_view number_name, std::string_view total_name,
                            std::initializer_list<std::string_view> total_keys) {
    std::string total;
    // A key whose value is not a number leaves `total` empty, so the next key, and after that the
    // "n/total" form, still gets its turn.
    for (const std::string_view key : total_keys) {
        if (const auto given = tags.fields.find(key); given && total.empty()) total = plain_number(*given);
    }
    if (const auto written = tags.fields.find(number_name)) {
        const std::string_view text = *written;
        const std::size_t slash = text.find('/');
        // Without a slash, substr(0, npos) takes the whole text. "03/11" gives number "3" and
        // total "11"; "A1/12" keeps its number field as written but still yields total "12". Both
        // results are strings of their own, taken before set() replaces the field that `text`
        // views.
        const std::string number = plain_number(text.substr(0, slash));
        if (total.empty() && slash != std::string_view::npos) total = plain_number(text.substr(slash + 1));
        if (!number.empty()) tags.fields.set(number_name, number);
    }
    if (!total.empty()) tags.fields.set(total_name, total);
}

// Finds the codec from the class TagLib chose for the file, looking into the audio properties
// where one class covers several codecs. An empty answer means no name is known, and the caller
// then writes no codec field.
std::string codec_of(TagLib::File* file) {
    using namespace TagLib;
    if (dynamic_cast<FLAC::File*>(file) || dynamic_cast<Ogg::FLAC::File*>(file)) return "FLAC";
    if (const auto* mpeg = dynamic_cast<MPEG::File*>(file)) {
        // Missing properties count as layer 3, and a layer other than 1 or 2 is also named "MP3".
        const int layer = mpeg->audioProperties() ? mpeg->audioProperties()->layer() : 3;
        return layer == 1 ? "MP1" : layer == 2 ? "MP2" : "MP3";
    }
    if (dynamic_cast<Ogg::Vorbis::File*>(file)) return "Vorbis";
    if (dynamic_cast<Ogg::Opus::File*>(file)) return "Opus";
    if (dynamic_cast<Ogg::Speex::File*>(file)) return "Speex";
    if (const auto* mp4 = dynamic_cast<MP4::File*>(file)) {
        // An MP4 file may hold either codec, so the class alone does not settle it; without
        // properties, or with another codec, no name is given.
        const MP4::Properties* properties = mp4->audioProperties();
        if (!properties) return {};
        return properties->codec() == MP4::Properties::ALAC ? "ALAC"
               : properties->codec() == MP4::Properties::AAC ? "AAC"
                                                              : "";
    }
    if (const auto* wav = dynamic_cast<RIFF::WAV::File*>(file)) {
        // Missing properties give 0, which falls through to the plain container name "WAV".
        const int format = wav->audioProperties() ? wav->audioProperties()->format() : 0;
        return format == 1 ? "PCM" : format == 3 ? "PCM (floating point)" : "WAV";
    }
    if (const auto* aiff = dynamic_cast<RIFF::AIFF::File*>(file)) {
        const RIFF::AIFF::Properties* properties = aiff->audioProperties();
        // For AIFF-C the name is text from the file itself, which is why the caller passes the
        // codec through field_text().
        return properties && properties->isAiffC() ? properties->compressionName().to8Bit(true) : "PCM";
    }
    if (dynamic_cast<ASF::File*>(file)) return "WMA";
    if (dynamic_cast<APE::File*>(file)) return "Monkey's Audio";
    if (dynamic_cast<WavPack::File*>(file)) return "WavPack";
    if (dynamic_cast<MPC::File*>(file)) return "Musepack";
    if (dynamic_cast<TrueAudio::File*>(file)) return "TTA";
    return {};
}

// A value of zero or less writes nothing, so an unknown bitrate does not show up as "0".
void set_positive(audio_tags& tags, std::string_view name, long long value) {
    if (value > 0) tags.fields.set(name, std::to_string(value));
}

}  // namespace

bool audio_files_supported() { return true; }

bool has_audio_suffix(std::string_view path) {
    // Every suffix is a dot and a few letters or digits: only the path's last dot can begin
    // one, and a playlist asks this of every entry.
    const std::size_t dot = path.rfind('.');
    // A dot at the very start, as in ".mp3", is the beginning of a hidden file's name and not a
    // suffix.
    if (dot == std::string_view::npos || dot == 0) return false;
    // A dot in a folder name needs no case of its own: "a.b/song" gives ".b/song", which equals no
    // known suffix.
    const std::string_view suffix = path.substr(dot);
    for (const std::string& known : audio_suffixes()) {
        if (equal_no_case(suffix, known)) return true;
    }
    return false;
}

bool read_audio_tags(const std::string& path, bool seen_regular, audio_tags& tags, std::string& problem) {
    // Each refusal below returns before the first field is stored, which keeps `tags` empty on
    // failure.
    tags = audio_tags();
    // A device is not even opened.
    if (!seen_regular) {
        // Only path_kind::other is refused here. Any other result goes on to open(), which sets
        // `problem` itself when it fails.
        const path_status status = examine_path(path);
        if (status.kind == path_kind::other) {
            problem = "not a regular file (" + status.description + ")";
            return false;
        }
    }
    // Must be declared before `file`: FileRef keeps a pointer to the stream without owning it, and
    // locals are destroyed in reverse order.
    audio_file_stream stream;
    if (!stream.open(path, problem)) return false;
    const TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Average);
    if (file.isNull()) {
        problem = "cannot be read as audio";
        return false;
    }
    const TagLib::AudioProperties* properties = file.audioProperties();
    // A text file named .mp3, or a cut .wav, opens as valid; only the missing sample rate shows.
    if (properties == nullptr || properties->sampleRate() == 0) {
        problem = "corrupt audio file (no sample rate)";
        return false;
    }
    // Ogg FLAC is a different class and is not checked here, since its frames lie inside Ogg
    // pages. The check moves the stream's position, so it comes after TagLib has parsed the file.
    if (dynamic_cast<TagLib::FLAC::File*>(file.file())) {
        if (const std::string cut = flac_stream_problem(stream); !cut.empty()) {
            problem = "corrupt audio file (" + cut + ")";
            return false;
        }
    }
    // A length of zero leaves the NaN that stands for unknown. Dividing by 1000.0 keeps the
    // fraction: 1500 ms is 1.5 s.
    if (properties->lengthInMilliseconds() > 0) tags.length = properties->lengthInMilliseconds() / 1000.0;
    for (const auto& [key, values] : file.file()->properties()) {
        std::string joined;
        for (const TagLib::String& value : values) {
            // Copied at once, because to8Bit() returns a temporary that is gone after this
            // statement. Values that are blank are skipped, so " A ", "" and "B" join as "A, B"
            // without a stray comma.
            const std::string text(trim_space(value.to8Bit(true)));
            if (text.empty()) continue;
            if (!joined.empty()) joined.append(", ");
            joined.append(text);
        }
        joined = field_text(joined);
        // A tag with nothing left after cleaning gets no field at all.
        if (!joined.empty()) tags.fields[field_name(key)] = std::move(joined);
    }
    // Needs the loop above to have finished, as it looks up the number and total fields by their
    // lower-case names.
    split_number_and_total(tags, "tracknumber", "totaltracks", {"totaltracks", "tracktotal"});
    split_number_and_total(tags, "discnumber", "totaldiscs", {"totaldiscs", "disctotal"});
    // The file's properties, set last so that a tag of the same name cannot stand in for them.
    const std::string codec = codec_of(file.file());
    if (!codec.empty()) tags.fields.set("codec", field_text(codec));
    set_positive(tags, "bitrate", properties->bitrate());
    set_positive(tags, "samplerate", properties->sampleRate());
    set_positive(tags, "channels", properties->channels());
    set_positive(tags, "filesize", stream.length());
    return true;
}

#else

bool audio_files_supported() { return false; }

bool has_audio_suffix(std::string_view) { return false; }

// Keeps the contract of the full reader: `tags` is emptied and `problem` set, so callers need no
// separate path for this build.
bool read_audio_tags(const std::string&, bool, audio_tags& tags, std::string& problem) {
    tags = audio_tags();
    problem = "cannot be read as audio: this build reads no audio files";
    return false;
}

#endif

}  // namespace vantory::player
