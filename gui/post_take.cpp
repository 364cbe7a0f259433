/*
 * Moves buffers out of engine records into storage the editor owns. Each taking function saves the
 * record's pointer, nulls the field, copies any wanted content and hands the old buffer back
 * through the matching release call; objects alone are passed on uncopied.
 */
#include "gui/post_take.h"

#include <cstring>

#include "formats/bounded_text.h"

namespace post_take
{
juce::HeapBlock<char> copy_text(const char* source, size_t max_bytes)
{
    juce::HeapBlock<char> copy;
    if (source == nullptr || max_bytes == 0) return copy;
    const size_t length = bounded_text_length(source, max_bytes);
    // One extra byte for the terminator, capped at the limit: 5 characters with a limit of 256
    // allocate 6 bytes.
    const size_t bytes = length + 1 < max_bytes ? length + 1 : max_bytes;
    copy.calloc(bytes);
    copy_text_bounded(copy.get(), bytes, source, length);
    return copy;
}

juce::HeapBlock<char> text(COMMAND_POST& post, size_t max_bytes)
{
    char* taken = post.text;
    post.text = nullptr;
    juce::HeapBlock<char> copy = copy_text(taken, max_bytes);
    release_post_text(&post, taken);
    return copy;
}

bool text_into(COMMAND_POST& post, char* field, size_t field_bytes)
{
    char* taken = post.text;
    post.text = nullptr;
    if (taken == nullptr) return false;
    copy_text_bounded(field, field_bytes, taken, bounded_text_length(taken, field_bytes));
    release_post_text(&post, taken);
    return true;
}

bool data_into(COMMAND_POST& post, std::unique_ptr<float[]>& into, size_t count)
{
    float* taken = post.data;
    post.data = nullptr;
    if (taken == nullptr) return false;
    // A buffer already there is reused, so it must have room for `count` floats; the record's data
    // must hold that many too.
    if (into == nullptr) into.reset(new float[count]);
    std::memcpy(into.get(), taken, count * sizeof(float));
    release_post_data(&post, taken);
    return true;
}

void drop_data(COMMAND_POST& post)
{
    float* taken = post.data;
    post.data = nullptr;
    release_post_data(&post, taken);
}

void* object(COMMAND_POST& post)
{
    void* taken = post.object;
    post.object = nullptr;
    return taken;
}

void object_free(int32_t code, void* object)
{
    free_post_object(code, object);
}
} // namespace post_take
