#pragma once

// Ends a test process that stopped making progress, with a message naming the stalled lane and
// its last step, instead of letting a deadlock hang the whole run. Each thread under watch owns a
// lane and beats it after every step it completes.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zendra_test
{
class Watchdog
{
public:
    static constexpr size_t kMaxLanes = 4;
    using Clock = std::chrono::steady_clock;

    explicit Watchdog(std::chrono::milliseconds limit = std::chrono::seconds(10)) : limit_(limit)
    {
        thread_ = std::thread([this] { watch(); });
    }
    ~Watchdog()
    {
        stop_.store(true);
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Returns the lane number for a thread named `name` (a literal: it must outlive the watchdog).
    int add_lane(const char* name)
    {
        const size_t lane = lanes_.fetch_add(1);
        if (lane >= kMaxLanes) std::abort();
        lane_[lane].name = name;
        lane_[lane].step.store("start");
        lane_[lane].last.store(now());
        lane_[lane].active.store(true);
        return static_cast<int>(lane);
    }
    // The lane finished `step` (a literal) and starts its next one.
    void beat(int lane, const char* step)
    {
        lane_[static_cast<size_t>(lane)].step.store(step);
        lane_[static_cast<size_t>(lane)].last.store(now());
    }
    // The lane's thread is done; it is no longer watched.
    void retire(int lane) { lane_[static_cast<size_t>(lane)].active.store(false); }

private:
    struct Lane
    {
        const char* name = "";
        std::atomic<const char*> step{""};
        std::atomic<Clock::rep> last{0};
        std::atomic<bool> active{false};
    };

    static Clock::rep now() { return Clock::now().time_since_epoch().count(); }

    void watch()
    {
        while (!stop_.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const Clock::rep limit = std::chrono::duration_cast<Clock::duration>(limit_).count();
            for (size_t i = 0; i < std::min(lanes_.load(), kMaxLanes); ++i)
            {
                if (!lane_[i].active.load() || now() - lane_[i].last.load() <= limit) continue;
                std::fprintf(stderr, "WATCHDOG: thread '%s' made no progress for %lld ms after step '%s'\n",
                             lane_[i].name, static_cast<long long>(limit_.count()), lane_[i].step.load());
                std::fflush(stderr);
                std::_Exit(3); // a deadlocked process cannot unwind; end it so the run goes on
            }
        }
    }

    const std::chrono::milliseconds limit_;
    std::array<Lane, kMaxLanes> lane_;
    std::atomic<size_t> lanes_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
} // namespace zendra_test
