#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// A stalled read for tests: the first thread that enters it blocks until Release (or half a
// minute at most, so that a fault that waits for the read fails its test instead of hanging
// it); every later entry goes straight through.
class ReadGate {
public:
    void Enter() {
        std::unique_lock lock(mutex_);
        if (entered_)
            return;
        entered_ = true;
        if (onEnter)
            onEnter();
        changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
        returned_ = true;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool Entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    bool Returned() {
        std::lock_guard lock(mutex_);
        return returned_;
    }
    std::function<void()> onEnter; // on the blocked thread, once it blocks

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    bool returned_ = false;
};
