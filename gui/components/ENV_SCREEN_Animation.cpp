/*
 * Lets mouse events pass through to whatever lies beneath the layer.
 */
#include "gui/components/ENV_SCREEN_Animation.h"

ENV_SCREEN_Animation::ENV_SCREEN_Animation()
{
    setInterceptsMouseClicks(false, false);
}
