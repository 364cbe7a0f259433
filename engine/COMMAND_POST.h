#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CommandPool;

// One command record travelling between the engine and the editor. Codes 501..562 go from the
// engine to the editor, 565..655 from the editor to the engine. Whoever deletes a record deletes
// its `text` and `data`; `object` belongs to the handler of the code and is never freed here.
struct COMMAND_POST
{
    bool flag = false;
    int32_t code = 0;
    bool valid = false;
    double d1 = 0.0, d2 = 0.0, d3 = 0.0;
    float f1 = 0.0f, f2 = 0.0f, f3 = 0.0f;
    int32_t i1 = 0, i2 = 0, i3 = 0;
    int32_t index = 0;
    void* object = nullptr;
    char* text = nullptr;
    float* data = nullptr;
    // The pool the record (and the buffers its poster made) returns to; null for a heap record.
    CommandPool* pool = nullptr;
};

// Frees a record together with its text and float buffers: pooled ones go back to their pool,
// from whichever thread, without a lock; others are deleted. Null is ignored. The object of an
// engine-to-editor record belongs to the editor's handler, which takes it by clearing `object`;
// when the record dies without having been executed (no editor, a full ring, the overflow rule,
// shut-down), the object is freed here by its code so that it cannot leak. Objects of editor-to-
// engine records stay with their handler, except the option page's record copies (650), which
// are freed the same way when their record dies unexecuted.
void delete_command_post(COMMAND_POST* post);

// Frees the object an engine-to-editor record carries (by its code) and clears `object`. Pooled
// objects go back to their pool; a heap object (the 546 lists) goes to the mailbox of the
// record's pool when it has one, so the thread that frees heap objects frees it.
void release_post_object(COMMAND_POST* post);
// The same for an object not (or no longer) in a record, made for a record of `pool`.
void dispose_post_object(CommandPool* pool, int32_t code, void* object);
// Frees or gives back an object of an engine-to-editor code in place.
void free_post_object(int32_t code, void* object);

// Frees the text or float buffer a handler took out of `post` (or that is still in it, which is
// then cleared). Buffers of the record's pool go back to it.
void release_post_text(const COMMAND_POST* post, char* text);
void release_post_data(const COMMAND_POST* post, float* data);

// Deletes every record of a vector (with their buffers) and empties it; the storage stays.
void delete_all_command_posts(std::vector<COMMAND_POST*>& posts);

constexpr int32_t kFirstPostCode = 501;
constexpr int32_t kLastPostCode = 655;
constexpr int32_t kFirstEditorCode = 501; // engine -> editor
constexpr int32_t kLastEditorCode = 562;
constexpr int32_t kFirstEngineCode = 565; // editor -> engine
constexpr int32_t kLastEngineCode = 655;

// A poster collects the records its owner posts until the command pump moves them. It takes no
// lock: one thread at a time posts and drains a given poster. With a pool, records and the
// buffers made through new_post_text and new_post_data come from it and nothing is allocated; a
// post that finds the pool empty is dropped (its buffers and object freed) and counted there.
// Without a pool they come from the heap.
class POST_COMMAND
{
public:
    POST_COMMAND();
    ~POST_COMMAND();
    POST_COMMAND(const POST_COMMAND&) = delete;
    POST_COMMAND& operator=(const POST_COMMAND&) = delete;

    // Appends a new record; `text` and `data` pass to the record.
    void POST(bool flag, int code, int index, double d1, double d2, double d3, float f1, float f2, float f3, int i1,
              int i2, int i3, void* object, char* text, float* data);

    // The shapes most records take, posted with the flag set; every field not named is 0 / null.
    void post_code(int code);
    void post_index(int code, int index, int i1 = 0, int i2 = 0);
    void post_value(int code, int index, float f1, int i1);
    void post_text(int code, int index, float f1, int i1, char* text);
    void post_data(int code, int index, float f1, int i1, float* data);

    // Moves every pending record with a code in 501..655 behind what `destination` holds.
    void fill_all_posts(std::vector<COMMAND_POST*>* destination);

    // A zeroed text buffer of `buffer_bytes` (from the pool: at most its slot size) holding the
    // first `source_length` bytes of `source`, cut on a character boundary to fit. Null when the
    // pool is empty; the post is then counted as dropped and must not be made.
    char* new_post_text(const char* source, size_t source_length, size_t buffer_bytes);
    // A float buffer of `count` values (content undefined), or null as for texts.
    float* new_post_data(size_t count);

    // Uses `source` for what this poster posts from now on; with `keep_room` the vector keeps room
    // for every record the pool holds, so posting never grows it (for posters of the audio thread).
    void set_pool(CommandPool* source, bool keep_room = false);

    std::vector<COMMAND_POST*>* posts;
    CommandPool* pool = nullptr;
};
