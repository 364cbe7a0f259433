#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

#include "engine/COMMAND_POST.h"

// How the editor takes what an engine record carries. Taking a field nulls it in the record, so
// the record's delete (delete_command_post) frees only what is still set there: a record that
// reaches no editor frees everything it carries, and nothing taken is freed twice. What is taken
// belongs to the taker from then on. Buffers may live in the record's pool, which a component
// cannot keep, so a taken text or trace is copied into the component's own storage and the
// record's buffer is given back at once.
namespace post_take
{
// The record's text (at most `max_bytes` including the terminator, cut on a character boundary);
// null when the record has none.
juce::HeapBlock<char> text(COMMAND_POST& post, size_t max_bytes);
// Copies the record's text into a fixed field (always terminated); false when there was none.
bool text_into(COMMAND_POST& post, char* field, size_t field_bytes);
// Copies `count` floats of the record's data into `into` (made when null); false when there was
// none (then `into` is left as it was).
bool data_into(COMMAND_POST& post, std::unique_ptr<float[]>& into, size_t count);
// Frees the record's data without using it.
void drop_data(COMMAND_POST& post);
// Copies a NUL-terminated text that is not a record field (a table's letters, a text carried as
// the object) into new storage of at most `max_bytes`.
juce::HeapBlock<char> copy_text(const char* source, size_t max_bytes);

// The record's object, which the caller now owns: it keeps it, or frees it with object_free.
void* object(COMMAND_POST& post);
// Frees an object taken from a record of `code` the way the engine made it.
void object_free(int32_t code, void* object);

// Owns an object taken from a record for one case and frees it when the case ends.
class Taken_Object
{
public:
    explicit Taken_Object(COMMAND_POST& post) : code_(post.code), object_(object(post)) {}
    ~Taken_Object() { object_free(code_, object_); }
    Taken_Object(const Taken_Object&) = delete;
    Taken_Object& operator=(const Taken_Object&) = delete;

    template <typename T> T* get() const { return static_cast<T*>(object_); }
    // Hands the object on; the caller owns it from then on.
    void* release()
    {
        void* o = object_;
        object_ = nullptr;
        return o;
    }

private:
    int32_t code_;
    void* object_;
};
} // namespace post_take
