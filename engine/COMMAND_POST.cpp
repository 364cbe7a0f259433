/*
 * Makes, queues and frees the command records that pass between engine and editor. The short
 * post_* calls fill in defaults and go through POST, which appends a record to the poster's
 * vector; fill_all_posts later moves the pending records to another vector, and whoever ends up
 * with one frees it through delete_command_post. A poster with a pool takes records and buffers
 * from it and drops the post when it is empty; without one it uses the heap. Each record keeps its
 * pool pointer, so freeing follows the route by which it was made.
 */
#include "engine/COMMAND_POST.h"

#include <cstring>

#include "formats/bounded_text.h"
#include "engine/command_codes.h"
#include "engine/command_pool.h"

namespace
{
// Records whose object dies with them when they are deleted unexecuted: the engine's refreshes,
// the option page's record copies and the worker's frames (the engine's handlers take those and
// clear the field).
bool object_dies_with_record(int code)
{
    // The other editor-to-engine codes, such as 565, are left out because their object stays with
    // its handler, and freeing it here would free it twice.
    return (code >= kFirstEditorCode && code <= kLastEditorCode) || code == cmd::SetOption ||
           code == cmd::ImportedFrames;
}

template <typename T> void release_buffer(CommandPool* pool, T* buffer)
{
    if (buffer == nullptr) return;
    // A buffer the pool does not take back falls through to delete[], so a heap buffer may travel
    // in a pooled record.
    if (pool != nullptr && pool->give_buffer(buffer)) return;
    delete[] buffer;
}

// Frees what a record would have carried, when the record itself could not be made.
void release_unposted(CommandPool* pool, int code, void* object, char* text, float* data)
{
    release_buffer(pool, text);
    release_buffer(pool, data);
    // Through the pool's mailbox, as for a record deleted unexecuted: never freed on the audio
    // thread when the pool has one.
    if (object_dies_with_record(code)) dispose_post_object(pool, code, object);
}
} // namespace

void delete_command_post(COMMAND_POST* post)
{
    if (post == nullptr) return;
    // The record itself goes last: its code decides how the object is freed, and its pool is read
    // again for each buffer.
    if (post->object != nullptr && object_dies_with_record(post->code)) release_post_object(post);
    release_buffer(post->pool, post->data);
    release_buffer(post->pool, post->text);
    if (post->pool != nullptr)
        post->pool->give_record(post);
    else
        delete post;
}

void release_post_text(const COMMAND_POST* post, char* text)
{
    // With a null post there is no pool to ask, so the text must then come from new[].
    release_buffer(post != nullptr ? post->pool : nullptr, text);
}

void release_post_data(const COMMAND_POST* post, float* data)
{
    release_buffer(post != nullptr ? post->pool : nullptr, data);
}

void delete_all_command_posts(std::vector<COMMAND_POST*>& posts)
{
    for (COMMAND_POST* post : posts)
        delete_command_post(post);
    posts.clear();
}

POST_COMMAND::POST_COMMAND() : posts(new std::vector<COMMAND_POST*>()) {}

POST_COMMAND::~POST_COMMAND()
{
    // Records still pending are not deleted here: an owner that can die with records pending
    // hands them to the pump or deletes them first.
    delete posts;
    posts = nullptr;
}

void POST_COMMAND::set_pool(CommandPool* source, bool keep_room)
{
    pool = source;
    if (pool != nullptr && keep_room) posts->reserve(pool->records.capacity());
}

void POST_COMMAND::POST(bool flag, int code, int index, double d1, double d2, double d3, float f1, float f2, float f3,
                        int i1, int i2, int i3, void* object, char* text, float* data)
{
    COMMAND_POST* post = nullptr;
    if (pool != nullptr)
    {
        post = pool->take_record();
        // The caller has already given up text and data and is not told of the drop, so they are
        // released here and must not be touched after the call.
        if (post == nullptr)
        {
            pool->count_drop();
            release_unposted(pool, code, object, text, data);
            return;
        }
    }
    else
        post = new COMMAND_POST;
    // Every field except pool is written, so a reused pool record keeps nothing from its last
    // trip.
    post->flag = flag;
    post->code = code;
    post->valid = true;
    post->d1 = d1;
    post->d2 = d2;
    post->d3 = d3;
    post->f1 = f1;
    post->f2 = f2;
    post->f3 = f3;
    post->i1 = i1;
    post->i2 = i2;
    post->i3 = i3;
    post->index = index;
    post->object = object;
    post->text = text;
    post->data = data;
    posts->push_back(post);
}

void POST_COMMAND::post_code(int code)
{
    POST(true, code, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
}

void POST_COMMAND::post_index(int code, int index, int i1, int i2)
{
    POST(true, code, index, 0, 0, 0, 0, 0, 0, i1, i2, 0, nullptr, nullptr, nullptr);
}

void POST_COMMAND::post_value(int code, int index, float f1, int i1)
{
    POST(true, code, index, 0, 0, 0, f1, 0, 0, i1, 0, 0, nullptr, nullptr, nullptr);
}

void POST_COMMAND::post_text(int code, int index, float f1, int i1, char* text)
{
    POST(true, code, index, 0, 0, 0, f1, 0, 0, i1, 0, 0, nullptr, text, nullptr);
}

void POST_COMMAND::post_data(int code, int index, float f1, int i1, float* data)
{
    POST(true, code, index, 0, 0, 0, f1, 0, 0, i1, 0, 0, nullptr, nullptr, data);
}

char* POST_COMMAND::new_post_text(const char* source, size_t source_length, size_t buffer_bytes)
{
    // A size of zero also gives null, but is not counted as a drop, unlike an empty pool.
    if (buffer_bytes == 0) return nullptr;
    char* text = nullptr;
    if (pool != nullptr)
    {
        text = pool->take_text();
        if (text == nullptr)
        {
            pool->count_drop();
            return nullptr;
        }
        // With 256-byte slots, for example, a request for 300 bytes becomes 256, and the copy
        // below is cut to that size too.
        if (buffer_bytes > pool->text_capacity()) buffer_bytes = pool->text_capacity();
        std::memset(text, 0, buffer_bytes);
    }
    else
        text = new char[buffer_bytes]();
    // A null source counts as length 0 whatever length was passed.
    copy_text_bounded(text, buffer_bytes, source, source != nullptr ? source_length : 0);
    return text;
}

float* POST_COMMAND::new_post_data(size_t count)
{
    // The heap path throws rather than returning null, so only callers with a pool meet the null
    // result.
    if (pool == nullptr) return new float[count];
    float* data = pool->take_data(count);
    if (data == nullptr) pool->count_drop();
    return data;
}

void POST_COMMAND::fill_all_posts(std::vector<COMMAND_POST*>* destination)
{
    if (posts == nullptr || posts->empty() || destination == nullptr) return;
    const size_t count = posts->size();
    for (size_t i = 0; i < count; ++i)
    {
        COMMAND_POST* post = (*posts)[i];
        // The test spans both directions, 501 to 655, so the codes 563 and 564 between the two
        // ranges pass as well.
        if (post != nullptr && post->code >= kFirstPostCode && post->code <= kLastPostCode)
            destination->push_back(post);
    }
    // The moved records now belong to the holder of destination. Clearing keeps the vector's
    // storage, so room reserved by set_pool survives each drain.
    posts->clear();
}
