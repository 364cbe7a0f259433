/*
 * Forwards the engine's requests to the framework: parameter creation and host notification go to
 * the host_parameters functions, alerts to the message thread, and the archive request to data
 * compiled into the module.
 */
#include "plugin/Shell_Services.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "ZendraDataArchive.h"
#include "plugin/host_parameters.h"

VARN_HOST_PARAM* Shell_Services::create_host_param(int index, int kind, float defaultValue)
{
    return create_framework_host_param(index, kind, defaultValue);
}

void Shell_Services::set_host_param_notifying_host(VARN_HOST_PARAM& record, float value)
{
    set_framework_host_param_notifying_host(framework_record(record), value);
}

void Shell_Services::show_alert(const char* message)
{
    // Without a message thread (a headless run) there is nobody to show it to.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr) return;
    // The text is copied now because the lambda runs later, when the caller's buffer may be gone;
    // the caller does not wait for the box.
    const juce::String text = juce::String::fromUTF8(message);
    juce::MessageManager::callAsync(
        [text] { juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, text, text); });
}

Engine_Host::Data_Archive Shell_Services::data_archive() const
{
    Data_Archive archive;
    archive.data = ZendraArchiveData::ZendraSynth_Arvend_Data_zip;
    archive.size = static_cast<size_t>(ZendraArchiveData::ZendraSynth_Arvend_Data_zipSize);
    return archive;
}
