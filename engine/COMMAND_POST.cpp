#include "engine/COMMAND_POST.h"

void delete_command_post(COMMAND_POST* post)
{
    if (post == nullptr) return;
    if (post->object != nullptr && post->code >= kFirstEditorCode && post->code <= kLastEditorCode)
        release_post_object(post);
    delete[] post->data;
    delete[] post->text;
    delete post;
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

void POST_COMMAND::___POST(bool flag, int code, int index, double d1, double d2, double d3, float f1, float f2,
                           float f3, int i1, int i2, int i3, void* object, char* text, float* data)
{
    auto* post = new COMMAND_POST;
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

void POST_COMMAND::fill_all_posts(std::vector<COMMAND_POST*>* destination)
{
    if (posts == nullptr || posts->empty() || destination == nullptr) return;
    const size_t count = posts->size();
    for (size_t i = 0; i < count; ++i)
    {
        COMMAND_POST* post = (*posts)[i];
        if (post != nullptr && post->code >= kFirstPostCode && post->code <= kLastPostCode)
            destination->push_back(post);
    }
    posts->clear();
}
