/*
 * Answers an engine's host calls without a plug-in shell: parameter requests yield fresh default
 * records, value notifications are dropped and alerts raise a counter.
 */
#include "tests/support/TestEngineHost.h"

#include "ZendraDataArchive.h"
#include "engine/VARN_HOST_PARAM.h"

namespace zendra_test
{
VARN_HOST_PARAM* TestEngineHost::create_host_param(int, int, float)
{
    return new VARN_HOST_PARAM();
}

void TestEngineHost::set_host_param_notifying_host(VARN_HOST_PARAM&, float) {}

void TestEngineHost::show_alert(const char*)
{
    // Relaxed order is enough, since the count publishes no other data.
    alerts.fetch_add(1, std::memory_order_relaxed);
}

Engine_Host::Data_Archive TestEngineHost::data_archive() const
{
    Data_Archive archive;
    archive.data = ZendraArchiveData::ZendraSynth_Arvend_Data_zip;
    archive.size = static_cast<size_t>(ZendraArchiveData::ZendraSynth_Arvend_Data_zipSize);
    return archive;
}

TestEngineHost& engine_host()
{
    static TestEngineHost host;
    return host;
}
} // namespace zendra_test
