#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
};

// Frees a record together with its text and float buffers. Null is ignored. The object of an
// engine-to-editor record belongs to the editor's handler, which takes it by clearing `object`;
// when the record dies without having been executed (no editor, a full ring, the overflow rule,
// shut-down), the object is freed here by its code so that it cannot leak. Objects of editor-to-
// engine records stay with their handler.
void delete_command_post(COMMAND_POST* post);

// Frees the object an engine-to-editor record carries (by its code) and clears `object`.
void release_post_object(COMMAND_POST* post);

// Deletes every record of a vector (with their buffers) and empties it; the storage stays.
void delete_all_command_posts(std::vector<COMMAND_POST*>& posts);

constexpr int32_t kFirstPostCode = 501;
constexpr int32_t kLastPostCode = 655;
constexpr int32_t kFirstEditorCode = 501;  // engine -> editor
constexpr int32_t kLastEditorCode = 562;
constexpr int32_t kFirstEngineCode = 565;  // editor -> engine
constexpr int32_t kLastEngineCode = 655;

// A poster collects the records its owner posts until the command pump moves them. It takes no
// lock: one thread at a time posts and drains a given poster.
class POST_COMMAND
{
public:
    POST_COMMAND();
    ~POST_COMMAND();
    POST_COMMAND(const POST_COMMAND&) = delete;
    POST_COMMAND& operator=(const POST_COMMAND&) = delete;

    // Appends a new record; `text` and `data` pass to the record.
    void ___POST(bool flag, int code, int index, double d1, double d2, double d3, float f1, float f2, float f3,
                 int i1, int i2, int i3, void* object, char* text, float* data);

    // Moves every pending record with a code in 501..655 behind what `destination` holds.
    void fill_all_posts(std::vector<COMMAND_POST*>* destination);

    std::vector<COMMAND_POST*>* posts;
};
