/*
 * Deletes a record through its virtual destructor, so derived records are destroyed whole.
 */
#include "engine/VARN_HOST_PARAM.h"

void delete_unregistered_host_param(VARN_HOST_PARAM* record)
{
    delete record;
}
