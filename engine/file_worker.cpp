/*
 * Runs the file thread, which does the disk and memory work the audio thread hands over. run()
 * calls step() until the destructor raises the stop flag. A step looks at each mailbox once and
 * passes a submitted one to its do_ function, which works in the mailbox's own fields and hands it
 * back by storing a new state. Reads, saves and rescans can also bring back a fresh browser
 * listing with its message.
 */
#include "engine/file_worker.h"

#include <juce_core/juce_core.h>

#include "engine/file_jobs/file_jobs.h"
#include "engine/options/option_settings.h"
#include "engine/Engine_Host.h"
#include "engine/send_folder_and_preset_list.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <new>

namespace
{
constexpr auto kPollInterval = std::chrono::milliseconds(2);

// Without a scanned folder list there is no message. A category whose presets could not be read
// becomes an empty, scanned one before the message is built, so message and lists agree.
void finish_listing_message(Preset_Listing& out, const char* presetsPath)
{
    out.clear_message();
    if (!out.folders_scanned) return;
    if (out.presets_listed && !out.presets_scanned)
    {
        out.preset_count = 0;
        out.presets_scanned = true;
    }
    out.message = make_listing_message(presetsPath, out.folder_names, out.folder_count, out.folder_index,
                                       out.preset_names, out.preset_count);
}
} // namespace

// Decides whether a load gets new buffers. With room for 256 frames in the engine, a complete file
// of 63 frames gets none, a complete one of 64 gets filled buffers, and a cut-off file of 300 gets
// zeroed buffers marked unfilled. The caller owns the result; either pointer can be null after a
// failed allocation.
Frames_Made_Ahead make_frames_ahead(const uint8_t* bytes, size_t size, const Preset_Layout& layout, int engineCapacity)
{
    Frames_Made_Ahead out;
    if (!layout.valid || bytes == nullptr || size < layout.frames_offset) return out;
    const size_t samples = static_cast<size_t>(layout.frame_count) * kFrameSize;
    const bool whole = (size - layout.frames_offset) / sizeof(float) >= samples;
    const bool fill = whole && layout.frame_count >= kFramesFilledAhead;
    if (layout.frame_count <= engineCapacity && !fill) return out;
    const size_t floats = (static_cast<size_t>(layout.frame_count) + 1) * kFrameSize;
    out.frames = new (std::nothrow) float[floats]();
    out.work = new (std::nothrow) float[floats]();
    out.capacity = layout.frame_count;
    if (fill && out.frames != nullptr)
    {
        std::memcpy(out.frames, bytes + layout.frames_offset, samples * sizeof(float));
        settle_preset_frames(out.frames, samples, layout.swapped);
        out.filled = true;
    }
    return out;
}

void list_preset_browser(const char* presetsPath, int folderIndex, Preset_Listing& out)
{
    scan_preset_folders(presetsPath, folderIndex, out);
    finish_listing_message(out, presetsPath);
}

// The thread starts last, once the snapshot buffer has its size. A capacity of zero or less still
// gives one frame.
File_Worker::File_Worker(File_Jobs& jobs, Option_Settings& settings, Engine_Host* shell, int frameCapacity)
    : jobs_(jobs), settings_(settings), shell_(shell)
{
    save.frames.resize(static_cast<size_t>(std::max(1, frameCapacity)) * kFrameSize);
    thread_ = std::thread([this] { run(); });
}

// After the join the file thread no longer uses the mailboxes, so their buffers can be freed
// whatever their state. A step already running is finished first, so the wait can last as long as
// its jobs.
File_Worker::~File_Worker()
{
    stopping_.store(true, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
    // Whatever the engine never took.
    delete[] read.frames;
    delete[] read.work;
    delete[] retire.frames;
    delete[] retire.work;
    delete[] movie.result.frames;
    delete[] movie.result.work;
    disposals.free_handed_over(free_post_object);
}

// Sleeps only after a pass that found nothing, so work in a row is not spaced out by the poll
// interval.
void File_Worker::run()
{
    while (!stopping_.load(std::memory_order_acquire))
        if (!step()) std::this_thread::sleep_for(kPollInterval);
}

bool File_Worker::step()
{
    bool worked = false;
    // Leaves the state at submitted: the mailbox stays with the file thread until its do_ function
    // stores done or idle. The acquire load makes the inputs written before submit() visible here.
    auto take = [&worked](File_Job& job)
    {
        if (job.state.load(std::memory_order_acquire) != File_Job::kSubmitted) return false;
        worked = true;
        return true;
    };
    if (disposals.free_handed_over(free_post_object) > 0) worked = true;
    if (take(retire)) do_retire();
    if (take(tables[0])) do_tables(0);
    if (take(tables[1])) do_tables(1);
    if (take(read)) do_read();
    if (take(listing)) do_listing();
    if (take(save)) do_save();
    if (take(rescan)) do_rescan();
    if (take(effect_preset)) do_effect_preset();
    if (take(movie)) do_movie();
    if (take(frame_request)) do_frame_request();
    return worked;
}

// Nothing comes back from this job, so it goes straight to idle instead of done. The pointers are
// cleared first, or the destructor would free them a second time.
void File_Worker::do_retire()
{
    delete[] retire.frames;
    delete[] retire.work;
    retire.frames = retire.work = nullptr;
    retire.release();
}

void File_Worker::do_frame_request()
{
    build_frame_request(frame_request, jobs_.frame_buffer_lent, shell_);
    frame_request.state.store(File_Job::kDone, std::memory_order_release);
}

void File_Worker::do_tables(int oscillator)
{
    jobs_.Build_Spare_Analog_Tables(oscillator, tables[oscillator].level);
    tables[oscillator].state.store(File_Job::kDone, std::memory_order_release);
}

void File_Worker::do_read()
{
    // Buffers the engine did not take from the previous answer.
    delete[] read.frames;
    delete[] read.work;
    read.frames = read.work = nullptr;
    read.capacity = 0;
    read.frames_filled = false;
    read.has_listing = false;
    read.listing.clear_message();

    // A failed read is reported as size 0, and the job still ends as done so that the engine gets
    // its mailbox back.
    if (!read_preset_file(read.path, read.bytes, read.size)) read.size = 0;
    if (read.with_indices && read.path[0] != 0)
    {
        // Such a file exists only to be loaded once.
        const juce::File image(juce::String::fromUTF8(read.path));
        if (image.existsAsFile()) image.deleteFile();
    }
    // The layout is identified from the first 8 bytes; a shorter file ends here with no buffers
    // and no listing.
    if (read.size >= 8)
    {
        const Preset_Layout layout = identify_preset_layout(read.bytes.data(), 8, read.size, read.with_indices);
        const Frames_Made_Ahead made = make_frames_ahead(read.bytes.data(), read.size, layout, read.frame_capacity);
        read.frames = made.frames;
        read.work = made.work;
        read.capacity = made.capacity;
        read.frames_filled = made.filled;
        const Preset_Image_Indices indices = preset_image_indices(read.bytes.data(), read.size);
        if (read.with_indices && layout.valid && layout.version >= 14)
        {
            int folder = read.folder_index;
            // The image's own category replaces the engine's. A value outside -1 to
            // kMaxPresetFolders - 1 becomes -1: a stored -7 gives -1, a stored 0 stays 0.
            if (indices.present)
                folder =
                    indices.folder_index >= -1 && indices.folder_index < kMaxPresetFolders ? indices.folder_index : -1;
            list_preset_browser(read.presets_path, folder, read.listing);
            read.has_listing = true;
        }
    }
    read.state.store(File_Job::kDone, std::memory_order_release);
}

void File_Worker::do_listing()
{
    Preset_Listing& out = listing.listing;
    if (listing.whole_browser)
        list_preset_browser(listing.presets_path, listing.folder_index, out);
    else
    {
        // Marks that only the presets were listed; the category names for the message come from
        // the request.
        out.folders_scanned = false;
        out.clear_message();
        scan_preset_names(listing.folder_path, out);
        if (!out.presets_scanned) out.preset_count = 0; // shown empty, as the engine will hold it
        out.presets_scanned = true;
        out.message = make_listing_message(listing.presets_path, listing.folder_names, listing.folder_count,
                                           listing.folder_index, out.preset_names, out.preset_count);
    }
    listing.state.store(File_Job::kDone, std::memory_order_release);
}

void File_Worker::do_save()
{
    if (save.source_frames != nullptr && save.frame_floats > 0)
    {
        if (save.frames.size() < save.frame_floats) save.frames.resize(save.frame_floats);
        std::memcpy(save.frames.data(), save.source_frames, save.frame_floats * sizeof(float));
    }
    // The lent count is lowered whether or not frames were copied, since a count left raised would
    // keep loads waiting.
    save.source_frames = nullptr;
    // The engine may rewrite its frames from here on.
    jobs_.frame_buffer_lent.fetch_sub(1, std::memory_order_release);
    save.written = write_preset_file(save.path, save.image, save.frames.data());
    save.listing.clear_message();
    if (save.written) list_preset_browser(save.presets_path, save.folder_index, save.listing);
    save.state.store(File_Job::kDone, std::memory_order_release);
}

// The order matters: the paths are resolved first, because the option file and the browser listing
// are both looked up through them.
void File_Worker::do_rescan()
{
    const Engine_Host::Data_Archive archive = shell_ != nullptr ? shell_->data_archive() : Engine_Host::Data_Archive();
    resolve_data_folder(rescan.paths, archive.data, archive.size);
    rescan.options_read = false;
    if (rescan.paths.option_file[0] != 0)
    {
        const juce::File file(juce::String::fromUTF8(rescan.paths.option_file));
        if (!file.exists())
        {
            // This thread may wait for another instance writing or probing the shared files.
            const std::lock_guard<std::mutex> guard(shared_data_file_lock());
            file.create();
            write_option_file_records(rescan.current_options, rescan.paths.option_file);
        }
        rescan.options_read = read_option_file(rescan.paths.option_file, rescan.read_options);
    }
    if (!rescan.options_read) settings_.Show_Option_File_Failure();
    list_preset_browser(rescan.paths.presets, rescan.folder_index, rescan.listing);
    rescan.state.store(File_Job::kDone, std::memory_order_release);
}
